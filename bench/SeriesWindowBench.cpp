// The series display window of 40 exams (20 per eye, one row per day): the exams handed over,
// every picture computed for the display type and the window drawn offscreen with all 40
// pictures in view (a tall window, the pictures running top to bottom). One run per display
// type: grey values (50006, what new data show first), probability symbols (50018) and the
// overview text (50008). Target: under 500 ms each. Part of bench_series, whose main is in
// SeriesBench.cpp; the window and the list box live in separate sources, as in the program.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <vector>

#include "displays/series/SeriesList.h"
#include "displays/series/SeriesWindow.h"
#include "platform/ByteOrder.h"
#include "tests/displays/ExamFixture.h"

namespace {

std::vector<std::unique_ptr<GFRohBlock>> VierzigExams()
{
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    for (int i = 0; i < 40; ++i) {
        anzeigetest::ExamArt art;
        art.eye = i % 2 ? 2 : 1;
        art.tag = 1 + (i / 2) % 28;
        art.jahr = 2000 + i / 2;
        bloecke.push_back(anzeigetest::Exam(art));
        platform::SchreibI32(bloecke.back()->data(), rohblock::kRecordNumber, i);
    }
    return bloecke;
}

void BM_SeriesWindow(benchmark::State& state)
{
    const int anzeigeTyp = static_cast<int>(state.range(0));
    const auto bloecke = VierzigExams();
    std::vector<const GFRohBlock*> records;
    for (const auto& b : bloecke)
        records.push_back(b.get());
    SerieFenster_klasse fenster;
    fenster.resize(240, 36 + 20 * 110);
    fenster.ErstesUpdate();
    fenster.ToolBarErzeugen();
    for (auto _ : state) {
        fenster.SetData(records);
        fenster.DatenGesetzt = 1;
        fenster.AktualisierenFlag = 1;
        fenster.AusgabeObjekteListeAktualisieren(anzeigeTyp);
        fenster.AusgabeObjekteListeAktualisieren(anzeigeTyp);
        const QImage bild = fenster.grab().toImage();
        benchmark::DoNotOptimize(bild.constBits());
    }
    if (fenster.AusgabeObjekteListe.GetCount() != 40)
        state.SkipWithError("the series has not 40 pictures");
}
BENCHMARK(BM_SeriesWindow)->Arg(50006)->Arg(50018)->Arg(50008)->Unit(benchmark::kMillisecond);

}  // namespace
