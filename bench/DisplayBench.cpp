// The single-exam display of a 76-point exam, computed and drawn offscreen: the exam handed
// over, the pictures of the choice computed, the window grabbed. Target: under 100 ms.
#include <QApplication>
#include <QImage>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "displays/single/SingleWindow.h"
#include "platform/Locale.h"
#include "tests/displays/ExamFixture.h"
#include "ui/ResourceManager.h"
#include "ui/ToolkitServices.h"

namespace {

// Times one display pass on a window that is built once, outside the loop, so its construction and
// toolbar are not measured. An auswahl of 50000 means no further choice is applied after the
// general update.
void Zeigen(benchmark::State& state, int auswahl)
{
    // Declared before the window, so the exam outlives the window that is given its pointer.
    auto exam = anzeigetest::Exam();
    EinzelFenster_klasse fenster;
    fenster.resize(660, 476);
    fenster.ErstesUpdate();
    fenster.ToolBarErzeugen();
    for (auto _ : state) {
        fenster.SetData({exam.get()});
        fenster.DatenGesetzt = 1;
        fenster.AktualisierenFlag = 1;
        fenster.AusgabeObjekteListeAktualisieren(-1);
        // With 50031 a pass runs two list updates, first -1 and then 50031; with 50000 it runs
        // only the first.
        if (auswahl != 50000)
            fenster.AusgabeObjekteListeAktualisieren(auswahl);
        // grab() renders the widget without it being shown, so painting counts towards the
        // measured time.
        const QImage bild = fenster.grab().toImage();
        benchmark::DoNotOptimize(bild.constBits());
    }
}

void BM_SingleDisplayAbsolute(benchmark::State& state)
{
    Zeigen(state, 50000);
}
BENCHMARK(BM_SingleDisplayAbsolute)->Unit(benchmark::kMillisecond);

void BM_SingleDisplaySixPictures(benchmark::State& state)
{
    Zeigen(state, 50031);
}
BENCHMARK(BM_SingleDisplaySixPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::QtLauf<QApplication> lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    InstallToolkitServices();
    ProgrammDatumsformat = 1031;
    ResourceManager_klasse sprache;
    sprache.LoadLanguageLibrary(0x409, "", 0);

    // The result is held so that the language library can be released before main returns.
    const int ergebnis = lauf.Abschliessen();
    sprache.FreeLanguageLibrary(1);
    return ergebnis;
}
