#pragma once
// The ledger of the device files whose exam is on its way: what became of each one's exam (its
// exam file written, its copies made) stands on the disk, in the folder "Ledger" beside the
// device files, so that a device file taken up again (after a trouble, under a free name, after
// a restart of the program or of the agent) never writes its exam a second time.
//
// A device file is known by its content (a hash of its bytes and its size) and its name: each
// content has an entry of its own (a small file named after it, replaced whole, so two programs
// that receive by turns never write over each other's entries; nothing is locked), which lists
// the names of the files of that content on their way with what became of each. A file put back
// under a free name beside a new one takes its entry to the new name (Umbenennen); a new file
// that happens to have the same bytes under a name of its own is a file of its own. A name leaves
// the entry once its device file is deleted, and the entry goes with its last name. The program also keeps
// what it wrote in memory, so a ledger that cannot be written (a full disk) still keeps an exam from being
// written twice while the program runs.
//
// The folder is shared: every account of the clinic's group writes there, and an entry may outlive
// its file (a program killed between the removal of the file and its entry's, a leftover removed by
// hand). So an entry counts only for the very file it was made for and only when the program wrote
// it: each name carries the last write of its device file (a later export of the same bytes under
// the same name has another), and an entry counts only as a plain file of the user's own that nobody
// else may write into, headed by the content it is named after. Any other entry that names a file
// (another account's, one of an earlier file, one of an older version) is a doubt, never a state:
// the file's exam is written again as recovered, which the import files only when its target does
// not hold it yet. No entry, whoever wrote it and however old, makes a device file go unfiled.
// Entries none of whose files stands any more are removed (Aufraeumen).
#include <string>

#include "core/StringClass.h"

namespace lieferbuch {

enum class Stand {
    Neu,          // nothing of it is known: the exam is written
    Abgeliefert,  // its exam file was written: only the copies are left
    // Its exam file was written and marked (GfRohdatFile_klasse::kSicherungFolgtMarke): the copies
    // are left, and with them the exam's copy for the backup database, which the import left to it.
    SicherungFolgt,
    Kopiert,  // its exam file and its copies are safe: only the device file's removal is left
};

// The identity of the device file `pfad` (its content and size, and its last write); empty when it
// is no plain file, cannot be read or is larger than any device file (DeviceFileBounds.h).
std::string Kennung(const String_class& pfad);
// Whether two identities (neither empty) are of the same bytes, whatever last write they carry: a mount
// may give a file a new time of its last write when it renames it or sends it on (rclone's does), so
// that only its bytes tell that a file at a name is still the one taken up.
bool SelberInhalt(const std::string& eine, const std::string& andere);
// What the ledger of the folder `ordner` says of the device file `name` (without a folder, its
// name as found, never the "^" work name) of that identity. `zweifel`, when given, is set when the
// answer is Neu but an entry that does not count names the file, or something that cannot be read
// stands at the entry's name, or the ledger cannot be kept (then told): its exam may be there
// already. Entries name plain names only: any other name in one is nothing.
Stand Lesen(const String_class& ordner, const std::string& kennung, const String_class& name,
            bool* zweifel = nullptr);
// Enters the state of a device file; true when it stands on the disk, else told on screen while the
// notice stands.
bool Schreiben(const String_class& ordner, const std::string& kennung, const String_class& name, Stand stand);
// The device file got the name `neu` in place of `alt`.
void Umbenennen(const String_class& ordner, const std::string& kennung, const String_class& alt,
                const String_class& neu);
// Removes the device file that is gone from the ledger.
void Austragen(const String_class& ordner, const std::string& kennung, const String_class& name);
// Removes the entries of the folder's ledger none of whose files stands any more (as found or under
// its "^" work name), whoever wrote them; at the first call for the folder and then at most every
// ten minutes.
void Aufraeumen(const String_class& ordner);
// Removes the temporaries of entries (platform/AtomicFile.h) that a killed writer left in the
// folder's ledger, of this computer or another, once they are no longer seen renewed
// (platform::RemoveUnrenewedFiles, the limit of a claim on a share); a live writer's stays. At
// every poll.
void ResteEntfernen(const String_class& ordner);
// For tests: forgets what the program kept in memory, as a new start of the program does.
void Vergessen();

}  // namespace lieferbuch
