// The exchange folder where locks fail or cannot be had: a share without a lock service still
// imports and binds (the program works there as the only one), and whatever stands at the
// binding lock file's name (a folder, a dangling link, another user's unreadable file) binds the
// ports at once, is reported once and makes nothing where a link points.
#include <gtest/gtest.h>
#include <linux/capability.h>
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
#include <vector>

#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Timer.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/LockCalls.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

// Far more than a binding takes, far less than a wait for a lock would.
constexpr auto kEinBlinzeln = std::chrono::milliseconds(1000);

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

// For the calling thread, as long as the object lives, root may open no file its permissions
// deny him (the file override of the system is dropped): what another user meets.
class OhneDateiVorrecht {
public:
    OhneDateiVorrecht()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &kopf_, vorher_) != 0)
            return;
        __user_cap_data_struct ohne[2] = {vorher_[0], vorher_[1]};
        ohne[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        gesetzt_ = syscall(SYS_capset, &kopf_, ohne) == 0;
    }
    ~OhneDateiVorrecht()
    {
        if (gesetzt_)
            syscall(SYS_capset, &kopf_, vorher_);
    }

private:
    __user_cap_header_struct kopf_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct vorher_[2]{};
    bool gesetzt_ = false;
};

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

TEST_F(SharedFolderLocks, WhatStandsAtTheBindingLocksNameBindsAtOnceAndIsReportedOnce)
{
    const std::string lock = exchange + "RxDLL_Binding.lck";
    const std::string elsewhere = testenv::FreshDir("lock-elsewhere") + "/target";
    const struct {
        const char* what;
        std::function<void()> put;
    } faelle[] = {
        {"a folder", [&] { fs::create_directory(lock); }},
        {"a dangling link", [&] { fs::create_symlink(elsewhere, lock); }},
        {"another user's unreadable file",
         [&] {
             std::ofstream(lock) << "";
             if (geteuid() == 0)
                 ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(lock.c_str(), 0), 0);
         }},
    };
    EmpfangEinstellen({{5, 2}}, 0);
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.what);
        fs::remove_all(lock);
        fall.put();
        Meldungen meldungen;
        OhneDateiVorrecht alsBenutzer;
        for (int start = 0; start < 2; ++start) {
            ReceiverManager_klasse manager;
            const auto [gebunden, dauer] = Binden(manager);
            EXPECT_EQ(gebunden, 1);
            EXPECT_LT(dauer, kEinBlinzeln);
            manager.Freigeben();
        }
        EXPECT_EQ(meldungen.Mit("RxDLL_Binding.lck"), 1) << testing::PrintToString(meldungen.texte);
        EXPECT_FALSE(fs::exists(elsewhere));
    }
}
