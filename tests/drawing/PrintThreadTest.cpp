// The printing thread under load. Built with -fsanitize=thread by scripts/tsan-print.sh.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <random>
#include <thread>

#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/support/TestEnv.h"
#include "ui/VirtualDeviceView.h"

namespace {

// A surface with no device behind it: it just fills the base class's section image, which is the
// picture the printer puts on the page.
class Fleck : public VirtualDeviceView_class {
public:
    explicit Fleck(QRgb farbe)
    {
        sectionImage_ = QImage(16, 16, QImage::Format_RGB32);
        sectionImage_.fill(farbe);
    }
};

// At 72 dpi one point is one pixel, so the page is 60 by 80 pixels and costs little to print. The
// report box has to be labelled and checked, or Einrichten would ask again and need a second
// answer. The helper returns void because ASSERT_TRUE leaves it with a plain return.
void KleineSeite(Printer_klasse& drucker, const std::string& ordner)
{
    DruckerEinstellungen_klasse e;
    e.pdfVerzeichnis = platform::QtPath(ordner);
    e.aufloesungX = e.aufloesungY = 72;
    // ExactMatch keeps Qt from replacing the odd size with a similar standard one.
    e.layout = QPageLayout(QPageSize(QSizeF(60, 80), QPageSize::Point, {}, QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    drucker.DruckDialog().Einstellungen() = e;
    drucker.DruckDialog().OptionsTextSetzen(2001, "Report");
    drucker.DruckDialog().OptionsZustandSetzen(2001, 1);
    testenv::Dialogs().Answer(1);
    ASSERT_TRUE(drucker.Einrichten(false));
}

// Gives false once the time is up, so a stuck thread fails the test instead of blocking it. Events
// are processed between the checks, so that calls queued to this thread can run while it waits.
bool Warten(Printer_class& drucker, int sekunden)
{
    QElapsedTimer uhr;
    uhr.start();
    while (drucker.Beschaeftigt() || drucker.WartendeSeiten() > 0) {
        if (uhr.elapsed() > sekunden * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more round for events posted just before the printer became idle.
    QCoreApplication::processEvents();
    return true;
}

int PdfSeiten(const QString& pfad)
{
    QProcess info;
    info.start("pdfinfo", {pfad});
    // Also false when pdfinfo could not be started, so a missing tool shows as -1 pages.
    if (!info.waitForFinished(30000))
        return -1;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const int pos = text.indexOf("Pages:");
    // The 6 skips "Pages:"; what follows is trimmed and cut at the first line end, so "Pages:
    // 5\nEncrypted: no" gives 5.
    return pos < 0 ? -1 : text.mid(pos + 6).trimmed().section('\n', 0, 0).toInt();
}

TEST(PrintThread, ManyJobsPrintEveryPageWithBoundedWaitingPages)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    const std::string ordner = testenv::FreshDir("stress");
    Printer_klasse drucker;
    KleineSeite(drucker, ordner);
    ASSERT_TRUE(drucker.ThreadStarten());
    // The fixed seed repeats the same pauses of 0 to 400 microseconds on each run; how the threads
    // interleave can still vary.
    std::mt19937 zufall(4711);
    std::uniform_int_distribution<int> pause(0, 400);
    const Fleck fleck(qRgb(0, 0, 255));
    int meisteWartende = 0;
    for (int job = 0; job < 100; ++job) {
        ASSERT_TRUE(drucker.DokumentBeginnen("Job"));
        for (int seite = 0; seite < 5; ++seite) {
            ASSERT_TRUE(drucker.SeiteAnlegen(nullptr));
            // The patch stays on the page: x goes up to 20 and y up to 59, so its 16 pixels end at
            // 36 of 60 and 75 of 80.
            drucker.FlaecheAusgeben(seite * 5, job % 60, &fleck);
            std::this_thread::sleep_for(std::chrono::microseconds(pause(zufall)));
            drucker.Seitenvorschub();
            // Sampled right after the form feed, when a page has just been handed over and the
            // queue is at its fullest for this thread.
            meisteWartende = std::max(meisteWartende, drucker.WartendeSeiten());
        }
        drucker.DokumentAbschliessen();
    }
    ASSERT_TRUE(Warten(drucker, 120));
    EXPECT_LE(meisteWartende, Printer_class::kMaxWartendeSeiten);

    const QStringList dateien = QDir(platform::QtPath(ordner)).entryList(QDir::Files);
    // All jobs have the same title, so 100 files also show that no job overwrote an earlier one.
    ASSERT_EQ(dateien.size(), 100) << dateien.join(' ').toStdString();
    // Every file holds five page objects; pdfinfo confirms it for the first and the last.
    for (const QString& datei : dateien) {
        QFile pdf(platform::QtPath(ordner) + "/" + datei);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray inhalt = pdf.readAll();
        // The character after the name matters: without it the page tree's "/Type /Pages" would be
        // counted as well.
        EXPECT_EQ(
            inhalt.count("/Type /Page\n") + inhalt.count("/Type /Page\r") + inhalt.count("/Type /Page "), 5)
            << datei.toStdString();
    }
    for (const QString& datei : {dateien.first(), dateien.last()})
        EXPECT_EQ(PdfSeiten(platform::QtPath(ordner) + "/" + datei), 5) << datei.toStdString();
}

TEST(PrintThread, AStopReturnsPromptlyAndAbandonsWhatIsNotPrinted)
{
    const std::string ordner = testenv::FreshDir("stop");
    {
        // The inner block destroys the printer before the folder is looked at, as the check
        // concerns what is left after that.
        Printer_klasse drucker;
        KleineSeite(drucker, ordner);
        ASSERT_TRUE(drucker.ThreadStarten());
        ASSERT_TRUE(drucker.DokumentBeginnen("Unfinished"));
        for (int seite = 0; seite < 2; ++seite) {
            ASSERT_TRUE(drucker.SeiteAnlegen(nullptr));
            drucker.Seitenvorschub();
        }
        const auto start = std::chrono::steady_clock::now();
        drucker.ThreadStoppen(true);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // A stopped thread starts again and takes the work up.
        ASSERT_TRUE(drucker.ThreadStarten());
        // No new DokumentBeginnen is needed: the job stays open across the stop.
        ASSERT_TRUE(drucker.SeiteAnlegen(nullptr));
        drucker.Seitenvorschub();
        // The printer goes away with the job still open.
    }
    EXPECT_TRUE(QDir(platform::QtPath(ordner)).entryList(QDir::Files).isEmpty())
        << "an abandoned document leaves no file";

    // A stop with no thread does not wait; a stop twice is harmless.
    Printer_klasse ohne;
    ohne.ThreadStoppen(true);
    ohne.ThreadStoppen(true);
}

}  // namespace
