/*
 * Converts an exam between the packed exam record (PhfRecord_klasse) and the raw exam
 * (GFRohdaten_klasse), in both directions. Each direction first puts both sides into a fixed
 * format, then converts the head, then the points. Towards the raw exam this order is binding,
 * because the point step reads instrument, program, strategy and exam date back from the head just
 * written, and later corrects some strategy fields there. The way back works on the typed block
 * and also changes a few fields of its source. Point values are recoded between the six-bit fields
 * of a record entry and the wider codes of the raw exam. A flag shared by all records limits the
 * overflow warning to one until it is reset.
 */
#include "formats/PhfConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/MessageService.h"
#include "core/Options.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

using namespace rohblock;

namespace {

// Marks a missing value in the raw exam. A record entry has only six bits for it and uses 63
// instead.
constexpr int kKeinWert = 105;
// As first value of a raw point: the number itself stands in the second value.
constexpr int kWertImZweiten = 111;
constexpr int kMeldungUeberlauf = 47;
constexpr int kZeichenProgramm = 31;
constexpr int kFeldNull748 = 748;
constexpr double kPi = 3.14159265358979323846;

// Shared by all records, so a run over many exams warns once until UeberlaufWarnungZuruecksetzen
// is called.
bool g_ueberlaufGemeldet = false;

// Instruments of family 1 by code (the family test of the header rules).
bool IstOctopus(int d)
{
    return GeraeteFamilie(d) == 1;
}

// The families whose second point value is an alternative value.
bool AlternativModus(int familie)
{
    return familie == 2 || (familie >= 4 && familie <= 9);
}

// One row of the background table: luminance and colour code; colour -1 stands for the
// instrument's standard background colour.
struct HintergrundZeile {
    float leuchtdichte;
    int farbe;
};
// The index is the background code of the record. KopfUmwandeln reads a row by its code,
// KopfUebernehmen searches rows 1 to 9 for the first match, so changing the order of the rows
// changes the meaning of stored codes.
constexpr HintergrundZeile kHintergrund[10] = {
    {0.0f, -1},  // 0: the instrument's standard (not compared)
    {10.0f, -1},  {1.27f, -1},  {100.0f, 14}, {1.0f, -1}, {0.0f, -1},
    {125.0f, 14}, {150.0f, 14}, {10.2f, -1},  {2.0f, -1},
};

bool BeginntMit(const String_class& text, const char* anfang)
{
    // A text shorter than the prefix compares unequal, so an empty name counts as lacking it.
    return text.compare(0, std::strlen(anfang), anfang) == 0;
}

// Half away from zero.
int Runden(double wert)
{
    return static_cast<int>(std::lround(wert));
}

// Brings an angle into lowest..lowest + period - 1 by steps of the period.
int WinkelFalten(int winkel, int niedrigster, int periode)
{
    // With lowest 0 and period 360, -30 becomes 330. With lowest 1 and period 180, 0 becomes 180
    // and 181 becomes 1. The period must be positive or the loops do not end.
    while (winkel < niedrigster)
        winkel += periode;
    while (winkel >= niedrigster + periode)
        winkel -= periode;
    return winkel;
}

// Program names of the HFA family: '%' stands for '/', and some exam types carry a prefix.
String_class ProgrammNameHfa(String_class name, int typCode)
{
    name.ReplaceChar('%', '/');
    switch (typCode) {
        case 14:
            // The prefix is added only where it is missing, so a name that already carries it is
            // not given a second one.
            if (!BeginntMit(name, "FP"))
                name = "FP-" + name;
            break;
        case 15:
        case 16:
            // Drops the first three characters and puts OP in their place. The length test keeps
            // substr away from names shorter than three characters, where it would throw; such a
            // name becomes plain OP. The result begins with OP, so the next test leaves it alone.
            if (BeginntMit(name, "WT"))
                name = "OP" + (name.size() > 3 ? name.substr(3) : std::string());
            if (!BeginntMit(name, "OP"))
                name = "OP-" + name;
            break;
        case 17:
            if (!BeginntMit(name, "SS"))
                name = "SS-" + name;
            break;
        case 18:
            if (!BeginntMit(name, "SF"))
                name = "SF-" + name;
            break;
        default:
            break;
    }
    return name;
}

// A point of the record on its way into the raw exam.
struct Eintrag {
    // Bytes 0 and 1 are x and y in whole degrees, signed. Byte 2 holds the first value in bits 0
    // to 5, 0x40 for a third value and 0x80 for seen. Byte 3 holds the second or the alternative
    // value, with 0x80 for codes above 50. Byte 4 holds either the tenths of x (low half) and y
    // (high half) or the second value, as the record's flag byte says.
    uint8_t b[phf::kPunktGroesse];
};

}  // namespace

// --- Exam type code ------------------------------------------------------------------------

int GeraeteTypErmitteln(int geraet, int typ, int art, int16_t subcode)
{
    // For instruments other than these three the subcode already is the type code; type and art
    // are ignored.
    if (geraet != 0 && geraet != 13 && geraet != 33)
        return subcode;
    if (typ < 1 || typ > 8 || typ == 6)
        return 12;
    // For types 2 and 4 the art alone decides. Both types give the same codes, so
    // GeraeteTypZerlegen can only return type 2 for them.
    if (typ == 2 || typ == 4) {
        switch (art) {
            case 1:
                return 3;
            case 2:
                return 6;
            case 3:
                return 4;
            case 4:
                return 7;
            default:
                return 0;
        }
    }
    // For the remaining types the subcode decides, and under subcode 1 the art refines it: subcode
    // 1 with art 9 gives 15, and GeraeteTypZerlegen turns 15 back into type 1, art 9, subcode 1.
    switch (subcode) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 1:
            switch (art) {
                case 7:
                    return 14;
                case 9:
                    return 15;
                case 10:
                    return 16;
                case 11:
                    return 17;
                case 12:
                    return 18;
                case 13:
                    return 42;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

// Splits a type code into type, art and subcode. Outside family 0 only the subcode is written, so
// the caller must give type and art a value beforehand. In family 0 all three are set first (1, 0,
// 0) and an unknown code leaves them at that.
void GeraeteTypZerlegen(int geraet, int code, int* typ, int* art, int16_t* subcode)
{
    if (GeraeteFamilie(geraet) != 0) {
        *subcode = static_cast<int16_t>(code);
        return;
    }
    *subcode = 0;
    *art = 0;
    *typ = 1;
    switch (code) {
        case 0:
            *subcode = 1;
            break;
        case 1:
            *subcode = 2;
            break;
        case 2:
            *subcode = 3;
            break;
        case 12:
            *subcode = 9;
            break;
        case 14:
            *subcode = 1, *art = 7;
            break;
        case 15:
            *subcode = 1, *art = 9;
            break;
        case 16:
            *subcode = 1, *art = 10;
            break;
        case 17:
            *subcode = 1, *art = 11;
            break;
        case 18:
            *subcode = 1, *art = 12;
            break;
        case 42:
            *subcode = 1, *art = 13;
            break;
        case 3:
            *typ = 2, *art = 1;
            break;
        case 6:
            *typ = 2, *art = 2;
            break;
        case 4:
            *typ = 2, *art = 3;
            break;
        case 7:
            *typ = 2, *art = 4;
            break;
        default:
            break;
    }
}

// --- Record -> raw exam ----------------------------------------------------------------------

int PhfRecord_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel)
{
    try {
        // Format 1 of the raw exam goes with the byte access through Kopf() used in this
        // direction; the way back uses format 2 and Block().
        FormatSetzen(2);
        ziel.FormatSetzen(1);
        // Both conversion steps use the head without testing it again.
        if (!ziel.Kopf())
            return -1;
        KopfUmwandeln(ziel);
        PunkteUmwandeln(ziel);
    } catch (...) {
        // An exception from either step becomes a return code; the target may by then hold only
        // part of the exam.
        return -1;
    }
    // 1 means that the exam was converted but the check did not accept the result, as opposed to
    // -1, where the conversion did not finish.
    return ziel.Pruefen(0) ? 0 : 1;
}

void PhfRecord_klasse::KopfUmwandeln(GFRohdaten_klasse& ziel)
{
    uint8_t* b = ziel.Kopf()->data();

    // Groups 7 and 17 both become kind 3; the way back tells them apart by the program code. An
    // unknown group leaves the kind in the target as it was.
    switch (StrategieGruppe) {
        case 0:
            SchreibI16(b, kExamKind, 0);
            break;
        case 2:
            SchreibI16(b, kExamKind, 4);
            break;
        case 3:
            SchreibI16(b, kExamKind, 1);
            break;
        case 6:
            SchreibI16(b, kExamKind, 2);
            break;
        case 7:
        case 17:
            SchreibI16(b, kExamKind, 3);
            break;
        default:
            break;
    }
    SchreibI32(b, kPatientNumber, 0);
    SchreibText(b, kPatientName, kPatientNameWidth, Name);
    SchreibDatum(b, kBirthDate, DatumFelderAus(Geburtsdatum));
    SchreibText(b, kPatientId, kPatientIdWidth, PatientenId);
    SchreibText(b, kDiagnosis, kDiagnosisWidth, Diagnose);
    SchreibText(b, kVisualAcuity, kTextWidth, Visus);
    SchreibText(b, kSphere, kTextWidth, Sphaere);
    SchreibText(b, kCylinder, kTextWidth, Zylinder);
    SchreibText(b, kAxis, kTextWidth, Achse);
    String_class pupille;
    pupille.FormatFloat(Pupille, 4, 1, 0, 0, 0);
    SchreibText(b, kPupil, kTextWidth, pupille);
    SchreibI32(b, kTestNumber, 0);

    // Only written further down, because one program below replaces the eye.
    int16_t auge = BuchstabeAusAuge(Auge);
    SchreibDatum(b, kExamDate, DatumFelderAus(Untersuchungsdatum));
    SchreibZeit(b, kExamTime, Untersuchungszeit);
    int d = Geraetetyp;
    // Takes the code by address and may change it. Everything after this uses d, and
    // PunkteUmwandeln reads the same checked code from the head, so head and points follow the
    // same instrument.
    GeraetetypPruefen(&d);
    SchreibI16(b, kInstrumentType, static_cast<int16_t>(d));
    SchreibI16(b, kIdentShort, PunktAnzahl);
    const int s = ProgrammCode;
    SchreibI32(b, kProgramCode, s);
    SchreibI16(b, kProgramCodeKind, 2);

    // Codes outside 1 to 9 fall back to the instrument's standard, which also keeps the table
    // index in range.
    const int hintergrund = (Hintergrund >= 1 && Hintergrund <= 9) ? Hintergrund : 0;
    const int standardFarbe = StandardHintergrundFarbe(d);
    if (hintergrund == 0) {
        SchreibF32(b, kBackgroundLuminance, StandardHintergrundLeuchtdichte(d));
        SchreibI16(b, kBackgroundColour, static_cast<int16_t>(standardFarbe));
    } else {
        // Code 3 gives luminance 100.0 with colour 14, code 1 gives 10.0 with the standard colour
        // of the instrument.
        const HintergrundZeile& zeile = kHintergrund[hintergrund];
        SchreibF32(b, kBackgroundLuminance, zeile.leuchtdichte);
        SchreibI16(b, kBackgroundColour, static_cast<int16_t>(zeile.farbe < 0 ? standardFarbe : zeile.farbe));
    }
    SchreibI16(b, kStimulusSize, StimulusGroesse);
    SchreibI16(b, kStimulusColour, static_cast<int16_t>(StimulusFarbe));

    // A duration of 0 counts as not given and takes the standard of instrument and program.
    float dauer = StimulusDauer;
    if (dauer == 0.0f)
        dauer = StandardStimulusDauer(d, s);
    // These programs have a fixed duration, which replaces even a duration stored in the record.
    // Program 29 is also entered for both eyes, whatever eye the record names.
    if (IstOctopus(d)) {
        if (s == 'R')
            dauer = 0.5f;
    } else if (d == 0 || d == 13) {
        if (s == 26 || s == 28) {
            dauer = 0.5f;
        } else if (s == 29) {
            dauer = 0.5f;
            auge = kEyeBoth;
        }
    }
    SchreibF32(b, kStimulusDuration, dauer);
    SchreibI16(b, kEye, auge);
    SchreibI16(b, kDecibelShift, StandardDezibelVerschiebung(d));
    SchreibI16(b, kStrategyMode, static_cast<int16_t>(UntersuchungsTyp));
    SchreibI32(b, kStrategyCode, 0);

    int t = GeraeteTypErmitteln(d, UntersuchungsTyp, Art, Subcode);
    String_class programm = Programm;
    if (d == 0 || d == 13)
        programm = ProgrammNameHfa(programm, t);
    programm.SetLength(kZeichenProgramm, 0);
    SchreibText(b, kProgramName, kProgramNameWidth, programm);
    // Has to come before the next lines: strategy kind, variant and name are all derived from t,
    // and the point conversion chooses its value codes by the first two.
    if (IstOctopus(d) && s == 'P' && t == 12)
        t = 6;
    SchreibI16(b, kStrategyKind, static_cast<int16_t>(StrategieArt(t)));
    SchreibI16(b, kStrategyVariant, static_cast<int16_t>(t));
    String_class strategie;
    strategie.StrategyName(t);
    strategie.SetLength(kZeichenProgramm, 0);
    SchreibText(b, kStrategyName, kStrategyNameWidth, strategie);

    SchreibDatum(b, kStrategyDate, DatumFelderAus(WeiteresDatum));
    SchreibI16(b, kStrategyValue1, Wert133);
    // The sign is turned here and turned back in KopfUebernehmen: 5 in the record is -5 in the raw
    // exam.
    SchreibI16(b, kStrategyValue2, static_cast<int16_t>(-Wert154));
    SchreibI16(b, kStrategyValue3, Wert130);
    SchreibI16(b, kParameterShort1, ParameterCode);
    SchreibI16(b, kFixationTarget, FixationsZiel);
    // Cleared because 0 means "no angle" to PunkteUmwandeln, which turns the points by any other
    // value. An angle left from an earlier exam would rotate them.
    SchreibI16(b, kMeridianAngle, 0);

    SchreibZeit(b, kDuration, Testdauer);
    SchreibI16(b, kStimulusCount, StimulusAnzahl);
    SchreibI16(b, kResultShort1, Wert144);
    SchreibI16(b, kResultShort2, Wert143);
    SchreibI16(b, kResultShort4, Wert145);
    SchreibI16(b, kBlindSpotX, BlindfleckX);
    SchreibI16(b, kBlindSpotY, BlindfleckY);
    SchreibI16(b, kFixationLosses + kCatchAnswers, FixationsVerluste);
    // Family 1 takes the number of stimuli as the number of trials and instrument 11 a fixed 100;
    // for the others the stored number counts.
    int16_t fixationsVersuche = FixationsVersuche;
    if (IstOctopus(d))
        fixationsVersuche = StimulusAnzahl;
    else if (d == 11)
        fixationsVersuche = 100;
    SchreibI16(b, kFixationLosses + kCatchTrials, fixationsVersuche);
    SchreibI16(b, kFalsePositives + kCatchAnswers, FalschPositivAntworten);
    SchreibI16(b, kFalsePositives + kCatchTrials, FalschPositivVersuche);
    SchreibI16(b, kFalseNegatives + kCatchAnswers, FalschNegativAntworten);
    SchreibI16(b, kFalseNegatives + kCatchTrials, FalschNegativVersuche);
    SchreibI16(b, kReferenceLevel, AbsolutNiveau);
    SchreibI16(b, kFeldNull748, 0);
}

void PhfRecord_klasse::PunkteUmwandeln(GFRohdaten_klasse& ziel)
{
    // KopfUmwandeln must have run on this target; instrument, program, strategy and exam date come
    // from its result, not from the record.
    uint8_t* b = ziel.Kopf()->data();
    const int d = LiesI16(b, kInstrumentType);
    const int familie = GeraeteFamilie(d);
    const int s = LiesI32(b, kProgramCode);
    int t = LiesI16(b, kStrategyVariant);
    const int bereich = LiesI16(b, kStrategyKind);

    // The conversion works on a copy of the entries: the record keeps its points as stored,
    // and the foveal point may be one more than the record holds.
    const int n = std::clamp<int>(PunktAnzahl, 0, phf::kMaxPunkte);
    std::vector<Eintrag> punkte(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        std::memcpy(punkte[i].b, Punkte.data() + i * phf::kPunktGroesse, phf::kPunktGroesse);

    // In this exam type the first entry carries the meridian angle in bytes 3 (low) and 4 (high):
    // 0x2C and 0x01 give 300. Byte 3 is then set to 63 in the copy, so that the angle is not taken
    // for a value. An angle of 0 is entered as 360, since 0 in the head means that none is known.
    if (UntersuchungsTyp == 5 && n > 0) {
        int winkel = static_cast<int16_t>((punkte[0].b[4] << 8) | punkte[0].b[3]);
        punkte[0].b[3] = 63;
        winkel = WinkelFalten(winkel, 0, 360);
        if (winkel == 0)
            winkel = 360;
        SchreibI16(b, kMeridianAngle, static_cast<int16_t>(winkel));
        SchreibI16(b, kStrategyMode, 8);
    }

    bool zehntel = (FlagByte & phf::kFlagZehntel) != 0;
    // Byte 4 has room for one use only; the tenths take precedence over the second value.
    const bool wertInByte4 = !zehntel && (FlagByte & phf::kFlagZweiterWert) != 0;
    SchreibI16(b, kExamFlag, (FlagByte & phf::kFlagMarkiert) ? 1 : 0);
    const bool alternativ = AlternativModus(familie);

    // Early exams of the HFA stored their grid positions with an offset in the tenths.
    bool rasterKorrektur = false;
    int raster = 0, versatz = 0;
    bool zehntelAddieren = zehntel;
    // Only for instrument 0 with tenths and exam years up to 1993. The program decides the grid:
    // spacing 6 through the centre, spacing 6 shifted by 3, or spacing 2 shifted by 1. For other
    // programs the tenths are dropped and the whole degrees are used as they are.
    if (zehntel && d == 0 && LiesI16(b, kExamDate + kDateYear) <= 1993) {
        rasterKorrektur = true;
        if (s == 1 || s == 3 || s == 4 || s == 24)
            raster = 6, versatz = 0;
        else if (s == 2 || s == 25)
            raster = 6, versatz = 3;
        else if (s == 10)
            raster = 2, versatz = 1;
        else
            zehntelAddieren = false;
    }

    if (FovealFlag == 1) {
        // Centre points of the record are moved to x = 91, outside the limit of 90 tested in the
        // loop, to make way for the foveal entry.
        for (Eintrag& p : punkte) {
            if (p.b[0] == 0 && p.b[1] == 0)
                p.b[0] = 91;
        }
        Eintrag fovea{};
        // 254 stands for a foveal stimulus that was not seen: value 0 without the seen bit, which
        // the loop turns into -2. Other values are capped at 63 and marked as seen, so 35 becomes
        // 0xA3.
        if (FovealWert == 254)
            fovea.b[2] = 0;
        else
            fovea.b[2] = static_cast<uint8_t>(std::min<int>(FovealWert, 63) | 0x80);
        // 63 means "no value" in byte 3, and in byte 4 as well when that holds the second value.
        // With tenths byte 4 must be 0 instead, because 63 would be read as 1.5 and 0.3 degrees.
        fovea.b[3] = 63;
        fovea.b[4] = zehntel ? 0 : 63;
        punkte.push_back(fovea);
    }

    const int meridian = LiesI16(b, kMeridianAngle);
    const double phi = meridian * kPi / 180.0;
    bool schwellenwerte = false;
    int k = 0;
    std::vector<std::pair<double, double>> lagen;
    for (const Eintrag& p : punkte) {
        // k counts the points written, not the entries read. Entries skipped below leave no gap in
        // the raw exam.
        if (k >= kMaxPunkte)
            break;
        double x = static_cast<int8_t>(p.b[0]);
        double y = static_cast<int8_t>(p.b[1]);
        // The whole degrees are rounded down, so the tenths are added for negative positions too:
        // -6 and 7 tenths are -5.3.
        if (zehntelAddieren) {
            x += (p.b[4] & 0x0F) / 10.0;
            y += (p.b[4] >> 4) / 10.0;
        }
        if (raster != 0) {
            // The centre is stored as 0 / 0.4 here. With shift 3 the formula below would move it
            // to -3 / -3.
            if (x == 0.0 && Runden(10.0 * y) == 4) {
                y = 0.0;
            } else {
                // Takes off the 0.9 and snaps to the nearest grid line: with spacing 6 and shift
                // 3, 9.9 gives (9.9 + 3 - 0.9) / 6 = 2 and so 2 * 6 - 3 = 9.
                x = Runden((x + versatz - 0.9) / raster) * raster - versatz;
                y = Runden((y + versatz - 0.9) / raster) * raster - versatz;
            }
        }
        // On a meridian x is the signed distance from the centre and y is not used: distance 10 at
        // 90 degrees becomes 0 / 10.
        if (meridian != 0) {
            const double r = x;
            x = r * std::cos(phi);
            y = r * std::sin(phi);
        }
        // Positions are tested after snapping and turning. An entry with 0x7F in byte 4 is left
        // out as well.
        if (std::fabs(x) >= 90.0 || std::fabs(y) >= 90.0 || p.b[4] == 0x7F)
            continue;

        int v = p.b[2] & 0x3F;
        const bool gesehen = (p.b[2] & 0x80) != 0;
        const bool dritter = (p.b[2] & 0x40) != 0;
        int w = kKeinWert;
        int alternativWert = kKeinWert;
        // In these families byte 3 holds the alternative value, and a second value can only come
        // from byte 4.
        if (alternativ) {
            alternativWert = p.b[3] & 0x3F;
            if (alternativWert == 63)
                alternativWert = kKeinWert;
        } else {
            w = p.b[3] & 0x3F;
        }
        const bool ueber50 = (p.b[3] & 0x80) != 0;
        // This instrument keeps the alternative value in the place of the second one;
        // PunkteUebernehmen stores it there.
        if (d == 33 && bereich == 2 && v <= 50) {
            alternativWert = w;
            w = 0;
        }
        if (wertInByte4)
            w = p.b[4] & 0x3F;
        const int b4 = p.b[4] & 0x3F;

        // 63 means "no value" only without the seen bit; a seen 63 is a real, capped value.
        if (!gesehen && v == 63)
            v = kKeinWert;
        if (w == 63)
            w = kKeinWert;
        // For this program a 0 beyond 30 degrees in x or y counts as no value, and the point is
        // dropped by the next test.
        if ((d == 1 || d == 2 || d == 7 || d == 8 || d == 9 || d == 17 || d == 18) && s == 161 &&
            (std::fabs(x) > 30.0 || std::fabs(y) > 30.0) && v == 0)
            v = kKeinWert;
        if (v == kKeinWert)
            continue;

        // -2 keeps a stimulus that was not seen apart from a seen 0. PunkteUebernehmen turns
        // negative values back into 0 without the seen bit.
        if (!gesehen) {
            if (v == 0)
                v = -2;
            if (w == 0)
                w = -2;
        }
        if ((d == 0 || d == 13) && StrategieGruppe == 7 && v == 0)
            v = -2;
        // Taken before the recoding below, which may move or replace v.
        const int drittWert = dritter ? v : kKeinWert;

        bool abkuerzung = false;
        // Values above 50 are codes, which the raw exam keeps above 100: 53 becomes 103. In
        // strategy kind 2 an ordinary number moves to the second value and the first becomes 111
        // to say so.
        if (familie != 0) {
            if (v > 50) {
                v += 50;
                if (w != kKeinWert)
                    w += 50;
            } else if (bereich == 2) {
                w = v;
                v = kWertImZweiten;
            }
        } else if (bereich == 2) {
            // Family 0 in strategy kind 2; the first matching case wins. With a third value the
            // number is kept only there. Otherwise the point becomes 101 (not seen), 103 (seen)
            // or, for type 4, 102 when it was seen with a value up to 2. What remains is a
            // measured number and goes to the second value behind 111.
            if (dritter) {
                v = kKeinWert;
                abkuerzung = true;
            } else if (ueber50) {
                if (v <= 50 && t == 6) {
                    w = v;
                    v = kWertImZweiten;
                } else if (v > 50) {
                    v += 50;
                }
                abkuerzung = true;
            } else if (t == 3) {
                v = gesehen ? 103 : 101;
            } else if (t == 4) {
                v = gesehen ? (v <= 2 ? 102 : 103) : 101;
            } else if (b4 == 1 || b4 == 2) {
                v = gesehen ? 103 : 101;
            } else if (b4 == 3 && v < 0) {
                v = 101;
            } else {
                w = v;
                v = kWertImZweiten;
            }
        }
        // The shortcut cases above are written even without a first and second value, since the
        // number may be in the third, and they do not count as thresholds.
        if (!abkuerzung) {
            if (v < 50 || v == kWertImZweiten)
                schwellenwerte = true;
            if (v == kKeinWert && w == kKeinWert)
                continue;
        }

        // Positions are stored in 1/256 degree: 5.3 becomes 1357. With the limit of 90 the result
        // stays below 23040 and fits 16 bits.
        SchreibI16(b, PointX(k), static_cast<int16_t>(Runden(256.0 * x)));
        SchreibI16(b, PointY(k), static_cast<int16_t>(Runden(256.0 * y)));
        SchreibI16(b, Value1(k), static_cast<int16_t>(v));
        SchreibI16(b, Value2(k), static_cast<int16_t>(w));
        SchreibI16(b, Value3(k), static_cast<int16_t>(drittWert));
        SchreibF32(b, NormalValue(k), static_cast<float>(alternativWert));
        // Kept in degrees for the angle search at the end; only points that were written take
        // part.
        lagen.emplace_back(x, y);
        ++k;
    }

    SchreibI16(b, kPointCount, static_cast<int16_t>(k));
    if (rasterKorrektur)
        FlagByte = static_cast<uint8_t>(FlagByte & ~phf::kFlagZehntel);
    // An exam of type 12 in which no point gave a threshold, or which has no points, is entered as
    // kind 2, variant 4.
    if (!schwellenwerte && t == 12) {
        SchreibI16(b, kStrategyKind, 2);
        SchreibI16(b, kStrategyVariant, 4);
    }

    // A meridian exam without its angle: the angle of the line through the outermost points.
    if (LiesI16(b, kMeridianAngle) == 0 && LiesI16(b, kStrategyMode) == 8) {
        // Written positions are below 90 in amount, so the first point replaces both start values.
        // Of points with the same whole x the first one stays.
        int kleinstes = 90, groesstes = -90;
        const std::pair<double, double>* links = nullptr;
        const std::pair<double, double>* rechts = nullptr;
        for (const auto& lage : lagen) {
            const int ganz = static_cast<int>(lage.first);
            if (ganz < kleinstes)
                kleinstes = ganz, links = &lage;
            if (ganz > groesstes)
                groesstes = ganz, rechts = &lage;
        }
        if (links && rechts) {
            auto winkel = [](const std::pair<double, double>& lage) {
                // A point on the vertical axis is given 90 degrees, which avoids a division by
                // zero. Folding into 1 to 180 gives both ends of a line the same angle: -10 / -10
                // and 10 / 10 are both 45.
                const int a =
                    lage.first == 0.0 ? 90 : Runden(std::atan(lage.second / lage.first) * 180.0 / kPi);
                return WinkelFalten(a, 1, 180);
            };
            const int a1 = winkel(*links), a2 = winkel(*rechts);
            // The folded angle is at least 1, so the division is defined. The mean is used only if
            // both angles agree within about a tenth: 44 and 46 give 45, 30 and 60 leave the angle
            // at 0.
            const double verhaeltnis = static_cast<double>(a1) / a2;
            if (verhaeltnis >= 0.9 && verhaeltnis <= 1.1)
                SchreibI16(b, kMeridianAngle, static_cast<int16_t>(WinkelFalten((a1 + a2) / 2, 1, 180)));
        }
    }
}

// --- Raw exam -> record ----------------------------------------------------------------------

void PhfRecord_klasse::UeberlaufWarnungZuruecksetzen()
{
    g_ueberlaufGemeldet = false;
}

int PhfRecord_klasse::UmwandlungVonGfRohdaten(GFRohdaten_klasse& quelle)
{
    try {
        FormatSetzen(2);
        quelle.FormatSetzen(2);
        // Both steps dereference the block without a test of their own.
        if (!quelle.Block())
            return -1;
        KopfUebernehmen(quelle);
        PunkteUebernehmen(quelle);
    } catch (...) {
        return -1;
    }
    return 0;
}

void PhfRecord_klasse::KopfUebernehmen(GFRohdaten_klasse& quelle)
{
    GFRohdatenSatz_klasse& r = *quelle.Block();
    const GFPatientTeil_klasse& patient = r.Patient;
    const GFUntersuchungsTeil_klasse& kennung = r.Kennung;
    GFParameterTeil_klasse& parameter = r.Parameter;
    GFErgebnisTeil_klasse& ergebnis = r.Ergebnis;

    // Set first, because exam kind 3 below needs it to choose between groups 17 and 7. Only the
    // low eight bits are kept.
    ProgrammCode = static_cast<uint8_t>(kennung.program.Code);
    switch (r.examKind) {
        case 0:
            StrategieGruppe = 0;
            break;
        case 4:
            StrategieGruppe = 2;
            break;
        case 1:
            StrategieGruppe = 3;
            break;
        case 2:
            StrategieGruppe = 6;
            break;
        case 3:
            StrategieGruppe = ProgrammCode == 'N' ? 17 : 7;
            break;
        default:
            break;
    }

    PatientenId = patient.patientId;
    Name = patient.patientName;
    {
        Optionen_klasse optionen;
        optionen.Einlesen();
        if (optionen.Daten.NamesInCapitals())
            Name.ToUpper(0);
    }
    Geburtsdatum = patient.birthDate;
    Diagnose = patient.diagnosis;
    Untersuchungsdatum = kennung.examDate;
    Untersuchungszeit = kennung.examTime;
    Geraetetyp = kennung.instrumentType;
    const int d = Geraetetyp;
    Programm = kennung.program.Text;
    // Values other than 1 to 3 are stored as 0.
    Auge = (kennung.eye >= 1 && kennung.eye <= 3) ? kennung.eye : 0;

    StimulusGroesse = parameter.stimulusSize;
    StimulusDauer = parameter.stimulusDuration;
    UntersuchungsTyp = parameter.strategyMode;
    // The locals start with the present values because GeraeteTypZerlegen leaves type and art
    // untouched outside family 0.
    int typ = parameter.strategyMode;
    int art = Art;
    int16_t subcode = Subcode;
    GeraeteTypZerlegen(d, parameter.strategy.strategyVariant, &typ, &art, &subcode);
    // Written to the source block; UntersuchungsTyp has already taken the mode as it was before
    // the split.
    parameter.strategyMode = typ;
    Art = art;
    Subcode = subcode;

    WeiteresDatum = parameter.strategy.strategyDate;
    Wert133 = parameter.strategy.strategyValue1;
    Wert154 = static_cast<int16_t>(-parameter.strategy.strategyValue2);
    Wert130 = parameter.strategy.strategyValue3;
    ParameterCode = parameter.parameterShort1;

    // 0 stays when no row fits and means the instrument's standard. Luminance and colour must both
    // match, and the first match wins: 100.0 with colour 14 gives code 3. The exact comparison
    // finds values that KopfUmwandeln took from the same table.
    Hintergrund = 0;
    const int standardFarbe = StandardHintergrundFarbe(d);
    for (int code = 1; code <= 9; ++code) {
        const HintergrundZeile& zeile = kHintergrund[code];
        const int farbe = zeile.farbe < 0 ? standardFarbe : zeile.farbe;
        if (parameter.backgroundLuminance == zeile.leuchtdichte && parameter.backgroundColour == farbe) {
            Hintergrund = static_cast<int16_t>(code);
            break;
        }
    }
    FixationsZiel = static_cast<int16_t>(parameter.fixationTarget);
    StimulusFarbe = parameter.stimulusColour;

    Visus = r.Texte.visualAcuity;
    Visus.Replace("//", " ", 1, 1);
    Visus.Trim();
    // Trims a copy, so the text in the source block keeps its blanks.
    Pupille = String_class(r.Texte.pupil).Trim().ToFloat();
    Sphaere = String_class(r.Texte.sphere).Trim();
    Zylinder = String_class(r.Texte.cylinder).Trim();
    Achse = String_class(r.Texte.axis).Trim();

    Testdauer = ergebnis.duration;
    StimulusAnzahl = ergebnis.stimulusCount;
    Wert144 = ergebnis.resultShort1;
    Wert143 = ergebnis.resultShort2;
    Wert145 = ergebnis.resultShort4;
    // An x of 0 is replaced by 100 / 100, in the source block as well as in the record.
    if (ergebnis.blindSpotX == 0) {
        ergebnis.blindSpotX = 100;
        ergebnis.blindSpotY = 100;
    }
    BlindfleckX = ergebnis.blindSpotX;
    BlindfleckY = ergebnis.blindSpotY;
    FixationsVerluste = ergebnis.fixationLosses.Anzahl;
    FixationsVersuche = ergebnis.fixationLosses.Gesamt;
    FalschPositivAntworten = ergebnis.falsePositives.Anzahl;
    FalschPositivVersuche = ergebnis.falsePositives.Gesamt;
    FalschNegativAntworten = ergebnis.falseNegatives.Anzahl;
    FalschNegativVersuche = ergebnis.falseNegatives.Gesamt;
    // NaN and infinity become 0. The others are limited before rounding, so the cast to 16 bits
    // cannot overflow.
    AbsolutNiveau =
        std::isfinite(ergebnis.referenceLevel)
            ? static_cast<int16_t>(std::lround(std::clamp(ergebnis.referenceLevel, -32768.0f, 32767.0f)))
            : 0;
}

void PhfRecord_klasse::PunkteUebernehmen(GFRohdaten_klasse& quelle)
{
    GFRohdatenSatz_klasse& r = *quelle.Block();
    const int d = r.Kennung.instrumentType;
    const bool alternativ = AlternativModus(GeraeteFamilie(d));

    int n = std::clamp<int>(r.pointCount, 0, kMaxPunkte);
    // A block that reaches the record's limit sets Ueberlauf and is cut to the limit. The mark is
    // set for each such record, the message is shown only once until the flag is reset.
    if (n >= phf::kMaxPunkte) {
        Ueberlauf = 1;
        if (!g_ueberlaufGemeldet) {
            g_ueberlaufGemeldet = true;
            String_class text;
            text.LoadText(kMeldungUeberlauf);
            text.Replace("%1", "208", 1, 1);
            MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0,
                                              ">>" + r.Kennung.program.Text + "<< " + text);
        }
        n = phf::kMaxPunkte;
    }

    bool zehntel = false;
    // A single point off the whole degrees switches the whole exam to tenths, as there is one flag
    // for all points: 5.5 degrees is 1408, which leaves 128.
    for (int i = 0; i < n; ++i) {
        if (r.punktLage[i].x % 256 != 0 || r.punktLage[i].y % 256 != 0)
            zehntel = true;
    }
    FlagByte = 0;
    if (zehntel)
        FlagByte |= phf::kFlagZehntel;
    else if (alternativ)
        FlagByte |= phf::kFlagZweiterWert;
    if (r.examFlag != 0)
        FlagByte |= phf::kFlagMarkiert;

    // Clears entries of an earlier exam, and byte 4 for the cases below that do not write it.
    Punkte.fill(0);
    int k = 0;
    for (int i = 0; i < n && k < phf::kMaxPunkte; ++i) {
        const double x = r.punktLage[i].x / 256.0;
        const double y = r.punktLage[i].y / 256.0;
        if (std::abs(static_cast<int>(x)) > 90 || std::abs(static_cast<int>(y)) > 90)
            continue;
        uint8_t* e = Punkte.data() + k * phf::kPunktGroesse;

        // Rounded down, not towards zero, so that the tenths can be added: -5.3 becomes -6 and 7.
        // A fraction that rounds to ten tenths is carried: 5.98 becomes 6 and 0.
        int ganzX = static_cast<int>(std::floor(x));
        int ganzY = static_cast<int>(std::floor(y));
        if (zehntel) {
            int zx = Runden((x - ganzX) * 10.0);
            int zy = Runden((y - ganzY) * 10.0);
            if (zx == 10)
                zx = 0, ++ganzX;
            if (zy == 10)
                zy = 0, ++ganzY;
            e[4] = static_cast<uint8_t>(zx | (zy << 4));
        }
        e[0] = static_cast<uint8_t>(static_cast<int8_t>(ganzX));
        e[1] = static_cast<uint8_t>(static_cast<int8_t>(ganzY));

        GFPunktErgebnis& ergebnis = r.punktErgebnis[i];
        int v = ergebnis.value1;
        int w = ergebnis.value2;
        bool dritter = false;
        bool gesehen = true;
        bool ueber50 = false;
        // A third value sets its bit and also serves as first value when that is missing;
        // PunkteUmwandeln rebuilds it from there.
        if (ergebnis.value3 != kKeinWert) {
            dritter = true;
            if (v == kKeinWert)
                v = ergebnis.value3;
        }
        if (v > kWertImZweiten)
            v = kKeinWert;
        if (w > kWertImZweiten)
            w = kKeinWert;
        // Here byte 3 holds the alternative value and byte 4 the tenths, leaving no room for a
        // second value. The mean of both is stored, in whole numbers: 24 and 27 give 25.
        if (alternativ && zehntel && v < 63 && w < 63) {
            v = (v + w) / 2;
            w = kKeinWert;
        }
        // The reverse of the recoding in PunkteUmwandeln: behind 111 the number is fetched from
        // the second value, other codes lose 50, so 103 becomes 53. Instrument 33 stores its
        // normal value as second value, limited first because converting a float outside the range
        // of int is undefined.
        if (v > 100 && v != kKeinWert) {
            if (v == kWertImZweiten) {
                v = w;
                w = kKeinWert;
                if (d == 33 && std::isfinite(ergebnis.normalValue))
                    w = static_cast<int>(std::clamp(ergebnis.normalValue, -32768.0f, 32767.0f));
            } else {
                v -= 50;
            }
            if (w > 100 && w != kKeinWert)
                w -= 50;
            ueber50 = true;
        }
        // Missing is 63 without the seen bit, a negative value is 0 without it. Numbers that do
        // not fit six bits are capped at 63 and stay seen.
        if (v == kKeinWert) {
            v = 63;
            gesehen = false;
        }
        if (v > 63)
            v = 63;
        if (v < 0) {
            v = 0;
            gesehen = false;
        }
        if (w == kKeinWert || w > 63)
            w = 63;
        if (w < 0)
            w = 0;

        // The value is now within 0 to 63, so it cannot touch the two flag bits: a seen 25 gives
        // 0x99.
        e[2] = static_cast<uint8_t>(v | (dritter ? 0x40 : 0) | (gesehen ? 0x80 : 0));
        if (alternativ) {
            int a = 63;
            // Fractions are cut off. A normal value that is not finite or lies outside the range
            // is stored as 63, "none", and set to 63 in the source block too.
            if (std::isfinite(ergebnis.normalValue) && ergebnis.normalValue > -1.0f &&
                ergebnis.normalValue < 63.0f)
                a = static_cast<int>(ergebnis.normalValue);
            if (a >= 63 || a < 0) {
                a = 63;
                ergebnis.normalValue = 63.0f;
            }
            e[3] = static_cast<uint8_t>(a);
            if (!zehntel)
                e[4] = static_cast<uint8_t>(w);
        } else {
            e[3] = static_cast<uint8_t>(w);
        }
        // Bit 7 of byte 3 is free in both cases above, since the number there is at most 63.
        if (ueber50)
            e[3] |= 0x80;
        ++k;
    }

    // k is smaller than n when points were left out for their position. A centre point stays among
    // the entries, so no separate foveal value is set and PunkteUmwandeln appends none.
    PunktAnzahl = static_cast<int16_t>(k);
    FovealFlag = 0;
    FovealWert = 0;
}
