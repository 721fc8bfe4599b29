// Timing of the drawing surfaces of a single-exam page: every picture of the page drawn at a
// screen size (400 x 300, 21 colours), and one printer page (2000 x 2800, 16 colours) made of
// the same pictures at 1000 x 560 each, AND-combined onto the page. The exam is a made-up
// 76-point field of a left eye with smooth deviations.
//
// Run a Release build: bench_surface
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "drawing/Surface.h"
#include "platform/Locale.h"
#include "ui/DialogScript.h"

namespace {

// Fills one surface's exam data from scratch with computed values, so every run draws the same
// field.
void FillExam(BildDaten& bild)
{
    bild.Zuruecksetzen();
    *bild.BerechnetFlag() = 1;
    *bild.GueltigFlag() = 1;
    *bild.Fehlercode() = 0;
    *bild.Auge() = 1;
    *bild.BlindfleckX() = -15.0f;
    *bild.BlindfleckY() = -3.0f;
    int16_t n = 0;
    // A 6 degree grid cut to a circle of radius 30: (27, 9) gives 810 and stays, (27, 15) gives
    // 954 and is dropped. The two points at x = -15 beside the blind spot are left out as well.
    for (int x = -27; x <= 27; x += 6)
        for (int y = -27; y <= 27; y += 6) {
            if (x * x + y * y > 30 * 30 || (x == -15 && (y == 3 || y == -3)))
                continue;
            BildPunkt& p = *bild.PlotEintrag(n++);
            // Coordinates are stored in 1/256 degree; the extreme, 27 * 256 = 6912, fits into 16
            // bits.
            p.X = int16_t(x * 256);
            p.Y = int16_t(y * 256);
            // A smooth dip of at most 8 centred on (-9, 6). The mark below applies where d is
            // under -6, that is where the exponential exceeds 0.75, within about 7.6 degrees of
            // the centre.
            const float d = -8.0f * std::exp(-((x + 9) * (x + 9) + (y - 6) * (y - 6)) / 200.0f);
            p.Werte = {d, 30.0f + d, 105.0f};
            p.Stufen = {AbweichungNachGraustufe(d), 1, 1};
            p.Wahrscheinlichkeit = d < -6 ? -99.9f : 0.0f;
        }
    *bild.Punktanzahl() = n;
    bild.TextAusgabe()->Text = "Mean defect 3.1 dB\nLoss variance 6.4 dB2";
    bild.TextAusgabe()->Schrifthoehe = 5.0f;
    // Over the 21 entries the lower limit falls from 1 to -6 and the upper from 4 to 0, so the
    // band never closes or crosses.
    for (int j = 0; j < 21; ++j) {
        bild.KurveUntergrenze()[j] = 1.0f - 0.35f * float(j);
        bild.KurveObergrenze()[j] = 4.0f - 0.2f * float(j);
    }
}

// The three selectors that Draw copies into a surface to choose what it shows.
struct Picture {
    int kind, subKind, type;
};
const Picture kPage[] = {{1, 1, 1},  {1, 2, 2}, {2, 2, 2},  {3, 2, 3}, {6, 2, 7},
                         {7, 0, 30}, {8, 2, 8}, {11, 0, 0}, {13, 0, 0}};

// The selectors must be in place before Zeichnen, which takes no arguments and works from the
// surface's own fields.
void Draw(VirtuelleFlaeche_klasse& s, const Picture& p)
{
    s.ZeichenArt = p.kind;
    s.ZeichenUnterArt = p.subKind;
    s.ObjektTyp = p.type;
    s.MassStabAktuell = 30;
    s.Zeichnen();
}

// Surfaces and exam data are prepared once outside the loop, so an iteration times the nine Draw
// calls alone.
void BM_ScreenPictures(benchmark::State& state)
{
    auto palette = Palette_class::CreateProgramPalette();
    std::vector<std::unique_ptr<VirtuelleFlaeche_klasse>> surfaces;
    for (std::size_t i = 0; i < std::size(kPage); ++i) {
        surfaces.push_back(std::make_unique<VirtuelleFlaeche_klasse>(nullptr, palette.get(), -1));
        surfaces.back()->GroesseAnpassen(QSize(400, 300));
        FillExam(surfaces.back()->Bild());
    }
    for (auto _ : state)
        for (std::size_t i = 0; i < std::size(kPage); ++i)
            Draw(*surfaces[i], kPage[i]);
}
BENCHMARK(BM_ScreenPictures)->Unit(benchmark::kMillisecond);

void BM_PrinterPage(benchmark::State& state)
{
    auto palette = Palette_class::CreateProgramPalette();
    VirtualDevice_class page(palette.get(), 4);
    page.GroesseSetzen(QSize(2000, 2800));
    for (auto _ : state) {
        page.GroesseSetzen(QSize(2000, 2800));
        for (std::size_t i = 0; i < std::size(kPage); ++i) {
            // Unlike in BM_ScreenPictures, a new surface is built and filled for each picture, so
            // allocation and FillExam count in the page time.
            VirtuelleFlaeche_klasse s(palette.get(), 4);
            s.AusgabeMedium = 2;
            s.fillColor = 0xFFFFFF;
            s.GroesseAnpassen(QSize(1000, 560));
            FillExam(s.Bild());
            Draw(s, kPage[i]);
            // Even entries go left, odd ones right, two to a row. The ninth picture (i = 8) starts
            // at y = 2240 and ends at 2800, exactly the page height.
            page.DeviceEinblenden(int(i % 2) * 1000, int(i / 2) * 560, s, 0);
        }
    }
}
BENCHMARK(BM_PrinterPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::QtLauf<QGuiApplication> lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    // Set before Abschliessen, the last call, whose result becomes the exit code.
    ProgrammDatumsformat = 1031;

    return lauf.Abschliessen();
}
