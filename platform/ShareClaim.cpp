#include "platform/ShareClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/EntryAside.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/HolderIdentity.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"
#include "platform/WorkFolders.h"

namespace platform {

struct ShareClaim::State {
    std::mutex lock;
    std::condition_variable wake;
    // One write of the claim at a time (the thread's and Refresh's), apart from `lock`, which a
    // share that hangs in a write must not hold up.
    std::mutex writing;
    std::string path;
    std::string token;  // this claim's own, as written in it
    std::string lines;  // the claim's lines before its count of renewals
    uint64_t renewals = 0;
    bool held = false;
    bool lost = false;
    bool stop = false;
    bool leave = false;  // stopped without removing the claim (Leave)
    bool done = false;
};

namespace {

constexpr int kLimit = 60;
// What a claim file may hold at most; anything longer is no claim of ours.
constexpr std::size_t kMaxBytes = 2048;
// How long Release waits for a share that hangs.
constexpr auto kReleaseWait = std::chrono::seconds(3);
// What stands between a claim's name and the letters of the name a taker moves a stale claim to.
// Not a temporary file's name: it stays until a claim made at the name names what it held.
constexpr char kTakenMark[] = ".taken-";
// The most of them read at one look: only an account that may write what the claim guards can put
// more there (what any other account puts there is not read at all).
constexpr std::size_t kMaxTakenRead = 64;
// The most of another account's names beside the claim set aside at one Take; the rest go at the
// next ones (none of them is read meanwhile, so none hides a claim taken over).
constexpr std::size_t kMaxTakenSetAside = 8;
// The count line that ends every claim.
constexpr std::size_t kCountBytes = 13;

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

// The claim's bytes at its `renewals`th write: its lines, then the count, which changes the claim
// at every write (a share whose times are coarse still shows it renewed).
std::string ClaimBytes(const std::string& lines, uint64_t renewals)
{
    char count[24];
    std::snprintf(count, sizeof count, "%012llu\n",
                  static_cast<unsigned long long>(renewals % 1000000000000ULL));
    return lines + count;
}

// A claim as found at its name.
struct Found {
    std::string bytes;
    int64_t written = 0;  // nanoseconds since 1970, as the share stamped the last write
    ShareClaim::Holder holder;
    std::string token;  // the claim's own ("" when it names none)
    HolderIdentity identity;
    bool identified = false;             // `identity` read from it
    std::vector<std::string> unsettled;  // its line "unsettled" (tokens of hex digits)
};

// A token as a claim writes it: hex digits, no more than a claim's own has.
bool TokenShape(const std::string& token)
{
    if (token.empty() || token.size() > 64)
        return false;
    for (const char c : token)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The line "unsettled <token> ..." of a claim whose other lines are `head`, naming `tokens` (of hex
// digits, each once, never the claim's own `own`): the claim `kept` that its taking took over in
// any case, every other one only while its holder left something to settle (`unsettled`); "" when none
// is left to name. No count bounds it, so that a chain of takers of any length names every claim
// whose journal is not settled; only a line that would make the claim longer than a claim file
// may be leaves the rest out, and says so in the log.
std::string UnsettledLine(const std::vector<std::string>& tokens, const std::string& own,
                          const std::string& kept, const std::function<bool(const std::string&)>& unsettled,
                          const std::string& head)
{
    static constexpr char kWord[] = "unsettled ";
    const std::size_t room = kMaxBytes - std::min(kMaxBytes, head.size() + kCountBytes);
    std::string line;
    std::size_t leftOut = 0;
    for (const std::string& token : tokens) {
        if (!TokenShape(token) || token == own ||
            (" " + line + " ").find(" " + token + " ") != std::string::npos)
            continue;
        if (token != kept && unsettled && !unsettled(token))
            continue;  // its holder left nothing to settle
        if (sizeof kWord - 1 + line.size() + 1 + token.size() + 1 > room) {
            ++leftOut;
            continue;
        }
        line += (line.empty() ? "" : " ") + token;
    }
    if (leftOut > 0)
        qWarning(
            "A writer claim cannot name %zu more claims whose journals it took over: it would grow "
            "past what a claim may hold",
            leftOut);
    return line.empty() ? std::string() : kWord + line + "\n";
}

// The claims whose journals a taker of `previous` takes over: that claim's and those it named.
std::vector<std::string> Inherited(const ShareClaim::Previous& previous)
{
    std::vector<std::string> tokens;
    if (!previous.token.empty())
        tokens.push_back(previous.token);
    tokens.insert(tokens.end(), previous.unsettled.begin(), previous.unsettled.end());
    return tokens;
}

// Reads the claim at `path`; false when none stands there (or it is no plain file of our size,
// or one this program may not read: errno).
bool ReadClaim(const std::string& path, Found& found)
{
    PlainFileFacts facts;
    if (!ReadPlainFile(path, kMaxBytes, found.bytes, facts)) {
        if (errno == 0)
            errno = EFBIG;  // a plain file longer than any claim
        return false;
    }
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
        found.holder.computer = shown(lines[0]);
        found.holder.program = shown(lines[1]);
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(lines[2].c_str(), &end, 10);
        const bool number = errno == 0 && end && *end == '\0' && !lines[2].empty() && pid > 0;
        found.holder.pid = number ? pid : 0;
        found.token = lines[3];
    }
    // The holder's identity (a claim of an earlier version names none).
    found.identified = lines.size() >= 5 && ParseHolderLine(lines[4], found.identity);
    // The claims whose journals its holder took over unsettled, before the count.
    if (lines.size() >= 7 && lines[5].rfind("unsettled ", 0) == 0) {
        std::size_t start = 10;
        while (start < lines[5].size()) {
            std::size_t end = lines[5].find(' ', start);
            if (end == std::string::npos)
                end = lines[5].size();
            const std::string token = lines[5].substr(start, end - start);
            if (TokenShape(token))
                found.unsettled.push_back(token);
            start = end + 1;
        }
    }
    return true;
}

// The name the program was started by (code page 1252 has its letters: it is the program's own).
std::string ProgramName()
{
    return program_invocation_short_name ? std::string(program_invocation_short_name) : std::string();
}

// The claims this process holds now, by their tokens: one of its own it holds no more (its
// removal failed, a share that refused it for a while) is a leftover, not a claim.
struct HeldHere {
    std::mutex lock;
    std::set<std::string> tokens;
};

HeldHere& Own()
{
    static HeldHere* own = new HeldHere;  // used by the holders' threads, which are never joined
    return *own;
}

void NoteHeld(const std::string& token, bool held)
{
    HeldHere& own = Own();
    const std::lock_guard<std::mutex> guard(own.lock);
    if (held)
        own.tokens.insert(token);
    else
        own.tokens.erase(token);
}

bool IsHeldHere(const std::string& token)
{
    HeldHere& own = Own();
    const std::lock_guard<std::mutex> guard(own.lock);
    return !token.empty() && own.tokens.count(token) != 0;
}

// Whether the claim found is kept alive by its holder: one of this process while an object of it
// holds it; any other while it is seen renewed (platform/RenewalWatch.h), and not once this boot
// shows its process ended. A process that runs is no proof on its own: the line naming it may
// have been copied, or its holder hangs.
bool Alive(const std::string& path, const Found& found)
{
    if (found.identified) {
        const HolderState state = StateOf(found.identity);
        if (state == HolderState::Self)
            return IsHeldHere(found.token);
        if (state == HolderState::Ended)
            return false;
    }
    return WatchRenewal(path, ShareClaim::LimitSeconds()) != Renewal::Stale;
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
// the name free for a new claim. The claim taken over stays beside the name (TakenAside) until a
// claim made at the name names it: a taker that stops before it made its own leaves it to whoever
// makes a claim there next, so that the journals it names are never left to nobody.
bool TakeOver(const std::string& path, const Found& found, ShareClaim::Previous& previous,
              std::vector<std::string>& moved)
{
    const std::string aside = path + kTakenMark + RandomLetters(6);
    if (!Rename(path, aside))
        return false;  // another program took it first (or the share refused: it is in use)
    ForgetRenewal(path);
    Found there;
    if (ReadClaim(aside, there) && there.bytes == found.bytes && there.written == found.written) {
        previous = {found.token, found.holder, found.unsettled,
                    found.identified && StateOf(found.identity) == HolderState::Ended};
        moved.push_back(aside);
        return true;
    }
    // Not the claim judged: its holder wrote it meanwhile, or another program made a new claim
    // between the look and the rename. It is put back under its name, as it was.
    PutBack(aside, path);
    return false;
}

// The claims taken over and moved beside `path` whose takers have not made their own claim there
// yet (or stopped before it named them): by their names. Every name of that form is looked at,
// however many stand there. One whose owner could not write each of the files `guard` names is
// no claim their holder made, whoever planted it: it is never read, and where `told` is given it
// is set aside (at most kMaxTakenSetAside at one call; the rest at the next) and said in words
// there, as facts in `facts`, and how many wait for a later call in `later`. Of the others the first
// kMaxTakenRead by name are read: only an account that may write those files can put more there.
std::vector<std::pair<std::string, Found>> TakenAside(const std::string& path, const ShareClaim::Guard& guard,
                                                      std::string* told,
                                                      std::vector<ShareClaim::Aside>* facts = nullptr,
                                                      std::size_t* later = nullptr)
{
    std::vector<std::pair<std::string, Found>> taken;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTakenMark;
    // The files guarded as they stand now: what stands beside the claim is judged by them.
    std::vector<struct stat> guarded;
    for (const std::string& file : guard.files) {
        struct stat info {};
        if (BelowWorkFolder(file).Stat(info, false) && S_ISREG(info.st_mode))
            guarded.push_back(info);
    }
    const BelowWorkFolder at(folder + "/");
    const int fd = at.Ok() ? at.Open(O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (fd >= 0 && !dir)
        ::close(fd);
    if (!dir)
        return taken;
    std::vector<std::string> believed;
    std::vector<std::pair<std::string, struct stat>> planted;
    std::size_t plantedCount = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool own = std::all_of(guarded.begin(), guarded.end(), [&info](const struct stat& file) {
            return AccountCouldWrite(info.st_uid, info.st_gid, file);
        });
        if (own) {
            if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kMaxBytes)
                believed.push_back(name);
        } else if (++plantedCount <= kMaxTakenSetAside) {
            planted.emplace_back(name, info);
        }
    }
    ::closedir(dir);
    std::sort(believed.begin(), believed.end());
    if (believed.size() > kMaxTakenRead)
        believed.resize(kMaxTakenRead);
    for (const std::string& name : believed) {
        Found found;
        const std::string aside = folder + "/" + name;
        if (ReadClaim(aside, found) && TokenShape(found.token))
            taken.emplace_back(aside, found);
    }
    if (!told)
        return taken;
    std::string words;
    for (const auto& [name, info] : planted) {
        std::string left;
        if (!SetEntryAside(folder + "/" + name, info, left))
            continue;
        words += (words.empty() ? "" : "; ") + EntryInWords(info, false) + " of the account \"" +
                 OwnerInWords(info) + "\" (" + name + "), " + (left.empty() ? "removed" : "kept as " + left);
        if (facts)
            facts->push_back({info, false, name, left});
        qWarning(
            "%s stood beside the writer claim %s, of an account that may not write what it guards: "
            "it was not believed, and set aside (%s)",
            name.c_str(), path.c_str(), left.empty() ? "removed" : left.c_str());
    }
    if (!words.empty() && plantedCount > planted.size()) {
        words +=
            "; and " + std::to_string(plantedCount - planted.size()) + " more, set aside at the next takings";
        if (later)
            *later = plantedCount - planted.size();
    }
    *told = words;
    return taken;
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

// What stands at the name when no claim can be read there.
enum class AtName {
    Gone,     // nothing (given up meanwhile)
    NoClaim,  // a link, a pipe, a device or a socket
    Odd,      // a folder, a file longer than a claim, a file this program may not read
    Failed,   // not to be looked at (errno)
};

AtName LookAtName(const std::string& path, int readError, struct stat& at)
{
    const BelowWorkFolder entry(path);
    if (!entry.Ok())
        return AtName::Failed;
    if (!entry.Stat(at, false))
        return errno == ENOENT ? AtName::Gone : AtName::Failed;
    if (S_ISDIR(at.st_mode))
        return AtName::Odd;
    if (!S_ISREG(at.st_mode))
        return AtName::NoClaim;
    if (static_cast<std::size_t>(at.st_size) > kMaxBytes || readError == EACCES || readError == EPERM)
        return AtName::Odd;
    errno = readError;
    return AtName::Failed;
}

enum class Kept { Yes, Lost, Unknown };

// Writes the claim of `state` at its name again, with its count one up, when the file there still
// is that claim: read and written through one descriptor, so that a claim another program made at
// the name meanwhile is never written over (a claim a taker set aside meanwhile is written where it
// is: the taker then finds it renewed and puts it back).
Kept Rewrite(ShareClaim::State& state)
{
    const std::lock_guard<std::mutex> writing(state.writing);
    std::string path;
    std::string token;
    std::string bytes;
    uint64_t renewals = 0;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        path = state.path;
        token = state.token;
        renewals = state.renewals + 1;
        bytes = ClaimBytes(state.lines, renewals);
    }
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return Kept::Unknown;
    const int fd = at.Open(O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == EISDIR || errno == ELOOP || errno == ENXIO ? Kept::Lost
                                                                                      : Kept::Unknown;
    std::string now(kMaxBytes + 1, '\0');
    const ssize_t n = ::pread(fd, now.data(), now.size(), 0);
    Kept kept = Kept::Unknown;
    if (n >= 0) {
        now.resize(static_cast<std::size_t>(n));
        const std::vector<std::string> lines = Lines(now);
        if (lines.size() < 4 || lines[3] != token) {
            kept = Kept::Lost;
        } else if (calls::Pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                   (now.size() <= bytes.size() ||
                    calls::Ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) &&
                   calls::Fsync(fd) == 0) {
            kept = Kept::Yes;
        }
    }
    ::close(fd);
    if (kept == Kept::Yes) {
        const std::lock_guard<std::mutex> guard(state.lock);
        state.renewals = renewals;
    }
    return kept;
}

// Removes the claim at `path` while it is still the one of `token`. Another computer that reads the
// claim right now holds it open for that moment, and a share removes no file a client holds open
// (smbnetfs answers EBUSY; so it may to this program's own read just before, whose close reaches
// the server a moment later): the removal is tried again a few times within about half a second.
void RemoveOwn(const std::string& path, const std::string& token)
{
    for (int versuch = 1;; ++versuch) {
        Found found;
        if (!ReadClaim(path, found) || found.token != token)
            return;
        if (RemoveTempFile(path) || errno != EBUSY || versuch == 5)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(16 << versuch));
    }
}

void MarkLost(ShareClaim::State& state)
{
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.held) {
        state.lost = true;
        state.held = false;
    }
}

// The holder's thread: writes the claim again at every interval, and removes it at the end.
void Keep(std::shared_ptr<ShareClaim::State> state)
{
    std::unique_lock<std::mutex> guard(state->lock);
    while (!state->stop && !state->lost) {
        const auto interval = std::chrono::seconds(std::max(1, ShareClaim::LimitSeconds() / 6));
        if (state->wake.wait_for(guard, interval, [&] { return state->stop; }))
            break;
        if (state->lost)
            break;
        guard.unlock();
        const Kept kept = Rewrite(*state);
        if (kept == Kept::Lost)
            MarkLost(*state);
        guard.lock();
    }
    if (state->held && !state->leave) {
        const std::string path = state->path;
        const std::string token = state->token;
        guard.unlock();
        RemoveOwn(path, token);
        guard.lock();
    }
    state->held = false;
    NoteHeld(state->token, false);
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
    (void)computer;  // the computer's name only shows; who holds is told by the claim's identity
    Found found;
    if (!ReadClaim(path, found) || !Alive(path, found))
        return false;
    holder = found.holder;
    return true;
}

ShareClaim::Result ShareClaim::Take(const std::string& path, const std::string& program, Holder* holder,
                                    Guard guard)
{
    Release();
    guard_ = std::move(guard);
    setAside_.clear();
    plantedAside_.clear();
    setAsideFacts_.clear();
    plantedAsideFacts_.clear();
    plantedAsideLater_ = 0;
    tookOver_ = false;
    bool tookOver = false;
    takenOver_ = {};
    // The claim taken over by this call, kept only when the claim made next is this one's.
    Previous previous;
    // A claim's own token, which no other taking of any program on any computer comes to.
    const std::string token = RandomToken();
    const std::string head = Line(computer_) + "\n" + Line(program.empty() ? ProgramName() : program) + "\n" +
                             std::to_string(::getpid()) + "\n" + token + "\n" + HolderLine(OwnHolder()) +
                             "\n";
    // The claim as made: a claim taken over from a holder that did not give it back names, from
    // the very write that makes it, the claims whose journals it takes over, so that a stop of
    // this program at any later call leaves them to whoever takes this claim over next.
    std::string lines = head;
    std::vector<std::string> named;
    std::vector<std::string> moved;  // the claims this call moved aside
    // Held here from before its file is made: another object of this process that meets it then
    // takes it for a claim that is held, never for a leftover.
    NoteHeld(token, true);
    const auto hold = [&] {
        takenOver_ = previous;
        path_ = path;
        token_ = token;
        tookOver_ = tookOver;
        state_ = std::make_shared<State>();
        state_->path = path;
        state_->token = token;
        state_->lines = lines;
        state_->held = true;
        ForgetRenewal(path);
        std::thread(Keep, state_).detach();
        return Result::Taken;
    };
    // Once the claim is this one's: a claim taken over beside the name since the look before its
    // write is named now too, and each one it names goes (its journals are this claim's to settle),
    // as does one whose holders left nothing to settle.
    const auto settle = [&](Result result) {
        const std::vector<std::pair<std::string, Found>> taken = TakenAside(path, guard_, nullptr);
        std::vector<std::string> all = named;
        for (const auto& [at, claim] : taken) {
            all.push_back(claim.token);
            all.insert(all.end(), claim.unsettled.begin(), claim.unsettled.end());
        }
        if (all != named)
            NameUnsettled(all);
        // Their journals are this holder's to play back, as those of the claim it took over.
        for (const std::string& t : all)
            if (t != takenOver_.token && t != token_ &&
                std::find(takenOver_.unsettled.begin(), takenOver_.unsettled.end(), t) ==
                    takenOver_.unsettled.end())
                takenOver_.unsettled.push_back(t);
        std::string line;
        {
            const std::lock_guard<std::mutex> guard(state_->lock);
            line = state_->lines;
        }
        const auto accounted = [&](const std::string& t) {
            return line.find(" " + t + " ") != std::string::npos ||
                   line.find(" " + t + "\n") != std::string::npos ||
                   (guard_.unsettled && !guard_.unsettled(t));
        };
        for (const auto& [at, claim] : taken)
            if (accounted(claim.token) &&
                std::all_of(claim.unsettled.begin(), claim.unsettled.end(), accounted))
                RemoveTempFile(at);
        // What this call moved aside itself goes in any case (it is named, or names nothing).
        for (const std::string& at : moved)
            RemoveTempFile(at);
        return result;
    };
    const auto refuse = [&](Result result, int error) {
        NoteHeld(token, false);
        errno = error;
        return result;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The claims this one takes over: the one this call took over and those it named, then
        // those of every claim taken over beside the name whose taker made no claim here yet.
        named = Inherited(previous);
        // What another account planted beside the name is set aside at the first look.
        for (const auto& [at, taken] : TakenAside(path, guard_, attempt == 0 ? &plantedAside_ : nullptr,
                                                  &plantedAsideFacts_, &plantedAsideLater_)) {
            named.push_back(taken.token);
            named.insert(named.end(), taken.unsettled.begin(), taken.unsettled.end());
        }
        lines = head + UnsettledLine(named, token, previous.token, guard_.unsettled, head);
        const std::string bytes = ClaimBytes(lines, 0);
        const int fd = CreateNewFile(path, 0660);
        if (fd >= 0) {
            // The group's mode whatever the umask: the other accounts of the clinic take it over.
            (void)SetModeWhereKept(fd, 0660, path);
            const bool ok =
                calls::Write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                calls::Fsync(fd) == 0;
            const int error = errno;
            ::close(fd);
            if (!ok) {
                RemoveTempFile(path);
                return refuse(Result::Unusable, error);
            }
            // A taker that judged the claim before this one was made may have set it aside in
            // the meantime (and put it back): the claim is this program's only while its name
            // holds this claim.
            Found made;
            if (!ReadClaim(path, made) || made.token != token) {
                RemoveOwn(path, token);
                continue;
            }
            return settle(hold());
        }
        if (errno != EEXIST)
            return refuse(Result::Unusable, errno);
        Found found;
        if (!ReadClaim(path, found)) {
            struct stat at {};
            const int readError = errno;
            switch (LookAtName(path, readError, at)) {
                case AtName::Gone:
                    continue;  // given up meanwhile
                case AtName::NoClaim:
                    // A link or a pipe that another account put at the name is no claim: it goes
                    // (the entry itself, never what a link points at).
                    TakeAwayNoClaim(path);
                    continue;
                case AtName::Failed:
                    return refuse(Result::Unusable, errno);
                case AtName::Odd:
                    break;
            }
            // A folder, a file too long or one this program may not read: watched like a claim,
            // by what it shows, and set aside once nobody renews it. Until then no claim can be
            // made.
            if (WatchRenewal(path, LimitSeconds()) != Renewal::Stale) {
                const bool unreadable = readError == EACCES || readError == EPERM;
                return refuse(Result::Unusable, S_ISDIR(at.st_mode) ? EISDIR : unreadable ? EACCES : EFBIG);
            }
            std::string left;
            if (!SetEntryAside(path, at, left)) {
                if (errno == ENOENT || errno == EAGAIN)
                    continue;  // another program moved it first, or something else came
                return refuse(Result::Unusable, errno);
            }
            ForgetRenewal(path);
            const std::string words = EntryInWords(at, readError == EACCES || readError == EPERM) +
                                      " of the account \"" + OwnerInWords(at) + "\"";
            setAside_ = words + (left.empty() ? ", removed" : ", kept as " + left);
            setAsideFacts_ = {{at, readError == EACCES || readError == EPERM, path, left}};
            qWarning("%s stood at the writer claim %s and nobody renewed it: it was set aside (%s)",
                     words.c_str(), path.c_str(), left.empty() ? "removed" : left.c_str());
            continue;
        }
        // The claim made at an earlier attempt of this call, which a taker set aside and put back.
        if (found.token == token)
            return settle(hold());
        if (Alive(path, found)) {
            if (holder)
                *holder = found.holder;
            return refuse(Result::Held, EEXIST);
        }
        // A leftover of this very process (given up, its removal still on the way) was given back.
        const bool own = found.identified && StateOf(found.identity) == HolderState::Self;
        if (TakeOver(path, found, previous, moved) && !own)
            tookOver = true;
    }
    // Others took it in turn as fast as it was freed: one of them holds it.
    Found found;
    if (holder && ReadClaim(path, found))
        *holder = found.holder;
    return refuse(Result::Held, EEXIST);
}

void ShareClaim::Release()
{
    token_.clear();
    if (!state_)
        return;
    std::shared_ptr<State> state = std::move(state_);
    path_.clear();
    std::unique_lock<std::mutex> guard(state->lock);
    state->stop = true;
    state->wake.notify_all();
    state->wake.wait_for(guard, kReleaseWait, [&] { return state->done; });
}

void ShareClaim::Leave()
{
    if (state_) {
        const std::lock_guard<std::mutex> guard(state_->lock);
        state_->leave = true;
    }
    Release();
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

bool ShareClaim::NameUnsettled(const std::vector<std::string>& tokens)
{
    if (!state_)
        return false;
    std::string lines;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        lines = state_->lines;
    }
    const std::size_t at = lines.find("\nunsettled ");
    if (at != std::string::npos)
        lines.resize(at + 1);
    // Asked of the share with no lock held that the holder's thread or a caller takes.
    lines += UnsettledLine(tokens, token_, takenOver_.token, guard_.unsettled, lines);
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (lines == state_->lines)
            return state_->held && !state_->lost;  // named as it is already
        state_->lines = lines;
    }
    return Refresh();
}

bool ShareClaim::Refresh()
{
    if (!state_)
        return false;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (!state_->held || state_->lost)
            return false;
    }
    if (Rewrite(*state_) == Kept::Lost)
        MarkLost(*state_);
    return !Lost();
}

bool ShareClaim::Confirm()
{
    if (!Held())
        return false;
    Found found;
    if (ReadClaim(path_, found)) {
        if (found.token == token_)
            return true;
        MarkLost(*state_);  // another's claim stands at the name
        return false;
    }
    struct stat at {};
    const AtName there = LookAtName(path_, errno, at);
    // Gone, or something else stands there: the claim is no more. A share that does not answer
    // now proves nothing either way.
    if (there != AtName::Failed)
        MarkLost(*state_);
    return false;
}

}  // namespace platform
