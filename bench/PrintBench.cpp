// Printing one full A4 page at 300 dpi into a PDF file through the printing thread: the page
// (2480 x 3508 pixels, 16 colours) composed of eight drawn surfaces of 800 x 800 pixels, then
// handed to the thread, which writes it; timed from the start of the document to the complete
// file.
//
// Run a Release build: QT_QPA_PLATFORM=offscreen bench_print
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <chrono>
#include <filesystem>
#include <thread>

#include "bench/BenchMain.h"
#include "drawing/print/PrinterObject.h"
#include "ui/DialogScript.h"
#include "ui/VirtualDeviceView.h"

namespace {

// Set by main before the benchmarks run, because a benchmark function receives only its state and
// no folder.
std::string gOrdner;

// The picture is recorded and rendered once in the constructor, so the timed loop meets a finished
// image and measures composing and printing, not the drawing of ellipses.
class Flaeche : public VirtualDeviceView_class {
public:
    explicit Flaeche(int n)
    {
        QPicture bild;
        QPainter maler(&bild);
        // The radius shrinks from 390 to 39 (390 - 39 * 9), so it stays positive and each ellipse
        // leaves a ring of the one before it. The hue depends on n too, which makes the eight
        // surfaces differ.
        for (int i = 0; i < 40; ++i) {
            maler.setPen(QPen(QColor::fromHsv((i * 37 + n * 11) % 360, 255, 200), 3));
            maler.setBrush(QColor::fromHsv((i * 53 + n * 7) % 360, 180, 255));
            maler.drawEllipse(QPoint(400, 400), 390 - i * 9, 390 - i * 9);
        }
        maler.drawText(QRect(0, 0, 800, 60), Qt::AlignCenter, QStringLiteral("Field %1").arg(n));
        // Recording has to end before the picture is replayed into the image below.
        maler.end();
        sectionImage_ = QImage(800, 800, QImage::Format_RGB32);
        sectionImage_.fill(Qt::white);
        QPainter auf(&sectionImage_);
        bild.play(&auf);
    }
};

void SeiteDrucken(benchmark::State& state)
{
    Printer_klasse drucker;
    DruckerEinstellungen_klasse e;
    e.pdfVerzeichnis = QString::fromStdString(gOrdner);
    e.aufloesungX = e.aufloesungY = kPdfAufloesung;
    drucker.DruckDialog().Einstellungen() = e;
    drucker.DruckDialog().OptionsTextSetzen(2001, "Report");
    drucker.DruckDialog().OptionsZustandSetzen(2001, 1);
    DialogScript::Installed()->Answer(1);
    if (!drucker.Einrichten(false) || !drucker.ThreadStarten()) {
        state.SkipWithError("no printer");
        return;
    }
    std::vector<std::unique_ptr<Flaeche>> flaechen;
    for (int n = 0; n < 8; ++n)
        flaechen.push_back(std::make_unique<Flaeche>(n));
    for (auto _ : state) {
        drucker.DokumentBeginnen("Bench");
        drucker.SeiteAnlegen(nullptr);
        // Two columns at x = 100 and 1300, four rows at y = 100, 950, 1800 and 2650. The last
        // surface ends at 2100 x 3450, inside the page.
        for (int n = 0; n < 8; ++n)
            drucker.FlaecheAusgeben(100 + (n % 2) * 1200, 100 + (n / 2) * 850,
                                    flaechen[static_cast<std::size_t>(n)].get());
        drucker.Seitenvorschub();
        drucker.DokumentAbschliessen();
        // The thread works on after the document is closed. Events are processed here because this
        // loop keeps the main thread from its own event loop.
        while (drucker.Beschaeftigt() || drucker.WartendeSeiten() > 0) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time is needed: the writing happens on another thread while this one mostly sleeps, and its
// CPU time would leave that work out.
BENCHMARK(SeiteDrucken)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchrahmen::Durchlaeufe(5))
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::Lauf lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    gOrdner = lauf.wurzel;
    // The last argument 0 keeps a platform already chosen in the environment. Qt reads the
    // variable when the application object is built, so it must be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchrahmen::Beenden(gOrdner);
    return 0;
}
