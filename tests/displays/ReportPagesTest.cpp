// The reports a clinician reads, printed into PDF files on an A4 sheet at 100 dpi in both
// languages: the single exam's full report, the right/left pair, the series and the trend.
//
// The numbers read first (the global indices, the index trend, the probability legend) are
// text of the document (pdftotext finds them) in letters of at least 8 points; the footers
// speak the report's language. Every line of the text objects (page and patient headers, exam
// data, footers) is searchable text of the document too, whole: the right/left page names each
// eye's program, strategy, fixation target and its three reliability figures; every page
// carries the footer of its language in full ("Velmorin Gesichtsfeld-Untersuchungsverwaltung",
// once cut to "Velmorin").
//
// The first pages are frozen as goldens ("report-<kind>-<language>"): the program's own page
// picture at 100 dpi (826 x 1169, the 16 page colours, the project's fonts), not a PDF
// renderer's drawing of it, so a renderer's update cannot break them. Checked by eye when made
// again for the whole text objects: the single report's index block (MD -0.0 dB, PSD 5.0 dB,
// CPSD and SF not available, FD +24 %, N 74) in two columns beside the cumulative curve and the
// legend's four symbols each beside its level, from P < 5 % to P < 0.5 %; every picture whole
// (the deviation values down to their last row above the caption); the German pages with the
// German footer whole in one line and the German report names at the foot; the right/left page
// with each eye's header in four to eight whole lines (long lines broken between words, letters
// of about 7 points) above its pictures and one index block under each eye; the series page's
// deviation values in letters of about 7 points; the trend's index block with its rates per
// year ("/Jahr" in German). Made again when every page came to name its patient and the printed
// texts to stand at 7 points at least: the probability map captioned "Probabilities"
// ("Wahrscheinlichkeiten") beside "Values (relative)"; the right/left header's items whole on
// their lines ("Stim: III White (200ms)" never broken); the series page's exam data headed by
// the exam's eye; the index trend's caption in letters of 7 points.
//
// The print dialog names the folder the files go into, and a written file is announced with its
// path.
#include <gtest/gtest.h>

#include <mutex>

#include "core/System.h"
#include "displays/printing/PrintRequest.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/series/SeriesWindow.h"
#include "displays/single/SingleWindow.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/Printer.h"
#include "tests/displays/ExamFixture.h"
#include "tests/displays/PdfPrinting.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace anzeigetest;

struct ReportPages : PdfDruck {
    void SetUp() override
    {
        PdfDruck::SetUp();
        Einrichten(100);
        // The program's own picture of every page as it goes into the document.
        Printer_class::SeitenBeobachter = [this](const QImage& bild) {
            std::lock_guard<std::mutex> lock(seitenLock);
            seiten.push_back(bild.convertToFormat(QImage::Format_RGB32));
        };
    }
    void TearDown() override
    {
        Warten();
        Printer_class::SeitenBeobachter = nullptr;
        PdfDruck::TearDown();
    }
    // The first page of the document printed last.
    QImage ErsteSeite(std::size_t vorher)
    {
        std::lock_guard<std::mutex> lock(seitenLock);
        return seiten.size() > vorher ? seiten[vorher] : QImage();
    }
    std::size_t SeitenBisher()
    {
        std::lock_guard<std::mutex> lock(seitenLock);
        return seiten.size();
    }
    std::mutex seitenLock;
    std::vector<QImage> seiten;
};

// The words of the document's first page with the height of each in points (its box: the
// face's ascent and descent, about 1.15 em for Liberation Sans).
struct Wort {
    QString text;
    double hoehe;
};
std::vector<Wort> Woerter(const std::string& pdf)
{
    const QString html = Programm("pdftotext", {"-bbox", "-f", "1", "-l", "1", platform::QtPath(pdf), "-"});
    std::vector<Wort> woerter;
    static const QRegularExpression muster(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = muster.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        woerter.push_back({m.captured(5), m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return woerter;
}

// The first page's text without white space (pdftotext joins narrow gaps).
QString Dicht(const std::string& pdf)
{
    QString text = Programm("pdftotext", {"-f", "1", "-l", "1", platform::QtPath(pdf), "-"});
    text.remove(QRegularExpression("\\s"));
    return text;
}

// The text of a language bundle entry without white space.
QString DichterText(int id)
{
    String_class t;
    t.LoadText(id);
    QString text = QString::fromLatin1(t.c_str());
    text.remove(QRegularExpression("\\s"));
    return text;
}

int Vorkommen(const QString& text, const QString& teil)
{
    return teil.isEmpty() ? 0 : static_cast<int>(text.count(teil));
}

// Every word that is one of `namen` stands in letters of at least 8 points; how many there are.
int LesbareWoerter(const std::string& pdf, const QStringList& namen)
{
    int gefunden = 0;
    for (const Wort& w : Woerter(pdf))
        if (namen.contains(w.text)) {
            ++gefunden;
            EXPECT_GE(w.hoehe, 8.0 * 1.1) << w.text.toStdString() << " " << w.hoehe << " pt";
        }
    return gefunden;
}

const QStringList kIndizes = {"MD", "PSD", "CPSD", "FD", "SF", "N"};

TEST_F(ReportPages, IndicesAndLegendAreLegibleTextInBothLanguages)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    for (const char* sprache : {"en", "de"}) {
        SCOPED_TRACE(sprache);
        const bool deutsch = std::string(sprache) == "de";
        Sprache(sprache);
        std::size_t vorher = 0;
        const auto golden = [&](const char* art, const std::string& pdf) {
            const QString text = Dicht(pdf);
            EXPECT_TRUE(text.contains(DichterText(33140))) << art << "\n" << text.toStdString();
            const QImage seite = ErsteSeite(vorher);
            ASSERT_EQ(seite.size(), QSize(826, 1169)) << art;
            CheckGolden(std::string("report-") + art + "-" + sprache, seite);
        };

        bloecke.clear();
        bloecke.push_back(Exam());
        {
            EinzelFenster_klasse w;
            Anzeigen(w, Bloecke());
            vorher = SeitenBisher();
            const std::string pdf = ErsterBericht([&] { return w.Print(0); }, kDruckSchluessel[0]);
            const QString text = Dicht(pdf);
            for (const char* teil : {"MD:-0.0dB", "PSD:5.0dB", "CPSD:", "FD:+24%", "SF:", "N:74", "P<5%",
                                     "P<2%", "P<1%", "P<0.5%"})
                EXPECT_TRUE(text.contains(teil)) << teil << "\n" << text.toStdString();
            EXPECT_EQ(LesbareWoerter(pdf, kIndizes + QStringList{"P"}), 6 + 4);
            EXPECT_TRUE(text.contains(deutsch ? "BerichtderEinzeluntersuchung" : "Singleexamreport"));
            golden("single", pdf);
        }

        bloecke.clear();
        bloecke.push_back(Exam({.eye = 1}));
        bloecke.push_back(Exam({.eye = 2}));
        {
            RechtsLinksFenster_klasse w;
            Anzeigen(w, Bloecke());
            vorher = SeitenBisher();
            const std::string pdf = ErsterBericht([&] { return w.Print(); }, kDruckSchluessel[1]);
            EXPECT_EQ(LesbareWoerter(pdf, kIndizes), 2 * 6);
            // Each eye's header whole: program, strategy, fixation target, the reliability.
            const QString text = Dicht(pdf);
            for (const QString teil : {QString("Prog:30-2"), QString("Strat:"), DichterText(32993) + ":",
                                       DichterText(32985), DichterText(32986), DichterText(32987)})
                EXPECT_EQ(Vorkommen(text, teil), 2) << teil.toStdString() << "\n" << text.toStdString();

            EXPECT_TRUE(Dicht(pdf).contains(deutsch ? "RechtesundlinkesAuge" : "Rightandlefteye"));
            golden("rightleft", pdf);
        }

        bloecke.clear();
        for (int tag = 0; tag < 3; ++tag)
            bloecke.push_back(Exam({.tag = 10 + tag}));
        {
            SerieFenster_klasse w;
            Anzeigen(w, Bloecke());
            vorher = SeitenBisher();
            const std::string pdf = ErsterBericht([&] { return w.Print(); }, kDruckSchluessel[2]);
            EXPECT_TRUE(Dicht(pdf).contains(deutsch ? "Serienbericht" : "Seriesreport"));
            golden("series", pdf);
        }

        bloecke.clear();
        for (int i = 0; i < 4; ++i)
            bloecke.push_back(Exam({.jahr = 2016 + i}));
        {
            TrendFenster_klasse w;
            Anzeigen(w, Bloecke());
            vorher = SeitenBisher();
            const std::string pdf = ErsterBericht([&] { return w.Print(); }, kDruckSchluessel[3]);
            const QString text = Dicht(pdf);
            for (const QString teil :
                 {QString("MD:+0.1dB/") + (deutsch ? "Jahr" : "year"), QString("CPSD:"), QString("N:74")})
                EXPECT_TRUE(text.contains(teil)) << teil.toStdString() << "\n" << text.toStdString();
            EXPECT_EQ(LesbareWoerter(pdf, {"MD", "PSD", "CPSD", "FD", "N"}), 5);
            EXPECT_TRUE(text.contains(deutsch ? "Trendbericht" : "Trendreport"));
            golden("trend", pdf);
        }
    }
}

TEST_F(ReportPages, TheDialogNamesTheFolderAndTheWrittenFileIsAnnounced)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    bloecke.push_back(Exam());
    EinzelFenster_klasse w;
    Anzeigen(w, Bloecke());
    testenv::Dialogs().ClearShown();
    const std::string pdf = ErsterBericht([&] { return w.Print(0); }, kDruckSchluessel[0]);
    ASSERT_FALSE(pdf.empty());
    const std::string name = QFileInfo(platform::QtPath(pdf)).fileName().toStdString();
    bool dialog = false, meldung = false;
    for (const DialogRequest& r : testenv::Dialogs().Shown()) {
        if (r.kind == DialogRequest::Kind::PrintDialog) {
            dialog = true;
            EXPECT_EQ(r.text, ordner + "/");
        } else if (r.textId == 33151) {
            meldung = true;
            EXPECT_NE(r.text.find(ordner + "/" + name), std::string::npos) << r.text;
        }
    }
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(meldung);

    // Without a folder of its own the dialog names the one the files then go into.
    DruckerEinstellungen_klasse e = AktuellerDrucker->DruckDialog().Einstellungen();
    e.pdfVerzeichnis.clear();
    const std::string standard = PdfOrdner(e);
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.back(), '/');
    EXPECT_EQ(QDir(platform::QtPath(standard)).absolutePath(),
              QDir(platform::QtPath(System_klasse::DokumenteVerzeichnis().c_str())).absolutePath());
}

}  // namespace
