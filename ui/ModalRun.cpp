#include "ui/ModalRun.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include "core/ReceivingScope.h"
#include "ui/MessageDialog.h"

namespace {
// No modal run starts while exams are received, nor once the end of the session was asked for
// (nobody is left to answer it, and it would keep the program from ending): it ends as rejected.
bool Erlaubt(const std::string& was)
{
    return !ModalDialogsGesperrt() && ReceivingScope_klasse::ModalLaufErlaubt(was);
}
}  // namespace

int ModalLaufen(QDialog& dialog)
{
    if (!Erlaubt(dialog.metaObject()->className()))
        return QDialog::Rejected;
    return dialog.exec();
}

QAction* ModalMenueLaufen(QMenu& menu, const QPoint& position)
{
    if (!Erlaubt("popup menu"))
        return nullptr;
    return menu.exec(position);
}

int ModalSchleifeLaufen(QEventLoop& schleife, const std::string& was, int abgelehnt)
{
    if (!Erlaubt(was))
        return abgelehnt;
    return schleife.exec();
}

void MitEreignissenWarten(int ms, bool ohneEingaben)
{
    if (ms <= 0)
        return;
    QEventLoop schleife;
    QTimer::singleShot(ms, Qt::PreciseTimer, &schleife, &QEventLoop::quit);
    schleife.exec(ohneEingaben ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

bool ModalSkriptLaufErlaubt(const std::string& was)
{
    return ReceivingScope_klasse::ModalLaufErlaubt(was);
}
