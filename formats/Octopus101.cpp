// Octopus 101 exam record: decoding, kinetic test, program numbers and conversion into a raw
// exam.
#include "formats/Octopus101.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/MessageService.h"
#include "formats/OctopusConversion.h"
#include "platform/ByteOrder.h"
#include "visualfield/Instrument.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawExam.h"

namespace {

using platform::LiesI16;
using platform::LiesU16;

// Record offsets. Texts: the three terminated fields hold one character less than their width.
constexpr int kNachname = 11;     // 18, terminated
constexpr int kVorname = 29;      // 15, terminated
constexpr int kPatientId = 44;    // 18, terminated
constexpr int kGeburtTag = 63;    // byte
constexpr int kGeburtMonat = 64;  // byte
constexpr int kGeburtJahr = 65;
constexpr int kGeraet = 68;
constexpr int kProgrammCode = 74;
constexpr int kProgrammName = 76;  // 5
constexpr int kFixationsziel = 81;
constexpr int kStimulusGroesse = 83;
constexpr int kStimulusDauer = 85;
constexpr int kAuge = 91;
constexpr int kHintergrund = 93;
constexpr int kStrategie = 95;
constexpr int kMethode = 97;
// Covers record bytes 99 to 115; GemeinsameListe takes bytes 109 to 111 out of it for two program
// codes.
constexpr int kProgrammDetail = 99;  // 17 bytes
constexpr int kVisus = 126;          // 8
constexpr int kSphaere = 141;        // 7
constexpr int kZylinder = 148;       // 7
constexpr int kAchse = 155;          // 5
constexpr int kDiagnose = 160;       // 41
constexpr int kPupille = 202;        // 8
constexpr int kDauerMinuten = 213;   // bytes from here to the exam second
constexpr int kDauerSekunden = 214;
constexpr int kTag = 215;
constexpr int kMonat = 216;
constexpr int kJahr = 217;  // u16
constexpr int kStunde = 219;
constexpr int kMinute = 220;
constexpr int kSekunde = 221;
constexpr int kPunktAnzahl = 225;
constexpr int kFixVersuche = 229;
constexpr int kFixVerluste = 231;
constexpr int kFalschPosVersuche = 233;
constexpr int kFalschPos = 235;
constexpr int kFalschNegVersuche = 237;
constexpr int kFalschNeg = 239;
// Entry i starts at 417 + 12 * i, so the last one, entry 149, starts at byte 2205.
constexpr int kPunkte = 417;
constexpr int kPunktGroesse = 12;

// Point entries: x, y, first and second value, 16-bit each, from entry byte 1.
constexpr octopus::PunktTabelle kPunktTabelle{
    kPunkte, kPunktGroesse, Octo101Record_klasse::kPunktEintraege, 1, 3, 5, 7};

// Ties the offsets to the record length: 417 + 12 * 150 + 1 = 2218. Changing the entry size or the
// entry count alone stops the build.
static_assert(kPunkte + kPunktGroesse * Octo101Record_klasse::kPunktEintraege + 1 ==
                  Octo101Record_klasse::kRecordLaenge,
              "150 point entries and one byte end the record");

// Instrument types of the program-number rules.
constexpr int kHfa1 = 0;
constexpr int kHfa2 = 13;
constexpr int kHfa3 = 33;
constexpr int kOcto201 = 7;
constexpr int kOcto2000 = 8;
constexpr int kOcto500 = 9;
constexpr int kOcto101 = 12;
constexpr int kOcto900 = 20;

bool Enthalten(std::initializer_list<int> liste, int wert)
{
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

// The number the instrument's own list gives, or -1 when it has none for the code.
int EigeneListe(int instrumentType, int code)
{
    // Each of these instruments has its own thousand, which is taken off: 2161 on a kOcto2000
    // gives 161. The same instrument with 1161 gets -1, which tells the caller to try the common
    // list; 0 could not say that, since it already stands for no program number.
    switch (instrumentType) {
        case kOcto500:
            if (Enthalten({1003, 1007, 1024, 1025, 1035, 1036, 1038, 1042, 1044, 1045, 1055, 1062, 1064, 1080,
                           1081, 1082, 1083, 1161, 1221},
                          code))
                return code - 1000;
            return -1;
        case kOcto2000:
            if (Enthalten({2003, 2007, 2024, 2031, 2032, 2033, 2034, 2041, 2042, 2043, 2044, 2062, 2064, 2100,
                           2161, 2221},
                          code))
                return code - 2000;
            return -1;
        case kOcto201:
            if (Enthalten({3003, 3007, 3011, 3015, 3021, 3023, 3031, 3032, 3033, 3034, 3041,
                           3042, 3043, 3044, 3051, 3061, 3070, 3071, 3072, 3151, 3152, 3153,
                           3154, 3155, 3156, 3157, 3158, 3159, 3161, 3190, 3221},
                          code))
                return code - 3000;
            return -1;
        default:
            return -1;
    }
}

// Fallback for codes without an entry in the instrument's own list. Several codes can share a
// number: 20, 52, 10002 and 10025 each give 32. The instrument type and the detail bytes matter
// only for codes 28 and 40, and an unknown code gives 0.
int GemeinsameListe(int instrumentType, int code, const std::array<uint8_t, 17>& detail)
{
    switch (code) {
        case 14:
            return 161;
        case 15:
            return 80;
        case 16:
            return 221;
        case 17:
            return 7;
        case 18:
            return 171;
        case 19:
            return 172;
        case 20:
            return 32;
        case 21:
            return 84;
        case 22:
            return 162;
        case 23:
            return 222;
        case 24:
            return 82;
        case 25:
            return 90;
        case 26:
            return 91;
        case 27:
            return 92;
        case 52:
            return 32;
        case 53:
        case 54:
            return 161;
        case 55:
            return 80;
        case 10001:
            return 31;
        case 10002:
            return 32;
        case 10010:
            return 192;
        case 10024:
            return 31;
        case 10025:
            return 32;
        case 28:
        case 40: {
            // The device-value rule reads bytes 11 to 13 of its field: record bytes 109 to 111.
            uint8_t kennung[14] = {};
            // The detail array begins at record byte 99, so record byte 109 is detail[10] and
            // lands at index 11, one place further on. The remaining bytes of `kennung` stay zero.
            kennung[11] = detail[109 - kProgrammDetail];
            kennung[12] = detail[110 - kProgrammDetail];
            kennung[13] = detail[111 - kProgrammDetail];
            return OctoProgrammAusKennung(instrumentType, kennung);
        }
        default:
            return 0;
    }
}

// Stimulus and background colour of a method code; false for an undefined code.
bool MethodenFarben(uint16_t methode, int& stimulus, int& hintergrund)
{
    // The method code is the row number, and each row holds the stimulus colour, then the
    // background colour: method 4 gives 4 and 14.
    static constexpr int kFarben[6][2] = {{15, 15}, {1, 14}, {4, 15}, {1, 15}, {4, 14}, {15, 14}};
    // This check has to come before the table access. The code is unsigned, so the upper bound is
    // enough. An undefined code gets the colours of method 0, and the false result lets the caller
    // warn about it.
    if (methode >= 6) {
        stimulus = 15;
        hintergrund = 15;
        return false;
    }
    stimulus = kFarben[methode][0];
    hintergrund = kFarben[methode][1];
    return true;
}

// HeaderUebernehmen compares the result with 1.27f and 10.0f for equality to choose the decibel
// shift, so these literals must stay the same in both places. An unknown code gives 0.99, which
// sets no shift.
float Leuchtdichte(uint16_t code)
{
    switch (code) {
        case 20:
            return 10.0f;
        case 21:
            return 1.27f;
        case 22:
            return 0.0f;
        case 23:
            return 100.0f;
        case 24:
            return 125.0f;
        case 25:
            return 150.0f;
        case 26:
            return 10.2f;
        default:
            return 0.99f;
    }
}

}  // namespace

Octo101Record_klasse::Octo101Record_klasse() = default;
Octo101Record_klasse::~Octo101Record_klasse() = default;

int16_t Octo101Record_klasse::PufferUebernehmen(const uint8_t* record, int32_t laenge)
{
    // The fixed offsets are read from this zeroed image of full record length, not from the
    // caller's buffer, so a short or absent record cannot lead to a read past its end. The length
    // really present is kept in `vorhanden_`, which the conversion checks later.
    std::array<uint8_t, kRecordLaenge> bild{};
    vorhanden_ = octopus::BildFuellen(bild, record, laenge, 0);
    const uint8_t* b = bild.data();

    // A text ends at its first zero byte within its width (the terminated fields one byte
    // earlier); texts come into code page 1252.
    auto text = [&](int offset, int breite) {
        const auto* feld = reinterpret_cast<const char*>(b + offset);
        String_class s(std::string(feld, strnlen(feld, static_cast<size_t>(breite))));
        return s.ConvertCodePage(codepage_, 1252);
    };

    Octo101RecordDaten& d = daten_;
    // Resets all fields, so that no date or time computed for the record before survives in the
    // new one.
    d = Octo101RecordDaten{};
    d.lastName = text(kNachname, 17);
    d.firstName = text(kVorname, 14);
    d.patientId = text(kPatientId, 17);
    d.birthDay = b[kGeburtTag];
    d.birthMonth = b[kGeburtMonat];
    d.birthYear = LiesU16(b, kGeburtJahr);
    d.instrumentCode = LiesU16(b, kGeraet);
    d.programCode = LiesU16(b, kProgrammCode);
    d.programName = text(kProgrammName, 5);
    d.fixationTarget = LiesU16(b, kFixationsziel);
    d.stimulusSize = LiesU16(b, kStimulusGroesse);
    d.stimulusDuration = LiesU16(b, kStimulusDauer);
    d.eye = LiesU16(b, kAuge);
    d.background = LiesU16(b, kHintergrund);
    d.strategy = LiesU16(b, kStrategie);
    d.method = LiesU16(b, kMethode);
    std::memcpy(d.programDetail.data(), b + kProgrammDetail, d.programDetail.size());
    d.visualAcuity = text(kVisus, 8);
    d.sphere = text(kSphaere, 7);
    d.cylinder = text(kZylinder, 7);
    d.axis = text(kAchse, 5);
    d.diagnosis = text(kDiagnose, 41);
    d.pupil = text(kPupille, 8);
    d.durationMinutes = b[kDauerMinuten];
    d.durationSeconds = b[kDauerSekunden];
    d.examDay = b[kTag];
    d.examMonth = b[kMonat];
    d.examYear = LiesU16(b, kJahr);
    d.examHour = b[kStunde];
    d.examMinute = b[kMinute];
    d.examSecond = b[kSekunde];
    d.pointCount = LiesU16(b, kPunktAnzahl);
    d.fixationTrials = LiesU16(b, kFixVersuche);
    d.fixationLosses = LiesU16(b, kFixVerluste);
    d.falsePositiveTrials = LiesU16(b, kFalschPosVersuche);
    d.falsePositives = LiesU16(b, kFalschPos);
    d.falseNegativeTrials = LiesU16(b, kFalschNegVersuche);
    d.falseNegatives = LiesU16(b, kFalschNeg);
    for (int i = 0; i < kPunktEintraege; ++i)
        d.points[i] = octopus::PunktLesen(b, kPunktTabelle, i);
    // State 1 means that only the date and time parts are filled in; it makes the next
    // FormatSetzen(2) compute the dates and the time anew.
    zustand_ = 1;
    return 0;
}

void Octo101Record_klasse::FormatSetzen(int modus)
{
    // The only step is from the parts to the computed dates and time. Other modes are ignored, and
    // a second call with 2 does nothing, so callers can ask for it each time they need the fields.
    if (modus != 2 || zustand_ == 2)
        return;
    Octo101RecordDaten& d = daten_;
    d.birthDate = octopus::DatumAusTeilen(d.birthDay, d.birthMonth, d.birthYear);
    d.examDate = octopus::DatumAusTeilen(d.examDay, d.examMonth, d.examYear);
    d.examTime = octopus::ZeitAusTeilen(d.examHour, d.examMinute, d.examSecond);
    zustand_ = 2;
}

// A test counts as kinetic when the last character of its trimmed program name is a K and the
// instrument is a kOcto101 or kOcto900; the same name on another instrument does not count. It
// reads only the name and the instrument code, so it works before FormatSetzen(2) too.
int Octo101Record_klasse::IstKinetisch() const
{
    String_class name = daten_.programName;
    name.Trim();
    // An empty name has to leave here, because size() - 1 below would wrap around.
    if (!name.HasText())
        return 0;
    String_class letztes = name.substr(name.size() - 1);
    letztes.ToUpper(1);
    const int typ = OctoGeraetetyp(daten_.instrumentCode);
    return letztes == "K" && (typ == kOcto101 || typ == kOcto900) ? 1 : 0;
}

uint8_t Octo101Record_klasse::ProgrammNummerErmitteln(int instrumentType, uint16_t programCode,
                                                      const std::array<uint8_t, 17>& programDetail)
{
    // The instrument's own list goes first, and the common list is asked only when that gives -1.
    int nummer = EigeneListe(instrumentType, programCode);
    if (nummer < 0)
        nummer = GemeinsameListe(instrumentType, programCode, programDetail);
    // Programs of Humphrey analyzers exported through EyeSuite carry 10000 + their own number.
    if (instrumentType == kHfa1 || instrumentType == kHfa2)
        nummer = programCode > 10000 ? programCode - 10000 : 0;
    // The number must fit the byte returned: code 10300 on a kHfa1 gives 300 and therefore ends as
    // 0.
    if (nummer < 0 || nummer > 255)
        nummer = 0;
    return static_cast<uint8_t>(nummer);
}

int16_t Octo101Record_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel)
{
    // A failure once the points are begun leaves the exam as far as it got.
    bool punkteBegonnen = false;
    // `punkteBegonnen` is captured by reference and set just before the points are taken over, so
    // it is still known here if that step fails, and the method then returns 0. A failure before
    // it, such as a record that is too short, returns its own code.
    const int16_t ergebnis = octopus::Umwandlung(ziel, ".\\Source\\Oc101Rec", 862, [&]() -> int16_t {
        // Has to run before HeaderUebernehmen, which copies the computed dates and the exam time.
        FormatSetzen(2);
        // A count beyond the entries held is cut to them; the record must still hold their bytes.
        const int anzahl = std::min<int>(daten_.pointCount, kPunktEintraege);
        // The length needed is worked out from the count after the cut: a record that claims 200
        // points is measured against 150, and one that claims few points need not hold the whole
        // table.
        if (octopus::ZuKurz("Octopus 101", vorhanden_,
                            octopus::BenoetigteLaenge(kPunktTabelle, kKopfFelderEnde, anzahl)))
            return -1;
        octopus::KuerzungNotieren("Octopus 101", daten_.pointCount, kPunktEintraege);
        HeaderUebernehmen(ziel);
        punkteBegonnen = true;
        PunkteUebernehmen(ziel, anzahl);
        return 0;
    });
    return punkteBegonnen ? 0 : ergebnis;
}

void Octo101Record_klasse::HeaderUebernehmen(GFRohdaten_klasse& ziel)
{
    const Octo101RecordDaten& d = daten_;
    *ziel.Untersuchungsart() = 0;

    GFPatientTeil_klasse& patient = *ziel.PatientDaten();
    patient.patientName = d.lastName;
    // The comma is added only when the first name has more than blanks. The trim works on a copy,
    // so the name itself is appended as it was read.
    if (!String_class(d.firstName).Trim().empty())
        patient.patientName += String_class(", ") + d.firstName;
    patient.birthDate = d.birthDate;
    patient.patientId = d.patientId;
    patient.diagnosis = d.diagnosis;

    GFTextTeil_klasse& texte = *ziel.TextDaten();
    texte.visualAcuity = d.visualAcuity;
    texte.sphere = d.sphere;
    texte.cylinder = d.cylinder;
    texte.axis = d.axis;
    texte.pupil = d.pupil;

    GFUntersuchungsTeil_klasse& kennung = *ziel.UntersuchungDaten();
    kennung.eye = OctoAugeUmsetzen(static_cast<int16_t>(d.eye));
    const int typ = OctoGeraetetyp(d.instrumentCode);
    kennung.instrumentType = typ;
    // The program number is needed before the text, because an exam without a program name gets
    // its text from the instrument type and this number.
    kennung.program.Code = ProgrammNummerErmitteln(typ, d.programCode, d.programDetail);
    kennung.program.Zahl = 2;
    kennung.program.Text =
        d.programName.HasText() ? d.programName : OctoProgrammName(typ, kennung.program.Code);
    // Replaces the text chosen above, so for these three types the name from the record is used
    // even when it is empty.
    if (typ == kHfa1 || typ == kHfa2 || typ == kHfa3)
        kennung.program.Text = d.programName + " (EYESUITE IMPORT)";
    kennung.examTime = d.examTime;
    kennung.examDate = d.examDate;

    GFParameterTeil_klasse& parameter = *ziel.Parameter();
    int stimulusFarbe = 15;
    int hintergrundFarbe = 15;
    // An undefined method does not stop the conversion: the exam keeps the fallback colours 15 and
    // 15, and the warning names the code.
    if (!MethodenFarben(d.method, stimulusFarbe, hintergrundFarbe)) {
        String_class code;
        code.FormatFloat(static_cast<float>(d.method), 2, 0, 0, 0, 0);
        MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, 0,
                                                  "Undefined Code for ExmDat.Method: " + code);
    }
    parameter.stimulusColour = stimulusFarbe;
    parameter.backgroundColour = hintergrundFarbe;
    parameter.backgroundLuminance = Leuchtdichte(d.background);
    // The stored duration is divided by 1000, so 500 becomes 0.5. The two size rules below compare
    // the stored number, not this result.
    parameter.stimulusDuration = static_cast<float>(d.stimulusDuration / 1000.0);
    parameter.stimulusSize = static_cast<int16_t>(d.stimulusSize);
    // Duration 500 sets size 10 whatever size the record gives, while duration 1000 changes only
    // size 3, to 13. Any other combination keeps the size from the record.
    if (d.stimulusDuration == 500)
        parameter.stimulusSize = 10;
    if (d.stimulusDuration == 1000 && d.stimulusSize == 3)
        parameter.stimulusSize = 13;
    // Only these two luminances set a shift; for the others, 10.2 included, the field keeps the
    // value it had.
    if (parameter.backgroundLuminance == 1.27f)
        parameter.decibelShift = 24;
    else if (parameter.backgroundLuminance == 10.0f)
        parameter.decibelShift = 21;
    const auto strategie = static_cast<int16_t>(d.strategy);
    octopus::StrategieSetzen(parameter, OctoStrategieModus(strategie), d.strategy,
                             OctoStrategieUmsetzen(strategie));
    // The codes are mapped, not copied: 1 stays 1, 2 becomes 7, 3 becomes 6, and any other code
    // gives 0.
    parameter.fixationTarget =
        d.fixationTarget == 1 ? 1 : (d.fixationTarget == 2 ? 7 : (d.fixationTarget == 3 ? 6 : 0));

    // The counters are read unsigned but handed on signed, so a stored 65535 arrives as -1.
    const auto i16 = [](uint16_t wert) { return static_cast<int16_t>(wert); };
    octopus::ErgebnisseSetzen(ziel, octopus::ZeitAusTeilen(0, d.durationMinutes, d.durationSeconds),
                              {i16(d.fixationTrials), i16(d.fixationLosses), i16(d.falsePositiveTrials),
                               i16(d.falsePositives), i16(d.falseNegativeTrials), i16(d.falseNegatives)});
}

void Octo101Record_klasse::PunkteUebernehmen(GFRohdaten_klasse& ziel, int anzahl)
{
    *ziel.PunktAnzahl() = 0;
    // The points are added one after another to the count reset above. The second bound keeps the
    // index inside the entries held, whatever count is passed in.
    for (int i = 0; i < anzahl && i < kPunktEintraege; ++i) {
        octopus::PunktUebernehmen(ziel, daten_.points[i]);
    }
    // The strategy was filled in by HeaderUebernehmen, so the header has to be taken over before
    // the points. This is a reference into the exam: the change at the end of the method goes
    // straight into it.
    GFStrategieTeil_klasse& strategie = ziel.Parameter()->strategy;
    if (strategie.strategyKind == 3)
        octopus::PhasenZusatzAnhaengen(ziel);
    // Runs after the points and the possible phase addition, so that the codes are set on the
    // complete list.
    octopus::ErgebnisCodesSetzen(ziel);
    bool schwellenwert = false;
    // Goes through the points the exam holds now, not the count passed in. One first value below
    // 50, or equal to 111, is enough to count the exam as having threshold values.
    for (int16_t i = 0; i < *ziel.PunktAnzahl(); ++i) {
        const int16_t wert1 = ziel.PunktErgebnis(i)->value1;
        schwellenwert = schwellenwert || wert1 < 50 || wert1 == 111;
    }
    // Variant 12 without such a value is changed to kind 2, variant 4, for example when each first
    // value is 50 or more and none is 111. An exam without points also comes here, since the loop
    // then finds nothing.
    if (!schwellenwert && strategie.strategyVariant == 12) {
        strategie.strategyKind = 2;
        strategie.strategyVariant = 4;
    }
}
