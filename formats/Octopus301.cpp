// Octopus 301/311 exam record: image of the received record and conversion into a raw exam.
#include "formats/Octopus301.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "formats/OctopusConversion.h"
#include "platform/ByteOrder.h"
#include "visualfield/Instrument.h"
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
constexpr int kFixVersuche = 498;
constexpr int kFixVerluste = 500;
constexpr int kFalschPosVersuche = 502;
constexpr int kFalschPos = 504;
constexpr int kFalschNegVersuche = 506;
constexpr int kFalschNeg = 508;
constexpr int kPunkte = 712;
constexpr int kPunktGroesse = 36;
constexpr int kPunktGelesen = 12;  // bytes of an entry the conversion reads

static_assert(kFalschNeg + 2 == Octo301Record_klasse::kKopfFelderEnde,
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

// Bytes of the record the conversion reads with this many points.
int32_t BenoetigteLaenge(int16_t anzahl)
{
    if (anzahl <= 0)
        return Octo301Record_klasse::kKopfFelderEnde;
    return kPunkte + kPunktGroesse * (anzahl - 1) + kPunktGelesen;
}

}  // namespace

Octo301Record_klasse::Octo301Record_klasse() = default;
Octo301Record_klasse::~Octo301Record_klasse() = default;

int16_t Octo301Record_klasse::PufferUebernehmen(const uint8_t* puffer, int32_t laenge)
{
    bild_.fill(0);
    vorhanden_ = puffer ? std::clamp(laenge - kKopfLaenge, 0, kRecordLaenge) : 0;
    if (vorhanden_ > 0)
        std::memcpy(bild_.data(), puffer + kKopfLaenge, static_cast<size_t>(vorhanden_));
    return 0;
}

String_class Octo301Record_klasse::FeldText(int offset, int zeichen) const
{
    String_class text;
    text.SetFixedWideText(&bild_[offset], static_cast<int16_t>(zeichen));
    return text;
}

int16_t Octo301Record_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel)
{
    OctoUmwandlungsFehlerText() = "??";
    try {
        ziel.FormatSetzen(0);
        ziel.FormatSetzen(2);
        // A count beyond the entries held is cut to them; the record must still hold their bytes.
        const int16_t gezaehlt =
            vorhanden_ >= kKopfFelderEnde ? LiesI16(bild_.data(), kPunktAnzahl) : int16_t{0};
        const auto anzahl = std::min<int16_t>(gezaehlt, kPunktEintraege);
        const int32_t benoetigt = BenoetigteLaenge(anzahl);
        if (vorhanden_ < benoetigt) {
            octopus::FehlerZuKurz("Octopus 301", vorhanden_, benoetigt);
            return -1;
        }
        octopus::KuerzungNotieren("Octopus 301", gezaehlt, kPunktEintraege);
        HeaderUebernehmen(ziel);
        PunkteUebernehmen(ziel, anzahl);
        return 0;
    } catch (const std::exception&) {
    } catch (...) {
    }
    Velmorin_klasse::FehlerMelden(-1, "UmwandlungNachGfRohdaten", ".\\Source\\Oc301Dat", 197);
    return -1;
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
    parameter.strategyMode = strategie == 1 || strategie == 3 ? 2 : 1;
    parameter.strategy.strategyCode = 0;
    parameter.strategy.strategyVariant = Strategie(strategie);
    parameter.strategy.strategyKind = StrategieArt(parameter.strategy.strategyVariant);
    parameter.strategy.strategyName.clear();
    parameter.strategy.strategyValue1 = 0;
    parameter.strategy.strategyValue2 = 0;
    const int16_t fixation = LiesI16(b, kFixationsziel);
    parameter.fixationTarget = fixation == 1 ? 1 : (fixation == 2 ? 3 : (fixation == 3 ? 6 : 0));

    GFErgebnisTeil_klasse& ergebnis = *ziel.Ergebnisse();
    ergebnis.duration = octopus::ZeitAusTeilen(LiesU16(b, kDauerStunden), LiesU16(b, kDauerMinuten),
                                               LiesU16(b, kDauerSekunden));
    ergebnis.blindSpotX = 100;
    ergebnis.blindSpotY = 100;
    ergebnis.stimulusCount = LiesI16(b, kFixVersuche);
    ergebnis.fixationLosses.Anzahl = LiesI16(b, kFixVerluste);
    ergebnis.fixationLosses.Gesamt = LiesI16(b, kFixVersuche);
    ergebnis.falsePositives.Anzahl = LiesI16(b, kFalschPos);
    ergebnis.falsePositives.Gesamt = LiesI16(b, kFalschPosVersuche);
    ergebnis.falseNegatives.Anzahl = LiesI16(b, kFalschNeg);
    ergebnis.falseNegatives.Gesamt = LiesI16(b, kFalschNegVersuche);
    ergebnis.Reserviert = 0;
}

void Octo301Record_klasse::PunkteUebernehmen(GFRohdaten_klasse& ziel, int16_t anzahl)
{
    *ziel.PunktAnzahl() = 0;
    for (int i = 0; i < anzahl && i < kPunktEintraege; ++i) {
        const uint8_t* eintrag = &bild_[kPunkte + kPunktGroesse * i];
        if (LiesI16(eintrag, 0) == 0)
            continue;  // no point in this entry: it takes no place
        octopus::MessPunkt punkt;
        punkt.x = LiesI16(eintrag, 2);
        punkt.y = LiesI16(eintrag, 4);
        punkt.wert1 = LiesI16(eintrag, 8);
        punkt.wert2 = LiesI16(eintrag, 10);
        octopus::PunktUebernehmen(ziel, punkt);
    }
    octopus::PhasenZusatzAnhaengen(ziel);
    octopus::ErgebnisCodesSetzen(ziel);
    octopus::NullwerteAlsDefekt(ziel);
}
