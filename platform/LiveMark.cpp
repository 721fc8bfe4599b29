#include "platform/LiveMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/LockCalls.h"

namespace platform {
namespace {

// The folders this module holds the mark on, with the descriptor that holds it. Closed when
// the module goes (a plug-in unloaded) or the process ends.
class Marks {
public:
    ~Marks()
    {
        for (const auto& [folder, fd] : held_)
            close(fd);
    }
    std::mutex lock;
    std::map<std::string, int> held_;
};

Marks& Held()
{
    static Marks marks;
    return marks;
}

// The folder in one spelling, so "x/", "x" and "x//" are one mark.
std::string Key(const std::string& folder)
{
    std::string key = std::filesystem::path(folder).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

int OpenFolder(const std::string& folder)
{
    return open(Key(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
}  // namespace

bool HoldLiveMark(const std::string& folder)
{
    Marks& marks = Held();
    std::lock_guard<std::mutex> guard(marks.lock);
    const std::string key = Key(folder);
    if (marks.held_.count(key))
        return true;
    const int fd = OpenFolder(key);
    if (fd < 0)
        return false;
    // A test of the mark holds it exclusively for an instant.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (FlockCall(fd, LOCK_SH | LOCK_NB) == 0) {
            marks.held_[key] = fd;
            return true;
        }
        const int error = errno;
        if (LocksUnavailable(error)) {
            ReportLocksUnavailable(key + "/", error);
            break;
        }
        if (LockCallFailed(error) && attempt >= 3) {
            ReportLockFailure(key + "/", error);
            break;
        }
        usleep(1000);
    }
    close(fd);
    return false;
}

void DropLiveMark(const std::string& folder)
{
    Marks& marks = Held();
    std::lock_guard<std::mutex> guard(marks.lock);
    const auto it = marks.held_.find(Key(folder));
    if (it == marks.held_.end())
        return;
    close(it->second);
    marks.held_.erase(it);
}

int LiveMarkHeld(const std::string& folder)
{
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return -1;
    int result = 1;
    for (int attempt = 0;; ++attempt) {
        if (FlockCall(fd, LOCK_EX | LOCK_NB) == 0) {
            FlockCall(fd, LOCK_UN);
            result = 0;
            break;
        }
        const int error = errno;
        if (error == EINTR || (LockCallFailed(error) && attempt < 3)) {
            usleep(1000);
            continue;
        }
        if (LockCallFailed(error))
            ReportLockFailure(Key(folder) + "/", error);
        if (LocksUnavailable(error) || LockCallFailed(error))
            result = -1;
        break;
    }
    close(fd);
    return result;
}

}  // namespace platform
