#pragma once
// The far end of a serial line for tests: a pseudo-terminal pair whose slave side is the
// device the code under test opens and whose master side the test writes and reads. Every
// operation is bounded by its time-out.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

class PtyPeer {
public:
    PtyPeer()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128] = {};
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0 &&
            ptsname_r(master_, name, sizeof name) == 0)
            slave_ = name;
    }
    ~PtyPeer()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ok() const { return master_ >= 0 && !slave_.empty(); }
    // The device node to open as the serial port.
    const std::string& SlavePath() const { return slave_; }

    // Writes all bytes; false when they could not all be written within the time-out.
    bool Send(const std::string& bytes, int timeoutMs = 5000) const
    {
        const auto deadline = Now() + timeoutMs;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            const long long left = deadline - Now();
            if (left <= 0)
                return false;
            struct pollfd p = {master_, POLLOUT, 0};
            poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
        }
        return true;
    }

    // Reads until `count` bytes came or the time-out passed; what came.
    std::string Receive(std::size_t count, int timeoutMs) const
    {
        std::string got;
        const auto deadline = Now() + timeoutMs;
        while (got.size() < count) {
            char buffer[256];
            const ssize_t n = ::read(master_, buffer,
                                     sizeof buffer < count - got.size() ? sizeof buffer : count - got.size());
            if (n > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const long long left = deadline - Now();
            if (left <= 0)
                break;
            struct pollfd p = {master_, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
        }
        return got;
    }

    // Everything that arrives until the line has been quiet for `quietMs` (at most 30 s).
    std::string ReceiveAll(int quietMs = 200) const
    {
        std::string got;
        for (const long long end = Now() + 30000; Now() < end;) {
            const std::string more = Receive(1 << 16, quietMs);
            if (more.empty())
                break;
            got += more;
        }
        return got;
    }

private:
    static long long Now()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    int master_ = -1;
    std::string slave_;
};
