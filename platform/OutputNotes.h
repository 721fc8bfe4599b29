#pragma once
// The temporary files of outputs the user names (an export, a file for the practice software),
// remembered across a kill. The folder such a file goes to may be any folder, and one a later
// write never comes back to: a temporary that a killed writer left there would stay beside the
// target. So each is noted, while it is written, in a note of the user's configuration folder
// ("<config>/outputs/<device>-<inode>.note", holding the temporary file's path) that its writer
// claims (platform/FileClaim.h) for as long as it lives; the note goes with the temporary file.
//
// At the next start the program removes the temporary files of the notes no live writer claims,
// and only a file that is still the very one its writer made: a plain file of this user's, of the
// program's temporary name (platform/AtomicFile.h), on the device and at the inode the note names,
// never through a link at its name. Another program's output, one that another computer writes
// into a shared folder at the same moment among them, has no note here (a note of the same user's
// configuration folder shared by another computer names a file of that computer's mount, whose
// device is not this one's): it is never touched. A note whose file went, or is another one now,
// goes; one whose folder cannot be reached now stays for a later start.
#include <string>
#include <vector>

#include "platform/FileClaim.h"

namespace platform {

class OutputTempNote {
public:
    OutputTempNote() = default;
    ~OutputTempNote();  // Forget
    OutputTempNote(const OutputTempNote&) = delete;
    OutputTempNote& operator=(const OutputTempNote&) = delete;

    // Notes the temporary file `temp` (a path of the program, 1252), just made and open as `fd`.
    // A note that cannot be written leaves the file to the clearing of its folder at a later
    // write there (platform/AtomicFile.h), as before.
    void Record(const std::string& temp, int fd);
    // The file was put in place or removed: its note goes.
    void Forget();

private:
    std::string note_;
    FileClaim claim_;
};

// Removes the temporary files of outputs that killed writers of this user left (see above), and
// their notes; returns the paths of the files removed.
std::vector<std::string> RemoveLeftOutputTemps();

}  // namespace platform
