#pragma once
// A change that spans an exam file and its directory is announced by a small mark file beside
// the directory ("<directory>.commit"), written and made durable before the change's first
// write and removed after its last. The mark is a few text lines: first the kind of change,
// then what an open needs to finish or undo it. A writable open that finds a mark settles the
// change before it trusts the pair (PHD_File_klasse::AenderungAbschliessen); a read-only open
// leaves the mark for a later writable one.
#include <string>
#include <vector>

namespace formats {

std::string MarkePfad(const std::string& verzeichnis);
// Writes the lines as the mark and makes them durable. False when that failed (no mark then).
bool MarkeSchreiben(const std::string& verzeichnis, const std::vector<std::string>& zeilen);
// The lines of the mark; false when there is none. A mark cut short by a stop while it was
// written reads with the lines it has.
bool MarkeLesen(const std::string& verzeichnis, std::vector<std::string>& zeilen);
// Removes the mark durably. True when it is gone.
bool MarkeEntfernen(const std::string& verzeichnis);

}  // namespace formats
