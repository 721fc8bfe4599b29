#include "platform/ShareClaim.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/Machine.h"
#include "platform/ShareClock.h"
#include "platform/WorkFolders.h"

namespace platform {

struct ShareClaim::State {
    std::mutex lock;
    std::condition_variable wake;
    std::string path;
    std::string bytes;  // the claim as written
    bool held = false;
    bool lost = false;
    bool stop = false;
    bool done = false;
};

namespace {

constexpr int kLimit = 60;
// What a claim file may hold at most; anything longer is no claim of ours.
constexpr std::size_t kMaxBytes = 2048;
// How long Release waits for a share that hangs.
constexpr auto kReleaseWait = std::chrono::seconds(3);

std::atomic<int> g_limit{0};

int LimitFromEnvironment()
{
    static const int limit = [] {
        const char* text = std::getenv("VELMORIN_CLAIM_SECONDS");
        const long n = text ? std::strtol(text, nullptr, 10) : 0;
        return n >= 3 && n <= 3600 ? static_cast<int>(n) : kLimit;
    }();
    return limit;
}

std::string RandomLetters(int count)
{
    static thread_local std::mt19937 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string letters;
    for (int i = 0; i < count; ++i)
        letters += kLetters[pick(random)];
    return letters;
}

// A line of the claim: no line break, no NUL, at most 259 characters.
std::string Line(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\0')
            c = '?';
    return text.substr(0, 259);
}

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            break;  // a last line without its end was cut off in the write
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A claim as found at its name.
struct Found {
    std::string bytes;
    int64_t written = 0;  // nanoseconds since 1970, as the share stamped the last write
    ShareClaim::Holder holder;
    std::string computerLine;  // as written
    bool parsed = false;
};

// Reads the claim at `path`; false when none stands there (or it is no plain file of our size).
bool ReadClaim(const std::string& path, Found& found)
{
    PlainFileFacts facts;
    if (!ReadPlainFile(path, kMaxBytes, found.bytes, facts))
        return false;
    found.written = facts.writeNanoseconds;
    const std::vector<std::string> lines = Lines(found.bytes);
    if (lines.size() >= 4) {
        // Written by whoever may write the folder: shown only as a short line of printable text.
        const auto shown = [](std::string text) {
            text = text.substr(0, 63);
            for (char& c : text)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    c = '?';
            return text;
        };
        found.computerLine = lines[0];
        found.holder.computer = shown(lines[0]);
        found.holder.program = shown(lines[1]);
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(lines[2].c_str(), &end, 10);
        found.parsed = errno == 0 && end && *end == '\0' && !lines[2].empty() && pid > 0;
        found.holder.pid = found.parsed ? pid : 0;
    }
    return true;
}

// The name the program was started by (code page 1252 has its letters: it is the program's own).
std::string ProgramName()
{
    return program_invocation_short_name ? std::string(program_invocation_short_name) : std::string();
}

// The claims this process holds now, by their bytes: one of its own it holds no more (its
// removal failed, a share that refused it for a while) is a leftover, not a claim.
struct HeldHere {
    std::mutex lock;
    std::multiset<std::string> claims;
};

HeldHere& Own()
{
    static HeldHere* own = new HeldHere;  // used by the holders' threads, which are never joined
    return *own;
}

void NoteHeld(const std::string& bytes, bool held)
{
    HeldHere& own = Own();
    const std::lock_guard<std::mutex> guard(own.lock);
    if (held)
        own.claims.insert(bytes);
    else if (const auto at = own.claims.find(bytes); at != own.claims.end())
        own.claims.erase(at);
}

bool IsHeldHere(const std::string& bytes)
{
    HeldHere& own = Own();
    const std::lock_guard<std::mutex> guard(own.lock);
    return own.claims.count(bytes) != 0;
}

bool ProcessRuns(const Found& found)
{
    const long pid = found.holder.pid;
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return IsHeldHere(found.bytes);
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the claim found is kept alive by its holder. A process id that runs is no proof on its
// own (the id may have been given anew since a restart of the computer): the age decides then.
bool Alive(const std::string& path, const Found& found, const std::string& computer)
{
    if (found.parsed && !computer.empty() && found.computerLine == Line(computer) && !ProcessRuns(found))
        return false;
    int64_t age = 0;
    if (!AgeOnShare(path, age))
        return true;  // gone meanwhile, or not to be judged: looked at again
    return age <= ShareClaim::LimitSeconds();
}

bool Rename(const std::string& from, const std::string& to)
{
    const BelowWorkFolder von(from);
    const BelowWorkFolder nach(to);
    return von.Ok() && nach.Ok() &&
           calls::Renameat(von.Folder(), von.Name(), nach.Folder(), nach.Name()) == 0;
}

// Moves the file set aside at `aside` back to `path`, as that very file (a claim just made there
// is written through its maker's descriptor, which follows the file), when nothing has the name;
// else it goes: the claim at the name now is the newer one.
void PutBack(const std::string& aside, const std::string& path)
{
    const BelowWorkFolder von(aside);
    const BelowWorkFolder nach(path);
    if (!von.Ok() || !nach.Ok() || RenameNoReplace(von.Folder(), von.Name(), nach.Folder(), nach.Name()) != 0)
        RemoveTempFile(aside);
}

// Takes the claim `found` at `path` over, as the only program that can: true when it is gone and
// the name free for a new claim.
bool TakeOver(const std::string& path, const Found& found)
{
    const std::string aside = path + kTempMark + RandomLetters(6);
    if (!Rename(path, aside))
        return false;  // another program took it first (or the share refused: it is in use)
    Found moved;
    if (ReadClaim(aside, moved) && moved.bytes == found.bytes && moved.written == found.written) {
        RemoveTempFile(aside);
        return true;
    }
    // Not the claim judged: its holder wrote it meanwhile, or another program made a new claim
    // between the look and the rename. It is put back under its name, as it was.
    PutBack(aside, path);
    return false;
}

// Takes what is no claim (a link, a pipe another account put at the name) away from the name, as
// only one program can: a claim another program made there in the meantime is put back.
void TakeAwayNoClaim(const std::string& path)
{
    const std::string aside = path + kTempMark + RandomLetters(6);
    if (!Rename(path, aside))
        return;
    struct stat at {};
    const BelowWorkFolder entry(aside);
    Found moved;
    if (entry.Ok() && entry.Stat(at, false) && S_ISREG(at.st_mode) && ReadClaim(aside, moved))
        PutBack(aside, path);
    else
        RemoveTempFile(aside);
}

enum class Kept { Yes, Lost, Unknown };

// Writes the claim `bytes` at `path` again, when it still is that claim.
Kept Rewrite(const std::string& path, const std::string& bytes)
{
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return Kept::Unknown;
    const int fd = at.Open(O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Kept::Lost : Kept::Unknown;
    std::string now(kMaxBytes + 1, '\0');
    const ssize_t n = ::pread(fd, now.data(), now.size(), 0);
    Kept kept = Kept::Unknown;
    if (n >= 0) {
        now.resize(static_cast<std::size_t>(n));
        if (now != bytes)
            kept = Kept::Lost;
        else if (calls::Pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                 calls::Fsync(fd) == 0)
            kept = Kept::Yes;
    }
    ::close(fd);
    return kept;
}

// Removes the claim `bytes` at `path` when it still is that claim.
void RemoveOwn(const std::string& path, const std::string& bytes)
{
    Found found;
    if (ReadClaim(path, found) && found.bytes == bytes)
        RemoveTempFile(path);
}

// The holder's thread: writes the claim again at every interval, and removes it at the end.
void Keep(std::shared_ptr<ShareClaim::State> state)
{
    std::unique_lock<std::mutex> guard(state->lock);
    while (!state->stop) {
        const auto interval = std::chrono::seconds(std::max(1, ShareClaim::LimitSeconds() / 6));
        if (state->wake.wait_for(guard, interval, [&] { return state->stop; }))
            break;
        const std::string path = state->path;
        const std::string bytes = state->bytes;
        guard.unlock();
        const Kept kept = Rewrite(path, bytes);
        guard.lock();
        if (kept == Kept::Lost) {
            state->lost = true;
            state->held = false;
        }
        if (state->lost)
            break;
    }
    if (state->held) {
        const std::string path = state->path;
        const std::string bytes = state->bytes;
        guard.unlock();
        RemoveOwn(path, bytes);
        guard.lock();
        state->held = false;
    }
    NoteHeld(state->bytes, false);
    state->done = true;
    state->wake.notify_all();
}

}  // namespace

ShareClaim::ShareClaim(std::string computer)
    : computer_(computer.empty() ? ComputerName() : std::move(computer))
{
}

ShareClaim::~ShareClaim()
{
    Release();
}

int ShareClaim::LimitSeconds()
{
    const int set = g_limit.load();
    return set > 0 ? set : LimitFromEnvironment();
}

void ShareClaim::SetLimitSeconds(int seconds)
{
    g_limit.store(seconds > 0 ? seconds : 0);
}

bool ShareClaim::LiveHolder(const std::string& path, Holder& holder, const std::string& computer)
{
    Found found;
    if (!ReadClaim(path, found) || !Alive(path, found, computer.empty() ? ComputerName() : computer))
        return false;
    holder = found.holder;
    return true;
}

ShareClaim::Result ShareClaim::Take(const std::string& path, const std::string& program, Holder* holder)
{
    Release();
    const std::string bytes = Line(computer_) + "\n" + Line(program.empty() ? ProgramName() : program) +
                              "\n" + std::to_string(::getpid()) + "\n" + RandomLetters(16) + "\n";
    const auto hold = [&] {
        path_ = path;
        state_ = std::make_shared<State>();
        state_->path = path;
        state_->bytes = bytes;
        state_->held = true;
        NoteHeld(bytes, true);
        std::thread(Keep, state_).detach();
        return Result::Taken;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = CreateNewFile(path, 0644);
        if (fd >= 0) {
            const bool ok =
                calls::Write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                calls::Fsync(fd) == 0;
            const int error = errno;
            ::close(fd);
            if (!ok) {
                RemoveTempFile(path);
                errno = error;
                return Result::Unusable;
            }
            // A taker that judged the claim before this one was made may have set it aside in
            // the meantime (and put it back): the claim is this program's only while its name
            // holds these bytes.
            Found made;
            if (!ReadClaim(path, made) || made.bytes != bytes) {
                RemoveOwn(path, bytes);
                continue;
            }
            return hold();
        }
        if (errno != EEXIST)
            return Result::Unusable;
        Found found;
        if (!ReadClaim(path, found)) {
            if (errno == ENOENT)
                continue;  // given up meanwhile
            // A link or anything else but a plain file that another account put at the name is
            // no claim: it goes (the entry itself, never what a link points at).
            struct stat at {};
            const BelowWorkFolder entry(path);
            if (entry.Ok() && entry.Stat(at, false) && !S_ISREG(at.st_mode) && !S_ISDIR(at.st_mode)) {
                TakeAwayNoClaim(path);
                continue;
            }
            return Result::Unusable;
        }
        // The claim made at an earlier attempt of this call, which a taker set aside and put back.
        if (found.bytes == bytes)
            return hold();
        if (Alive(path, found, computer_)) {
            if (holder)
                *holder = found.holder;
            return Result::Held;
        }
        TakeOver(path, found);
    }
    // Others took it in turn as fast as it was freed: one of them holds it.
    Found found;
    if (holder && ReadClaim(path, found))
        *holder = found.holder;
    errno = EEXIST;
    return Result::Held;
}

void ShareClaim::Release()
{
    if (!state_)
        return;
    std::shared_ptr<State> state = std::move(state_);
    path_.clear();
    std::unique_lock<std::mutex> guard(state->lock);
    state->stop = true;
    state->wake.notify_all();
    state->wake.wait_for(guard, kReleaseWait, [&] { return state->done; });
}

bool ShareClaim::Held() const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->held && !state_->lost;
}

bool ShareClaim::Lost() const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->lost;
}

bool ShareClaim::Refresh()
{
    if (!state_)
        return false;
    std::string path;
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (!state_->held || state_->lost)
            return false;
        path = state_->path;
        bytes = state_->bytes;
    }
    const Kept kept = Rewrite(path, bytes);
    std::lock_guard<std::mutex> guard(state_->lock);
    if (kept == Kept::Lost) {
        state_->lost = true;
        state_->held = false;
    }
    return !state_->lost;
}

}  // namespace platform
