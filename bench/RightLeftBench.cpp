// Timing of the right/left display: a same-day pair of 76-point exams handed to the window (new
// data show the absolute grey maps first), then every picture of a choice computed and drawn
// offscreen (the window grabbed at the form's design size, 660 x 476). One run per choice
// kind: two grey maps of the eyes (50006), the four probability maps (50018), and the
// binocular field (50026). Target: under 100 ms each.
//
// Run a Release build: bench_rightleft
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "displays/base/PictureWindow.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "drawing/Surface.h"
#include "platform/ByteOrder.h"
#include "platform/Locale.h"
#include "tests/displays/ExamFixture.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {

// One eye of the pair in its raster cell, with the standard HFA stimulus so that it has normal
// values and every picture runs its whole computation.
std::unique_ptr<GFRohBlock> Auge(int eye, int zelle)
{
    GFRohdaten_klasse roh(*anzeigetest::Exam({.eye = eye}));
    roh.FormatSetzen(2);
    GFParameterTeil_klasse& parameter = *roh.Parameter();
    parameter.backgroundLuminance = StandardHintergrundLeuchtdichte(0);
    parameter.backgroundColour = StandardHintergrundFarbe(0);
    parameter.stimulusSize = StandardStimulusGroesse(0);
    parameter.stimulusColour = StandardStimulusFarbe(0);
    parameter.stimulusDuration = 0.2f;
    roh.FormatSetzen(1);
    auto block = std::make_unique<GFRohBlock>(*roh.Kopf());
    platform::SchreibI32(block->data(), rohblock::kRecordNumber, zelle);
    return block;
}

void BM_RightLeftPair(benchmark::State& state)
{
    const int wahl = static_cast<int>(state.range(0));
    auto links = Auge(1, 0);
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse fenster;
    fenster.ErstesUpdate();
    fenster.ToolBarErzeugen();
    fenster.resize(660, 476);
    if (state.range(0) == 50026) {
        fenster.SetData({links.get(), rechts.get()});
        fenster.AktualisierenFlag = 1;
        fenster.AusgabeObjekteListeAktualisieren(wahl);
        fenster.AusgabeObjekteListeAktualisieren(wahl);
        if (*fenster.AusgabeObjektHolen(0)->bild->Flaeche()->Bild().Fehlercode() != 0)
            state.SkipWithError("the pair has no binocular field");
    }
    for (auto _ : state) {
        fenster.SetData({links.get(), rechts.get()});
        fenster.DatenGesetzt = 1;
        fenster.AktualisierenFlag = 1;
        fenster.AusgabeObjekteListeAktualisieren(wahl);
        fenster.AusgabeObjekteListeAktualisieren(wahl);
        const QImage bild = fenster.grab().toImage();
        benchmark::DoNotOptimize(bild.constBits());
    }
}
BENCHMARK(BM_RightLeftPair)->Arg(50006)->Arg(50018)->Arg(50026)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::QtLauf<QApplication> lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    InstallToolkitServices();

    return lauf.Abschliessen();
}
