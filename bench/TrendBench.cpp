// The trend display and the printed pages of the displays.
//   - BM_Trend20: a trend of 20 yearly exams handed over, both update passes computed (all
//     exams, then the included ones) with the box plot and the point-wise trend map, the window
//     drawn offscreen. Target: under 200 ms.
//   - BM_PagesToPdf: the trend report (two pages), the series report of 6 exams (two pages) and
//     the right/left report (one page) composed at 300 dpi on A4 and printed into a PDF file
//     through the printing thread; the time per page is the counter "s/page". Target: under
//     1 s a page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "core/System.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/series/SeriesWindow.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/displays/ExamFixture.h"
#include "ui/ResourceManager.h"
#include "ui/ToolkitServices.h"

namespace {

// One exam a year from 2000 on. The returned vector owns the blocks, while Spalte hands out bare
// pointers into them, so it must outlive every use of those pointers.
std::vector<std::unique_ptr<GFRohBlock>> Jahre(int anzahl, int eye)
{
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    for (int i = 0; i < anzahl; ++i) {
        anzeigetest::ExamArt art;
        art.eye = eye;
        art.jahr = 2000 + i;
        bloecke.push_back(anzeigetest::Exam(art));
    }
    return bloecke;
}

// The display block of one eye: the exams in every second cell.
std::vector<const GFRohBlock*> Spalte(const std::vector<std::unique_ptr<GFRohBlock>>& bloecke)
{
    // Exam i lands in cell 2i + 1 and the cell before it is null: 20 exams give 40 cells. Odd
    // cells belong to eye 2, the eye both callers use.
    std::vector<const GFRohBlock*> records;
    for (const auto& b : bloecke) {
        records.push_back(nullptr);
        records.push_back(b.get());
    }
    return records;
}

// Brings a window of any of the three display types to a computed state before printing. The
// window is set up first, then the data and both flags are set, and the update comes last because
// it works on them.
template <class Fenster>
void Zeigen(Fenster& fenster, const std::vector<const GFRohBlock*>& records, int w, int h)
{
    fenster.resize(w, h);
    fenster.ErstesUpdate();
    fenster.ToolBarErzeugen();
    fenster.SetData(records);
    fenster.DatenGesetzt = 1;
    fenster.AktualisierenFlag = 1;
    fenster.AusgabeObjekteListeAktualisieren(-1);
}

void BM_Trend20(benchmark::State& state)
{
    // Held in a named variable on purpose: the pointers in records would dangle if the vector from
    // Jahre were a temporary.
    const auto bloecke = Jahre(20, 2);
    const auto records = Spalte(bloecke);
    TrendFenster_klasse fenster;
    fenster.resize(660, 476);
    fenster.ErstesUpdate();
    fenster.ToolBarErzeugen();
    // The same steps as in Zeigen, but with the window set up outside the loop, so only handing
    // over, computing and drawing are timed.
    for (auto _ : state) {
        fenster.SetData(records);
        fenster.DatenGesetzt = 1;
        fenster.AktualisierenFlag = 1;
        fenster.AusgabeObjekteListeAktualisieren(-1);
        fenster.AusgabeObjekteListeAktualisieren(50015);
        const QImage bild = fenster.grab().toImage();
        benchmark::DoNotOptimize(bild.constBits());
        // Runs after the picture is grabbed but still inside the loop, so its time counts too.
        fenster.ToolBarBefehl(50014);
    }
    if (fenster.AnzahlGesamt != 20)
        state.SkipWithError("the trend has not 20 exams");
}
BENCHMARK(BM_Trend20)->Unit(benchmark::kMillisecond);

// Lets the printing thread finish the document while this thread keeps processing events. Gives
// false after 120 seconds, so a stuck printer ends in a reported error instead of an endless run.
bool Warten(Printer_klasse& d)
{
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // All three must be clear: the thread may be idle for a moment while a job is still open or a
    // page is still queued.
    while (d.Beschaeftigt() || d.AuftragOffen() || d.WartendeSeiten() > 0) {
        if (std::chrono::steady_clock::now() > ende)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void BM_PagesToPdf(benchmark::State& state)
{
    const std::string ordner = std::string(System_klasse::DokumenteVerzeichnis().c_str()) + "bench-pdf";
    QDir().mkpath(platform::QtPath(ordner));
    Printer_klasse drucker;
    // The global points to a local object and is therefore set back to null before this function
    // returns.
    AktuellerDrucker = &drucker;
    // A reference, so the assignments below change the dialog's own settings, which the two calls
    // after them then take up.
    DruckerEinstellungen_klasse& e = drucker.DruckDialog().Einstellungen();
    e.druckerName.clear();
    e.pdfVerzeichnis = platform::QtPath(ordner);
    drucker.DruckDialog().DCNeuErzeugen(&e);
    drucker.EinstellungenUebernehmen(true);
    drucker.ThreadStarten();

    // Each exam vector is declared before the window that shows it, so it is destroyed after that
    // window.
    const auto trendExams = Jahre(10, 2);
    TrendFenster_klasse trend;
    Zeigen(trend, Spalte(trendExams), 660, 476);
    std::vector<std::unique_ptr<GFRohBlock>> serienExams;
    for (int i = 0; i < 6; ++i) {
        anzeigetest::ExamArt art;
        art.eye = 1;
        art.tag = 1 + i;
        serienExams.push_back(anzeigetest::Exam(art));
    }
    SerieFenster_klasse serie;
    std::vector<const GFRohBlock*> serienBlock;
    // The mirror image of Spalte: these exams are of eye 1 and take the even cells, with null
    // after each.
    for (const auto& b : serienExams) {
        serienBlock.push_back(b.get());
        serienBlock.push_back(nullptr);
    }
    Zeigen(serie, serienBlock, 240, 476);
    const auto paar = std::vector<std::unique_ptr<GFRohBlock>>();
    std::vector<std::unique_ptr<GFRohBlock>> paarExams;
    paarExams.push_back(anzeigetest::Exam({.eye = 1}));
    paarExams.push_back(anzeigetest::Exam({.eye = 2}));
    RechtsLinksFenster_klasse rechtsLinks;
    Zeigen(rechtsLinks, {paarExams[0].get(), paarExams[1].get()}, 660, 476);

    const String_class programm = System_klasse::ApplikationVerzeichnis();
    int seiten = 0;
    for (auto _ : state) {
        drucker.DokumentBeginnen("Bench");
        trend.PrintEineSeite(programm + "TREND_PE.PPR");
        serie.PrintEineSeite(programm + "SERIE_PE.PPR");
        rechtsLinks.PrintEineSeite(programm + "ODOS_PE.PPR");
        drucker.DokumentAbschliessen();
        if (!Warten(drucker))
            state.SkipWithError("the printer did not finish");
        // A fixed figure, 2 + 2 + 1 pages for the three reports, not asked of the printer. It has
        // to be adjusted when a report changes its length, or the counter is off.
        seiten += 5;
        QDir d(platform::QtPath(ordner));
        // The files of this round are removed so that they do not pile up; the deletion is part of
        // the timed loop.
        for (const QString& name : d.entryList(QDir::Files))
            d.remove(name);
    }
    // The rate alone would be pages per second and kInvert turns it round: 15 pages in 6 seconds
    // are 2.5 a second, shown as 0.4.
    state.counters["s/page"] =
        benchmark::Counter(seiten, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The thread is stopped while the printer object and the windows still exist.
    drucker.ThreadStoppen(true);
    AktuellerDrucker = nullptr;
}
BENCHMARK(BM_PagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(benchrahmen::Durchlaeufe(3));

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::QtLauf<QApplication> lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    InstallToolkitServices();
    // Language and options are loaded before the run because the windows are created inside the
    // benchmarks.
    ResourceManager_klasse sprache;
    sprache.LoadLanguageLibrary(0x409, "", 0);
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Setzen();
    // The result is kept so that the language library can be released after the run and before
    // returning.
    const int ergebnis = lauf.Abschliessen();
    sprache.FreeLanguageLibrary(1);
    return ergebnis;
}
