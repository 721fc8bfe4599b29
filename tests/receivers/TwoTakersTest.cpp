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
#include <utility>
#include <vector>

#include "core/System.h"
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
    kAbfrage = 'p',  // a poll
    kStart = 's',    // its start: the files in work get their names back, then a poll
    kEnde = 'q',
};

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
    void AndererStarten()
    {
        anderer = std::make_unique<testenv::ForkedChild>([](const testenv::ForkedChild::Lines& test) {
            Abholung b;
            for (char wort = 0; test.Await(&wort, 1) && wort != kEnde;) {
                if (wort == kStart)
                    b.import.DateienUmbenennen();
                b.import.Abfragen();
                if (!test.Report(&wort, 1))
                    break;
            }
            return 0;
        });
        ASSERT_TRUE(anderer->Started());
    }
    // Gives the other program the word; true once it has done what it was told (false when it died).
    bool Anderer(Wort wort)
    {
        char antwort = 0;
        return anderer->Send(&wort, 1) && anderer->Read(&antwort, 1) && antwort == wort;
    }
    // This program's poll; `spaeter` first moves its watch on by the limit of a claim on a share.
    void Abfragen(bool spaeter = false)
    {
        if (spaeter)
            vorgestellt += std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 1);
        abholung.import.Abfragen();
    }

    std::vector<std::string> Examdateien() const { return Names(receive, ".gftemp"); }
    int Wiederhergestellte() const
    {
        int n = 0;
        for (const std::string& name : Examdateien())
            n += name.find(GfRohdatFile_klasse::kWiederMarke) != std::string::npos ? 1 : 0;
        return n;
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

TEST_F(TwoTakers, EveryOrderEndsWithTheExamWrittenAndNoCopyLeft)
{
    struct Fall {
        const char* name;
        // What stands in the folder before this program polls.
        bool kopieDaneben;  // a "^" copy of the file, left by a taker that ended
        // The step of its own at which the other program dies ("" for none); unless it acts in this
        // one's steps, it polls before this one.
        const char* andererStirbtBei;
        // Where the other program acts in this one's steps: before its rename into work, at its exam
        // file, at its removal of the file ("" for nowhere), and with which word.
        const char* wo;
        Wort wort;
    };
    const Fall faelle[] = {
        {"the other renames first and files the exam", false, "", "rename", kAbfrage},
        {"the other renames first and dies in its conversion", false, "exam file", "rename", kAbfrage},
        {"the other starts while this one writes the exam", false, "", "exam file", kStart},
        {"the other starts while this one removes the file", false, "", "device file removal", kStart},
        {"a stale copy stands at the work name", true, "", "", kAbfrage},
        {"the other dies between its rename and its exam", false, "exam file", "", kAbfrage},
        {"the other dies between its exam and its removal", false, "device file removal", "", kAbfrage},
    };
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
        const std::string stirbt = f.andererStirbtBei;
        const std::string wo = f.wo;
        SchreibFehlerSetzen([this, stirbt, wo, wort = f.wort](const char* schritt) {
            if (::getpid() != eltern) {
                if (stirbt == schritt)
                    ::_exit(0);
            } else if (wo == schritt) {
                EXPECT_EQ(Anderer(wort), stirbt.empty());
            }
            return false;
        });
        AndererStarten();
        if (wo == "rename")
            vorUmbenennen = [this, stirbt, wort = f.wort] { EXPECT_EQ(Anderer(wort), stirbt.empty()); };
        else if (!stirbt.empty())
            EXPECT_FALSE(Anderer(kAbfrage));  // it took the file into work and died there

        Abfragen();
        // A "^" file nobody works on any more is taken up once this program watched it for the limit.
        Abfragen();
        Abfragen(true);
        if (stirbt.empty())
            EXPECT_TRUE(Anderer(kAbfrage));  // the other's next poll finds nothing left to do

        EXPECT_EQ(empfangstest::CountNamesWith(receive, ".OC1"), 0) << "a device file or a copy of it stayed";
        const int examdateien = static_cast<int>(Examdateien().size());
        EXPECT_GE(examdateien, 1) << "the exam was lost";
        EXPECT_LE(examdateien - Wiederhergestellte(), 1) << "the exam was written twice unmarked";
        EXPECT_EQ(ImportFehlerAnzahl(), 0);
        EXPECT_FALSE(fs::exists(log + "ErrorFiles"));
        EXPECT_FALSE(fs::exists(log + "IMPORT-ERROR-REPORT.txt"));
        EXPECT_TRUE(testenv::Dialogs().Shown().empty()) << testenv::Dialogs().Shown()[0].text;
        EXPECT_TRUE(Names(receive + "Ledger").empty()) << "an entry of a filed exam stayed";
        anderer.reset();
        vorUmbenennen = nullptr;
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
