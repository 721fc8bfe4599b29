#pragma once
// The one runner of the program's modal dialogs and popup menus.
//
// A dialog runs inside the calls of the windows that asked for it (ui/WindowCall.h). When one of
// those windows is closed from outside while the dialog stands (the practice link's close of the
// patient, a second start's close, the end of the session), the dialog ends at once, answered
// as cancelled, and whatever the user clicks afterwards, the dialog's answer is the cancel
// answer: the code that asked never acts on a window, or on a database, that went meanwhile.
// Every modal dialog, message dialog, file dialog and popup menu of the program runs through
// here; the sources check (scripts/check_dialog_runs.py) fails on a modal run anywhere else.
// Underneath, every run goes through ui/ModalRun.h, which starts none while exams are received.
// GUI thread only.
#include <QPointer>
#include <cstddef>
#include <functional>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QObject;
class QPoint;
class WindowCall_class;

class DialogLauf_class {
public:
    // A dialog stands from here until this object goes; `beenden` ends it (may be empty: a
    // dialog that takes its answer without a loop).
    explicit DialogLauf_class(std::function<void()> beenden = {});
    ~DialogLauf_class();
    DialogLauf_class(const DialogLauf_class&) = delete;
    DialogLauf_class& operator=(const DialogLauf_class&) = delete;

    // True when a window whose call the dialog runs in went, or waits to go, since it began.
    bool Verlassen() const;

    // Ends every standing dialog whose call's window went or waits to go. Called by the close of
    // a window that a call holds.
    static void Beenden();
    // The number of dialogs standing now.
    static int Stehend();

private:
    // The calls the dialog runs in, those of a window only.
    std::vector<const WindowCall_class*> aufrufe_;
    std::function<void()> beenden_;
    bool beendet_ = false;
};

// While this object stands, the dialogs begun belong to the whole program (the options, the open
// dialog, the first-start questions), not to the windows whose calls run now: the close of a
// database window from outside leaves them standing (the window goes once the call that asked has
// returned); they end when the program ends. Calls of windows begun inside still count.
class ProgrammDialog_class {
public:
    ProgrammDialog_class();
    ~ProgrammDialog_class();
    ProgrammDialog_class(const ProgrammDialog_class&) = delete;
    ProgrammDialog_class& operator=(const ProgrammDialog_class&) = delete;

private:
    std::size_t vorher_;
};

// Runs `dialog` modally; the cancel answer `abgebrochen` when its window went meanwhile. A dialog
// that asks (`fragt`) is not shown at all when its window went before it began; a notice is.
// `verlassen`, when given, tells whether the window went.
int DialogAusfuehren(QDialog& dialog, int abgebrochen, bool fragt = true, bool* verlassen = nullptr);
// Runs a report that no close ends and whose answer stands (the serious-error report, the
// system-modal warning).
int MeldungAusfuehren(QDialog& dialog);
// Runs `menu` as a popup at `position`; no action when its window went meanwhile.
QAction* MenueAusfuehren(QMenu& menu, const QPoint& position);
// The answer of a dialog that took it without a loop (a scripted answer): `abgebrochen` when a
// window whose call runs now went already.
int AntwortPruefen(int antwort, int abgebrochen);
