// The main road inside the program: the Octopus plug-in Kalvenor.so of the program folder bound
// to a port by the start-up, a perimeter's exam arriving over the file interface or over the
// serial line (a pseudo terminal playing the perimeter), the plug-in's exam file imported by the
// program's idle tick into the open database and its monthly backup, nothing left behind; and
// the waiting signal while no database is open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DatabaseServices.h"
#include "app/InstallationCheck.h"
#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "core/Options.h"
#include "core/Registry.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "platform/CommandLine.h"
#include "platform/FileVersion.h"
#include "platform/HolderIdentity.h"
#include "platform/Registry.h"
#include "platform/ShareClaim.h"
#include "shell/ProgramWindow.h"
#include "tests/app/ImportFiles.h"
#include "tests/app/OtherHolders.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Making the target database says so.
        testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        fs::remove(exchange + "RxDLL_LastPolling.dat");
        backup = testenv::ShortDir("e2e-backup") + "/";
        // The installation check reads the plug-ins' versions from a folder of stand-ins.
        plugins = PluginAttrappen("e2e-plugins");
        ReceiverInstanz_klasse::Pluginordner().clear();
        target = LeereDatenbank("e2e-target");
        ASSERT_FALSE(target.empty());
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetDatabaseServices(nullptr);
        platform::ClearCommandLineOverride();
        Aufraeumen(exchange);
    }
    // The Octopus set up on `port`; on none with kNoPort.
    static constexpr int kNoPort = -1;
    void Configure(int port)
    {
        Optionen_klasse options;
        options.Einlesen();
        for (int p = 0; p <= 8; ++p)
            options.Daten.SetConfiguredDevice(p, p == port ? 2 : 4);
        options.Daten.SetAgentUsed(0);
        options.Daten.SetBackupFolder(backup);
        options.Daten.SetViewingMode(0);
        options.Daten.SetStartCommandFlag(0);  // no first-start questions
        options.Setzen();
    }
    bool Start()
    {
        platform::SetCommandLineOverride("/opt/velmorin/Torvale /__MULTI__");
        app = std::make_unique<TorvaleApplikation_klasse>();
        app->PluginOrdner = plugins;
        return app->InitInstance();
    }
    // Runs the event loop (the plug-in's polling tick and the program's idle tick) until the
    // database holds `count` exams; false after `seconds`.
    bool WaitForExams(VelmorinDatenbank_klasse* db, int count, int seconds)
    {
        return QTest::qWaitFor([&] { return db->EintragAnzahl() >= count; }, seconds * 1000);
    }
    std::string BackupPhf() const
    {
        Optionen_klasse options;
        options.Einlesen();
        return options.BackupImportDateiname();
    }
    void ExpectImported(VelmorinDatenbank_klasse* db)
    {
        EXPECT_EQ(db->EintragAnzahl(), 1);
        EXPECT_EQ(Patienten(*db), std::vector<std::string>{"MUSTER, ERIKA"});
        EXPECT_TRUE(Mit(exchange, ".OC1").empty());
        EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
        EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
        EXPECT_EQ(Eintraege(BackupPhf()), 1);
    }

    std::string exchange;
    std::string backup;
    std::string plugins;
    std::string target;
    std::unique_ptr<TorvaleApplikation_klasse> app;
};

}  // namespace

TEST_F(EndToEnd, AnExamDroppedForTheFileInterfaceEndsInTheOpenDatabase)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Configure(5);
    ASSERT_TRUE(Start());
    ASSERT_NE(app->Empfaenger(), nullptr);
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(5), 2);
    EXPECT_NE(app->Hauptfenster()->Titel().find(String_class::DeviceDisplayName(2)), std::string::npos);
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    VelmorinDatenbank_klasse* db = OffeneDatenbank();
    ASSERT_NE(db, nullptr);

    octodatei::Write(exchange + "exam.OC1", octodatei::O123());
    // The plug-in's tick converts, the program's next tick imports: two ticks of 3 s each.
    ASSERT_TRUE(WaitForExams(db, 1, 10));
    ExpectImported(db);

    const std::string kalvenor = System_klasse::ApplikationVerzeichnis() + "Kalvenor.so";
    app->ExitInstance();
    app.reset();
    EXPECT_FALSE(fs::exists(exchange + "RxDLL_LastPolling.dat"));
    Optionen_klasse options;
    options.Einlesen();
    EXPECT_EQ(options.Daten.BoundDevice(5), 4);
    EXPECT_EQ(dlopen(kalvenor.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(EndToEnd, AnExamSentOverTheSerialLineEndsInTheOpenDatabase)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, peer.SlavePath(), "COM1", nullptr, 0),
              1);
    Configure(1);
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(1), 2);
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    VelmorinDatenbank_klasse* db = OffeneDatenbank();
    ASSERT_NE(db, nullptr);

    const octodatei::Bytes file = octodatei::O123();
    const std::string transmission = "\x05\x02" + std::string(file.begin(), file.end()) + "\x04";
    ASSERT_TRUE(peer.Send(transmission, 5000));
    ASSERT_TRUE(WaitForExams(db, 1, 12));
    ExpectImported(db);
    app->ExitInstance();
    app.reset();
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey,
                                    peer.SlavePath());
}

TEST_F(EndToEnd, WithoutADatabaseTheExamsWaitAndTheSignalComesAtMostEveryThirtySeconds)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40124);
    Configure(5);
    ASSERT_TRUE(Start());
    SkriptHandler_klasse* scripts = app->SkriptHandler();
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    Schreiben(exchange, "waiting", 1);
    testenv::Dialogs().ClearShown();
    scripts->ImportRoutine();
    scripts->ImportRoutine();
    EXPECT_EQ(Mit(exchange, ".gftemp"), std::vector<std::string>{"waiting.gftemp"});
    std::vector<int> ids;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        ids.push_back(r.textId);
    EXPECT_EQ(ids, std::vector<int>{40124});
    EXPECT_EQ(app->Hauptfenster()->Toolbar()->GetButtonState(40123), 4);

    // A database opens: the next pass imports and the button greys.
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    scripts->ImportRoutine();
    EXPECT_EQ(OffeneDatenbank()->EintragAnzahl(), 1);
    EXPECT_EQ(app->Hauptfenster()->Toolbar()->GetButtonState(40123), 16);
}

// The folder of the open database goes away (a share that went) while exams arrive: they wait for
// that database, and the one notice that says so stands once however many passes meet it; none
// sends the user to open a database. Once the folder is back the exams are filed and the notice
// goes.
TEST_F(EndToEnd, WhileTheOpenDatabasesFolderIsAwayTheExamsWaitForItUnderOneNoticeThatGoesWhenTheyAreFiled)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40124);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Configure(5);
    ASSERT_TRUE(Start());
    SkriptHandler_klasse* scripts = app->SkriptHandler();
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    VelmorinDatenbank_klasse* db = OffeneDatenbank();
    ASSERT_NE(db, nullptr);
    const std::string ordner = fs::path(target).parent_path().string();
    fs::rename(ordner, ordner + "-away");
    Schreiben(exchange, "waiting1", 1);
    Schreiben(exchange, "waiting2", 2);
    testenv::Dialogs().ClearShown();
    for (int pass = 0; pass < 3; ++pass)
        scripts->ImportRoutine();
    EXPECT_EQ(Mit(exchange, ".gftemp").size(), 2u);
    std::string gesagt;
    for (const DialogRequest& r : testenv::Dialogs().Shown()) {
        EXPECT_NE(r.textId, 40124) << "the user is sent to open a database that is open";
        gesagt += r.text + "\n--\n";
    }
    const std::string warten = "cannot be reached";
    EXPECT_NE(gesagt.find(warten), std::string::npos) << gesagt;
    EXPECT_NE(gesagt.find("The received exams wait"), std::string::npos) << gesagt;
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("The database " + warten), 1) << gesagt;

    fs::rename(ordner + "-away", ordner);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
    MessageDialog_class::CloseStanding();
}

// The program takes the ports over from a receiver that was killed; the serial line it binds does
// not open, the file interface beside it binds. The plug-in and the binding tell so in notices
// that stand, and the script timer keeps its beat: the exams that wait are filed.
TEST_F(EndToEnd, ATakeoverWhoseSerialLineDoesNotOpenKeepsTheImportGoing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // COM1 names a plain file: there, but no serial line.
    const std::string keineLeitung = testenv::FreshDir("no-line") + "/ttyS0";
    std::ofstream(keineLeitung) << "";
    ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, keineLeitung, "COM1", nullptr, 0), 1);
    // The file interface beside it binds.
    Configure(5);
    {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetConfiguredDevice(1, 2);
        options.Setzen();
    }
    testenv::ForkedChild anderer([](const testenv::ForkedChild::Lines& line) {
        System_klasse::PollingStempelSchreiben(System_klasse::ExchangeVerzeichnis());
        const char bereit = 1;
        line.Report(&bereit, 1);
        testenv::ForkedChild::Lines::WaitToBeKilled();
        return 0;
    });
    char bereit = 0;
    anderer.Read(&bereit, 1);
    ASSERT_TRUE(Start());
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    VelmorinDatenbank_klasse* db = OffeneDatenbank();
    ASSERT_NE(db, nullptr);

    // Whatever comes up modally is closed and remembered: nothing may wait for a user.
    std::vector<std::string> modal;
    QTimer wache;
    QObject::connect(&wache, &QTimer::timeout, [&] {
        if (QWidget* fenster = QApplication::activeModalWidget()) {
            modal.push_back(fenster->metaObject()->className());
            fenster->close();
        }
    });
    wache.start(100);

    anderer.Kill();
    // The takeover comes at one of the next ticks; the exams come meanwhile and after it.
    const int kAnzahl = 6;
    for (int n = 1; n <= kAnzahl; ++n) {
        ASSERT_FALSE(Schreiben(exchange, "waiting" + std::to_string(n), n).empty());
        QTest::qWait(1000);
    }
    EXPECT_TRUE(WaitForExams(db, kAnzahl, 30));
    EXPECT_EQ(db->EintragAnzahl(), kAnzahl);
    EXPECT_TRUE(app->SkriptHandler()->Timer()->Active());
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(5), 2);
    EXPECT_TRUE(modal.empty()) << modal.front();
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey, keineLeitung);
}

// Another computer receives while this program holds the writer claim of the database it would
// file into (it was killed and started again while the other took the receiving over, say, or it
// only views the database and took its claim at its start): once an exam has waited for a moment,
// this program gives the claim up and the database turns write-protected here, so that the receiver
// takes it; while the exam waits, this program takes it not again, also once it is free, nor while
// the receiver holds it. One still free once nothing waits for long is of a database the receiver
// does not file into: it is taken again. Once that one's stamp went, this program binds, with its
// receivers set up, and files what waits, once.
TEST_F(EndToEnd, AWriterThatDoesNotReceiveGivesItsClaimToTheReceiverOnceAnExamWaits)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Grenze {
        Grenze() { platform::ShareClaim::SetLimitSeconds(4); }
        ~Grenze() { platform::ShareClaim::SetLimitSeconds(0); }
    } grenze;
    const std::string stamp = exchange + "RxDLL_LastPolling.dat";
    int beat = 0;
    // The other computer's receiver, seen renewing its stamp.
    const auto renew = [&] {
        std::ofstream(stamp, std::ios::binary) << 145000 + ++beat << "\r\nTorvale\r\nEXAMROOM\r\n4242\r\n"
                                               << platform::HolderLine(holdertest::Zwilling()) << "\r\n";
    };
    const auto whileReceiving = [&](int ms, const std::function<bool()>& until) {
        return QTest::qWaitFor(
            [&] {
                renew();
                return until();
            },
            ms);
    };
    const struct {
        const char* what;
        int port;
    } rows[] = {
        {"receivers set up", 5},
        {"no receivers set up", kNoPort},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Configure(row.port);
        const std::string phf =
            LeereDatenbank(std::string("e2e-gives-way-") + (row.port == kNoPort ? "none" : "set"));
        ASSERT_FALSE(phf.empty());
        renew();
        ASSERT_TRUE(Start());
        ASSERT_EQ(app->OpenDocumentFile(phf), 1);
        VelmorinDatenbank_klasse* db = OffeneDatenbank();
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->IstSchreibgeschuetzt(), 0);
        const std::string claim =
            VelmorinDatenbank_klasse::SchreiberAnspruch(phf.substr(0, phf.size() - 4) + ".phd");
        ASSERT_TRUE(fs::exists(claim));
        const std::string waiting = Schreiben(exchange, "waiting1", 1);
        ASSERT_FALSE(waiting.empty());
        EXPECT_TRUE(whileReceiving(15000, [&] { return db->IstSchreibgeschuetzt() != 0; }))
            << "the claim was kept while the exam waited";
        EXPECT_FALSE(fs::exists(claim));
        EXPECT_EQ(db->EintragAnzahl(), 0);
        VelmorinDatenbank_klasse receiver;
        ASSERT_EQ(receiver.Oeffnen(phf), 1);
        EXPECT_EQ(receiver.IstSchreibgeschuetzt(), 0) << "the receiver does not get the claim";
        receiver.Schliessen();
        EXPECT_FALSE(whileReceiving(4000, [&] {
            return fs::exists(claim) || db->IstSchreibgeschuetzt() == 0;
        })) << "the claim was taken again while the exam waited";
        // The receiver holds the claim and files the exam.
        ASSERT_EQ(receiver.Oeffnen(phf), 1);
        fs::remove(waiting);
        EXPECT_FALSE(whileReceiving(4000, [&] { return db->IstSchreibgeschuetzt() == 0; }))
            << "the claim was taken again while the receiver held it";
        // It writes another database from now on.
        receiver.Schliessen();
        EXPECT_TRUE(whileReceiving(8000, [&] { return db->IstSchreibgeschuetzt() == 0; }))
            << "a claim nobody took was not taken back once nothing waited";

        fs::remove(stamp);
        ASSERT_FALSE(Schreiben(exchange, "waiting2", 2).empty());
        if (row.port != kNoPort) {
            EXPECT_TRUE(WaitForExams(db, 1, 30));
            EXPECT_EQ(db->EintragAnzahl(), 1);
        } else {
            QTest::qWait(4000);
            EXPECT_EQ(Mit(exchange, ".gftemp"), std::vector<std::string>{"waiting2.gftemp"});
        }
        EXPECT_EQ(db->IstSchreibgeschuetzt(), 0);
        app->ExitInstance();
        app.reset();
        Aufraeumen(exchange);
    }
}

// Another program holds a second database for writing; this program shows it write-protected and,
// not receiving, finds it changed by that program: the notice stands, unanswered. The receiver is
// killed: this program takes over and files every waiting exam within 30 s, each once.
TEST_F(EndToEnd, AfterATakeoverTheExamsAreFiledUnderAnUnansweredChangedByAnotherProgramNotice)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    SetLanguageTexts({{32003, "The database has been changed by another program."}});
    Configure(5);
    testenv::ForkedChild anderer([](const testenv::ForkedChild::Lines& line) {
        System_klasse::PollingStempelSchreiben(System_klasse::ExchangeVerzeichnis());
        const char bereit = 1;
        line.Report(&bereit, 1);
        testenv::ForkedChild::Lines::WaitToBeKilled();
        return 0;
    });
    char bereit = 0;
    anderer.Read(&bereit, 1);
    ASSERT_TRUE(Start());
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    VelmorinDatenbank_klasse* ziel = OffeneDatenbank();
    ASSERT_NE(ziel, nullptr);
    const std::string geteilt = LeereDatenbank("e2e-shared");
    VelmorinDatenbank_klasse schreiber;
    ASSERT_EQ(schreiber.Oeffnen(geteilt), 1);
    ASSERT_EQ(app->OpenDocumentFile(geteilt), 1);
    VelmorinDatenbank_klasse* geschuetzt = nullptr;
    for (Datenbank_klasse* db : Datenbank_klasse::OffeneDatenbanken())
        if (auto* product = dynamic_cast<VelmorinDatenbank_klasse*>(db); product && product != ziel)
            geschuetzt = product;
    ASSERT_NE(geschuetzt, nullptr);
    ASSERT_EQ(geschuetzt->Schreibgeschuetzt, 1);
    ziel->StandardImportZiel = 1;  // the standing target: no choice to make

    // The other program writes: the idle check finds it and the notice stands.
    const std::string phd = geteilt.substr(0, geteilt.size() - 4) + ".phd";
    fs::last_write_time(phd, fs::last_write_time(phd) + std::chrono::seconds(3));
    EXPECT_NE(geschuetzt->AenderungVonAussenPruefen(), 0);
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("The database has been changed"), 1);
    EXPECT_EQ(ModalMessageFlag(), 0);

    const int kAnzahl = 12;
    for (int n = 1; n <= kAnzahl; ++n)
        ASSERT_FALSE(Schreiben(exchange, "waiting" + std::to_string(n), n).empty());
    anderer.Kill();
    EXPECT_TRUE(WaitForExams(ziel, kAnzahl, 30));
    QTest::qWait(3500);  // one tick more: nothing is filed twice
    EXPECT_EQ(ziel->EintragAnzahl(), kAnzahl);
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(5), 2);
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("The database has been changed"), 1);
    schreiber.Schliessen();
}

// The program starts while a device file that cannot be converted waits in the exchange folder
// beside good ones: the plug-in's question about the error report stands unanswered, the main
// window comes up and every good exam is filed, with nobody at the computer.
TEST_F(EndToEnd, TheStartUnderAWaitingImportErrorHoldsUpNoExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Configure(5);
    const std::string bad(200, 'x');
    octodatei::Write(exchange + "bad.OC1", octodatei::Bytes(bad.begin(), bad.end()));
    octodatei::Write(exchange + "good1.OC1", octodatei::O123());
    ASSERT_TRUE(Start());
    ASSERT_NE(app->Hauptfenster(), nullptr);
    EXPECT_TRUE(app->Hauptfenster()->isVisible());
    ASSERT_EQ(app->OpenDocumentFile(target), 1);
    VelmorinDatenbank_klasse* db = OffeneDatenbank();
    ASSERT_NE(db, nullptr);
    octodatei::Write(exchange + "good2.OC1", octodatei::Per("G2"));
    EXPECT_TRUE(WaitForExams(db, 2, 20));
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    fs::remove_all(System_klasse::LogVerzeichnis() + "ErrorFiles");
}
