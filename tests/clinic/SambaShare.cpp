/*
 * Runs a Samba server and FUSE clients of its share as child processes, so that tests can work on
 * a mounted share and disturb it in several ways. The constructor makes a short folder for
 * everything, starts smbd in a network namespace of its own and mounts the share; clients enter
 * that namespace through the server's process id. A failed start leaves its text in `problem`,
 * which later starts take as a failure of their own. Some methods stop, kill or restart the
 * server, others take the main mount away until Back mounts it again. ServerUp needs a successful
 * ServerDown before it, because it starts in the namespace kept there.
 */
#include "tests/clinic/SambaShare.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/QtPath.h"
#include "tests/clinic/ClinicHarness.h"
#include "tests/support/ShortFolder.h"

namespace clinic {

namespace fs = std::filesystem;

namespace {

// The programs a share needs, found on the path or in the administrator's folders.
QString Program(const char* name)
{
    // The second search covers the sbin folders, which an ordinary user's path often leaves out.
    // The result is empty when neither search finds the program.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    return found;
}

// True while something is mounted at `point`.
bool MountedAt(const std::string& point)
{
    // The kernel's table is read afresh on each call and the mount itself is not touched, so the
    // answer comes even when the client behind the mount is dead. The fifth field of a line is the
    // mount point.
    std::istringstream lines(TextOf("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, at;
        fields >> id >> parent >> device >> root >> at;
        if (at == point)
            return true;
    }
    return false;
}

// Polls `check` every 50 ms. The clock is looked at only after a failed check, so `check` runs at
// least once, and one that blocks can outlast `limit`.
template <typename Check>
bool Until(std::chrono::milliseconds limit, Check check)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace

// Gives the name of the program to run, which also stands in messages; both rclone clients share
// one program and differ only in the arguments Mount gives it.
const char* ClientName(Client client)
{
    switch (client) {
        case Client::Smbnetfs:
            return "smbnetfs";
        case Client::Rclone:
        case Client::RcloneWithoutCache:
            return "rclone";
        case Client::None:
            break;
    }
    return "";
}

// Returns the reason why no share can be made here, or an empty text when nothing stands in the
// way. The cheap checks come first, the trial run last.
std::string SambaShare::Unavailable(Client client)
{
    if (::geteuid() != 0)
        return "a Samba share of its own needs root (a network namespace, port 445, FUSE mounts)";
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return "no /dev/fuse for the FUSE client";
    for (const char* program : {"smbd", "smbstatus", "unshare", "nsenter", "ip", ClientName(client)})
        if (Program(program).isEmpty())
            return std::string(program) + " is not installed (scripts/deps.sh installs it)";
    // Root alone does not settle it, since a container may forbid new namespaces even to root; so
    // one is really made, with `true` run in it.
    QProcess probe;
    probe.start(Program("unshare"), {"--net", "true"});
    // The order counts: the exit code means something only after the process has finished, and
    // finished normally.
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return "no network namespace of its own can be made here (unshare --net)";
    return "";
}

// A failure does not throw: the object stands with `problem` set, and the user of the class has to
// look there before using the share.
SambaShare::SambaShare(Client client) : client_(client)
{
    // The mount point's path with the smbnetfs host and share below it and a folder of a few
    // letters fits the options' folder fields.
    folder_ = testenv::MakeShortFolder("/tmp", "s", 24);
    if (folder_.empty()) {
        problem = "no folder of a short path for the share";
        return;
    }
    mount_ = folder_ + "/m";
    // The folders from "private" to "ncalrpc" must bear the first words of the directory settings
    // StartServer writes into smb.conf.
    for (const char* sub : {"m", "share", "private", "lock", "state", "cache", "pid", "ncalrpc", "log",
                            "home/.smb", "rclone-cache"})
        fs::create_directories(folder_ + "/" + sub);
    // The client enters the namespace by the server's process id and connects at once, so the
    // server must be listening first.
    if (StartServer())
        Mount();
}

// Views and mounts are detached before their clients end, the server ends after the clients, and
// the folder goes last, when nothing is mounted at the main mount point.
SambaShare::~SambaShare()
{
    // A row that failed shows the end of what the server and the client printed.
    if (::testing::Test::HasFailure() && !folder_.empty())
        std::fprintf(stderr, "the end of the share's output:\n%s\n", OutputTail().c_str());
    // Mounts can lie on top of each other at one point and each call takes one away, hence the
    // loop; it ends at the first failure. MNT_DETACH works even while files in the mount are open.
    while (!old_view_.empty() && MountedAt(old_view_) && ::umount2(old_view_.c_str(), MNT_DETACH) == 0) {
    }
    for (auto& [point, client] : computers_) {
        while (MountedAt(point) && ::umount2(point.c_str(), MNT_DETACH) == 0) {
        }
        if (client->state() != QProcess::NotRunning) {
            client->terminate();
            // A client that MountStops left stopped does not act on SIGTERM; SIGKILL ends it all
            // the same.
            if (!client->waitForFinished(5000)) {
                client->kill();
                client->waitForFinished(5000);
            }
        }
    }
    computers_.clear();
    // Set only between ServerDown and ServerUp. The bind mount has to go, or its file in the
    // folder could not be removed.
    if (!netns_.empty())
        ::umount2(netns_.c_str(), MNT_DETACH);
    Unmount();
    EndClient(SIGTERM);
    Unmount();
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(5000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }
    if (folder_.empty())
        return;
    // With the mount still standing, remove_all would go down into it and delete through the
    // client, so the folder is left where it is.
    if (MountedAt(mount_)) {
        std::fprintf(stderr, "the share's mount %s stays (%s)\n", mount_.c_str(), std::strerror(errno));
        return;
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// Does nothing when no mount stands or no folder was made, so it can be called at any time and
// more than once.
void SambaShare::Unmount()
{
    while (!mount_.empty() && MountedAt(mount_) && ::umount2(mount_.c_str(), MNT_DETACH) == 0) {
    }
}

// smbnetfs shows hosts and below them their shares, while rclone mounts the share itself. Both
// forms end in a slash, so names can be appended directly.
std::string SambaShare::Root() const
{
    return client_ == Client::Smbnetfs ? mount_ + "/127.0.0.1/share/" : mount_ + "/";
}

// Starts a command with both outputs appended to the one log that OutputTail reads. A process is
// returned even when the start failed; the caller has to test `problem`.
std::unique_ptr<QProcess> SambaShare::Run(const QStringList& command, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    const QString log = platform::QtPath(folder_ + "/log/output.log");
    process->setStandardOutputFile(log, QIODevice::Append);
    process->setStandardErrorFile(log, QIODevice::Append);
    // A session of its own: the server ends its process group when it stops, which must not be
    // the test's.
    process->setChildProcessModifier([] {
        ::setsid();
        // The kernel kills the child when the thread that started it ends, so a crashed test
        // leaves no server or client running. The setting outlives exec and so still holds after
        // unshare, sh or nsenter has handed the process over.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process->start(command.front(), command.mid(1));
    // This only covers the first program of the command, such as nsenter. Whether smbd or the
    // client behind it works is found out by the callers' polling.
    if (!process->waitForStarted(5000))
        problem = "cannot start " + command.front().toStdString();
    return process;
}

bool SambaShare::StartServer()
{
    // The guest and every connection act under the account that runs the tests, so files written
    // through the share and files written directly in its folder have the same owner.
    const passwd* user = ::getpwuid(::geteuid());
    const std::string name = user ? user->pw_name : "root";
    std::ofstream conf(folder_ + "/smb.conf");
    // Port 445 on the loopback of a separate namespace neither collides with a Samba server of the
    // machine nor can be reached from outside.
    conf << "[global]\n"
         << "  server role = standalone server\n"
         << "  smb ports = 445\n"
         << "  interfaces = lo\n"
         << "  bind interfaces only = yes\n"
         << "  disable netbios = yes\n"
         << "  load printers = no\n"
         << "  printcap name = /dev/null\n"
         << "  disable spoolss = yes\n"
         << "  map to guest = Bad User\n"
         << "  guest account = " << name << "\n";
    for (const char* dir : {"private dir", "lock directory", "state directory", "cache directory",
                            "pid directory", "ncalrpc dir"}) {
        std::string sub = dir;
        // "lock directory" becomes "lock", giving the line "lock directory = <folder>/lock".
        sub = sub.substr(0, sub.find(' '));
        conf << "  " << dir << " = " << folder_ << "/" << sub << "\n";
    }
    conf << "  log file = " << folder_ << "/log/smbd.log\n"
         << "[share]\n"
         << "  path = " << folder_ << "/share\n"
         << "  read only = no\n"
         << "  guest ok = yes\n"
         << "  force user = " << name << "\n";
    // Closed here so that the whole text is in the file before smbd reads it.
    conf.close();
    // unshare and sh hand their process over (exec): the process is the server, and its network
    // namespace the one the clients enter.
    server_ = Run({Program("unshare"), "--net", "/bin/sh", "-c",
                   "ip link set lo up && exec \"$0\" -F --no-process-group -s \"$1\"", Program("smbd"),
                   platform::QtPath(folder_ + "/smb.conf")},
                  QProcessEnvironment::systemEnvironment());
    if (!problem.empty())
        return false;
    const std::string tcp = "/proc/" + std::to_string(server_->processId()) + "/net/tcp";
    if (!Until(std::chrono::seconds(20),
               [&] { return TextOf(tcp).find(":01BD 00000000:0000 0A") != std::string::npos; })) {
        problem = "the Samba server does not listen; its log:\n" + TextOf(folder_ + "/log/smbd.log") +
                  TextOf(folder_ + "/log/output.log");
        return false;
    }
    return true;
}

// Starts the client chosen at construction and waits until the share can be listed. Back uses it
// again after the old mount is gone.
bool SambaShare::Mount()
{
    // Built on each call, because ServerUp may have put another process into `server_`.
    const QString inNamespace = "--net=/proc/" + QString::number(server_->processId()) + "/ns/net";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (client_ == Client::Smbnetfs) {
        std::ofstream(folder_ + "/home/.smb/smb.conf") << "[global]\n";
        const std::string conf = folder_ + "/home/.smb/smbnetfs.conf";
        std::ofstream(conf) << "auth \"guest\" \"\"\nsmb_query_browsers \"false\"\n";
        ::chmod(conf.c_str(), 0600);
        environment.insert("HOME", platform::QtPath(folder_ + "/home"));
        // With -f smbnetfs stays in the foreground, so `client_process_` is the client itself: its
        // state and the signals sent to it depend on that.
        client_process_ =
            Run({Program("nsenter"), inNamespace, Program("smbnetfs"), "-f", platform::QtPath(mount_)},
                environment);
    } else {
        // The remote's password is empty: the guest needs none.
        std::ofstream(folder_ + "/rclone.conf") << "[clinic]\ntype = smb\nhost = 127.0.0.1\nuser = guest\n";
        QStringList arguments = {inNamespace, Program("rclone"), "mount", "clinic:share",
                                 platform::QtPath(mount_), "--config",
                                 platform::QtPath(folder_ + "/rclone.conf"),
                                 // What other computers write on the server shows within seconds.
                                 "--dir-cache-time", "2s"};
        // Without these arguments rclone keeps no write cache, and a file goes to the server while
        // it is being written instead of after it is closed.
        if (client_ == Client::Rclone)
            arguments << "--vfs-cache-mode"
                      << "writes"
                      // Sent five seconds after they are closed (rclone's default). A shorter
                      // wait makes rclone 1.60 send the polling stamp while it is written
                      // again, which ends that version's client ("sizes differ", then a crash).
                      << "--cache-dir" << platform::QtPath(folder_ + "/rclone-cache");
        client_process_ = Run(QStringList{Program("nsenter")} + arguments, environment);
    }
    // A new client has not been asked to end, so EndedByItself may report it again.
    ending_ = false;
    if (!problem.empty())
        return false;
    // Mounted once the share's root lists (smbnetfs shows the host's folder before it reached it).
    if (!Until(std::chrono::seconds(20), [&] {
            // Both conditions are needed: for rclone the root is the mount point, a plain folder
            // that lists without error before anything is mounted.
            std::error_code ec;
            fs::directory_iterator listing(Root(), ec);
            return MountedAt(mount_) && !ec;
        })) {
        problem = std::string(ClientName(client_)) + " does not mount the share; its output:\n" +
                  TextOf(folder_ + "/log/output.log");
        return false;
    }
    return true;
}

// Mounts the share once more for a further computer, with smbnetfs whatever the main client is,
// and returns its root, or an empty text with `problem` set. The letter names the folder, so each
// is used once and never 'm', which is the main mount's.
std::string SambaShare::MountFor(char computer)
{
    if (!problem.empty())
        return "";
    const std::string name = std::string(1, computer);
    const std::string home = folder_ + "/home-" + name;
    const std::string point = folder_ + "/" + name;
    fs::create_directories(home + "/.smb");
    fs::create_directories(point);
    std::ofstream(home + "/.smb/smb.conf") << "[global]\n";
    const std::string conf = home + "/.smb/smbnetfs.conf";
    // The server does not know this user name; "map to guest = Bad User" lets it in as the guest.
    std::ofstream(conf) << "auth \"clinic-" << name << "\" \"\"\nsmb_query_browsers \"false\"\n";
    ::chmod(conf.c_str(), 0600);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", platform::QtPath(home));
    const QString inNamespace = "--net=/proc/" + QString::number(server_->processId()) + "/ns/net";
    // Entered before the mount is checked, so the destructor ends the client even when the mount
    // never comes up.
    computers_.emplace_back(
        point, Run({Program("nsenter"), inNamespace, Program("smbnetfs"), "-f", platform::QtPath(point)},
                   environment));
    const std::string root = point + "/127.0.0.1/share/";
    if (!problem.empty())
        return "";
    if (!Until(std::chrono::seconds(20), [&] {
            std::error_code ec;
            fs::directory_iterator listing(root, ec);
            return MountedAt(point) && !ec;
        })) {
        problem = "smbnetfs does not mount the share for computer " + name + "; its output:\n" +
                  TextOf(folder_ + "/log/output.log");
        return "";
    }
    return root;
}

// Empty while the client runs, after EndClient has ended it, and when there is none, as after
// AwayLeavingItsClient has moved it away.
std::string SambaShare::EndedByItself() const
{
    if (ending_ || !client_process_ || client_process_->state() != QProcess::NotRunning)
        return "";
    return std::string("the share's client ") + ClientName(client_) + " ended by itself; its output ends:\n" +
           OutputTail();
}

// Gives the last 4000 bytes, or the whole log when it is shorter: of 10000 bytes those from 6000
// on. The server and all clients write there, so lines of several programs can be mixed.
std::string SambaShare::OutputTail() const
{
    const std::string log = TextOf(folder_ + "/log/output.log");
    return log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
}

// Sends `signal` and kills the client if it still runs five seconds later.
void SambaShare::EndClient(int signal)
{
    if (!client_process_ || client_process_->state() == QProcess::NotRunning)
        return;
    // Set before the signal, so that the coming end is not taken for the client's own. A client
    // that had already ended returned above and stays reportable.
    ending_ = true;
    ::kill(static_cast<pid_t>(client_process_->processId()), signal);
    if (!client_process_->waitForFinished(5000)) {
        client_process_->kill();
        client_process_->waitForFinished(5000);
    }
}

// The share disappears from the programs' view first, then the client ends. The result speaks of
// the unmounting only.
bool SambaShare::Away()
{
    const bool unmounted = ::umount2(mount_.c_str(), MNT_DETACH) == 0;
    EndClient(SIGTERM);
    return unmounted;
}

bool SambaShare::AwayLeavingItsClient()
{
    // A client that ends once its mount point is unmounted (rclone does) serves on while a
    // second view of its mount stands: the programs' view goes, the client's stays.
    old_view_ = mount_ + "-old";
    fs::create_directories(old_view_);
    if (::mount(mount_.c_str(), old_view_.c_str(), nullptr, MS_BIND, nullptr) != 0)
        old_view_.clear();
    const bool unmounted = ::umount2(mount_.c_str(), MNT_DETACH) == 0;
    // `client_process_` is empty from here on, so EndClient and Mount in Back leave the old client
    // alone.
    old_client_ = std::move(client_process_);
    return unmounted && old_client_ && old_client_->state() == QProcess::Running;
}

// SIGKILL gives the client no chance to unmount, so a dead mount stays on which every access
// fails. True means that this state was reached.
bool SambaShare::ClientEnds()
{
    EndClient(SIGKILL);
    return MountedAt(mount_);
}

bool SambaShare::Back()
{
    // Clears the dead mount that ClientEnds leaves; after Away there is nothing left to do here.
    Unmount();
    EndClient(SIGTERM);
    const bool mounted = Mount();
    if (old_client_) {
        // The old client serves the files opened through it on for a while beside the new mount
        // (a few ticks of the programs' import), as a busy mount does until its last file closes.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        // Killed as a client that crashes or is ended by the system: what it had not sent to the
        // server is lost.
        const auto pid = static_cast<pid_t>(old_client_->processId());
        if (old_client_->state() == QProcess::Running && pid > 0) {
            ::kill(pid, SIGKILL);
            old_client_->waitForFinished(5000);
        }
        old_client_.reset();
    }
    // The second view has to stand until here, since it is what keeps the old client serving.
    if (!old_view_.empty()) {
        while (MountedAt(old_view_) && ::umount2(old_view_.c_str(), MNT_DETACH) == 0) {
        }
        old_view_.clear();
    }
    return mounted;
}

// Tells whether the server holds the file `below`, a path relative to the share, open for some
// client.
bool SambaShare::OpenOnTheServer(const std::string& below)
{
    QProcess status;
    // smbstatus reads the state files in the folders named by the same smb.conf, so it need not
    // enter the server's namespace.
    status.start(Program("smbstatus"), {"-s", platform::QtPath(folder_ + "/smb.conf"), "--locks"});
    if (!status.waitForFinished(10000)) {
        status.kill();
        status.waitForFinished();
        return true;  // not known to be closed
    }
    // "Pid  User(ID)  DenyMode  Access  R/W  Oplock  SharePath  Name  Time": the name follows the
    // share's path.
    std::istringstream lines(status.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        // The blanks around the name keep "a.pdi" from matching "xa.pdi", and the search starts at
        // the share's path so that earlier columns do not count.
        const std::size_t share = line.find(folder_ + "/share ");
        const std::size_t name = share == std::string::npos ? share : line.find(" " + below + " ", share);
        if (name != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace clinic

namespace clinic {

// Collects the server and all its descendants, because smbd forks further processes, such as one
// for each connection. `server_` must be set.
std::vector<pid_t> SambaShare::ServerProcesses() const
{
    std::vector<pid_t> all{static_cast<pid_t>(server_->processId())};
    // Passes repeat until one finds nothing new, since a child can be listed before its parent:
    // with server 100, its child 300 and that one's child 250, process 250 may be found only in
    // the second pass.
    for (bool more = true; more;) {
        more = false;
        std::error_code ec;
        for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const std::string stat = TextOf(it->path().string() + "/stat");
            // The program's name stands in parentheses and may itself hold blanks or parentheses,
            // so the fields are read after the last one: "812 (smbd) S 640" gives state S and
            // parent 640.
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            if (std::find(all.begin(), all.end(), parent) != all.end() &&
                std::find(all.begin(), all.end(), pid) == all.end()) {
                all.push_back(pid);
                more = true;
            }
        }
    }
    return all;
}

// Stopped processes keep their connections open without answering, so clients wait instead of
// getting an error at once. Calling it with false lets them go on.
bool SambaShare::Hangs(bool stopped)
{
    if (!server_ || server_->state() == QProcess::NotRunning)
        return false;
    bool ok = true;
    // `kill` stands before `ok`, so the remaining processes get the signal even after one has
    // failed.
    for (const pid_t pid : ServerProcesses())
        ok = ::kill(pid, stopped ? SIGSTOP : SIGCONT) == 0 && ok;
    return ok;
}

// Refused while a namespace is already kept, that is, for a second call without ServerUp in
// between.
bool SambaShare::ServerDown()
{
    if (!server_ || server_->state() == QProcess::NotRunning || !netns_.empty())
        return false;
    // The namespace outlives the server (the clients are in it too), and the new server is
    // started in it: its path is kept by a bind mount.
    const std::string keep = folder_ + "/netns";
    // A bind mount onto a file needs the file to exist.
    std::ofstream{keep};
    if (::mount(("/proc/" + std::to_string(server_->processId()) + "/ns/net").c_str(), keep.c_str(), nullptr,
                MS_BIND, nullptr) != 0) {
        problem = std::string("the server's network namespace cannot be kept: ") + std::strerror(errno);
        return false;
    }
    netns_ = keep;
    // The list is complete before the first kill. Once the server is dead its children get another
    // parent and could no longer be found through it.
    for (const pid_t pid : ServerProcesses())
        ::kill(pid, SIGKILL);
    return server_->waitForFinished(10000);
}

// Starts smbd again with the same smb.conf, address and port, so the clients still in the
// namespace can reach it again.
bool SambaShare::ServerUp()
{
    if (netns_.empty())
        return false;
    server_ = Run({Program("nsenter"), platform::QtPath("--net=" + netns_), Program("smbd"), "-F",
                   "--no-process-group", "-s", platform::QtPath(folder_ + "/smb.conf")},
                  QProcessEnvironment::systemEnvironment());
    if (!problem.empty())
        return false;
    const std::string tcp = "/proc/" + std::to_string(server_->processId()) + "/net/tcp";
    const bool listens = Until(std::chrono::seconds(20), [&] {
        return TextOf(tcp).find(":01BD 00000000:0000 0A") != std::string::npos;
    });
    // The server has entered the namespace once it listens there: it holds it from now on.
    ::umount2(netns_.c_str(), MNT_DETACH);
    // Cleared even when the server does not listen, so a second ServerUp then returns false.
    netns_.clear();
    if (!listens)
        problem = "the Samba server does not listen again; its log:\n" + TextOf(folder_ + "/log/smbd.log") +
                  OutputTail();
    return listens;
}

}  // namespace clinic

namespace clinic {

// Freezes or resumes the client of a computer mounted by MountFor; meanwhile, requests into its
// mount wait. A stopped process still counts as Running for QProcess, so the resuming call finds
// it. The main mount is not in `computers_`, so its letter gives false.
bool SambaShare::MountStops(char computer, bool stopped)
{
    const std::string point = folder_ + "/" + std::string(1, computer);
    for (const auto& [at, client] : computers_)
        if (at == point && client->state() == QProcess::Running)
            return ::kill(static_cast<pid_t>(client->processId()), stopped ? SIGSTOP : SIGCONT) == 0;
    return false;
}

}  // namespace clinic
