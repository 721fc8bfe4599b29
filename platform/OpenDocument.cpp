#include "platform/OpenDocument.h"

#include <QString>
#include <QUrl>
#include <mutex>

#include "platform/QtPath.h"
#include "platform/StartProgram.h"

namespace platform {
namespace {
std::mutex g_lock;
bool g_recording = false;
std::vector<OpenedDocument> g_recorded;
}  // namespace

bool OpenDocument(const std::string& path, const std::string& workingFolder)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_recording) {
            g_recorded.push_back({path, workingFolder});
            return true;
        }
    }
    // The file goes over as a file URL, so no name can be taken for an option of the opener.
    const QString file = QtPath(path);
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    return StartProgram("xdg-open", {url.toStdString()}, workingFolder);
}

void RecordOpenedDocuments(bool on)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_recording = on;
    if (!on)
        g_recorded.clear();
}

bool IsRecordingOpenedDocuments()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_recording;
}

std::vector<OpenedDocument> TakeOpenedDocuments()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<OpenedDocument> taken;
    taken.swap(g_recorded);
    return taken;
}

}  // namespace platform
