/*
 * Moves option values between the stored record and the controls of one page, which are addressed
 * by numeric id. Initialisieren wires the controls and then calls Laden; Speichern writes back
 * what Laden showed, as changed by the user. The chosen radio buttons are held as indexes in
 * sprache_ and datum_, and laedt_ keeps the page from being marked as modified while it is being
 * filled.
 */
#include "shell/GeneralPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "shell/ProgramWindow.h"
#include "ui/FormTexts.h"
#include "ui_GeneralPage.h"

namespace {
// Each id array is paired by index with the code array below it, so an entry must be added or
// moved in both. RadioWaehlen and RadioIndex tell the groups apart by the address of the id array:
// pass kSprachen or kDaten themselves, never a copy.
constexpr int kSprachen[4] = {4202, 4201, 4203, 4204};
constexpr int kSprachCodes[4] = {9, 1031, 1036, 1040};
constexpr int kDaten[4] = {4208, 4206, 4207, 4209};
constexpr int kDatumCodes[4] = {1031, 9, 1033, 255};
constexpr int kBoxen[] = {4211, 4212, 4213, 4216, 4220, 4221, 4224, 4225, 4226, 4227, 4228};
constexpr int kZusatzzeileText = 4231;
constexpr int kZeilenLaenge = 24;
}  // namespace

OptionenAllgemeinDialog_klasse::OptionenAllgemeinDialog_klasse(OptionenDialog_class* blatt)
    : OptionenSeite_class(blatt, kHilfeKontext, kTitelText)
{
    // Only the form object is local; the widgets it creates become children of the page and are
    // found later by id.
    Ui::GeneralPage form;
    form.setupUi(this);
    // The texts before the sheet opens: the sheet takes the size the longest of them needs.
    ApplyFormTexts(this);
}

void OptionenAllgemeinDialog_klasse::Initialisieren()
{
    for (int id : {4202, 4201, 4211, 4212, 4213, 4216, 4220, 4221, 4224, 4225, 4226, 4227})  // text ids
        TippSetzen(id, id);
    for (int n = 1; n <= 4; ++n)
        TippSetzen(4230 + n, kZusatzzeileText);
    for (int i = 0; i < 4; ++i) {
        const int index = i;
        // A click has toggled the button already: the choice before it is the one noted.
        connect(Element<QRadioButton>(kSprachen[i]), &QRadioButton::clicked, this, [this, index] {
            // Must be read before RadioWaehlen overwrites the noted choice. Clicking the chosen
            // language again therefore leaves a date format picked separately as it is.
            const bool neu = RadioIndex(kSprachen) != index;
            RadioWaehlen(kSprachen, index);
            if (neu && !laedt_) {
                SpracheGewechselt(kSprachCodes[index]);
                SetModified();
            }
        });
        connect(Element<QRadioButton>(kDaten[i]), &QRadioButton::clicked, this, [this, index] {
            const bool neu = RadioIndex(kDaten) != index;
            RadioWaehlen(kDaten, index);
            if (neu && !laedt_)
                SetModified();
        });
    }
    for (int id : kBoxen)
        connect(Element<QCheckBox>(id), &QCheckBox::clicked, this, [this] {
            if (!laedt_)
                SetModified();
        });
    // Unlike clicked, textChanged is also emitted when the program sets the text, so the laedt_
    // test matters here: without it Laden would mark the page as modified.
    for (int n = 1; n <= 4; ++n)
        connect(Element<QLineEdit>(4230 + n), &QLineEdit::textChanged, this, [this] {
            if (!laedt_)
                SetModified();
        });
    Laden();
}

// Sets all four buttons, so exactly one is marked, or none for an index outside 0 to 3, which is
// noted as -1.
void OptionenAllgemeinDialog_klasse::RadioWaehlen(const int (&gruppe)[4], int index)
{
    for (int i = 0; i < 4; ++i)
        Markieren(gruppe[i], i == index);
    (&gruppe == &kSprachen ? sprache_ : datum_) = index < 0 || index > 3 ? -1 : index;
}

int OptionenAllgemeinDialog_klasse::RadioIndex(const int (&gruppe)[4]) const
{
    return &gruppe == &kSprachen ? sprache_ : datum_;
}

void OptionenAllgemeinDialog_klasse::SpracheSetzen(int code)
{
    for (int i = 0; i < 4; ++i)
        if (kSprachCodes[i] == code)
            RadioWaehlen(kSprachen, i);
}

void OptionenAllgemeinDialog_klasse::DatumsformatSetzen(int code)
{
    // These two have no date button of their own and share the one for 1031. A record holding 1036
    // thus selects index 0, and the next save writes 1031.
    if (code == 1036 || code == 1040)
        code = 1031;
    for (int i = 0; i < 4; ++i)
        if (kDatumCodes[i] == code)
            RadioWaehlen(kDaten, i);
}

int OptionenAllgemeinDialog_klasse::GewaehlteSprache() const
{
    const int index = RadioIndex(kSprachen);
    return index < 0 ? System_klasse::SystemSprache() : kSprachCodes[index];
}

// Without a chosen button this falls back to the system language code too, so the result need not
// be one of kDatumCodes.
int OptionenAllgemeinDialog_klasse::GewaehltesDatumsformat() const
{
    const int index = RadioIndex(kDaten);
    return index < 0 ? System_klasse::SystemSprache() : kDatumCodes[index];
}

// Setting the date group from here emits no clicked signal, so its own handler does not run; the
// caller marks the page as modified.
void OptionenAllgemeinDialog_klasse::SpracheGewechselt(int code)
{
    if (code == 9)
        DatumsformatSetzen(9);
    else if (code == 1031 || code == 1036 || code == 1040)
        DatumsformatSetzen(1031);
}

void OptionenAllgemeinDialog_klasse::ZusatzzeileSetzen(int n, const String_class& text)
{
    if (auto* edit = Element<QLineEdit>(4230 + n)) {
        edit->setMaxLength(kZeilenLaenge);
        edit->setText(WindowText(text));
    }
}

String_class OptionenAllgemeinDialog_klasse::ZusatzzeileLesen(int n) const
{
    auto* edit = Element<QLineEdit>(4230 + n);
    String_class text = edit ? String_class(TextOfWindow(edit->text())) : String_class();
    // Only blanks and tabs at the end go; leading ones are kept. A line of nothing but blanks
    // becomes empty.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

void OptionenAllgemeinDialog_klasse::Laden()
{
    laedt_ = true;
    Optionen_klasse& optionen = Optionen();
    optionen.Einlesen();
    const OptionsRecord& d = optionen.Daten;
    // Cleared first because the two setters ignore unknown codes: otherwise the previous choice
    // would survive a reload and be saved in place of the stored value.
    RadioWaehlen(kSprachen, -1);
    RadioWaehlen(kDaten, -1);
    SpracheSetzen(d.LanguageCode());
    DatumsformatSetzen(d.DateFormatCode());
    Markieren(4211, d.ViewingMode() != 0);
    Markieren(4212, d.LoadLastFile() != 0);
    Markieren(4213, d.PatientNameCheck() != 0);
    Markieren(4216, d.NamesInCapitals() != 0);
    Markieren(4224, d.NoDoubleExams() != 0);
    Markieren(4221, d.LeftRightAtStart() != 0);
    Markieren(4220, d.TwoNormalColours() != 0);
    // The inversion here and for 4226 has to match the one in Speichern; changing one side alone
    // would flip the setting with each load and save.
    Markieren(4228, d.ImportWithoutShowing() == 0);
    Markieren(4227, d.ChangeUmlauts() != 0);
    Markieren(4226, d.NoFieldsAtStart() == 0);
    Markieren(4225, d.AdditionalLinesOn() != 0);
    // Depends on the link name only; the check mark is loaded and saved whatever that name is.
    Freigeben(4225, !Laufmodi::Programm().LinkName.empty());
    Freigeben(4226, true);
    Freigeben(4227, true);
    for (int n = 1; n <= 4; ++n)
        ZusatzzeileSetzen(n, d.AdditionalLine(n));
    laedt_ = false;
}

void OptionenAllgemeinDialog_klasse::Speichern()
{
    if (!Blatt())
        return;
    // Read once up front, because the same values go into the record and, after it, to the
    // program.
    const int sprache = GewaehlteSprache();
    const int datum = GewaehltesDatumsformat();
    const int ansicht = Markiert(4211) ? 1 : 0;
    Optionen().FelderAendern([&](OptionsRecord& d) {
        d.SetLanguageCode(sprache);
        d.SetDateFormatCode(datum);
        d.SetViewingMode(static_cast<uint8_t>(ansicht));
        d.SetLoadLastFile(Markiert(4212) ? 1 : 0);
        d.SetPatientNameCheck(Markiert(4213) ? 1 : 0);
        d.SetNamesInCapitals(Markiert(4216) ? 1 : 0);
        d.SetNoDoubleExams(Markiert(4224) ? 1 : 0);
        d.SetLeftRightAtStart(Markiert(4221) ? 1 : 0);
        d.SetTwoNormalColours(Markiert(4220) ? 1 : 0);
        d.SetImportWithoutShowing(Markiert(4228) ? 0 : 1);
        d.SetChangeUmlauts(Markiert(4227) ? 1 : 0);
        d.SetNoFieldsAtStart(Markiert(4226) ? 0 : 1);
        d.SetAdditionalLinesOn(Markiert(4225) ? 1 : 0);
        for (int n = 1; n <= 4; ++n)
            d.SetAdditionalLine(n, ZusatzzeileLesen(n));
    });
    ProgrammSprache = sprache;
    ProgrammDatumsformat = datum;
    ProgrammFenster_klasse::AnsichtsmodusSetzen(ansicht);
    SetModified(false);
    // Comes last so that the refresh sees the new language, date format and viewing mode; without
    // a main window the values are still stored and published.
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->BedienungAktualisieren();
}
