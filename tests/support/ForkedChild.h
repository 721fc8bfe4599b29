#pragma once
// A child process of a test (fork), with a line between the two: the child reports to the test
// and waits for its word. The test's reads have a deadline and end at once when the child is
// gone (each side holds only its own end of the line); the child dies with the test program;
// the object kills and reaps the child on every path out of the test, a failed assertion too.
// A child whose body throws never goes back into the test program (whose runner would go on with
// the following tests in the child): it ends with kBodyThrew, and the test that owns it fails.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace testenv {

class ForkedChild {
public:
    // The child's end of the line.
    class Lines {
    public:
        // Tells the test `size` bytes; false when the test no longer listens.
        bool Report(const void* data, std::size_t size) const { return WriteAll(fd_, data, size); }
        // Waits for `size` bytes from the test; false when the test closed its end or ended.
        bool Await(void* data, std::size_t size) const { return ReadAll(fd_, data, size, -1); }
        // Until the test kills the child.
        [[noreturn]] static void WaitToBeKilled()
        {
            for (;;)
                pause();
        }

    private:
        friend class ForkedChild;
        int fd_ = -1;
    };

    // The exit status of a child whose body threw.
    static constexpr int kBodyThrew = 125;

    // Forks a child that runs `body` and ends (_exit, no handlers of the test program) with the
    // status it returns, or with kBodyThrew when it throws (what it threw goes to stderr; the
    // test fails when the child is reaped). When the line or the fork fails the object holds no
    // child: Started() is false and every read fails at once.
    explicit ForkedChild(const std::function<int(const Lines&)>& body)
    {
        int line[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Dies with the test program, also when it ended before this line.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            close(line[0]);
            Lines lines;
            lines.fd_ = line[1];
            _exit(RunBody(body, lines));
        }
        close(line[1]);
        if (pid_ < 0) {
            close(line[0]);
            return;
        }
        fd_ = line[0];
    }
    ~ForkedChild()
    {
        Kill();
        if (fd_ >= 0)
            close(fd_);
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // `size` bytes the child reported, within `timeout`; false when the child ended or closed its
    // line first, or the time ran out.
    bool Read(void* data, std::size_t size, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return ReadAll(fd_, data, size, static_cast<int>(timeout.count()));
    }
    // Gives the child `size` bytes; false when it is gone.
    bool Send(const void* data, std::size_t size) { return WriteAll(fd_, data, size); }

    // The child's wait status once it ended by itself within `timeout`; nothing when it still runs.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        if (pid_ <= 0)
            return std::nullopt;
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                ReportThrow(status);
                return status;
            }
            if (ended < 0 || std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Kills the child (SIGKILL) and reaps it.
    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            if (waitpid(pid_, &status, 0) == pid_)
                ReportThrow(status);
        }
        pid_ = -1;
    }

private:
    // In the child: nothing thrown leaves the body.
    static int RunBody(const std::function<int(const Lines&)>& body, const Lines& lines) noexcept
    {
        try {
            return body(lines);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "a forked child's body threw: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "a forked child's body threw something not an exception\n");
        }
        std::fflush(stderr);
        return kBodyThrew;
    }
    static void ReportThrow(int status)
    {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kBodyThrew)
            ADD_FAILURE() << "the forked child's body threw (its message is on stderr)";
    }

    static bool WriteAll(int fd, const void* data, std::size_t size)
    {
        if (fd < 0)
            return false;
        const char* at = static_cast<const char*>(data);
        while (size > 0) {
            // A line whose other end is gone fails here instead of raising SIGPIPE.
            const ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            at += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads `size` bytes; false at the end of the line or when `timeoutMs` (-1: none) ran out.
    static bool ReadAll(int fd, void* data, std::size_t size, int timeoutMs)
    {
        if (fd < 0)
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char* at = static_cast<char*>(data);
        while (size > 0) {
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return false;
                wait = static_cast<int>(left.count());
            }
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, wait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            const ssize_t n = read(fd, at, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            at += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
};

}  // namespace testenv
