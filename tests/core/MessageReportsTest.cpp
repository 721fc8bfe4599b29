/*
 * Runs the report writers of System_klasse against real files in the log and exchange folders and
 * reads the results back as raw bytes, so that line ends and spacing count as well. The base
 * fixture empties the log folder, fixes the clock and records opened documents, which makes dates,
 * file names and open requests predictable. One derived fixture follows the numbering of message
 * reports, the other feeds device files to the import error report. The report number belongs to
 * the process and survives from test to test, so numbering tests first write a report to find out
 * where it stands.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/Clock.h"
#include "platform/OpenDocument.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string, because the stream iterator is at its end at
// once. Report() relies on this when it searches numbers that have no file.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes can be read by the next line.
void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Dates the file's last write an hour before the (fixed) clock's now.
void WrittenAnHourAgo(const std::string& path)
{
    // The age is counted from the platform clock, since a file just written carries the real
    // system time, which has no fixed relation to the date set by the fixture.
    const time_t seconds = static_cast<time_t>(platform::CalendarSeconds() - 3600);
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// The lines of a CR LF text, each without its line end.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stepping two past the match skips both CR and LF. "a\r\n\r\nb" gives "a", "" and "b", so
    // blank lines keep their index.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // A rest without a line end is still a line, but a text ending in CR LF adds no empty one.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier recording state is kept so that TearDown can put it back for tests outside
        // this fixture.
        wasRecording_ = platform::IsRecordingOpenedDocuments();
        platform::RecordOpenedDocuments(true);
        // Taking the list also empties it, so documents opened by an earlier test are not counted
        // here.
        platform::TakeOpenedDocuments();
        platform::SetFixedLocalTime({2026, 8, 24, 14, 30, 45, 0});
        log_ = System_klasse::LogVerzeichnis();
        // Report numbers pass over existing files, so a leftover report would shift the numbers
        // the tests expect.
        fs::remove_all(log_);
        fs::create_directories(log_);
    }
    void TearDown() override
    {
        platform::ClearFixedLocalTime();
        platform::TakeOpenedDocuments();
        platform::RecordOpenedDocuments(wasRecording_);
    }
    std::string log_;
    bool wasRecording_ = false;
};

// --- Message reports -------------------------------------------------------------------------

class MessageReportTest : public ReportTest {
protected:
    // Pads to two digits: 7 gives MessageReport_07.txt and 12 gives MessageReport_12.txt.
    static std::string Name(int number)
    {
        return std::string("MessageReport_") + (number < 10 ? "0" : "") + std::to_string(number) + ".txt";
    }
    // Successor in the ring from 1 to 19: 18 gives 19, and 19 gives 19 % 19 + 1 = 1.
    static int Next(int number) { return number % 19 + 1; }

    // Writes a report with a message of its own and answers the number of the file it went to.
    int Report()
    {
        const std::string message = "message " + std::to_string(++written_);
        EXPECT_EQ(System_klasse::MeldungsBerichtSchreiben(message), 1);
        for (int number = 1; number <= 19; ++number) {
            // The CR LF belongs to the search text. Without it "message 1" would also be found in
            // the file that holds "message 12".
            if (ReadAll(fs::path(log_) / Name(number)).find(message + "\r\n") != std::string::npos)
                return number;
        }
        // Zero lies outside the ring and means that no file holds the message.
        return 0;
    }
    // The process's counter: the number the last report of the process took.
    int Counter()
    {
        // The counter can be seen only by writing a report, so asking for it moves it on by one.
        // The file is removed again, which leaves the next number after the answer as the one to
        // expect.
        const int number = Report();
        fs::remove(fs::path(log_) / Name(number));
        return number;
    }
    void Occupy(int number) { WriteAll(fs::path(log_) / Name(number), "old\r\n"); }

    int written_ = 0;
};

TEST_F(MessageReportTest, ReportHoldsTheMessageBetweenHeaderAndEndAndIsOpened)
{
    const int number = Counter();
    // Counter() wrote a report too; its open request is dropped so that exactly one remains to be
    // checked below.
    platform::TakeOpenedDocuments();
    // The message separates its lines with a bare LF, and the file is expected to have CR LF in
    // its place.
    ASSERT_EQ(System_klasse::MeldungsBerichtSchreiben("First line\nSecond line"), 1);

    const fs::path file = fs::path(log_) / Name(Next(number));
    const std::string expected =
        "VELMORIN -- MESSAGE\r\n"
        "\r\n"
        "Please store and/or print this report for your documentation !\r\n"
        "\r\n"
        "Date of report:\t\t2026-08-24\r\n"
        "Computer Name:\t\t" +
        System_klasse::Computername() +
        "\r\n"
        "Current User:\t\t" +
        System_klasse::BenutzerName() +
        "\r\n"
        "\r\n"
        "****** MESSAGE ******\r\n"
        "\r\n"
        "First line\r\n"
        "Second line\r\n"
        "\r\n"
        "****** END OF MESSAGE ******\r\n";
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_EQ(Lines(expected).size(), 14u);

    const auto opened = platform::TakeOpenedDocuments();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, file.string());
    EXPECT_EQ(opened[0].workingFolder, log_);
}

TEST_F(MessageReportTest, NumbersRunFrom01To19AndPassOverExistingFiles)
{
    // Free files are taken in turn.
    int c = Counter();
    // The reports of this block stay in the folder. If c is 5, they take 6 and 7, and the next
    // Counter() takes 8 and removes it.
    EXPECT_EQ(Report(), Next(c));
    EXPECT_EQ(Report(), Next(Next(c)));

    // The next three exist: the fourth is taken.
    c = Counter();
    Occupy(Next(c));
    Occupy(Next(Next(c)));
    Occupy(Next(Next(Next(c))));
    // With c at 8, the numbers 9, 10 and 11 are occupied and 12 is taken.
    EXPECT_EQ(Report(), Next(Next(Next(Next(c)))));

    // After 19 the numbering starts again at 01.
    fs::remove_all(log_);
    fs::create_directories(log_);
    // In an empty folder the counter moves by one per call, so 19 is reached after at most 19
    // calls.
    while (Counter() != 19) {
    }
    EXPECT_EQ(Report(), 1);
}

TEST_F(MessageReportTest, WhenAll19ExistEachReportOverwritesTheFileFourOn)
{
    // The counter has to be read before the folder is filled: in a full folder it would overwrite
    // one of the files and then delete it.
    const int c = Counter();
    for (int number = 1; number <= 19; ++number)
        Occupy(number);
    const int first = Report();
    // 23 is 19 + 4, so this is four steps on in the ring: for c = 17, (17 + 22) % 19 + 1 = 2,
    // which is reached over 18, 19 and 1.
    EXPECT_EQ(first, (c + 23 - 1) % 19 + 1);
    EXPECT_EQ(Report(), (first + 23 - 1) % 19 + 1);
    // The others are left as they were.
    int old = 0;
    for (int number = 1; number <= 19; ++number)
        old += ReadAll(fs::path(log_) / Name(number)) == "old\r\n";
    // Two of the 19 files were overwritten by the two reports, which leaves 17 with the old text.
    EXPECT_EQ(old, 17);
}

TEST_F(MessageReportTest, ReportThatCannotBeCreatedGivesZeroAndOpensNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55006);
    const int c = Counter();
    // The directory is not passed over like an existing file. Otherwise the report would go to the
    // next number and succeed.
    fs::create_directory(fs::path(log_) / Name(Next(c)));  // in the way of the file
    platform::TakeOpenedDocuments();
    EXPECT_EQ(System_klasse::MeldungsBerichtSchreiben("lost"), 0);
    EXPECT_TRUE(platform::TakeOpenedDocuments().empty());
    testenv::Dialogs().ClearShown();
}

// --- Import error report ---------------------------------------------------------------------

class ImportErrorReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it sets and empties log_, from which the two paths
        // below are built by plain concatenation.
        ReportTest::SetUp();
        device_ = testenv::FreshDir("ImportError");
        report_ = log_ + "IMPORT-ERROR-REPORT.txt";
        errorFiles_ = log_ + "ErrorFiles/";
    }
    // Creates the folders in between, so a relative path such as "dotted.dir/exam" works, and
    // answers the full path to hand to the importer.
    std::string DeviceFile(const std::string& relative, const std::string& bytes)
    {
        const fs::path path = fs::path(device_) / relative;
        fs::create_directories(path.parent_path());
        WriteAll(path, bytes);
        return path.string();
    }
    std::string device_, report_, errorFiles_;
};

TEST_F(ImportErrorReportTest, DeviceFileMovesIntoErrorFilesAndTheEntryGoesOnTop)
{
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    WriteAll(exchange + "ERROR1.pdi_", "x");
    WriteAll(exchange + "PORT2ERR.log", "x");
    WriteAll(exchange + "ERROR1.pdi", "kept");
    for (const char* name : {"ERROR1.pdi_", "PORT2ERR.log", "ERROR1.pdi"})
        WrittenAnHourAgo(exchange + name);

    // The explicit length of 7 is needed because the data contains a zero byte; a plain literal
    // would end after "PDIF".
    const std::string exam = DeviceFile("exam.pdi", std::string("PDIF\0\x01\x02", 7));
    System_klasse::ImportFehlerBerichtErstellen("COM1", exam, "  Doe, John ", "OD", "Bad header");

    // The copy's name is built from date, time and the device file's extension, with "xx"
    // appended.
    const fs::path copy = fs::path(errorFiles_) / "ERROR_2026-08-24_143045.pdixx";
    EXPECT_EQ(ReadAll(copy), std::string("PDIF\0\x01\x02", 7));
    EXPECT_FALSE(fs::exists(exam));
    // An entry is three lines: heading, error and a blank one. The blanks around the patient name
    // are trimmed; the five behind it are the heading's own.
    EXPECT_EQ(ReadAll(report_),
              "***(COM1 Interface)  DATA FILE: ERROR_2026-08-24_143045.pdixx   PATIENT NAME:Doe, John     "
              "EYE:OD  \r\n"
              "ERROR: Bad header\r\n"
              "\r\n");

    // Old error files of the exchange folder are cleared on the way.
    EXPECT_FALSE(fs::exists(exchange + "ERROR1.pdi_"));
    EXPECT_FALSE(fs::exists(exchange + "PORT2ERR.log"));
    EXPECT_TRUE(fs::exists(exchange + "ERROR1.pdi"));
    // SetUp does not empty the exchange folder, so the file that survived is removed by hand.
    fs::remove(exchange + "ERROR1.pdi");

    // The next entry goes on top of the first.
    platform::SetFixedLocalTime({2026, 8, 24, 14, 31, 2, 0});
    System_klasse::ImportFehlerBerichtErstellen("FILE", DeviceFile("next.dcm", "d"), "Roe", "OS",
                                                "Too short");
    const auto lines = Lines(ReadAll(report_));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(
        lines[0],
        "***(FILE Interface)  DATA FILE: ERROR_2026-08-24_143102.dcmxx   PATIENT NAME:Roe     EYE:OS  ");
    EXPECT_EQ(lines[1], "ERROR: Too short");
    EXPECT_EQ(lines[3].rfind("***(COM1 Interface)", 0), 0u);
}

TEST_F(ImportErrorReportTest, CopyNameTakesTheExtensionOfTheFileNameOnly)
{
    // In the second case the last dot of the path belongs to the folder. Cutting there would give
    // ".dir/exam" as extension and put a slash into the copy's name.
    struct Fall {
        const char* device;
        const char* copy;
    } faelle[] = {
        {"plain/exam", "ERROR_2026-08-24_143045.xx"},
        {"dotted.dir/exam", "ERROR_2026-08-24_143045.xx"},  // stays inside ErrorFiles
        {"up/EXAM.HFA", "ERROR_2026-08-24_143045.HFAxx"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.device);
        // The clock stands still, so a copy left from the previous case could push this one to a
        // name with "_2".
        fs::remove_all(errorFiles_);
        const std::string file = DeviceFile(fall.device, "data");
        EXPECT_EQ(System_klasse::ImportFehlerBerichtErstellen("FILE", file, "P", "OU", "E"), 1);
        EXPECT_EQ(ReadAll(fs::path(errorFiles_) / fall.copy), "data");
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(ImportErrorReportTest, FailuresInTheSameSecondKeepEveryCopy)
{
    System_klasse::ImportFehlerBerichtErstellen("FILE", DeviceFile("a.pdi", "first"), "A", "OD", "E1");
    System_klasse::ImportFehlerBerichtErstellen("FILE", DeviceFile("b.pdi", "second"), "B", "OD", "E2");
    EXPECT_EQ(ReadAll(fs::path(errorFiles_) / "ERROR_2026-08-24_143045.pdixx"), "first");
    EXPECT_EQ(ReadAll(fs::path(errorFiles_) / "ERROR_2026-08-24_143045_2.pdixx"), "second");
    EXPECT_EQ(
        Lines(ReadAll(report_))[0],
        "***(FILE Interface)  DATA FILE: ERROR_2026-08-24_143045_2.pdixx   PATIENT NAME:B     EYE:OD  ");
}

TEST_F(ImportErrorReportTest, DeviceFileStaysWhenItsCopyFails)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55010);
    // A plain file of that name keeps the folder from being created, so the copy has nowhere to
    // go.
    WriteAll(log_ + "ErrorFiles", "a file where the folder belongs");
    const std::string exam = DeviceFile("exam.pdi", "only copy");
    EXPECT_EQ(System_klasse::ImportFehlerBerichtErstellen("COM2", exam, "Doe", "OD", "Bad header"), 0);
    testenv::Dialogs().ClearShown();

    // The device file is given up only once its copy exists. Here it remains, and the entry names
    // its full path instead of a copy.
    EXPECT_EQ(ReadAll(exam), "only copy");
    const auto lines = Lines(ReadAll(report_));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "***(COM2 Interface)  DATA FILE: " + exam + "   PATIENT NAME:Doe     EYE:OD  ");
}

TEST_F(ImportErrorReportTest, ReportKeepsTheNewestThirtyEntries)
{
    std::string old;
    for (int entry = 1; entry <= 30; ++entry)
        old += "entry " + std::to_string(entry) + "\r\nERROR: e\r\n\r\n";
    WriteAll(report_, old);

    System_klasse::ImportFehlerBerichtErstellen("COM1", DeviceFile("exam.pdi", "x"), "Doe", "OD", "new");
    const auto lines = Lines(ReadAll(report_));
    ASSERT_EQ(lines.size(), 90u);
    EXPECT_EQ(lines[1], "ERROR: new");
    EXPECT_EQ(lines[3], "entry 1");
    EXPECT_EQ(lines[87], "entry 29");
    EXPECT_EQ(ReadAll(report_).find("entry 30"), std::string::npos);
}

TEST_F(ImportErrorReportTest, OfferToOpenTheReport)
{
    int count = 0;
    // With a count of zero no question is asked.
    System_klasse::ImportFehlerBerichtMelden("Heading", count);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    String_class hint;
    hint.LoadText(55001);
    const std::string question = "Heading\n\n" + hint + "\n\n    " + report_;

    count = 3;
    testenv::Dialogs().Answer(7);
    System_klasse::ImportFehlerBerichtMelden("Heading", count);
    // The count is passed by reference and is reset whatever the answer: 7 leaves the report
    // closed, 6 further down opens it.
    EXPECT_EQ(count, 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Question);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, question);
    EXPECT_TRUE(platform::TakeOpenedDocuments().empty());

    count = 1;
    testenv::Dialogs().Answer(6);
    System_klasse::ImportFehlerBerichtMelden("Heading", count);
    EXPECT_EQ(count, 0);
    const auto opened = platform::TakeOpenedDocuments();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].path, report_);
    // The import report is opened with the exchange folder as working folder, while message
    // reports use the log folder.
    EXPECT_EQ(opened[0].workingFolder, System_klasse::ExchangeVerzeichnis());
}
}  // namespace
