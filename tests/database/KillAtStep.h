#pragma once
// Work on a database in a child process that is killed (kill -9) at one of the write steps of
// formats/WriteSteps.h, so that a test can look at what a stop there leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "formats/WriteSteps.h"

namespace dbtest {

inline int& KillZiel()
{
    static int ziel = 0;
    return ziel;
}

inline void BeiSchrittToeten(const char*)
{
    static int zaehler = 0;
    if (++zaehler == KillZiel())
        ::kill(::getpid(), SIGKILL);
}

// Runs the work in a child killed at write step `schritt`; the work's result is the child's
// exit code. True when the kill stopped it; false when it ran to its end (a non-zero exit code
// or a child that does not end within 30 s is a test failure).
inline bool BeiSchrittGetoetet(int schritt, const std::function<int()>& arbeit)
{
    const pid_t kind = ::fork();
    if (kind == 0) {
        KillZiel() = schritt;
        formats::SchreibSchrittHakenSetzen(&BeiSchrittToeten);
        ::_exit(arbeit());
    }
    int status = 0;
    for (int i = 0; i < 3000 && ::waitpid(kind, &status, WNOHANG) != kind; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!WIFSIGNALED(status) && !WIFEXITED(status)) {
        ::kill(kind, SIGKILL);
        ::waitpid(kind, &status, 0);
        ADD_FAILURE() << "the work did not end";
        return false;
    }
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGKILL;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return false;
}

}  // namespace dbtest
