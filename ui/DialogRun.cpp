#include "ui/DialogRun.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPoint>
#include <algorithm>

#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"
#include "ui/WindowCall.h"

namespace {
// The dialogs standing now, the oldest first.
std::vector<DialogLauf_class*> g_stehend;
// The number of calls running when the innermost dialog of the whole program began; the calls
// before it are not the dialogs'.
std::vector<std::size_t> g_programmDialoge;
// The calls of a window the dialog beginning now runs in.
std::vector<const WindowCall_class*> CallsOfWindows()
{
    std::vector<const WindowCall_class*> aufrufe;
    const std::vector<const WindowCall_class*> laufende = WindowCall_class::Laufende();
    const std::size_t ab = g_programmDialoge.empty() ? 0 : g_programmDialoge.back();
    for (std::size_t i = ab; i < laufende.size(); ++i)
        if (laufende[i]->Fenster())
            aufrufe.push_back(laufende[i]);
    return aufrufe;
}
// The dialogs the toolkit raised over `dialog`, the innermost first.
std::vector<QPointer<QDialog>> NestedDialogs(QDialog& dialog)
{
    std::vector<QPointer<QDialog>> innen;
    const QList<QDialog*> kinder = dialog.findChildren<QDialog*>();
    for (auto it = kinder.rbegin(); it != kinder.rend(); ++it)
        innen.emplace_back(*it);
    return innen;
}
}  // namespace

ProgrammDialog_class::ProgrammDialog_class() : vorher_(WindowCall_class::Laufende().size())
{
    g_programmDialoge.push_back(vorher_);
}

ProgrammDialog_class::~ProgrammDialog_class()
{
    g_programmDialoge.pop_back();
}

DialogLauf_class::DialogLauf_class(std::function<void()> beenden)
    : aufrufe_(CallsOfWindows()), beenden_(std::move(beenden))
{
    g_stehend.push_back(this);
}

DialogLauf_class::~DialogLauf_class()
{
    g_stehend.erase(std::remove(g_stehend.begin(), g_stehend.end(), this), g_stehend.end());
}

bool DialogLauf_class::Verlassen() const
{
    // Once the end of the session was asked for, no answer can come: every dialog counts as
    // cancelled, the one that stands as the one about to begin.
    return beendet_ || ModalDialogsGesperrt() ||
           std::any_of(aufrufe_.begin(), aufrufe_.end(),
                       [](const WindowCall_class* a) { return !a->FensterBesteht(); });
}

void DialogLauf_class::Beenden()
{
    // Newest first: an inner dialog ends before the one it stands over.
    const std::vector<DialogLauf_class*> stehend(g_stehend.rbegin(), g_stehend.rend());
    for (DialogLauf_class* lauf : stehend) {
        if (std::find(g_stehend.begin(), g_stehend.end(), lauf) == g_stehend.end() || lauf->beendet_)
            continue;
        const bool betroffen = std::any_of(lauf->aufrufe_.begin(), lauf->aufrufe_.end(),
                                           [](const WindowCall_class* a) { return !a->FensterBesteht(); });
        if (!betroffen)
            continue;
        lauf->beendet_ = true;
        if (lauf->beenden_)
            lauf->beenden_();
    }
}

int DialogLauf_class::Stehend()
{
    return static_cast<int>(g_stehend.size());
}

int DialogAusfuehren(QDialog& dialog, int abgebrochen, bool fragt, bool* verlassen)
{
    const QPointer<QDialog> lebt(&dialog);
    const DialogLauf_class lauf([lebt, abgebrochen] {
        if (!lebt)
            return;
        // The toolkit's own dialogs over it (the print dialog's printer properties, a question of
        // the file dialog) end first: nothing stays up with nothing behind it.
        for (const QPointer<QDialog>& innen : NestedDialogs(*lebt))
            if (innen && innen->isVisible())
                innen->done(QDialog::Rejected);
        if (lebt)
            lebt->done(abgebrochen);
    });
    // A question about a window that went already is not asked; a notice still tells (once the
    // session ends, the modal runner starts none).
    if (verlassen)
        *verlassen = lauf.Verlassen();
    if (fragt && lauf.Verlassen())
        return abgebrochen;
    const int ergebnis = ModalLaufen(dialog);
    if (verlassen)
        *verlassen = lauf.Verlassen();
    return lauf.Verlassen() ? abgebrochen : ergebnis;
}

int MeldungAusfuehren(QDialog& dialog)
{
    return ModalLaufen(dialog);
}

QAction* MenueAusfuehren(QMenu& menu, const QPoint& position)
{
    const QPointer<QMenu> lebt(&menu);
    const DialogLauf_class lauf([lebt] {
        if (lebt)
            lebt->close();
    });
    if (lauf.Verlassen())
        return nullptr;
    QAction* gewaehlt = ModalMenueLaufen(menu, position);
    return lauf.Verlassen() || !lebt ? nullptr : gewaehlt;
}

int AntwortPruefen(int antwort, int abgebrochen)
{
    const DialogLauf_class lauf;
    return lauf.Verlassen() ? abgebrochen : antwort;
}
