// Printing the displays through their print scripts into PDF files, headless: every display and
// each report it offers, the page counts the scripts lay out, the paper colours of the program
// palette, the road without a dialog ("AutomaticPrint.txt"), a request while a document is
// still printing, the choice stored per display kind, and scripts that are missing, empty,
// damaged or absurd.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "core/Registry.h"
#include "core/System.h"
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/series/SeriesWindow.h"
#include "displays/single/SingleWindow.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/PrintPage.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/displays/PdfPrinting.h"
#include "tests/support/TestEnv.h"

namespace {

using anzeigetest::ExamArt;

std::string Ausgabe(const QString& programm, const QStringList& argumente)
{
    return anzeigetest::Programm(programm, argumente).toStdString();
}

struct DisplayPrintTest : anzeigetest::DisplayEnvironment {
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        testenv::Dialogs().ClearShown();
        ordner = testenv::FreshDir("druck");
        AktuellerDrucker = new Printer_klasse();
        AktuellerDrucker->ThreadStarten();
        // PDF files at 50 dpi keep the pages small; the sheet is a whole number of pixels, so a
        // page prints at its own size, pixel for pixel.
        DruckerEinstellungen_klasse& e = AktuellerDrucker->DruckDialog().Einstellungen();
        e.druckerName.clear();
        e.pdfVerzeichnis = platform::QtPath(ordner);
        e.aufloesungX = e.aufloesungY = 50;
        e.layout = QPageLayout(
            QPageSize(QSizeF(400 * 72.0 / 50, 560 * 72.0 / 50), QPageSize::Point, {}, QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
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
        DisplayEnvironment::TearDown();
    }

    static bool Warten() { return anzeigetest::DruckerFertig(60000); }

    // The PDF files the folder holds now, emptied for the next print.
    std::vector<std::string> Dokumente()
    {
        EXPECT_TRUE(Warten());
        std::vector<std::string> pfade;
        QDir d(platform::QtPath(ordner));
        for (const QString& name : d.entryList({"*.pdf"}, QDir::Files))
            pfade.push_back(ordner + "/" + name.toStdString());
        return pfade;
    }
    void Leeren()
    {
        QDir d(platform::QtPath(ordner));
        for (const QString& name : d.entryList(QDir::Files))
            d.remove(name);
    }
    static int Seiten(const std::string& pdf)
    {
        const std::string info = Ausgabe("pdfinfo", {platform::QtPath(pdf)});
        const auto pos = info.find("Pages:");
        return pos == std::string::npos ? -1 : std::atoi(info.c_str() + pos + 6);
    }

    // Prints with the dialog answered OK and the given reports (boxes 2001 ...) chosen: the
    // dialog keeps the states the request set, so they are set through the stored word.
    template <class F>
    int Drucken(F&& drucken, const char* schluessel, uint32_t wort)
    {
        uint8_t bytes[4] = {uint8_t(wort), uint8_t(wort >> 8), uint8_t(wort >> 16), uint8_t(wort >> 24)};
        RegistryValueWrite(HKEY_CURRENT_USER, schluessel, "Print options", "", bytes, 4);
        testenv::Dialogs().Answer(1);
        return drucken();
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

// Every colour of a printed page is one of the paper colours the surfaces draw with, exactly, in
// the pictures the file carries (pdfimages). The rendered page (pdftoppm) has the page's size;
// its saturated colours pass through poppler's colour management (sRGB), so they are not
// compared value by value.
void NurPapierfarben(const std::string& pdf, int seite)
{
    const auto& farben = PrintPage_class::Farbtabelle();
    struct Zaehlung {
        int pixel = 0, fremd = 0, bunt = 0;
    };
    auto zaehlen = [&](const QImage& bild, int toleranz, Zaehlung& z) {
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x) {
                const QRgb p = bild.pixel(x, y);
                bool gefunden = false;
                for (QRgb f : farben)
                    gefunden = gefunden || (std::abs(qRed(p) - qRed(f)) <= toleranz &&
                                            std::abs(qGreen(p) - qGreen(f)) <= toleranz &&
                                            std::abs(qBlue(p) - qBlue(f)) <= toleranz);
                ++z.pixel;
                z.fremd += gefunden ? 0 : 1;
                z.bunt += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
            }
    };
    const QString seiteText = QString::number(seite);
    const QString bilder = platform::QtPath(pdf + "-bild");
    const QString gerendert = platform::QtPath(pdf + "-seite");
    Ausgabe("pdfimages", {"-png", "-f", seiteText, "-l", seiteText, platform::QtPath(pdf), bilder});
    Ausgabe("pdftoppm",
            {"-r", "50", "-f", seiteText, "-l", seiteText, "-png", platform::QtPath(pdf), gerendert});
    QDir d(QFileInfo(bilder).absolutePath());
    Zaehlung datei, seitenbild;
    for (const QString& name : d.entryList({QFileInfo(bilder).fileName() + "*.png"})) {
        zaehlen(QImage(d.filePath(name)).convertToFormat(QImage::Format_RGB32), 0, datei);
        d.remove(name);
    }
    for (const QString& name : d.entryList({QFileInfo(gerendert).fileName() + "*.png"})) {
        const QImage bild(d.filePath(name));
        EXPECT_EQ(bild.size(), QSize(400, 560));
        zaehlen(bild.convertToFormat(QImage::Format_RGB32), 3, seitenbild);
        d.remove(name);
    }
    EXPECT_GT(datei.pixel, 0);
    EXPECT_EQ(datei.fremd, 0);
    EXPECT_GT(datei.bunt, 0) << "the page shows colours";
    EXPECT_GT(seitenbild.bunt, 0);
}

TEST_F(DisplayPrintTest, TheTrendPrintsItsReportInPaletteColours)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    for (int i = 0; i < 4; ++i)
        bloecke.push_back(anzeigetest::Exam({.jahr = 2016 + i}));
    TrendFenster_klasse w;
    std::vector<const GFRohBlock*> block;
    for (auto& b : bloecke) {
        block.push_back(nullptr);
        block.push_back(b.get());
    }
    Anzeigen(w, block);
    // A first request (no stored word) chooses the one report.
    EXPECT_EQ(Drucken([&] { return w.Print(); },
                      "Software\\Velmorin\\Torvale Display\\Trend-OCX\\Printers\\Settings\\", 0),
              1);
    const std::vector<std::string> pdf = Dokumente();
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_NE(pdf[0].find("TREND"), std::string::npos) << pdf[0];
    EXPECT_EQ(Seiten(pdf[0]), 2);  // the script's form feed opens the second page
    NurPapierfarben(pdf[0], 2);
    // The script's text lines, as the document's text.
    const std::string text = Ausgabe("pdftotext", {"-layout", platform::QtPath(pdf[0]), "-"});
    EXPECT_NE(text.find("Trend report"), std::string::npos) << text;
    EXPECT_NE(text.find("Trend report, point-wise trend"), std::string::npos) << text;
    // The dialog offered the trend report alone, never monochrome.
    PrintDialog_klasse& dialog = AktuellerDrucker->DruckDialog();
    EXPECT_EQ(dialog.OptionsText(2002), "");
    EXPECT_EQ(dialog.OptionsText(2008), "");
    EXPECT_EQ(dialog.SkriptName(1), "TREND_PE.PPR");
}

TEST_F(DisplayPrintTest, EveryDisplayPrintsEachOfItsReports)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    struct Bericht {
        uint32_t wort;
        int seiten;
    };
    // Single exam: full report, four in one, values.
    bloecke.push_back(anzeigetest::Exam());
    {
        EinzelFenster_klasse w;
        Anzeigen(w, Bloecke());
        for (const Bericht& b : {Bericht{1, 1}, Bericht{2, 1}, Bericht{4, 1}, Bericht{7, 3}}) {
            SCOPED_TRACE(b.wort);
            Drucken([&] { return w.Print(0); }, kDruckSchluessel[0], b.wort);
            const auto pdf = Dokumente();
            ASSERT_EQ(pdf.size(), 1u);
            EXPECT_EQ(Seiten(pdf[0]), b.seiten);
            Leeren();
        }
    }
    // A screening exam offers its own report alone.
    bloecke.clear();
    bloecke.push_back(anzeigetest::Exam({.testType = 2}));
    {
        EinzelFenster_klasse w;
        Anzeigen(w, Bloecke());
        Drucken([&] { return w.Print(0); }, kDruckSchluessel[0], 7);
        EXPECT_EQ(AktuellerDrucker->DruckDialog().SkriptName(1), "SINGL_SU.PPR");
        EXPECT_EQ(AktuellerDrucker->DruckDialog().OptionsText(2002), "");
        const auto pdf = Dokumente();
        ASSERT_EQ(pdf.size(), 1u);
        EXPECT_EQ(Seiten(pdf[0]), 1);
        Leeren();
    }
    // Right and left eye: the pair side by side on one page (two fields a page), the binocular
    // field, and the two series reports.
    bloecke.clear();
    bloecke.push_back(anzeigetest::Exam({.eye = 1}));
    bloecke.push_back(anzeigetest::Exam({.eye = 2}));
    {
        RechtsLinksFenster_klasse w;
        Anzeigen(w, Bloecke());
        for (const Bericht& b : {Bericht{1, 1}, Bericht{2, 1}, Bericht{4, 1}, Bericht{8, 1}}) {
            SCOPED_TRACE(b.wort);
            Drucken([&] { return w.Print(); }, kDruckSchluessel[1], b.wort);
            const auto pdf = Dokumente();
            ASSERT_EQ(pdf.size(), 1u);
            EXPECT_EQ(Seiten(pdf[0]), b.seiten);
            Leeren();
        }
    }
    // Series of four days of both eyes, the left eye's cell current: its four exams, three a
    // page; with both eyes eight exams.
    bloecke.clear();
    for (int tag = 0; tag < 4; ++tag)
        for (int eye : {1, 2})
            bloecke.push_back(anzeigetest::Exam({.eye = eye, .tag = 10 + tag}));
    {
        SerieFenster_klasse w;
        Anzeigen(w, Bloecke());
        for (const Bericht& b : {Bericht{1, 2}, Bericht{2, 1}, Bericht{4, 4}, Bericht{8, 4}, Bericht{16, 4},
                                 Bericht{1 | 32, 3}}) {
            SCOPED_TRACE(b.wort);
            Drucken([&] { return w.Print(); }, kDruckSchluessel[2], b.wort);
            const auto pdf = Dokumente();
            ASSERT_EQ(pdf.size(), 1u);
            EXPECT_EQ(Seiten(pdf[0]), b.seiten);
            Leeren();
        }
    }
}

TEST_F(DisplayPrintTest, AutomaticPrintingTakesTheFirstReportWithoutADialog)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    std::ofstream(std::string(System_klasse::ExchangeVerzeichnis().c_str()) + "AutomaticPrint.txt")
        << "No such printer\n";
    bloecke.push_back(anzeigetest::Exam());
    EinzelFenster_klasse w;
    Anzeigen(w, Bloecke());
    uint8_t bytes[4] = {6, 0, 0, 0};  // reports 2 and 3 stored: the automatic road ignores them
    RegistryValueWrite(HKEY_CURRENT_USER, kDruckSchluessel[0], "Print options", "", bytes, 4);
    EXPECT_EQ(w.Print(1), 1);
    const auto pdf = Dokumente();
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(Seiten(pdf[0]), 1);
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        EXPECT_NE(r.kind, DialogRequest::Kind::PrintDialog);
}

TEST_F(DisplayPrintTest, ARequestWhilePrintingIsRefusedAndKeepsTheChoice)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 572);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    bloecke.push_back(anzeigetest::Exam());
    EinzelFenster_klasse w;
    Anzeigen(w, Bloecke());
    ASSERT_TRUE(AktuellerDrucker->DokumentBeginnen("Other"));
    uint8_t bytes[4] = {0x84, 0, 0, 0};  // monochrome and report 3
    RegistryValueWrite(HKEY_CURRENT_USER, kDruckSchluessel[0], "Print options", "", bytes, 4);
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(w.Print(0), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 572);
    AktuellerDrucker->DokumentAbschliessen();
    const auto pdf = Dokumente();
    ASSERT_EQ(pdf.size(), 1u);  // only the other document
    EXPECT_NE(pdf[0].find("Other"), std::string::npos);
    uint8_t gelesen[4] = {};
    String_class text;
    ASSERT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kDruckSchluessel[0], "Print options", text, gelesen, 4),
              1);
    EXPECT_EQ(gelesen[0], 0x84);
    // The trend, never printed, starts from its own empty word: report 1 only.
    TrendFenster_klasse t;
    bloecke.push_back(anzeigetest::Exam({.jahr = 2025}));
    Anzeigen(t, Bloecke());
    testenv::Dialogs().Answer(2);  // cancelled
    EXPECT_EQ(t.Print(), 1);
    EXPECT_EQ(AktuellerDrucker->DruckDialog().Optionen() & 0xFF, 1u);
}

TEST_F(DisplayPrintTest, MissingDamagedAndAbsurdScriptsPrintWhatTheyCan)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    bloecke.push_back(anzeigetest::Exam({.jahr = 2018}));
    bloecke.push_back(anzeigetest::Exam({.jahr = 2020}));
    TrendFenster_klasse w;
    Anzeigen(w, Bloecke());
    struct Fall {
        const char* name;
        const char* text;
        int seiten;
        int meldungen;       // reports of a missing size
        const char* zeilen;  // the script lines they name
    };
    const Fall faelle[] = {
        {"empty", "", 1, 0, ""},
        {"comments only", "* nothing\n   * at all\n\n", 1, 0, ""},
        {"missing heights", "BMP:BOXPLOT/X:10/Y:10\nBMP:GATT/X:10/DX:300\n", 1, 3, "1 1 2 "},
        {"absurd sizes",
         "BMP:GATT/X:-5000/Y:99999999/DX:99999999/DY:-99999999/ALIGN:9\nBMP:BOXPLOT/DX:500/PROP:0\n", 1, 1,
         "2 "},
        {"unknown names and keys", "BMP:NOSUCH/X:10/Y:10/DX:100/DY:100/FRAME\nFOO:1/BAR\nTXT:\n", 1, 0, ""},
        {"form feeds and fields", "FIELDSPERPAGE:0\nFORMFEED\nFORMFEED/TXT:x/SZ:99999,-3/FONT:\n", 3, 0, ""},
        {"binary", "\x01\x02/\xff\xfe:/\x7f*\nBMP:\x80\x81/X:\x90\n", 1, 2, "2 2 "},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string pfad = ordner + "/skript.PPR";
        std::ofstream(pfad, std::ios::binary) << f.text;
        ASSERT_TRUE(AktuellerDrucker->DokumentBeginnen(f.name));
        testenv::Dialogs().ClearShown();
        w.PrintEineSeite(pfad.c_str());
        AktuellerDrucker->DokumentAbschliessen();
        // Reported as warnings naming the script, its line and the window's source, never as
        // the serious error whose dialog can end the program.
        EXPECT_EQ(static_cast<int>(testenv::Dialogs().Shown().size()), f.meldungen);
        std::string zeilen;
        for (const DialogRequest& r : testenv::Dialogs().Shown()) {
            EXPECT_EQ(r.kind, DialogRequest::Kind::Warning);
            EXPECT_NE(r.text.find("TrendFen"), std::string::npos) << r.text;
            EXPECT_NE(r.text.find("FILE: " + pfad + "\n"), std::string::npos) << r.text;
            const size_t at = r.text.find("LINE: ");
            if (at != std::string::npos)
                zeilen += r.text.substr(at + 6, r.text.find('\n', at) - at - 6) + " ";
        }
        EXPECT_EQ(zeilen, f.zeilen);
        const auto pdf = Dokumente();
        ASSERT_EQ(pdf.size(), 1u);
        EXPECT_EQ(Seiten(pdf[0]), f.seiten);
        Leeren();
    }
    // A missing script warns and records nothing; a chosen report after it still prints.
    DruckArt art(3, 153, "Velmorin_Report_Trend");
    art.varianten[0] = {33130, "NOSUCH.PPR"};
    art.varianten[1] = {33130, "TREND_PE.PPR"};
    testenv::Dialogs().ClearShown();
    Drucken(
        [&] { return DruckAnfrage(w, art, 0, [&](const String_class& pfad) { w.PrintEineSeite(pfad); }); },
        kDruckSchluessel[3], 3);
    std::vector<int> warnungen;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::Warning)
            warnungen.push_back(r.textId);
    EXPECT_EQ(warnungen, std::vector<int>{608});
    const auto pdf = Dokumente();
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(Seiten(pdf[0]), 2);
}

}  // namespace
