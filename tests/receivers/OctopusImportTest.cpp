#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/System.h"
#include "formats/OctopusConversion.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using empfangstest::BackupSetzen;
using empfangstest::EmpfangZuruecksetzen;
using empfangstest::ImportSpurenLoeschen;
using empfangstest::kLaengsteWarteSekunden;
using empfangstest::Names;
using empfangstest::ShownKinds;
using empfangstest::TextOf;
using empfangstest::UhrVorstellen;
using octodatei::Bytes;

namespace {
struct Point {
    int x, y, v1, v2;
    bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Point& p)
{
    return os << "(" << p.x << "," << p.y << ": " << p.v1 << "," << p.v2 << ")";
}

// The pick-up of one Octopus device with its receive folder; the watched folders and the log
// folder emptied of what earlier tests left.
class OctopusImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{38, "Import failed."},
                          {55001, "Open the report?"},
                          {55065, "Kinetic exam refused."},
                          {55074, "Cannot delete the file"}});
        receive = testenv::FreshDir("octo-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        exchange = System_klasse::ExchangeVerzeichnis();
        windowsData = System_klasse::WindowsDatenVerzeichnis();
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(windowsData);
        for (const std::string& dir : {exchange, windowsData})
            for (const std::string& name : Names(dir, ".OC1"))
                fs::remove(dir + name);
        ImportSpurenLoeschen(log, {"OC1"});
        BackupSetzen(0, "");
        ImportFehlerAnzahl() = 0;
    }
    void TearDown() override { EmpfangZuruecksetzen(); }

    // The exam of the only "gftemp" file of the receive folder.
    void ReadOnlyExam(GFRohdaten_klasse& exam)
    {
        const std::vector<std::string> written = Names(receive, ".gftemp");
        ASSERT_EQ(written.size(), 1u);
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Lesen(exam, receive + written[0]), 0);
    }

    static std::vector<Point> Points(GFRohdaten_klasse& exam)
    {
        std::vector<Point> points;
        for (int16_t i = 0; i < *exam.PunktAnzahl(); ++i)
            points.push_back({exam.PunktLage(i)->x, exam.PunktLage(i)->y, exam.PunktErgebnis(i)->value1,
                              exam.PunktErgebnis(i)->value2});
        return points;
    }

    OctoPerimeter_klasse device;
    OctoImport_klasse import{device};
    std::string receive, exchange, windowsData, log;
};
}  // namespace

// Each record kind becomes one "gftemp" exam carrying the record's patient, eye, program,
// instrument and points; the device file is gone and its last copy kept in the log folder.
TEST_F(OctopusImport, ConvertsEachKindIntoAnExamFile)
{
    struct Case {
        const char* name;
        Bytes file;
        const char* patient;
        int eye;
        const char* program;
        int instrument;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"Octopus 1-2-3",
         octodatei::O123(),
         "MUSTER, ERIKA",
         1,
         "G1",
         2,
         {{384, -384, 25, 105}, {768, 0, 30, 105}}},
        {"Octopus 101", octodatei::Per(), "KLEIN, HANS", 2, "G2", 12, {{-512, 256, 12, 105}}},
        {"Octopus 301", octodatei::O301(), "SCHOEN, ANNA", 3, "ST      ", 17, {{0, 640, 28, 105}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(receive);
        fs::create_directories(receive);
        octodatei::Write(receive + "0013045.COM1.OC1", c.file);

        EXPECT_EQ(import.Abfragen(), 1);

        EXPECT_TRUE(Names(receive, ".OC1").empty());
        GFRohdaten_klasse exam;
        ReadOnlyExam(exam);
        EXPECT_EQ(exam.PatientDaten()->patientName, c.patient);
        EXPECT_EQ(exam.UntersuchungDaten()->eye, c.eye);
        EXPECT_EQ(exam.UntersuchungDaten()->program.Text, c.program);
        EXPECT_EQ(exam.UntersuchungDaten()->instrumentType, c.instrument);
        EXPECT_EQ(Points(exam), c.points);
        EXPECT_EQ(octodatei::Read(log + "LastRawdata.OC1.bak"), c.file);
        EXPECT_TRUE(fs::exists(receive + "RxDLL_LastPolling.dat"));
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
}

// Files dropped into the Windows data folder and the default exchange folder are moved in and
// converted at the same poll; a file waiting in the receive folder under the same name is not
// replaced by one moved in.
TEST_F(OctopusImport, MovesFilesOfTheWatchedFoldersIn)
{
    octodatei::Write(windowsData + "a.OC1", octodatei::O123());
    octodatei::Write(exchange + "b.oc1", octodatei::Per());
    octodatei::Write(exchange + "c.txt", {1, 2, 3});
    octodatei::Write(receive + "b.oc1", octodatei::O301());

    import.Abfragen();

    EXPECT_TRUE(Names(windowsData, ".OC1").empty());
    EXPECT_EQ(Names(exchange, ".oc1"), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(exchange + "c.txt"));
    std::vector<std::string> patients;
    for (const std::string& name : Names(receive, ".gftemp")) {
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Lesen(exam, receive + name), 0);
        patients.push_back(exam.PatientDaten()->patientName);
    }
    std::sort(patients.begin(), patients.end());
    EXPECT_EQ(patients, (std::vector<std::string>{"KLEIN, HANS", "MUSTER, ERIKA", "SCHOEN, ANNA"}));
    fs::remove(exchange + "c.txt");
}

// With the receive folder being the exchange folder nothing is moved, and the files are still
// converted there.
TEST_F(OctopusImport, ReceiveFolderEqualToTheExchangeFolder)
{
    EmpfangsVerzeichnisSetzen(exchange);
    octodatei::Write(exchange + "x.OC1", octodatei::O301());
    import.Abfragen();
    EXPECT_TRUE(Names(exchange, ".OC1").empty());
    const std::vector<std::string> written = Names(exchange, ".gftemp");
    ASSERT_EQ(written.size(), 1u);
    fs::remove(exchange + written[0]);
}

TEST(OctopusKind, FoundInTheFirstBytes)
{
    auto bytes = [](std::initializer_list<std::pair<int, std::string>> texts, int size = 40) {
        Bytes b(size, ' ');
        for (const auto& [at, text] : texts)
            for (std::size_t i = 0; i < text.size(); ++i)
                b[at + i] = static_cast<uint8_t>(text[i]);
        return b;
    };
    using Art = OctoImport_klasse::Art;
    Bytes lengthWithZero = bytes({{10, "O123"}});
    lengthWithZero[0] = 0x00;  // a length of 0x0100 or similar
    lengthWithZero[1] = 0x00;
    Bytes zeroBefore = bytes({{20, "O123"}});
    zeroBefore[10] = 0;
    const struct {
        const char* name;
        Bytes data;
        Art art;
    } cases[] = {
        {"1-2-3 wins over PER", bytes({{20, "PER"}, {30, "O123"}}), Art::O123},
        {"PER wins over O30", bytes({{2, "O30"}, {10, "PER"}}), Art::PER},
        {"O30", bytes({{2, "O301"}}), Art::O301},
        {"zero length bytes do not end the text", lengthWithZero, Art::O123},
        {"a zero byte after them does", zeroBefore, Art::Unbekannt},
        {"beyond the first 35 bytes", bytes({{32, "O123"}}), Art::Unbekannt},
        {"within them", bytes({{31, "O123"}}), Art::O123},
        {"a short file", Bytes{'P', 'E'}, Art::Unbekannt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OctoImport_klasse::ArtErkennen(c.data.data(), static_cast<int>(c.data.size())), c.art)
            << c.name;
}

// A file that cannot be converted goes to the error files with an entry in the import error
// report that names its patient and the converter's reason; one prompt follows the poll.
TEST_F(OctopusImport, FailedFilesGoToTheErrorReport)
{
    Bytes unknown(200, 'x');
    Bytes shortO123 = octodatei::O123();
    shortO123.resize(600);
    const struct {
        const char* name;
        Bytes file;
        std::string entry;  // the patient and eye of the entry
        bool ownReason;     // the reason is the converter's own, not "??"
    } cases[] = {
        {"unknown kind", unknown, "PATIENT NAME:??     EYE:?", false},
        {"1-2-3 record cut short", shortO123, "PATIENT NAME:MUSTER, ERIKA", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(log + "ErrorFiles");
        fs::remove(log + "IMPORT-ERROR-REPORT.txt");
        testenv::Dialogs().ClearShown();
        octodatei::Write(receive + "bad.OC1", c.file);
        testenv::Dialogs().Answer(kDialogNo);  // do not open the report

        import.Abfragen();

        EXPECT_TRUE(Names(receive).size() == 1 && Names(receive)[0] == "RxDLL_LastPolling.dat");
        const std::vector<std::string> kept = Names(log + "ErrorFiles");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].substr(0, 6), "ERROR_");
        EXPECT_EQ(kept[0].substr(kept[0].size() - 6), ".OC1xx");
        EXPECT_EQ(octodatei::Read(log + "ErrorFiles/" + kept[0]), c.file);
        const std::string report = TextOf(log + "IMPORT-ERROR-REPORT.txt");
        EXPECT_NE(report.find("DATA FILE: " + kept[0]), std::string::npos) << report;
        EXPECT_NE(report.find(c.entry), std::string::npos) << report;
        EXPECT_EQ(report.find("ERROR: ??") == std::string::npos, c.ownReason) << report;
        ASSERT_EQ(ShownKinds(), std::vector<DialogRequest::Kind>{DialogRequest::Kind::Question});
        EXPECT_EQ(testenv::Dialogs().Shown()[0].text.substr(0, 14), "Import failed.");
        EXPECT_EQ(ImportFehlerAnzahl(), 0);
    }
}

TEST_F(OctopusImport, KineticOctopus101ExamIsRefused)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55065);
    octodatei::Write(receive + "k.OC1", octodatei::Per("G1K"));
    import.Abfragen();
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_TRUE(Names(receive, ".gftemp").empty());
    EXPECT_FALSE(fs::exists(log + "IMPORT-ERROR-REPORT.txt"));
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55065);
}

// With the backup switch on, the device file is also kept in the backup folder under the
// exam's report name. When that copy cannot be made, the device file is not deleted: it gets
// its name back and is taken up again at the next poll, its exam not delivered twice.
TEST_F(OctopusImport, BackupCopyBeforeTheDeviceFileGoes)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55010);
    const std::string backup = testenv::ShortDir("bk") + "/";
    BackupSetzen(1, backup);
    octodatei::Write(receive + "a.OC1", octodatei::O123());
    import.Abfragen();
    const std::vector<std::string> written = Names(receive, ".gftemp");
    ASSERT_EQ(written.size(), 1u);
    const std::string reportName = written[0].substr(0, written[0].size() - 7);
    EXPECT_EQ(Names(backup), std::vector<std::string>{reportName + ".OC1"});
    EXPECT_EQ(octodatei::Read(backup + reportName + ".OC1"), octodatei::O123());
    EXPECT_TRUE(Names(receive, ".OC1").empty());

    fs::remove_all(receive);
    fs::create_directories(receive);
    BackupSetzen(1, backup + "missing/");
    octodatei::Write(receive + "b.OC1", octodatei::O123());
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    testenv::Dialogs().ClearShown();
    import.Abfragen();
    import.Abfragen();
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
    EXPECT_EQ(Names(receive, ".OC1"), std::vector<std::string>{"b.OC1"});
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);  // told once, not at every poll

    BackupSetzen(1, backup);
    UhrVorstellen(kLaengsteWarteSekunden);
    import.Abfragen();
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_EQ(Names(backup).size(), 2u);
}

// A backup folder out of reach (a share not mounted) fails every exam's copy: the exams are
// delivered all the same, their device files wait under their names for the copy, the failure
// is told once as the folder's, its notice goes once a copy was written there again, and the
// next failure is told anew.
TEST_F(OctopusImport, AMissingBackupFolderIsToldOnceAndTheExamsAreFiledAllTheSame)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const std::string backup = testenv::ShortDir("bk") + "/share/";
    auto gemeldet = [] {
        int anzahl = 0;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            anzahl += r.textId == 0 && r.text.rfind("The backup folder\n\n", 0) == 0 ? 1 : 0;
        return anzahl;
    };
    BackupSetzen(1, backup);
    for (const char* name : {"a.OC1", "b.OC1", "c.OC1"}) {
        octodatei::Write(receive + name, octodatei::O123());
        import.Abfragen();
    }
    EXPECT_EQ(Names(receive, ".gftemp").size(), 3u);
    EXPECT_EQ(Names(receive, ".OC1"), (std::vector<std::string>{"a.OC1", "b.OC1", "c.OC1"}));
    EXPECT_EQ(gemeldet(), 1);
    EXPECT_TRUE(MessageDialog_class::NoticeStands(0, "The backup folder"));
    EXPECT_FALSE(MessageDialog_class::NoticeStands(55010, ""));  // no new file was to blame

    // The share is back: the waiting copies are written at the next poll, no exam twice; gone
    // again, the next failure is told once more.
    fs::create_directories(backup);
    octodatei::Write(receive + "d.OC1", octodatei::O123());
    import.Abfragen();
    EXPECT_EQ(Names(backup).size(), 4u);
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_EQ(Names(receive, ".gftemp").size(), 4u);
    EXPECT_EQ(gemeldet(), 1);
    EXPECT_FALSE(MessageDialog_class::NoticeStands(0, "The backup folder"));
    fs::remove_all(backup);
    octodatei::Write(receive + "e.OC1", octodatei::O123());
    import.Abfragen();
    EXPECT_EQ(gemeldet(), 2);
    EXPECT_EQ(Names(receive, ".gftemp").size(), 5u);
}

// Each notice of a backup copy tells what failed and goes once that is over: the folder away
// (the folder's notice), the folder there but the copy failing in it (the file's, 55010), the
// copies written again (none stands). A notice closed while its trouble lasts is told anew.
TEST_F(OctopusImport, EachBackupNoticeTellsWhatFailedAndGoesOnceItIsOver)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const std::string backup = testenv::ShortDir("bk") + "/share/";
    const std::string failingCopies = "create EIO " + fs::weakly_canonical(backup).string();
    BackupSetzen(1, backup);
    const struct {
        const char* name;
        bool folderThere;
        bool copiesFail;
        bool closedBefore;  // the user closed the standing notices before the poll
        bool told;          // a notice shows at the poll
        bool folderNotice;  // standing after the poll
        bool fileNotice;
    } steps[] = {
        {"folder away", false, false, false, true, true, false},
        {"folder still away", false, false, false, false, true, false},
        {"folder away, its notice closed", false, false, true, true, true, false},
        {"folder back, copies fail there", true, true, false, true, false, true},
        {"copies still fail", true, true, false, false, false, true},
        {"copies fail, the notice closed", true, true, true, true, false, true},
        {"copies written again", true, false, false, false, false, false},
        {"folder away once more", false, false, false, true, true, false},
        {"folder back", true, false, false, false, false, false},
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.folderThere)
            fs::create_directories(backup);
        else
            fs::remove_all(backup);
        ASSERT_TRUE(platform::SetFileFaults(step.copiesFail ? failingCopies : ""));
        if (step.closedBefore)
            MessageDialog_class::CloseStanding();
        testenv::Dialogs().ClearShown();
        octodatei::Write(receive + "n" + std::to_string(++n) + ".OC1", octodatei::O123());
        import.Abfragen();
        EXPECT_EQ(testenv::Dialogs().Shown().size(), step.told ? 1u : 0u);
        EXPECT_EQ(MessageDialog_class::NoticeStands(0, "The backup folder"), step.folderNotice);
        EXPECT_EQ(MessageDialog_class::NoticeStands(55010, ""), step.fileNotice);
    }
    platform::ClearFileFaults();
    MessageDialog_class::CloseStanding();
    // Every exam delivered once.
    EXPECT_EQ(Names(receive, ".gftemp").size(), static_cast<std::size_t>(n));
}

// The program stopped after the exam of a device file was delivered but before the device file
// went: at the next load the file is converted again, but its exam is not delivered twice. While
// the first exam file waits, nothing new is written; once it was imported, the new one carries
// the recovered mark, for the import to look its exam up first.
TEST_F(OctopusImport, AnInterruptedFileIsNotDeliveredTwice)
{
    octodatei::Write(receive + "a.OC1", octodatei::O123());
    import.Abfragen();
    const std::vector<std::string> first = Names(receive, ".gftemp");
    ASSERT_EQ(first.size(), 1u);
    const auto stop = [&] {
        octodatei::Write(receive + "^a.OC1", octodatei::O123());
        OctoImport_klasse again(device);
        again.DateienUmbenennen();
        again.Abfragen();
        EXPECT_TRUE(Names(receive, ".OC1").empty());
    };
    stop();
    EXPECT_EQ(Names(receive, ".gftemp"), first);

    fs::remove(receive + first[0]);  // imported meanwhile
    stop();
    const std::vector<std::string> second = Names(receive, ".gftemp");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0].find(".recovered.gftemp"), std::string::npos) << second[0];

    // A file that was not interrupted is delivered as it comes.
    octodatei::Write(receive + "b.OC1", octodatei::O123());
    import.Abfragen();
    EXPECT_EQ(Names(receive, ".gftemp").size(), 2u);
}

// The start-up clean-up gives interrupted files their names back, one "^" at a time, and never
// replaces a file: a name that is taken becomes "x" + name.
TEST_F(OctopusImport, StartupCleanupRestoresNames)
{
    octodatei::Write(receive + "^^a.OC1", {1});
    octodatei::Write(receive + "^b.OC1", {2});
    octodatei::Write(receive + "b.OC1", {3});
    import.DateienUmbenennen();
    EXPECT_EQ(Names(receive, ".OC1"), (std::vector<std::string>{"a.OC1", "b.OC1", "xb.OC1"}));
    EXPECT_EQ(octodatei::Read(receive + "b.OC1"), Bytes{3});
    EXPECT_EQ(octodatei::Read(receive + "xb.OC1"), Bytes{2});
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A source file that cannot be deleted is told once; from then on files are copied only, and
// the poll goes on.
TEST_F(OctopusImport, UndeletableSourceStopsTheDeleting)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55074);
    octodatei::Write(exchange + "locked.OC1", octodatei::O123());
    ASSERT_TRUE(platform::SetReadOnly(exchange + "locked.OC1"));
    import.Abfragen();
    EXPECT_EQ(import.KeinLoeschenMehr(), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55074);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(exchange + "locked.OC1"), std::string::npos);
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);

    octodatei::Write(exchange + "free.OC1", octodatei::Per());
    import.Abfragen();
    EXPECT_TRUE(fs::exists(exchange + "free.OC1"));
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
    platform::SetWritable(exchange + "locked.OC1");
    fs::remove(exchange + "locked.OC1");
    fs::remove(exchange + "free.OC1");
}

// No files: the stamp is still renewed and nothing is asked.
TEST_F(OctopusImport, EmptyPollStillStamps)
{
    import.Abfragen();
    EXPECT_EQ(Names(receive), std::vector<std::string>{"RxDLL_LastPolling.dat"});
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
