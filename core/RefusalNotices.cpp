#include "core/RefusalNotices.h"

#include <QString>
#include <string>

#include "core/MessageService.h"
#include "platform/CodePage.h"
#include "platform/QtPath.h"
#include "platform/WorkFolders.h"

namespace {
void Tell(const std::string& path)
{
    // The path's file-system bytes as a text of the program (code page 1252).
    std::string text;
    for (const QChar c : platform::QtPath(path))
        text += platform::UnicodeToCp1252(c.unicode());
    MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, kTextFolderRefused, text);
}
}  // namespace

void TellRefusalsOnScreen(bool on)
{
    platform::SetRefusalTeller(on ? &Tell : nullptr);
}
