#include "platform/OwnedLockFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QtGlobal>
#include <cctype>
#include <cerrno>
#include <random>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FreeName.h"
#include "platform/Machine.h"
#include "platform/ShareClock.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

constexpr std::size_t kMostRead = 1024;
// Beside the lock file while a program breaks a left one.
constexpr const char kBreakMark[] = ".breaking";

std::string RandomToken()
{
    static thread_local std::mt19937_64 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string token;
    for (int i = 0; i < 12; ++i)
        token += kLetters[pick(random)];
    return token;
}

bool SameComputer(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether the holder is a process of this computer that no longer runs.
bool EndedHere(const OwnedLockFile::Holder& holder)
{
    if (holder.process <= 0 || holder.computer.empty() || !SameComputer(holder.computer, ComputerName()))
        return false;
    if (holder.process == static_cast<int64_t>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(holder.process), 0) != 0 && errno == ESRCH;
}

// Makes the lock file with `content`; 1 when made, 0 when one stands there, -1 when none can be
// made (errno).
int Create(const std::string& path, const std::string& content)
{
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return -1;
    const int fd = at.Open(O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? 0 : -1;
    // Written whole, so that a reader meets the holder named; a reader that meets it empty (before
    // this write) judges it by its age, and it is young.
    const bool written =
        calls::Write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    (void)calls::Fsync(fd);
    ::close(fd);
    if (!written) {
        const int error = errno;
        RemoveTempFile(path);
        errno = error;
        return -1;
    }
    return 1;
}
}  // namespace

bool OwnedLockFile::ReadHolder(const std::string& content, Holder& holder)
{
    holder = Holder{};
    std::istringstream lines(content);
    std::string line[3];
    for (std::string& text : line) {
        if (!std::getline(lines, text))
            break;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
    }
    holder.computer = line[0];
    holder.token = line[2];
    try {
        holder.process = line[1].empty() ? 0 : std::stoll(line[1]);
    } catch (...) {
        holder.process = 0;
    }
    return !holder.computer.empty() && !holder.token.empty();
}

OwnedLockFile::~OwnedLockFile()
{
    Release();
}

OwnedLockFile::Result OwnedLockFile::Take(const std::string& path, int64_t leftAfterSeconds)
{
    Release();
    const std::string content = ComputerName() + "\r\n" + std::to_string(static_cast<long long>(::getpid())) +
                                "\r\n" + RandomToken() + "\r\n";
    // Two rounds: the create, and after a left lock file was broken, the create again.
    for (int round = 0; round < 2; ++round) {
        const int made = Create(path, content);
        if (made > 0) {
            path_ = path;
            content_ = content;
            return Result::Taken;
        }
        if (made < 0)
            return Result::Unusable;

        std::string found;
        if (!ReadPlainFile(path, kMostRead, found)) {
            if (errno == ENOENT)
                continue;  // given back meanwhile
            if (errno == 0)
                errno = EINVAL;
            return Result::Unusable;  // no lock file of the program's: a folder, a link, unreadable
        }
        Holder holder;
        const bool named = ReadHolder(found, holder);
        // Left: its holder is a process of this computer that ended, or it is as old as the bound.
        const auto left = [&] {
            if (named && EndedHere(holder))
                return true;
            int64_t age = 0;
            return AgeOnShare(path, age) && age >= leftAfterSeconds;
        };
        if (!left())
            return Result::Held;

        // Broken under a second lock file, taken the same way: of two programs that find it left
        // only one breaks it, and only while it is still the one found left (another may have
        // broken it and taken it anew meanwhile). One a breaker left (it ended while breaking,
        // which takes an instant) goes once it is as old.
        const std::string brecher = path + kBreakMark;
        const int gebrochen = Create(brecher, content);
        if (gebrochen <= 0) {
            int64_t brecherAlter = 0;
            if (gebrochen == 0 && AgeOnShare(brecher, brecherAlter) && brecherAlter >= leftAfterSeconds)
                RemoveTempFile(brecher);
            return Result::Held;
        }
        std::string again;
        const bool unchanged = ReadPlainFile(path, kMostRead, again) && again == found && left();
        if (unchanged) {
            RemoveTempFile(path);
            qInfo("Lock file %s was left by %s (process %lld); it is taken over", path.c_str(),
                  named ? holder.computer.c_str() : "a program that named none",
                  static_cast<long long>(holder.process));
        }
        std::string mine;
        if (ReadPlainFile(brecher, kMostRead, mine) && mine == content)
            RemoveTempFile(brecher);
        if (!unchanged)
            return Result::Held;
    }
    return Result::Held;
}

void OwnedLockFile::Release()
{
    if (path_.empty())
        return;
    std::string found;
    if (ReadPlainFile(path_, kMostRead, found) && found == content_)
        RemoveTempFile(path_);
    path_.clear();
    content_.clear();
}

}  // namespace platform
