#pragma once
// The record of an import pass: while a pass holds files taken into work ("*.gfactiv"), a file
// "RxDLL_Import_<computer>_<id>.dat" in the folder it takes them from names its computer (for
// people), its process and that process's identity (platform/HolderIdentity.h); <id> is the start
// of the identity's token, so two computers of one name never share a record. A claim on a file
// in work (platform/FileClaim.h) is seen by every program of the same computer, but not by another
// computer that shares the folder: there a file in work looks the same as one a program that
// ended left taken. So while another computer's record is seen renewed, no file in work is taken
// for left there.
//
// The pass renews its record on a thread of its own while it stands (a pass held up by a dialog
// nobody answers, or by a share that hangs, keeps it), and removes it at its end. Another's
// record counts while it is seen renewed within half an hour (platform/RenewalWatch.h), whatever
// time it carries: the files of a computer that died in its pass wait that long, then are filed
// once. One of a process of this computer that ended, or a stale one, is removed.
#include <string>

namespace durchgangsvermerk {

// The name of this process's record ("RxDLL_Import_<computer>_<8 hex digits>.dat"); any other
// program's record matches "RxDLL_Import_*.dat".
std::string Name();
// Writes this process's record in `ordner` (ending with '/') as a file of the group's mode, and
// keeps it renewed until Entfernen. A record that cannot be written is told on the error output.
// The pass's only.
void Setzen(const std::string& ordner);
// Ends the renewal and removes the record set last (nothing when none is set).
void Entfernen();
// Whether a pass of another computer may hold files in `ordner` now: another program's record
// stands there and is seen renewed within half an hour.
bool FremderDurchgang(const std::string& ordner);

// Test seam: the interval of the renewal in milliseconds (0 gives back the standard of a minute).
void TaktSetzen(int millisekunden);

}  // namespace durchgangsvermerk
