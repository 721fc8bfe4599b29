// Octopus 1-2-3 exam record: image of the received record and conversion into a raw exam.
#include "formats/Octopus123.h"

#include <algorithm>
#include <cstring>

#include "formats/OctopusConversion.h"
#include "platform/ByteOrder.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawExam.h"

namespace {

using platform::LiesI16;
using platform::LiesU16;

// Record offsets.
constexpr int kNachname = 8;    // 17 characters
// Offsets count from the record start, 38 bytes into the device file, so the first name at 25 is
// file byte 63.
constexpr int kVorname = 25;    // 14
constexpr int kPatientId = 39;  // 17
constexpr int kGeburtTag = 57;
constexpr int kGeburtMonat = 58;
// Some 16-bit fields stand at odd offsets (59, 183, 1725), so they are read with LiesU16 and
// LiesI16, not through a cast pointer.
constexpr int kGeburtJahr = 59;  // u16
constexpr int kAuge = 62;
constexpr int kVisus = 70;  // 7 characters each
constexpr int kPupille = 84;
constexpr int kSphaere = 91;
constexpr int kZylinder = 98;
constexpr int kAchse = 105;
constexpr int kDiagnose1 = 112;  // 22 characters each
constexpr int kDiagnose2 = 134;
constexpr int kProgrammCode = 160;  // byte
constexpr int kProgrammName = 162;  // 5 characters
constexpr int kFixationsziel = 172;
constexpr int kStimulusGroesse = 173;
constexpr int kStimulusDauer = 174;  // i16, milliseconds
constexpr int kDauerMinuten = 179;
constexpr int kDauerSekunden = 180;
constexpr int kTag = 181;
constexpr int kMonat = 182;
constexpr int kJahr = 183;  // u16
constexpr int kStunde = 185;
constexpr int kMinute = 186;
constexpr int kSekunde = 187;
constexpr int kPunktAnzahl = 212;  // i16
// Six counts of 2 bytes fill 214 to 225 and end exactly where the point entries begin.
constexpr int kKontrollen = 214;   // the six catch-trial counts, 16-bit each
constexpr int kPunkte = 226;
// Entry n starts at 226 + 13 * n: entry 1 at 239, with its x at 240.
constexpr int kPunktGroesse = 13;
constexpr int kStrategie = 1725;  // i16

// Point entries: x, y, first and second value, 16-bit each, from entry byte 1.
constexpr octopus::PunktTabelle kPunktTabelle{
    kPunkte, kPunktGroesse, Octo123Record_klasse::kPunktEintraege, 1, 3, 5, 7};

// The texts decoded from code page 850: offset and width.
constexpr int kTexte[][2] = {{8, 17}, {25, 14}, {39, 17}, {63, 7},  {70, 7},   {77, 7},
                             {84, 7}, {91, 7},  {98, 7},  {105, 7}, {112, 22}, {162, 5}};

static_assert(kPunkte + kPunktGroesse * Octo123Record_klasse::kPunktEintraege == 1539,
              "the point entries end where the kept entries start");
// Guards the length check: a field read from behind byte 1726 must raise kBenoetigteLaenge too, or
// a short record would pass and give zeros for it.
static_assert(kStrategie + 2 == Octo123Record_klasse::kBenoetigteLaenge,
              "strategy code is the last field read");

// The codes are those of this instrument only. The Octopus 301 table differs: 200 belongs to code
// 20 here but to code 40 there, so the two cannot be merged.
int16_t ProgrammNummer(uint8_t code)
{
    switch (code) {
        case 14:
            return 161;
        case 15:
            return 80;
        case 16:
            return 221;
        case 20:
            return 200;
        default:
            return 0;  // also 17 to 19, which name no program of ours
    }
}

}  // namespace

Octo123Record_klasse::Octo123Record_klasse() = default;
Octo123Record_klasse::~Octo123Record_klasse() = default;

// Codepage() must be set before this call, because the texts are converted here, once, inside the
// image; later readers take them as 1252.
int16_t Octo123Record_klasse::PufferUebernehmen(const uint8_t* puffer, int32_t laenge)
{
    vorhanden_ = octopus::BildFuellen(bild_, puffer, laenge, kKopfLaenge);
    for (const auto& text : kTexte) {
        // Built with an explicit length, so zero bytes inside the field are kept and the text has
        // its full width.
        String_class feld(
            std::string(reinterpret_cast<const char*>(&bild_[text[0]]), static_cast<size_t>(text[1])));
        feld.ConvertCodePage(codepage_, 1252);
        // Copies the full width back, which relies on the conversion keeping the length, as it
        // does between single-byte pages such as 850 and 1252.
        std::memcpy(&bild_[text[0]], feld.data(), static_cast<size_t>(text[1]));
    }
    return 0;
}

String_class Octo123Record_klasse::FeldText(int offset, int breite) const
{
    // Holds the widest field read here (22 characters); a breite above 32 would overrun it.
    char feld[32] = {};
    std::memcpy(feld, &bild_[offset], static_cast<size_t>(breite));
    String_class text;
    text.SetFixedText(feld, static_cast<int16_t>(breite));
    return text;
}

String_class Octo123Record_klasse::PatientenName() const
{
    // Full fields give 17 + 2 + 14 = 33 characters, two over the limit of 31.
    String_class name = FeldText(kNachname, 17).Trim() + ", " + FeldText(kVorname, 14).Trim();
    return name.SetLength(31, 0);
}

String_class Octo123Record_klasse::Auge() const
{
    const uint8_t auge = bild_[kAuge];
    if (auge > 1)
        return String_class("?");
    String_class text;
    text.SetEyeText(auge == 0 ? 2 : 1, 0, 0, 0);
    return text;
}

int16_t Octo123Record_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel)
{
    // The length check comes before the first write to ziel. Since the strategy code lies behind
    // all 101 entries (they end at 1539), a record long enough for it holds every entry, and the
    // check need not depend on the count.
    return octopus::Umwandlung(ziel, ".\\Source\\Oc123Dat", 623, [&]() -> int16_t {
        if (octopus::ZuKurz("Octopus 1-2-3", vorhanden_, kBenoetigteLaenge))
            return -1;
        // A count beyond the entries held is cut to them.
        const int16_t gezaehlt = LiesI16(bild_.data(), kPunktAnzahl);
        // A count of 120 becomes 101; the note below gets the uncut 120.
        const auto anzahl = std::min<int16_t>(gezaehlt, kPunktEintraege);
        octopus::KuerzungNotieren("Octopus 1-2-3", gezaehlt, kPunktEintraege);
        HeaderUebernehmen(ziel);
        octopus::PunkteUmwandeln(ziel, bild_.data(), kPunktTabelle, anzahl);
        return 0;
    });
}

void Octo123Record_klasse::HeaderUebernehmen(GFRohdaten_klasse& ziel)
{
    const uint8_t* b = bild_.data();
    *ziel.Untersuchungsart() = 0;

    GFPatientTeil_klasse& patient = *ziel.PatientDaten();
    String_class nachname = FeldText(kNachname, 17);
    nachname.Trim().ControlCharsToBlank();
    String_class vorname = FeldText(kVorname, 14);
    vorname.Trim().ControlCharsToBlank();
    // Unlike PatientenName, a blank first name leaves out the comma here.
    patient.patientName = vorname.HasText() ? nachname + ", " + vorname : nachname;
    patient.birthDate = octopus::DatumAusTeilen(b[kGeburtTag], b[kGeburtMonat], LiesU16(b, kGeburtJahr));
    patient.patientId = FeldText(kPatientId, 17).Trim();
    // Both parts are trimmed and joined with nothing between them.
    patient.diagnosis = FeldText(kDiagnose1, 22).Trim() + FeldText(kDiagnose2, 22).Trim();

    GFTextTeil_klasse& texte = *ziel.TextDaten();
    texte.visualAcuity = FeldText(kVisus, 7).Trim();
    texte.sphere = FeldText(kSphaere, 7).Trim();
    texte.cylinder = FeldText(kZylinder, 7).Trim();
    texte.axis = FeldText(kAchse, 7).Trim();
    texte.pupil = FeldText(kPupille, 7).Trim();

    GFUntersuchungsTeil_klasse& kennung = *ziel.UntersuchungDaten();
    // The same mapping as in Auge, but an eye byte above 1 gives 0 instead of "?".
    kennung.eye = b[kAuge] == 0 ? 2 : (b[kAuge] == 1 ? 1 : 0);
    kennung.examDate = octopus::DatumAusTeilen(b[kTag], b[kMonat], LiesU16(b, kJahr));
    kennung.examTime = octopus::ZeitAusTeilen(b[kStunde], b[kMinute], b[kSekunde]);
    kennung.instrumentType = 2;  // Octopus 1-2-3
    kennung.program.Code = ProgrammNummer(b[kProgrammCode]);
    kennung.program.Zahl = 2;
    const auto* name = reinterpret_cast<const char*>(&b[kProgrammName]);
    // The field may fill all 5 bytes without a terminating zero, hence the bounded length. Blanks
    // are not trimmed.
    kennung.program.Text = String_class(std::string(name, strnlen(name, 5)));

    GFParameterTeil_klasse& parameter = *ziel.Parameter();
    // Luminance, both colours and the decibel shift are constants, not read from the record.
    parameter.backgroundLuminance = 31.0f;
    parameter.backgroundColour = 15;
    parameter.stimulusColour = 15;
    parameter.stimulusSize = b[kStimulusGroesse];
    // Milliseconds become seconds: 200 gives 0.2. The double divisor avoids an integer division,
    // which would give 0.
    parameter.stimulusDuration = static_cast<float>(LiesI16(b, kStimulusDauer) / 1000.0);
    parameter.decibelShift = 21;
    const int16_t strategie = LiesI16(b, kStrategie);
    octopus::StrategieSetzen(parameter, OctoStrategieModus(strategie), strategie,
                             OctoStrategieUmsetzen(strategie));
    const uint8_t fixation = b[kFixationsziel];
    // Target 2 becomes 4 here, but 3 in the Octopus 301 conversion; unknown codes give 0.
    parameter.fixationTarget = fixation == 1 ? 1 : (fixation == 2 ? 4 : 0);

    // The record has only minutes and seconds for the duration, so the hours are passed as 0.
    octopus::ErgebnisseSetzen(ziel, octopus::ZeitAusTeilen(0, b[kDauerMinuten], b[kDauerSekunden]),
                              octopus::KontrollenLesen(b, kKontrollen));
}
