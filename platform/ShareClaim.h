#pragma once
// A claim on a file in a folder that several computers may share (a database, an exchange
// folder): only one program of all the clinic's computers holds it at a time. Locks cannot decide
// that, since a lock taken through one computer's mount of a share never reaches another's; the
// share itself decides, the same way for every client:
//
// - The claim is a small file, made with O_CREAT | O_EXCL: of several programs that make it at
//   once exactly one succeeds; with the group's mode (0660) whatever the umask, since the other
//   accounts of the clinic take it over. Its lines (code page 1252): the computer's name, the
//   program's, its process id (these three only show who holds it), the claim's own token, which
//   tells this very taking from any other, the holder's identity (platform/HolderIdentity.h) and
//   a count of its writes. A claim made by taking over one whose holder did not give it back
//   names, from the very write that makes it, that claim's token and the ones it named in a line
//   "unsettled <token> ..." before the count, until its holder settled their journals
//   (NameUnsettled), so that whoever takes it over next inherits those journals from the share.
//   No count bounds the line: it names every claim whose holder left something to settle
//   (Guard::unsettled), however long the chain of takers before, and drops only those that left
//   nothing (the claim taken over by this one's own taking is named in any case).
// - Its holder keeps it alive by writing it again every LimitSeconds() / 6 seconds, from a thread
//   of its own (a share that hangs holds up that thread, never the caller), the count one up at
//   each write, so that it changes also on a share whose times are coarse. A write reads the file
//   first through the descriptor it writes with and writes only while it still holds this claim's
//   token: a claim another program took is never written over.
// - Another program's claim is alive while it is seen renewed (platform/RenewalWatch.h, the limit
//   LimitSeconds()): one unchanged for the limit as watched here, or older than the limit in the
//   share's time (platform/ShareClock.h), is stale, whatever time it carries, whatever process it
//   names, whoever wrote it; one whose holder this computer's boot shows ended (StateOf) is stale
//   at once. The computer's name never decides: two computers of one name are two holders. A
//   stale claim is taken over by a step only one program can win: it is renamed to a name of the
//   taker's own beside it ("<name>.taken-<letters>"); the one that renamed it checks that it is
//   still the claim it judged (the same bytes, the same write time; else it puts it back) and makes
//   its own with O_EXCL. The claim moved aside goes once a claim made at the name names it: every
//   claim made names those standing aside, so that a taker stopped between the two steps (the
//   name free meanwhile) leaves the journals they name to whoever makes a claim there. Every name
//   of that form is looked at, however many stand there, and none hides another: one whose owner
//   could not write the files the claim guards (Guard::files) is no claim a holder of them made;
//   it is never read, and set aside and told (PlantedAside), a few at each Take. Of the others, the
//   first kMaxTakenRead in the order of their names are read (only accounts that may write the
//   guarded files can put more there).
//   A claim of this very process is held while one of its objects holds it (by the claim's
//   token); one it holds no more is a leftover and goes at once.
// - What stands at the name and is no claim: a link or a pipe goes at once (the entry itself); a
//   folder, a file longer than a claim or one this program may not read (another account's, kept
//   to itself) is watched the same way and set aside once stale (platform/EntryAside.h), which
//   Take reports (SetAside); until then no claim can be made there (Unusable).
// - The holder removes the claim when it gives it up, once it has checked that the file still
//   is its own; a holder that finds its claim gone or another's has lost it (Lost()).
//
// The file is never reached through a link below a work folder (platform/WorkFolders.h).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ShareClaim {
public:
    // Who holds a claim, as its file says.
    struct Holder {
        std::string computer;
        std::string program;
        long pid = 0;
    };
    enum class Result {
        Taken,     // this object holds the claim now
        Held,      // another program (or another object of this one) keeps it alive: `Holder` says who
        Unusable,  // no claim can be made there (no folder, no access, a folder read-only, or
                   // something else at its name that is not stale yet: a folder, EISDIR; a file too
                   // long, EFBIG; one this program may not read, EACCES): errno
    };

    // `computer` stands for this computer's name (platform/Machine.h ComputerName when empty), so
    // that a test can act as two computers.
    explicit ShareClaim(std::string computer = std::string());
    ~ShareClaim();  // gives the claim up
    ShareClaim(const ShareClaim&) = delete;
    ShareClaim& operator=(const ShareClaim&) = delete;

    // What the claim guards, for a Take that believes what stands beside its name.
    struct Guard {
        // The files its holder writes (a database's pair): what another program left beside the
        // claim's name counts only where that program's account could write each of them. None:
        // every account is believed.
        std::vector<std::string> files;
        // Whether the holder of the claim of `token` left something still to settle (its journal
        // stands). Unset: every one did.
        std::function<bool(const std::string& token)> unsettled;
    };

    // Claims `path` for `program` (the name the program was started by when empty; a claim held
    // before is given up first). Held fills `holder`. A claim taken over names in its first write
    // the claims of TakenOver() (its token, then its unsettled ones, those that left nothing to
    // settle left out). A database's writer claim is taken on one road only (database/ClaimRoad.h).
    Result Take(const std::string& path, const std::string& program, Holder* holder = nullptr,
                Guard guard = Guard());
    // Gives the claim up: its file goes when it is still this object's. Waits a few seconds at
    // most for a share that hangs; the removal then goes on behind.
    void Release();
    // Stops renewing the claim without removing it: it goes stale, and the program that takes it
    // over knows it for one its holder did not give back (a journal of its holder stands).
    void Leave();
    // True from a Taken until Release, or until the claim was lost.
    bool Held() const;
    // True when the claim's file was found gone or another's while it was held (the holder hung
    // longer than the limit, and another program took the claim over).
    bool Lost() const;
    // Names in the claim the claims whose journals this holder took over and has not settled
    // (tokens of hex digits; of those the Take's Guard::unsettled finds nothing left to settle of, only
    // the claim it took over; none once they are settled), written at once; false when it was
    // lost. Only where a claim would grow past what a claim file may hold is the rest left out
    // (and told in the log): more than sixty journals of claims taken over standing at once.
    bool NameUnsettled(const std::vector<std::string>& tokens);
    // Writes the claim again now (the thread does so on its own); false when it was lost.
    bool Refresh();
    // Reads the claim on the share now, on the caller's thread: true while it is still this
    // object's (its token at the name). False when it is not held, and when the claim at the name
    // is gone or another's, which also marks it lost; false alone when the share cannot be read
    // now (no proof either way: the caller writes nothing on it, and asks again).
    bool Confirm();
    // This claim's own token, as written in it (32 hex digits; "" while none is held): a journal
    // written under the claim names it.
    const std::string& Token() const { return token_; }
    // The claim that the last Take took over from a holder that did not give it back (it ended, or
    // stopped renewing): its token and who it named ("" token when the name was free or given
    // back). Its holder's journal is this holder's to play back; no other one is.
    struct Previous {
        std::string token;
        Holder holder;
        // The claims whose journals that holder had taken over and not settled (its line
        // "unsettled"), and those of claims another taker moved aside from the name and made no
        // claim of its own for (it stopped in between): their journals are this holder's to play
        // back as well.
        std::vector<std::string> unsettled;
        // Its holder was a process of this computer's boot that had ended: no call of it can
        // still be on its way to the share.
        bool ended = false;
    };
    const Previous& TakenOver() const { return takenOver_; }
    // What stood at the claim's name and was set aside by the last Take, in words for a notice
    // ("a folder of the account \"bob\", kept as <path>"); "" when nothing was.
    const std::string& SetAside() const { return setAside_; }
    // What the last Take found beside the claim's name of an account that could not write what the
    // claim guards and set aside, in words for a notice; "" when nothing was.
    const std::string& PlantedAside() const { return plantedAside_; }
    // The same as facts, for a notice in the language in use: each entry's lstat, whether this
    // program may not read it, its name and the path it stays under ("" when it was removed).
    // SetAsideFacts holds the one of SetAside (none when that is ""), PlantedAsideFacts those of
    // PlantedAside, and PlantedAsideLater how many more stand there, set aside at later takings.
    struct Aside {
        struct stat entry {};
        bool unreadable = false;
        std::string name;
        std::string left;
    };
    const std::vector<Aside>& SetAsideFacts() const { return setAsideFacts_; }
    const std::vector<Aside>& PlantedAsideFacts() const { return plantedAsideFacts_; }
    std::size_t PlantedAsideLater() const { return plantedAsideLater_; }
    // True when the last Take took over a claim that its holder did not give back (it ended, or
    // stopped renewing it): that holder may still deliver writes it began.
    bool TookOver() const { return tookOver_; }
    const std::string& Path() const { return path_; }

    // Who holds the claim at `path` and keeps it alive; false when no living claim stands there
    // (nor when something else stands at its name, which names nobody). `computer` is no longer
    // needed (the claim's identity tells who holds it); kept for the callers.
    static bool LiveHolder(const std::string& path, Holder& holder,
                           const std::string& computer = std::string());

    // Seconds unchanged after which a claim gives way: 60, or $VELMORIN_CLAIM_SECONDS
    // (at least 3), which the tests of the real programs set to take over a dead computer's claim
    // sooner.
    static int LimitSeconds();
    // Test seam: the limit (0: back to the one above).
    static void SetLimitSeconds(int seconds);

    struct State;

private:
    std::string computer_;
    std::string path_;
    std::string token_;
    std::string setAside_;
    std::string plantedAside_;
    std::vector<Aside> setAsideFacts_;
    std::vector<Aside> plantedAsideFacts_;
    std::size_t plantedAsideLater_ = 0;
    bool tookOver_ = false;
    Previous takenOver_;
    Guard guard_;
    std::shared_ptr<State> state_;
};

}  // namespace platform
