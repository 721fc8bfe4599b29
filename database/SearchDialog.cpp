/*
 * Asks for the text the test list is searched with. The caller sets SuchArt and Text and picks the
 * caption with TitelWaehlen; Ausfuehren then fits prompt and input field to the search kind and
 * runs the dialog, or takes the end code from an installed script. Text carries the value both
 * ways: OK and F3 store what was typed, and a cancel empties it.
 */
#include "database/SearchDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"

SuchenDialog_klasse::SuchenDialog_klasse(QWidget* parent) : QDialog(parent)
{
    setObjectName("SuchenDialog");
    setProperty(DialogHelp_class::kContextHelpProperty, kHilfe);
    auto* spalte = new QVBoxLayout(this);
    const int kPrompts[] = {1062, 1061, 1063, 1064};  // text ids
    for (int i = 0; i < 4; ++i) {
        String_class text;
        text.LoadText(kPrompts[i]);
        prompts_[i] = new QLabel(WindowText(text), this);
        prompts_[i]->setObjectName(QString::number(kPrompts[i]));
        spalte->addWidget(prompts_[i]);
    }
    eingabe_ = new QLineEdit(this);
    eingabe_->setObjectName("1143");
    spalte->addWidget(eingabe_);
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    spalte->addWidget(knoepfe);
    connect(knoepfe, &QDialogButtonBox::accepted, this, [this] {
        Text = String_class(TextOfWindow(eingabe_->text()));
        done(kOk);
    });
    connect(knoepfe, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

SuchenDialog_klasse::~SuchenDialog_klasse() = default;

// The result less one is the index in prompts_: kinds 1 and 2 both give mode 3, so label 1063
// shows. The default SuchArt 3 gives 0, which shows no prompt.
int SuchenDialog_klasse::PromptModus(int suchArt)
{
    switch (suchArt) {
        case 0:
            return 1;
        case 5:
            return 2;
        case 1:
        case 2:
            return 3;
        case 6:
            return 4;
        default:
            return 0;
    }
}

void SuchenDialog_klasse::TitelWaehlen(int nichtGefunden, int keinWeiterer)
{
    const int id = keinWeiterer ? 40032 : nichtGefunden ? 40031 : 40030;  // text ids
    titel_.LoadText(id);
    setWindowTitle(WindowText(titel_));
}

void SuchenDialog_klasse::Vorbereiten()
{
    const int modus = PromptModus(SuchArt);
    // Prompts in the order 1062, 1061, 1063, 1064 are modes 1 to 4.
    for (int i = 0; i < 4; ++i)
        prompts_[i]->setVisible(modus == i + 1);
    eingabe_->setText(WindowText(Text));
    // Comes before the selection, because setMaxLength cuts a text that is too long and drops the
    // selection when it does.
    eingabe_->setMaxLength(modus == 2 || modus == 3 ? 10 : 32767);
    if (modus == 2 || modus == 3)
        eingabe_->selectAll();
    else
        eingabe_->setCursorPosition(0);
    if (modus != 0)
        eingabe_->setFocus();
}

void SuchenDialog_klasse::keyPressEvent(QKeyEvent* ereignis)
{
    if (ereignis->key() == Qt::Key_F3) {
        Text = String_class(TextOfWindow(eingabe_->text()));
        done(kWeiter);
        return;
    }
    QDialog::keyPressEvent(ereignis);
}

// Escape and the window's close button end here too; QDialog's own reject would end with 0 instead
// of kAbbrechen.
void SuchenDialog_klasse::reject()
{
    Text.clear();
    done(kAbbrechen);
}

int SuchenDialog_klasse::Ausfuehren()
{
    Vorbereiten();
    if (DialogScript* script = DialogScript::Installed()) {
        DialogRequest anfrage;
        anfrage.kind = DialogRequest::Kind::Question;
        anfrage.caption = titel_;
        anfrage.text = Text;
        const int ergebnis = AntwortPruefen(script->Take(anfrage, kAbbrechen, true), kAbbrechen);
        // The script's end code does not pass through reject(), so the text is emptied here.
        if (ergebnis == kAbbrechen)
            Text.clear();
        return ergebnis;
    }
    const int ergebnis = DialogAusfuehren(*this, kAbbrechen);
    if (ergebnis == kAbbrechen)
        Text.clear();
    return ergebnis;
}
