// One program per user and installation, with real processes of the program: a second start
// hands its command line and its file over and ends; "/__MULTI__" and the restart mark start
// further full instances; an instance that died leaves nothing that stops the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/RecentFiles.h"
#include "core/Options.h"
#include "platform/LocalMessages.h"
#include "platform/QtPath.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCapture.h"

namespace {

// An installation of its own: drive root, home and configuration folders in a fresh folder.
struct Installation {
    explicit Installation(const std::string& name) : folder(testenv::FreshDir(name))
    {
        for (const char* sub : {"drive", "home", "config", "data"})
            std::filesystem::create_directories(folder + "/" + sub);
        Within([] {  // the first-start questions are answered
            Optionen_klasse options;
            options.Einlesen();
            options.Daten.SetStartCommandFlag(0);
            return options.Setzen();
        });
    }
    std::string Drive() const { return folder + "/drive"; }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMORIN_ROOT", platform::QtPath(Drive()));
        environment.insert("HOME", platform::QtPath(folder + "/home"));
        environment.insert("XDG_CONFIG_HOME", platform::QtPath(folder + "/config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }
    // Runs `check` with this installation's variables in force in the test process.
    template <typename Check>
    auto Within(Check check) const -> decltype(check())
    {
        const std::string root = std::getenv("VELMORIN_ROOT");
        const std::string config = std::getenv("XDG_CONFIG_HOME");
        const std::string home = std::getenv("HOME");
        setenv("VELMORIN_ROOT", Drive().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("HOME", (folder + "/home").c_str(), 1);
        auto result = check();
        setenv("VELMORIN_ROOT", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        return result;
    }
    bool ShellRuns() const
    {
        return Within([] { return platform::WindowExists(MessageCapture_class::kShellTitle, 300); });
    }
    bool WaitForShell(bool running, int ms = 10000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (ShellRuns() == running)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    std::unique_ptr<QProcess> Start(const QStringList& arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationDirPath() + "/Torvale", arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    // Runs a start to its end; its exit code, -1 when it did not end in `ms`.
    int Run(const QStringList& arguments, int ms) const
    {
        auto process = Start(arguments);
        const bool ended = process->waitForFinished(ms);
        if (!ended) {
            process->kill();
            process->waitForFinished(5000);
            return -1;
        }
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }
    std::string folder;
};

// True when another open holds the file. An open database keeps its files open, and every open
// of our programs registers itself with byte-range locks on the file; the look takes none itself,
// so it never stands in the way of the instance's own open.
bool HeldOpen(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

int EndOf(QProcess& process, int ms = 10000)
{
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(SingleInstance, ASecondStartHandsItsCommandLineThenItsFileToTheRunningInstanceAndEnds)
{
    const Installation installation("single-instance");
    auto first = installation.Start({});
    ASSERT_TRUE(installation.WaitForShell(true));

    // The handed-over line finds no open database and opens the standard one; the file it names
    // opens after that.
    const std::string data = installation.folder + "/data";
    const std::string standard = DemoCopy(data, "Standard");
    const std::string named = DemoCopy(data, "Second exams");
    const String_class exchange = installation.Within([] {
        Optionen_klasse options;
        options.Einlesen();
        return options.AustauschVerzeichnis();
    });
    std::ofstream(std::string(exchange.c_str()) + "TorvaleStandardDatabase.txt") << standard << "\n";

    // The second start ends once the running instance took its messages, not once they ran: the
    // standard database's notice stands for 2 s before the named file opens.
    EXPECT_EQ(installation.Run({platform::QtPath(named)}, 5000 * VELMORIN_TEST_TIME_FACTOR), 0);
    EXPECT_FALSE(HeldOpen(named)) << "the second start ended before the named file opened";
    EXPECT_TRUE(QTest::qWaitFor([&] { return HeldOpen(named); }, 10000 * VELMORIN_TEST_TIME_FACTOR))
        << "the running instance opened it";

    EXPECT_EQ(installation.Run({"/COMMAND:CLOSE_APP"}, 5000), 0);
    EXPECT_EQ(EndOf(*first), 0);
    const std::vector<std::string> recent = installation.Within([] {
        RecentFiles_class files;
        files.Laden();
        return std::vector<std::string>{files.Eintrag(0, 1), files.Eintrag(1, 1)};
    });
    EXPECT_EQ(recent, (std::vector<std::string>{named, standard}))
        << "the command line ran, then the file opened";
}

TEST(SingleInstance, MultiAndRestartedInstancesStartFullyAndADeadInstanceStopsNoStart)
{
    const Installation installation("multi-instance");
    auto first = installation.Start({});
    ASSERT_TRUE(installation.WaitForShell(true));

    auto multi = installation.Start({"/__multi__"});
    EXPECT_FALSE(multi->waitForFinished(1500)) << "a further full instance";
    ::kill(static_cast<pid_t>(multi->processId()), SIGTERM);
    EXPECT_EQ(EndOf(*multi), 0);

    // A restarted instance starts beside the closing one and takes its place once it has gone.
    auto restarted = installation.Start({"/__NOTIFY__"});
    EXPECT_FALSE(restarted->waitForFinished(1500));
    EXPECT_EQ(installation.Run({"/COMMAND:CLOSE_APP"}, 5000), 0);
    EXPECT_EQ(EndOf(*first), 0) << "the first instance held the title";
    ASSERT_TRUE(installation.WaitForShell(true));

    // Killed: its socket stays behind, and the next start runs fully instead of handing over.
    ::kill(static_cast<pid_t>(restarted->processId()), SIGKILL);
    restarted->waitForFinished(5000);
    ASSERT_TRUE(installation.WaitForShell(false));
    auto next = installation.Start({});
    EXPECT_FALSE(next->waitForFinished(1500));
    ASSERT_TRUE(installation.WaitForShell(true));
    EXPECT_EQ(installation.Run({"/COMMAND:CLOSE_APP"}, 5000), 0);
    EXPECT_EQ(EndOf(*next), 0);
}

}  // namespace
