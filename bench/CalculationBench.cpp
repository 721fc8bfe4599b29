// Timing of the calculation chain of one exam as a display runs it: an HFA 30-2 exam of 76
// points (right eye, size III white 200 ms, a superior arcuate defect) is turned into its exam
// data object with normal values, a calculation record is made and filled with the deviations,
// the blind-spot points are removed, SF, ranks and global indices are computed, and the
// probability map classifies the deviations.
//
// range(0) is the strategy variant, which selects the normal-value source: 0 the built-in HFA
// size III table, 15 the grid file "HFA3.NOR" of the program folder (read per exam).
//
// Run a Release build: bench_calculation [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/Instrument.h"
#include "visualfield/ProbabilityMap.h"
#include "visualfield/Ranks.h"
#include "visualfield/RawExam.h"

namespace {

constexpr int kPunkte = 76;

void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Tag(tag);
    datum.Monat(monat);
    datum.Jahr(jahr);
}

// The 30-2 grid: 6-degree spacing, 3 degrees off both axes, rows of 4, 6, 8, 10 and 10 points
// from the top down to the horizontal meridian, mirrored below it.
std::vector<GFPunktLage> Raster302()
{
    static const int kHalbeBreite[5] = {9, 15, 21, 27, 27};  // y = 27, 21, 15, 9, 3
    std::vector<GFPunktLage> lagen;
    for (int zeile = 0; zeile < 10; ++zeile) {
        const int y = zeile < 5 ? 27 - 6 * zeile : -3 - 6 * (zeile - 5);
        const int breite = kHalbeBreite[zeile < 5 ? zeile : 9 - zeile];
        for (int x = -breite; x <= breite; x += 6)
            lagen.push_back({static_cast<int16_t>(x * 256), static_cast<int16_t>(y * 256)});
    }
    return lagen;
}

// A 68-year-old right eye: sensitivity falling off with eccentricity, a superior arcuate
// defect nasally, the blind spot at (15, +-3), and every seventh point measured twice.
void ExamFuellen(GFRohdaten_klasse& exam, int strategie)
{
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    GFPatientTeil_klasse& patient = *exam.PatientDaten();
    patient.patientName = "Messbank, Erika";
    patient.patientId = "100076";
    DatumSetzen(patient.birthDate, 12, 9, 1956);
    GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    kennung.eye = 2;
    kennung.instrumentType = 0;
    kennung.program.Code = 5;
    kennung.program.Text = "30-2";
    DatumSetzen(kennung.examDate, 3, 2, 2025);
    kennung.examTime.Stunde(10);
    kennung.examTime.Minute(24);
    GFParameterTeil_klasse& parameter = *exam.Parameter();
    parameter.backgroundLuminance = StandardHintergrundLeuchtdichte(0);
    parameter.backgroundColour = StandardHintergrundFarbe(0);
    parameter.stimulusSize = 3;
    parameter.stimulusColour = 15;
    parameter.stimulusDuration = 0.2f;
    parameter.strategy.strategyVariant = strategie;
    GFErgebnisTeil_klasse& ergebnis = *exam.Ergebnisse();
    ergebnis.fixationLosses.Anzahl = 2;
    ergebnis.fixationLosses.Gesamt = 19;
    ergebnis.falsePositives.Anzahl = 1;
    ergebnis.falsePositives.Gesamt = 14;
    ergebnis.falseNegatives.Anzahl = 1;
    ergebnis.falseNegatives.Gesamt = 12;
    ergebnis.blindSpotX = 15;
    ergebnis.blindSpotY = -2;

    const std::vector<GFPunktLage> lagen = Raster302();
    *exam.PunktAnzahl() = static_cast<int16_t>(lagen.size());
    for (std::size_t i = 0; i < lagen.size(); ++i) {
        const auto n = static_cast<int16_t>(i);
        const double x = lagen[i].x / 256.0;
        const double y = lagen[i].y / 256.0;
        double wert = 31.0 - 0.22 * std::sqrt(x * x + y * y) + static_cast<double>((i * 7) % 5) * 0.5 - 1.0;
        if (y > 0.0 && x < 6.0 && std::abs(std::sqrt(x * x + y * y) - 15.0) < 7.0)
            wert -= x < -12.0 ? 14.0 : 7.0;
        if (x == 15.0 && std::abs(y) == 3.0)
            wert = y > 0.0 ? 0.0 : 4.0;
        const auto v1 = static_cast<int16_t>(std::lround(wert));
        const int16_t v2 = i % 7 == 0 ? static_cast<int16_t>(v1 + static_cast<int>(i % 3) - 1) : int16_t{105};
        *exam.PunktLage(n) = lagen[i];
        *exam.PunktErgebnis(n) = {v1, v2, 105, 105.0f};
    }
}

// One exam through the chain, in the order of the displays, on a new record `rec`. Returns the
// record's Fehlercode (0 when it ran to the end) and leaves the record for the caller to check.
int Kette(GFRohdaten_klasse& roh, GFBerechnung_klasse& rec)
{
    GFDaten_klasse daten(roh);
    daten.NormwerteBerechnen(roh);

    fill_calculation_header(daten, rec);
    fill_points_kind2(daten, rec, 0);
    remove_excluded_points(rec);
    calculate_short_term_fluctuation(daten, rec);
    calculate_rank_of_points(rec);
    calculate_global_indices(rec, StrategieArt(daten.ParameterTeil()->strategy.strategyVariant) == 2);
    if (*rec.Fehlercode() == 0)
        calculate_probability_map(rec);
    return *rec.Fehlercode();
}

// Checked once before the timing, so that it is of a chain that did its work: normal values
// found, indices formed, every remaining point classified.
const char* Pruefen(GFRohdaten_klasse& roh)
{
    GFDaten_klasse daten(roh);
    daten.NormwerteBerechnen(roh);
    if (daten.ParameterTeil()->NormwerteVorhanden != 1)
        return "no normal values";
    GFBerechnung_klasse rec;
    if (Kette(roh, rec) != 0)
        return "chain did not end well";
    const GFIndizes& ix = *rec.Indizes();
    std::fprintf(stderr, "points %d, N %d, MD %.2f, PSD %.2f, SF %.2f (%d), CPSD %.2f\n", *rec.PunktAnzahl(),
                 ix.N, static_cast<double>(ix.MD), static_cast<double>(ix.PSD), static_cast<double>(ix.SF),
                 ix.SFAnzahl, static_cast<double>(ix.CPSD));
    if (*rec.PunktAnzahl() != kPunkte - 2 || ix.N != kPunkte - 2 ||
        ix.MD == GFBerechnung_klasse::kNichtVerfuegbar)
        return "unexpected indices";
    int klassen[5] = {};
    for (int16_t i = 0; i < *rec.PunktAnzahl(); ++i) {
        const int k = static_cast<int>(rec.Punkt(i)->Wert);
        if (k < wahrscheinlichkeit::kStufe1 || k > wahrscheinlichkeit::kNormal)
            return "point not classified";
        ++klassen[k - wahrscheinlichkeit::kStufe1];
    }
    std::fprintf(stderr, "classes <0.5%% %d, <1%% %d, <2%% %d, <5%% %d, normal %d\n", klassen[0], klassen[1],
                 klassen[2], klassen[3], klassen[4]);
    return nullptr;
}

void Rechenkette(benchmark::State& state)
{
    const int strategie = static_cast<int>(state.range(0));
    GFRohdaten_klasse roh;
    ExamFuellen(roh, strategie);
    for (auto _ : state) {
        GFBerechnung_klasse rec;
        benchmark::DoNotOptimize(Kette(roh, rec));
        benchmark::DoNotOptimize(rec.Indizes()->MD);
        benchmark::ClobberMemory();
    }
    state.SetLabel(strategie == 0 ? "built-in table" : "HFA3.NOR");
}
constexpr int kStrategien[] = {0, 15};
BENCHMARK(Rechenkette)->Arg(kStrategien[0])->Arg(kStrategien[1])->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Everything the program would write goes into a temporary root; dialogs are only recorded.
    benchrahmen::Lauf lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    InstallToolkitServices();
    ProgrammDatumsformat = 1031;

    int ergebnis = 0;
    for (const int strategie : kStrategien) {
        GFRohdaten_klasse roh;
        ExamFuellen(roh, strategie);
        std::fprintf(stderr, "strategy %d: ", strategie);
        if (const char* fehler = Pruefen(roh)) {
            std::fprintf(stderr, "%s\n", fehler);
            ergebnis = 1;
        }
    }
    return lauf.Abschliessen(ergebnis == 0);
}
