/*
 * Checks the printer object from its set-up to the finished PDF. Einrichten takes over the
 * settings, with the dialog scripted or skipped, and fixes the page area on which the unit
 * conversions rest. Printing then needs a fixed order: ThreadStarten, DokumentBeginnen, and for
 * each page SeiteAnlegen, drawing and Seitenvorschub, with DokumentAbschliessen at the end. The
 * pages are printed while the test runs the event loop, and the PDF is then rendered back to
 * pixels and compared with the page as composed. The last test ties a surface's colour setting to
 * the printer it draws for.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinterInfo>
#include <QProcess>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "core/System.h"
#include "drawing/Surface.h"
#include "drawing/VirtualDevice.h"
#include "drawing/print/PrintPage.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/drawing/SurfaceFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/VirtualDeviceView.h"

namespace {

// A drawing surface stand-in: a picture recorded with QPainter and played into the surface's
// section image, as the off-screen devices will hand theirs over.
class BildFlaeche : public VirtualDeviceView_class {
public:
    // The rectangle lies 10 pixels inside the edges, and a black diagonal runs from the top left
    // to the bottom right corner. Tests that sample a colour have to choose a point off that
    // diagonal and inside the border.
    BildFlaeche(QSize groesse, QColor farbe)
    {
        QPicture bild;
        QPainter maler(&bild);
        maler.setPen(QPen(Qt::black, 4));
        maler.setBrush(farbe);
        maler.drawRect(10, 10, groesse.width() - 20, groesse.height() - 20);
        maler.drawLine(0, 0, groesse.width() - 1, groesse.height() - 1);
        // Recording has to end before the picture can be played.
        maler.end();
        sectionImage_ = QImage(groesse, QImage::Format_RGB32);
        // A new QImage holds undefined pixels. White is also neutral when pictures are combined by
        // AND, so the margin of one picture leaves what is below it unchanged.
        sectionImage_.fill(Qt::white);
        QPainter auf(&sectionImage_);
        bild.play(&auf);
    }
};

// Waits (running the GUI's events) until the printer has no document in progress.
bool WartenBisFertig(Printer_class& drucker, int sekunden = 30)
{
    QElapsedTimer uhr;
    uhr.start();
    // AuftragOffen is waited for too, so call this after DokumentAbschliessen. It gives false when
    // the time runs out.
    while (drucker.Beschaeftigt() || drucker.AuftragOffen() || drucker.WartendeSeiten() > 0) {
        if (uhr.elapsed() > sekunden * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QCoreApplication::processEvents();
    return true;
}

// Runs a command line tool and gives its standard output. The result is empty if the tool does not
// start or takes over 60 seconds; the exit code and the error output are not looked at, so callers
// notice a failure by the missing result.
std::string Ausgabe(const QString& programm, const QStringList& argumente)
{
    QProcess prozess;
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(60000))
        return {};
    return prozess.readAllStandardOutput().toStdString();
}

int PdfSeiten(const std::string& pfad)
{
    const std::string info = Ausgabe("pdfinfo", {platform::QtPath(pfad)});
    const auto pos = info.find("Pages:");
    // atoi skips the blanks after "Pages:" and stops at the line end. Without that word the result
    // is -1, which no expected page count matches.
    return pos == std::string::npos ? -1 : std::atoi(info.c_str() + pos + 6);
}

// Settings of a PDF "printer" with a page of the given size in device pixels at `dpi`.
DruckerEinstellungen_klasse PdfSeite(const std::string& ordner, QSize pixel, int dpi, bool quer = false)
{
    // The size goes to Qt in points, 72 to the inch: 4800 pixels at 600 dpi are 576 points and
    // 6800 are 816. The factor 72.0 keeps the division from being cut to whole numbers.
    DruckerEinstellungen_klasse e;
    e.pdfVerzeichnis = platform::QtPath(ordner);
    e.aufloesungX = e.aufloesungY = dpi;
    // `pixel` is the portrait sheet; landscape turns it.
    const QSizeF punkte(pixel.width() * 72.0 / dpi, pixel.height() * 72.0 / dpi);
    // With zero margins the printable area is the whole sheet, and ExactMatch keeps Qt from
    // choosing a similar standard size, so the pixel sizes in the tests hold exactly.
    e.layout = QPageLayout(QPageSize(punkte, QPageSize::Point, {}, QPageSize::ExactMatch),
                           quer ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    return e;
}

// Runs Einrichten through the scripted dialog with the given settings and report 1 chosen.
void Einrichten(Printer_klasse& drucker, const DruckerEinstellungen_klasse& e)
{
    // The settings are put in before the dialog runs, and the scripted OK confirms them. Box 2001
    // needs its label and its check mark, because OK with no report chosen makes the member
    // function ask again.
    drucker.DruckDialog().Einstellungen() = e;
    drucker.DruckDialog().OptionsTextSetzen(2001, "Report");
    drucker.DruckDialog().OptionsZustandSetzen(2001, 1);
    testenv::Dialogs().Answer(1);
    ASSERT_TRUE(drucker.Einrichten(false));
}

TEST(Printer, ThousandthsOfThePageAreaBecomeDevicePixels)
{
    // Results are rounded to the nearest pixel: 1 thousandth of 4800 is 4.8 and gives 5, -1 gives
    // -5, and 3 thousandths (14.4) give 14. Values outside 0 to 1000 are allowed, so 1001 of 6800
    // gives 6807. Products beyond 32 bits stop at the limits instead of wrapping round.
    struct Case {
        bool quer;
        int x, y, dx, dy;
        QPoint punkt;
        QSize groesse;
    } cases[] = {
        {false, 500, 1000, 1, 1000, {2400, 6800}, {5, 6800}},
        {false, -1, 0, 0, 1, {-5, 0}, {0, 7}},
        {false, 1000, 1001, 3, 3, {4800, 6807}, {14, 20}},
        {true, 1000, 500, 1000, 1000, {3394, 2400}, {3394, 4800}},
        {true, 0, 0, 1, 1, {0, 0}, {3, 5}},
        {false, INT32_MAX, INT32_MIN, INT32_MAX, 0, {INT32_MAX, INT32_MIN}, {INT32_MAX, 0}},
    };
    for (const auto& c : cases) {
        Printer_klasse drucker;
        Einrichten(drucker, PdfSeite(testenv::TempRoot(), QSize(4800, 6800), 600, c.quer));
        EXPECT_EQ(drucker.SeitenGroesse(), c.quer ? QSize(6800, 4800) : QSize(4800, 6800));
        // In landscape the area is narrower than the sheet, 3394 of 6800 pixels at full height.
        // Thousandths in x count against that area, so 1000 gives 3394 and not 6800.
        EXPECT_EQ(drucker.Seitenbereich(), c.quer ? QSize(3394, 4800) : QSize(4800, 6800));
        EXPECT_EQ(drucker.StreckenAufSeite(), c.quer ? 0 : 1);
        QPoint punkt(c.x, c.y);
        QSize groesse(c.dx, c.dy);
        drucker.TausendstelInPixelPunkt(punkt);
        drucker.TausendstelInPixelGroesse(groesse);
        EXPECT_EQ(punkt, c.punkt) << c.x << "," << c.y << (c.quer ? " landscape" : "");
        EXPECT_EQ(groesse, c.groesse) << c.dx << "," << c.dy << (c.quer ? " landscape" : "");
    }
}

TEST(Printer, LandscapeNoLongerSticksToTheNextPortraitSetUp)
{
    Printer_klasse drucker;
    Einrichten(drucker, PdfSeite(testenv::TempRoot(), QSize(4800, 6800), 600, true));
    EXPECT_EQ(drucker.StreckenAufSeite(), 0);
    // The same printer object is set up twice on purpose; a fresh one would not show a state left
    // over from landscape.
    Einrichten(drucker, PdfSeite(testenv::TempRoot(), QSize(4800, 6800), 600, false));
    EXPECT_EQ(drucker.StreckenAufSeite(), 1);
    EXPECT_EQ(drucker.Seitenbereich(), QSize(4800, 6800));
}

TEST(Printer, PointsBecomeDeviceUnitsAtTheDeviceResolution)
{
    // Points times dpi divided by 72, with the fraction cut off and not rounded as for
    // thousandths: 10 points at 300 dpi are 41.67 and give 41, 12 points give exactly 50. At 75
    // dpi 10.4 becomes 10.
    struct Case {
        int dpi;
        QSize punkte, einheiten;
    } cases[] = {
        {600, {10, 10}, {83, 83}},
        {300, {10, 12}, {41, 50}},
        {75, {10, 10}, {10, 10}},
        {72, {10, 10}, {10, 10}},
    };
    for (const auto& c : cases) {
        Printer_klasse drucker;
        Einrichten(drucker, PdfSeite(testenv::TempRoot(), QSize(800, 1000), c.dpi));
        QSize groesse = c.punkte;
        drucker.PunkteInGeraeteEinheiten(groesse);
        EXPECT_EQ(groesse, c.einheiten) << c.dpi;
    }
}

TEST(Printer, NoReportChosenAsksAgainUntilOneIsOrTheChoiceIsCancelled)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 573);
    Printer_klasse drucker;
    drucker.DruckDialog().Einstellungen() = PdfSeite(testenv::TempRoot(), QSize(800, 1000), 300);
    // The box has a label but no check mark, so a report is on offer and none is chosen.
    drucker.DruckDialog().OptionsTextSetzen(2001, "Report");
    testenv::Dialogs().Answer(1);  // OK with no report
    testenv::Dialogs().Answer(2);  // the dialog again (after the notice), cancelled
    EXPECT_FALSE(drucker.Einrichten(false));
    int hinweise = 0;
    // Counts notice 573: it has to come once, after the OK and before the dialog opens again.
    for (const auto& r : testenv::Dialogs().Shown())
        hinweise += r.textId == 573;
    EXPECT_EQ(hinweise, 1);
}

TEST(Printer, PagesPrintToPdfAsTheyWereComposed)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    testenv::Dialogs().Allow(DialogRequest::Kind::SystemModal);
    const std::string ordner = testenv::FreshDir("pdf");
    Printer_klasse drucker;
    Einrichten(drucker, PdfSeite(ordner, QSize(1200, 1650), 150));  // 8 x 11 inches at 150 dpi
    ASSERT_TRUE(drucker.ThreadStarten());
    // SeiteAnlegen depends on an open job, not just on the running thread.
    EXPECT_FALSE(drucker.SeiteAnlegen(nullptr));  // no job yet

    ASSERT_TRUE(drucker.DokumentBeginnen("Single field"));
    EXPECT_FALSE(drucker.DokumentBeginnen("Second")) << "a job is open";
    std::vector<QImage> erwartet;
    const BildFlaeche rot(QSize(400, 300), QColor(255, 0, 0));
    const BildFlaeche gruen(QSize(300, 300), QColor(0, 255, 0));
    for (int seite = 0; seite < 2; ++seite) {
        ASSERT_TRUE(drucker.SeiteAnlegen(nullptr));
        drucker.FlaecheAusgeben(100, 100 + seite * 200, &rot);
        // On the first page red covers x 100 to 500 and y 100 to 400, green x 300 to 600 and y 250
        // to 550, so they share x 300 to 500 and y 250 to 400.
        drucker.FlaecheAusgeben(300, 250 + seite * 200, &gruen);  // overlaps: AND of both
        // The copy has to be taken before the form feed, which ends the current page and hands it
        // over for printing.
        erwartet.push_back(drucker.AktuelleSeite()->SectionImage().convertToFormat(QImage::Format_RGB32));
        drucker.Seitenvorschub();
    }
    // A script ending in a form feed: the closing form feed completes an empty last page.
    ASSERT_TRUE(drucker.SeiteAnlegen(nullptr));
    erwartet.push_back(drucker.AktuelleSeite()->SectionImage().convertToFormat(QImage::Format_RGB32));
    drucker.Seitenvorschub();
    // Cleared so that the count below covers just the message from the next call.
    testenv::Dialogs().ClearShown();
    drucker.FlaecheAusgeben(0, 0, &rot);  // after a form feed: no page to draw on
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "Error: Printer has no virtual device area specified\n");
    drucker.DokumentAbschliessen();
    ASSERT_TRUE(WartenBisFertig(drucker));

    const std::string pdf = ordner + "/Single field.pdf";
    ASSERT_EQ(PdfSeiten(pdf), 3);
    // This count has to come before pdftoppm, which writes its PNG files into the same folder.
    EXPECT_EQ(QDir(platform::QtPath(ordner)).entryList(QDir::Files).size(), 1) << "no temporary file left";
    // Rendering at the 150 dpi of the printer gives one picture pixel per device pixel, so both
    // images can be compared point by point.
    Ausgabe("pdftoppm", {"-r", "150", "-png", platform::QtPath(pdf), platform::QtPath(ordner + "/p")});
    for (int i = 0; i < 3; ++i) {
        const QImage gedruckt = QImage(platform::QtPath(ordner + "/p-" + std::to_string(i + 1) + ".png"))
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(gedruckt.size(), erwartet[static_cast<std::size_t>(i)].size()) << "page " << i + 1;
        // A pixel counts as different when one channel is off by more than 60, which lets slightly
        // changed edges pass. Fewer than one pixel in 200 may differ: 9900 of the 1,980,000 on a
        // page of 1200 by 1650.
        int abweichend = 0;
        for (int y = 0; y < gedruckt.height(); ++y)
            for (int x = 0; x < gedruckt.width(); ++x) {
                const QRgb a = gedruckt.pixel(x, y), b = erwartet[static_cast<std::size_t>(i)].pixel(x, y);
                abweichend += std::abs(qRed(a) - qRed(b)) > 60 || std::abs(qGreen(a) - qGreen(b)) > 60 ||
                              std::abs(qBlue(a) - qBlue(b)) > 60;
            }
        EXPECT_LT(abweichend, gedruckt.width() * gedruckt.height() / 200) << "page " << i + 1;
    }
    // The overlap of red and green is black on the page (AND), white stays white.
    EXPECT_EQ(erwartet[0].pixel(350, 300), qRgb(0, 0, 0));
    EXPECT_EQ(erwartet[0].pixel(1000, 1500), qRgb(255, 255, 255));
}

// A printed page keeps the colours the surfaces drew in (the program palette's, not a
// 16-colour table's nearest), carries the texts drawn on it, and a page the caller supplies
// takes the pictures and texts as the printer's own does.
TEST(Printer, PagesKeepThePaletteColoursAndCarryTexts)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    testenv::Dialogs().Allow(DialogRequest::Kind::SystemModal);
    const std::string ordner = testenv::FreshDir("pdf-farben");
    Printer_klasse drucker;
    // At 72 dpi a point equals a pixel, so the coordinates used for drawing also hold in the pages
    // rendered below.
    Einrichten(drucker, PdfSeite(ordner, QSize(600, 800), 72));
    ASSERT_TRUE(drucker.ThreadStarten());
    ASSERT_TRUE(drucker.DokumentBeginnen("Colours"));
    ASSERT_TRUE(drucker.SeiteAnlegen(nullptr));
    const QRgb farben[] = {qRgb(184, 96, 0), qRgb(0, 0, 184), qRgb(0, 160, 0), qRgb(192, 0, 128)};
    for (int i = 0; i < 4; ++i) {
        const BildFlaeche feld(QSize(100, 100), QColor(farben[i]));
        drucker.FlaecheAusgeben(50 + 120 * i, 50, &feld);
    }
    Font_class schrift("Arial");
    schrift.SetSize(QSize(0, 24));
    drucker.TextAusgeben(QPoint(50, 300), "Printed text line", &schrift);
    // Taken before the form feed, so this checks the colours on the page itself; the same points
    // are checked again after the way through the PDF.
    const QImage papier = drucker.AktuelleSeite()->SectionImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(papier.pixel(120 + 120 * i, 80), farben[i]) << i;  // off the picture's diagonal
    drucker.Seitenvorschub();

    // A page of the caller's: an off-screen device in the program palette.
    auto palette = Palette_class::CreateProgramPalette();
    auto* eigene = new VirtualDevice_class(palette.get(), 8);
    // The caller's page gets the size of the sheet, so the same coordinates can be used as on the
    // printer's own page.
    eigene->GroesseSetzen(drucker.SeitenGroesse());
    ASSERT_TRUE(drucker.SeiteAnlegen(eigene));
    VirtualDevice_class feld(palette.get(), 8);
    feld.GroesseSetzen(QSize(100, 100));
    {
        Brush_class pinsel;
        // Red is in the lowest byte: B8 is 184, 60 is 96 and the top byte 0, which is farben[0].
        pinsel.CreateSolid(0x0060B8);  // (184, 96, 0)
        feld.brush = &pinsel;
        feld.RechteckFuellen(QRect(0, 0, 100, 100));
        // The device holds a plain pointer to the brush, so it is reset before the brush goes out
        // of scope.
        feld.brush = nullptr;
    }
    drucker.FlaecheAusgeben(50, 50, &feld);
    drucker.TextAusgeben(QPoint(50, 300), "Second page text", &schrift);
    testenv::Dialogs().ClearShown();
    // This surface has a section image but no drawing device. The printer's own page took such
    // pictures above; the caller's device page refuses them with a message.
    const BildFlaeche fremd(QSize(10, 10), Qt::red);
    drucker.FlaecheAusgeben(0, 0, &fremd);  // no device: reported, not silently dropped
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "Error: The printer page cannot take this picture\n");
    drucker.Seitenvorschub();
    drucker.DokumentAbschliessen();
    ASSERT_TRUE(WartenBisFertig(drucker));

    const std::string pdf = ordner + "/Colours.pdf";
    ASSERT_EQ(PdfSeiten(pdf), 2);
    // 72 dpi again, so a point drawn at (x, y) is found at (x, y) in the PNG.
    Ausgabe("pdftoppm", {"-r", "72", "-png", platform::QtPath(pdf), platform::QtPath(ordner + "/p")});
    const QImage seite1 = QImage(platform::QtPath(ordner + "/p-1.png")).convertToFormat(QImage::Format_RGB32);
    const QImage seite2 = QImage(platform::QtPath(ordner + "/p-2.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(seite1.isNull());
    ASSERT_FALSE(seite2.isNull());
    // The PDF road may round a channel by one.
    auto nahe = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
               std::abs(qBlue(a) - qBlue(b)) <= 1;
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nahe(seite1.pixel(120 + 120 * i, 80), farben[i])) << i;
    // The filled square covers 50 to 150 in both directions, so (100, 100) is its middle.
    EXPECT_TRUE(nahe(seite2.pixel(100, 100), farben[0]));
    EXPECT_EQ(seite1.pixel(550, 700), qRgb(255, 255, 255));
    // The page is a picture, so its texts are pixels, not PDF text: the rows of the line hold
    // black ones.
    for (const QImage* bild : {&seite1, &seite2}) {
        // Counts pure black in the rows 300 to 329, where the text starts at y 300 with a font
        // size of 24. The coloured fields end at y 150 and cannot add to the count.
        int schwarz = 0;
        for (int y = 300; y < 330; ++y)
            for (int x = 50; x < 300; ++x)
                schwarz += bild->pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_GT(schwarz, 50);
    }
}

TEST(Printer, AnUnwritablePdfFolderIsReportedOnceAndLeavesNoFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55014);
    // The folder under the fresh one is not created, neither here nor by the printer, as the last
    // check confirms.
    const std::string ordner = testenv::FreshDir("locked") + "/missing/deeper";
    Printer_klasse drucker;
    Einrichten(drucker, PdfSeite(ordner, QSize(200, 280), 72));
    ASSERT_TRUE(drucker.ThreadStarten());
    testenv::Dialogs().ClearShown();
    // DokumentBeginnen gives true even though the document cannot start. The failure shows in the
    // warning, in Beschaeftigt and in SeiteAnlegen, so a caller can run through its usual sequence
    // of calls.
    ASSERT_TRUE(drucker.DokumentBeginnen("Report"));
    EXPECT_FALSE(drucker.Beschaeftigt());
    EXPECT_FALSE(drucker.SeiteAnlegen(nullptr)) << "a document that did not start records no pages";
    const BildFlaeche flaeche(QSize(50, 50), Qt::blue);
    // With no page, drawing would normally bring up the system-modal error. Here it has to stay
    // silent: both kinds are counted below and the sum is one.
    drucker.FlaecheAusgeben(0, 0, &flaeche);
    drucker.Seitenvorschub();
    drucker.DokumentAbschliessen();
    ASSERT_TRUE(WartenBisFertig(drucker));
    int warnungen = 0;
    for (const auto& r : testenv::Dialogs().Shown())
        warnungen += r.kind == DialogRequest::Kind::Warning || r.kind == DialogRequest::Kind::SystemModal;
    EXPECT_EQ(warnungen, 1);
    EXPECT_FALSE(QDir(platform::QtPath(ordner)).exists());
}

TEST(Printer, AutomaticPrintingWithAMissingOrUnknownPrinterUsesTheDefault)
{
    // Automatic printing takes the printer's name from this file in the exchange folder.
    const std::string datei = std::string(System_klasse::ExchangeVerzeichnis()) + "AutomaticPrint.txt";
    QDir().mkpath(platform::QtPath(std::string(System_klasse::ExchangeVerzeichnis())));
    // Three cases: no file, an empty file and a name that no printer has. The cast is needed
    // because a bare nullptr and a string literal give the list no common type.
    for (const char* inhalt : {static_cast<const char*>(nullptr), "", "No such printer 4711\r\n"}) {
        // Removed at the start of each pass, so a file from an earlier run cannot spoil the case
        // without one.
        std::remove(datei.c_str());
        if (inhalt)
            std::ofstream(datei, std::ios::binary) << inhalt;
        Printer_klasse drucker;
        // Another report is chosen beforehand to show that automatic set-up replaces it with
        // report one.
        drucker.DruckDialog().OptionsTextSetzen(2003, "Other");
        drucker.DruckDialog().OptionsZustandSetzen(2003, 1);
        // No answer is scripted: with true, Einrichten has to manage without the dialog.
        ASSERT_TRUE(drucker.Einrichten(true)) << (inhalt ? inhalt : "no file");
        EXPECT_EQ(drucker.Einstellungen().druckerName, QPrinterInfo::defaultPrinterName());
        EXPECT_EQ(drucker.DruckDialog().OptionsZustand(2001), 1);
        EXPECT_EQ(drucker.DruckDialog().OptionsZustand(2003), 0);
        EXPECT_EQ(drucker.DruckDialog().Monochrom(), 0);
        EXPECT_EQ(drucker.Einstellungen().kopien, 1);
    }
    std::remove(datei.c_str());
}

TEST(Printer, TheStatusTextNamesPrinterPortAndColour)
{
    Printer_klasse drucker;
    auto e = PdfSeite(testenv::TempRoot(), QSize(200, 280), 72);
    e.druckerName = "Ward-3";
    // The blank and the slash are there to be dropped: the status text shows "lpt1x".
    e.port = "lpt 1/x";
    e.farbe = 1;
    Einrichten(drucker, e);
    String_class titel, vorlage, farbig;
    // The expected text is built from the same language texts, so the test holds in whichever
    // language is loaded.
    titel.LoadText(570);
    vorlage.LoadText(574);
    farbig.LoadText(576);
    vorlage.Replace("%1", "Ward-3", 1, 1).Replace("%2", "lpt1x", 1, 1).Replace("%3", farbig, 1, 1);
    EXPECT_EQ(drucker.StatusText(), titel + vorlage);
}

}  // namespace

namespace {

// Colours in the picture other than black, white and greys.
int BunteFarben(const VirtualDeviceView_class& flaeche)
{
    // Counts pixels and not different colours; a pixel is coloured when its three channels are not
    // all equal. The callers just ask whether there are any.
    const QImage& bild = flaeche.SectionImage();
    int bunt = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const QRgb p = bild.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                ++bunt;
        }
    return bunt;
}

TEST(Printer, APrinterSurfaceDrawsInColourOnlyWhenThePrinterPrintsInColour)
{
    auto palette = Palette_class::CreateProgramPalette();
    Printer_klasse drucker;
    auto e = PdfSeite(testenv::TempRoot(), QSize(400, 560), 72);
    // Prepares a surface for printer output, fills it with examination data and draws it. The
    // settings have to be in place before Zeichnen, which also decides whether Farbig stays on.
    auto graukarte = [&](VirtuelleFlaeche_klasse& s) {
        fixture::FillExam(s.Bild());
        s.AusgabeMedium = 2;
        s.fillColor = 0xFFFFFF;
        s.ZeichenArt = 2;
        s.ZeichenUnterArt = 2;
        s.ObjektTyp = 2;
        s.MassStabAktuell = 30;
        s.GroesseAnpassen(QSize(300, 300));
        s.Zeichnen();
    };
    // A surface finds its printer in two ways: passed to the constructor, or through the global
    // AktuellerDrucker. Both are tried with a colour and a monochrome printer, and Farbig has to
    // follow the printer's farbe in all four cases.
    struct Fall {
        int farbe;
        bool eigenerDrucker;
        int farbig;
    };
    for (const Fall& f : {Fall{1, true, 1}, Fall{0, true, 0}, Fall{0, false, 0}, Fall{1, false, 1}}) {
        e.farbe = f.farbe;
        Einrichten(drucker, e);
        // The global is empty when the printer is passed in, so the result cannot come from there
        // by accident.
        AktuellerDrucker = f.eigenerDrucker ? nullptr : &drucker;
        std::unique_ptr<VirtuelleFlaeche_klasse> s =
            f.eigenerDrucker ? std::make_unique<VirtuelleFlaeche_klasse>(drucker, palette.get(), 4)
                             : std::make_unique<VirtuelleFlaeche_klasse>(palette.get(), 4);
        graukarte(*s);
        EXPECT_EQ(s->Farbig, f.farbig) << f.farbe << f.eigenerDrucker;
        // Looks at the pixels as well as the flag: the same picture has coloured pixels on a
        // colour printer and none on a monochrome one.
        EXPECT_EQ(BunteFarben(*s) > 0, f.farbig == 1) << f.farbe << f.eigenerDrucker;
        // A second drawing does not turn the colour on again.
        s->Zeichnen();
        EXPECT_EQ(s->Farbig, f.farbig);
    }
    // The global points to a local printer, so it must not outlive this test. The last case below
    // also needs it empty.
    AktuellerDrucker = nullptr;

    // A screen picture, or a printer picture with no printer at all, keeps its colour setting.
    e.farbe = 0;
    Einrichten(drucker, e);
    VirtuelleFlaeche_klasse schirm(nullptr, palette.get(), -1);
    fixture::FillExam(schirm.Bild());
    schirm.ZeichenArt = 2;
    schirm.Zeichnen();
    EXPECT_EQ(schirm.Farbig, 1);
    VirtuelleFlaeche_klasse ohneDrucker(palette.get(), 4);
    graukarte(ohneDrucker);
    // The same drawing as in the loop, with medium 2 but no printer to ask, so Farbig stays 1.
    EXPECT_EQ(ohneDrucker.Farbig, 1);
}

}  // namespace
