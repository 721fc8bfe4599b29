// The agent program Lumdrake.
#include <QApplication>

#include "agent/LumdrakeApp.h"
#include "core/RefusalNotices.h"
#include "platform/EndSignals.h"
#include "platform/Locale.h"

int main(int argc, char** argv)
{
    // Made first and so destroyed last, because the application object below creates and deletes
    // widgets.
    QApplication qt(argc, argv);
    platform::UseCNumericLocale();
    LumdrakeApp_class application;
    TellRefusalsOnScreen(true);
    // Routed before InitInstance, which does not return until the status window has ended.
    platform::RouteEndSignals([&application] { application.SitzungBeenden(); });
    application.InitInstance();
    return application.ExitInstance();
}
