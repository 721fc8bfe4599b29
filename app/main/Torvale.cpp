// The main program Torvale.
#include <QApplication>

#include "app/TorvaleApplication.h"
#include "core/RefusalNotices.h"
#include "platform/Locale.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    // Must follow QApplication, whose constructor on Unix adopts the environment's locale.
    platform::UseCNumericLocale();
    TorvaleApplikation_klasse application;
    TellRefusalsOnScreen(true);
    TorvaleApplikation_klasse::SitzungsSignaleEinrichten();
    // After a failed start or an ended session the event loop is skipped; ExitInstance still
    // supplies the exit code.
    if (application.InitInstance() && !application.SitzungBeendet())
        QApplication::exec();
    return application.ExitInstance();
}
