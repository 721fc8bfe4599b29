#pragma once
// Opening a document for the user: the desktop's program registered for the file's type shows
// it (what the "open" verb of the Windows shell did). The caller does not learn whether a
// program came up; a file without a registered program simply stays on disk.
#include <string>
#include <vector>

namespace platform {

// Hands the file at `path` to the desktop's opener, started in `workingFolder` (empty: the
// current folder). Returns true when the opener could be started.
bool OpenDocument(const std::string& path, const std::string& workingFolder);

// Test seam: while recording is on, OpenDocument starts nothing and keeps the request instead.
struct OpenedDocument {
    std::string path;
    std::string workingFolder;
};
void RecordOpenedDocuments(bool on);
bool IsRecordingOpenedDocuments();
// The requests recorded since the last call, oldest first; clears the record.
std::vector<OpenedDocument> TakeOpenedDocuments();

}  // namespace platform
