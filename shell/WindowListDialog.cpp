/*
 * Lets the user pick one of several child windows and activates it. FensterWaehlen builds the
 * dialog on the stack and calls Auswaehlen, which takes the answer from an installed script or
 * runs the dialog, then returns the window of the selected row. The list rows and fenster_ are
 * filled in the same loop and matched by index alone, so sorting or filtering just one of them
 * would pick the wrong window. The entries are guarded pointers that turn null when a window is
 * destroyed.
 */
#include "shell/WindowListDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "core/StringClass.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"
#include "ui/WindowCall.h"

namespace {
constexpr int kTitelText = 61024;
constexpr int kListenText = 61025;

QString Text(int id)
{
    String_class text;
    text.LoadText(id);
    return WindowText(text);
}
}  // namespace

FensterListeDialog_class::FensterListeDialog_class(const QList<QMdiSubWindow*>& fenster, QMdiSubWindow* aktiv,
                                                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName("FensterListeDialog");
    setWindowTitle(Text(kTitelText));
    auto* spalte = new QVBoxLayout(this);
    auto* beschriftung = new QLabel(Text(kListenText), this);
    spalte->addWidget(beschriftung);
    liste_ = new QListWidget(this);
    beschriftung->setBuddy(liste_);
    spalte->addWidget(liste_);
    for (QMdiSubWindow* f : fenster) {
        fenster_.append(f);
        liste_->addItem(f->windowTitle().trimmed());
        // The row just added is the last one, so its index is the count less one.
        if (f == aktiv)
            liste_->setCurrentRow(liste_->count() - 1);
    }
    // Without an active window in the list the first row is selected, so OK has something to
    // return.
    if (liste_->currentRow() < 0 && liste_->count() > 0)
        liste_->setCurrentRow(0);
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    spalte->addWidget(knoepfe);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(liste_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(420, 300);
}

QMdiSubWindow* FensterListeDialog_class::Auswaehlen()
{
    if (DialogScript* script = DialogScript::Installed()) {
        DialogRequest anfrage;
        anfrage.kind = DialogRequest::Kind::Choice;
        anfrage.textId = kTitelText;
        anfrage.caption = TextOfWindow(windowTitle());
        // One title per line, the selected one marked: titles A and B with B selected give "A",
        // then "> B".
        for (int i = 0; i < liste_->count(); ++i)
            anfrage.text += (i ? "\n" : "") + std::string(i == liste_->currentRow() ? "> " : "") +
                            std::string(TextOfWindow(liste_->item(i)->text()));
        anfrage.buttons = {"OK", "Cancel"};
        if (script->Take(anfrage, QDialog::Rejected, true) != QDialog::Accepted)
            return nullptr;
        const QString titel = WindowText(String_class(script->TakenText()));
        // An empty or unknown title keeps the present selection; among equal titles the last one
        // wins.
        for (int i = 0; i < liste_->count(); ++i)
            if (!script->TakenText().empty() && liste_->item(i)->text() == titel)
                liste_->setCurrentRow(i);
    } else if (DialogAusfuehren(*this, QDialog::Rejected) != QDialog::Accepted) {
        return nullptr;
    }
    // The row is -1 for an empty list, hence the range check before indexing.
    const int zeile = liste_->currentRow();
    return zeile >= 0 && zeile < fenster_.size() ? fenster_[zeile].data() : nullptr;
}

void FensterListeDialog_class::FensterWaehlen(QMdiArea* bereich, const QList<QMdiSubWindow*>& fenster)
{
    if (!bereich || fenster.isEmpty())
        return;
    FensterListeDialog_class dialog(fenster, bereich->activeSubWindow(), bereich->window());
    QMdiSubWindow* gewaehlt = dialog.Auswaehlen();
    // A window closed while the list stood is not shown again.
    if (!gewaehlt || WindowCall_class::Wartet(gewaehlt) || !bereich->subWindowList().contains(gewaehlt))
        return;
    // Only a minimised window is restored; a maximised one keeps its state.
    if (gewaehlt->isMinimized())
        gewaehlt->showNormal();
    bereich->setActiveSubWindow(gewaehlt);
}
