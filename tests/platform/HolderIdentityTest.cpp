// Who holds a shared file, beyond the computer's name: the identity a holder writes, read back,
// and what this computer can tell of it (itself, a process of its boot and namespace that runs or
// ended, a holder elsewhere).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/HolderIdentity.h"
#include "tests/support/ForkedChild.h"

using platform::HolderIdentity;
using platform::HolderState;

namespace {

// The identity a forked child has of its own (its line, as it writes it into a file).
HolderIdentity IdentityOfChild(testenv::ForkedChild& child)
{
    char line[256] = {};
    HolderIdentity identity;
    EXPECT_TRUE(child.Read(line, sizeof line));
    EXPECT_TRUE(platform::ParseHolderLine(line, identity)) << line;
    return identity;
}

int ReportOwnIdentity(const testenv::ForkedChild::Lines& lines)
{
    char line[256] = {};
    const std::string text = platform::HolderLine(platform::OwnHolder());
    text.copy(line, sizeof line - 1);
    lines.Report(line, sizeof line);
    testenv::ForkedChild::Lines::WaitToBeKilled();
}

}  // namespace

TEST(HolderIdentity, ItsLineReadsBackAndNothingElseDoes)
{
    const HolderIdentity& own = platform::OwnHolder();
    EXPECT_EQ(own.token.size(), 32u);
    EXPECT_EQ(own.pid, static_cast<int64_t>(getpid()));
    EXPECT_FALSE(own.boot.empty());
    EXPECT_FALSE(own.space.empty());
    EXPECT_GT(own.started, 0);
    HolderIdentity back;
    ASSERT_TRUE(platform::ParseHolderLine(platform::HolderLine(own), back));
    EXPECT_EQ(back.token, own.token);
    EXPECT_EQ(back.boot, own.boot);
    EXPECT_EQ(back.space, own.space);
    EXPECT_EQ(back.pid, own.pid);
    EXPECT_EQ(back.started, own.started);
    EXPECT_EQ(platform::StateOf(back), HolderState::Self);

    // What a file may hold instead: cut off, another version's, crafted.
    const std::string token = own.token;
    const std::vector<std::string> refused = {
        "",
        "H1",
        "H1 " + token + " " + own.boot + " " + own.space + " 1",
        "H2 " + token + " " + own.boot + " " + own.space + " 1 2",
        "H1 " + token.substr(1) + " " + own.boot + " " + own.space + " 1 2",
        "H1 " + std::string(32, 'G') + " " + own.boot + " " + own.space + " 1 2",
        "H1 " + token + " " + own.boot + " " + own.space + " 0 2",
        "H1 " + token + " " + own.boot + " " + own.space + " -4 2",
        "H1 " + token + " " + own.boot + " " + own.space + " 99999999999999999999 2",
        "H1 " + token + " " + own.boot + " pid:[4] 1 2",
        "H1 " + token + "  " + own.boot + " " + own.space + " 1 2",
        "H1 " + token + " " + own.boot + " " + own.space + " 1 2 extra",
    };
    for (const std::string& line : refused) {
        HolderIdentity parsed;
        EXPECT_FALSE(platform::ParseHolderLine(line, parsed)) << line;
    }
    // Where a holder knew neither its boot nor its namespace, the line says so and reads back.
    HolderIdentity unknown;
    ASSERT_TRUE(platform::ParseHolderLine("H1 " + token + " - - 7 0\r", unknown));
    EXPECT_TRUE(unknown.boot.empty());
    EXPECT_TRUE(unknown.space.empty());
}

// A child of fork() is another process: an identity of its own, and it sees its parent run.
TEST(HolderIdentity, AChildOfForkIsAnotherHolder)
{
    const HolderIdentity parent = platform::OwnHolder();
    testenv::ForkedChild child([&](const testenv::ForkedChild::Lines& lines) {
        const HolderIdentity& own = platform::OwnHolder();
        const char answer = own.token != parent.token && own.pid == static_cast<int64_t>(getpid()) &&
                                    platform::StateOf(parent) == HolderState::Running
                                ? 'y'
                                : 'n';
        lines.Report(&answer, 1);
        return 0;
    });
    char answer = 0;
    ASSERT_TRUE(child.Read(&answer, 1));
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(platform::OwnHolder().token, parent.token);
}

TEST(HolderIdentity, WhatThisComputerCanTellOfAHolder)
{
    const HolderIdentity& own = platform::OwnHolder();
    testenv::ForkedChild running(ReportOwnIdentity);
    const HolderIdentity runs = IdentityOfChild(running);
    testenv::ForkedChild ending(ReportOwnIdentity);
    const HolderIdentity ended = IdentityOfChild(ending);
    ending.Kill();
    // A zombie: ended, its id not free yet (its identity as it wrote it before it ended).
    int line[2];
    ASSERT_EQ(pipe(line), 0);
    const pid_t unreaped = fork();
    ASSERT_GE(unreaped, 0);
    if (unreaped == 0) {
        const std::string text = platform::HolderLine(platform::OwnHolder()) + "\n";
        (void)!write(line[1], text.data(), text.size());
        _exit(0);
    }
    close(line[1]);
    char text[256] = {};
    ASSERT_GT(read(line[0], text, sizeof text - 1), 0);
    close(line[0]);
    HolderIdentity zombie;
    ASSERT_TRUE(platform::ParseHolderLine(std::string(text, strcspn(text, "\n")), zombie)) << text;
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, unreaped, &info, WEXITED | WNOWAIT), 0);

    const auto with = [](HolderIdentity identity, const std::function<void(HolderIdentity&)>& change) {
        change(identity);
        return identity;
    };
    const struct {
        const char* what;
        HolderIdentity identity;
        HolderState state;
    } rows[] = {
        {"this process", own, HolderState::Self},
        {"a process of this boot and namespace that runs", runs, HolderState::Running},
        {"one that ended", ended, HolderState::Ended},
        {"one that ended and is not reaped yet", zombie, HolderState::Ended},
        {"its id given to another process since (another start time)",
         with(runs, [](HolderIdentity& i) { i.started += 1; }), HolderState::Ended},
        {"this process's id with another token (an earlier process of the id)",
         with(runs, [&](HolderIdentity& i) { i.pid = own.pid; }), HolderState::Ended},
        {"another PID namespace (a container, another computer of one name)",
         with(runs, [](HolderIdentity& i) { i.space = "4026500001"; }), HolderState::Unknown},
        {"another boot",
         with(runs, [](HolderIdentity& i) { i.boot = "00000000-0000-0000-0000-000000000001"; }),
         HolderState::Unknown},
        {"another computer's, naming this computer's process 1",
         with(runs,
              [](HolderIdentity& i) {
                  i.boot = "00000000-0000-0000-0000-000000000001";
                  i.pid = 1;
              }),
         HolderState::Unknown},
        {"a holder that knew neither", with(runs, [](HolderIdentity& i) { i.boot = i.space = ""; }),
         HolderState::Unknown},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(platform::StateOf(row.identity), row.state);
    }
    waitpid(unreaped, nullptr, 0);
}
