/*
 * Passes the two kinds of lock call on to the system, unless a simulated error is set: then they
 * fail with it and the system is never asked. The errno a failed call leaves is what the two
 * classifiers sort and the two reports print. Each report remembers what it has written, so a
 * repeated failure adds no further line.
 */
#include "platform/LockCalls.h"

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/ErrorOutput.h"

namespace platform {
namespace {
std::atomic<int> g_simulatedError{0};

// Sets errno as a failed system call would, so a caller that reads errno cannot tell the
// difference.
bool Simulated()
{
    const int error = g_simulatedError.load();
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// Keeps the slash: "/a/b.txt" gives "/a/", and a bare "b.txt" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
}
}  // namespace

int OfdLockCall(int fd, int command, struct flock& record)
{
    if (Simulated())
        return -1;
    return ::fcntl(fd, command, &record);
}

int FlockCall(int fd, int operation)
{
    if (Simulated())
        return -1;
    return ::flock(fd, operation);
}

bool LocksUnavailable(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

bool LockCallFailed(int error)
{
    return !LocksUnavailable(error) && error != EAGAIN && error != EWOULDBLOCK && error != EACCES &&
           error != EINTR;
}

void ReportLockFailure(const std::string& path, int error)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, int>> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The insert both tests and marks under the lock, so of two threads with the same failure
        // only one writes.
        if (!reported.insert({path, error}).second)
            return;
    }
    const std::string text = "Velmorin: cannot lock " + path + " (" + std::strerror(error) + ")";
    WriteErrorLineRaw(text.c_str());
}

void ReportLocksUnavailable(const std::string& path, int error)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    const std::string folder = FolderOf(path);
    {
        std::lock_guard<std::mutex> guard(lock);
        // The key is the folder alone: a second file there, or another error, stays silent.
        if (!reported.insert(folder).second)
            return;
    }
    const std::string text = "Velmorin: " + folder + " gives no file locks (" + std::strerror(error) +
                             "): this program works there as the only one and coordinates with no other";
    WriteErrorLineRaw(text.c_str());
}

void SimulateLockFailure(int error)
{
    g_simulatedError = error;
}

}  // namespace platform
