/*
 * Lets the user correct the patient and exam data of one or several exams and writes the result
 * back. The base class holds the form and runs it: DoModal fills it through Initialisieren, and
 * the apply button ends in DatenAendern, whose answer decides whether the dialog closes. The
 * derived class works on raw blocks of fixed size, which come from the selection of the active
 * database or from a block given by RohdatenSetzen. Corrections are read from the form into an
 * exam of their own, checked, and then copied field by field into each target. In a product
 * database the corrected exams replace the old ones by delete and insert.
 */
#include "database/PatientDataDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/Datum.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/Velmorin.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListLink.h"
#include "formats/WorkNotice.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "ui_PatientDataDialog.h"
#include "visualfield/RawBlock.h"

namespace {
constexpr const char* kQuelle = "PatEdDlg";
constexpr int kHilfeId = 0x20000 + PatientenDatenDialog_class::kVorlage;
constexpr int kAnzeigenVerstecken = -1012;

// Texts.
constexpr int kMehrereText = 584;
constexpr int kUngueltigText = 617;
constexpr int kEingabefehlerText = 620;
constexpr int kAnwendenTipp = 4100;
constexpr int kAendernFrage = 32854;
constexpr int kAendernKnopf = 32807;
constexpr int kPupilleText = 32978;
constexpr int kAchseText = 32983;
constexpr int kLinkText = 33000;
constexpr int kVollText = 55066;
constexpr int kGeschlossenText = 619;

// DatenbankAendern's answer when the database was closed while its questions stood: nothing was
// saved, the dialog ends as cancelled.
constexpr int32_t kDatenbankGeschlossen = -1;

// The edit fields with their text limits (0: the form's).
struct Feld {
    int id;
    int grenze;
};
constexpr Feld kFelder[] = {{4129, 4}, {4130, 5}, {4131, 5},  {4132, 3},  {4133, 3}, {4111, 23}, {4115, 2},
                            {4113, 2}, {4114, 4}, {4117, 60}, {4116, 10}, {4122, 2}, {4123, 2},  {4124, 4},
                            {4126, 0}, {4127, 0}, {4128, 0},  {4125, 0},  {4101, 0}};
// Fields that DatenAnzeigen locks when PatientGesperrt is set.
constexpr int kPatientFelder[] = {4111, 4115, 4113, 4114, 4116};
// Controls that describe a single exam; they are disabled when several exams are edited together.
constexpr int kUntersuchungElemente[] = {4117, 4118, 4119, 4120, 4122, 4123, 4124, 4125, 4126,
                                         4127, 4128, 4129, 4130, 4131, 4132, 4133, 4170, 4171,
                                         4172, 4181, 4182, 4183, 4185, 4186, 4187, 4188, 4189};
// The position in this array is the value of Auge: 4118 is 0, 4119 is 1, 4120 is 2, and -1 stands
// for no choice.
constexpr int kAugenKnoepfe[] = {4118, 4119, 4120};

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

String_class Getrimmt(String_class text)
{
    text.Trim();
    return text;
}

String_class Nullen(int wert, int stellen)
{
    String_class text;
    text.FormatZeroPadded(wert, static_cast<int16_t>(stellen), 0);
    return text;
}

bool GrossbuchstabenNamen()
{
    // Without loaded options the names keep the case in which they were typed.
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    return optionen && optionen->Daten.NamesInCapitals();
}

void DatumZeigen(PatientenDatenDialog_class& dialog, Datum_klasse datum, int tag, int monat, int jahr)
{
    // Day and month take two places and the year four, so 7 March 1950 fills the fields with 07,
    // 03 and 1950.
    dialog.FeldSetzen(tag, Nullen(datum.Tag(255), 2));
    dialog.FeldSetzen(monat, Nullen(datum.Monat(255), 2));
    dialog.FeldSetzen(jahr, Nullen(datum.Jahr(3333), 4));
}

void DatumLesen(PatientenDatenDialog_class& dialog, Datum_klasse& datum, int tag, int monat, int jahr)
{
    // Typed numbers go in without a check of their own; DatenPruefen judges the finished date
    // afterwards.
    datum.Jahr(dialog.FeldText(jahr).ToUShort());
    datum.Monat(dialog.FeldText(monat).ToUShort());
    datum.Tag(dialog.FeldText(tag).ToUShort());
}

// The exam part of a corrected block (everything from the exam kind on) over the target block;
// its head (size, handle, record number) and file name stay the target's own.
void UntersuchungKopieren(GFRohdaten_klasse& exam, uint8_t* ziel)
{
    // Form 1 has to be set first, because Kopf hands out the flat block in that form. The
    // exception below is caught by both callers: DatenbankAendern puts the old block back,
    // RohdatenObjektAendern reports the error and answers 0.
    exam.FormatSetzen(1);
    const GFRohBlock* block = exam.Kopf();
    if (!block || !ziel)
        throw std::runtime_error("no flat exam");
    std::memcpy(ziel + rohblock::kExamPartStart, block->data() + rohblock::kExamPartStart,
                rohblock::kGroesse - rohblock::kExamPartStart);
}

void Laden(GFRohdaten_klasse& exam, const uint8_t* block)
{
    // The source must hold a whole block. It is copied first and not changed here; form 2 then
    // gives access to the patient, exam and text parts.
    GFRohBlock kopie;
    std::memcpy(kopie.data(), block, kopie.size());
    exam = kopie;
    exam.FormatSetzen(2);
}
}  // namespace

// Shared by all dialogs of this class. In a scripted run it is called before each answer is taken,
// so it can fill the fields again after a refused attempt.
std::function<void(PatientenDatenDialog_class&)> PatientenDatenDialog_class::SkriptEingaben;

// --- The dialog on template 120 ---------------------------------------------------------------

PatientenDatenDialog_class::PatientenDatenDialog_class(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::PatientDataDialog>())
{
    // The widgets have to exist before texts are applied and buttons are connected.
    ui_->setupUi(this);
    ApplyFormTexts(this);
    connect(AnwendenKnopf(), &QPushButton::clicked, this, [this] { Anwenden(); });
    // The cancel button is looked up by object name and may be absent; reject still ends the
    // dialog by other ways, such as Escape.
    if (auto* abbrechen = findChild<QPushButton*>("button2"))
        connect(abbrechen, &QPushButton::clicked, this, [this] { reject(); });
}

PatientenDatenDialog_class::~PatientenDatenDialog_class() = default;

QWidget* PatientenDatenDialog_class::Element(int id) const
{
    // Controls are found by their controlId property, not by object name. The first match wins,
    // and callers have to expect nullptr for an id the form does not have.
    for (QWidget* kind : findChildren<QWidget*>())
        if (kind->property("controlId").toInt() == id)
            return kind;
    return nullptr;
}

Button_class* PatientenDatenDialog_class::AnwendenKnopf() const
{
    return ui_->button4100;
}

String_class PatientenDatenDialog_class::FeldText(int id) const
{
    // A missing control, or one that is not a line edit, reads as empty text; FeldSetzen skips
    // such a control in the same way.
    auto* feld = qobject_cast<QLineEdit*>(Element(id));
    return feld ? String_class(TextOfWindow(feld->text())) : String_class();
}

void PatientenDatenDialog_class::FeldSetzen(int id, const String_class& text)
{
    if (auto* feld = qobject_cast<QLineEdit*>(Element(id)))
        feld->setText(WindowText(text));
}

void PatientenDatenDialog_class::DatenAustausch(bool zuDenElementen)
{
    // Works in both directions: with true the buttons follow Auge, with false Auge follows the
    // checked button and becomes -1 when none is checked.
    for (int i = 0; i < 3; ++i) {
        auto* knopf = qobject_cast<QRadioButton*>(Element(kAugenKnoepfe[i]));
        if (!knopf)
            continue;
        if (zuDenElementen) {
            // Qt does not let the checked button of an exclusive group be unchecked. Exclusivity
            // is lifted for the moment so that Auge -1 can clear all three buttons.
            knopf->setAutoExclusive(false);
            knopf->setChecked(Auge == i);
            knopf->setAutoExclusive(true);
        } else if (knopf->isChecked()) {
            Auge = i;
            return;
        }
    }
    if (!zuDenElementen)
        Auge = -1;
}

bool PatientenDatenDialog_class::OnInitDialog()
{
    setProperty(DialogHelp_class::kContextHelpProperty, kHilfeId);
    AnwendenKnopf()->setToolTip(WindowText(Text(kAnwendenTipp)));
    if (QWidget* pupille = Element(4133))
        pupille->setToolTip("Pupil diameter");
    // The derived class loads and shows its data here; any answer but 0 makes DoModal return
    // kNichtBereit without showing the dialog.
    if (Initialisieren() != 0)
        return false;
    DatenAustausch(true);
    return true;
}

int PatientenDatenDialog_class::DoModal()
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (!OnInitDialog())
        return kNichtBereit;
    // With a script installed no window is run. Each round fills the fields, takes one answer and
    // applies it; a refused attempt starts the next round, and any answer other than kAnwenden
    // cancels.
    if (DialogScript* script = DialogScript::Installed()) {
        for (;;) {
            if (SkriptEingaben)
                SkriptEingaben(*this);
            DialogRequest anfrage;
            anfrage.kind = DialogRequest::Kind::Choice;
            anfrage.textId = kVorlage;
            anfrage.caption = TextOfWindow(windowTitle());
            anfrage.text = FeldText(4111);
            if (AntwortPruefen(script->Take(anfrage, kAbgebrochen, true), kAbgebrochen) != kAnwenden)
                return kAbgebrochen;
            if (Anwenden())
                return result();
        }
    }
    bool verlassen = false;
    const int ergebnis = DialogAusfuehren(*this, kAbgebrochen, true, &verlassen);
    // Its window closed while the dialog stood: the edits are dropped, and the user told.
    if (verlassen)
        MessageDialog_class::WarningStanding(kGeschlossenText, "");
    return ergebnis;
}

bool PatientenDatenDialog_class::Anwenden()
{
    // An answer of 0 keeps the dialog open for another try, -1 closes it as cancelled and any
    // other value closes it with result 1.
    const int32_t ergebnis = DatenAendern();
    if (!ergebnis)
        return false;
    done(ergebnis == kDatenbankGeschlossen ? kAbgebrochen : 1);
    return true;
}

void PatientenDatenDialog_class::keyPressEvent(QKeyEvent* ereignis)
{
    // QDialog would press the default button on Return or Enter. Here the key is swallowed with a
    // beep, so changes are not applied by a stray key.
    if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter) {
        platform::MessageBeep(platform::kBeepAsterisk);
        ereignis->accept();
        return;
    }
    QDialog::keyPressEvent(ereignis);
}

void PatientenDatenDialog_class::reject()
{
    // Escape, the cancel button and closing the window all arrive here, so each of them gives
    // kAbgebrochen in place of Qt's own reject code.
    done(kAbgebrochen);
}

// --- The patient-data dialog ------------------------------------------------------------------

PatientenDatenDialog_klasse::PatientenDatenDialog_klasse(int32_t anzahl, QWidget* parent)
    : PatientenDatenDialog_class(parent), CommonWindow_class(this), Anzahl(anzahl)
{
}

PatientenDatenDialog_klasse::~PatientenDatenDialog_klasse() = default;

VelmorinDatenbank_klasse* PatientenDatenDialog_klasse::Produktdatenbank() const
{
    // Gives nullptr both when no database is set and when it is of another kind, such as an
    // Octopus 101 file.
    return dynamic_cast<VelmorinDatenbank_klasse*>(Datenbank);
}

int32_t PatientenDatenDialog_klasse::AenderungPruefen(Datenbank_klasse* datenbank, int32_t anzahl)
{
    // To be called before DoModal, as DatenAnzeigen reads PatientGesperrt. In link mode the
    // patient fields are locked, and several exams would lock the exam fields too; nothing would
    // be left to edit, so that case is refused with a notice and 0.
    auto* produkt = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank);
    if (produkt && produkt->Status.Linkmodus) {
        PatientGesperrt = 1;
        if (anzahl > 1) {
            MessageDialog_class::Information(kLinkText, "", 0, "", 0, 0);
            return 0;
        }
    }
    return 1;
}

int32_t PatientenDatenDialog_klasse::RohdatenSetzen(uint8_t* block)
{
    // The first block wins: a later call, or one after Initialisieren, changes nothing.
    if (Initialisiert || !block)
        return 0;
    // The caller's pointer is kept as the target of the correction, so the block has to stay valid
    // until DatenAendern has run. The copy in Rohdaten is what the form shows.
    FremderBlock = block;
    GFRohBlock kopie;
    std::memcpy(kopie.data(), block, kopie.size());
    Rohdaten = kopie;
    // Makes Initialisieren show this block and skip the search for a database.
    Initialisiert = 1;
    return 0;
}

int16_t PatientenDatenDialog_klasse::Initialisieren()
{
    // Stays -1 unless data could be shown; DoModal then gives up.
    int16_t antwort = -1;
    if (Initialisiert) {
        DatenAnzeigen(Rohdaten);
        antwort = 0;
    } else {
        Application_class* app = Application_class::Instance();
        auto* haupt = qobject_cast<QMainWindow*>(app ? app->MainWindow() : nullptr);
        // The search starts at the active document window and climbs through its parents until one
        // of them belongs to a database.
        auto* flaeche = haupt ? qobject_cast<QMdiArea*>(haupt->centralWidget()) : nullptr;
        for (QWidget* fenster = flaeche ? flaeche->currentSubWindow() : nullptr; fenster && !Datenbank;
             fenster = fenster->parentWidget())
            Datenbank = Datenbank_klasse::DatenbankZuFensterSuchen(fenster);
        // Each step needs the one before it: test list, list box, selection. The selection must
        // also hold exactly Anzahl exams, at least one; otherwise there is a beep and the answer
        // stays -1.
        if (Datenbank) {
            TestlisteAnbindung* testliste = Datenbank->TestlisteFenster();
            if (!testliste)
                Velmorin_klasse::FehlerMelden(-4, "Initialisieren", kQuelle, 258);
            else if (!(Listbox = testliste->Listbox()))
                Velmorin_klasse::FehlerMelden(-3, "Initialisieren", kQuelle, 255);
            else if (!(Auswahl = &Listbox->Auswahl()))
                Velmorin_klasse::FehlerMelden(-2, "Initialisieren", kQuelle, 252);
            else if (Auswahl->GetCount() != Anzahl || Anzahl < 1)
                platform::MessageBeep(platform::kBeepExclamation);
            else {
                try {
                    // One block per selected exam, laid end to end: with Anzahl 3, exam 2 starts
                    // at byte 2 * kGroesse. The form shows the first block, also when several
                    // exams are edited.
                    Puffer.assign(static_cast<std::size_t>(Anzahl) * rohblock::kGroesse, 0);
                    Datenbank->RohdatenLaden(Auswahl, Puffer.data());
                    GFRohdaten_klasse erste;
                    Laden(erste, Puffer.data());
                    DatenAnzeigen(erste);
                    antwort = 0;
                } catch (...) {
                    Velmorin_klasse::FehlerMelden(-1, "Initialisieren", kQuelle, 246);
                }
            }
            // A database of another kind can show its exams but is dropped here. DatenAendern then
            // takes the way over Puffer and leaves that database untouched.
            if (!Produktdatenbank())
                Datenbank = nullptr;
        }
    }
    // Set on failure as well, so RohdatenSetzen has no effect from here on.
    Initialisiert = 1;
    Application_class* app = Application_class::Instance();
    Zentrieren(app ? app->MainWindow() : nullptr);
    return antwort;
}

void PatientenDatenDialog_klasse::AugeSetzen(int32_t code)
{
    // Exam code 2 selects button 0, code 1 button 1 and code 3 button 2; any other code leaves all
    // buttons clear. AugeLesen turns this round.
    Auge = code == 2 ? 0 : code == 1 ? 1 : code == 3 ? 2 : -1;
    DatenAustausch(true);
}

int32_t PatientenDatenDialog_klasse::AugeLesen()
{
    // The form is read first, since the user may have changed the choice. No checked button gives
    // code 0.
    DatenAustausch(false);
    static constexpr int32_t kCodes[] = {2, 1, 3};
    return Auge >= 0 && Auge < 3 ? kCodes[Auge] : 0;
}

void PatientenDatenDialog_klasse::UntersuchungFelderFreigeben(int frei)
{
    for (int id : kUntersuchungElemente)
        if (QWidget* element = Element(id))
            element->setEnabled(frei != 0);
}

void PatientenDatenDialog_klasse::PatientFelderFreigeben(int frei)
{
    for (int id : kPatientFelder)
        if (QWidget* element = Element(id))
            element->setEnabled(frei != 0);
}

void PatientenDatenDialog_klasse::DatenAnzeigen(GFRohdaten_klasse& exam)
{
    // Form 2 has to be set before the three parts are fetched; if one is missing, nothing is
    // shown.
    exam.FormatSetzen(2);
    GFPatientTeil_klasse* patient = exam.PatientDaten();
    GFUntersuchungsTeil_klasse* untersuchung = exam.UntersuchungDaten();
    GFTextTeil_klasse* texte = exam.TextDaten();
    if (!patient || !untersuchung || !texte)
        return;
    // Limits are set before the texts, and a line edit cuts what exceeds them: a diagnosis of 70
    // characters shows its first 60.
    for (const Feld& feld : kFelder)
        if (feld.grenze > 0)
            if (auto* edit = qobject_cast<QLineEdit*>(Element(feld.id)))
                edit->setMaxLength(feld.grenze);

    if (GrossbuchstabenNamen())
        patient->patientName.ToUpper(0);
    FeldSetzen(4111, Getrimmt(patient->patientName));
    // In link mode the birth date handed over by the link is shown in place of the one in the
    // exam. The change is made on a copy, so the exam keeps its own date.
    Datum_klasse geburt = patient->birthDate;
    if (Datenbank && Datenbank->Linkmodus)
        geburt = Datenbank->LinkGeburtsdatum;
    DatumZeigen(*this, geburt, 4115, 4113, 4114);
    FeldSetzen(4116, Getrimmt(patient->patientId));

    // The exam fields are filled for a single exam. With several they stay disabled and a hint
    // says so, since one exam's values would not speak for the others.
    if (Anzahl == 1) {
        FeldSetzen(4117, Getrimmt(patient->diagnosis));
        AugeSetzen(untersuchung->eye);
        DatumZeigen(*this, untersuchung->examDate, 4122, 4123, 4124);
        Zeit_klasse zeit = untersuchung->examTime;
        FeldSetzen(4125, zeit.AlsText(0, ":"));
        String_class geraet;
        FeldSetzen(4126, geraet.SetDeviceKey(untersuchung->instrumentType));
        FeldSetzen(4127, untersuchung->program.Text);
        String_class code;
        FeldSetzen(4128, code.FormatFloat(untersuchung->program.Code, 4, 0, 0, 0, 0));
        FeldSetzen(4129, Getrimmt(texte->visualAcuity));
        FeldSetzen(4130, Getrimmt(texte->sphere));
        FeldSetzen(4131, Getrimmt(texte->cylinder));
        FeldSetzen(4132, Getrimmt(texte->axis));
        FeldSetzen(4133, Getrimmt(texte->pupil));
    } else {
        UntersuchungFelderFreigeben(0);
        FeldSetzen(kHinweis, ">>>> " + Text(kMehrereText) + " <<<<");
    }
    if (PatientGesperrt)
        PatientFelderFreigeben(0);
    // Comes last because axis and pupil are read back from the form. Bad data is reported as soon
    // as it is shown, but the answer is ignored so that the user can correct it.
    DatenPruefen(exam);
}

void PatientenDatenDialog_klasse::EingabefehlerMelden(int textId, const String_class& wert)
{
    String_class text = Text(kEingabefehlerText) + "\n\n" + Text(textId);
    // With a value the text ends like ":  > 361 <"; an empty value leaves that part out.
    if (!wert.empty())
        text += ":  > " + wert + " <";
    MessageDialog_class::Warning(0, text, 0, "", 0, 0);
}

// Answers 1 when the data can be saved. The first problem found is reported and ends the check
// with 0, so a user with two mistakes sees them one after the other.
int PatientenDatenDialog_klasse::DatenPruefen(GFRohdaten_klasse& exam)
{
    exam.FormatSetzen(2);
    GFPatientTeil_klasse* patient = exam.PatientDaten();
    GFUntersuchungsTeil_klasse* untersuchung = exam.UntersuchungDaten();
    GFTextTeil_klasse* texte = exam.TextDaten();
    if (!patient || !untersuchung || !texte)
        return 0;
    Datum_klasse heute;
    heute.Heute();
    const int jahr = heute.Jahr(3333);

    const Datum_klasse& geburt = patient->birthDate;
    // Both ranges have to hold. The first is the narrower one at the lower end, so a birth year of
    // 1869 is refused although the second range would take it.
    if (!geburt.IstGueltig(1870, jahr) || !geburt.IstGueltig(1845, 2099)) {
        EingabefehlerMelden(kUngueltigText, "");
        return 0;
    }
    // With several exams just the patient data is written, so the exam part is not judged.
    if (Anzahl != 1)
        return 1;
    Datum_klasse& datum = untersuchung->examDate;
    // The year range alone would let through a later day of the current year; comparing the packed
    // dates refuses that too. On 10 May, an exam dated 20 May of the same year is bad.
    bool schlecht = !datum.IstGueltig(1970, jahr) || datum.Gepackt > heute.Gepackt;
    if (!datum.IstGueltig(1845, 2099)) {
        EingabefehlerMelden(kUngueltigText, "");
        return 0;
    }
    // Jahr can also set the year, so it is called on a copy and not on the constant birth date.
    Datum_klasse geburtKopie = geburt;
    // Age is the plain difference of the years: born in December 2000 and examined in January 2020
    // gives 20.
    const auto alter = static_cast<int16_t>(datum.Jahr(3333) - geburtKopie.Jahr(3333));
    if (!IstAlterGueltig(alter))
        schlecht = true;
    if (schlecht) {
        EingabefehlerMelden(kUngueltigText, "");
        return 0;
    }
    // Taken from the form even when the exam came from a file. 360 is still accepted, 361 is
    // refused and shown in the warning.
    texte->axis = FeldText(4132);
    if (texte->axis.ToUShort() > 360) {
        EingabefehlerMelden(kAchseText, texte->axis);
        return 0;
    }
    const String_class pupille = FeldText(4133);
    const float durchmesser = pupille.ToFloat();
    // Both ends are allowed: an entry of 0 passes, 10 is refused.
    if (durchmesser > 9.9f || durchmesser < 0.0f) {
        EingabefehlerMelden(kPupilleText, pupille);
        return 0;
    }
    return 1;
}

int PatientenDatenDialog_klasse::EingabenLesen(GFRohdaten_klasse& eingaben)
{
    // The entries go into an exam of their own, so the target blocks stay as they are until the
    // check has passed.
    eingaben.FormatSetzen(0);
    eingaben.FormatSetzen(2);
    GFPatientTeil_klasse& patient = *eingaben.PatientDaten();
    GFUntersuchungsTeil_klasse& untersuchung = *eingaben.UntersuchungDaten();
    GFTextTeil_klasse& texte = *eingaben.TextDaten();
    untersuchung.eye = AugeLesen();
    patient.patientName = FeldText(4111);
    if (GrossbuchstabenNamen())
        patient.patientName.ToUpper(0);
    patient.patientId = FeldText(4116);
    patient.diagnosis = FeldText(4117);
    DatumLesen(*this, patient.birthDate, 4115, 4113, 4114);
    // Exam fields are left out when several exams are edited, as they were disabled and hold
    // nothing to take over.
    if (Anzahl == 1) {
        DatumLesen(*this, untersuchung.examDate, 4122, 4123, 4124);
        // Decimals are cut off, not rounded: 30.7 becomes 30.
        untersuchung.program.Code = static_cast<int16_t>(FeldText(4128).ToFloat());
        texte.visualAcuity = FeldText(4129);
        texte.sphere = FeldText(4130);
        texte.cylinder = FeldText(4131);
        texte.axis = FeldText(4132);
        texte.pupil = FeldText(4133);
    }
    // The answer of the check is the answer of the whole reading; callers stop on 0 and the dialog
    // stays open.
    return DatenPruefen(eingaben);
}

void PatientenDatenDialog_klasse::UntersuchungUebernehmen(GFRohdaten_klasse& eingaben,
                                                          GFRohdaten_klasse& exam, bool programmcode)
{
    // Both exams have to be in form 2. Exam time, instrument type and program name are shown in
    // the form but not taken over, so they keep their old values.
    const GFPatientTeil_klasse& ep = *eingaben.PatientDaten();
    const GFUntersuchungsTeil_klasse& eu = *eingaben.UntersuchungDaten();
    const GFTextTeil_klasse& et = *eingaben.TextDaten();
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    GFTextTeil_klasse& t = *exam.TextDaten();
    u.examDate = eu.examDate;
    u.eye = eu.eye;
    exam.PatientDaten()->diagnosis = ep.diagnosis;
    t.visualAcuity = et.visualAcuity;
    t.sphere = et.sphere;
    t.cylinder = et.cylinder;
    t.axis = et.axis;
    t.pupil = et.pupil;
    if (!programmcode)
        return;
    // A number above 255 or an unchanged one keeps the old code without a question: 300 is passed
    // over, while 32 in place of 38 is asked about.
    const int16_t neu = eu.program.Code;
    const int16_t alt = u.program.Code;
    if (neu > 255 || neu == alt)
        return;
    String_class altText;
    String_class neuText;
    altText.FormatFloat(alt, 3, 0, 0, 0, 0);
    neuText.FormatFloat(neu, 3, 0, 0, 0, 0);
    const String_class frage =
        "You want to change the examination program code number.\n\n   Old code number: " + altText +
        "    New code number: " + neuText +
        "  \n\nChanging this number will influence the Trend Analysis. Are you sure?";
    const String_class knopf = TextOfWindow(AnwendenKnopf()->text());
    // Any other answer keeps the old code; the corrections already copied above still stand.
    if (MessageDialog_class::Choice(2, 0, frage, knopf, "", "", 0, 0, 0) == MessageDialog_class::kButton1)
        u.program.Code = neu;
}

void PatientenDatenDialog_klasse::PatientUebernehmen(GFRohdaten_klasse& eingaben, GFRohdaten_klasse& exam)
{
    // Runs for each edited exam, so several selected exams all end up with the same name, birth
    // date and id.
    GFPatientTeil_klasse& p = *exam.PatientDaten();
    const GFPatientTeil_klasse& ep = *eingaben.PatientDaten();
    p.patientName = ep.patientName;
    p.birthDate = ep.birthDate;
    p.patientId = ep.patientId;
}

int32_t PatientenDatenDialog_klasse::DatenAendern()
{
    // A product database found at the start is changed directly; otherwise the loaded buffer or
    // the caller's block is.
    return Datenbank ? DatenbankAendern() : RohdatenObjektAendern();
}

bool PatientenDatenDialog_klasse::NochOffen() const
{
    // The list of open databases is searched by address before Datenbank is used. This order
    // matters: a closed database may no longer exist, and reading its members would then go wrong.
    const auto& offen = Datenbank_klasse::OffeneDatenbanken();
    return Datenbank && std::find(offen.begin(), offen.end(), Datenbank) != offen.end() &&
           Datenbank->Geoeffnet && !(Datenbank->Rahmen && WindowCall_class::Wartet(Datenbank->Rahmen));
}

int32_t PatientenDatenDialog_klasse::DatenbankAendern()
{
    // Answers 1 when the change was carried through, 0 to keep the dialog open and
    // kDatenbankGeschlossen when the database is gone.
    VelmorinDatenbank_klasse* datenbank = Produktdatenbank();
    if (!datenbank || !Auswahl || !Listbox)
        return 0;
    WaitCursor_class warten;
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(kAnzeigenVerstecken, 0);
    // A database closed while the dialog stood is not asked about: it is left alone, and told.
    if (!NochOffen()) {
        Datenbank = nullptr;
        MessageDialog_class::Warning(kGeschlossenText, "", 0, "", 0, 0);
        return kDatenbankGeschlossen;
    }
    String_class frage = Text(kAendernFrage);
    frage.Replace("%1", String_class(Auswahl->GetCount()), 1, 0);
    if (MessageKleinerDialog_class::Choice(2, 0, frage, Text(kAendernKnopf), "", "", 0, 0, 0) !=
        MessageKleinerDialog_class::kButton1)
        return 0;
    // Remembered before the records are deleted, so that the list can return to this row at the
    // end.
    int zeile = -1;
    Listbox->AktuellerEintrag(zeile);
    GFRohdaten_klasse eingaben;
    if (!EingabenLesen(eingaben))
        return 0;

    // The unchanged blocks stay at hand: whatever the database does not take back in its
    // corrected form goes back in as it was.
    const std::vector<uint8_t> alt = Puffer;
    // Holds pointers into Puffer under the number of the exam. Puffer must not change its size
    // until the insert is done.
    Table_class einfuegen;
    for (int32_t i = 0; i < Anzahl; ++i) {
        uint8_t* block = Puffer.data() + static_cast<std::size_t>(i) * rohblock::kGroesse;
        // An error concerns one exam: its old block is restored and inserted again unchanged,
        // while the others keep their corrections.
        try {
            GFRohdaten_klasse exam;
            Laden(exam, block);
            if (Anzahl == 1)
                UntersuchungUebernehmen(eingaben, exam, true);
            // The patient data goes into every exam, the exam data just above into a single one.
            PatientUebernehmen(eingaben, exam);
            UntersuchungKopieren(exam, block);
        } catch (...) {
            Velmorin_klasse::FehlerMelden(-2, "DatenbankAendern", kQuelle, 432);
            std::memcpy(block, alt.data() + static_cast<std::size_t>(i) * rohblock::kGroesse,
                        rohblock::kGroesse);
        }
        void* wert = block;
        if (!einfuegen.Add(i, wert))
            Velmorin_klasse::FehlerMelden(-1, "DatenbankAendern", kQuelle, 430);
    }

    // The questions ran modally: a database closed meanwhile is left alone, also while its
    // window still waits to go.
    if (!NochOffen()) {
        Datenbank = nullptr;
        MessageDialog_class::Warning(kGeschlossenText, "", 0, "", 0, 0);
        return kDatenbankGeschlossen;
    }
    // A database that could not take the corrected exams back keeps the old ones.
    if (datenbank->PhfDatei.RecordAnzahl() + Anzahl >= VelmorinDatenbank_klasse::kMaxRecords) {
        // The exams about to be replaced are still in the count. With a limit of 1000, 990 records
        // and 10 selected exams are already refused, before anything is deleted.
        MessageDialog_class::Warning(kVollText, "", 0, "", 0, 0);
        return 0;
    }
    // Only exams that really left the database are inserted again, so that none is doubled.
    if (datenbank->RecordsLoeschen(Auswahl, 0, 0, 0, 0) > 0) {
        datenbank->RohdatenEinfuegen(&einfuegen, 0, 0, 0);
        Table_class zurueck;
        for (int32_t i = 0; i < Anzahl; ++i) {
            // An entry that is null after the insert was not taken. With three exams and entry 1
            // null, the old block 1 alone is put back.
            if (einfuegen.GetAt(i))
                continue;
            // The table takes plain void pointers, hence the cast; alt lives until the end of the
            // method, past the second insert.
            void* wert = const_cast<uint8_t*>(alt.data()) + static_cast<std::size_t>(i) * rohblock::kGroesse;
            zurueck.Add(i, wert);
        }
        if (!zurueck.IsEmpty())
            datenbank->RohdatenEinfuegen(&zurueck, 0, 0, 0);
    }
    if (TestlisteAnbindung* testliste = datenbank->TestlisteFenster())
        testliste->ZeileSichtbarMachen(zeile);
    return 1;
}

int32_t PatientenDatenDialog_klasse::RohdatenObjektAendern()
{
    int32_t antwort = 0;
    GFRohdaten_klasse eingaben;
    if (!EingabenLesen(eingaben))
        return 0;
    // There has to be a target: the buffer loaded from a database of another kind, or the block
    // given by RohdatenSetzen.
    if (Puffer.empty() && !FremderBlock) {
        Velmorin_klasse::FehlerMelden(-2, "RohdatenObjektAendern", kQuelle, 523);
        return 0;
    }
    try {
        if (!Puffer.empty())
            Laden(Rohdaten, Puffer.data());
        // Loaded last, so the caller's block is the basis of the correction if both are present.
        if (FremderBlock)
            Laden(Rohdaten, FremderBlock);
        // The program code is not changed on this way, so no question is asked.
        if (Anzahl == 1)
            UntersuchungUebernehmen(eingaben, Rohdaten, false);
        PatientUebernehmen(eingaben, Rohdaten);
        // The result goes back into each source that is present. Head and file name of the blocks
        // stay as they were.
        if (!Puffer.empty())
            UntersuchungKopieren(Rohdaten, Puffer.data());
        if (FremderBlock)
            UntersuchungKopieren(Rohdaten, FremderBlock);
        antwort = 1;
    } catch (...) {
        Velmorin_klasse::FehlerMelden(-1, "RohdatenObjektAendern", kQuelle, 517);
    }
    // The block belongs to the caller and its address is not kept past this attempt.
    FremderBlock = nullptr;
    return antwort;
}
