// The folder of the message sockets and a listen that fails: the user's own folder in his home
// folder, passed over for the runtime folder's only when it is not private; every start of a
// user finds the same folder whatever other users make and whatever its environment; a listen
// that fails for a reason other than a live window under the title is said on the error output,
// never taken for such a window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/LocalMessages.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

using testenv::ErrorOutputOf;

// This computer's name.
std::string Host()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

class SocketFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntime = old;
        if (const char* old = std::getenv("HOME"))
            oldHome = old;
        // Folders of each run's own: what the process has said once of a folder it says no more,
        // and a repeated test must see it said.
        static int run = 0;
        ++run;
        runtime = testenv::FreshDir("runtime" + std::to_string(run));
        ::chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        home = testenv::FreshDir("home" + std::to_string(run));
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        if (oldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        setenv("HOME", oldHome.c_str(), 1);
    }
    std::string runtime;
    std::string oldRuntime;
    std::string home;
    std::string oldHome;
};

}  // namespace

TEST_F(SocketFolder, AFolderThatIsNotPrivateIsPassedOverAndTheErrorOutputSaysWhy)
{
    // The user's own folder is in the home folder $HOME names (here the test's own).
    const std::string sockets = home + "/.config/Velmorin/sockets-" + Host();
    EXPECT_EQ(platform::MessageSocketFolder().rfind(sockets + "/", 0), 0u);
    const std::string elsewhere = testenv::FreshDir("elsewhere");
    ::chmod(elsewhere.c_str(), 0700);
    const struct {
        const char* name;
        std::function<void()> make;
        const char* because;
    } cases[] = {
        {"open to others", [&] { fs::create_directory(sockets), ::chmod(sockets.c_str(), 0755); },
         "other users can enter it"},
        {"a link", [&] { fs::create_directory_symlink(elsewhere, sockets); }, "it is a link"},
        {"a file", [&] { std::ofstream(sockets) << "x"; }, "it is no folder"},
    };
    for (const auto& c : cases) {
        fs::remove_all(sockets);
        c.make();
        std::string folder;
        const std::string said = ErrorOutputOf([&] { folder = platform::MessageSocketFolder(); });
        EXPECT_EQ(folder.rfind(runtime + "/Velmorin/", 0), 0u) << c.name << ": " << folder;
        EXPECT_NE(said.find(sockets + " (" + c.because + ")"), std::string::npos) << c.name << ": " << said;
        // The next call says it no more.
        EXPECT_EQ(ErrorOutputOf([&] { folder = platform::MessageSocketFolder(); }), "") << c.name;
    }
    fs::remove_all(sockets);

    // The home folder's own, once it is private, is taken again.
    EXPECT_EQ(platform::MessageSocketFolder().rfind(sockets + "/", 0), 0u);
}

// A title whose socket name is too long for a socket address: the listen fails and says so; no
// window of that title counts as running.
TEST_F(SocketFolder, AListenThatFailsIsReportedAndNotTakenForARunningWindow)
{
    QObject target;
    platform::WindowMessageServer server(&target);
    static int run = 0;
    const std::string title = std::string(150, 'v') + std::to_string(++run);
    bool listening = true;
    const std::string said = ErrorOutputOf([&] { listening = server.Listen(title); });
    EXPECT_FALSE(listening);
    EXPECT_FALSE(server.IsListening());
    EXPECT_NE(said.find("cannot receive messages"), std::string::npos) << said;
    EXPECT_NE(said.find(title), std::string::npos) << said;
    EXPECT_FALSE(platform::WindowExists(title, 300));
}

namespace {

// Runs `step` in a child process and returns the line it hands back.
std::string InChild(const std::function<std::string()>& step)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string said = step() + "\n";
        (void)!::write(channel[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return said.empty() ? said : said.substr(0, said.size() - 1);
}

}  // namespace

// Starts of one user (no runtime folder) while another user's folders named like the user's
// socket folders appear in /tmp and go again: each start finds the same folder, and a second start
// finds the window of the first. The whole happens in a mount namespace with a /tmp of its own, so
// no other program of this machine sees the foreign folders.
TEST(SocketFolderOfOneUser, EveryStartFindsTheSameFolderWhateverAnotherUserMakes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's folders";
    const std::string report = InChild([] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            return std::string("skip");
        unsetenv("XDG_RUNTIME_DIR");
        // The test's home folder, under the temporary folder, is made again in the new /tmp.
        if (const char* home = std::getenv("HOME"))
            fs::create_directories(home);
        const std::string own = "/tmp/velmorin-" + std::to_string(::geteuid());
        const auto foreign = [&](int count) {  // made by uid 65534, private to it
            for (int n = 1; n <= count; ++n) {
                const std::string folder = n == 1 ? own : own + "-" + std::to_string(n);
                ::mkdir(folder.c_str(), 0700);
                if (::chown(folder.c_str(), 65534, 65534) != 0)
                    return false;
            }
            return true;
        };
        const auto gone = [&] {
            for (int n = 1; n <= 9; ++n)
                fs::remove_all(n == 1 ? own : own + "-" + std::to_string(n));
        };
        const char* title = "Velmorin Shell";
        std::string said;
        // The first start, with another user's folder of the user's name in /tmp: it listens
        // (and keeps listening until the others are done).
        int done[2];
        int ready[2];
        if (!foreign(1) || ::pipe(done) != 0 || ::pipe(ready) != 0)
            return std::string("skip");
        const pid_t first = ::fork();
        if (first == 0) {
            QObject target;
            platform::WindowMessageServer server(&target);
            const std::string line =
                platform::MessageSocketFolder() + (server.Listen(title) ? " listens" : " deaf");
            (void)!::write(ready[1], line.data(), line.size());
            char end = 0;
            (void)!::read(done[0], &end, 1);
            ::_exit(0);
        }
        char buffer[512];
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        said += "first: " + std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0) + "\n";
        const auto start = [&](const char* name) {
            said += std::string(name) + ": " + InChild([&] {
                        return platform::MessageSocketFolder() +
                               (platform::WindowExists(title, 1000) ? " finds it" : " finds none");
                    }) +
                    "\n";
        };
        // That folder gone; then nine of them.
        gone();
        start("second");
        foreign(9);
        start("third");
        (void)!::write(done[1], "x", 1);
        ::waitpid(first, nullptr, 0);
        return said;
    });
    if (report == "skip")
        GTEST_SKIP() << "needs mount namespaces";
    std::istringstream lines(report);
    std::vector<std::string> folders;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        const std::size_t blank = line.find(' ', colon + 2);
        ASSERT_NE(blank, std::string::npos) << report;
        folders.push_back(line.substr(colon + 2, blank - colon - 2));
        EXPECT_TRUE(line.find(" listens") != std::string::npos || line.find(" finds it") != std::string::npos)
            << report;
    }
    ASSERT_EQ(folders.size(), 3u) << report;
    EXPECT_NE(folders[0], "/") << report;
    EXPECT_EQ(folders[1], folders[0]) << report;
    EXPECT_EQ(folders[2], folders[0]) << report;
    std::error_code ignored;
    fs::remove_all(folders[0], ignored);  // this installation's part of the user's folder
}

// Starts of the user with and without a runtime folder in their environment (a service, a
// scheduled job, "sudo -u" have none) find each other's window, whichever started first, and
// whichever of the user's folders its socket is in.
TEST_F(SocketFolder, StartsWithAndWithoutARuntimeFolderFindEachOther)
{
    static int run = 0;
    const std::string title = "Velmorin Shell " + std::to_string(++run);
    // This process, with the runtime folder, listens while the folder in the home folder is
    // passed over (not private), so its socket is in the runtime folder; a start whose own folder
    // is the home folder again finds it there.
    {
        const std::string inHome = home + "/.config/Velmorin/sockets-" + Host();
        ASSERT_EQ(platform::MessageSocketFolder().rfind(inHome + "/", 0), 0u);
        ASSERT_EQ(::chmod(inHome.c_str(), 0755), 0);
        QObject target;
        platform::WindowMessageServer server(&target);
        const bool listens = server.Listen(title);
        const std::string folder = platform::MessageSocketFolder();
        ASSERT_EQ(::chmod(inHome.c_str(), 0700), 0);
        ASSERT_TRUE(listens);
        ASSERT_EQ(folder.rfind(runtime + "/", 0), 0u) << folder;
        EXPECT_EQ(
            InChild([&] {
                const bool own = platform::MessageSocketFolder().rfind(inHome + "/", 0) == 0;
                return std::string(own && platform::WindowExists(title, 1000) ? "finds it" : "finds none");
            }),
            "finds it");
    }
    // A start without the runtime folder listens; this process finds it, and a second
    // server of the same title does not take the title from it.
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        unsetenv("XDG_RUNTIME_DIR");
        QObject target;
        platform::WindowMessageServer server(&target);
        const char listens = server.Listen(title) ? 1 : 0;
        (void)!::write(ready[1], &listens, 1);
        char end = 0;
        (void)!::read(done[0], &end, 1);
        ::_exit(0);
    }
    char listens = 0;
    ASSERT_EQ(::read(ready[0], &listens, 1), 1);
    EXPECT_EQ(listens, 1);
    EXPECT_TRUE(platform::WindowExists(title, 1000));
    {
        QObject target;
        platform::WindowMessageServer second(&target);
        EXPECT_FALSE(second.Listen(title));
    }
    (void)!::write(done[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}
