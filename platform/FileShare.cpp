/*
 * Implements a buffered stream on a bare descriptor, with the sharing rules kept as byte locks on
 * it. Both ways of opening end in Adopt, which examines the file, registers the locks and only
 * then lets "w" empty it. Reads and writes share one logical position, pos_, beside a read cache
 * and a buffer of pending writes. Reading flushes the pending bytes first and writing drops the
 * cache, so the two are not filled together. Text translation sits on top of the raw reads and
 * ahead of the pending buffer.
 */
#include "platform/FileShare.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/FileFaults.h"
#include "platform/LockCalls.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

// The sharing locks lie far beyond any real file content, one byte per fact.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
// Offsets from kLockBase. RegisterOpen indexes its `wanted` array with them and ReleaseSlots
// unlocks four bytes from slot 0, so they must stay contiguous from 0.
enum Slot : int {
    kSlotReading = 0,
    kSlotWriting = 1,
    kSlotDenyingRead = 2,
    kSlotDenyingWrite = 3,
};

constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::size_t kLargestRefill = 1 << 20;

struct flock LockRecord(short type, int slot)
{
    // The zeroing matters: open-file-description lock calls demand an l_pid of 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + slot;
    lock.l_len = 1;
    return lock;
}

// Result of registering an open with the sharing locks.
enum class Sharing { Granted, Refused, Unsupported, Failed };

// A call that fails on the file (EIO and the like) is tried again a few times before its error
// stands.
bool TakeSlot(int fd, int slot)
{
    for (int failures = 0;;) {
        // A shared lock, so that several opens can hold one slot: two readers both hold slot 0.
        // Conflicts are found by RegisterOpen's checks, not by this call.
        struct flock lock = LockRecord(F_RDLCK, slot);
        if (OfdLockCall(fd, F_OFD_SETLK, lock) == 0)
            return true;
        // An interrupted call repeats at once and is not counted. An error LockCallFailed does not
        // accept ends the loop immediately, the others on the fourth failure, after three pauses.
        if (errno != EINTR && (!LockCallFailed(errno) || ++failures > 3))
            return false;
        if (errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Unlocks the four slot bytes in one call; unlocking a byte that is not held is no error, so a
// half-finished registration can be undone this way too.
void ReleaseSlots(int fd)
{
    struct flock lock = LockRecord(F_UNLCK, 0);
    lock.l_len = 4;
    OfdLockCall(fd, F_OFD_SETLK, lock);
}

// True when an open other than this one holds the slot (or when that cannot be told).
bool OthersHold(int fd, int slot)
{
    // Asks whether a write lock would fit, without placing it. This open's own locks never stand
    // in its way, so only another holder's shows up; with none, the kernel sets l_type to F_UNLCK.
    struct flock lock = LockRecord(F_WRLCK, slot);
    if (OfdLockCall(fd, F_OFD_GETLK, lock) != 0)
        return true;
    return lock.l_type != F_UNLCK;
}

// Serialises the register-and-check step of concurrent opens of one file. Without the guard
// (another program holding a whole-file lock for long) the step is still safe: two racing
// opens may then both be refused, never both granted against the rules.
class OpenGuard {
public:
    explicit OpenGuard(int fd) : fd_(fd)
    {
        // Waits about half a second at most: 500 attempts with 1 ms between them. An error other
        // than contention or interruption gives up at once, with held_ false.
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (FlockCall(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~OpenGuard()
    {
        // The lock belongs to the open file description, which lives on in the stream; without
        // this, later opens would wait for the guard until the stream closes.
        if (held_)
            FlockCall(fd_, LOCK_UN);
    }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;

private:
    int fd_;
    bool held_ = false;
};

// Takes this open's own slots first and looks for conflicting ones afterwards, so that of two
// racing opens at least one sees the other. Reading with kDenyWrite, for example, takes slots 0
// and 3, then checks slot 2 (someone denies reading) and slot 1 (someone writes).
Sharing RegisterOpen(int fd, bool reads, bool writes, int share)
{
    const bool denyRead = share == kDenyReadWrite || share == kDenyRead;
    const bool denyWrite = share == kDenyReadWrite || share == kDenyWrite;

    OpenGuard guard(fd);
    const bool wanted[4] = {reads, writes, denyRead, denyWrite};
    for (int slot = 0; slot < 4; ++slot) {
        if (wanted[slot] && !TakeSlot(fd, slot)) {
            // Kept before ReleaseSlots, whose lock call may overwrite errno.
            const int error = errno;
            ReleaseSlots(fd);
            // A file system without these locks, or a descriptor that cannot carry them:
            // nothing to coordinate with.
            if (LocksUnavailable(error) || error == EBADF)
                return Sharing::Unsupported;
            // A lock call that keeps failing on the file: no open, the error says why.
            if (LockCallFailed(error)) {
                errno = error;
                return Sharing::Failed;
            }
            return Sharing::Refused;
        }
    }
    const bool conflict =
        (reads && OthersHold(fd, kSlotDenyingRead)) || (writes && OthersHold(fd, kSlotDenyingWrite)) ||
        (denyRead && OthersHold(fd, kSlotReading)) || (denyWrite && OthersHold(fd, kSlotWriting));
    if (conflict) {
        ReleaseSlots(fd);
        return Sharing::Refused;
    }
    return Sharing::Granted;
}

// All fields stay 0 when the conversion fails. tm_year counts from 1900 and tm_mon from 0, so 124
// and 0 become 2024 and 1.
FileTime LocalFileTime(int64_t seconds)
{
    FileTime result;
    const time_t value = static_cast<time_t>(seconds);
    struct tm local {};
    if (!localtime_r(&value, &local))
        return result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

// Serves a name below a folder as well as an open descriptor, which SharedFile::Info passes with
// an empty path.
bool InfoFromStatx(int dirFd, const char* path, int flags, FileInfo& info)
{
    struct statx sx {};
    if (statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info.size = static_cast<int64_t>(sx.stx_size);
    info.isFolder = S_ISDIR(sx.stx_mode);
    info.readOnly = (sx.stx_mode & S_IWUSR) == 0;
    info.modified = LocalFileTime(sx.stx_mtime.tv_sec);
    // The mask bit tells whether the file system supplied a birth time; unchecked, a missing one
    // would show as 1970.
    info.created = (sx.stx_mask & STATX_BTIME) ? LocalFileTime(sx.stx_btime.tv_sec) : info.modified;
    return true;
}

// Reads at an explicit offset, so the descriptor's own offset plays no part and pos_ alone
// decides. May give fewer bytes than asked for; 0 is the end of the file.
ssize_t ReadAt(int fd, void* buffer, std::size_t count, int64_t offset)
{
    ssize_t n;
    do {
        n = calls::Pread(fd, buffer, count, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

bool ReadFileInfo(const std::string& path, FileInfo& info)
{
    if (path.empty())
        return false;
    const BelowWorkFolder at(path);
    // In a guarded lookup a link as the last component is described itself instead of being
    // followed.
    return at.Ok() && InfoFromStatx(at.Folder(), at.Name(), at.Guarded() ? AT_SYMLINK_NOFOLLOW : 0, info);
}

std::unique_ptr<SharedFile> SharedFile::Open(const std::string& path, const std::string& mode, int share)
{
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const char kind = mode[0];
    const bool plus = mode.find('+') != std::string::npos;
    const bool reads = kind == 'r' || plus;
    const bool writes = kind != 'r' || plus;

    // O_TRUNC is left out on purpose for "w": emptying here would hit a file whose sharing rules
    // then refuse the open.
    int flags = O_CLOEXEC | O_NOCTTY;
    if (kind != 'r')
        flags |= O_CREAT;
    if (kind == 'a')
        flags |= O_APPEND;

    // A write-only stream still opens the descriptor for reading when it can, so that it can
    // carry the sharing locks; the stream itself refuses to read.
    int fd = -1;
    // Below a work folder (platform/WorkFolders.h) no link is followed at any component, for a
    // read either.
    const BelowWorkFolder at(path);
    if (writes) {
        // A file written is never reached through a link: the folders may be shared with other
        // accounts, and a link put at a name there would carry the write into a file of the
        // user's elsewhere. Such an open fails (ELOOP).
        flags |= O_NOFOLLOW;
        do {
            fd = at.Open(flags | O_RDWR, 0666);
        } while (fd < 0 && errno == EINTR);
        // Covers a file the user may write but not read. A write-only descriptor cannot carry read
        // locks, so RegisterOpen then meets EBADF and the open goes ahead without sharing.
        if (fd < 0 && !reads && errno == EACCES) {
            do {
                fd = at.Open(flags | O_WRONLY, 0666);
            } while (fd < 0 && errno == EINTR);
        }
    } else {
        do {
            fd = at.Open(flags | O_RDONLY, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        return nullptr;
    return Adopt(fd, path, mode, share);
}

std::unique_ptr<SharedFile> SharedFile::OpenDescriptor(int descriptor, const std::string& path,
                                                       const std::string& mode, int share)
{
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') || descriptor < 0) {
        errno = EINVAL;
        return nullptr;
    }
    // An open of its own of the very file `descriptor` stands for (not a duplicate, whose locks
    // would be the caller's), reached through the descriptor, never through a name.
    const bool writes = mode[0] != 'r' || mode.find('+') != std::string::npos;
    // Without O_CREAT, as the file exists already. Even a plain "w" asks for O_RDWR, because the
    // sharing locks need a readable descriptor.
    const int fd = ReopenDescriptor(
        descriptor, (writes ? O_RDWR : O_RDONLY) | (mode[0] == 'a' ? O_APPEND : 0) | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    return Adopt(fd, path, mode, share);
}

// Owns `fd` from the first line on: a failure closes it through `refuse` or, once the stream
// object exists, through its destructor.
std::unique_ptr<SharedFile> SharedFile::Adopt(int fd, const std::string& path, const std::string& mode,
                                              int share)
{
    const char kind = mode[0];
    const bool plus = mode.find('+') != std::string::npos;
    const bool reads = kind == 'r' || plus;
    const bool writes = kind != 'r' || plus;

    // Closes before setting errno, since close may change it.
    auto refuse = [fd](int error) -> std::unique_ptr<SharedFile> {
        close(fd);
        errno = error;
        return nullptr;
    };

    struct stat st {};
    if (fstat(fd, &st) != 0)
        return refuse(errno);
    if (S_ISDIR(st.st_mode))
        return refuse(EISDIR);
    if (writes && (st.st_mode & S_IWUSR) == 0)
        return refuse(EACCES);

    switch (RegisterOpen(fd, reads, writes, share)) {
        case Sharing::Refused:
            return refuse(EACCES);
        case Sharing::Failed: {
            const int error = errno;
            ReportLockFailure(path, error);
            return refuse(error);
        }
        case Sharing::Granted:
        case Sharing::Unsupported:
            break;
    }

    if (kind == 'w' && calls::Ftruncate(fd, 0) != 0)
        return refuse(errno);

    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SharedFile> file(new SharedFile);
    file->fd_ = fd;
    file->path_ = path;
    file->mode_ = mode;
    file->text_ = mode.find('b') == std::string::npos;
    file->append_ = kind == 'a';
    file->canRead_ = reads;
    file->canWrite_ = writes;

    // The size test keeps the offset from going below 0. In a file of 10 bytes the byte at offset
    // 9 is looked at, and a Ctrl-Z there cuts the file to 9.
    if (file->append_ && file->text_ && reads && st.st_size > 0) {
        unsigned char last = 0;
        if (ReadAt(fd, &last, 1, st.st_size - 1) == 1 && last == kCtrlZ &&
            calls::Ftruncate(fd, st.st_size - 1) != 0)
            return nullptr;  // the destructor closes the descriptor
    }
    return file;
}

// The result of Close is lost here; a caller that must know whether the last writes arrived calls
// Close itself.
SharedFile::~SharedFile()
{
    Close();
}

void SharedFile::SetBufferSize(std::size_t bytes)
{
    bufferSize_ = std::max<std::size_t>(bytes, 1);
}

// pos_ stays. An empty cache makes every "is pos_ cached" test fail, so the next read goes to the
// file.
void SharedFile::DropReadCache()
{
    readCache_.clear();
    readStart_ = 0;
}

int SharedFile::FlushWrites()
{
    if (pending_.empty())
        return 0;
    std::size_t done = 0;
    // A write may take only part of the bytes; the loop goes on from there.
    while (done < pending_.size()) {
        ssize_t n;
        // Appending leaves the place to O_APPEND, so bytes land at the end even if another open
        // has lengthened the file. Otherwise the offset is explicit.
        if (append_)
            n = calls::Write(fd_, pending_.data() + done, pending_.size() - done);
        else
            n = calls::Pwrite(fd_, pending_.data() + done, pending_.size() - done,
                              static_cast<off_t>(pendingStart_ + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, or the loop might never end. The unwritten rest is
        // dropped, so a later flush or Close does not try it again.
        if (n <= 0) {
            error_ = true;
            pending_.clear();
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
    if (append_) {
        // Asked of the file, not computed, because others may have appended as well.
        const off_t end = lseek(fd_, 0, SEEK_END);
        if (end >= 0)
            pos_ = end;
    }
    return 0;
}

// Replaces the cache with bytes from pos_ on. Gives false at the end of the file and on failure;
// only a failure sets error_, and eof_ is left to the callers.
bool SharedFile::Refill(std::size_t wanted)
{
    DropReadCache();
    wanted = std::clamp<std::size_t>(wanted, std::max<std::size_t>(bufferSize_, 1), kLargestRefill);
    readCache_.resize(wanted);
    const ssize_t n = ReadAt(fd_, readCache_.data(), wanted, pos_);
    if (n <= 0) {
        if (n < 0)
            error_ = true;
        DropReadCache();
        return false;
    }
    // Shrunk to what arrived, as the cache's size marks where its valid bytes end.
    readCache_.resize(static_cast<std::size_t>(n));
    readStart_ = pos_;
    return true;
}

// Looks without moving pos_ or setting eof_. ReadText relies on that: for a CR that is the file's
// last byte the peek gives -1, and the CR is still delivered.
int SharedFile::RawPeek()
{
    const bool cached = pos_ >= readStart_ && pos_ < readStart_ + static_cast<int64_t>(readCache_.size());
    if (!cached && !Refill(bufferSize_))
        return -1;
    return readCache_[static_cast<std::size_t>(pos_ - readStart_)];
}

int SharedFile::RawGet()
{
    const int c = RawPeek();
    if (c < 0) {
        if (!error_)
            eof_ = true;
        return -1;
    }
    ++pos_;
    return c;
}

// Loops until `count` is met, so a short result means the end or a failure. A read that stops
// exactly at the last byte leaves eof_ unset; the next one sets it.
std::size_t SharedFile::RawRead(unsigned char* out, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const int64_t cacheEnd = readStart_ + static_cast<int64_t>(readCache_.size());
        if (pos_ >= readStart_ && pos_ < cacheEnd) {
            const std::size_t take =
                std::min<std::size_t>(count - got, static_cast<std::size_t>(cacheEnd - pos_));
            std::copy_n(readCache_.data() + (pos_ - readStart_), take, out + got);
            got += take;
            pos_ += static_cast<int64_t>(take);
            continue;
        }
        const std::size_t rest = count - got;
        // A rest at least as large as the buffer goes straight to the caller. With a 4096-byte
        // buffer and 1000 bytes cached, a request for 10000 copies 1000 and asks the file for 9000
        // directly.
        if (rest >= bufferSize_) {
            const ssize_t n = ReadAt(fd_, out + got, rest, pos_);
            if (n < 0) {
                error_ = true;
                break;
            }
            if (n == 0) {
                eof_ = true;
                break;
            }
            got += static_cast<std::size_t>(n);
            pos_ += n;
            continue;
        }
        if (!Refill(bufferSize_)) {
            if (!error_)
                eof_ = true;
            break;
        }
    }
    return got;
}

std::size_t SharedFile::ReadText(unsigned char* out, std::size_t count)
{
    // Read ahead as much as the caller asks for at once, not byte by byte through a small
    // stream buffer.
    const bool cached = pos_ >= readStart_ && pos_ < readStart_ + static_cast<int64_t>(readCache_.size());
    // The extra byte lets the look past a final CR stay within the cache. The result may be
    // ignored: RawGet tries again and sets the indicators.
    if (!cached && count > bufferSize_)
        Refill(count + 1);
    std::size_t got = 0;
    while (got < count) {
        int c = RawGet();
        if (c < 0)
            break;
        // Not delivered; further reads meet it again and return 0 until the position is moved.
        if (c == kCtrlZ) {
            --pos_;  // the stream stays on the Ctrl-Z
            eof_ = true;
            break;
        }
        // Two file bytes become one: "A", CR, LF read with a count of 2 gives "A", LF and moves
        // pos_ by 3, so Tell still counts file bytes.
        if (c == '\r' && RawPeek() == '\n') {
            RawGet();
            c = '\n';
        }
        out[got++] = static_cast<unsigned char>(c);
    }
    return got;
}

std::size_t SharedFile::Read(void* buffer, std::size_t count)
{
    if (fd_ < 0 || count == 0)
        return 0;
    if (!canRead_) {
        error_ = true;
        return 0;
    }
    // Bytes still pending would otherwise be missing from what is read. After an append this also
    // moves pos_ to the end of the file.
    if (FlushWrites() != 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    return text_ ? ReadText(out, count) : RawRead(out, count);
}

std::size_t SharedFile::Write(const void* data, std::size_t count)
{
    if (fd_ < 0 || count == 0)
        return 0;
    if (!canWrite_) {
        error_ = true;
        return 0;
    }
    DropReadCache();
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> translated;
    // Each LF gains a CR whatever precedes it: "a", LF, "b" is stored as 4 bytes while the result
    // is still 3, and a CR LF passed in becomes CR CR LF.
    if (text_) {
        translated.reserve(count + count / 16 + 1);
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n')
                translated.push_back('\r');
            translated.push_back(bytes[i]);
        }
        bytes = translated.data();
    }
    const std::size_t size = text_ ? translated.size() : count;
    // pending_ has a single start offset and so must be one unbroken run: with 20 bytes pending
    // from offset 100, only a write at 120 may join them. An append leaves pos_ alone until the
    // flush.
    if (!append_) {
        if (!pending_.empty() && pendingStart_ + static_cast<int64_t>(pending_.size()) != pos_ &&
            FlushWrites() != 0)
            return 0;
        if (pending_.empty())
            pendingStart_ = pos_;
        pos_ += static_cast<int64_t>(size);
    }
    pending_.insert(pending_.end(), bytes, bytes + size);
    if (pending_.size() >= bufferSize_ && FlushWrites() != 0)
        return 0;
    return count;
}

// A target beyond the end is allowed, and SEEK_END with -10 in a file of 100 bytes gives 90.
// Pending writes go out before the target is checked, so a refused seek has flushed them but
// leaves pos_ as it was.
int SharedFile::Seek(int64_t offset, int origin)
{
    if (fd_ < 0)
        return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = Tell();
    } else if (origin == SEEK_END) {
        base = Length();
    } else if (origin != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    if (FlushWrites() != 0 || base < 0)
        return -1;
    DropReadCache();
    if (base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    pos_ = base + offset;
    eof_ = false;
    return 0;
}

int64_t SharedFile::Tell()
{
    if (fd_ < 0)
        return -1;
    // pos_ lags behind while appended bytes wait, so the place is worked out: 100 bytes in the
    // file and 20 pending give 120, without a flush.
    if (append_ && !pending_.empty()) {
        struct stat st {};
        if (fstat(fd_, &st) != 0)
            return -1;
        return static_cast<int64_t>(st.st_size) + static_cast<int64_t>(pending_.size());
    }
    return pos_;
}

int SharedFile::Flush()
{
    if (fd_ < 0)
        return -1;
    return FlushWrites();
}

// A failed sync shows only in the result; it does not set the error indicator.
int SharedFile::Commit()
{
    if (Flush() != 0)
        return -1;
    return calls::Fsync(fd_) == 0 ? 0 : -1;
}

int SharedFile::SetLength(int64_t length)
{
    // Flushed first, as pending bytes written after a cut could lengthen the file again. pos_ is
    // not moved.
    if (fd_ < 0 || length < 0 || FlushWrites() != 0)
        return -1;
    DropReadCache();
    return calls::Ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : -1;
}

// Flushes so that the file's own size counts everything; it may therefore write, and a failed
// write gives -1.
int64_t SharedFile::Length()
{
    if (fd_ < 0 || FlushWrites() != 0)
        return -1;
    struct stat st {};
    if (fstat(fd_, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool SharedFile::Info(FileInfo& info)
{
    if (fd_ < 0 || FlushWrites() != 0)
        return false;
    // The empty path with AT_EMPTY_PATH describes the descriptor itself, whatever its name leads
    // to by now.
    return InfoFromStatx(fd_, "", AT_EMPTY_PATH, info);
}

int SharedFile::Close()
{
    if (fd_ < 0)
        return 0;
    // The flush needs the open descriptor, so it comes first; the close follows even when it
    // fails.
    int result = FlushWrites();
    if (close(fd_) != 0)
        result = -1;
    // Cleared even after a failed close: Linux has released the number anyway, and a second close
    // could hit a file opened since.
    fd_ = -1;
    DropReadCache();
    pending_.clear();
    return result;
}

}  // namespace platform
