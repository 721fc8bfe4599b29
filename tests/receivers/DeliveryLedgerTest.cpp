// The ledger of the device files on their way lies in the exchange folder, which every account of
// the clinic's group writes, and its entries may outlive their files. No entry, whoever wrote it
// and however old, makes the program remove a device file whose exam did not go to the import:
// an entry that does not count leaves the exam to be written as recovered (the import files it
// only when its target does not hold it yet). The program's own entries still keep an exam from
// being written twice, and entries whose files are gone go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/RefusalNotices.h"
#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "receivers/framework/DeliveryLedger.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using empfangstest::BackupSetzen;
using empfangstest::EmpfangZuruecksetzen;
using empfangstest::kLaengsteWarteSekunden;
using empfangstest::Names;
using empfangstest::TextOf;
using empfangstest::UhrVorstellen;
using testenv::OtherAccount;

namespace {

constexpr const char* kDatei = "a.OC1";

// The Octopus pick-up of the receive folder, as a plug-in's load makes it.
class Abholung {
public:
    Abholung() : import_(geraet_) {}
    void Abfragen() { import_.Abfragen(); }

private:
    OctoPerimeter_klasse geraet_;
    OctoImport_klasse import_;
};

class DeliveryLedger : public ::testing::Test {
protected:
    void SetUp() override
    {
        receive = testenv::FreshDir("ledger-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        backup = testenv::ShortDir("ledger-bk");
        BackupSetzen(1, backup);
        EmpfangsStoerungenVergessen();
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        SchreibFehlerSetzen(nullptr);
        EmpfangsStoerungenVergessen();
        EmpfangZuruecksetzen();
    }

    // A new start of the program: everything it kept in memory is forgotten, the files it had in
    // work get their names back.
    void NeuStart()
    {
        abholung.reset();
        EmpfangsStoerungenVergessen();
        MarkierteDateienZurueckbenennen(receive, "OC1");
        abholung = std::make_unique<Abholung>();
    }
    void Abfragen()
    {
        if (!abholung)
            abholung = std::make_unique<Abholung>();
        abholung->Abfragen();
    }
    std::vector<std::string> Examdateien() const { return Names(receive, ".gftemp"); }
    std::string Geraetedatei() const { return receive + kDatei; }
    // The entry of the device file's content.
    std::string Eintrag() const
    {
        const std::string kennung = lieferbuch::Kennung(Geraetedatei());
        return receive + "Ledger/" + kennung.substr(0, kennung.find('@'));
    }

    std::string receive, backup;
    std::unique_ptr<Abholung> abholung;
};

// Replaces the first line of the file that begins with `von` with `zu`.
void ZeileErsetzen(const std::string& pfad, const std::string& von, const std::string& zu)
{
    std::string text = TextOf(pfad);
    const std::size_t at = text.find(von);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find('\n', at) - at, zu);
    std::ofstream(pfad, std::ios::binary | std::ios::trunc) << text;
}

// Another account's file at `pfad` with `text`, readable to the group.
void FremdeDatei(const std::string& pfad, const std::string& text)
{
    fs::remove(pfad);
    std::ofstream(pfad, std::ios::binary) << text;
    ASSERT_EQ(::chown(pfad.c_str(), OtherAccount::kUid, OtherAccount::kGid), 0);
    ASSERT_EQ(::chmod(pfad.c_str(), 0644), 0);
}

}  // namespace

// Entries that claim the device file's exam went in already, though it did not: planted by another
// account (before the file arrived or while it was put back), left by an earlier file of the same
// name and bytes, written by an older version, or changed behind the program. Each only makes the
// exam be written as recovered: the device file goes with its exam file beside it and its backup
// copy, never alone. The program's own entry of that very file counts (the last row).
TEST_F(DeliveryLedger, AnEntryThatDoesNotCountNeverRemovesADeviceFileUnfiled)
{
    // Makes the entry of the device file (written at `pfad`, its entry at `eintrag`) that the case
    // stands for; false when it needs another account and there is none.
    using Anlage = std::function<bool(const std::string& pfad, const std::string& eintrag)>;
    // The program's own entry "copied" of the device file as it stands now.
    const auto eigenesKopiert = [this](const std::string& pfad) {
        ASSERT_TRUE(
            lieferbuch::Schreiben(receive, lieferbuch::Kennung(pfad), kDatei, lieferbuch::Stand::Kopiert));
        lieferbuch::Vergessen();
    };
    const struct {
        const char* name;
        Anlage anlegen;
        bool zaehlt;  // the entry counts: the file goes without its exam written again
    } faelle[] = {
        {"another account's entry 'copied', planted before the file came",
         [&](const std::string& pfad, const std::string& eintrag) {
             if (!OtherAccount::Da())
                 return false;
             eigenesKopiert(pfad);
             FremdeDatei(eintrag, TextOf(eintrag));
             return true;
         },
         false},
        {"another account's entry 'delivered'",
         [&](const std::string& pfad, const std::string& eintrag) {
             if (!OtherAccount::Da())
                 return false;
             eigenesKopiert(pfad);
             std::string text = TextOf(eintrag);
             text.replace(text.find("copied "), 7, "delivered ");
             FremdeDatei(eintrag, text);
             return true;
         },
         false},
        {"an entry in the older form without the file's last write",
         [&](const std::string&, const std::string& eintrag) {
             fs::create_directories(receive + "Ledger");
             std::ofstream(eintrag, std::ios::binary) << "copied " << kDatei << "\r\n";
             ::chmod(eintrag.c_str(), 0644);
             return true;
         },
         false},
        {"the entry of an earlier file of the same name and bytes",
         [&](const std::string& pfad, const std::string&) {
             eigenesKopiert(pfad);
             fs::last_write_time(pfad, fs::last_write_time(pfad) + std::chrono::seconds(5));
             return true;
         },
         false},
        {"the program's entry that the group may write into",
         [&](const std::string& pfad, const std::string& eintrag) {
             eigenesKopiert(pfad);
             ::chmod(eintrag.c_str(), 0664);
             return true;
         },
         false},
        {"the program's entry of another content moved to this one's name",
         [&](const std::string& pfad, const std::string& eintrag) {
             eigenesKopiert(pfad);
             ZeileErsetzen(eintrag, "ledger ", "ledger 0123456789abcdef0123456789abcdef01234567-99");
             return true;
         },
         false},
        {"the program's own entry of that very file",
         [&](const std::string& pfad, const std::string&) {
             eigenesKopiert(pfad);
             return true;
         },
         true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::remove_all(backup);
        fs::create_directories(receive);
        fs::create_directories(backup);
        octodatei::Write(Geraetedatei(), octodatei::O123());
        if (!f.anlegen(Geraetedatei(), Eintrag())) {
            std::cout << "skipped: " << OtherAccount::kOhneRoot << "\n";
            continue;
        }
        NeuStart();
        Abfragen();
        EXPECT_FALSE(fs::exists(Geraetedatei()));
        if (f.zaehlt) {
            EXPECT_TRUE(Examdateien().empty());
            continue;
        }
        // The exam goes to the import all the same, as one that may be there already.
        ASSERT_EQ(Examdateien().size(), 1u);
        EXPECT_NE(Examdateien()[0].find(GfRohdatFile_klasse::kWiederMarke), std::string::npos);
        EXPECT_EQ(Names(backup).size(), 1u);
    }
}

// Another account replaces the program's entry with its own "copied" while the device file waits
// for its backup copy, its exam file filed meanwhile: while the program runs, what it entered
// itself counts (the exam is not written twice); after a new start the exam is written as
// recovered. The device file never goes alone.
TEST_F(DeliveryLedger, AnEntryPlantedWhileTheFileWaitsCountsForNothing)
{
    if (!OtherAccount::Da())
        GTEST_SKIP() << OtherAccount::kOhneRoot;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    for (const bool neuStart : {false, true}) {
        SCOPED_TRACE(neuStart ? "after a new start" : "while the program runs");
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        bool stoerung = true;
        SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
        octodatei::Write(Geraetedatei(), octodatei::O123());
        abholung = std::make_unique<Abholung>();
        Abfragen();
        ASSERT_TRUE(fs::exists(Geraetedatei()));
        ASSERT_EQ(Examdateien().size(), 1u);
        fs::remove(receive + Examdateien()[0]);  // filed by the import
        std::string text = TextOf(Eintrag());
        text.replace(text.find("delivered-backup-later "), 23, "copied ");
        FremdeDatei(Eintrag(), text);
        if (neuStart)
            NeuStart();
        SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
        stoerung = false;
        UhrVorstellen(kLaengsteWarteSekunden);
        Abfragen();
        EXPECT_FALSE(fs::exists(Geraetedatei()));
        if (neuStart) {
            ASSERT_EQ(Examdateien().size(), 1u);
            EXPECT_NE(Examdateien()[0].find(GfRohdatFile_klasse::kWiederMarke), std::string::npos);
        } else {
            // The backup database's copy, which the exam file left to the device file.
            EXPECT_TRUE(Examdateien().empty());
            EXPECT_EQ(Names(receive, ".backup-gftemp").size(), 1u);
        }
    }
}

// A delivered device file whose removal failed, its leftover removed by hand after the program
// ended, and the exam deleted from the database: the perimeter's export of the same bytes under
// the same name goes in again, however the entry of the first one stayed.
TEST_F(DeliveryLedger, AStaleEntryNeverRemovesAReExport)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    octodatei::Write(Geraetedatei(), octodatei::O123());
    ASSERT_TRUE(platform::SetReadOnly(Geraetedatei()));
    Abfragen();
    ASSERT_TRUE(fs::exists(receive + "^" + kDatei));
    ASSERT_EQ(Examdateien().size(), 1u);
    fs::remove(receive + Examdateien()[0]);  // filed by the import, deleted later by the clinic
    abholung.reset();
    EmpfangsStoerungenVergessen();       // the program ends
    fs::remove(receive + "^" + kDatei);  // by hand
    ASSERT_EQ(Names(receive + "Ledger").size(), 1u);

    octodatei::Write(Geraetedatei(), octodatei::O123());
    fs::last_write_time(Geraetedatei(), fs::last_write_time(Geraetedatei()) + std::chrono::seconds(5));
    NeuStart();
    Abfragen();
    EXPECT_FALSE(fs::exists(Geraetedatei()));
    ASSERT_EQ(Examdateien().size(), 1u);
    EXPECT_EQ(Names(backup).size(), 2u);
    EXPECT_TRUE(Names(receive + "Ledger").empty());
}

// Entries none of whose files stands any more go, whoever wrote them, at the first poll and again
// after ten minutes; an entry whose file still waits stays.
TEST_F(DeliveryLedger, EntriesWhoseFilesAreGoneAreRemoved)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const std::string buch = receive + "Ledger/";
    fs::create_directories(buch);
    for (int i = 0; i < 20; ++i)
        std::ofstream(buch + "0123456789abcdef0123456789abcdef0123456" + std::to_string(i % 10) + "-" +
                      std::to_string(i))
            << "ledger x\r\ncopied 1 gone" << i << ".OC1\r\n";
    std::ofstream(buch + "garbled") << "\x01\x02 nothing of a ledger";
    UhrVorstellen(0);  // the programs' stopwatch from here on
    // A device file waiting for its backup copy keeps its entry.
    bool stoerung = true;
    SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
    octodatei::Write(Geraetedatei(), octodatei::O123());
    Abfragen();
    ASSERT_TRUE(fs::exists(Geraetedatei()));
    ASSERT_EQ(Names(buch).size(), 1u);
    // Later ones go at the next look, ten minutes on.
    std::ofstream(buch + "0123456789abcdef0123456789abcdef01234567-7") << "ledger x\r\ncopied 1 gone.OC1\r\n";
    UhrVorstellen(kLaengsteWarteSekunden);
    Abfragen();
    EXPECT_EQ(Names(buch).size(), 2u);
    UhrVorstellen(11 * 60);
    stoerung = false;
    Abfragen();
    EXPECT_FALSE(fs::exists(Geraetedatei()));
    EXPECT_TRUE(Names(buch).empty());
}

// Two troubles at once: something of another account stands at the device file's work name, so
// it goes into work under "^a_2.OC1", and the backup copy fails: the file is put back under its
// own name, known there as delivered when it is taken up again under its plain work name (the
// other account's entry gone meanwhile), also after a new start; its exam is written once, and
// its entry goes with it.
TEST_F(DeliveryLedger, AFileInWorkUnderANumberedNameIsWrittenOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const std::string fremd = testenv::FreshDir("ledger-other") + "/victim";
    std::ofstream(fremd, std::ios::binary) << "not ours";
    if (OtherAccount::Da())
        ASSERT_TRUE(OtherAccount::Link(receive + "^" + kDatei, fremd));
    else
        fs::create_symlink(fremd, receive + "^" + kDatei);
    bool stoerung = true;
    SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
    octodatei::Write(Geraetedatei(), octodatei::O123());
    Abfragen();
    ASSERT_TRUE(fs::exists(Geraetedatei()));
    ASSERT_EQ(Examdateien().size(), 1u);
    fs::remove(receive + "^" + kDatei);  // the other account takes its link away
    for (const bool neuStart : {false, true}) {
        SCOPED_TRACE(neuStart ? "after a new start" : "while the program runs");
        if (neuStart) {
            NeuStart();
            SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
        }
        UhrVorstellen(kLaengsteWarteSekunden);
        Abfragen();
        ASSERT_TRUE(fs::exists(Geraetedatei()));
        EXPECT_EQ(Examdateien().size(), 1u);
    }
    stoerung = false;
    UhrVorstellen(kLaengsteWarteSekunden);
    Abfragen();
    EXPECT_FALSE(fs::exists(Geraetedatei()));
    EXPECT_EQ(Examdateien().size(), 1u);
    EXPECT_EQ(Names(receive, ".backup-gftemp").size(), 1u);
    EXPECT_TRUE(Names(receive + "Ledger").empty());
    EXPECT_EQ(TextOf(fremd), "not ours");
}

// Something else than a folder at the ledger's name (a file, a pipe) is told, once, and costs no
// exam: the exams go to the import as recovered, and while the program runs a file put back is
// not written twice.
TEST_F(DeliveryLedger, ALedgerThatIsNoFolderIsToldAndCostsNoExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, kTextNotAFolder);
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a file");
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        if (pipe)
            ASSERT_EQ(::mkfifo((receive + "Ledger").c_str(), 0660), 0);
        else
            std::ofstream(receive + "Ledger") << "in the way";
        bool stoerung = true;
        SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
        octodatei::Write(Geraetedatei(), octodatei::O123());
        abholung = std::make_unique<Abholung>();
        Abfragen();
        ASSERT_TRUE(fs::exists(Geraetedatei()));
        ASSERT_EQ(Examdateien().size(), 1u);
        stoerung = false;
        UhrVorstellen(kLaengsteWarteSekunden);
        Abfragen();
        EXPECT_FALSE(fs::exists(Geraetedatei()));
        EXPECT_EQ(Examdateien().size(), 1u);
        EXPECT_NE(Examdateien()[0].find(GfRohdatFile_klasse::kWiederMarke), std::string::npos);
        // The fault's flag ends with this round; the polls below write without faults.
        SchreibFehlerSetzen(nullptr);
    }
    int gesagt = 0;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        gesagt += r.textId == kTextNotAFolder && r.text.find("Ledger") != std::string::npos ? 1 : 0;
    EXPECT_EQ(gesagt, 1);  // told while its notice stands
    ASSERT_TRUE(MessageDialog_class::NoticeStands(kTextNotAFolder, ""));

    // Once nothing else stands there, the ledger is kept there again and the notice goes.
    fs::remove(receive + "Ledger");
    octodatei::Write(Geraetedatei(), octodatei::O123());
    Abfragen();
    EXPECT_TRUE(fs::is_directory(receive + "Ledger"));
    EXPECT_FALSE(MessageDialog_class::NoticeStands(kTextNotAFolder, ""))
        << "the notice stays after its trouble";
    MessageDialog_class::CloseStanding();
}

// A device file put back on a file system that cannot rename without replacing (a share through
// smbnetfs or rclone) stays under its work name and is taken up there, at the next poll and after a
// restart: a new file of the perimeter at its name (dropped between any look at that name and a
// rename) is never replaced, and each exam goes in once.
TEST_F(DeliveryLedger, AFilePutBackOnAShareIsTakenUpWhereItStands)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const struct {
        const char* name;
        platform::FileSystemProfile answers;
        bool neuStart;
    } rows[] = {
        {"rclone", {0, EIO, EINVAL, 0, 0, 0, true}, false},
        {"rclone, restarted", {0, EIO, EINVAL, 0, 0, 0, true}, true},
        {"smbnetfs", {0, EPERM, EINVAL, 0, EBUSY}, false},
        {"local disk", {}, true},
        {"local disk, not restarted", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EmpfangsStoerungenVergessen();
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::remove_all(backup);
        fs::create_directories(backup);
        platform::FileSystemProfile answers = row.answers;
        int dropped = 0;
        answers.afterLook = [&](int folder, const char* name) {
            // The name, from a folder's descriptor or from the current folder.
            const fs::path pfad =
                name[0] == '/' ? fs::path(name) : fs::path("/proc/self/fd/" + std::to_string(folder)) / name;
            const std::string datei = pfad.filename().string();
            std::error_code fehler;
            if (datei[0] == '^' || pfad.extension() != ".OC1" || dropped > 0 ||
                !fs::equivalent(pfad.parent_path(), receive, fehler))
                return;
            ++dropped;
            octodatei::Write(receive + datei, octodatei::O123(2, "4712"));
        };
        platform::SimulateFileSystem(answers);
        bool stoerung = true;
        SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
        octodatei::Write(Geraetedatei(), octodatei::O123());
        abholung = std::make_unique<Abholung>();
        Abfragen();
        ASSERT_EQ(Examdateien().size(), 1u);
        // The perimeter's next file under the same name.
        const bool naechste = !fs::exists(Geraetedatei());
        if (naechste)
            octodatei::Write(Geraetedatei(), octodatei::O123(2, "4713"));
        stoerung = false;
        if (row.neuStart)
            NeuStart();
        for (int poll = 0; poll < 3; ++poll) {
            UhrVorstellen(kLaengsteWarteSekunden);
            Abfragen();
        }
        // No move went onto a device file's name after a look at it.
        EXPECT_EQ(dropped, 0);
        EXPECT_TRUE(Names(receive, ".OC1").empty());
        const std::size_t exams = 1u + (naechste ? 1u : 0u) + static_cast<unsigned>(dropped);
        EXPECT_EQ(Examdateien().size(), exams);
        EXPECT_EQ(Names(backup).size(), exams);
        platform::SimulateFileSystem({});
        SchreibFehlerSetzen(nullptr);
    }
    MessageDialog_class::CloseStanding();
}

// Something that stands at an entry's name but cannot be read or written (another account's folder):
// the write that fails is told on screen, and after a restart the exam goes to the import as
// recovered, never as a new one.
TEST_F(DeliveryLedger, AnEntryThatCannotBeWrittenIsToldAndCostsNoDouble)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    octodatei::Write(Geraetedatei(), octodatei::O123());
    ASSERT_TRUE(fs::create_directories(Eintrag() + "/inside"));
    if (OtherAccount::Da())
        ASSERT_EQ(::chown(Eintrag().c_str(), OtherAccount::kUid, OtherAccount::kGid), 0);
    bool stoerung = true;
    SchreibFehlerSetzen([&](const char* s) { return stoerung && std::string(s) == "backup copy"; });
    Abfragen();
    ASSERT_TRUE(fs::exists(Geraetedatei()));
    ASSERT_EQ(Examdateien().size(), 1u);
    int gesagt = 0;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        gesagt += r.text.find("ledger") != std::string::npos && r.text.find(Eintrag()) != std::string::npos;
    EXPECT_GE(gesagt, 1) << "the ledger's failed write is not told";
    fs::remove(receive + Examdateien()[0]);  // filed by the import
    stoerung = false;
    NeuStart();
    UhrVorstellen(kLaengsteWarteSekunden);
    Abfragen();
    EXPECT_FALSE(fs::exists(Geraetedatei()));
    ASSERT_EQ(Examdateien().size(), 1u);
    EXPECT_NE(Examdateien()[0].find(GfRohdatFile_klasse::kWiederMarke), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Eintrag()));
    MessageDialog_class::CloseStanding();
}

// An entry naming a path ("../keep/a.OC1") names nothing: the program looks neither at it nor beside
// it (no notice of what stands there), and the entry goes with the files it names as plain names.
TEST_F(DeliveryLedger, AnEntryNamingAPathNamesNothing)
{
    const std::string keep = fs::path(receive).parent_path().parent_path().string() + "/keep/";
    fs::create_directories(keep);
    std::ofstream(keep + kDatei) << "not a device file of the folder";
    std::ofstream(keep + "^" + kDatei) << "nor this";
    fs::create_directories(receive + "Ledger");
    FremdeDatei(receive + "Ledger/0123", "ledger 0123\r\ncopied 1 ../keep/a.OC1\r\ncopied ../keep/a.OC1\r\n");
    Abfragen();
    EXPECT_FALSE(fs::exists(receive + "Ledger/0123"));
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_TRUE(fs::exists(keep + kDatei));
}

// A damaged device file copied into "ErrorFiles" whose removal failed goes at a later poll, as a
// delivered one does; its copy is not made twice.
TEST_F(DeliveryLedger, ADamagedFileWhoseRemovalFailedGoesLater)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Answer(kDialogNo);  // the report is not opened
    const std::string log = System_klasse::LogVerzeichnis();
    empfangstest::ImportSpurenLoeschen(log, {"OC1"});
    std::string o123 = empfangstest::AlsText(octodatei::O123());
    o123[38 + 62] = '\x09';  // eye damaged
    std::ofstream(Geraetedatei(), std::ios::binary) << o123;
    ASSERT_TRUE(platform::SetReadOnly(Geraetedatei()));
    Abfragen();
    ASSERT_TRUE(fs::exists(receive + "^" + kDatei));
    ASSERT_EQ(Names(log + "ErrorFiles").size(), 1u);
    platform::SetWritable(receive + "^" + kDatei);
    Abfragen();
    EXPECT_FALSE(fs::exists(receive + "^" + kDatei));
    EXPECT_EQ(Names(log + "ErrorFiles").size(), 1u);
    EXPECT_TRUE(Examdateien().empty());
}
