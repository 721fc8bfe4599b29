// The end of the session (SIGTERM) ends the main program as a process, whatever notice of the
// import stands on the screen: the count of imported exams (the work notice over the main
// window) or a file that could not be read (a standing message dialog). Each case three times.
// The program's windows are seen through a library loaded into it (tests/app/plugin/WindowTrace.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "platform/QtPath.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

// An installation of its own (drive root, home, configuration) whose options receive Octopus
// files on the file interface and keep the import backup in `backup`.
struct Installation {
    Installation(const std::string& name, const std::string& backupFolder) : folder(testenv::FreshDir(name))
    {
        for (const char* sub : {"drive", "home", "config"})
            fs::create_directories(folder + "/" + sub);
        Within([&] {
            EmpfangEinstellen({{5, 2}}, 0);
            Optionen_klasse options;
            options.Einlesen();
            options.Daten.SetBackupFolder(backupFolder);
            options.Daten.SetStartCommandFlag(0);  // no first-start questions
            options.Daten.SetViewingMode(0);
            options.Setzen();
            exchange = options.AustauschVerzeichnis();
            return 0;
        });
        fs::create_directories(exchange);
    }
    template <typename Check>
    auto Within(Check check) const -> decltype(check())
    {
        const std::string root = std::getenv("VELMORIN_ROOT");
        const std::string config = std::getenv("XDG_CONFIG_HOME");
        const std::string home = std::getenv("HOME");
        setenv("VELMORIN_ROOT", (folder + "/drive").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("HOME", (folder + "/home").c_str(), 1);
        auto result = check();
        setenv("VELMORIN_ROOT", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        return result;
    }
    // The program with `database` open (none: "").
    std::unique_ptr<QProcess> Start(const std::string& database) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", WINDOW_TRACE_LIBRARY);
        environment.insert("VELMORIN_WINDOW_TRACE", platform::QtPath(Windows()));
        // The library, built with the sanitizers too, comes before their run-time library.
        if (testenv::kAddressSanitizer)
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        environment.insert("VELMORIN_ROOT", platform::QtPath(folder + "/drive"));
        environment.insert("HOME", platform::QtPath(folder + "/home"));
        environment.insert("XDG_CONFIG_HOME", platform::QtPath(folder + "/config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QStringList arguments = {"/__MULTI__"};
        if (!database.empty())
            arguments.append(platform::QtPath(database));
        process->start(QCoreApplication::applicationDirPath() + "/Torvale", arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    // The file of the program's windows on the screen.
    std::string Windows() const { return folder + "/windows"; }
    // True when a window of `className` is on the program's screen.
    bool OnScreen(const std::string& className) const
    {
        std::ifstream file(Windows());
        std::string line;
        while (std::getline(file, line))
            if (line.substr(0, line.find('\t')) == className)
                return true;
        return false;
    }
    std::string Screen() const
    {
        std::ostringstream all;
        all << std::ifstream(Windows()).rdbuf();
        return all.str();
    }
    // The texts of the message dialogs on the screen.
    std::string Texts() const
    {
        std::ostringstream all;
        all << std::ifstream(Windows() + "-texts").rdbuf();
        return all.str();
    }
    // Asks the program's trace to do `words` ("accept" ...), and waits until it did.
    bool Do(const std::string& words) const
    {
        static int number = 0;
        const std::string id = std::to_string(++number);
        {
            std::ofstream(Windows() + "-keys.new") << id << " " << words;
        }
        std::filesystem::rename(Windows() + "-keys.new", Windows() + "-keys");
        return QTest::qWaitFor(
            [&] {
                std::string done;
                std::ifstream(Windows() + "-keys-done") >> done;
                return done == id;
            },
            10000);
    }
    std::string folder;
    std::string exchange;
};

struct NoticeCase {
    const char* name;
    // The class of the notice's window.
    const char* window;
    // Puts the files that bring the notice into the exchange folder.
    std::function<void(const std::string& exchange)> arrive;
    // True once the pass that shows the notice has run.
    std::function<bool(const std::string& exchange)> shown;
};

}  // namespace

TEST(SessionEnd, SigtermEndsTheProgramWhateverImportNoticeStands)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const NoticeCase cases[] = {
        {"count of imported exams", "MessageBoxWindow", [](const std::string& x) { Schreiben(x, "good", 1); },
         [](const std::string& x) { return Mit(x, "gftemp").empty() && Mit(x, ".gfactiv").empty(); }},
        {"file unreadable", "MessageDialogWindow",
         [](const std::string& x) { DateiSchreiben(x + "bad.gftemp", "not an exam"); },
         [](const std::string& x) { return Mit(x, ".error-gftemp").size() == 1; }},
    };
    int n = 0;
    for (const NoticeCase& c : cases) {
        for (int round = 0; round < 3; ++round, ++n) {
            const std::string backup = testenv::ShortDir("end-bak-" + std::to_string(n)) + "/";
            const Installation installation("session-end-" + std::to_string(n), backup);
            const std::string database = LeereDatenbank("session-end-db-" + std::to_string(n));
            auto program = installation.Start(database);
            c.arrive(installation.exchange);
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.shown(installation.exchange); }, 30000))
                << c.name << ", round " << round;
            // The notice stands when the session ends.
            ASSERT_TRUE(QTest::qWaitFor([&] { return installation.OnScreen(c.window); }, 10000))
                << c.name << ", round " << round << ": no " << c.window << " among\n"
                << installation.Screen();
            ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
            const bool ended = program->waitForFinished(5000);
            EXPECT_TRUE(ended) << c.name << ", round " << round << ": still running after 5 s";
            if (!ended) {
                program->kill();
                program->waitForFinished(5000);
            } else {
                EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << c.name;
            }
        }
    }
}

// The session ends while a new database (made at the start, as the options ask) holds received
// exams: no question waits, the program ends well within the desktop's grace, and every exam is
// found afterwards in a pair of the data folder that is no generated one, or still waits. The next
// start tells where that database went.
TEST(SessionEnd, SigtermKeepsTheExamsOfANewDatabaseAndTheNextStartTellsWhere)
{
    const Installation installation("session-end-new", testenv::ShortDir("end-bak-new") + "/");
    installation.Within([] {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetLoadLastFile(1);  // no recent file: a new database at the start
        options.Setzen();
        return 0;
    });
    const std::string daten =
        installation.Within([] { return std::string(System_klasse::DokumenteVerzeichnis()); });
    auto program = installation.Start("");
    // "A new database has been created" stands: OK.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installation.OnScreen("MessageDialogWindow"); }, 20000))
        << installation.Screen();
    ASSERT_TRUE(installation.Do("accept"));
    Schreiben(installation.exchange, "first", 1);
    Schreiben(installation.exchange, "second", 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Mit(installation.exchange, "gftemp").empty() &&
                   Mit(installation.exchange, ".gfactiv").empty();
        },
        30000));

    QElapsedTimer uhr;
    uhr.start();
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    const bool ended = program->waitForFinished(15000);
    EXPECT_TRUE(ended) << "still running after 15 s:\n" << installation.Screen();
    if (!ended) {
        program->kill();
        program->waitForFinished(5000);
    }
    EXPECT_LT(uhr.elapsed(), 10000);

    // Every exam in a pair of the data folder of a name of its own, or still waiting.
    std::string behalten;
    int gefunden = installation.Within([&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(daten)) {
            if (e.path().extension() != ".phf")
                continue;
            EXPECT_EQ(e.path().filename().string().rfind("NONAME", 0), std::string::npos) << e.path();
            behalten = e.path().string();
            n += std::max(Eintraege(behalten), 0);
        }
        return n;
    });
    gefunden += static_cast<int>(Mit(installation.exchange, ".gftemp").size());
    EXPECT_EQ(gefunden, 2);
    ASSERT_FALSE(behalten.empty());

    // The next start tells where it went.
    program = installation.Start("");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return installation.Texts().find(behalten) != std::string::npos; }, 20000))
        << installation.Texts();
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    EXPECT_TRUE(program->waitForFinished(15000));
}
