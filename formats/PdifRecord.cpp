/*
 * Turns one fixed-length PDIF record into the program's raw exam: patient, exam and test data
 * first, then the measured points. SatzUebernehmen has to run first, as it copies the bytes and
 * reworks the text fields in place; the readers then fetch values from that copy by byte offset.
 * UmwandlungNachGfRohdaten drives the conversion, and the points are reached only when the header
 * step accepted the eye and the instrument. Code tables translate the record's numbers into the
 * program's own. Two switches, read once when the object is made, decide whether the field log and
 * the point log are written.
 */
#include "formats/PdifRecord.h"

#include <algorithm>
#include <cstring>

#include "core/ColourName.h"
#include "core/MessageService.h"
#include "core/System.h"
#include "formats/DicomReader.h"
#include "platform/ByteOrder.h"
#include "visualfield/RawExam.h"

namespace {
// Text fields of the record: offset of the length byte and the maximum length.
struct TextFeld {
    int offset;
    int laenge;
};
// A field fills laenge + 1 bytes of the record: the one at 81 ends at 161, and the next starts at
// 162.
constexpr TextFeld kTexte[] = {{0, 10},   {15, 10},  {26, 25},  {52, 25},  {81, 80},  {162, 80},
                               {274, 20}, {299, 10}, {310, 20}, {335, 10}, {346, 20}, {387, 20},
                               {418, 10}, {433, 10}, {452, 10}, {464, 20}, {489, 20}, {514, 20},
                               {539, 20}, {560, 20}, {611, 10}, {622, 10}, {633, 10}};

int TextLaenge(int offset)
{
    for (const TextFeld& feld : kTexte)
        if (feld.offset == offset)
            return feld.laenge;
    // No text field starts at this offset; with the length 0, Text returns an empty string.
    return 0;
}

// The number in its width (a longer result cut by the formatter's rule), then trimmed.
String_class Zahl(double wert, int breite, int stellen, int komma = 0, int trimmen = 1)
{
    String_class text;
    text.FormatFloat(static_cast<float>(wert), static_cast<int16_t>(breite), static_cast<int16_t>(stellen),
                     komma, 0, 0);
    // Untrimmed text keeps its padding: the point log asks for that, so that its columns line up
    // from point to point.
    return trimmen ? text.Trim() : text;
}

String_class Ganz(int wert)
{
    return Zahl(wert, 0, 0);
}

// The callers add 1900 to the record's year byte, so 85 arrives as 1985. Pruefen runs last, when
// day, month and year are all set.
Datum_klasse DatumAus(int tag, int monat, int jahr)
{
    Datum_klasse datum;
    datum.Tag(tag);
    datum.Monat(monat);
    datum.Jahr(jahr);
    datum.Pruefen(1);
    return datum;
}

// A measured value of 99 and more is a code: the first and second value it becomes.
void CodeUmsetzen(int wert, int16_t& erster, int16_t& zweiter)
{
    // Values below 99, negative ones too, are measurements and go to both results as they are.
    erster = zweiter = static_cast<int16_t>(wert);
    if (wert < 99)
        return;
    // The second result is 105 unless a case sets both: 100 gives 103 and 103, while 110 gives 103
    // and 105. PunkteUmwandeln takes the first result for a first measurement and the second for a
    // second one.
    zweiter = 105;
    switch (wert) {
        case 99:
            erster = 105;
            return;
        case 100:
            erster = zweiter = 103;
            return;
        case 101:
            erster = zweiter = 101;
            return;
        case 102:
            erster = zweiter = 102;
            return;
        case 103:
            erster = zweiter = 106;
            return;
        case 110:
            erster = 103;
            return;
        case 111:
            erster = 102;
            return;
        case 112:
            erster = 106;
            return;
        case 113:
            erster = 107;
            return;
        case 114:
            erster = 109;
            return;
        case 115:
            erster = 110;
            return;
        case 116:
            erster = 101;
            return;
        default:
            erster = 105;
            return;  // 104 to 109, 117 and more
    }
}
}  // namespace

PdifRohdaten_klasse::PdifRohdaten_klasse()
{
    // The switches are marker files in the exchange folder, and their presence is all that counts.
    // The plus file turns on both logs, so logSchalter_ is 1 whenever plusSchalter_ is. A file put
    // there later does not change an object already made.
    const String_class austausch = System_klasse::ExchangeVerzeichnis();
    plusSchalter_ = System_klasse::DateiSuchen((austausch + "MakeImportLogPlus.dat").c_str()).empty() ? 0 : 1;
    logSchalter_ =
        plusSchalter_ || !System_klasse::DateiSuchen((austausch + "MakeImportLog.dat").c_str()).empty() ? 1
                                                                                                        : 0;
}

PdifRohdaten_klasse::~PdifRohdaten_klasse() = default;

// --- The record -----------------------------------------------------------------------------------

void PdifRohdaten_klasse::SatzUebernehmen(const uint8_t* puffer, int64_t laenge)
{
    // Zeros first, so that nothing of an earlier record stays behind a shorter one. A null buffer
    // or a negative length counts as 0 bytes, and bytes past kSatzLaenge are dropped. vorhanden_
    // keeps the count for the length check in UmwandlungNachGfRohdaten.
    satz_.fill(0);
    vorhanden_ = puffer ? std::clamp<int64_t>(laenge, 0, kSatzLaenge) : 0;
    if (vorhanden_ > 0)
        std::memcpy(satz_.data(), puffer, static_cast<std::size_t>(vorhanden_));
    // Each text moves onto its length byte and is terminated after at most its maximum length.
    for (const TextFeld& feld : kTexte) {
        uint8_t* text = satz_.data() + feld.offset;
        // A length byte above the field's maximum is cut to it, so the text never runs into the
        // next field.
        const int anzahl = std::min<int>(text[0], feld.laenge);
        std::memmove(text, text + 1, static_cast<std::size_t>(anzahl));
        // Clears the rest of the field: in the 11 bytes of a ten-character field a text of 4 keeps
        // bytes 0 to 3, and bytes 4 to 10 become zero. The shift has freed the last byte, so even
        // a full text gets its end mark.
        std::memset(text + anzahl, 0, static_cast<std::size_t>(feld.laenge + 1 - anzahl));
        // codepage_ has to be set before the record is taken over: the texts are converted here,
        // once, and Text later hands them out as Windows-1252.
        ConvertCodePageBuffer(reinterpret_cast<char*>(text), codepage_, 1252, -1);
    }
}

String_class PdifRohdaten_klasse::Text(int offset) const
{
    const int laenge = TextLaenge(offset);
    const char* text = reinterpret_cast<const char*>(satz_.data() + offset);
    return String_class(std::string(text, strnlen(text, static_cast<std::size_t>(laenge))));
}

// The offset counts in bytes from the start of the record and has to lie inside it. The shifting
// of the texts stays within each field, so the numbers keep the places they had in the buffer.
int16_t PdifRohdaten_klasse::Wort(int offset) const
{
    return platform::LiesI16(satz_.data(), offset);
}

uint16_t PdifRohdaten_klasse::UWort(int offset) const
{
    return platform::LiesU16(satz_.data(), offset);
}

int32_t PdifRohdaten_klasse::Lang(int offset) const
{
    return platform::LiesI32(satz_.data(), offset);
}

float PdifRohdaten_klasse::Gleitkomma(int offset) const
{
    return platform::LiesF32(satz_.data(), offset);
}

String_class PdifRohdaten_klasse::PatientenName() const
{
    // Takes the whole 26 bytes of a name field with its zeros turned to blanks. The first name
    // therefore begins at position 28 whatever the length of the surname, unless control
    // characters are taken out below.
    auto feld = [this](int offset) {
        std::string text(reinterpret_cast<const char*>(satz_.data() + offset), 26);
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    };
    std::string name = feld(26) + ", " + feld(52);
    // The cast is needed where char is signed: umlauts and other characters above 127 would be
    // negative there, and would be removed as control characters.
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) < 32; }),
               name.end());
    return String_class(name);
}

String_class PdifRohdaten_klasse::AugeText() const
{
    String_class text;
    // The numbers are those KopfUmwandeln stores as the eye: 1 left, 2 right, 3 both. Another
    // letter shows as a question mark here, while the conversion refuses the record.
    switch (UByte(253)) {
        case 'R':
        case 'r':
            return text.SetEyeText(2, 0, 0, 0);
        case 'L':
        case 'l':
            return text.SetEyeText(1, 0, 0, 0);
        case 'B':
        case 'b':
            return text.SetEyeText(3, 0, 0, 0);
        default:
            return String_class("?");
    }
}

// --- Code tables ----------------------------------------------------------------------------------

int PdifRohdaten_klasse::GeraeteTypAusCode(int code)
{
    // No listed code gives 4, so 4 can stand for an unknown instrument, on which KopfUmwandeln
    // stops. A new instrument needs its case here before its records can be imported.
    switch (code) {
        case 1:
            return 0;
        case 3:
            return 2;
        case 8:
            return 7;
        case 9:
            return 8;
        case 10:
            return 9;
        case 12:
            return 11;
        case 13:
            return 15;
        case 14:
            return 16;
        case 15:
            return 12;
        case 16:
            return 17;
        case 19:
            return 18;
        case 20:
            return 20;
        case 21:
            return 21;
        case 22:
            return 19;
        case 30:
            return 30;
        case 33:
            return 35;
        case 34:
            return 36;
        case 37:
            return 37;
        default:
            return 4;
    }
}

// Gives the strategy variant for the record's international strategy code. 0 comes back for 1001
// to 1005 with a step size and for codes not listed; KopfUmwandeln then looks at the strategy's
// name.
int PdifRohdaten_klasse::ProgrammCodeUmsetzen(int code, float schrittweite)
{
    if (code >= 1001 && code <= 1005)
        return schrittweite == 0.0f ? 13 : 0;
    // These runs are shifted as a block: 1021 to 1026 become 31 to 36, and 1031 to 1034 become 51
    // to 54.
    if (code >= 1021 && code <= 1026)
        return code - 990;
    if (code >= 1031 && code <= 1034)
        return code - 980;
    switch (code) {
        case 1006:
            return 16;
        case 1007:
            return 19;
        case 1008:
            return 17;
        case 1009:
            return 18;
        case 1010:
            return 25;
        case 1011:
            return 23;
        case 1012:
            return 26;
        case 1013:
            return 27;
        case 1014:
            return 28;
        case 2002:
            return 3;
        case 2003:
            return 4;
        case 2004:
            return 5;
        case 2006:
            return 24;
        case 2010:
            return 6;
        case 2011:
            return 2;
        case 2022:
            return 55;
        case 2023:
            return 56;
        case 2024:
            return 57;
        case 3001:
            return 7;
        case 4001:
            return 12;
        case 5001:
            return 25;
        default:
            return 0;
    }
}

int PdifRohdaten_klasse::StrategieArtAusCode(int code)
{
    // 2011 needs its own test: its last three digits are 011, which would give 2 below.
    if (code == 2011)
        return 3;
    // The last three digits decide, whatever the thousands: 1001, 2004 and 5001 give 3, while 2003
    // gives 2.
    switch (code % 1000) {
        case 1:
        case 4:
        case 5:
            return 3;
        default:
            return 2;
    }
}

// --- Conversion -----------------------------------------------------------------------------------

int PdifRohdaten_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& roh, const String_class& quelle)
{
    // Set before the work starts: an unknown eye or a point count of 0 ends the conversion with 1
    // and sets no text of its own, so this one stands. A short record and an unknown instrument
    // replace it.
    ImportFehlerText() = "??";
    int ergebnis = -1;
    // With the plus switch the log is named after the source; without it the name is empty and
    // LogOeffnen uses one fixed title for every import.
    LogOeffnen(quelle, plusSchalter_ ? quelle : String_class());
    try {
        roh.FormatSetzen(2);
        if (!roh.Block()) {
            ergebnis = -1;
        } else if (vorhanden_ < kSatzLaenge) {
            // SatzUebernehmen left the missing bytes at zero, and further on they would pass for
            // data.
            ImportFehlerText() = "File too short";
            ergebnis = 1;
        } else {
            ergebnis = KopfUmwandeln(roh);
            if (ergebnis == 0) {
                // Opened only now, so a record refused by its header does not touch the point log.
                PunkteLogOeffnen(quelle, quelle);
                ergebnis = PunkteUmwandeln(roh);
            }
        }
    } catch (...) {
        // The exception is reported and goes no further, so the log still gets its end line below.
        Velmorin_klasse::FehlerMelden(-1, "UmwandlungNachGfRohdaten", ".\\source\\PdifDat", 784);
    }
    LogZeile("****** END OF LOG ******");
    return ergebnis;
}

int PdifRohdaten_klasse::KopfUmwandeln(GFRohdaten_klasse& roh)
{
    GFRohdatenSatz_klasse& satz = *roh.Block();
    GFPatientTeil_klasse& patient = satz.Patient;
    GFTextTeil_klasse& texte = satz.Texte;
    GFUntersuchungsTeil_klasse& kennung = satz.Kennung;
    GFParameterTeil_klasse& parameter = satz.Parameter;
    GFErgebnisTeil_klasse& ergebnis = satz.Ergebnis;

    // Eye.
    const char augeZeichen = static_cast<char>(UByte(253));
    LogFeld(String_class(std::string(1, augeZeichen)), "Eye", 0);
    switch (augeZeichen) {
        case 'L':
        case 'l':
            kennung.eye = 1;
            break;
        case 'R':
        case 'r':
            kennung.eye = 2;
            break;
        case 'B':
        case 'b':
            kennung.eye = 3;
            break;
        default:
            kennung.eye = 0;
            // Nothing after the eye is filled in for such a record; the letter itself is already
            // in the log.
            return 1;
    }

    // Patient.
    LogFeld(Text(26), "Patient.Name", 0);
    LogFeld(Text(52), "Patient.Firstname", 0);
    String_class name = Text(26);
    name.Trim();
    String_class vorname = Text(52);
    vorname.Trim();
    // The comma goes in only before a first name, so a surname alone stays as it is.
    if (!vorname.empty())
        name += ", " + vorname;
    patient.patientName = name;
    LogFeld(Ganz(Byte(78)), "Patient.DateOfBirth.Day", 0);
    LogFeld(Ganz(Byte(79)), "Patient.DateOfBirth.Month", 0);
    LogFeld(Ganz(Byte(80)), "Patient.DateOfBirth.Year", 0);
    patient.birthDate = DatumAus(Byte(78), Byte(79), Byte(80) + 1900);
    LogFeld(Text(15), "Patient.ID", 0);
    patient.patientId = Text(15);
    LogFeld(Text(81), "Patient.DiagnosisRightEye", 0);
    LogFeld(Text(162), "Patient.DiagnosisLeftEye", 0);
    // The record has one diagnosis for each eye, the exam only one in all. With both eyes examined
    // (3) neither is taken, and the field stays as it was.
    if (kennung.eye == 2)
        patient.diagnosis = Text(81);
    else if (kennung.eye == 1)
        patient.diagnosis = Text(162);

    // Refraction and pupil.
    const String_class visus = Zahl(Gleitkomma(254), 5, 2);
    LogFeld(visus, "CurrentPatientData.VisualAcuity", 0);
    texte.visualAcuity = visus;
    const String_class sphaere = Zahl(Gleitkomma(262), 6, 2);
    LogFeld(sphaere, "CurrentPatientData.Sphere", 0);
    texte.sphere = sphaere;
    const String_class zylinder = Zahl(Gleitkomma(266), 6, 2);
    LogFeld(zylinder, "CurrentPatientData.Cylinder", 0);
    texte.cylinder = zylinder;
    const String_class achse = Zahl(Gleitkomma(270), 4, 0);
    LogFeld(achse, "CurrentPatientData.Axis", 0);
    texte.axis = achse;
    const String_class pupille = Zahl(Gleitkomma(258), 3, 1);
    LogFeld(pupille, "CurrentPatientData.Pupil", 0);
    texte.pupil = pupille;

    // Exam identification.
    LogFeld(Ganz(Lang(243)), "TestIdentificationData.TestNo", 0);
    kennung.testNumber = Lang(243);
    LogFeld(Ganz(Byte(247)), "TestIdentificationData.TestDate.Day", 0);
    LogFeld(Ganz(Byte(248)), "TestIdentificationData.TestDate..Month", 0);
    LogFeld(Ganz(Byte(249)), "TestIdentificationData.TestDate.Year", 0);
    kennung.examDate = DatumAus(Byte(247), Byte(248), Byte(249) + 1900);
    LogFeld(Ganz(Byte(250)), "TestIdentificationData.Time.Hour", 0);
    LogFeld(Ganz(Byte(251)), "TestIdentificationData.Time.Minute", 0);
    LogFeld(Ganz(Byte(252)), "TestIdentificationData.Time.Seconds", 0);
    kennung.examTime = Zeit_klasse();
    kennung.examTime.Stunde(Byte(250));
    kennung.examTime.Minute(Byte(251));
    kennung.examTime.Sekunde(Byte(252));

    // Instrument.
    LogFeld(Text(274), "Instrument.Geraet.Name", 1);
    LogFeld(Ganz(UWort(295)), "TestMethod.Instrument.ManufacturerCode", 1);
    LogFeld(Ganz(UWort(297)), "TestMethod.Instrument.InternationalCode", 0);
    int typ = GeraeteTypAusCode(UWort(297));
    kennung.instrumentType = typ;
    // Patient, refraction and exam identification are already filled at this point, and the
    // instrument type holds 4; program, parameters and results are not reached.
    if (typ == 4) {
        ImportFehlerText() = "Wrong Instrument Code";
        MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, 0, ImportFehlerText());
        return 2;
    }
    String_class geraet = Text(274);
    geraet.ToUpper(1);
    // This device is told by its name, in any letter case. The test stands after the one for 4, so
    // the name does not rescue a record with an unknown code. Type 11 counts again at the fixation
    // losses.
    if (geraet.find("PERISTAT 433") != std::string::npos)
        typ = 11;
    kennung.instrumentType = typ;
    LogFeld(Text(299), "TestMethod.SoftwareVersion", 1);

    // Program and strategy.
    String_class programm = Text(310);
    programm.Trim();
    LogFeld(programm, "TestMethod.Program.Name", 0);
    // Only these exact spellings count. The log shows the word as it came and then the note, so
    // the blank can be traced.
    if (programm == "unbekannt" || programm == "unknown") {
        programm.clear();
        LogFeld(String_class(), "**value replaced by blank**", 0);
    }
    kennung.program.Text = programm;
    LogFeld(Ganz(UWort(331)), "TestMethod.Program.ManufacturerCode", 0);
    kennung.program.Code = static_cast<int16_t>(UWort(331));
    LogFeld(Ganz(UWort(333)), "TestMethod.Program.InternationalCode", 1);
    LogFeld(Text(335), "TestMethod.VersionOfNormalData", 1);
    LogFeld(Text(346), "TestMethod.Strategie.Name", 0);
    GFStrategieTeil_klasse& strategie = parameter.strategy;
    strategie.strategyName = Text(346);
    LogFeld(Ganz(UWort(367)), "TestMethod.Strategy.ManufacturerCode", 1);
    strategie.strategyCode = UWort(367);
    LogFeld(Ganz(UWort(369)), "TestMethod.Strategy.InternationalCode", 0);
    LogFeld(Zahl(Gleitkomma(371), 4, 2), "TestMethod.StepSizeBefore1stReversal", 1);
    LogFeld(Zahl(Gleitkomma(375), 4, 2), "TestMethod.StepSizeBefore2ndReversal", 0);
    LogFeld(Zahl(Gleitkomma(379), 4, 2), "TestMethod.StepSizeBefore1stReversalRetest", 1);
    LogFeld(Zahl(Gleitkomma(383), 4, 2), "TestMethod.StepSizeBefore2ndReversalRetest", 1);
    // Variant and kind both come from the international code at 369; the manufacturer's code at
    // 367 is stored but decides nothing here.
    const int strategieCode = UWort(369);
    int programmNummer = ProgrammCodeUmsetzen(strategieCode, Gleitkomma(375));
    strategie.strategyKind = StrategieArtAusCode(strategieCode);
    String_class strategieGross = Text(346);
    strategieGross.ToUpper(1);
    // The name is asked only when the code gave 0: 1003 with a step of 2 gives 0, and "Fast" in
    // the name makes it 23. With a step of 0 the variant is already 13 and stays.
    if (programmNummer == 0 && strategieGross.find("FAST") != std::string::npos)
        programmNummer = 23;
    strategie.strategyVariant = programmNummer;
    parameter.strategyMode = strategie.strategyKind == 3 ? 1 : 2;
    parameter.meridianAngle = 0;
    LogFeld(Text(387), "TestMethod.TestPointPattern.Name", 1);
    LogFeld(Ganz(UWort(408)), "TestMethod.TestPointPattern.ManufacturerCode", 1);
    LogFeld(Ganz(UWort(410)), "TestMethod.TestPointPattern.InternationalCode", 1);
    LogFeld(Ganz(Wort(412)), "TestMethod.TestPointCount", 1);

    // Stimulus and background.
    LogFeld(Zahl(Gleitkomma(414), 10, 2), "TestMethod.BackgroundLuminance", 0);
    parameter.backgroundLuminance = Gleitkomma(414);
    LogFeld(Text(418), "TestMethod.BackgroundColor", 0);
    parameter.backgroundColour = FarbeAusName(Text(418));
    LogFeld(Zahl(Gleitkomma(429), 10, 3), "TestMethod.StimulusSize", 0);
    parameter.stimulusSize = DicomRohdaten_klasse::GoldmannGroesse(Gleitkomma(429));
    LogFeld(Text(433), "TestMethod.StimulusColor", 0);
    parameter.stimulusColour = FarbeAusName(Text(433));
    LogFeld(Zahl(Gleitkomma(444), 9, 3), "TestMethod.StimulusDuration", 0);
    parameter.stimulusDuration = Gleitkomma(444);
    LogFeld(Zahl(Byte(463), 9, 1), "TestMethod.DecibelScaleShift", 0);
    parameter.decibelShift = Byte(463);
    LogFeld(Text(489), "TestMethod.FixationTarget.Name", 1);
    LogFeld(Ganz(UWort(510)), "TestMethod.FixationTarget.ManufacturerCode", 1);
    LogFeld(Ganz(UWort(512)), "TestMethod.FixationTarget.InternationalCode", 0);
    // Indexed by the record's code, which counts from 1; entry 0 only fills the place. Codes 2 and
    // 6 both give 4, and a code outside 1 to 6 gives 0.
    static const int kFixation[] = {0, 1, 4, 2, 3, 5, 4};
    const int fixation = UWort(512);
    parameter.fixationTarget = fixation >= 1 && fixation <= 6 ? kFixation[fixation] : 0;

    // Results.
    LogFeld(Ganz(Byte(581)), "TestResult.Duration.Hour", 0);
    LogFeld(Ganz(Byte(582)), "TestResult.Duration.Minute", 0);
    LogFeld(Ganz(Byte(583)), "TestResult.Duration.Seconds", 0);
    ergebnis.duration = Zeit_klasse();
    ergebnis.duration.Stunde(Byte(581));
    ergebnis.duration.Minute(Byte(582));
    ergebnis.duration.Sekunde(Byte(583));
    LogFeld(Ganz(Wort(584)), "TestResult.StimuliWITHOUTTrials", 0);
    LogFeld(Ganz(Wort(586)), "TestResult.StimuliWithTrials", 0);
    LogFeld(Ganz(Wort(592)), "TestResult.FixationTrials", 0);
    LogFeld(Ganz(Wort(594)), "TestResult.FixationLosses", 0);
    LogFeld(Ganz(Wort(596)), "TestResult.FalsePosTrials", 0);
    LogFeld(Ganz(Wort(598)), "TestResult.FalsePosAnswers", 0);
    LogFeld(Ganz(Wort(600)), "TestResult.FalseNegTrials", 0);
    LogFeld(Ganz(Wort(602)), "TestResult.FalseNegAnswers", 0);
    // Type 11, whether set by code or by name, gets a fixed total of 100, so its losses are
    // counted out of 100 and not out of the trials at 592.
    ergebnis.fixationLosses.Gesamt = typ == 11 ? 100 : Wort(592);
    ergebnis.fixationLosses.Anzahl = Wort(594);
    ergebnis.falsePositives.Gesamt = Wort(596);
    ergebnis.falsePositives.Anzahl = Wort(598);
    ergebnis.falseNegatives.Gesamt = Wort(600);
    ergebnis.falseNegatives.Anzahl = Wort(602);
    // The count comes from the first source that is not 0: the word at 586, then the one at 584,
    // then the sum of the three kinds of trials, where a word of exactly 100 is left out. With 12,
    // 100 and 20 trials the sum is 32.
    int reize = Wort(586);
    if (reize == 0)
        reize = Wort(584);
    if (reize == 0)
        for (const int offset : {596, 600, 592})
            if (Wort(offset) != 100)
                reize += Wort(offset);
    ergebnis.stimulusCount = static_cast<int16_t>(reize);
    LogFeld(Ganz(Byte(589)), "TestResult.BlindSpotCoordinateX.Integer", 0);
    LogFeld(Ganz(UByte(588)), "TestResult.BlindSpotCoordinateX.Decimals", 0);
    LogFeld(Ganz(Byte(591)), "TestResult.BlindSpotCoordinateY.Integer", 0);
    LogFeld(Ganz(UByte(590)), "TestResult.BlindSpotCoordinateY.Decimals", 0);
    // The word counts in 1/256, and the division drops the fraction toward zero: 3968 (15.5) gives
    // 15 and -3968 gives -15.
    ergebnis.blindSpotX = static_cast<int16_t>(Wort(588) / 256);
    ergebnis.blindSpotY = static_cast<int16_t>(Wort(590) / 256);
    LogFeld(Ganz(Byte(604)), "TestResult.AbsoluteReferenceLevel", 0);
    ergebnis.referenceLevel = Byte(604);
    LogFeld(Ganz(Byte(605)), "TestResult.RelativeReferenceLevel", 0);
    LogFeld(Ganz(Byte(606)), "TestResult.TestLevelIncrement", 1);
    LogFeld(Zahl(Gleitkomma(607), 10, 2), "TestResult.ShortTermFluctuation", 1);
    LogFeld(Text(611), "TestResult.ContentsOfPointResult1", 0);
    LogFeld(Text(622), "TestResult.ContentsOfPointResult2", 0);
    LogFeld(Text(633), "TestResult.ContentsOfPointResult3", 0);
    return 0;
}

int PdifRohdaten_klasse::PunkteUmwandeln(GFRohdaten_klasse& roh)
{
    GFRohdatenSatz_klasse& satz = *roh.Block();
    // Cleared before the first return, so a record without points does not keep the count of an
    // earlier one.
    satz.pointCount = 0;
    // These three texts say what the three result bytes of every point mean; in capitals they
    // match in any letter case.
    String_class inhalt[3] = {Text(611), Text(622), Text(633)};
    for (String_class& text : inhalt)
        text.ToUpper(1);
    const int anzahl = Wort(644);
    if (anzahl <= 0)
        return 1;
    int16_t gespeichert = 0;
    for (int i = 0; i < anzahl; ++i) {
        // The announced number is only an upper limit: the list also ends at kMaxPunkte or at the
        // end mark. Every pass either stops or stores a point, so i and gespeichert stay equal and
        // the limit bounds the offset too.
        if (gespeichert >= kMaxPunkte)
            break;
        const int offset = kPunkteAnfang + kPunktGroesse * i;
        if (UByte(offset + 1) == 99)
            break;  // the point list ends here
        GFPunktLage& lage = satz.punktLage[static_cast<std::size_t>(gespeichert)];
        GFPunktErgebnis& wert = satz.punktErgebnis[static_cast<std::size_t>(gespeichert)];
        // Places are stored in the record's unit of 1/256; only the log line divides, so 1536 is
        // written there as 6.0.
        lage.x = Wort(offset);
        lage.y = Wort(offset + 2);
        // 105 means no value. It stays where no label names a byte for the value, and CodeUmsetzen
        // gives 105 for it again.
        int erster = 105;
        int zweiter = 105;
        float normal = 105.0f;
        for (int k = 0; k < 3; ++k) {
            // A byte is used for each label its text contains. When two of the texts contain the
            // same label, the later byte wins.
            const int8_t b = Byte(offset + 4 + k);
            if (inhalt[k].find("MEAS1") != std::string::npos)
                erster = b;
            if (inhalt[k].find("MEAS2") != std::string::npos)
                zweiter = b;
            if (inhalt[k].find("NORM") != std::string::npos)
                normal = b;
        }
        int16_t neuErster = 0;
        int16_t neuZweiter = 0;
        int16_t dummy = 0;
        // The same code can differ by its place: 112 becomes 106 as the first value but 105 as the
        // second. The result not wanted goes to dummy.
        CodeUmsetzen(erster, neuErster, dummy);
        CodeUmsetzen(zweiter, dummy, neuZweiter);
        if (zweiter < 99)
            neuZweiter = static_cast<int16_t>(zweiter);
        wert.value1 = neuErster;
        wert.value2 = neuZweiter;
        wert.value3 = 105;
        wert.normalValue = normal >= 99.0f ? 105.0f : normal;

        String_class zeile = "X; " + Zahl(lage.x / 256.0, 5, 1, 1, 0) + "; Y; " +
                             Zahl(lage.y / 256.0, 5, 1, 1, 0) + "; DB1; " + Zahl(erster, 4, 1, 1, 0) +
                             "; DB2; " + Zahl(zweiter, 4, 1, 1, 0) + "; NORM; " + Zahl(normal, 4, 1, 1, 0) +
                             "; DEVCALC; ";
        if (normal >= 99.0f) {
            // Five blanks, the width the deviation is written in, keep the column when there is no
            // normal value.
            zeile += "     ";
        } else {
            // The deviation goes to the log only. With 24 and 26 measured and a normal value of 28
            // the mean is 25 and the deviation -3; when the second value is 105 the first stands
            // alone.
            float mittel = wert.value1;
            if (wert.value2 != 105)
                mittel = (mittel + wert.value2) / 2.0f;
            zeile += Zahl(mittel - normal, 5, 1, 1, 0);
        }
        zeile += "; ";
        ++gespeichert;
        // Raised only once the point is complete, so the count covers whole points wherever the
        // loop ends.
        satz.pointCount = gespeichert;
        PunkteLogZeile(zeile);
    }
    return 0;
}

// --- Logs -----------------------------------------------------------------------------------------

void PdifRohdaten_klasse::LogOeffnen(const String_class& quelle, const String_class& name)
{
    if (!logSchalter_)
        return;
    const String_class titel =
        name.empty() ? String_class("PDI_Import") : ImportLog_klasse::QuellTitel(name) + "_PDI";
    log_.Oeffnen(System_klasse::LogVerzeichnis() + titel + ".log",
                 {ImportLog_klasse::Sternzeile(),
                  "Velmorin Import Log - PDIF Format - Date: " + ImportLog_klasse::DatumUndZeit(), " ",
                  "Source File: " + quelle, " ", "****** BEGIN OF LOG ******"});
}

void PdifRohdaten_klasse::LogZeile(const String_class& text)
{
    if (logSchalter_)
        log_.Zeile(text);
}

void PdifRohdaten_klasse::LogFeld(const String_class& wert, const String_class& bezeichnung, int markiert)
{
    if (!logSchalter_)
        return;
    String_class zeile = bezeichnung;
    // Both forms put the colon at the same column: 47 and "** " make 50, like the plain 50. A
    // longer label would be cut.
    zeile.resize(markiert ? 47 : 50, ' ');
    zeile += markiert ? "** :  " : ":  ";
    LogZeile(zeile + wert);
}

void PdifRohdaten_klasse::PunkteLogOeffnen(const String_class& quelle, const String_class& name)
{
    if (!plusSchalter_)
        return;
    // A source that yields no title falls back to a fixed name, so the log always has one.
    const String_class titel = ImportLog_klasse::QuellTitel(name).empty()
                                   ? String_class("PDI_Import_Points")
                                   : ImportLog_klasse::QuellTitel(name) + "_PDI_Points";
    punkteLog_.Oeffnen(
        System_klasse::LogVerzeichnis() + titel + ".log",
        {ImportLog_klasse::Sternzeile(),
         "Velmorin POINTS Import Log - PDIF Format - Date: " + ImportLog_klasse::DatumUndZeit(),
         "Source File: " + quelle, ImportLog_klasse::Sternzeile()});
}

void PdifRohdaten_klasse::PunkteLogZeile(const String_class& text)
{
    // The same switch guards PunkteLogOeffnen, so with it off the log is neither opened nor
    // written.
    if (plusSchalter_)
        punkteLog_.Zeile(text);
}
