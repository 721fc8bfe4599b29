// A clinic's network share on the test's own machine: a Samba server with a configuration,
// private, lock, state and pid folders of its own and one guest share written as the test's user,
// mounted through one of the FUSE clients clinics use (smbnetfs, or rclone mount with an smb
// remote and its write cache). libsmbclient, which smbnetfs uses, reaches a server on port 445
// only, so the server listens on 127.0.0.1:445 in a network namespace of its own (lo up there)
// and the client enters that namespace alone, its mount staying in ours: tests side by side never
// share a port. Needs root (the namespace, port 445, the mounts).
#pragma once
#include <sys/types.h>

#include <QProcess>
#include <memory>
#include <string>
#include <vector>

namespace clinic {

// RcloneWithoutCache: rclone mount in its default mode ("off"), which opens no file for reading
// and writing at once and writes only in sequence.
enum class Client { None, Smbnetfs, Rclone, RcloneWithoutCache };

const char* ClientName(Client client);

class SambaShare {
public:
    // Why such a share cannot be had on this machine (no root, no /dev/fuse, a program missing),
    // else "".
    static std::string Unavailable(Client client);

    // The server started and the share mounted; `problem` says what failed when it did.
    explicit SambaShare(Client client);
    ~SambaShare();
    SambaShare(const SambaShare&) = delete;
    SambaShare& operator=(const SambaShare&) = delete;

    bool Ok() const { return problem.empty(); }
    std::string problem;

    // The share's root as the mount shows it, with a trailing '/'; short enough that a folder of
    // a few letters below it fits the options' folder fields.
    std::string Root() const;
    // The share's folder on the server, with a trailing '/': what other computers write there
    // arrives below it whether or not the mount reaches it.
    std::string ServerRoot() const { return folder_ + "/share/"; }

    // The share goes away: unmounted (lazily, as the programs hold files open there) and its
    // client ends, so that names below it are missing and open files dead.
    bool Away();
    // The share is unmounted lazily (the mount busy with the programs' open files) and its client
    // left running: the old mount goes on serving the descriptors opened there while the names
    // below the mount point are missing. Back() then mounts a new client with the same cache
    // folder, lets the old one serve on beside it for a few seconds, and then ends it, with
    // whatever it had not sent yet.
    bool AwayLeavingItsClient();
    // The client process dies while mounted: every name below the mount and every file open
    // there fails (the mount's connection is gone) until it is mounted again.
    bool ClientEnds();
    // Mounted again by a new client (the dead mount, if any, taken away first); the files the
    // programs held open on the old mount stay dead.
    bool Back();
    // The server stops (SIGSTOP to each of its processes) or goes on (SIGCONT): while it stands,
    // every call below the mount that reaches it waits, as with a server that hangs.
    bool Hangs(bool stopped);
    // The server goes down (every process of it killed, as a server that is restarted) or comes
    // up again in the same network namespace: while it is down, every call below a mount fails;
    // once it is up, the clients reach it again.
    bool ServerDown();
    bool ServerUp();

    // When the client ended without being asked to (a crash of its own): what it printed last;
    // else "".
    std::string EndedByItself() const;

    // The share mounted once more through smbnetfs, as another computer of the clinic mounts it:
    // a client of its own logged in with an account of its own ("clinic-<computer>", a guest to
    // the server) from a home of its own, at a mount point of its own. The share's root as that
    // mount shows it (as Root()), or "" with `problem` set. The mount goes with the object.
    std::string MountFor(char computer);
    // The client of that computer's mount stops (SIGSTOP) or goes on (SIGCONT): while it stands,
    // every call of that computer below its mount waits, as on a computer whose network hangs;
    // the other mounts answer.
    bool MountStops(char computer, bool stopped);
    // Whether a client holds the file `below` the share ("exch/^exam3.OC1") open on the server,
    // as the server's list of open files says: a client sends the close of a file after the
    // program's close returned, so a mount stopped right after may leave it open there.
    bool OpenOnTheServer(const std::string& below);

private:
    bool StartServer();
    // The processes of the server: the first and every one below it (a connection, its helpers).
    std::vector<pid_t> ServerProcesses() const;
    bool Mount();
    // Every mount at the mount point taken away (lazily: the programs may hold files there).
    void Unmount();
    void EndClient(int signal);
    // The last few thousand characters the server and the client printed.
    std::string OutputTail() const;
    std::unique_ptr<QProcess> Run(const QStringList& command, const QProcessEnvironment& environment);

    Client client_;
    std::string folder_;  // the server's folders, the client's home and cache
    std::string mount_;   // the mount point
    std::unique_ptr<QProcess> server_, client_process_;
    std::unique_ptr<QProcess> old_client_;  // the client of a mount taken away lazily, still serving
    std::string old_view_;                  // the second view of its mount that keeps it serving
    bool mounted_ = false;
    bool ending_ = false;  // the client is being ended on purpose
    // The other computers' mounts: mount point and client.
    std::vector<std::pair<std::string, std::unique_ptr<QProcess>>> computers_;
    // The server's network namespace kept while it is down (a bind mount of it), "" while none is.
    std::string netns_;
};

}  // namespace clinic
