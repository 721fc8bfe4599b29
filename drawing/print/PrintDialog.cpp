/*
 * Runs the print dialog, either as a Qt dialog with an added option page or answered by an
 * installed script, and keeps the printer settings it confirms. Box states sit in an array that
 * clicks toggle directly. OptionenLaden fills that array from the options word and
 * OptionenSpeichern folds it back, so a registry read belongs before the first and a registry
 * write after the second. The settings and their ready flag change together under a recursive
 * lock, and DCHolen hands out a copy while the flag is set.
 */
#include "drawing/print/PrintDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Registry.h"
#include "platform/ByteOrder.h"
#include "platform/CodePage.h"
#include "platform/QtPath.h"
#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"

namespace {

// Bits 0 to 5, the report boxes 2001 to 2006. Boxes 2007 and 2008 lie outside the mask, so they do
// not count as a chosen report.
constexpr uint32_t kBerichtBits = 0x3F;
constexpr int kMonochrom = 2008;
constexpr int kMonochromText = 55424;  // the label of box 2008 in the language in use
constexpr const char* kOptionenWert = "Print options";
constexpr int kPdfVerzeichnisText = 577;  // text id

}  // namespace

// The page must already be among the dialog's option tabs. The click happens only while the page
// is hidden, because on an unfolded dialog it would fold the options away again. isVisibleTo
// answers this before the dialog is on screen, when isVisible would still be false.
void EigeneSeiteZeigen(QPrintDialog& dialog, QWidget* seite)
{
    // The button that unfolds the options is the dialog's only one in the reset role; it acts
    // on its release, which a click gives.
    for (QDialogButtonBox* leiste : dialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* knopf : leiste->buttons())
            if (leiste->buttonRole(knopf) == QDialogButtonBox::ResetRole && seite &&
                !seite->isVisibleTo(&dialog))
                knopf->click();
    for (QTabWidget* reiter : dialog.findChildren<QTabWidget*>())
        if (reiter->indexOf(seite) >= 0)
            reiter->setCurrentWidget(seite);
}

PrintDialog_class::PrintDialog_class()
{
    StandardHolen();
    // StandardHolen has just set the flag. It is taken back because the default printer is only a
    // starting value here, and DCHolen must report nothing until settings are confirmed.
    dcBereit_ = false;
}

PrintDialog_class::~PrintDialog_class() = default;

// Clicks change the box states at once, so a cancelled dialog keeps them changed; without
// `speichern`, just the options word and the monochrome flag stay as they were.
int PrintDialog_class::Ausfuehren(bool speichern)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sperre_);
        einstellungen_.kopien = 1;
    }
    const int ergebnis = ModalAusfuehren();
    if (ergebnis == kOk || speichern)
        OptionenSpeichern();
    return ergebnis;
}

// Works on a copy of the settings, so the lock is not held while the dialog is open and the
// printing thread can still read. Cancelling leaves the confirmed settings and the ready flag
// untouched.
int PrintDialog_class::ModalAusfuehren()
{
    DruckerEinstellungen_klasse einstellungen;
    {
        std::lock_guard<std::recursive_mutex> lock(sperre_);
        einstellungen = einstellungen_;
    }
    if (DialogScript* script = DialogScript::Installed()) {
        NachInitialisierung();
        DialogRequest request;
        request.kind = DialogRequest::Kind::PrintDialog;
        request.caption = ueberschrift_;
        request.helpId = kHilfe;
        request.buttons = {"OK", "Cancel"};
        // The folder the PDF files go into, as the dialog names it.
        request.text = PdfOrdner(einstellungen);
        // Any answer other than 1 counts as cancel, so callers see just the two documented
        // results.
        const int ergebnis = script->Take(request, kAbbruch, true) == kOk ? kOk : kAbbruch;
        if (ergebnis == kOk) {
            std::lock_guard<std::recursive_mutex> lock(sperre_);
            einstellungen_ = einstellungen;
            dcBereit_ = true;
        }
        return ergebnis;
    }

    QPrinter drucker(QPrinter::HighResolution);
    if (!einstellungen.druckerName.isEmpty())
        drucker.setPrinterName(einstellungen.druckerName);
    drucker.setPageLayout(einstellungen.layout);
    drucker.setColorMode(einstellungen.farbe ? QPrinter::Color : QPrinter::GrayScale);
    drucker.setCopyCount(1);

    QPrintDialog dialog(&drucker);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);

    auto* seite = new QWidget;
    seite->setObjectName("printOptions");
    seite->setWindowTitle(QStringLiteral("Velmorin"));
    auto* layout = new QVBoxLayout(seite);
    auto* ueberschrift = new QLabel(WindowText(ueberschrift_));
    ueberschrift->setObjectName("control2000");
    ueberschrift->setVisible(!ueberschrift_.empty());
    layout->addWidget(ueberschrift);
    // All eight boxes are created, and those without a label are hidden, so the object names
    // control2001 to control2008 always exist.
    for (int id = kErsteOption; id <= kLetzteOption; ++id) {
        auto* box = new QCheckBox(WindowText(OptionsText(id)));
        box->setObjectName(QStringLiteral("control%1").arg(id));
        box->setChecked(OptionsZustand(id) != 0);
        box->setVisible(!OptionsText(id).empty());
        // OptionKlicken toggles the stored state and does not read the box. The two agree because
        // the box was just set from that state and each click flips both.
        QObject::connect(box, &QCheckBox::clicked, box, [this, id] { OptionKlicken(id); });
        layout->addWidget(box);
    }
    String_class ordnerText;
    ordnerText.LoadText(kPdfVerzeichnisText);
    auto* ordnerLabel = new QLabel(WindowText(ordnerText));
    // The folder shown is the one the files go into: without one of its own, the documents folder.
    auto* ordner = new QLineEdit(platform::QtPath(PdfOrdner(einstellungen)));
    ordner->setObjectName("pdfFolder");
    layout->addWidget(ordnerLabel);
    layout->addWidget(ordner);
    auto* hilfe = new QPushButton(QStringLiteral("?"));
    QObject::connect(hilfe, &QPushButton::clicked, hilfe, [this] { HilfeAufrufen(); });
    layout->addWidget(hilfe);
    layout->addStretch();
    dialog.setOptionTabs({seite});
    EigeneSeiteZeigen(dialog, seite);
    NachInitialisierung();

    if (DialogAusfuehren(dialog, QDialog::Rejected) != QDialog::Accepted)
        return kAbbruch;
    // A native printer is kept by name; any other output, such as a PDF file, is kept as an empty
    // printer name.
    if (drucker.outputFormat() == QPrinter::NativeFormat && !drucker.printerName().isEmpty()) {
        DruckerEinstellungenNachNamen(drucker.printerName(), einstellungen);
        // Layout and colour are taken after the lookup by name, so the choice made in the dialog
        // stands over whatever the lookup filled in.
        einstellungen.layout = drucker.pageLayout();
        einstellungen.farbe = drucker.colorMode() == QPrinter::Color ? 1 : 0;
    } else {
        einstellungen.druckerName.clear();
    }
    // The field started with the folder in effect, so confirming stores that folder even if none
    // had been set before.
    einstellungen.pdfVerzeichnis = ordner->text();
    einstellungen.kopien = 1;
    std::lock_guard<std::recursive_mutex> lock(sperre_);
    einstellungen_ = einstellungen;
    dcBereit_ = true;
    return kOk;
}

void PrintDialog_class::EinstellungenVorbereiten(DruckerEinstellungen_klasse* einstellungen)
{
    if (einstellungen)
        einstellungen->kopien = 1;
}

// The options word and the labels stay as they are; a later OptionenSpeichern would carry these
// states into the word.
void PrintDialog_class::AutomatikVorbereiten()
{
    std::lock_guard<std::recursive_mutex> lock(sperre_);
    einstellungen_.kopien = 1;
    zustaende_.fill(0);
    zustaende_[0] = 1;
    monochrom_ = 0;
}

void PrintDialog_class::UeberschriftSetzen(const String_class& text)
{
    ueberschrift_ = text;
}

void PrintDialog_class::OptionsTextSetzen(int id, const String_class& text)
{
    if (GueltigeId(id))
        texte_[static_cast<std::size_t>(id - kErsteOption)] = text;
}

void PrintDialog_class::OptionsZustandSetzen(int id, int zustand)
{
    if (GueltigeId(id))
        zustaende_[static_cast<std::size_t>(id - kErsteOption)] = zustand;
}

String_class PrintDialog_class::OptionsText(int id) const
{
    return GueltigeId(id) ? texte_[static_cast<std::size_t>(id - kErsteOption)] : String_class();
}

int PrintDialog_class::OptionsZustand(int id) const
{
    return GueltigeId(id) ? zustaende_[static_cast<std::size_t>(id - kErsteOption)] : 0;
}

void PrintDialog_class::OptionenLoeschen(int texteAuch)
{
    ueberschrift_.clear();
    zustaende_.fill(0);
    if (texteAuch)
        for (auto& text : texte_)
            text.clear();
}

// A word of 0xC0 has no report bit, so it becomes 0xC1 and boxes 2001, 2007 and 2008 are on. The
// added bit stays in the word itself. The monochrome flag is not updated until OptionenSpeichern.
void PrintDialog_class::OptionenLaden()
{
    if ((optionen_ & kBerichtBits) == 0)
        optionen_ |= 1;
    for (std::size_t k = 0; k < zustaende_.size(); ++k)
        zustaende_[k] = (optionen_ >> k) & 1U ? 1 : 0;
    OptionsTextSetzen(kMonochrom, String_class().LoadText(kMonochromText));
}

// With labels on 2001 and 2008 only, states 0 and 1 and a word of 0x05, bit 0 is cleared, bit 2 is
// kept and bit 7 is set, giving 0x84 and monochrome 1.
void PrintDialog_class::OptionenSpeichern()
{
    for (std::size_t k = 0; k < zustaende_.size(); ++k) {
        if (texte_[k].empty())
            continue;
        if (zustaende_[k])
            optionen_ |= 1U << k;
        else
            optionen_ &= ~(1U << k);
    }
    monochrom_ = OptionsZustand(kMonochrom) ? 1 : 0;
}

void PrintDialog_class::OptionKlicken(int id)
{
    if (!GueltigeId(id))
        return;
    auto& zustand = zustaende_[static_cast<std::size_t>(id - kErsteOption)];
    zustand = zustand ? 0 : 1;
    // The hook runs after the toggle, so an override already reads the new state.
    OptionGeaendert(id);
}

// Changes just the word; the boxes follow when OptionenLaden is called.
void PrintDialog_class::OptionenAusRegistryLesen(const String_class& schluessel)
{
    uint8_t bytes[4] = {};
    String_class text;
    if (RegistryValueRead(HKEY_CURRENT_USER, schluessel, kOptionenWert, text, bytes, 4) == 1)
        optionen_ = platform::LiesU32(bytes);
}

int PrintDialog_class::OptionenInRegistrySchreiben(const String_class& schluessel) const
{
    uint8_t bytes[4];
    platform::SchreibU32(bytes, 0, optionen_);
    return RegistryValueWrite(HKEY_CURRENT_USER, schluessel, kOptionenWert, "", bytes, 4);
}

// Given null, the old settings remain as the starting point of the next dialog, but DCHolen
// returns false.
void PrintDialog_class::DCNeuErzeugen(const DruckerEinstellungen_klasse* einstellungen)
{
    std::lock_guard<std::recursive_mutex> lock(sperre_);
    dcBereit_ = false;
    if (einstellungen) {
        einstellungen_ = *einstellungen;
        einstellungen_.kopien = 1;
        dcBereit_ = true;
    }
}

void PrintDialog_class::StandardHolen()
{
    std::lock_guard<std::recursive_mutex> lock(sperre_);
    StandardDruckerEinstellungen(einstellungen_);
    einstellungen_.kopien = 1;
    dcBereit_ = true;
}

// Null may be passed to ask only for readiness. When not ready, the target is left unwritten.
bool PrintDialog_class::DCHolen(DruckerEinstellungen_klasse* einstellungen) const
{
    std::lock_guard<std::recursive_mutex> lock(sperre_);
    if (dcBereit_ && einstellungen)
        *einstellungen = einstellungen_;
    return dcBereit_;
}

QString PrintDialog_class::PdfVerzeichnis() const
{
    std::lock_guard<std::recursive_mutex> lock(sperre_);
    return einstellungen_.pdfVerzeichnis;
}

PrintDialog_klasse::PrintDialog_klasse() = default;

PrintDialog_klasse::~PrintDialog_klasse() = default;

// Reports 1 to 6 map to indices 0 to 5; any other number is ignored here and gives an empty name
// in SkriptName.
void PrintDialog_klasse::SkriptNameSetzen(int bericht, const String_class& name)
{
    if (bericht >= 1 && bericht <= 6)
        skripte_[static_cast<std::size_t>(bericht - 1)] = name;
}

String_class PrintDialog_klasse::SkriptName(int bericht) const
{
    return bericht >= 1 && bericht <= 6 ? skripte_[static_cast<std::size_t>(bericht - 1)] : String_class();
}

void PrintDialog_klasse::HilfeAufrufen()
{
    if (DialogHelp_class* hilfe = DialogHelp_class::Instance())
        hilfe->HilfeAnzeigen("IDD_", kHilfe, 1);
}
