/*
 * Writes the settings report from an options object, reads the file back as lines and compares
 * them with the expected text, tabs included. The fixture fixes what would vary between runs: it
 * removes the exchange folder, sets the clock and the command line, and empties the global program
 * parameter. Most checks address lines by index, which works because the report has a fixed layout
 * of 59 lines, plus one when a program parameter is set. The last tests cover a report that cannot
 * be written and the handing of its path to the desktop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/System.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/OpenDocument.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string, which Lines turns into no lines with crlf
// still true; a missing report therefore shows in the callers' line checks, not in the CR LF
// check.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a CR LF text file; false when a line end is not CR LF.
std::vector<std::string> Lines(const std::string& bytes, bool& crlf)
{
    std::vector<std::string> lines;
    crlf = true;
    std::size_t pos = 0;
    // A line end closes a line and opens none, so "a\r\n" gives one line, while "a\r\n\r\nb" gives
    // "a", "" and "b" and clears crlf because the last one has no end. In that case pos becomes
    // size + 1, which ends the loop.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            crlf = false;
            end = bytes.size();
        }
        std::string line = bytes.substr(pos, end - pos);
        if (line.empty() || line.back() != '\r')
            crlf = false;
        else
            line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

class SettingsReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        exchange_ = platform::DriveRoot() + "VelmorinExchange/";
        std::error_code ec;
        fs::remove_all(exchange_, ec);
        platform::SetFixedLocalTime({2026, 8, 24, 9, 15, 0, 0});
        platform::SetCommandLineOverride("/opt/velmorin/Torvale /FILE:x.phf");
        // This is a global: a value left by another test would add the parameter line and move
        // every index behind it by one.
        ProgrammParameter.clear();
    }
    void TearDown() override
    {
        platform::ClearFixedLocalTime();
        platform::ClearCommandLineOverride();
        ProgrammParameter.clear();
    }

    // Uses EXPECT, so after a failed write it goes on and returns whatever lines the file holds;
    // callers that index the result first assert its size.
    std::vector<std::string> WriteAndRead(Optionen_klasse& options)
    {
        EXPECT_EQ(options.EinstellungsberichtSchreiben(), 1);
        bool crlf = false;
        std::vector<std::string> lines = Lines(ReadBytes(exchange_ + "SettingsReport.txt"), crlf);
        EXPECT_TRUE(crlf) << "every line ends in CR LF";
        return lines;
    }

    std::string exchange_;
};
}  // namespace

TEST_F(SettingsReport, ListsTheMachineAndEveryOption)
{
    ProgrammParameter = "/GDT:in.gdt";
    Optionen_klasse options;
    OptionsRecord& d = options.Daten;
    // The defaults come first, as the setters below replace single values of them.
    d.SetDefaults(9);
    d.SetViewingMode(0);
    d.SetLoadLastFile(1);
    d.SetPatientNameCheck(0);
    d.SetNamesInCapitals(1);
    d.SetNoDoubleExams(0);
    d.SetLeftRightAtStart(1);
    d.SetTwoNormalColours(0);
    d.SetImportWithoutShowing(0);  // shown inverted
    d.SetChangeUmlauts(1);
    d.SetNoFieldsAtStart(1);  // shown inverted
    d.SetAdditionalLinesOn(0);
    // The loop starts at 1, so the 4 at index 0 is not used. Slots 1 to 4 are the COM lines (0
    // prints HFA1, 2 prints Octopus 1-2-3), 5 and 6 the two FILE lines (14 for PDIF, 34 for
    // DICOM-OPV), and 7 the GDT Export line further down (33 for HFA3).
    const int32_t devices[8] = {4, 0, 2, 17, 13, 14, 34, 33};
    for (int p = 1; p <= 7; ++p)
        d.SetConfiguredDevice(p, devices[p]);
    d.SetUseSpecialFolder(1);
    d.SetSpecialFolder("/srv/exchange");
    d.SetUserSpecific(1);
    d.SetAgentUsed(0);
    d.SetAgentAutostart(1);
    d.SetFavouriteSingleDisplay(50028);
    d.SetFavouriteLeftRightDisplay(50031);
    d.SetFavouriteSeriesDisplay(50012);
    d.SetFavouriteTrendDisplay(50005);
    d.SetSeriesOrientation(2);
    d.SetSaveExclusionPattern(1);
    d.SetConfirmExclusionSaving(0);
    d.SetNoPerimeterGroupWarning(0);  // shown inverted
    d.SetDefectValueSign(1);
    d.SetOctopusStyleIndices(0);
    d.SetBackupFolder("/srv/backup");

    // Computer, user and application path differ between machines, so they are asked from the same
    // functions the program offers. The series favourite 50012 prints its caption with no name
    // behind it.
    const std::vector<std::string> expected = {
        "VELMORIN -- SETTINGS REPORT",
        "",
        "Please store and/or print this report for your documentation !",
        "",
        "Date of report:\t\t2026-08-24",
        "",
        "MACHINE",
        "Computer Name:\t\t" + System_klasse::Computername(),
        "Current User:\t\t" + System_klasse::BenutzerName(),
        "App Path:\t\t\t" + System_klasse::ApplikationVerzeichnis(),
        "Commandline:\t\t/opt/velmorin/Torvale /FILE:x.phf",
        "Parameter:\t\t\t/GDT:in.gdt",
        "System code page:\t850",
        "",
        "GENERAL SETTINGS",
        "Viewing Mode:\t\tNo",
        "Load last file:\t\tYes",
        "Patient name check:\tNo",
        "Name in Capitals:\tYes",
        "No double exams:\tNo",
        "Show L/R at start:\tYes",
        "Two normal colors:\tNo",
        "Import > Show App:\tYes",
        "Change 'Umlaut':\tYes",
        "Fields at start:\tNo",
        "Additional lines:\tNo",
        "",
        "PERIMETER SETTINGS",
        "COM1:\t\t\t\tHFA1 (6xx)",
        "COM2:\t\t\t\tOctopus 1-2-3",
        "COM3:\t\t\t\tOctopus 301 / 311",
        "COM4:\t\t\t\tHFA2 (7xx)",
        "FILE:\t\t\t\tPerimeter (PDIF Format)",
        "FILE:\t\t\t\tPerimeter (DICOM-OPV Format)",
        "use special folder:\tYes",
        "special folder:\t\t/srv/exchange",
        "user-specific:\t\tYes",
        "Lumdrake is used:\t\tNo",
        "Lumdrake Autostart:\t\tYes",
        "GDT Export:\t\t\tHFA3 (8xx)",
        "",
        "DISPLAY SETTINGS",
        "--Favourite Image--",
        "Single Window:\t\tVelmorin 6-in-1",
        "Left-Right Window:\tTraditional 6-in-1",
        "Series Window:\t\t",
        "Trend Window:\t\t" + String_class::DisplayTypeName(50005),
        "--Series Window--",
        "Single Window:\t\tVertical orientation",
        "--Trend--",
        "Save exclusion pattern:\t\tYes",
        "Confirm exclusion saving:\tNo",
        "Warn diff.perimeter groups:\tYes",
        "--Display Styles--",
        "Defect value sign(+):\t\tYes",
        "Octopus style indices:\t\tNo",
        "--Backup--",
        "Backup Directory:\t/srv/backup",
        "",
        "----- END OF REPORT -----",
    };
    // The 59 lines of the other tests plus the parameter line at index 11. A line added to the
    // report shifts the indices used below.
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(WriteAndRead(options), expected);
}

TEST_F(SettingsReport, OptionalAndConditionalLines)
{
    // An empty command line keeps its line and prints "no information", whereas an empty program
    // parameter drops its line altogether.
    platform::SetCommandLineOverride("");
    Optionen_klasse options;
    options.Daten.SetUseSpecialFolder(0);
    // Set although the folder is not in use, so that the empty line below proves the value is held
    // back and not merely unset.
    options.Daten.SetSpecialFolder("/srv/exchange");

    std::vector<std::string> lines = WriteAndRead(options);
    ASSERT_EQ(lines.size(), 59u);  // no parameter line
    EXPECT_EQ(lines[10], "Commandline:\t\tno information");
    EXPECT_EQ(lines[11], "System code page:\t850");
    EXPECT_EQ(lines[34], "special folder:\t\t");  // the folder is printed only when in use

    // Of the values tried, 2 alone prints vertical; 0, 1 and 3 all print horizontal.
    struct Case {
        int32_t orientation;
        const char* text;
    } cases[] = {{2, "Vertical orientation"},
                 {1, "Horizontal orientation"},
                 {0, "Horizontal orientation"},
                 {3, "Horizontal orientation"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        options.Daten.SetSeriesOrientation(c.orientation);
        lines = WriteAndRead(options);
        ASSERT_EQ(lines.size(), 59u);
        // The caption "Single Window:" also stands at index 42 among the favourites, so the
        // heading is checked to show that index 47 is the one meant.
        EXPECT_EQ(lines[46], "--Series Window--");
        EXPECT_EQ(lines[47], std::string("Single Window:\t\t") + c.text);
    }
}

TEST_F(SettingsReport, FavouriteDisplaysOutsideTheRangeAreUnknown)
{
    // 49999 and 50032 lie just outside the named displays; 50031 still prints a name in the full
    // report. The two extremes would overflow a 32-bit subtraction or addition of an offset. An
    // unknown display keeps its caption and tabs, so the line count does not change.
    Optionen_klasse options;
    options.Daten.SetFavouriteSingleDisplay(INT32_MIN);
    options.Daten.SetFavouriteLeftRightDisplay(INT32_MAX);
    options.Daten.SetFavouriteSeriesDisplay(49999);
    options.Daten.SetFavouriteTrendDisplay(50032);
    const std::vector<std::string> lines = WriteAndRead(options);
    ASSERT_EQ(lines.size(), 59u);
    EXPECT_EQ(lines[42], "Single Window:\t\t");
    EXPECT_EQ(lines[43], "Left-Right Window:\t");
    EXPECT_EQ(lines[44], "Series Window:\t\t");
    EXPECT_EQ(lines[45], "Trend Window:\t\t");
}

TEST_F(SettingsReport, ReplacesAnOlderReport)
{
    Optionen_klasse options;
    {
        // The inner block closes the stream, so its buffered text is written out before the report
        // is. With 500 old lines against 59 new ones, any remainder would show in the count; the
        // second call shows that a report is not appended to the one before.
        std::ofstream old(exchange_ + "SettingsReport.txt", std::ios::binary);
        for (int i = 0; i < 500; ++i)
            old << "an older report line\r\n";
    }
    EXPECT_EQ(WriteAndRead(options).size(), 59u);
    EXPECT_EQ(WriteAndRead(options).size(), 59u);
}

TEST_F(SettingsReport, CannotBeWrittenWithoutTheExchangeFolder)
{
    Optionen_klasse options;
    fs::remove_all(exchange_);
    // A plain file under the folder's name also prevents the folder from being created there. The
    // trailing slash is cut off because a path ending in one cannot name a plain file.
    std::ofstream(exchange_.substr(0, exchange_.size() - 1)) << "a file in the folder's place";
    EXPECT_EQ(options.EinstellungsberichtSchreiben(), 0);
    // Frees the name again, so that later tests can have their exchange folder.
    fs::remove(exchange_.substr(0, exchange_.size() - 1));
}

TEST_F(SettingsReport, OpenHandsTheReportToTheDesktop)
{
    // Recording has to be on before the call, and the list is taken before it is switched off.
    platform::RecordOpenedDocuments(true);
    Optionen_klasse options;
    options.EinstellungsberichtOeffnen();
    const std::vector<platform::OpenedDocument> opened = platform::TakeOpenedDocuments();
    platform::RecordOpenedDocuments(false);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, exchange_ + "SettingsReport.txt");
    EXPECT_EQ(opened[0].workingFolder, exchange_);
    EXPECT_FALSE(fs::exists(exchange_ + "SettingsReport.txt"));  // opening does not write it
}
