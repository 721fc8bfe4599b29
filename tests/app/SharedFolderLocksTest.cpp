// The exchange folder where locks fail or cannot be had: a share without a lock service still
// imports and binds (the program works there as the only one), and whatever stands at the
// binding lock file's name (a folder, a dangling link, another user's unreadable file) binds the
// ports at once, goes once it is left, is reported once and makes nothing where a link points. Another
// program's notice nobody answers holds no binding lock, and a holder that stopped is reported.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Timer.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/EntryAside.h"
#include "platform/LockCalls.h"
#include "platform/OwnedLockFile.h"
#include "platform/SerialPorts.h"
#include "tests/app/ImportFiles.h"
#include "tests/app/OtherHolders.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

// Far more than a binding takes, far less than a wait for a lock would.
constexpr auto kEinBlinzeln = std::chrono::milliseconds(1000 * VELMORIN_TEST_TIME_FACTOR);

struct OhneLocks {
    OhneLocks() { platform::SimulateLockFailure(ENOLCK); }
    ~OhneLocks() { platform::SimulateLockFailure(0); }
};

// The warnings logged while the object lives.
class Meldungen {
public:
    Meldungen()
    {
        gesammelt_ = &texte;
        vorher_ = qInstallMessageHandler([](QtMsgType typ, const QMessageLogContext&, const QString& text) {
            if (typ == QtWarningMsg && gesammelt_)
                gesammelt_->push_back(text.toStdString());
        });
    }
    ~Meldungen()
    {
        qInstallMessageHandler(vorher_);
        gesammelt_ = nullptr;
    }
    int Mit(const std::string& teil) const
    {
        int n = 0;
        for (const std::string& text : texte)
            n += text.find(teil) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> texte;

private:
    static inline std::vector<std::string>* gesammelt_ = nullptr;
    QtMessageHandler vorher_ = nullptr;
};

using testenv::OhneDateiVorrecht;

class SharedFolderLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Making the target database says so.
        testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        fs::remove_all(exchange + "RxDLL_Binding.lck");
        System_klasse::PollingStempelLoeschen(exchange);
        setenv("FAKE_RECEIVER_LOG", (testenv::TempRoot() + "/fake-locks.log").c_str(), 1);
        unsetenv("FAKE_RECEIVER_MODE");
        ReceiverInstanz_klasse::Pluginordner() = FAKE_PLUGIN_FOLDER;
    }
    void TearDown() override
    {
        ReceiverInstanz_klasse::Pluginordner().clear();
        System_klasse::PollingStempelLoeschen(exchange);
        fs::remove_all(exchange + "RxDLL_Binding.lck");
        Aufraeumen(exchange);
        unsetenv("FAKE_RECEIVER_LOG");
    }

    // Binds the configured ports as a program starting up; the ports bound and the time it took.
    std::pair<int, std::chrono::steady_clock::duration> Binden(ReceiverManager_klasse& manager)
    {
        const auto start = std::chrono::steady_clock::now();
        const int gebunden = manager.EmpfaengerAktivieren(1, 0);
        return {gebunden, std::chrono::steady_clock::now() - start};
    }

    std::string exchange;
};

}  // namespace

TEST_F(SharedFolderLocks, WithoutALockServiceTheExamsAreImportedAndThePortsBound)
{
    OptionenSetzen(5, 2, testenv::ShortDir("nolock-bak") + "/");
    Optionen_klasse options;
    options.Einlesen();
    Laufmodi::Programm().Optionen = &options;
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    String_class path = testenv::FreshDir("nolock-target") + "/exams.phf";
    ASSERT_EQ(db.Speichern(path, 0), 1);
    for (int n = 1; n <= 3; ++n)
        ASSERT_FALSE(Schreiben(exchange, "exam" + std::to_string(n), n).empty());
    {
        OhneLocks ohne;
        SkriptHandler_klasse scripts;
        scripts.Timer()->Stop(SkriptHandler_klasse::kTimerName);
        scripts.ImportRoutine();
        EXPECT_EQ(db.EintragAnzahl(), 3);
        EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
        EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    }
    db.Schliessen();
    Laufmodi::Programm().Optionen = nullptr;

    EmpfangEinstellen({{5, 2}}, 0);
    OhneLocks ohne;
    ReceiverManager_klasse manager;
    const auto [gebunden, dauer] = Binden(manager);
    EXPECT_EQ(gebunden, 1);
    EXPECT_LT(dauer, kEinBlinzeln);
    EXPECT_EQ(manager.PollingAktuell(), 1);
    manager.Freigeben();
}

// What stands at the binding lock's name and is no lock file binds the ports at once (the program
// decides alone while no lock file can be had there) and makes nothing where a link points. A
// link goes at once; a folder or another user's file this program may not read is set aside
// once it was seen unchanged for the lock's limit (30 s, as this program watches it), and the
// lock is taken again from then on. Each is reported once: that no lock file can be had, and
// what was set aside.
TEST_F(SharedFolderLocks, WhatStandsAtTheBindingLocksNameBindsAtOnceAndGoesOnceLeft)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    const std::string lock = exchange + "RxDLL_Binding.lck";
    const std::string elsewhere = testenv::FreshDir("lock-elsewhere") + "/target";
    const struct {
        const char* what;
        std::function<void()> put;
        int reports;
    } faelle[] = {
        {"a folder", [&] { fs::create_directory(lock); }, 2},
        {"a dangling link", [&] { fs::create_symlink(elsewhere, lock); }, 1},
        {"another user's unreadable file",
         [&] {
             std::ofstream(lock) << "";
             if (geteuid() == 0)
                 ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(lock.c_str(), 0), 0);
         },
         2},
    };
    EmpfangEinstellen({{5, 2}}, 0);
    // What was set aside stands on the screen too, naming the lock.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.what);
        testenv::Dialogs().ClearShown();
        holdertest::Erneuerungsuhr uhr;
        fs::remove_all(lock);
        fall.put();
        Meldungen meldungen;
        OhneDateiVorrecht alsBenutzer;
        for (int start = 0; start < 3; ++start) {
            ReceiverManager_klasse manager;
            const auto [gebunden, dauer] = Binden(manager);
            EXPECT_EQ(gebunden, 1);
            EXPECT_LT(dauer, kEinBlinzeln);
            manager.Freigeben();
            uhr.Vor(31);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        EXPECT_EQ(meldungen.Mit("RxDLL_Binding.lck"), fall.reports)
            << testing::PrintToString(meldungen.texte);
        EXPECT_FALSE(fs::exists(elsewhere));
        const auto& gezeigt = testenv::Dialogs().Shown();
        EXPECT_EQ(std::count_if(gezeigt.begin(), gezeigt.end(),
                                [](const DialogRequest& d) {
                                    return d.text.find("RxDLL_Binding.lck") != std::string::npos &&
                                           d.text.find("set aside") != std::string::npos;
                                }),
                  1);
    }
}

// A program that decided alone, as something stood at the binding lock's name, does not decide
// alone for good: its ticks look at the lock again, and what stood there (another user's
// unreadable file, a sparse file of 2 GiB) is set aside once it stood for the lock's limit while
// the program receives, kept under a name of its own and told on screen with its owner.
TEST_F(SharedFolderLocks, WhatStandsAtTheBindingLocksNameGoesWhileTheProgramReceives)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    const std::string lock = exchange + "RxDLL_Binding.lck";
    const struct {
        const char* what;
        std::function<void()> put;
    } faelle[] = {
        {"another user's unreadable file",
         [&] {
             std::ofstream(lock) << "";
             if (geteuid() == 0)
                 ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(lock.c_str(), 0), 0);
         }},
        {"a sparse file of 2 GiB", [&] { fs::resize_file((std::ofstream(lock), lock), 2LL << 30); }},
    };
    EmpfangEinstellen({{5, 2}}, 0);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.what);
        testenv::Dialogs().ClearShown();
        holdertest::Erneuerungsuhr uhr;
        fs::remove_all(lock);
        fall.put();
        struct stat gepflanzt {};
        ASSERT_EQ(lstat(lock.c_str(), &gepflanzt), 0);
        Meldungen meldungen;
        OhneDateiVorrecht alsBenutzer;
        ReceiverManager_klasse manager;
        EXPECT_EQ(Binden(manager).first, 1);
        manager.BindenNachholen();
        EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));
        uhr.Vor(31);
        manager.BindenNachholen();
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        int behalten = 0;
        for (const auto& eintrag : fs::directory_iterator(exchange)) {
            if (eintrag.path().filename().string().rfind("RxDLL_Binding.lck.aside-", 0) != 0)
                continue;
            ++behalten;
            struct stat an {};
            ASSERT_EQ(lstat(eintrag.path().c_str(), &an), 0);
            EXPECT_EQ(an.st_size, gepflanzt.st_size);
            fs::remove(eintrag.path());
        }
        EXPECT_EQ(behalten, 1);
        const auto& gezeigt = testenv::Dialogs().Shown();
        EXPECT_EQ(
            std::count_if(gezeigt.begin(), gezeigt.end(),
                          [&](const DialogRequest& d) {
                              return d.text.find("RxDLL_Binding.lck") != std::string::npos &&
                                     d.text.find("set aside") != std::string::npos &&
                                     d.text.find("of the account \"" + platform::OwnerInWords(gepflanzt)) !=
                                         std::string::npos;
                          }),
            1)
            << (gezeigt.empty() ? std::string() : gezeigt.back().text);
        manager.Freigeben();
    }
}

// A program on the same exchange folder whose start ends in a notice nobody answers (its adapter
// pulled out, nobody at the screen) gives the binding lock back before it shows the notice:
// this program binds at once.
TEST_F(SharedFolderLocks, ANoticeNobodyAnswersInAnotherProgramHoldsNoBindingLock)
{
    // COM1 is there for this program; the other one's adapter is pulled out.
    const std::string dev = testenv::FreshDir("notice-dev");
    std::ofstream(dev + "/ttyS0") << "";
    const std::string pulled = testenv::FreshDir("notice-pulled-dev");
    struct Geraete {
        ~Geraete() { platform::SetDeviceFolder(""); }
    } geraete;
    platform::SetDeviceFolder(dev);
    EmpfangEinstellen({{1, 2}}, 0);
    testenv::ForkedChild other([&](const testenv::ForkedChild::Lines& line) {
        platform::SetDeviceFolder(pulled);
        // The notice of the missing device stays open until the test ends this program.
        testenv::Dialogs().onUnexpected = [&line](const DialogRequest& request) {
            const int textId = request.textId;
            line.Report(&textId, sizeof textId);
            testenv::ForkedChild::Lines::WaitToBeKilled();
        };
        ReceiverManager_klasse manager;
        manager.EmpfaengerAktivieren(1, 1);
        return 0;
    });
    int notice = 0;
    ASSERT_TRUE(other.Read(&notice, sizeof notice, std::chrono::seconds(10)));
    EXPECT_EQ(notice, 55187);
    ReceiverManager_klasse manager;
    const auto [gebunden, dauer] = Binden(manager);
    EXPECT_EQ(gebunden, 1);
    EXPECT_LT(dauer, kEinBlinzeln);
    EXPECT_EQ(manager.GeraeteTyp(1), 2);
    manager.Freigeben();
}

// A program that stopped while it held the binding lock (SIGSTOP) and wrote no stamp: this
// program waits for it, says so once in its log and in its title after a few seconds, and binds
// as soon as the lock is given back.
TEST_F(SharedFolderLocks, AHolderOfTheBindingLockThatStoppedIsReportedOnce)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    EmpfangEinstellen({{5, 2}}, 0);
    const std::string lock = exchange + "RxDLL_Binding.lck";
    testenv::ForkedChild holder([&lock](const testenv::ForkedChild::Lines& line) {
        platform::OwnedLockFile claim;
        const char taken = claim.Take(lock, 30) == platform::OwnedLockFile::Result::Taken ? 1 : 0;
        line.Report(&taken, 1);
        raise(SIGSTOP);
        testenv::ForkedChild::Lines::WaitToBeKilled();
        return 0;
    });
    char taken = 0;
    ASSERT_TRUE(holder.Read(&taken, 1, std::chrono::seconds(10)));
    ASSERT_EQ(taken, 1);

    Meldungen meldungen;
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    EXPECT_FALSE(manager.SperreHaengt());
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!manager.SperreHaengt() && std::chrono::steady_clock::now() < bis) {
        EXPECT_EQ(manager.BindenNachholen(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(manager.SperreHaengt());
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(manager.BindenNachholen(), 0);
    EXPECT_EQ(meldungen.Mit("RxDLL_Binding.lck has been held"), 1) << testing::PrintToString(meldungen.texte);
    EXPECT_NE(std::string(manager.TitelZusatz()).find("RxDLL_Binding.lck"), std::string::npos);

    holder.Kill();
    EXPECT_EQ(manager.BindenNachholen(), 1);
    EXPECT_FALSE(manager.SperreHaengt());
    EXPECT_EQ(std::string(manager.TitelZusatz()).find("RxDLL_Binding.lck"), std::string::npos);
    manager.Freigeben();
}
