// Two programs that receive from one exchange folder of a share meet at one device file: their
// claims do not reach each other (two computers), the share has no rename flags and no hard links
// and refuses to change a file held open. Whatever the order of their steps, and also when one of
// them dies between two steps or a stale "^" copy stands beside the file, the exam ends written
// for the import (once, beside at most a copy marked as recovered, which the import files only
// when its target does not hold the exam), no "^" copy stays, nothing is reported as damaged, no
// notice tells the user to remove a file, and the ledger keeps nothing once the file is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/System.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/LockCalls.h"
#include "platform/RenewalWatch.h"
#include "platform/ShareClaim.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using empfangstest::Names;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kDatei = "a.OC1";

// The Octopus pick-up of the receive folder, as a plug-in's load makes it.
struct Abholung {
    Abholung() : import(geraet) {}
    OctoPerimeter_klasse geraet;
    OctoImport_klasse import;
};

// What the other program does when the test gives it the word.
enum Wort : char {
    kAbfrage = 'p',     // a poll
    kStart = 's',       // its start: the files in work get their names back, then a poll
    kAufgreifen = 'r',  // a poll, and another once its watch moved on by the limit of a claim on a share
    kWeiter = 'g',      // goes on from where it stopped (Halt)
    kHalt = 'h',        // its answer where it stopped at a step of its own
    kEnde = 'q',
};

// A step of the other program's own ("exam file", "device file removal", ...), with any file or only
// with the new exam in work (NeuesExam).
struct Schritt {
    const char* name = "";
    bool beimNeuen = false;
};

// A new exam of the perimeter under the name of the first one.
octodatei::Bytes NeuesExam()
{
    return octodatei::O123(2, "4712");
}

class TwoTakers : public ::testing::Test {
protected:
    void SetUp() override
    {
        receive = testenv::FreshDir("takers-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        empfangstest::BackupSetzen(0, "");
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(log);
        empfangstest::ImportSpurenLoeschen(log, {"OC1"});
        EmpfangsStoerungenVergessen();
        ImportFehlerAnzahl() = 0;
        testenv::Dialogs().ClearShown();
        eltern = ::getpid();
        altUmask = ::umask(002);
        // The share's own modes: the entries of the ledger come out as the group's to write.
        platform::SimulateFileSystem(
            {EPERM, EPERM, EINVAL, 0, EBUSY, EIO, false, 0, [this](int, const char* name) {
                 if (::getpid() == eltern && vorUmbenennen && name == receive + "^" + kDatei)
                     std::exchange(vorUmbenennen, nullptr)();
             }});
        platform::SimulateLockFailure(ENOLCK);
        platform::SetRenewalClock([this] { return Clock::now() + vorgestellt; });
    }
    void TearDown() override
    {
        platform::ClearFileFaults();
        anderer.reset();
        SchreibFehlerSetzen(nullptr);
        platform::SimulateFileSystem({});
        platform::SimulateLockFailure(0);
        platform::SetRenewalClock(nullptr);
        platform::ForgetAllRenewals();
        ::umask(altUmask);
        EmpfangsStoerungenVergessen();
        empfangstest::EmpfangZuruecksetzen();
    }

    // The other program, on another computer: a process of its own whose claims this one does not see.
    // It dies at the step `stirbt` of its own, and stops at the step `haelt` until the test gives it
    // the word to go on.
    void AndererStarten(Schritt stirbt = {}, Schritt haelt = {})
    {
        anderer = std::make_unique<testenv::ForkedChild>(
            [this, stirbt, haelt](const testenv::ForkedChild::Lines& test) {
                const auto hier = [this](const Schritt& am, const char* schritt) {
                    return am.name == std::string(schritt) &&
                           (!am.beimNeuen || octodatei::Read(receive + "^" + kDatei) == NeuesExam());
                };
                SchreibFehlerSetzen([&](const char* schritt) {
                    if (hier(stirbt, schritt))
                        ::_exit(0);
                    if (hier(haelt, schritt)) {
                        char wort = kHalt;
                        if (!test.Report(&wort, 1) || !test.Await(&wort, 1))
                            ::_exit(0);
                    }
                    return false;
                });
                Abholung b;
                for (char wort = 0; test.Await(&wort, 1) && wort != kEnde;) {
                    if (wort == kStart)
                        b.import.DateienUmbenennen();
                    b.import.Abfragen();
                    if (wort == kAufgreifen) {
                        vorgestellt += std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 1);
                        b.import.Abfragen();
                    }
                    if (!test.Report(&wort, 1))
                        break;
                }
                return 0;
            });
        ASSERT_TRUE(anderer->Started());
    }
    // Gives the other program the word; true once it has answered `antwort` (the word itself: it has
    // done what it was told; false when it died).
    bool Anderer(Wort wort, Wort antwort)
    {
        char gelesen = 0;
        return anderer->Send(&wort, 1) && anderer->Read(&gelesen, 1) && gelesen == antwort;
    }
    bool Anderer(Wort wort) { return Anderer(wort, wort); }
    // This program's poll; `spaeter` first moves its watch on by the limit of a claim on a share.
    void Abfragen(bool spaeter = false)
    {
        if (spaeter)
            vorgestellt += std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 1);
        abholung.import.Abfragen();
    }

    // The exam files written of the patient `id`: without and with the recovered mark. The import files
    // every one without it (with "no double exams" on only while the database does not hold the exam),
    // one with it only while the database does not hold the exam.
    struct Abgelegt {
        int ohneMarke = 0;
        int markiert = 0;
    };
    Abgelegt ExamDateien(const std::string& id) const
    {
        Abgelegt abgelegt;
        for (const std::string& name : Names(receive, ".gftemp")) {
            GfRohdatFile_klasse datei;
            GFRohdaten_klasse exam;
            if (datei.Lesen(exam, receive + name) != 0 || !exam.PatientDaten() ||
                std::string(exam.PatientDaten()->patientId).find(id) == std::string::npos)
                continue;
            (name.find(GfRohdatFile_klasse::kWiederMarke) != std::string::npos ? abgelegt.markiert
                                                                               : abgelegt.ohneMarke)++;
        }
        return abgelegt;
    }

    std::string receive, log;
    pid_t eltern = 0;
    mode_t altUmask = 0;
    Clock::duration vorgestellt{};
    std::function<void()> vorUmbenennen;  // runs where this program is about to rename the file into work
    std::unique_ptr<testenv::ForkedChild> anderer;
    Abholung abholung;
};

}  // namespace

// Every order of two takers, the recovery of a file whose taker stopped, and a new exam of the
// perimeter under the same name (its numbers come round), including a step of this program that goes
// through late, after a hang longer than a claim's limit: its removal, its claim after the rename
// into work, the rename itself. Each exam ends filed once, with "no double exams" on and off.
TEST_F(TwoTakers, EveryOrderEndsWithTheExamWrittenAndNoCopyLeft)
{
    struct Fall {
        const char* name;
        // What stands in the folder before this program polls.
        bool kopieDaneben;  // a "^" copy of the file, left by a taker that ended
        // The step of its own at which the other program dies ("" for none) and at which it stops
        // until this program's step went through; unless it acts in this one's steps, it polls before
        // this one.
        Schritt andererStirbt;
        Schritt andererHaelt;
        // Where the other program acts in this one's steps: before its rename into work, at its claim
        // after the rename (which waits as on a share that hung), at its exam file, at its removal of
        // the file ("" for nowhere), and with which word.
        const char* wo;
        Wort wort;
        // After that, a new exam arrives under the same name, and the other polls again.
        bool neuesExam;
    };
    const Schritt examDatei{"exam file"};
    const Schritt entfernen{"device file removal"};
    const Schritt neueExamDatei{"exam file", true};
    const Fall faelle[] = {
        {"the other renames first and files the exam", false, {}, {}, "rename", kAbfrage, false},
        {"the other renames first and dies in its conversion",
         false,
         examDatei,
         {},
         "rename",
         kAbfrage,
         false},
        {"the other starts while this one writes the exam", false, {}, {}, "exam file", kStart, false},
        {"the other starts while this one removes the file",
         false,
         {},
         {},
         "device file removal",
         kStart,
         false},
        {"a stale copy stands at the work name", true, {}, {}, "", kAbfrage, false},
        {"the other dies between its rename and its exam", false, examDatei, {}, "", kAbfrage, false},
        {"the other dies between its exam and its removal", false, entfernen, {}, "", kAbfrage, false},
        {"the other files the exam, a new one comes under its name, this one's rename moves it late",
         false,
         {},
         {},
         "rename",
         kAbfrage,
         true},
        {"this one's removal goes through late: the other recovered the file and died with a new exam under "
         "its name in work",
         false,
         neueExamDatei,
         {},
         "device file removal",
         kAufgreifen,
         true},
        {"this one's removal goes through late: the other recovered the file and converts a new exam under "
         "its name",
         false,
         {},
         neueExamDatei,
         "device file removal",
         kAufgreifen,
         true},
        {"this one's claim goes through late: the other recovered the file and converts a new exam under its "
         "name",
         false,
         {},
         neueExamDatei,
         "claim",
         kAufgreifen,
         true},
        {"this one's claim goes through late: the other recovered the file and died with a new exam under "
         "its "
         "name in work",
         false,
         neueExamDatei,
         {},
         "claim",
         kAufgreifen,
         true},
    };
    const std::string arbeitsName = fs::weakly_canonical(receive).string() + "/^" + kDatei;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(receive);
        fs::create_directories(receive);
        EmpfangsStoerungenVergessen();
        platform::ForgetAllRenewals();
        ImportFehlerAnzahl() = 0;
        testenv::Dialogs().ClearShown();
        octodatei::Write(receive + kDatei, octodatei::O123());
        if (f.kopieDaneben)
            fs::copy_file(receive + kDatei, receive + "^" + kDatei);
        const bool stirbt = f.andererStirbt.name[0] != '\0';
        const bool haelt = f.andererHaelt.name[0] != '\0';
        // The other acts (once); with a new exam under the name, it polls again where it is to die or
        // stop with that exam in work. True when it did what it was told.
        bool gehandelt = false;
        const auto andererHandelt = [this, &f, &gehandelt, stirbt, haelt] {
            if (std::exchange(gehandelt, true))
                return true;
            if (!f.neuesExam)
                return Anderer(f.wort) == !stirbt;
            bool getan = Anderer(f.wort);
            octodatei::Write(receive + kDatei, NeuesExam());
            if (haelt)
                getan = getan && Anderer(kAbfrage, kHalt);
            else if (stirbt)
                getan = getan && !Anderer(kAbfrage);
            return getan;
        };
        const std::string wo = f.wo;
        SchreibFehlerSetzen([this, wo, &f, &andererHandelt](const char* schritt) {
            if (wo != schritt)
                return false;
            EXPECT_TRUE(andererHandelt());
            // Where the other took the file up meanwhile, this one stood at its step for that long.
            if (f.wort == kAufgreifen)
                vorgestellt += std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 1);
            return false;
        });
        AndererStarten(f.andererStirbt, f.andererHaelt);
        if (wo == "rename")
            vorUmbenennen = [&andererHandelt] { EXPECT_TRUE(andererHandelt()); };
        else if (stirbt && wo.empty())
            EXPECT_FALSE(Anderer(kAbfrage));  // it took the file into work and died there

        if (wo == "claim") {
            // This program's claim of the file it renamed into work waits as on a share that hung, while
            // the other acts; then it goes through.
            ASSERT_TRUE(platform::SetFileFaults("open HANG " + arbeitsName));
            std::thread spaeter([&] {
                for (int i = 0; i < 2000 && !fs::exists(receive + "^" + kDatei); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_TRUE(andererHandelt());
                platform::ClearFileFaults();
            });
            Abfragen();
            spaeter.join();
        } else {
            Abfragen();
        }
        if (haelt)
            EXPECT_TRUE(Anderer(kWeiter, kAbfrage));  // the other goes on where it stopped
        // A "^" file nobody works on any more is taken up once this program watched it for the limit.
        Abfragen();
        Abfragen(true);
        if (!stirbt)
            EXPECT_TRUE(Anderer(kAbfrage));  // the other's next poll finds nothing left to do

        EXPECT_EQ(empfangstest::CountNamesWith(receive, ".OC1"), 0) << "a device file or a copy of it stayed";
        std::vector<std::string> exams = {"4711"};
        if (f.neuesExam)
            exams.push_back("4712");
        for (const std::string& id : exams) {
            const Abgelegt abgelegt = ExamDateien(id);
            EXPECT_GE(abgelegt.ohneMarke + abgelegt.markiert, 1)
                << "the exam of " << id << " was lost: not filed with \"no double exams\" on or off";
            EXPECT_LE(abgelegt.ohneMarke, 1)
                << "the exam of " << id
                << " was written twice unmarked: filed twice with \"no double exams\" off";
        }
        EXPECT_EQ(ImportFehlerAnzahl(), 0);
        EXPECT_FALSE(fs::exists(log + "ErrorFiles"));
        EXPECT_FALSE(fs::exists(log + "IMPORT-ERROR-REPORT.txt"));
        EXPECT_TRUE(testenv::Dialogs().Shown().empty()) << testenv::Dialogs().Shown()[0].text;
        EXPECT_TRUE(Names(receive + "Ledger").empty()) << "an entry of a filed exam stayed";
        anderer.reset();
        vorUmbenennen = nullptr;
        SchreibFehlerSetzen(nullptr);
    }
}

// A device file another program took up and removed while this one converted it read as nothing:
// it is no damaged file, and no report names a file that is not there.
TEST_F(TwoTakers, AFileGoneWhileItWasConvertedIsNoDamagedFile)
{
    EXPECT_TRUE(AnderswoGenommen(receive + "^gone.OC1"));
    EXPECT_EQ(FehlerhafteDateiAblegen("COM1", receive + "^gone.OC1", "??", "?", "??"), 0);
    EXPECT_FALSE(fs::exists(log + "IMPORT-ERROR-REPORT.txt"));
    EXPECT_FALSE(fs::exists(log + "ErrorFiles"));
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
