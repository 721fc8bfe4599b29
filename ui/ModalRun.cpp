#include "ui/ModalRun.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include "core/ReceivingScope.h"

int ModalLaufen(QDialog& dialog)
{
    if (!ReceivingScope_klasse::ModalLaufErlaubt(dialog.metaObject()->className()))
        return QDialog::Rejected;
    return dialog.exec();
}

QAction* ModalMenueLaufen(QMenu& menu, const QPoint& position)
{
    if (!ReceivingScope_klasse::ModalLaufErlaubt("popup menu"))
        return nullptr;
    return menu.exec(position);
}

int ModalSchleifeLaufen(QEventLoop& schleife, const std::string& was, int abgelehnt)
{
    if (!ReceivingScope_klasse::ModalLaufErlaubt(was))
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
