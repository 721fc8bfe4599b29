#include "ui/ModalRun.h"

#include <QDialog>
#include <QEventLoop>

#include "core/ReceivingScope.h"

int ModalLaufen(QDialog& dialog)
{
    if (!ReceivingScope_klasse::ModalLaufErlaubt(dialog.metaObject()->className()))
        return QDialog::Rejected;
    return dialog.exec();
}

int ModalSchleifeLaufen(QEventLoop& schleife, const std::string& was, int abgelehnt)
{
    if (!ReceivingScope_klasse::ModalLaufErlaubt(was))
        return abgelehnt;
    return schleife.exec();
}

bool ModalSkriptLaufErlaubt(const std::string& was)
{
    return ReceivingScope_klasse::ModalLaufErlaubt(was);
}
