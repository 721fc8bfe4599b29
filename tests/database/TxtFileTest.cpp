// The CSV export: read back with Python's csv module, every row as wide as the header; region
// columns from the exchange folder's region map; the free file name next to the database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/System.h"
#include "database/TxtFile.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/database/KillAtStep.h"
#include "tests/support/PythonCheck.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// The inherited basis names both the database and its export, so a second Exportieren in one test
// writes to the same .csv file again.
struct ExportDatenbank : OffeneDatenbank {
    explicit ExportDatenbank(const std::string& name) : OffeneDatenbank(name) {}

    // Exports into <basis>.csv and returns the rows the Python reader gave (cells joined by TAB).
    std::vector<std::string> Exportieren()
    {
        // The source and the name are set before Neu, and Erstellen follows Neu. The export is
        // closed before the Python reader opens the file.
        TXT_File_klasse datei;
        datei.QuellDatenbank() = &db;
        datei.NameSetzen(basis + ".csv");
        EXPECT_EQ(datei.Neu(), 0);
        EXPECT_EQ(datei.Erstellen(), 0);
        datei.Schliessen();
        const pythoncheck::Ergebnis e =
            pythoncheck::Ausfuehren("tests/database/csv_rows.py", {basis + ".csv"});
        // EXPECT rather than ASSERT: gtest's fatal assertions can't be used in a function that
        // returns a value. After a failure the caller still gets a vector, so callers check its
        // size before they index it.
        EXPECT_EQ(e.exitCode, 0) << e.fehler;
        std::vector<std::string> zeilen;
        std::istringstream in(e.ausgabe);
        for (std::string z; std::getline(in, z);)
            zeilen.push_back(z);
        return zeilen;
    }
};

std::string RegionPfadDatei()
{
    // The name is appended without a separator, so the folder's path has to end in one.
    return System_klasse::ExchangeVerzeichnis() + "SornRegionPath.txt";
}

}  // namespace

TEST(TxtFile, EveryRowHasTheHeadersCellsAndEmptyCellsKeepTheirPlace)
{
    // A path file left in the exchange folder would add region columns, and the exact header below
    // would no longer match. Removing a file that does not exist is no error.
    fs::remove(RegionPfadDatei());
    ExportDatenbank o("csv_plain");
    // With no exams the export is the header alone: twelve names, each followed by a tab, the last
    // one too.
    EXPECT_EQ(o.Exportieren(),
              std::vector<std::string>{
                  "NAME\tBORN(ISO)\tDATE(ISO)\tTIME(HH:MM)\tEYE\tEXAM\tN\tMD\tPSD\tMALFIX\tFPOS\tFNEG\t"});

    ExamTabelle exams;
    // The three names try what can upset a CSV cell: a semicolon, no text at all, and a comma
    // together with quotes.
    exams.Dazu(Exam("Berg; Anna", 1));
    exams.Dazu(Exam("", 2));
    auto ohneDatum = Exam("Chor, \"Ute\"", 3);
    // The dates are cleared in format 2, and the exam goes back to format 1 before it joins the
    // table.
    ohneDatum->FormatSetzen(2);
    ohneDatum->UntersuchungDaten()->examDate.Loeschen();
    ohneDatum->PatientDaten()->birthDate.Loeschen();
    ohneDatum->FormatSetzen(1);
    exams.Dazu(std::move(ohneDatum));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 3);

    const std::vector<std::string> zeilen = o.Exportieren();
    ASSERT_EQ(zeilen.size(), 4u);
    std::vector<std::string> namen, geboren, untersucht;
    // Row 0 is the header. An empty first cell still ends at its tab, so getline gives "" for the
    // name and the dates stay in their own columns.
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        std::istringstream zellen(zeilen[i]);
        std::string n, g, d;
        std::getline(zellen, n, '\t');
        std::getline(zellen, g, '\t');
        std::getline(zellen, d, '\t');
        namen.push_back(n);
        geboren.push_back(g);
        untersucht.push_back(d);
    }
    // Sorting frees the check from the order of the rows; for the same reason the dates below are
    // searched for, not read from a fixed row.
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"", "Berg; Anna", "Chor, \"Ute\""}));
    EXPECT_NE(std::find(geboren.begin(), geboren.end(), "0000-00-00"), geboren.end());
    EXPECT_NE(std::find(untersucht.begin(), untersucht.end(),
                        std::string(4, '?') + "-" + std::string(2, '?') + "-" + std::string(2, '?')),
              untersucht.end());
}

TEST(TxtFile, TheCellsOfAnExamAreItsValues)
{
    // Exam 1 of the fixture: born 3.4.1950, examined 2.2.2020 at 9:01, the right eye, an HFA1
    // 24-2 exam; its points have no normal values, so every index cell holds the mark of none.
    fs::remove(RegionPfadDatei());
    // The EYE cell takes its text from the language table, so fixed texts make the expected "R"
    // independent of any loaded language.
    SetLanguageTexts({{543, "L"}, {544, "R"}, {545, "Left"}, {546, "Right"}});
    ExportDatenbank o("csv_cells");
    ExamTabelle exams;
    exams.Dazu(Exam("Berg, Anna", 1));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    const std::vector<std::string> zeilen = o.Exportieren();
    SetLanguageTexts({});
    ASSERT_EQ(zeilen.size(), 2u);
    // After the exam's name come N as 0, MD and PSD with one decimal (-9999.0), then MALFIX, FPOS
    // and FNEG as whole numbers. The comma in the patient's name must not split its cell.
    EXPECT_EQ(zeilen[1],
              "Berg, Anna\t1950-04-03\t2020-02-02\t09:01\tR\tHFA1 24-2\t0\t-9999.0\t-9999.0\t-9999\t-9999\t"
              "-9999\t");
}

TEST(TxtFile, ARegionMapAddsOneColumnPerRegionAndTheMapsName)
{
    const std::string karte = testenv::FreshDir("csv_map") + "/quad.map";
    {
        std::ofstream out(karte);
        out << "/MAPNAME:QUAD /DEGREEMAX:12 /DEGREEPERINDEX:12 /CENTRALPOINT:1\n";
        // Region numbers 1 to 4 give the columns RM1 to RM4; the 0 in the middle gets none.
        out << "   1   2   3\n   1   0   3\n   4   4   4\n";
    }
    fs::create_directories(System_klasse::ExchangeVerzeichnis());
    // The temporary stream closes at the end of the statement, so the path is on disk before the
    // export looks for it.
    std::ofstream(RegionPfadDatei()) << karte << "\n";
    ExportDatenbank o("csv_regions");
    ExamTabelle exams;
    exams.Dazu(Exam("Berg, Anna", 1));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    const std::vector<std::string> zeilen = o.Exportieren();
    // Removed ahead of the checks, so that a failed one does not leave the map to later tests.
    fs::remove(RegionPfadDatei());
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_NE(zeilen[0].find("\tFNEG\tRM1\tRM2\tRM3\tRM4\tQUAD\t"), std::string::npos) << zeilen[0];
    // The cell under the map's name stays empty.
    EXPECT_EQ(zeilen[1].substr(zeilen[1].size() - 2), "\t\t") << zeilen[1];
}

// The export takes the chosen name only once it is complete: a stop between its rows (or after
// the last one) leaves the earlier export there whole, never a part of the new one.
TEST(TxtFile, AStopBetweenTheRowsLeavesTheEarlierExportWhole)
{
    fs::remove(RegionPfadDatei());
    ExportDatenbank o("csv_stopped");
    ExamTabelle exams;
    for (int k = 1; k <= 3; ++k)
        exams.Dazu(Exam("Berg, Anna", k));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 3);
    const std::string ziel = o.basis + ".csv";
    // Written in binary and compared byte for byte, so even a changed line end would show.
    const std::string frueher = "NAME ; \r\nAlt, Anna ; \r\nBerg, Bert ; \r\n";
    std::ofstream(ziel, std::ios::binary) << frueher;
    // Step 3 is the stop after the last row. Each round starts with whatever the stop before it
    // left behind, and the full export at the end must still give the header and three rows.
    for (int zeile = 1; zeile <= 3; ++zeile) {
        EXPECT_TRUE(BeiSchrittGetoetet(zeile,
                                       [&] {
                                           TXT_File_klasse datei;
                                           datei.QuellDatenbank() = &o.db;
                                           datei.NameSetzen(ziel);
                                           return datei.Neu() == 0 && datei.Erstellen() == 0 ? 0 : 1;
                                       }))
            << "row " << zeile;
        EXPECT_EQ(DateiInhalt(ziel), frueher) << "stopped after row " << zeile;
    }
    EXPECT_EQ(o.Exportieren().size(), 4u);
}

TEST(TxtFile, TheProposedNameIsTheFirstFreeNumber)
{
    const std::string basis = testenv::FreshDir("csv_names") + "/db.phf";
    // 00 to 05 are taken, so 06 is the first free number. The suffix follows the whole database
    // name, .phf included.
    for (int n = 0; n < 6; ++n)
        std::ofstream(basis + "_0" + std::to_string(n) + ".csv") << "x";
    EXPECT_EQ(TXT_File_klasse::FreierName(basis), basis + "_06.csv");
    // Fills every remaining number, padded to two digits below 10; with none free the proposal is
    // an empty string.
    for (int n = 6; n < TXT_File_klasse::kMaxNamen; ++n) {
        std::string nummer = std::to_string(n);
        std::ofstream(basis + "_" + (n < 10 ? "0" : "") + nummer + ".csv") << "x";
    }
    EXPECT_EQ(TXT_File_klasse::FreierName(basis), "");
}

// The export's save dialog speaks the program's language: in German its title and its file types
// hold no English word.
TEST(TxtFile, TheGermanSaveDialogHasNoEnglishWord)
{
    ResourceManager_class bundles;
    ASSERT_EQ(bundles.LoadLanguageLibrary(0x407, "", 0), 1);
    QString titel;
    QStringList filter;
    DialogScript& dialoge = testenv::Dialogs();
    // A copy, not a reference: otherwise the new handler would call itself for other kinds of
    // dialog.
    const auto vorher = dialoge.onUnanswered;
    dialoge.onUnanswered = [&](const DialogRequest& r) {
        if (r.kind != DialogRequest::Kind::FileDialog)
            return vorher(r);
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                titel = d->windowTitle();
                filter = d->nameFilters();
            }
    };
    TXT_File_klasse datei;
    String_class pfad = "export.csv";
    EXPECT_EQ(datei.CsvDateiAuswaehlen(pfad), 0);
    // The handler refers to this test's local variables, so it must not outlive them.
    dialoge.onUnanswered = vorher;
    bundles.FreeLanguageLibrary(1);

    EXPECT_EQ(titel, QStringLiteral("CSV-Datei: Datenbank speichern unter"));
    EXPECT_EQ(filter,
              (QStringList{QStringLiteral("CSV-Datei (*.csv)"), QStringLiteral("Textdatei (*.txt)")}));
    // Whole words are compared in lower case: "Textdatei" passes although it begins with "text".
    static const QStringList kEnglisch = {"file", "textfile", "save", "database", "as", "text"};
    for (const QString& text : QStringList{titel} + filter)
        for (const QString& wort : text.split(QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts))
            EXPECT_FALSE(kEnglisch.contains(wort.toLower()))
                << wort.toStdString() << " in " << text.toStdString();
}
