#pragma once
// The window list of Window > More windows...: every open child window of the main window by its
// title, the active one selected; OK or a double-click brings the chosen one to the front.
// GUI thread only.
#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;

class FensterListeDialog_class : public QDialog {
public:
    FensterListeDialog_class(const QList<QMdiSubWindow*>& fenster, QMdiSubWindow* aktiv, QWidget* parent);

    // Runs the dialog (a scripted answer names the chosen window by its title); the chosen window,
    // null when cancelled or gone meanwhile.
    QMdiSubWindow* Auswaehlen();
    QListWidget* Liste() const { return liste_; }

    // The whole command: the list of the area's windows; the chosen one comes to the front.
    static void FensterWaehlen(QMdiArea* bereich, const QList<QMdiSubWindow*>& fenster);

private:
    QListWidget* liste_ = nullptr;
    QList<QPointer<QMdiSubWindow>> fenster_;
};
