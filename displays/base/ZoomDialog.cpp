/*
 * Lets the user pick a scale by radio button, spin button or edit, with massStab_ as the value
 * they share. exec runs Initialisieren before the dialog opens, so the caller's scale, extent and
 * position must be set by then. A radio click or a spin step writes massStab_ at once and shows it
 * in the edit. OK reads the edit again, while cancelling puts back the scale noted at the start.
 */
#include "displays/base/ZoomDialog.h"

#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include "core/StringClass.h"
#include "platform/Beep.h"
#include "ui/Controls.h"
#include "ui/FormTexts.h"
#include "ui/WindowText.h"
#include "ui/WindowUtilities.h"
#include "ui_ZoomDialog.h"

namespace {
constexpr int kRadioWerte[4] = {10, 30, 60, 90};
}  // namespace

ZoomDialog_class::ZoomDialog_class(QWidget* parent) : QDialog(parent)
{
    // The static initialiser runs once per process, so the template is registered a single time
    // however many dialogs are built.
    static const bool registriert = [] {
        RegisterDialogForm<Ui::ZoomDialog, QDialog>(kTemplateId);
        return true;
    }();
    (void)registriert;
    Ui::ZoomDialog form;
    form.setupUi(this);
    ApplyFormTexts(this);
    setProperty("contextHelpId", kHelpId);
    ok_ = form.button1;
    abbrechen_ = form.button2;
    // The index ties a radio to kRadioWerte: radio_[0] is 10 and radio_[3] is 90. radio_[4] has no
    // entry there and stands for the exam's extent.
    radio_[0] = form.radio229;
    radio_[1] = form.radio228;
    radio_[2] = form.radio227;
    radio_[3] = form.radio226;
    radio_[4] = form.radio225;
    spin_ = form.spin221;
    edit_ = form.edit231;
}

int ZoomDialog_class::exec()
{
    Initialisieren();
    return QDialog::exec();
}

ZoomDialog_klasse::ZoomDialog_klasse(QWidget* parent) : ZoomDialog_class(parent), CommonWindow_class(this) {}

void ZoomDialog_klasse::Initialisieren()
{
    ok_->SetClickHandler(HandlerLink_class(this, &ZoomDialog_klasse::OkGeklickt));
    abbrechen_->SetClickHandler(HandlerLink_class(this, &ZoomDialog_klasse::AbbrechenGeklickt));
    for (int i = 0; i < 5; ++i) {
        QRadioButton* radio = radio_[i];
        QObject::connect(radio, &QRadioButton::clicked, this, [this, radio] { RadioGeklickt(radio); });
        radio->installEventFilter(this);
    }
    spin_->SetUpHandler(HandlerLink_class(this, &ZoomDialog_klasse::SpinHoch));
    spin_->SetDownHandler(HandlerLink_class(this, &ZoomDialog_klasse::SpinRunter));
    // The caller may have written auswahl_ directly through Auswahl(); passing it through the
    // setter turns a value outside 1..90 into -1 and brings the title up to date.
    AuswahlSetzen(auswahl_);
    for (QRadioButton* radio : radio_)
        radio->setChecked(false);
    // A scale outside 1..90 selects the extent. Cancel then returns -1, not the number passed in:
    // a scale of 0 comes back as -1.
    if (massStab_ < kUnten || massStab_ > kOben) {
        radio_[4]->setChecked(true);
        anfang_ = -1;
        edit_->clear();
    } else {
        anfang_ = massStab_;
        for (int i = 0; i < 4; ++i)
            if (massStab_ == kRadioWerte[i]) {
                radio_[i]->setChecked(true);
                radio_[i]->setFocus();
            }
        EditZeigen(massStab_);
    }
    if (position_ != QPoint(0, 0))
        PositionSetzen(position_);
}

int16_t ZoomDialog_klasse::AuswahlSetzen(int16_t wert)
{
    const int16_t vorher = auswahl_;
    QString titel = windowTitle();
    // Cutting after the first blank drops the value appended by an earlier call; the search starts
    // at 1 so that a leading blank does not count.
    const int blank = titel.indexOf(' ', 1);
    if (blank > 0)
        titel = titel.left(blank + 1);
    if (wert < kUnten || wert > kOben) {
        titel += " (?)";
        auswahl_ = -1;
    } else {
        titel += QString(" (%1\u00b0)").arg(wert);
        auswahl_ = wert;
    }
    setWindowTitle(titel);
    return vorher;
}

void ZoomDialog_klasse::EditZeigen(int wert)
{
    edit_->setText(QString::number(wert));
    edit_->selectAll();
}

void ZoomDialog_klasse::RadiosPassend()
{
    // The test i < 4 comes first because kRadioWerte has only four entries; the extent's radio
    // therefore never matches here.
    for (int i = 0; i < 5; ++i)
        radio_[i]->setChecked(i < 4 && kRadioWerte[i] == massStab_);
}

int ZoomDialog_klasse::OkGeklickt(void*)
{
    // The edit's text as a terminated text: a NUL byte in it (pasted from elsewhere) counts as
    // a blank, so that it neither ends the number early nor hides one behind it.
    std::string puffer = TextOfWindow(edit_->text());
    ZeichenErsetzen(puffer.data(), '\0', ' ', static_cast<int>(puffer.size()));
    String_class text(puffer);
    text.Trim();
    if (text.empty()) {
        // auswahl_ is -1 when no valid extent was given, and the caller then reads -1.
        massStab_ = auswahl_;
        done(QDialog::Accepted);
        return 0;
    }
    const int wert = text.ToInt();
    if (wert >= kUnten && wert <= kOben) {
        massStab_ = static_cast<int16_t>(wert);
        done(QDialog::Accepted);
        return 0;
    }
    // Typing 120 puts a selected 90 into the edit; massStab_ is not touched until another OK
    // accepts that value.
    EditZeigen(wert > kOben ? kOben : kUnten);
    platform::MessageBeep(platform::kBeepAsterisk);
    return 0;
}

int ZoomDialog_klasse::AbbrechenGeklickt(void*)
{
    reject();
    return 0;
}

void ZoomDialog_klasse::reject()
{
    // Radio clicks and spin steps have already changed massStab_ while the dialog was open, so it
    // must be put back before leaving.
    massStab_ = anfang_;
    QDialog::reject();
}

// The length bounds the loop, not a terminator, which is what allows NUL bytes to be replaced. A
// null buffer or a length of 0 changes nothing.
char* ZeichenErsetzen(char* puffer, char von, char nach, int laenge)
{
    for (int i = 0; puffer && i < laenge; ++i)
        if (puffer[i] == von)
            puffer[i] = nach;
    return puffer;
}

int ZoomDialog_klasse::RadioGeklickt(void* sender)
{
    for (int i = 0; i < 5; ++i) {
        radio_[i]->setChecked(radio_[i] == sender);
        if (radio_[i] != sender)
            continue;
        // With an extent of 25 the fifth radio sets the scale to 25; the others take their fixed
        // value.
        massStab_ = static_cast<int16_t>(i < 4 ? kRadioWerte[i] : auswahl_);
        EditZeigen(massStab_);
    }
    return 0;
}

bool ZoomDialog_klasse::eventFilter(QObject* watched, QEvent* e)
{
    // The first click of the pair has already run RadioGeklickt, so massStab_ holds this radio's
    // value and the dialog can be accepted without reading the edit.
    if (e->type() == QEvent::MouseButtonDblClick)
        for (QRadioButton* radio : radio_)
            if (radio == watched) {
                RadioDoppelklick(radio);
                return true;
            }
    return ZoomDialog_class::eventFilter(watched, e);
}

int ZoomDialog_klasse::RadioDoppelklick(void*)
{
    done(QDialog::Accepted);
    return 0;
}

int ZoomDialog_klasse::SpinHoch(void*)
{
    // The scale stops at 90. OK takes its value from the edit, so the new number has to be shown
    // there to count.
    if (massStab_ < kOben)
        ++massStab_;
    RadiosPassend();
    EditZeigen(massStab_);
    return 0;
}

int ZoomDialog_klasse::SpinRunter(void*)
{
    if (massStab_ > kUnten)
        --massStab_;
    RadiosPassend();
    EditZeigen(massStab_);
    return 0;
}
