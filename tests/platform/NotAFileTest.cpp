// A named pipe, a socket or a device node another account puts at a name in a shared folder never
// holds the program: every way the platform opens a file there refuses it at once (a fixed name
// takes it away and makes its file), it is told once, and a plain file opens as before, blocking
// reads and all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "platform/WorkFolders.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/Socket.h"
#include "tests/support/TestEnv.h"

namespace {
std::vector<std::string> g_told;
void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_told.push_back(text.toStdString());
}

struct Opener {
    const char* name;
    std::function<bool(const std::string& path)> opens;  // true when it got a file
};
}  // namespace

TEST(NotAFile, APipeASocketOrADeviceInASharedFolderIsRefusedWithoutWaiting)
{
    const std::string w = testenv::ShortDir("nf") + "/";
    platform::AddWorkFolder(w);
    const std::vector<Opener> openers = {
        {"SharedFile rb",
         [](const std::string& p) { return platform::SharedFile::Open(p, "rb", 0) != nullptr; }},
        {"SharedFile r+b",
         [](const std::string& p) { return platform::SharedFile::Open(p, "r+b", 0) != nullptr; }},
        {"SharedFile wb",
         [](const std::string& p) { return platform::SharedFile::Open(p, "wb", 0) != nullptr; }},
        {"SharedFile at",
         [](const std::string& p) { return platform::SharedFile::Open(p, "at", 0) != nullptr; }},
        {"ReadWholeFile",
         [](const std::string& p) {
             std::string bytes;
             return platform::ReadWholeFile(p, bytes);
         }},
        {"FileClaim::Take",
         [](const std::string& p) {
             platform::FileClaim claim;
             return claim.Take(p);
         }},
        {"CopyAsNewFile", [](const std::string& p) { return platform::CopyAsNewFile(p, p + ".copy", 0600); }},
    };
    int run = 0;
    for (const char* kind : {"pipe", "socket", "device"}) {
        // A device node takes root to make (the null device's numbers: no harm when opened).
        if (kind[0] == 'd' && ::geteuid() != 0)
            continue;
        for (const Opener& opener : openers) {
            SCOPED_TRACE(std::string(kind) + ", " + opener.name);
            const std::string path = w + std::to_string(++run) + ".pdi";
            ASSERT_TRUE(kind[0] == 'p'   ? ::mkfifo(path.c_str(), 0666) == 0
                        : kind[0] == 's' ? testenv::MakeSocket(path)
                                         : ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
            // In a child, so that an open that waits shows as a child that does not end.
            testenv::ForkedChild child(
                [&](const testenv::ForkedChild::Lines&) { return opener.opens(path) ? 1 : 0; });
            ASSERT_TRUE(child.Started());
            const auto status = child.Wait(std::chrono::seconds(5));
            ASSERT_TRUE(status.has_value()) << "the open waits";
            EXPECT_EQ(*status, 0) << "opened";
            EXPECT_FALSE(platform::IsPlainFile(path + ".copy"));
        }
    }
}

TEST(NotAFile, AnotherThingIsToldOnceAndAFixedNameTakesItAway)
{
    const std::string w = testenv::ShortDir("nf1") + "/";
    platform::AddWorkFolder(w);
    ASSERT_EQ(::mkfifo((w + "x.pdi").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo((w + "Torvale.log").c_str(), 0666), 0);
    g_told.clear();
    const QtMessageHandler before = qInstallMessageHandler(Collect);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(platform::BelowWorkFolder(w + "x.pdi").Open(O_RDONLY | O_CLOEXEC), 0);
        EXPECT_EQ(errno, ENXIO);
    }
    // A fixed name (a log) is the program's own: what else stands there goes, a file is made.
    const int log = platform::OpenFixedName(w + "Torvale.log", true);
    qInstallMessageHandler(before);
    EXPECT_GE(log, 0);
    ::close(log);
    EXPECT_TRUE(platform::IsPlainFile(w + "Torvale.log"));
    int told = 0;
    for (const std::string& line : g_told)
        told += line.find("x.pdi") != std::string::npos && line.find("named pipe") != std::string::npos;
    EXPECT_EQ(told, 1);

    // A plain file opens as ever: its reads wait for data again (no O_NONBLOCK left behind).
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "plain.pdi", "exam"));
    const int fd = platform::BelowWorkFolder(w + "plain.pdi").Open(O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(w + "plain.pdi", bytes));
    EXPECT_EQ(bytes, "exam");
}
