#pragma once
// The small files by which a process tells the others of the clinic that it holds something in a
// shared folder and keeps it alive by rewriting them: the polling stamp of an exchange folder and
// the record of an import pass. Each names its holder by a line of its identity
// (platform/HolderIdentity.h); whether another holder is alive is judged from that identity and
// from the file's renewals (platform/RenewalWatch.h), never from a computer's name.
//
// A holder file is put in place whole (a reader meets the old file or the new one, never a file
// half written), readable and writable by the owner and the group (0660) whatever the process's
// umask: the other accounts of the clinic's group read it, and remove it once it is stale.
// Whatever stands at such a name is input: it is read within a bound, never through a link.
#include <functional>
#include <string>
#include <vector>

#include "platform/HolderIdentity.h"

namespace halterdatei {

// Holder files larger than this are nobody's (none of this program is near it).
inline constexpr std::size_t kGroessteDatei = 4096;

// Puts `bytes` in place at `pfad` as a new file of mode 0660 (set through its descriptor before
// anything is written), replacing what stood there (a link is replaced, never followed). False,
// errno set and nothing changed at `pfad`, when it could not be done. `giltNoch`, when given, is
// asked right before the file takes its place (the temporary made and written may have come back
// late): false leaves `pfad` as it stands, removes the temporary and answers false with ECANCELED.
bool Ersetzen(const std::string& pfad, const std::string& bytes,
              const std::function<bool()>& giltNoch = std::function<bool()>());

// The complete lines of the holder file at `pfad` (each ended by a line feed; without the line
// end and the blanks around the text), and whether its text ends with a line end (a file read
// while it is rewritten may end in the middle of a line, whose rest is not among the lines).
// False when no plain file of at most kGroessteDatei bytes can be read there.
struct Inhalt {
    std::vector<std::string> zeilen;
    bool ganz = false;
};
bool Lesen(const std::string& pfad, Inhalt& inhalt);
// The lines of a holder file's text already read.
Inhalt Zerlegt(const std::string& text);

// The identity of the holder among the lines; false when none of them names one.
bool Halter(const Inhalt& inhalt, platform::HolderIdentity& wer);

// Whether `wer` is this very process: its token, which every module of the process shares (a
// receiver plug-in brings a copy of the platform layer of its own, platform/HolderIdentity.h).
bool DiesesProzesses(const platform::HolderIdentity& wer);
// platform::StateOf, with the identity of every module of this process taken for this process.
platform::HolderState Zustand(const platform::HolderIdentity& wer);

// Whether the lines name this very process (DiesesProzesses).
bool VonDiesemProzess(const Inhalt& inhalt);

}  // namespace halterdatei
