// The folder of the message sockets and a listen that fails: a folder that is not the user's
// private one is passed over for the next that is, and a listen that fails for a reason other
// than a live window under the title is said on the error output, never taken for such a window.
// (A folder of another user: tests/agent/LumdrakeLifeTest.cpp, with the agent program.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/LocalMessages.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// What `step` writes to the error output.
std::string ErrorOutputOf(const std::function<void()>& step)
{
    const std::string file = testenv::FreshDir("error-output") + "/stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    step();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

class SocketFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntime = old;
        runtime = testenv::FreshDir("runtime");
        ::chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        if (oldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    }
    std::string runtime;
    std::string oldRuntime;
};

}  // namespace

TEST_F(SocketFolder, AFolderThatIsNotPrivateIsPassedOverAndTheErrorOutputSaysWhy)
{
    const std::string velmorin = runtime + "/Velmorin";
    const std::string elsewhere = testenv::FreshDir("elsewhere");
    ::chmod(elsewhere.c_str(), 0700);
    const struct {
        const char* name;
        std::function<void()> make;
        const char* because;
    } cases[] = {
        {"open to others", [&] { fs::create_directory(velmorin), ::chmod(velmorin.c_str(), 0755); },
         "other users can enter it"},
        {"a link", [&] { fs::create_directory_symlink(elsewhere, velmorin); }, "it is a link"},
        {"a file", [&] { std::ofstream(velmorin) << "x"; }, "it is no folder"},
    };
    for (const auto& c : cases) {
        fs::remove_all(velmorin);
        c.make();
        std::string folder;
        const std::string said = ErrorOutputOf([&] { folder = platform::MessageSocketFolder(); });
        EXPECT_EQ(folder.rfind("/tmp/velmorin-" + std::to_string(::geteuid()), 0), 0u)
            << c.name << ": " << folder;
        EXPECT_NE(said.find(velmorin + " (" + c.because + ")"), std::string::npos) << c.name << ": " << said;
        // The next call says it no more.
        EXPECT_EQ(ErrorOutputOf([&] { folder = platform::MessageSocketFolder(); }), "") << c.name;
    }
    fs::remove_all(velmorin);

    // The runtime folder's own, once it is private, is taken again.
    EXPECT_EQ(platform::MessageSocketFolder().rfind(velmorin + "/", 0), 0u);
}

// A title whose socket name is too long for a socket address: the listen fails and says so; no
// window of that title counts as running.
TEST_F(SocketFolder, AListenThatFailsIsReportedAndNotTakenForARunningWindow)
{
    QObject target;
    platform::WindowMessageServer server(&target);
    const std::string title(150, 'v');
    bool listening = true;
    const std::string said = ErrorOutputOf([&] { listening = server.Listen(title); });
    EXPECT_FALSE(listening);
    EXPECT_FALSE(server.IsListening());
    EXPECT_NE(said.find("cannot receive messages"), std::string::npos) << said;
    EXPECT_NE(said.find(title), std::string::npos) << said;
    EXPECT_FALSE(platform::WindowExists(title, 300));
}
