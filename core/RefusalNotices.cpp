#include "core/RefusalNotices.h"

#include <QString>
#include <string>

#include "core/MessageService.h"
#include "platform/WorkFolders.h"

namespace {
void Tell(const std::string& path)
{
    // Paths of the program are texts of code page 1252 as they stand.
    MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, kTextFolderRefused, path);
}
}  // namespace

void TellRefusalsOnScreen(bool on)
{
    platform::SetRefusalTeller(on ? &Tell : nullptr);
}
