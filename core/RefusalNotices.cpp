#include "core/RefusalNotices.h"

#include <QString>
#include <string>

#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "platform/WorkFolders.h"

namespace {
void Tell(platform::Refusal what, const std::string& path)
{
    const int text = what == platform::Refusal::Link       ? kTextFolderRefused
                     : what == platform::Refusal::NotAFile ? kTextNotAFileRefused
                                                           : kTextNameRefused;
    // Paths of the program are texts of code page 1252 as they stand; whatever another account
    // named there is shown on one line.
    MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, text, NameImHinweis(path));
}
}  // namespace

void TellRefusalsOnScreen(bool on)
{
    platform::SetRefusalTeller(on ? &Tell : nullptr);
}
