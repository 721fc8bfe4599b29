// Octopus 301/311 exam record: image of the received record and conversion into a raw exam.
#include "formats/Octopus301.h"

#include <algorithm>

#include "formats/OctopusConversion.h"
#include "platform/ByteOrder.h"
#include "platform/CodePage.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawExam.h"

namespace {

using platform::LiesI16;
using platform::LiesU16;

// Record offsets; texts with their number of 16-bit characters.
constexpr int kGeraet = 32;
constexpr int kNachname = 72;    // 24
constexpr int kVorname = 120;    // 16
constexpr int kPatientId = 152;  // 16
constexpr int kGeburtTag = 218;
constexpr int kGeburtMonat = 220;
constexpr int kGeburtJahr = 222;
constexpr int kAuge = 224;
constexpr int kPupille = 226;  // 8 each
constexpr int kVisus = 258;
constexpr int kSphaere = 274;
constexpr int kZylinder = 290;
constexpr int kAchse = 306;
constexpr int kDiagnose = 322;  // 40
constexpr int kProgrammCode = 402;
constexpr int kProgrammName = 406;  // 8
constexpr int kFixationsziel = 422;
constexpr int kStimulusGroesse = 428;
constexpr int kStimulusDauer = 430;  // milliseconds
constexpr int kStimulusFarbe = 432;
constexpr int kLeuchtdichte = 434;  // hundredths
constexpr int kHintergrundFarbe = 436;
constexpr int kStrategie = 438;
constexpr int kTag = 476;
constexpr int kMonat = 478;
constexpr int kJahr = 480;
constexpr int kStunde = 482;
constexpr int kMinute = 484;
constexpr int kSekunde = 486;
constexpr int kDauerStunden = 488;
constexpr int kDauerMinuten = 490;
constexpr int kDauerSekunden = 492;
constexpr int kPunktAnzahl = 496;
constexpr int kKontrollen = 498;  // the six catch-trial counts
constexpr int kPunkte = 712;
constexpr int kPunktGroesse = 36;

// Point entries: a 0 at entry byte 0 marks an entry without a point; x and y at 2 and 4, first
// and second value at 8 and 10.
constexpr octopus::PunktTabelle kPunktTabelle{
    kPunkte, kPunktGroesse, Octo301Record_klasse::kPunktEintraege, 2, 4, 8, 10, 0};

static_assert(kKontrollen + 6 * 2 == Octo301Record_klasse::kKopfFelderEnde,
              "header fields end with the catch trials");
static_assert(kPunkte + kPunktGroesse * Octo301Record_klasse::kPunktEintraege ==
                  Octo301Record_klasse::kRecordLaenge,
              "the point entries end the record");

int16_t ProgrammNummer(int16_t code)
{
    switch (code) {
        case 14:
            return 161;
        case 15:
            return 80;
        case 16:
            return 221;
        case 17:
            return 32;
        case 18:
            return 171;
        case 40:
            return 200;
        default:
            return 0;  // also 19, which names no program of ours
    }
}

int Farbe(int16_t code)
{
    switch (code) {
        case 0:
            return 15;
        case 1:
            return 1;
        case 2:
            return 14;
        case 3:
            return 4;
        case 4:
            return 2;
        default:
            return -1;
    }
}

int Strategie(int16_t code)
{
    switch (code) {
        case 1:
        case 5:
            return 20;
        case 2:
            return 4;
        case 3:
            return 21;
        case 4:
            return 3;
        case 6:
            return 22;
        case 10:
            return 23;
        default:
            return 0;
    }
}

}  // namespace

Octo301Record_klasse::Octo301Record_klasse() = default;
Octo301Record_klasse::~Octo301Record_klasse() = default;

int16_t Octo301Record_klasse::PufferUebernehmen(const uint8_t* puffer, int32_t laenge)
{
    vorhanden_ = octopus::BildFuellen(bild_, puffer, laenge, kKopfLaenge);
    return 0;
}

String_class Octo301Record_klasse::FeldText(int offset, int zeichen) const
{
    String_class text;
    text.SetFixedWideText(&bild_[offset], static_cast<int16_t>(zeichen));
    // A character beyond the first 256 whose low byte is a control character (the č of a Czech
    // name, U+010D, would give a carriage return) becomes its code page 1252 form, '?' where 1252
    // has none: a letter never makes the name a damaged one. Every other character keeps its low
    // byte (0 a blank), as names stored before have it.
    for (int i = 0; i < zeichen; ++i) {
        const auto c = static_cast<char16_t>(LiesU16(bild_.data(), offset + 2 * i));
        const auto niedrig = static_cast<unsigned char>(c & 0xFF);
        if (c > 0xFF && ((niedrig > 0 && niedrig < 0x20) || niedrig == 0x7F))
            text[static_cast<std::size_t>(i)] = platform::UnicodeToCp1252(c);
    }
    return text;
}

int16_t Octo301Record_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel)
{
    return octopus::Umwandlung(ziel, ".\\Source\\Oc301Dat", 197, [&]() -> int16_t {
        // A count beyond the entries held is cut to them; the record must still hold their bytes.
        const int16_t gezaehlt =
            vorhanden_ >= kKopfFelderEnde ? LiesI16(bild_.data(), kPunktAnzahl) : int16_t{0};
        const auto anzahl = std::min<int16_t>(gezaehlt, kPunktEintraege);
        if (octopus::ZuKurz("Octopus 301", vorhanden_,
                            octopus::BenoetigteLaenge(kPunktTabelle, kKopfFelderEnde, anzahl)))
            return -1;
        octopus::KuerzungNotieren("Octopus 301", gezaehlt, kPunktEintraege);
        HeaderUebernehmen(ziel);
        octopus::PunkteUmwandeln(ziel, bild_.data(), kPunktTabelle, anzahl);
        return 0;
    });
}

void Octo301Record_klasse::HeaderUebernehmen(GFRohdaten_klasse& ziel)
{
    const uint8_t* b = bild_.data();
    *ziel.Untersuchungsart() = 0;

    GFPatientTeil_klasse& patient = *ziel.PatientDaten();
    patient.patientName = FeldText(kNachname, 24).Trim();
    const String_class vorname = FeldText(kVorname, 16);
    if (vorname.HasText())  // a field of blanks is not empty: the comma always follows
        patient.patientName += String_class(", ") + String_class(vorname).Trim();
    patient.birthDate =
        octopus::DatumAusTeilen(LiesU16(b, kGeburtTag), LiesU16(b, kGeburtMonat), LiesU16(b, kGeburtJahr));
    patient.patientId = FeldText(kPatientId, 16).Trim();
    patient.diagnosis = FeldText(kDiagnose, 40).Trim();

    GFTextTeil_klasse& texte = *ziel.TextDaten();
    texte.visualAcuity = FeldText(kVisus, 8).Trim();
    texte.sphere = FeldText(kSphaere, 8).Trim();
    texte.cylinder = FeldText(kZylinder, 8).Trim();
    texte.axis = FeldText(kAchse, 8).Trim();
    texte.pupil = FeldText(kPupille, 8).Trim();

    GFUntersuchungsTeil_klasse& kennung = *ziel.UntersuchungDaten();
    kennung.eye = OctoAugeUmsetzen(LiesI16(b, kAuge));
    kennung.examDate = octopus::DatumAusTeilen(LiesU16(b, kTag), LiesU16(b, kMonat), LiesU16(b, kJahr));
    kennung.examTime = octopus::ZeitAusTeilen(LiesU16(b, kStunde), LiesU16(b, kMinute), LiesU16(b, kSekunde));
    const int16_t geraet = LiesI16(b, kGeraet);
    if (geraet == 5)
        kennung.instrumentType = 17;  // Octopus 301
    else if (geraet == 6)
        kennung.instrumentType = 18;  // Octopus 311
    kennung.program.Code = ProgrammNummer(LiesI16(b, kProgrammCode));
    kennung.program.Zahl = 0;
    kennung.program.Text = FeldText(kProgrammName, 8);

    GFParameterTeil_klasse& parameter = *ziel.Parameter();
    parameter.backgroundLuminance = static_cast<float>(LiesI16(b, kLeuchtdichte) / 100.0);
    parameter.backgroundColour = Farbe(LiesI16(b, kHintergrundFarbe));
    parameter.stimulusSize = LiesI16(b, kStimulusGroesse);
    parameter.stimulusColour = Farbe(LiesI16(b, kStimulusFarbe));
    parameter.stimulusDuration = static_cast<float>(LiesI16(b, kStimulusDauer) / 1000.0);
    const int16_t strategie = LiesI16(b, kStrategie);
    octopus::StrategieSetzen(parameter, strategie == 1 || strategie == 3 ? 2 : 1, 0, Strategie(strategie));
    const int16_t fixation = LiesI16(b, kFixationsziel);
    parameter.fixationTarget = fixation == 1 ? 1 : (fixation == 2 ? 3 : (fixation == 3 ? 6 : 0));

    octopus::ErgebnisseSetzen(ziel,
                              octopus::ZeitAusTeilen(LiesU16(b, kDauerStunden), LiesU16(b, kDauerMinuten),
                                                     LiesU16(b, kDauerSekunden)),
                              octopus::KontrollenLesen(b, kKontrollen));
}
