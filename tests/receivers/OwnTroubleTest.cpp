// The two kinds of trouble of the receiving. A write of the program's own that fails (the exam
// file, the backup copy) is never blamed on the device file: no question offers to delete it, it
// keeps its name and goes in at a later poll once the trouble is gone, once. A device file whose
// record cannot be read goes to "ErrorFiles" with a report and never becomes an exam.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/System.h"
#include "formats/OctopusConversion.h"
#include "platform/FileSystem.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/hfa/HfaImport.h"
#include "receivers/hfa/HfaLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "receivers/pdif_dicom/PdifPerimeter.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using empfangstest::AlsText;
using empfangstest::BackupSetzen;
using empfangstest::EinstiegeSuchen;
using empfangstest::EmpfangZuruecksetzen;
using empfangstest::ImportSpurenLoeschen;
using empfangstest::kFormatFixtures;
using empfangstest::kHfaFixtures;
using empfangstest::kLaengsteWarteSekunden;
using empfangstest::Names;
using empfangstest::ProcessEventsFor;
using empfangstest::TextOf;
using empfangstest::UhrVorstellen;
using Clock = std::chrono::steady_clock;

namespace {

// One plug-in's pick-up, made fresh for the receive folder set.
struct Empfang {
    std::function<void()> abfragen;
    std::shared_ptr<void> halter;
};

Empfang Octopus()
{
    auto geraet = std::make_shared<OctoPerimeter_klasse>();
    auto import = std::make_shared<OctoImport_klasse>(*geraet);
    return {[import] { import->Abfragen(); },
            std::make_shared<std::pair<decltype(geraet), decltype(import)>>(geraet, import)};
}

Empfang Hfa()
{
    auto geraet = std::make_shared<HfaPerimeter_klasse>();
    geraet->Einstellungen().datumsFormat = 1031;
    auto import = std::make_shared<HfaImport_klasse>(*geraet);
    return {[import] { import->Abfragen(); },
            std::make_shared<std::pair<decltype(geraet), decltype(import)>>(geraet, import)};
}

Empfang Pdif()
{
    auto perimeter = std::make_shared<PdifPerimeter_klasse>();
    return {[perimeter] { perimeter->Abfragen(); }, perimeter};
}

struct Art {
    const char* name;
    std::function<Empfang()> machen;
    std::string datei;  // the device file's name
    std::string inhalt;
};

std::vector<Art> Arten()
{
    return {
        {"Octopus 1-2-3", Octopus, "a.OC1", AlsText(octodatei::O123())},
        {"Octopus 301", Octopus, "b.OC1", AlsText(octodatei::O301())},
        {"HFA", Hfa, "0010407.COM2.hfa", TextOf(kHfaFixtures + "/hfa_1031_right.hfa")},
        {"PDIF", Pdif, "c.pdi", TextOf((kFormatFixtures / "pdif/right.pdi").string())},
        {"DICOM", Pdif, "d.dcm", TextOf((kFormatFixtures / "dicom/opv_threshold.dcm").string())},
    };
}

class OwnTrouble : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{35, "HFA import failed."},
                          {38, "Import failed."},
                          {44, "Import failed."},
                          {55001, "Open the report?"},
                          {55074, "Cannot delete the file"}});
        receive = testenv::FreshDir("trouble-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(log);
        ImportSpurenLoeschen(log, {"OC1", "hfa", "pdi", "dcm"});
        ImportFehlerAnzahl() = 0;
        PdifFehlerAnzahl() = DicomFehlerAnzahl() = 0;
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        SchreibFehlerSetzen(nullptr);
        EmpfangZuruecksetzen();
    }

    int Fragen() const
    {
        int anzahl = 0;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            anzahl += r.kind == DialogRequest::Kind::Question ? 1 : 0;
        return anzahl;
    }

    std::string receive, log;
};
}  // namespace

// Each write step failing at one poll, and for a while: the device file keeps its name and no
// question offers to delete it; the trouble is told once; at the first poll after the trouble is
// gone the exam is delivered, once, with its backup copy, and the device file goes.
TEST_F(OwnTrouble, AGoodFileWaitsAndGoesInOnceTheTroubleIsGone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    for (const Art& art : Arten()) {
        for (const char* schritt : {"exam file", "backup copy"}) {
            for (const int polls : {1, 3}) {
                SCOPED_TRACE(std::string(art.name) + ", " + schritt + " failing for " +
                             std::to_string(polls));
                EmpfangsStoerungenVergessen();
                fs::remove_all(receive);
                fs::create_directories(receive);
                const std::string backup = testenv::ShortDir("trouble-bk");  // fits the options field
                BackupSetzen(1, backup);
                testenv::Dialogs().ClearShown();
                bool stoerung = true;
                SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == schritt; });
                std::ofstream(receive + art.datei, std::ios::binary) << art.inhalt;

                Empfang empfang = art.machen();
                for (int i = 0; i < polls; ++i) {
                    empfang.abfragen();
                    ASSERT_TRUE(fs::exists(receive + art.datei)) << "poll " << i;
                    EXPECT_EQ(TextOf(receive + art.datei), art.inhalt);
                    EXPECT_LE(Names(receive, ".gftemp").size(), 1u);
                }
                EXPECT_EQ(Fragen(), 0);
                EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);  // told once
                EXPECT_TRUE(Names(log + "ErrorFiles").empty());

                stoerung = false;
                UhrVorstellen(kLaengsteWarteSekunden);
                empfang.abfragen();
                EXPECT_FALSE(fs::exists(receive + art.datei));
                EXPECT_FALSE(fs::exists(receive + "^" + art.datei));
                EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
                EXPECT_EQ(Names(backup).size(), 1u);
                EXPECT_EQ(Fragen(), 0);
            }
        }
    }
}

// A file put back whose name was taken meanwhile (a new file of the same name came in) gets a
// free name beside it; both go in at the next poll.
TEST_F(OwnTrouble, APutBackFileWhoseNameIsTakenTakesAFreeName)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    Empfang empfang = Octopus();
    const std::string datei = receive + "a.OC1";
    bool stoerung = true;
    SchreibFehlerSetzen([&](const char*) {
        // The name is taken while the exam file is written.
        if (stoerung)
            octodatei::Write(datei, octodatei::O301());
        return stoerung;
    });
    octodatei::Write(datei, octodatei::O123());
    empfang.abfragen();
    EXPECT_EQ(Names(receive, ".OC1"), (std::vector<std::string>{"a.OC1", "a_2.OC1"}));
    EXPECT_EQ(octodatei::Read(receive + "a_2.OC1"), octodatei::O123());
    stoerung = false;
    empfang.abfragen();
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_EQ(Names(receive, ".gftemp").size(), 2u);
    EXPECT_EQ(Fragen(), 0);
}

// Damaged device files of each kind go to "ErrorFiles" with a report entry; none becomes an
// exam file, nameless or not.
TEST_F(OwnTrouble, DamagedRecordsGoToTheErrorFilesNeverToAnExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // The device file with `bytes` put at `offset` of the good one.
    const auto geflickt = [](std::string gut, std::size_t offset, const std::string& bytes) {
        gut.replace(offset, bytes.size(), bytes);
        return gut;
    };
    std::string zufall(300, '\0');
    for (std::size_t i = 0; i < zufall.size(); ++i)
        zufall[i] = static_cast<char>((i * 151 + 7) % 251);
    const std::string o123 = AlsText(octodatei::O123());
    const std::string o301 = AlsText(octodatei::O301());
    const std::string pdif = TextOf((kFormatFixtures / "pdif/right.pdi").string());
    const std::string dicom = TextOf((kFormatFixtures / "dicom/opv_threshold.dcm").string());
    constexpr std::size_t kOcto = 38;  // the 1-2-3 and 301 records' start in the file
    const struct {
        const char* name;
        std::string datei;
        std::string inhalt;
    } faelle[] = {
        {"1-2-3, eye damaged", "a.OC1", geflickt(o123, kOcto + 62, "\x09")},
        {"1-2-3, exam year 0", "a.OC1", geflickt(o123, kOcto + 183, std::string("\0\0", 2))},
        {"1-2-3, exam day 0", "a.OC1", geflickt(o123, kOcto + 181, std::string(1, '\0'))},
        {"301, random bytes over the head and name", "b.OC1", geflickt(o301, kOcto + 40, zufall)},
        {"301, eye damaged", "b.OC1", geflickt(o301, kOcto + 224, "\x07")},
        {"301, exam year out of range", "b.OC1", geflickt(o301, kOcto + 480, std::string("\x10\x00", 2))},
        {"PDIF, control bytes in the name", "c.pdi", geflickt(pdif, 27, "\x01\x02")},
        {"PDIF, exam date out of range", "c.pdi", geflickt(pdif, 247, "\x28\x22")},
        {"PDIF, cut short", "c.pdi", pdif.substr(0, 900)},
        // Random bytes over the test points (positions and values) or over one value.
        {"1-2-3, random bytes in the points", "a.OC1", geflickt(o123, kOcto + 226, zufall.substr(0, 130))},
        {"301, random bytes in the points", "b.OC1", geflickt(o301, kOcto + 712, zufall.substr(0, 180))},
        {"PDIF, random bytes in the points", "c.pdi", geflickt(pdif, 646, zufall.substr(0, 70))},
        {"DICOM, random bytes in a threshold", "d.dcm", geflickt(dicom, 980, zufall.substr(0, 4))},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::remove_all(log + "ErrorFiles");
        fs::remove(log + "IMPORT-ERROR-REPORT.txt");
        testenv::Dialogs().ClearAnswers();
        testenv::Dialogs().Answer(kDialogNo);  // the report is not opened
        std::ofstream(receive + f.datei, std::ios::binary) << f.inhalt;
        Empfang empfang = f.datei.find(".OC1") != std::string::npos ? Octopus() : Pdif();
        empfang.abfragen();
        EXPECT_TRUE(Names(receive, ".gftemp").empty()) << Names(receive, ".gftemp")[0];
        EXPECT_TRUE(Names(receive, ".OC1").empty() && Names(receive, ".pdi").empty() &&
                    Names(receive, ".dcm").empty());
        EXPECT_EQ(Names(log + "ErrorFiles").size(), 1u);
        EXPECT_NE(TextOf(log + "IMPORT-ERROR-REPORT.txt").find("DATA FILE: ERROR_"), std::string::npos);
    }
}

// A damaged device file whose copy into "ErrorFiles" cannot be made (a plain file stands where
// the folder belongs) is never deleted: it waits whole under its "^" name, the trouble is told
// once, and once the obstacle is gone a later poll moves it there. It never becomes an exam.
TEST_F(OwnTrouble, ADamagedFileWaitsForItsErrorCopyAndGoesThereOnceItCanBeMade)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    std::string o123 = AlsText(octodatei::O123());
    o123[38 + 62] = '\x09';  // eye damaged
    std::string pdif = TextOf((kFormatFixtures / "pdif/right.pdi").string());
    pdif.replace(27, 2, "\x01\x02");  // control bytes in the name
    const struct {
        const char* name;
        std::function<Empfang()> machen;
        std::string datei;
        std::string inhalt;
        bool fragtLoeschen;  // the HFA plug-in asks before the file goes
    } faelle[] = {
        {"Octopus", Octopus, "a.OC1", o123, false},
        {"PDIF", Pdif, "c.pdi", pdif, false},
        {"HFA", Hfa, "bad.COM2.hfa", TextOf(kHfaFixtures + "/hfa_1031_right.hfa").substr(0, 300), true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        ImportSpurenLoeschen(log, {});
        std::ofstream(log + "ErrorFiles") << "a file where the folder belongs";
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().ClearAnswers();
        if (f.fragtLoeschen)
            testenv::Dialogs().Answer(kDialogYes);  // delete it
        testenv::Dialogs().Answer(kDialogNo);       // the report is not opened
        std::ofstream(receive + f.datei, std::ios::binary) << f.inhalt;

        Empfang empfang = f.machen();
        for (int i = 0; i < 3; ++i) {
            empfang.abfragen();
            ASSERT_TRUE(fs::exists(receive + "^" + f.datei)) << "poll " << i;
            EXPECT_EQ(TextOf(receive + "^" + f.datei), f.inhalt);
        }
        int gesagt = 0;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            gesagt += r.text.find("could not be copied into") != std::string::npos ? 1 : 0;
        EXPECT_EQ(gesagt, 1);

        fs::remove(log + "ErrorFiles");
        for (int i = 0; i < 3 && fs::exists(receive + "^" + f.datei); ++i)
            empfang.abfragen();
        EXPECT_FALSE(fs::exists(receive + "^" + f.datei));
        EXPECT_FALSE(fs::exists(receive + f.datei));
        const std::vector<std::string> kopien = Names(log + "ErrorFiles");
        ASSERT_EQ(kopien.size(), 1u);
        EXPECT_EQ(TextOf(log + "ErrorFiles/" + kopien[0]), f.inhalt);
        EXPECT_TRUE(Names(receive, ".gftemp").empty());
    }
}

// Something at a device file's work name (another account's link) is left to it: the file goes
// into work under the first free name after it and its exam comes in at the first poll, without a
// word; the link is never followed nor removed.
TEST_F(OwnTrouble, AnEntryAtTheWorkNameIsLeftToItsOwner)
{
    const std::string fremd = testenv::FreshDir("trouble-other") + "/victim";
    std::ofstream(fremd, std::ios::binary) << "not ours";
    fs::create_symlink(fremd, receive + "^a.OC1");
    octodatei::Write(receive + "a.OC1", octodatei::O123());
    Empfang empfang = Octopus();
    for (int i = 0; i < 3; ++i)
        empfang.abfragen();
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(TextOf(fremd), "not ours");
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
    EXPECT_FALSE(fs::exists(receive + "a.OC1"));
    EXPECT_FALSE(fs::exists(receive + "^a_2.OC1"));
    EXPECT_EQ(fs::read_symlink(receive + "^a.OC1"), fremd);
    fs::remove(receive + "^a.OC1");
}

// The extension of a device file's name.
std::string EndungVon(const std::string& datei)
{
    return datei.substr(datei.rfind('.') + 1);
}

// A backup folder out of reach for ten minutes of polls three seconds apart, the program started
// anew after five: each device file's exam is written once, however often the file is taken up
// again, and never a second waiting file of it; the tries thin out instead of coming at every
// poll; once the trouble is over the file goes with its copy, and the ledger keeps nothing of it.
TEST_F(OwnTrouble, ALastingTroubleWritesEachExamOnceAndTriesLessOften)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    for (const Art& art : Arten()) {
        SCOPED_TRACE(art.name);
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        const std::string backup = testenv::ShortDir("trouble-bk");
        BackupSetzen(1, backup);
        int versuche = 0;
        bool stoerung = true;
        const auto seam = [&](const char* s) {
            versuche += std::string(s) == "backup copy" ? 1 : 0;
            return stoerung && std::string(s) == "backup copy";
        };
        SchreibFehlerSetzen(seam);
        std::ofstream(receive + art.datei, std::ios::binary) << art.inhalt;
        auto empfang = std::make_unique<Empfang>(art.machen());
        for (int poll = 0; poll < 200; ++poll) {
            if (poll == 100) {
                // A new start: the plug-in and everything it kept in memory are new.
                empfang.reset();
                EmpfangsStoerungenVergessen();
                SchreibFehlerSetzen(seam);
                MarkierteDateienZurueckbenennen(receive, EndungVon(art.datei));
                empfang = std::make_unique<Empfang>(art.machen());
            }
            empfang->abfragen();
            ASSERT_EQ(Names(receive, ".gftemp").size(), 1u) << "poll " << poll;
            // Its exam file leaves the backup database's copy to the device file, which waits.
            ASSERT_NE(Names(receive, ".gftemp")[0].find(GfRohdatFile_klasse::kSicherungFolgtMarke),
                      std::string::npos)
                << "poll " << poll;
            ASSERT_TRUE(Names(receive, ".backup-gftemp").empty()) << "poll " << poll;
            ASSERT_EQ(TextOf(receive + art.datei), art.inhalt) << "poll " << poll;
            UhrVorstellen(3);
        }
        EXPECT_GE(versuche, 4);
        EXPECT_LE(versuche, 20);
        EXPECT_GE(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_LE(testenv::Dialogs().Shown().size(), 2u);  // told once a run, not at every try

        stoerung = false;
        UhrVorstellen(kLaengsteWarteSekunden);
        empfang->abfragen();
        EXPECT_FALSE(fs::exists(receive + art.datei));
        EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
        EXPECT_EQ(Names(receive, ".backup-gftemp").size(), 1u);  // the backup database's copy
        EXPECT_EQ(Names(backup).size(), 1u);
        EXPECT_TRUE(Names(receive + "Ledger").empty());
        testenv::Dialogs().ClearShown();
    }
}

// A trouble that lasts stays told: not again while its notice stands, anew at the next try once
// the notice was closed.
TEST_F(OwnTrouble, ATroubleThatLastsIsToldAnewOnceItsNoticeWasClosed)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    for (const char* schritt : {"exam file", "backup copy"}) {
        SCOPED_TRACE(schritt);
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        BackupSetzen(1, testenv::ShortDir("trouble-bk"));
        testenv::Dialogs().ClearShown();
        SchreibFehlerSetzen([schritt](const char* s) { return std::string(s) == schritt; });
        octodatei::Write(receive + "a.OC1", octodatei::O123());
        Empfang empfang = Octopus();
        for (int i = 0; i < 3; ++i) {
            empfang.abfragen();
            UhrVorstellen(kLaengsteWarteSekunden);
        }
        EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
        MessageDialog_class::CloseStanding();
        empfang.abfragen();
        EXPECT_EQ(testenv::Dialogs().Shown().size(), 2u);
        MessageDialog_class::CloseStanding();
    }
}

// A device file in a watched folder that cannot be deleted there is copied into the receive
// folder once, not at every poll: its exam is written once.
TEST_F(OwnTrouble, AWatchedFileThatCannotBeDeletedIsCopiedOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55074);
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(austausch);
    octodatei::Write(austausch + "w.OC1", octodatei::O123());
    ASSERT_TRUE(platform::SetReadOnly(austausch + "w.OC1"));
    Empfang empfang = Octopus();
    for (int i = 0; i < 3; ++i)
        empfang.abfragen();
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_TRUE(fs::exists(austausch + "w.OC1"));
    platform::SetWritable(austausch + "w.OC1");
    fs::remove(austausch + "w.OC1");
}

// A device file whose copy failed, put back under a free name because a new file took its name
// meanwhile, keeps what became of its exam under the new name, across a new start: its exam is
// not written again (the import has filed the first one meanwhile); the new file's exam is.
TEST_F(OwnTrouble, AFilePutBackUnderAFreeNameIsKnownAfterARestart)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const std::string backup = testenv::ShortDir("trouble-bk");
    BackupSetzen(1, backup);
    const std::string datei = receive + "a.OC1";
    bool stoerung = true;
    bool belegen = true;
    const auto seam = [&](const char* s) {
        if (std::string(s) != "backup copy")
            return false;
        if (belegen)
            octodatei::Write(datei, octodatei::O301());  // the name is taken meanwhile
        belegen = false;
        return stoerung;
    };
    SchreibFehlerSetzen(seam);
    octodatei::Write(datei, octodatei::O123());
    auto empfang = std::make_unique<Empfang>(Octopus());
    empfang->abfragen();
    ASSERT_EQ(Names(receive, ".OC1"), (std::vector<std::string>{"a.OC1", "a_2.OC1"}));
    EXPECT_EQ(octodatei::Read(receive + "a_2.OC1"), octodatei::O123());
    ASSERT_EQ(Names(receive, ".gftemp").size(), 1u);
    fs::remove(receive + Names(receive, ".gftemp")[0]);  // filed by the import

    empfang.reset();
    EmpfangsStoerungenVergessen();
    stoerung = false;
    SchreibFehlerSetzen(seam);
    empfang = std::make_unique<Empfang>(Octopus());
    empfang->abfragen();
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);  // the new file's exam only
    EXPECT_EQ(Names(backup).size(), 2u);
    EXPECT_TRUE(Names(receive + "Ledger").empty());
}

// While a device file waits, a new one goes at once; once its exam went in, the trouble counts as
// over and the waiting file follows at the same poll.
TEST_F(OwnTrouble, ANewFileGoesAtOnceAndTheWaitingOnesFollowIt)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const std::string backup = testenv::ShortDir("trouble-bk");
    BackupSetzen(1, backup);
    bool stoerung = true;
    int versuche = 0;
    SchreibFehlerSetzen([&](const char* s) {
        versuche += std::string(s) == "backup copy" ? 1 : 0;
        return stoerung && std::string(s) == "backup copy";
    });
    Empfang empfang = Octopus();
    octodatei::Write(receive + "a.OC1", octodatei::O123());
    empfang.abfragen();
    empfang.abfragen();
    EXPECT_EQ(versuche, 1);  // the second poll leaves the waiting file alone
    octodatei::Write(receive + "b.OC1", octodatei::O301());
    empfang.abfragen();
    EXPECT_EQ(versuche, 2);  // the new one is tried at once
    EXPECT_EQ(Names(receive, ".gftemp").size(), 2u);

    stoerung = false;
    octodatei::Write(receive + "c.OC1", octodatei::O123());
    empfang.abfragen();
    EXPECT_TRUE(Names(receive, ".OC1").empty());
    EXPECT_EQ(Names(receive, ".gftemp").size(), 3u);
    EXPECT_EQ(Names(backup).size(), 3u);
}

// A delivered device file that cannot be deleted (read-only) waits under its "^" name; a later
// poll deletes it once it can be, without a restart and without its exam written again; after a
// restart the same, its exam filed meanwhile.
TEST_F(OwnTrouble, ADeliveredFileThatCouldNotBeDeletedGoesAtALaterPoll)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (const Art& art : Arten()) {
        for (const bool neuStart : {false, true}) {
            SCOPED_TRACE(std::string(art.name) + (neuStart ? ", a new start between" : ""));
            EmpfangsStoerungenVergessen();
            fs::remove_all(receive);
            fs::create_directories(receive);
            std::ofstream(receive + art.datei, std::ios::binary) << art.inhalt;
            ASSERT_TRUE(platform::SetReadOnly(receive + art.datei));
            auto empfang = std::make_unique<Empfang>(art.machen());
            empfang->abfragen();
            empfang->abfragen();
            ASSERT_TRUE(fs::exists(receive + "^" + art.datei));
            ASSERT_EQ(Names(receive, ".gftemp").size(), 1u);
            std::size_t erwartet = 1;
            if (neuStart) {
                fs::remove(receive + Names(receive, ".gftemp")[0]);  // filed by the import
                erwartet = 0;
                empfang.reset();
                EmpfangsStoerungenVergessen();
                MarkierteDateienZurueckbenennen(receive, EndungVon(art.datei));
                empfang = std::make_unique<Empfang>(art.machen());
            }
            platform::SetWritable(receive + (neuStart ? "" : "^") + art.datei);
            empfang->abfragen();
            EXPECT_FALSE(fs::exists(receive + art.datei));
            EXPECT_FALSE(fs::exists(receive + "^" + art.datei));
            EXPECT_EQ(Names(receive, ".gftemp").size(), erwartet);
            EXPECT_TRUE(Names(receive + "Ledger").empty());
        }
    }
}

namespace {
// How many message dialogs on the screen say `teil`.
int StehendMit(const std::string& teil)
{
    int anzahl = 0;
    for (QWidget* fenster : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(fenster) || !fenster->isVisible())
            continue;
        std::string text;
        for (const QLabel* label : fenster->findChildren<QLabel*>())
            text += label->text().toStdString();
        anzahl += text.find(teil) != std::string::npos ? 1 : 0;
    }
    return anzahl;
}

bool WartenBis(const std::function<bool()>& bedingung, int sekunden)
{
    const auto start = Clock::now();
    while (!bedingung() && Clock::now() - start < std::chrono::seconds(sekunden))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return bedingung();
}
}  // namespace

// The plug-ins loaded as a host loads them, at their own beat, while their exam file cannot be
// written (something stands at the name it is written under) for a while: the good device file
// waits under its name without a question to delete it, and once the obstacle is gone it goes in
// by itself within 30 s, its exam once.
TEST_F(OwnTrouble, ThroughThePlugInsAFileWaitsWhileItsExamCannotBeWrittenAndGoesInAfter)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const struct {
        const char* name;
        const char* pfad;
        std::function<Empfang()> machen;
        std::string datei;
        std::string inhalt;
    } plugins[] = {
        {"Kalvenor", KALVENOR_PATH, Octopus, "good.OC1", AlsText(octodatei::O123())},
        {"Semtiva", SEMTIVA_PATH, Pdif, "good.pdi", TextOf((kFormatFixtures / "pdif/right.pdi").string())},
    };
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(austausch);
    for (const auto& p : plugins) {
        SCOPED_TRACE(p.name);
        // The name the exam file gets, from a conversion of the same file here.
        std::ofstream(receive + p.datei, std::ios::binary) << p.inhalt;
        p.machen().abfragen();
        ASSERT_EQ(Names(receive, ".gftemp").size(), 1u);
        const std::string hindernis = austausch + Names(receive, ".gftemp")[0] + ".part";
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::create_directories(hindernis + "/stuck");

        void* library = dlopen(p.pfad, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto [init, exit, reset, version] = EinstiegeSuchen(library);
        ASSERT_TRUE(init && exit && reset);
        const int32_t modul = init(0);
        ASSERT_NE(modul, 0);
        EXPECT_EQ(reset(modul, 0), 1);

        std::ofstream(austausch + p.datei, std::ios::binary) << p.inhalt;
        ProcessEventsFor(7000);  // two beats at least
        EXPECT_EQ(TextOf(austausch + p.datei), p.inhalt);
        EXPECT_TRUE(Names(austausch, ".gftemp").empty());
        EXPECT_EQ(StehendMit("Delete the file"), 0);

        fs::remove_all(hindernis);
        EXPECT_TRUE(WartenBis([&] { return !fs::exists(austausch + p.datei); }, 30));
        ProcessEventsFor(3500);  // a beat more: nothing is delivered twice
        EXPECT_EQ(Names(austausch, ".gftemp").size(), 1u);
        EXPECT_EQ(StehendMit("Delete the file"), 0);

        EXPECT_EQ(exit(modul), 1);
        EXPECT_EQ(dlclose(library), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProcessEventsFor(100);
        for (const std::string& name : Names(austausch, ".gftemp"))
            fs::remove(austausch + name);
    }
}
