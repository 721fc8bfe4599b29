// The reports a clinician reads, printed to PDF on an A4 sheet at 100 dpi in both languages: the
// single exam's full report, the right/left pair, the series and the trend. The numbers read
// first (the global indices and the probability legend) are text of the document, at the
// page's text size; the footers speak the report's language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Options.h"
#include "core/Registry.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "visualfield/RawExam.h"
#include <filesystem>
#include "displays/printing/PrintRequest.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/series/SeriesWindow.h"
#include "displays/single/SingleWindow.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"

namespace {

QString Ausgabe(const QString& programm, const QStringList& argumente)
{
    QProcess prozess;
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(60000))
        return {};
    return QString::fromUtf8(prozess.readAllStandardOutput());
}

struct ReportPages : anzeigetest::DisplayEnvironment {
    static inline const int kDpi = getenv("DPI") ? atoi(getenv("DPI")) : 100;

    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        testenv::Dialogs().ClearShown();
        ordner = testenv::FreshDir("berichte");
        AktuellerDrucker = new Printer_klasse();
        AktuellerDrucker->ThreadStarten();
        DruckerEinstellungen_klasse& e = AktuellerDrucker->DruckDialog().Einstellungen();
        e.druckerName.clear();
        e.pdfVerzeichnis = platform::QtPath(ordner);
        e.aufloesungX = e.aufloesungY = kDpi;
        e.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        AktuellerDrucker->DruckDialog().DCNeuErzeugen(&e);
        AktuellerDrucker->EinstellungenUebernehmen(true);
    }
    void TearDown() override
    {
        Warten();
        AktuellerDrucker->ThreadStoppen(true);
        delete AktuellerDrucker;
        AktuellerDrucker = nullptr;
        testenv::Dialogs().ClearShown();
        ProgrammSprache = 9;
        DisplayEnvironment::TearDown();
    }

    static bool Warten()
    {
        QElapsedTimer uhr;
        uhr.start();
        Printer_klasse& d = *AktuellerDrucker;
        while (d.Beschaeftigt() || d.AuftragOffen() || d.WartendeSeiten() > 0) {
            if (uhr.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        QCoreApplication::processEvents();
        return true;
    }

    // The one PDF file the folder holds now; the folder emptied for the next print.
    std::string Dokument()
    {
        EXPECT_TRUE(Warten());
        QDir d(platform::QtPath(ordner));
        const QStringList namen = d.entryList({"*.pdf"}, QDir::Files);
        EXPECT_EQ(namen.size(), 1);
        if (namen.size() != 1)
            return {};
        const std::string ziel = testenv::FreshDir("bericht") + "/" + namen[0].toStdString();
        QFile::rename(d.filePath(namen[0]), platform::QtPath(ziel));
        return ziel;
    }

    void Sprache(const char* sprache)
    {
        const bool deutsch = std::string(sprache) == "de";
        ASSERT_EQ(manager_.LoadLanguageLibrary(deutsch ? 0x407 : 0x409, "", 0), 1);
        ProgrammSprache = deutsch ? 1031 : 9;
    }

    // Prints the first report of the display with the dialog answered OK.
    template <class F>
    std::string Drucken(F&& drucken, const char* schluessel)
    {
        uint8_t bytes[4] = {uint8_t(getenv("WORT") ? atoi(getenv("WORT")) : 1), 0, 0, 0};
        RegistryValueWrite(HKEY_CURRENT_USER, schluessel, "Print options", "", bytes, 4);
        testenv::Dialogs().Answer(1);
        drucken();
        return Dokument();
    }

    std::vector<const GFRohBlock*> Bloecke()
    {
        std::vector<const GFRohBlock*> b;
        for (auto& x : bloecke)
            b.push_back(x.get());
        return b;
    }

    std::string ordner;
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
};

// The first page of a report as a picture at `dpi`.
QImage Seitenbild(const std::string& pdf, int dpi)
{
    const QString stamm = platform::QtPath(pdf + "-seite");
    Ausgabe("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png",
                         platform::QtPath(pdf), stamm});
    return QImage(stamm + ".png").convertToFormat(QImage::Format_RGB32);
}

// The words pdftotext finds, with the height of each in points (its bounding box).
struct Wort {
    QString text;
    double hoehe;
};
std::vector<Wort> Woerter(const std::string& pdf)
{
    const QString html = Ausgabe("pdftotext", {"-bbox", platform::QtPath(pdf), "-"});
    std::vector<Wort> woerter;
    static const QRegularExpression muster(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = muster.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        woerter.push_back({m.captured(5), m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return woerter;
}

}  // namespace

TEST_F(ReportPages, ExploreDemo)
{
    const std::string dir = testenv::FreshDir("demo");
    std::filesystem::copy_file(VELMORIN_DEMO_DATABASE, dir + "/Demo.phf");
    std::filesystem::copy_file(std::filesystem::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), dir + "/Demo.phd");
    Laufmodi::Programm().NurLesen = 1;
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(dir + "/Demo.phf"), 1);
    GFRohdaten_klasse gewaehlt;
    for (int i = 0; i < db.EintragAnzahl(); ++i) {
        GFRohdaten_klasse exam;
        ASSERT_EQ(db.RohdatenNachIndexLesen(i, exam), 1);
        exam.FormatSetzen(2);
        const GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
        if (std::string(u.program.Text.c_str()) == (getenv("PROG") ? getenv("PROG") : "30-2")) {
            exam.FormatSetzen(1);
            gewaehlt = exam;
        }
    }
    EinzelFenster_klasse w;
    Anzeigen(w, {gewaehlt.Kopf()});
    const std::string pdf = Drucken([&] { return w.Print(0); }, kDruckSchluessel[0]);
    QFile::copy(platform::QtPath(pdf), QString("/tmp/rp/demo.pdf"));
    db.Schliessen();
    Laufmodi::Programm().NurLesen = 0;
}

TEST_F(ReportPages, Explore)
{
    for (const char* sprache : {"en", "de"}) {
        Sprache(sprache);
        bloecke.clear();
        bloecke.push_back(anzeigetest::Exam());
        {
            EinzelFenster_klasse w;
            Anzeigen(w, Bloecke());
            const std::string pdf = Drucken([&] { return w.Print(0); }, kDruckSchluessel[0]);
            Seitenbild(pdf, 100).save(QString("/tmp/rp/single-%1.png").arg(sprache));
            QFile::copy(platform::QtPath(pdf), QString("/tmp/rp/single-%1.pdf").arg(sprache));
        }
        bloecke.clear();
        bloecke.push_back(anzeigetest::Exam({.eye = 1}));
        bloecke.push_back(anzeigetest::Exam({.eye = 2}));
        {
            RechtsLinksFenster_klasse w;
            Anzeigen(w, Bloecke());
            const std::string pdf = Drucken([&] { return w.Print(); }, kDruckSchluessel[1]);
            Seitenbild(pdf, 100).save(QString("/tmp/rp/rl-%1.png").arg(sprache));
            QFile::copy(platform::QtPath(pdf), QString("/tmp/rp/rl-%1.pdf").arg(sprache));
        }
        bloecke.clear();
        for (int tag = 0; tag < 3; ++tag)
            bloecke.push_back(anzeigetest::Exam({.eye = 2, .tag = 10 + tag}));
        {
            SerieFenster_klasse w;
            Anzeigen(w, Bloecke());
            const std::string pdf = Drucken([&] { return w.Print(); }, kDruckSchluessel[2]);
            Seitenbild(pdf, 100).save(QString("/tmp/rp/series-%1.png").arg(sprache));
            QFile::copy(platform::QtPath(pdf), QString("/tmp/rp/series-%1.pdf").arg(sprache));
        }
        bloecke.clear();
        for (int i = 0; i < 4; ++i)
            bloecke.push_back(anzeigetest::Exam({.jahr = 2016 + i}));
        {
            TrendFenster_klasse w;
            Anzeigen(w, Bloecke());
            const std::string pdf = Drucken([&] { return w.Print(); }, kDruckSchluessel[3]);
            Seitenbild(pdf, 100).save(QString("/tmp/rp/trend-%1.png").arg(sprache));
            QFile::copy(platform::QtPath(pdf), QString("/tmp/rp/trend-%1.pdf").arg(sprache));
        }
    }
}
