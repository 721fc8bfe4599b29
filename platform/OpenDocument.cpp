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

// A web address (or another address with a scheme the desktop knows) goes over as it is; a
// path on disk goes over as a file URL. Either way the opener's argument starts with a scheme,
// so no name can be taken for an option of the opener.
QUrl AddressOf(const std::string& target)
{
    static const char* const kSchemes[] = {"http://", "https://", "mailto:"};
    const QString text = QtPath(target);
    for (const char* scheme : kSchemes)
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return QUrl(text, QUrl::StrictMode);
    return QUrl::fromLocalFile(text);
}
}  // namespace

bool OpenDocument(const std::string& path, const std::string& workingFolder)
{
    const QUrl address = AddressOf(path);
    if (!address.isValid())
        return false;
    const std::string handedOver = address.toString(QUrl::FullyEncoded).toStdString();
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_recording) {
            g_recorded.push_back({path, workingFolder, handedOver});
            return true;
        }
    }
    return StartProgram("xdg-open", {handedOver}, workingFolder);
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
