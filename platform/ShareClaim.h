#pragma once
// A claim on a file in a folder that several computers may share (a database, an exchange
// folder): only one program of all the clinic's computers holds it at a time. Locks cannot decide
// that, since a lock taken through one computer's mount of a share never reaches another's; the
// share itself decides, the same way for every client:
//
// - The claim is a small file, made with O_CREAT | O_EXCL: of several programs that make it at
//   once exactly one succeeds. It holds four lines (code page 1252): the computer's name, the
//   program's, its process id, and a token that tells this very claim from any later one.
// - Its holder keeps it alive by writing it again every LimitSeconds() / 6 seconds, from a thread
//   of its own (a share that hangs holds up that thread, never the caller); the share stamps each
//   write with its own time.
// - A claim whose last write is older than LimitSeconds() in the share's time
//   (platform/ShareClock.h) belongs to a program whose computer died: it is taken over by a step
//   only one program can win. The claim is renamed to a name of the taker's own; the one that
//   renamed it checks that it is still the claim it judged (the same bytes, the same write time;
//   else it puts it back), removes it and makes its own with O_EXCL. A claim of this computer
//   whose process no longer runs is taken over at once the same way.
// - The holder removes the claim when it gives it up, once it has checked that the file still
//   is its own; a holder that finds its claim gone or another's has lost it (Lost()).
//
// The file is never reached through a link below a work folder (platform/WorkFolders.h). What
// another account wrote there is input: a claim that cannot be read counts as one nobody keeps
// alive once it is old enough.
#include <cstdint>
#include <memory>
#include <string>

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
        Unusable,  // no claim can be made there (no folder, no access, a folder read-only): errno
    };

    // `computer` stands for this computer's name (platform/Machine.h ComputerName when empty), so
    // that a test can act as two computers.
    explicit ShareClaim(std::string computer = std::string());
    ~ShareClaim();  // gives the claim up
    ShareClaim(const ShareClaim&) = delete;
    ShareClaim& operator=(const ShareClaim&) = delete;

    // Claims `path` for `program` (the name the program was started by when empty; a claim held
    // before is given up first). Held fills `holder`.
    Result Take(const std::string& path, const std::string& program, Holder* holder = nullptr);
    // Gives the claim up: its file goes when it is still this object's. Waits a few seconds at
    // most for a share that hangs; the removal then goes on behind.
    void Release();
    // True from a Taken until Release, or until the claim was lost.
    bool Held() const;
    // True when the claim's file was found gone or another's while it was held (the holder hung
    // longer than the limit, and another program took the claim over).
    bool Lost() const;
    // Writes the claim again now (the thread does so on its own); false when it was lost.
    bool Refresh();
    const std::string& Path() const { return path_; }

    // Who holds the claim at `path` and keeps it alive; false when no living claim stands there.
    // `computer` as in the constructor.
    static bool LiveHolder(const std::string& path, Holder& holder,
                           const std::string& computer = std::string());

    // Seconds after its last write at which a claim gives way: 60, or $VELMORIN_CLAIM_SECONDS
    // (at least 3), which the tests of the real programs set to take over a dead computer's claim
    // sooner.
    static int LimitSeconds();
    // Test seam: the limit (0: back to the one above).
    static void SetLimitSeconds(int seconds);

    struct State;

private:
    std::string computer_;
    std::string path_;
    std::shared_ptr<State> state_;
};

}  // namespace platform
