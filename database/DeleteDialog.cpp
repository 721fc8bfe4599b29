/*
 * Asks the user about one exam before it is deleted. A click, Esc and the close box all pass
 * through Gedrueckt, which ends the dialog at once or, when a handler is installed, lets that
 * decide. Ausfuehren copies the three public texts into the labels, so they must be set before it
 * is called; an installed script then answers in place of the window.
 */
#include "database/DeleteDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"

namespace {

String_class Knopftext(int id, const char* ersatz)
{
    String_class text;
    text.LoadText(id);
    return text.empty() ? String_class(ersatz) : text;
}

}  // namespace

LoeschenDialog_class::LoeschenDialog_class(QWidget* parent) : QDialog(parent)
{
    setObjectName("LoeschenDialog");
    auto* haupt = new QHBoxLayout(this);
    auto* bild = new QLabel(this);
    bild->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    haupt->addWidget(bild, 0, Qt::AlignTop);
    auto* rechts = new QVBoxLayout;
    haupt->addLayout(rechts);
    for (int i = 0; i < 3; ++i) {
        zeilen_[i] = new QLabel(this);
        zeilen_[i]->setObjectName(QString::number(1046 + i));
        rechts->addWidget(zeilen_[i]);
    }
    auto* knoepfe = new QHBoxLayout;
    rechts->addLayout(knoepfe);
    const struct {
        int id;
        int text;
        const char* ersatz;
    } kKnoepfe[] = {
        {kJa, 12101, "&Yes"},             // text ids
        {kNein, 12102, "&No"},            // text ids
        {kJaAlle, 12103, "Yes to &all"},  // text ids
        {kAbbrechen, 12104, "Cancel"},    // text ids
    };                                    // text ids
    for (const auto& k : kKnoepfe) {
        auto* knopf = new QPushButton(WindowText(Knopftext(k.text, k.ersatz)), this);
        knopf->setObjectName(QString::number(k.id));
        // Push buttons in a dialog are auto-default unless told otherwise and would take Enter
        // while focused; with this off, Enter stays with No even after tabbing to Yes.
        knopf->setAutoDefault(false);
        // Enter keeps the exam: the answer that deletes is never the one a key press gives.
        if (k.id == kNein) {
            knopf->setDefault(true);
            nein_ = knopf;
        }
        // Copied by value because the click comes after the constructor has ended, when k and its
        // table are gone.
        const int id = k.id;
        connect(knopf, &QPushButton::clicked, this, [this, id] { Gedrueckt(id); });
        knoepfe->addWidget(knopf);
    }
}

LoeschenDialog_class::~LoeschenDialog_class() = default;

HandlerLink_class LoeschenDialog_class::HandlerSetzen(const HandlerLink_class& handler)
{
    HandlerLink_class alt = handler_;
    handler_ = handler;
    return alt;
}

// gedrueckt_ holds the id only while the handler runs. An answer of 0 keeps the dialog open, and
// since reject comes here with kAbbrechen, a handler can refuse Esc too.
void LoeschenDialog_class::Gedrueckt(int id)
{
    if (!handler_.IsSet()) {
        done(id);
        return;
    }
    gedrueckt_ = id;
    const int antwort = handler_.Call(this);
    gedrueckt_ = 0;
    if (antwort)
        done(id);
    else
        update();
}

void LoeschenDialog_class::reject()
{
    Gedrueckt(kAbbrechen);
}

int LoeschenDialog_class::Ausfuehren()
{
    zeilen_[0]->setText(WindowText(Text1));
    zeilen_[1]->setText(WindowText(Text2));
    zeilen_[2]->setText(WindowText(Text3));
    if (DialogScript* script = DialogScript::Installed()) {
        DialogRequest anfrage;
        anfrage.kind = DialogRequest::Kind::Choice;
        anfrage.textId = 32804;
        anfrage.text = Text1 + "\n" + Text2 + "\n" + Text3;
        anfrage.defaultButton = 2;  // No, of Yes, No, Yes to all, Cancel
        return AntwortPruefen(script->Take(anfrage, kAbbrechen, true), kAbbrechen);
    }
    // Space presses the focused button whatever the default is, so the focus starts on No as well.
    nein_->setFocus();
    return DialogAusfuehren(*this, kAbbrechen);
}
