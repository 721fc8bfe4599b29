/*
 * Gives every exam point its normal value and sets the exam's normal band and reliability limits.
 * Berechnen derives age, age records and weights first, then lets instrument type and stimulus
 * choose between a built-in table, a grid file and the values the device delivered. On the grid
 * path NormdateiLesen must succeed before NormwerteAusRaster, which interpolates in the two
 * records it loaded. These intermediate values live in the object, so one object serves one
 * computation at a time. Only the list of missing files is shared between threads, under a lock.
 */
#include "visualfield/Normals.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "core/Datum.h"
#include "core/File.h"
#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/System.h"
#include "visualfield/Calculation.h"
#include "visualfield/ExamData.h"
#include "visualfield/NormalTables.h"
#include "visualfield/RawExam.h"

namespace {

// A grid file that is missing or cannot be opened, for the exams it serves.
constexpr int kHfa3FehltText = 55411;
constexpr int kOctop3FehltText = 55412;
constexpr int kOcto123FehltText = 55410;

// The grid files told missing in this run, from whichever thread computed.
struct Fehlende {
    // Guards gemeldet; take it for every access to the set.
    std::mutex sperre;
    // Holds full paths, so the same file name missing in two folders is told once for each.
    std::set<std::string> gemeldet;
};
Fehlende& FehlendeDateien()
{
    // A local static is built on first use, and the language makes that first use thread-safe.
    static Fehlende fehlende;
    return fehlende;
}

// True the first time in the run that the grid file `pfad` is found missing.
bool FehlendeZumErstenMal(const std::string& pfad)
{
    Fehlende& f = FehlendeDateien();
    const std::lock_guard<std::mutex> lock(f.sperre);
    // insert reports whether the path was new. Test and entry happen under one lock, so two
    // threads cannot both get true for the same path.
    return f.gemeldet.insert(pfad).second;
}
constexpr int kTextDateiLesen = 55009;  // the file cannot be read
// Index of the centre cell (15, 15), where RasterWert places x = 0, y = 0. It lies in the first
// grid of a record, the 2-degree one.
constexpr int kFovea = 15 * GFNorm_klasse::kRasterSeite + 15;
constexpr uint8_t kOhneWert = 255;  // a grid position without normal value

using normtabellen::Runden;

bool IstHfa(int typ)
{
    return typ == 0 || typ == 13 || typ == 33;
}

// Types 20 and 21 are left out on purpose of the selection: Berechnen tests this first, so listing
// them here would cut off their own branch and force them to age record 0.
bool IstOctopus(int typ)
{
    switch (typ) {
        case 1:
        case 2:
        case 7:
        case 8:
        case 9:
        case 12:
        case 17:
        case 18:
            return true;
        default:
            return false;
    }
}

// The stimulus of an exam as the rules compare it.
struct Reiz {
    int groesse = 0;
    int32_t farbe = 0;
    float dauer = 0.0f;        // seconds
    float hintergrund = 0.0f;  // background luminance

    // The duration is n ms: the seconds times 1000, rounded half away from zero, equal n.
    bool Ms(int n) const { return Runden(static_cast<double>(dauer) * 1000.0) == n; }
    // Size and colour must match exactly, while the duration may deviate by less than half a
    // millisecond: 0.1996 s still counts as 200 ms.
    bool Ist(int g, int32_t f, int ms) const { return groesse == g && farbe == f && Ms(ms); }
    // Size III, white, 200 ms with the duration truncated (as the grid-file corrections test it).
    bool StandardAbgeschnitten() const
    {
        // Truncation accepts 200 up to just under 201 ms, a different range from Ms: 199.6 ms
        // passes Ms(200) but fails here. The two tests are not interchangeable.
        return groesse == 3 && farbe == 15 && std::trunc(static_cast<double>(dauer) * 1000.0) == 200.0;
    }
};

Reiz ReizVon(GFDaten_klasse& daten)
{
    const GFParameterTeil_klasse& p = *daten.ParameterTeil();
    Reiz reiz;
    reiz.groesse = p.stimulusSize;
    reiz.farbe = p.stimulusColour;
    reiz.dauer = p.stimulusDuration;
    reiz.hintergrund = p.backgroundLuminance;
    return reiz;
}

int PunktZahl(GFDaten_klasse& daten)
{
    // The clamp keeps the point loops within the exam's capacity, and a negative count behaves
    // like an empty exam.
    return std::clamp<int>(*daten.PunktAnzahl(), 0, GFDaten_klasse::kMaxPunkte);
}

// Whole degrees of a coordinate in 1/256 degree, truncated toward zero.
int Grad(int16_t wert)
{
    // Integer division gives -300 / 256 = -1, where an arithmetic shift would give -2 and treat
    // the two sides of fixation differently.
    return wert / 256;
}

// Copies kBandStufen values into each curve, so both destinations must have room for that many.
void BandSetzen(GFDaten_klasse& daten, const normdaten::Band& band)
{
    std::copy(std::begin(band.Unten), std::end(band.Unten), daten.KurveUntergrenze());
    std::copy(std::begin(band.Oben), std::end(band.Oben), daten.KurveObergrenze());
}

void GrenzwerteSetzen(GFDaten_klasse& daten, int16_t fixation, int16_t falschPositiv, int16_t falschNegativ)
{
    GFErgebnisTeil_klasse& e = *daten.ErgebnisTeil();
    e.fixationLosses.Grenzwert = fixation;
    e.falsePositives.Grenzwert = falschPositiv;
    e.falseNegatives.Grenzwert = falschNegativ;
}

// The largest distance of a point from fixation, in whole degrees per axis.
double MaxExzentrizitaet(GFDaten_klasse& daten)
{
    // An exam without points gives 0 and therefore passes the 29-degree test in Berechnen.
    // Mirroring is not needed, since the coordinates are squared.
    double maximum = 0.0;
    const int anzahl = PunktZahl(daten);
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFPunktLage* lage = daten.PunktLage(i);
        if (!lage)
            continue;
        const double x = Grad(lage->x);
        const double y = Grad(lage->y);
        maximum = std::max(maximum, std::sqrt(x * x + y * y));
    }
    return maximum;
}

// The grid-file corrections of an HFA exam with a size III, white, 200 ms stimulus, by
// strategy code (dB).
double StrategieKorrektur(GFDaten_klasse& daten)
{
    // The conditions exclude one another, so at most one amount is added. In the grid path of
    // Berechnen, strategies 14, 17, 18 and 42 get here only with a point at 29 degrees or beyond;
    // nearer exams use the built-in tables.
    const GFUntersuchungsTeil_klasse& k = *daten.UntersuchungsTeil();
    const int typ = k.instrumentType;
    const int32_t strategie = daten.ParameterTeil()->strategy.strategyVariant;
    double korrektur = 0.0;
    if (typ == 0 && (strategie == 15 || strategie == 16)) {
        Datum_klasse wechsel;
        wechsel.AusText("27-05-1995", 1031, 0, 0);
        // For type 0 the amount depends on the exam date: 1.5 dB before the change date, 0.5 dB
        // from that day on. Types 13 and 33 get 0.5 dB regardless of the date.
        korrektur +=
            static_cast<int32_t>(k.examDate.Gepackt) < static_cast<int32_t>(wechsel.Gepackt) ? 1.5 : 0.5;
    }
    if ((typ == 13 || typ == 33) && (strategie == 15 || strategie == 16))
        korrektur += 0.5;
    if (strategie == 14)
        korrektur += 0.5;
    if (strategie == 17 || strategie == 18)
        korrektur += 1.5;
    if (typ == 33 && strategie == 42)
        korrektur += 1.2;
    return korrektur;
}

}  // namespace

GFNorm_klasse::GFNorm_klasse() = default;

GFNorm_klasse::~GFNorm_klasse() = default;

// Returns 1 for an invalid age or a stimulus no grid file serves, 100 for a grid file that cannot
// be used, otherwise 0. A 0 does not promise normal values, because an unmatched type or stimulus
// also ends that way; NormwerteVorhanden tells.
int16_t GFNorm_klasse::Berechnen(GFDaten_klasse& daten, GFRohdaten_klasse& roh)
{
    GFParameterTeil_klasse& parameter = *daten.ParameterTeil();
    const GFUntersuchungsTeil_klasse& kennung = *daten.UntersuchungsTeil();

    // 1. Preparation.
    parameter.NormwerteVorhanden = 0;
    // Flag and band are reset before the first return, so an exam computed earlier keeps neither
    // when this run finds no values.
    BandSetzen(daten, normdaten::BandLeer);
    Alter = kennung.age;
    if (!IstAlterGueltig(Alter)) {
        parameter.NormwerteBerechenbar = 0;
        return 1;
    }
    parameter.NormwerteBerechenbar = 1;
    // Works on the object's copy; the age in the exam stays as it is. The lower bound of 5 keeps
    // the record index from going negative.
    Alter = std::clamp(Alter, 5.0f, 99.0f);
    // Records stand for 5, 15, 25 years and so on. Age 42 gives records 3 and 4 with (42 - 35) /
    // 10 = 0.7 for the upper and 0.3 for the lower weight. At 99 the upper index would be 10,
    // hence the limit to the last record.
    DekadeUnten = static_cast<int32_t>((Alter - 5.0f) / 10.0f);
    DekadeOben = std::min<int32_t>(static_cast<int32_t>((Alter + 5.0f) / 10.0f), kDekaden - 1);
    GewichtOben = (Alter - static_cast<float>(10 * DekadeUnten + 5)) / 10.0f;
    GewichtUnten = 1.0f - GewichtOben;
    const int typ = kennung.instrumentType;
    // These types read record 0 only; NormwerteAusRaster applies their age as a straight line
    // instead of mixing two records.
    if (IstOctopus(typ)) {
        DekadeUnten = 0;
        DekadeOben = 0;
    }
    const double maxExzentrizitaet = MaxExzentrizitaet(daten);
    // Starting values for the limits, replaced by each instrument branch below; a type without a
    // branch keeps them.
    GrenzwerteSetzen(daten, 100, 100, 100);

    // 2. Selection by instrument type and stimulus.
    const Reiz reiz = ReizVon(daten);
    const int32_t strategie = parameter.strategy.strategyVariant;

    // A built-in table ran: the exam has normal values unless none of its points found one in
    // the data (all of them on cells no source covers).
    auto tabelle = [&](void (GFNorm_klasse::*operation)(GFDaten_klasse&), const normdaten::Band* band) {
        (this->*operation)(daten);
        // Leaving here keeps the flag at 0 and the empty band. With both counts at zero, as for an
        // exam without points, the flag is still set.
        if (punkteMitWert_ == 0 && punkteOhneDaten_ > 0)
            return;
        parameter.NormwerteVorhanden = 1;
        if (band)
            BandSetzen(daten, *band);
    };
    auto rasterdatei = [&](const normdaten::Band& band) -> int16_t {
        // A failure code goes straight back to the caller, with the flag still 0 and the band
        // still empty.
        const int16_t code = NormdateiLesen(daten);
        if (code != 0)
            return code;
        NormwerteAusRaster(daten);
        parameter.NormwerteVorhanden = 1;
        BandSetzen(daten, band);
        return 0;
    };
    auto geraetewerte = [&](const normdaten::Band* band) {
        parameter.NormwerteVorhanden = GeraeteNormwerteUebernehmen(daten, roh);
        if (band && parameter.NormwerteVorhanden == 1)
            BandSetzen(daten, *band);
    };

    if (IstHfa(typ)) {
        GrenzwerteSetzen(daten, 33, 20, 40);
        // Tested before the stimulus rules, since this strategy takes the device's values whatever
        // the stimulus.
        if (typ == 33 && strategie == 6) {
            geraetewerte(nullptr);
        } else if (reiz.Ist(5, 15, 200)) {
            tabelle(&GFNorm_klasse::NormHfaV, nullptr);
        } else if (reiz.Ist(3, 15, 200) && maxExzentrizitaet < 29.0 &&
                   (strategie == 0 || strategie == 1 || strategie == 2)) {
            // Below 29 degrees every point falls inside the 10 x 10 table: x = 28 gives Runden(31
            // / 6) + 4 = 9, the last column. Farther points would find no cell there, so those
            // exams go to the grid file.
            tabelle(&GFNorm_klasse::NormHfaIIIStandard, &normdaten::BandHfa);
        } else if (reiz.Ist(3, 15, 200) && maxExzentrizitaet < 29.0 && strategie == 14) {
            tabelle(&GFNorm_klasse::NormHfaIII14, &normdaten::BandHfa);
        } else if (reiz.Ist(3, 15, 200) && maxExzentrizitaet < 29.0 && strategie == 17) {
            tabelle(&GFNorm_klasse::NormHfaIII17, &normdaten::BandHfa);
        } else if (reiz.Ist(3, 15, 200) && maxExzentrizitaet < 29.0 && strategie == 18) {
            tabelle(&GFNorm_klasse::NormHfaIII18, &normdaten::BandHfa);
        } else if (reiz.Ist(3, 15, 200) && maxExzentrizitaet < 29.0 && strategie == 42) {
            tabelle(&GFNorm_klasse::NormHfaIII42, &normdaten::BandHfa);
        } else {
            // Also reached by stimuli other than size III, white, 200 ms, for which NormdateiLesen
            // finds no file and returns 1.
            return rasterdatei(normdaten::BandHfa);
        }
    } else if (IstOctopus(typ)) {
        GrenzwerteSetzen(daten, 20, 20, 40);
        if (reiz.Ist(5, 1, 200))
            tabelle(&GFNorm_klasse::NormBlauGelb, &normdaten::BandBlauGelb);
        else
            return rasterdatei(normdaten::BandOctopus);
    } else if (typ == 20 || typ == 21) {
        GrenzwerteSetzen(daten, 20, 20, 40);
        // Durations and backgrounds of the full-field rules compare single-precision values.
        const bool kurzIII = reiz.groesse == 3 && reiz.farbe == 15 && reiz.dauer == 0.1f;
        if (reiz.Ist(10, 15, 500)) {
            tabelle(&GFNorm_klasse::NormGroesse10, nullptr);
        } else if (reiz.Ist(5, 1, 200)) {
            tabelle(&GFNorm_klasse::NormBlauGelb, &normdaten::BandBlauGelb);
        } else if (typ == 21 && kurzIII) {
            // Stands before the background rules, so type 21 uses this table at any background
            // luminance.
            tabelle(&GFNorm_klasse::NormZentral2Grad, &normdaten::BandOctopus);
        } else if (kurzIII && reiz.hintergrund == 10.0f) {
            tabelle(&GFNorm_klasse::NormVollfeldHell, &normdaten::BandOctopus);
        } else if (kurzIII && reiz.hintergrund == 1.27f) {
            tabelle(&GFNorm_klasse::NormVollfeldDunkel, &normdaten::BandOctopus);
        } else if (kurzIII && reiz.hintergrund == 10.2f) {
            tabelle(&GFNorm_klasse::NormVollfeldHell, &normdaten::BandOctopus);
            const int anzahl = PunktZahl(daten);
            for (int16_t i = 0; i < anzahl; ++i) {
                GFPunktNormwert* n = daten.PunktNormwert(i);
                // Only positive values are raised by 4 dB, because 0 marks a point without a
                // normal value and must stay recognisable.
                if (n && n->Normwert > 0.0f)
                    n->Normwert += 4.0f;
            }
        }
    } else if (typ == 11) {
        GrenzwerteSetzen(daten, 33, 20, 40);
        // The zone values are mixed with the age records and weights set in step 1, which must
        // therefore come first.
        tabelle(&GFNorm_klasse::NormPeristat, nullptr);
    } else if (typ == 15 || typ == 16 || typ == 35 || typ == 36) {
        GrenzwerteSetzen(daten, 33, 20, 40);
        geraetewerte(&normdaten::BandOculus);
    } else if (typ == 19 || typ == 30 || typ == 38 || typ == 39 || typ == 40 || typ == 41 || typ == 43 ||
               typ == 44 || typ == 45) {
        GrenzwerteSetzen(daten, 33, 20, 40);
        geraetewerte(nullptr);
    } else if (typ == 37) {
        GrenzwerteSetzen(daten, 20, 20, 33);
        geraetewerte(nullptr);
    }
    return 0;
}

void GFNorm_klasse::FehlendeVergessen()
{
    Fehlende& f = FehlendeDateien();
    const std::lock_guard<std::mutex> lock(f.sperre);
    // After this, each file still missing is told once more.
    f.gemeldet.clear();
}

int16_t GFNorm_klasse::NormdateiLesen(GFDaten_klasse& daten)
{
    const int typ = daten.UntersuchungsTeil()->instrumentType;
    const Reiz reiz = ReizVon(daten);
    // The file, and the notice that says what is missing without it and where it comes from.
    const char* name = nullptr;
    int fehltText = 0;
    // The order of size, colour and duration tests differs by file: OCTO123 asks for size III
    // alone, while OCTOP3 also needs white, 100 ms and a background that rounds to 1, such as
    // 1.27.
    if (IstHfa(typ) && reiz.Ist(3, 15, 200)) {
        name = "HFA3";
        fehltText = kHfa3FehltText;
    } else if ((typ == 1 || typ == 7 || typ == 8 || typ == 9 || typ == 12) && reiz.Ist(3, 15, 100) &&
               Runden(reiz.hintergrund) == 1) {
        name = "OCTOP3";
        fehltText = kOctop3FehltText;
    } else if ((typ == 2 || typ == 17 || typ == 18) && reiz.groesse == 3) {
        name = "OCTO123";
        fehltText = kOcto123FehltText;
    }
    // No file serves this stimulus. That is not a failure, so no message appears and the code
    // differs from the 100 used below.
    if (!name)
        return 1;

    const String_class ordner =
        NormdateiOrdner.empty() ? System_klasse::ApplikationVerzeichnis() : NormdateiOrdner;
    // Nothing is put between folder and name, so the folder text must already end with a
    // separator.
    const String_class pfad = ordner + name + ".NOR";
    // Looked for at every computation; a file that is not there (or cannot be opened) is told
    // once per run and file, not at every exam computed (an export of many).
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.RecordLaenge() = kSatzLaenge;
    // Error display is off while the file is looked for, so that the notice below is the only
    // message; it is switched on again for reading the records.
    datei.FehlerAnzeigen() = 0;
    if (!datei.Existiert() || datei.Oeffnen("rb") != 0) {
        if (FehlendeZumErstenMal(std::string(pfad)))
            MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0,
                                              Hinweistext(fehltText, {NameImHinweis(std::string(pfad))}));
        return 100;
    }
    datei.FehlerAnzeigen() = 1;

    // A record is taken only when the file holds it completely; the buffers never keep bytes
    // of an earlier computation.
    SatzUnten.fill(0);
    SatzOben.fill(0);
    std::array<uint8_t, kSatzLaenge> puffer{};
    // Reading goes through a zeroed buffer, and a record is copied only on result 0, so a partial
    // read never reaches SatzUnten or SatzOben.
    int unten = datei.RecordLesen(DekadeUnten, puffer.data());
    if (unten == 0)
        SatzUnten = puffer;
    puffer.fill(0);
    int oben = datei.RecordLesen(DekadeOben, puffer.data());
    if (oben == 0)
        SatzOben = puffer;
    // Closed before the results are judged, so every way out leaves the file closed.
    datei.Schliessen();
    if (unten == -2 || oben == -2)
        return 100;  // read failure, shown by the record file
    if (unten != 0 || oben != 0) {
        // The file ends before a record the exam needs: a damaged file gives no normal values.
        SatzUnten.fill(0);
        SatzOben.fill(0);
        MessageService_class::ShowWarning(MessageService_class::Build::Normal, kTextDateiLesen, " " + pfad);
        return 100;
    }
    return 0;
}

void GFNorm_klasse::NormwerteAusRaster(GFDaten_klasse& daten)
{
    const GFUntersuchungsTeil_klasse& kennung = *daten.UntersuchungsTeil();
    const int typ = kennung.instrumentType;
    const bool hfa = IstHfa(typ);
    const Reiz reiz = ReizVon(daten);

    // The floor of 20 years affects only the age term here. Records and weights were taken in
    // Berechnen from the age before it.
    AltersgrenzeAnwenden();
    // At 60 years this is 40 * -0.065 = -2.6 dB; at 20 it is 0.
    const double alterTerm = (static_cast<double>(Alter) - 20.0) * -0.065;  // Octopus types
    const bool standard = hfa && reiz.StandardAbgeschnitten();
    const double korrektur = standard ? StrategieKorrektur(daten) : 0.0;

    // The foveal value. A foveal byte without value (255) gives the grid's "no value".
    float fovea = -1.0f;
    const uint8_t fu = SatzUnten[kFovea];
    const uint8_t fo = SatzOben[kFovea];
    if (hfa) {
        // A missing byte matters only if its weight is positive: at exactly 35 years the upper
        // weight is 0 and its byte is ignored.
        const bool ohne = (GewichtUnten > 0.0f && fu == kOhneWert) || (GewichtOben > 0.0f && fo == kOhneWert);
        if (!ohne) {
            // Bytes are fifths of a dB. At age 42, bytes 170 and 160 give 0.3 * 34 + 0.7 * 32 =
            // 32.6 dB.
            double wert = static_cast<double>(GewichtUnten) * (fu == kOhneWert ? 0 : fu) / 5.0 +
                          static_cast<double>(GewichtOben) * (fo == kOhneWert ? 0 : fo) / 5.0;
            if (standard)
                wert += korrektur;
            fovea = static_cast<float>(wert);
        }
    } else if (fu != kOhneWert) {
        fovea = static_cast<float>(fu / 5 + alterTerm);  // whole dB of the byte
    }
    daten.ErgebnisTeil()->FovealerNormwert = fovea;

    const bool rechts = kennung.eye == 2;
    const int anzahl = std::clamp<int>(*daten.PunktAnzahl(), 0, GFDaten_klasse::kMaxPunkte);
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFPunktLage* lage = daten.PunktLage(i);
        GFPunktNormwert* normwert = daten.PunktNormwert(i);
        if (!lage || !normwert)
            continue;
        int x = Grad(lage->x);
        const int y = Grad(lage->y);
        // The grid is read as a right eye's, so any eye code other than 2 is mirrored.
        if (!rechts)
            x = -x;
        const double r = std::sqrt(static_cast<double>(x * x + y * y));
        // Up to 30 degrees the fine 2-degree grid is used, beyond it the 6-degree grid stored
        // kRasterLaenge bytes later: (24, 18) is exactly 30 and still central, (24, 21) is not.
        // Type 12 uses the coarse grid throughout.
        const bool zentral = r <= 30.0 && typ != 12;
        const int16_t abstand = zentral ? 2 : 6;
        const int versatz = zentral ? 0 : kRasterLaenge;
        const float vU =
            RasterWert(abstand, static_cast<float>(x), static_cast<float>(y), SatzUnten.data() + versatz);
        const float vO =
            RasterWert(abstand, static_cast<float>(x), static_cast<float>(y), SatzOben.data() + versatz);
        double wert;
        if (hfa) {
            wert = static_cast<double>(GewichtUnten) * vU + static_cast<double>(GewichtOben) * vO;
            if (standard) {
                wert = wert - 2.0 + korrektur;
                // Tests the raw coordinates, so a point a fraction of a degree off centre, though
                // truncated to (0, 0), keeps its grid value. The foveal value carries the
                // correction but not the 2 dB deduction.
                if (lage->x == 0 && lage->y == 0)
                    wert = fovea;
            }
        } else {
            wert = alterTerm + vU;
            if (typ == 1 || typ == 7 || typ == 8 || typ == 9)
                wert = Runden(wert);
        }
        // Age term and deduction can push a missing value below -1, for example -1 - 2.6 = -3.6;
        // the floor brings it back to the one mark for "no value".
        if (wert < -1.0)
            wert = -1.0;
        normwert->Normwert = static_cast<float>(wert);
    }
}

float GFNorm_klasse::RasterWert(int16_t abstand, float x, float y, const uint8_t* raster)
{
    if (!raster || abstand <= 0)
        return -1.0f;
    // Shifts fixation to cell 15: x = 9 at a spacing of 6 gives 16.5, halfway between cells 16 and
    // 17.
    const double u = static_cast<double>(x) / abstand + 15.0;
    const double v = static_cast<double>(y) / abstand + 15.0;
    // A position outside the grid has no value (this also refuses a value that is not a number).
    if (!(u >= 0.0 && u < kRasterSeite && v >= 0.0 && v < kRasterSeite))
        return -1.0f;
    const int a = static_cast<int>(std::floor(u));
    const int b = static_cast<int>(std::floor(v));
    const double fu = u - a;
    const double fv = v - b;
    auto byte = [raster](int aa, int bb) {
        // The first index comes from x and the second from y, so the bytes run along y within each
        // x step. A missing byte counts as -5, which becomes -1 dB after the division by 5.
        const uint8_t w = raster[kRasterSeite * aa + bb];
        return w == kOhneWert ? -5.0 : static_cast<double>(w);
    };
    double wert;
    // The last row or column has no further neighbour, so the cell is taken as it is;
    // interpolating would read outside the grid.
    if (a + 1 > kRasterSeite - 1 || b + 1 > kRasterSeite - 1) {
        wert = byte(a, b);
    } else {
        // Bilinear interpolation, first along x on both neighbouring y steps, then along y between
        // the two results.
        wert = ((1.0 - fu) * byte(a, b) + fu * byte(a + 1, b)) * (1.0 - fv) +
               ((1.0 - fu) * byte(a, b + 1) + fu * byte(a + 1, b + 1)) * fv;
    }
    wert /= 5.0;
    return wert < 0.0 ? -1.0f : static_cast<float>(wert);
}

int32_t GFNorm_klasse::GeraeteNormwerteUebernehmen(GFDaten_klasse& daten, GFRohdaten_klasse& roh)
{
    int32_t ergebnis = 0;
    const int anzahl = PunktZahl(daten);
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFPunktErgebnis* geliefert = daten.PunktErgebnis(i);
        GFPunktNormwert* normwert = daten.PunktNormwert(i);
        if (!geliefert || !normwert)
            continue;
        // The value is taken over for every point, whatever the function returns in the end.
        normwert->Normwert = GFBerechnung_klasse::GespeicherterWert(geliefert->normalValue);
        const GFPunktErgebnis* imRohsatz = roh.PunktErgebnis(i);
        // The flag depends on the raw record, not on the exam: one raw value that does not
        // truncate to 105 is enough for 1. An exam without points gives 0.
        if (imRohsatz && std::trunc(GFBerechnung_klasse::GespeicherterWert(imRohsatz->normalValue)) != 105.0f)
            ergebnis = 1;
    }
    return ergebnis;
}

// A comparison function in the form std::qsort expects, giving descending order by the second
// int16_t of each element: {1, 25} comes before {3, 10}. Elements must hold at least two such
// values. Equal keys give 0, and their order is then left to the sort.
int RangVergleich(const void* erstes, const void* zweites)
{
    if (!erstes || !zweites)
        return 0;
    const int16_t a = static_cast<const int16_t*>(erstes)[1];
    const int16_t b = static_cast<const int16_t*>(zweites)[1];
    if (b < a)
        return -1;
    if (a < b)
        return 1;
    return 0;
}
