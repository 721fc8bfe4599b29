// The data and list side of a series display of 40 exams (20 per eye): the selection sorted
// into the series raster with its series block and titles, and the exam picture list box
// built and drawn offscreen with all 40 pictures in view. The series display window with the
// pictures' own computation is timed in SeriesWindowBench.cpp, part of the same program.
//
// Run a Release build: QT_QPA_PLATFORM=offscreen bench_series
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "displays/base/PictureListBox.h"
#include "displays/base/PictureListOwner.h"
#include "displays/manager/DisplayManager.h"
#include "platform/Locale.h"
#include "tests/displays/ExamBlocks.h"
#include "ui/Controls.h"

namespace {

std::vector<Untersuchung> VierzigUntersuchungen()
{
    std::vector<Untersuchung> liste;
    for (int i = 0; i < 40; ++i) {
        Untersuchung u;
        u.auge = i % 2 ? 'D' : 'S';
        u.tag = 1 + (i / 2) % 28;
        u.monat = 1 + i / 56;
        u.jahr = 2000 + i / 2;
        liste.push_back(u);
    }
    return liste;
}

void BM_SeriesRaster(benchmark::State& state)
{
    const Auswahl auswahl(VierzigUntersuchungen());
    DisplayManager_klasse manager;
    for (auto _ : state) {
        manager.Initialisieren(auswahl.Daten(), nullptr);
        manager.SerieSelektionAufbauen();
        benchmark::DoNotOptimize(manager.DisplayBlock().data());
    }
}
BENCHMARK(BM_SeriesRaster)->Unit(benchmark::kMicrosecond);

struct Form : QWidget, BildListenBesitzer_klasse {
    Form()
    {
        resize(220, 2000);
        box = new AusgabeListbox_klasse(this);
        box->setGeometry(0, 0, 200, 2000);
        balken = new ScrollBar_class(Qt::Vertical, this);
        balken->setGeometry(200, 0, 20, 2000);
        referenz.Rechts = 200;
        referenz.Unten = 2000;
        referenz.Berechnen();
    }
    QWidget* Formular() override { return this; }
    ScrollBar_class* ScrollBalken(int art) override { return art == 2 ? balken : nullptr; }
    Rechteck_klasse Referenzrechteck() override { return referenz; }
    AusgabeListbox_klasse* box = nullptr;
    ScrollBar_class* balken = nullptr;
    Rechteck_klasse referenz;
};

void BM_SeriesListDrawn(benchmark::State& state)
{
    Form form;
    Table_class ausgabe;
    for (auto _ : state) {
        Table_class exams;
        for (int k = 0; k < 40; ++k) {
            void* kein = nullptr;
            exams.Add(k, kein);
        }
        form.box->Terminieren(&ausgabe);
        form.box->Initialisieren(exams, &ausgabe, nullptr, 0);
        form.box->GeometrieSetzen(&form, form.referenz, 0);
        benchmark::DoNotOptimize(form.box->grab());
    }
    form.box->Terminieren(&ausgabe);
}
BENCHMARK(BM_SeriesListDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const std::string wurzel = benchrahmen::Beginnen(argc, argv);
    if (wurzel.empty())
        return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    DialogScript dialoge;
    DialogScript::Install(&dialoge);
    ProgrammDatumsformat = 1031;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int ergebnis = benchrahmen::DialogeMelden(dialoge);
    benchrahmen::Beenden(wurzel);
    return ergebnis;
}
