#pragma once
// Opening a document for the user: the desktop's program registered for the file's type shows
// it (what the "open" verb of the Windows shell did). The caller does not learn whether a
// program came up; a file without a registered program simply stays on disk.
#include <string>
#include <vector>

namespace platform {

// Hands the file at `path` to the desktop's opener, started in `workingFolder` (empty: the
// current folder). A `path` that is a web address ("https://...") is handed over as that
// address. Returns true when the opener could be started.
bool OpenDocument(const std::string& path, const std::string& workingFolder);

// Test seam: while recording is on, OpenDocument starts nothing and keeps the request instead.
struct OpenedDocument {
    std::string path;
    std::string workingFolder;
    std::string url;  // the address handed to the desktop's opener, fully encoded
};
void RecordOpenedDocuments(bool on);
bool IsRecordingOpenedDocuments();
// The requests recorded since the last call, oldest first; clears the record.
std::vector<OpenedDocument> TakeOpenedDocuments();

}  // namespace platform
