#pragma once
// The one place where a modal run of the program starts.
//
// A clinic's receiving may run with nobody at the computer, so no modal run may start while the
// receiving is at work (core/ReceivingScope.h): every dialog window's run (QDialog::exec) and
// every other modal loop of a window goes through here, and inside a receiving scope it does not
// start. The message dialogs and the serious-error report stand instead before they come here;
// any other window's run ends as rejected, and the scope's handler is told (the test main fails
// the test). Nor does one start once the end of the session was asked for (ModalDialogsSperren):
// it ends as rejected. `scripts/check_modal_runs.py` (ctest, label sources) fails on a run that goes around
// this runner, `scripts/check_dialog_runs.py` on a dialog that goes around the dialog runner.
#include <string>

class QAction;
class QDialog;
class QEventLoop;
class QMenu;
class QPoint;

// The dialog's modal run, or QDialog::Rejected without a run inside a receiving scope. The
// program's dialogs come here through the dialog runner (ui/DialogRun.h), which ends them when
// their window is closed from outside.
int ModalLaufen(QDialog& dialog);
// The popup menu's run at `position`, or no action without a run inside a receiving scope.
QAction* ModalMenueLaufen(QMenu& menu, const QPoint& position);
// A window's own modal loop (named `was` for the report), or `abgelehnt` without a run inside a
// receiving scope.
int ModalSchleifeLaufen(QEventLoop& schleife, const std::string& was, int abgelehnt);
// A wait of `ms` milliseconds in which the program's events go on (a blink, a pause between the
// steps of a start, room for a thread): it waits for no user, so it runs inside a receiving scope
// too. `ohneEingaben`: the user's input waits meanwhile.
void MitEreignissenWarten(int ms, bool ohneEingaben = false);
// Whether a modal run of a dialog that a script answers (tests) may be taken: false inside a
// receiving scope, told as above.
bool ModalSkriptLaufErlaubt(const std::string& was);
