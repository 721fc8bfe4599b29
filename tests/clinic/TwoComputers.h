// Two computers of a clinic on one share: each computer is a mount of its own of the row's Samba
// share (smbnetfs, an account and home of its own, SambaShare::MountFor) and an installation of its
// own (drive root, home, configuration, backup folder, and a local exchange folder unless the row
// puts it on the share), and its main program runs in a PID and UTS namespace of its own with a
// computer name of its own, so that neither program sees the other's processes or computer name;
// what the two have in common is what the share gives every client. The test reads the share's
// files on the server, never through a mount, so that it holds nothing open that a client sees.
#pragma once
#include <signal.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "database/ProductDatabase.h"
#include "platform/QtPath.h"
#include "tests/app/ImportFiles.h"
#include "tests/clinic/ClinicHarness.h"
#include "tests/clinic/SambaShare.h"
#include "tests/support/TestEnv.h"

namespace clinic {

// Seconds after which a database claim that nobody keeps alive gives way to another computer, in
// the share's time ($VELMORIN_CLAIM_SECONDS; a clinic's default is longer).
constexpr int kClaimSeconds = 10;

// The device file of exam n: one kind after the other.
inline const Kind& KindOf(int n)
{
    return kKinds[static_cast<std::size_t>(n) % 3];
}

inline std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The entries of a database and its exam records, read from a copy of its files (the pair and
// whatever stands beside it of the pair's own, a journal as well, but not the writer's claim,
// which says who writes and not what the database holds) as the program reads them.
struct Entries {
    std::vector<std::string> patients;  // one line each; an entry that cannot be read says so
    long records = 0;                   // exam records of the exam file
    bool opens = false;

    // How many entries show the exam of `mark`.
    int Count(const std::string& mark) const
    {
        return static_cast<int>(std::count_if(patients.begin(), patients.end(), [&](const std::string& name) {
            return Contains(Upper(name), mark);
        }));
    }
};

// True while exam n waits in the exchange folder `folder`: its device file, or a converted exam
// or one being filed that holds its name.
inline bool WaitsIn(const std::string& folder, int n)
{
    for (const std::string& path : NamesBelow(folder, Waiting)) {
        const std::string file = fs::path(path).filename().string();
        if (file.rfind("exam" + std::to_string(n) + ".", 0) == 0 ||
            Contains(Upper(TextOf(path)), KindOf(n).mark(n)))
            return true;
    }
    return false;
}

class Computer {
public:
    // `letter` names the computer ("praxis-<letter>", or `hostName` when given: computers set up
    // from one image share a name); `database` is the exam file it opens on the share through its
    // own mount, or "" for a local one of its own (LocalDatabase()); `sharedExchange` its exchange
    // folder on the share through its mount, or "" for a local one.
    Computer(char letter, const std::string& database, const std::string& sharedExchange,
             const std::string& hostName = std::string())
        : name(hostName.empty() ? std::string("praxis-") + letter : hostName),
          folder_(testenv::FreshDir(std::string("computer-") + letter)),
          database_(database.empty() ? folder_ + "/data/clinic.phf" : database)
    {
        for (const char* sub : {"drive", "home", "config", "data", "runtime"})
            fs::create_directories(folder_ + "/" + sub);
        fs::permissions(folder_ + "/runtime", fs::perms::owner_all);
        backup_ = testenv::ShortDir(std::string("bak-") + letter) + "/";
        made = Within([&] {
            importtest::EmpfangEinstellen({{5, kKinds[0].device}, {6, kKinds[1].device}}, 0);
            Optionen_klasse options;
            options.Einlesen();
            options.Daten.SetBackupSwitch(1);
            if (!options.Daten.SetBackupFolder(backup_))
                return false;
            options.Daten.SetStartCommandFlag(0);
            options.Daten.SetViewingMode(0);
            options.Daten.SetNoDoubleExams(0);  // a double shows
            if (!sharedExchange.empty()) {
                options.Daten.SetUseSpecialFolder(1);
                if (!options.Daten.SetSpecialFolder(sharedExchange))
                    return false;
            }
            options.Setzen();
            exchange_ = sharedExchange.empty() ? std::string(options.AustauschVerzeichnis()) : sharedExchange;
            fs::create_directories(exchange_);
            return true;
        });
    }
    ~Computer() { Kill(); }
    Computer(const Computer&) = delete;
    Computer& operator=(const Computer&) = delete;

    const std::string name;  // the computer's host name (ASCII)
    bool made = false;
    // The claim's limit of the program the next Start starts.
    int claimSeconds = kClaimSeconds;

    template <typename Step>
    auto Within(Step step) const -> decltype(step())
    {
        return WithinInstallation(folder_, step);
    }

    // An empty database "clinic.phf" made in `folder` (a local one, or the share's on the server),
    // as a clinic moves its database there.
    bool MakeDatabase(const std::string& folder) const
    {
        const std::string local = folder_ + "/data/";
        return Within([&] {
            VelmorinDatenbank_klasse db;
            String_class path = local + "clinic.phf";
            const bool made = db.Neu() == 1 && db.Speichern(path, 0) == 1;
            db.Schliessen();
            std::error_code ec;
            if (made && fs::path(folder) != fs::path(local))
                for (const char* file : {"clinic.phf", "clinic.phd"})
                    fs::copy_file(local + file, folder + file, fs::copy_options::overwrite_existing, ec);
            return made && !ec;
        });
    }

    // The main program starts with its database, in namespaces of its own:
    //   unshare --pid --fork --uts --mount-proc --kill-child sh -c 'hostname NAME && Torvale ...; exit'
    // (the shell stays the namespace's first process, the program an ordinary one beneath it).
    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The window trace goes into the program alone, not into unshare, the shell or hostname.
        environment.insert("VELMORIN_TRACE_PRELOAD", WINDOW_TRACE_LIBRARY);
        environment.insert("VELMORIN_WINDOW_TRACE", platform::QtPath(Trace()));
        if (testenv::kAddressSanitizer)
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        environment.insert("VELMORIN_ROOT", platform::QtPath(folder_ + "/drive"));
        environment.insert("HOME", platform::QtPath(folder_ + "/home"));
        environment.insert("XDG_CONFIG_HOME", platform::QtPath(folder_ + "/config"));
        environment.insert("XDG_RUNTIME_DIR", platform::QtPath(folder_ + "/runtime"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMORIN_CLOCK_SPEED", QString::number(kClockSpeed));
        environment.insert("VELMORIN_CLAIM_SECONDS", QString::number(claimSeconds));
        environment.insert("VELMORIN_FILE_FAULTS", platform::QtPath(Rules()));
        std::error_code ec;
        fs::remove(Trace(), ec);
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(environment);
        process_->setProcessChannelMode(QProcess::ForwardedChannels);
        process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_->start(
            Unshare(),
            {"--pid", "--fork", "--uts", "--mount-proc", "--kill-child", "/bin/sh", "-c",
             "hostname \"$0\" && LD_PRELOAD=\"$VELMORIN_TRACE_PRELOAD\" \"$@\"; exit $?",
             QString::fromLatin1(name.c_str()), QCoreApplication::applicationDirPath() + "/Torvale",
             "/__MULTI__", platform::QtPath(database_)});
        EXPECT_TRUE(process_->waitForStarted(5000)) << name << ": unshare does not start";
    }
    // The main program's process id as the test's namespace numbers it, 0 while none runs.
    pid_t ProgramId() const
    {
        if (!process_ || process_->state() != QProcess::Running)
            return 0;
        std::vector<pid_t> below = {static_cast<pid_t>(process_->processId())};
        while (!below.empty()) {
            const pid_t pid = below.back();
            below.pop_back();
            if (Contains(TextOf("/proc/" + std::to_string(pid) + "/comm"), "Torvale"))
                return pid;
            std::istringstream children(
                TextOf("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
            for (pid_t child; children >> child;)
                below.push_back(child);
        }
        return 0;
    }
    bool Running() const { return ProgramId() != 0; }
    // Ended as a session ends it; false when it took longer than fifteen seconds. A program just
    // started may not run yet (unshare, the shell and hostname come first): it is waited for, up
    // to fifteen seconds, and stopped only once found; one never found fails the row by its name.
    bool Stop()
    {
        if (!process_ || process_->state() == QProcess::NotRunning)
            return true;
        const pid_t pid = ProgramIdWithin(15);
        if (process_->state() == QProcess::NotRunning)
            return true;
        if (pid == 0) {
            ADD_FAILURE() << name << ": no program found to stop in 15 seconds (its namespace runs)";
            Kill();
            return false;
        }
        ::kill(pid, SIGTERM);
        if (process_->waitForFinished(15000))
            return true;
        Kill();
        return false;
    }
    // The computer dies: its program is killed at once, and with it its namespace (the program
    // not found there yet: the namespace alone).
    void Kill()
    {
        if (!process_ || process_->state() == QProcess::NotRunning)
            return;
        if (const pid_t pid = ProgramId())
            ::kill(pid, SIGKILL);
        else
            process_->kill();  // unshare's end takes its namespace with it (--kill-child)
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // The main program's process id, waited for while the namespace starts it, at most `seconds`;
    // 0 when none was found or the namespace ended.
    pid_t ProgramIdWithin(int seconds) const
    {
        QElapsedTimer clock;
        clock.start();
        pid_t pid = ProgramId();
        while (pid == 0 && process_ && process_->state() == QProcess::Running &&
               clock.elapsed() < seconds * 1000) {
            process_->waitForFinished(50);
            pid = ProgramId();
        }
        return pid;
    }

    // The file calls of its programs that stand still from now on (platform/FileFaults.h: its rule
    // lines, the path a canonical one), "" none.
    void Faults(const std::string& rules) const
    {
        std::ofstream(Rules() + ".new") << rules << "\n";
        fs::rename(Rules() + ".new", Rules());
    }

    // Exam n's device file arrives in `folder` (this computer's exchange folder when empty):
    // written beside, then renamed, as a copy over a share ends. Its name is that of exam `named`
    // where given (of the same kind: the perimeter's numbers came round).
    void Arrives(int n, std::string folder = std::string(), int named = -1) const
    {
        if (folder.empty())
            folder = exchange_;
        const std::string file = folder + "exam" + std::to_string(named < 0 ? n : named);
        std::ofstream(file + ".part", std::ios::binary) << KindOf(n).file(n);
        fs::rename(file + ".part", file + KindOf(n).ending);
    }
    bool Waits(int n) const { return WaitsIn(exchange_, n); }
    std::vector<std::string> WaitingFiles() const { return NamesBelow(exchange_, Waiting); }

    // The windows on the program's screen (tests/app/plugin/WindowTrace.cpp).
    std::string Screen() const { return TextOf(Trace()); }
    // A standing notice on its screen.
    bool Told() const { return Contains(Screen(), "MessageDialogWindow"); }
    // The texts of the notices on its screen, one a line.
    std::string NoticeTexts() const { return TextOf(Trace() + "-texts"); }
    // The title of its database's window, "" while none shows.
    std::string DatabaseTitle() const
    {
        std::istringstream lines(Screen());
        for (std::string line; std::getline(lines, line);)
            if (EndsWith(line, "\tinner") && Contains(Upper(line), "CLINIC.PH")) {
                line = line.substr(line.find('\t') + 1);
                return line.substr(0, line.rfind('\t'));
            }
        return "";
    }
    // A database window marked write-protected: its title begins with the mark in brackets.
    bool DatabaseReadOnly() const { return DatabaseTitle().rfind("[", 0) == 0; }
    // The modal windows on its screen.
    std::string Modals() const
    {
        std::string modals;
        std::istringstream lines(Screen());
        for (std::string line; std::getline(lines, line);)
            if (EndsWith(line, "\tmodal"))
                modals += name + ": " + line + "\n";
        return modals;
    }

    // The entries of the database whose exam file is `phf` (read on the server, or a local one).
    Entries Read(const std::string& phf) const
    {
        Entries entries;
        const fs::path from = fs::path(phf).parent_path();
        const std::string copy = testenv::FreshDir("two-read");
        std::error_code ec;
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
            if (const std::string file = Upper(it->path().filename().string());
                file.rfind("CLINIC.", 0) == 0 && !EndsWith(file, ".WRITER")) {
                std::error_code copied;
                fs::copy_file(it->path(), fs::path(copy) / it->path().filename(), copied);
            }
        std::error_code sized;
        entries.records = static_cast<long>(fs::file_size(phf, sized) / 1280);
        Within([&] {
            VelmorinDatenbank_klasse db;
            if (!(entries.opens = db.Oeffnen(copy + "/" + fs::path(phf).filename().string()) == 1))
                return 0;
            for (int i = 0; i < db.EintragAnzahl(); ++i) {
                GFRohdaten_klasse exam;
                entries.patients.push_back(db.RohdatenNachIndexLesen(i, exam)
                                               ? std::string(exam.PatientDaten()->patientName)
                                               : "(entry " + std::to_string(i) + " cannot be read)");
            }
            db.Schliessen();
            return 0;
        });
        return entries;
    }
    // The device files its program set aside as damaged (its log folder's "ErrorFiles").
    std::vector<std::string> SetAside() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().parent_path().filename() == "ErrorFiles")
                names.push_back(it->path().filename().string());
        return names;
    }
    std::string LocalDatabase() const { return folder_ + "/data/clinic.phf"; }
    std::string LocalData() const { return folder_ + "/data/"; }

private:
    static QString Unshare()
    {
        QString found = QStandardPaths::findExecutable("unshare");
        return found.isEmpty() ? QStandardPaths::findExecutable("unshare", {"/usr/bin", "/bin", "/usr/sbin"})
                               : found;
    }
    std::string Trace() const { return folder_ + "/windows"; }
    std::string Rules() const { return folder_ + "/faults"; }

    std::string folder_, database_, backup_, exchange_;
    std::unique_ptr<QProcess> process_;
};

// What rows of two, three or more computers on one share look at and wait for: the base of
// their fixtures (`Row` the parameter of a row).
template <typename Row>
class ComputersRow : public ::testing::TestWithParam<Row> {
protected:
    using Computers = std::vector<const Computer*>;

    // Why such rows cannot run here (no share through smbnetfs, no namespaces for the
    // programs), else "".
    static std::string Unavailable()
    {
        if (const std::string why = SambaShare::Unavailable(Client::Smbnetfs); !why.empty())
            return "no Samba share through smbnetfs: " + why;
        QProcess probe;
        probe.start("unshare",
                    {"--pid", "--fork", "--uts", "--mount-proc", "--kill-child", "hostname", "praxis-x"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            return "no PID and UTS namespaces of their own for the programs (unshare --pid --uts "
                   "--mount-proc)";
        return "";
    }
    // The share mounted for `count` computers, 'a', 'b', ... in turn: their roots, or fewer when
    // a mount failed (the share's problem says why).
    static std::vector<std::string> Mounts(SambaShare& share, int count)
    {
        std::vector<std::string> roots;
        for (char letter = 'a'; letter < 'a' + count; ++letter) {
            std::string root = share.MountFor(letter);
            if (root.empty())
                break;
            roots.push_back(root);
        }
        return roots;
    }

    // Three computers whose exchange folder is one folder on the share, each with a database of
    // its own on its own disk, or with `oneDatabase` all three with the one database "clinic.phf"
    // of the share's folder "data"; `problem` says why they could not be set up, else "".
    struct ThreeOnOneExchange {
        explicit ThreeOnOneExchange(bool oneDatabase = false)
        {
            if (!share.Ok()) {
                problem = share.problem;
                return;
            }
            roots = Mounts(share, 3);
            if (roots.size() != 3u) {
                problem = "a mount failed: " + share.problem;
                return;
            }
            fs::create_directories(exchange);
            if (oneDatabase) {
                fs::create_directories(data);
                database = data + "clinic.phf";
            }
            for (std::size_t i = 0; i < roots.size(); ++i) {
                computers.push_back(std::make_unique<Computer>(
                    static_cast<char>('a' + i), oneDatabase ? roots[i] + "data/clinic.phf" : "",
                    roots[i] + "exch/"));
                Computer& computer = *computers.back();
                // The one database is made by the first computer.
                if (!computer.made || (oneDatabase ? i == 0 && !computer.MakeDatabase(data)
                                                   : !computer.MakeDatabase(computer.LocalData()))) {
                    problem = "computer " + computer.name + " could not be set up";
                    return;
                }
            }
        }
        Computers All() const { return {computers[0].get(), computers[1].get(), computers[2].get()}; }
        // How often exam n is filed: in the one database, or across the computers' own.
        int Filed(int n) const
        {
            return database.empty() ? FiledAtAny(All(), n)
                                    : computers[0]->Read(database).Count(KindOf(n).mark(n));
        }
        std::string CountedAtEach(const std::vector<int>& which) const
        {
            return database.empty()
                       ? ComputersRow::CountedAtEach(All(), which)
                       : "\n  the database:" + Counted(computers[0]->Read(database), which) + "\n";
        }

        SambaShare share{Client::Smbnetfs};
        const std::string exchange = share.ServerRoot() + "exch/";  // as the server holds it
        const std::string data = share.ServerRoot() + "data/";      // as the server holds it
        std::string database;            // the one database's exam file as the server holds it, "" none
        std::vector<std::string> roots;  // the share through each mount
        std::vector<std::unique_ptr<Computer>> computers;
        std::string problem;
    };

    // Waits for `state` with the test's event loop running, looking four times a second (a look
    // may read a database), at most `seconds`.
    template <typename State>
    static bool Until(int seconds, State state)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!state()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QTest::qWait(250);
        }
        return true;
    }
    // The program receives, as its title shows it: the bound device of the last file port, and
    // no other program named as the receiver.
    static bool Receives(const Computer& computer)
    {
        const std::string screen = computer.Screen();
        return Contains(screen, std::string(String_class::DeviceDisplayName(kKinds[1].device))) &&
               !Contains(screen, " active on ");
    }
    static int Receivers(const Computers& computers)
    {
        return static_cast<int>(std::count_if(computers.begin(), computers.end(),
                                              [](const Computer* c) { return Receives(*c); }));
    }
    // Waits for `state` as Until does, and counts the looks that found more than one program
    // receiving in `several`.
    template <typename State>
    static bool UntilOneReceiver(int seconds, const Computers& computers, int& several, State state)
    {
        return Until(seconds, [&] {
            several += Receivers(computers) > 1 ? 1 : 0;
            return state();
        });
    }
    static std::string Screens(const Computers& computers)
    {
        std::string screens;
        for (const Computer* computer : computers)
            screens += computer->name + "'s screen:\n" + computer->Screen() + "  the notices' texts:\n" +
                       computer->NoticeTexts();
        return screens;
    }
    // The database's window shows on the computer's screen.
    static bool Opens(const Computer& computer)
    {
        return Until(40, [&] { return !computer.DatabaseTitle().empty(); });
    }
    static std::vector<int> Range(int from, int count)
    {
        std::vector<int> exams;
        for (int n = from; n < from + count; ++n)
            exams.push_back(n);
        return exams;
    }
    static std::string Counted(const Entries& entries, const std::vector<int>& exams)
    {
        std::string text;
        for (int n : exams)
            text += " " + KindOf(n).mark(n) + "x" + std::to_string(entries.Count(KindOf(n).mark(n)));
        return text;
    }
    static bool AllOnce(const Entries& entries, const std::vector<int>& exams)
    {
        return std::all_of(exams.begin(), exams.end(),
                           [&](int n) { return entries.Count(KindOf(n).mark(n)) == 1; });
    }
    // Entries of `entries` that belong to none of the exams.
    static std::vector<std::string> Strangers(const Entries& entries, const std::vector<int>& exams)
    {
        std::vector<std::string> strangers;
        for (const std::string& patient : entries.patients)
            if (std::none_of(exams.begin(), exams.end(),
                             [&](int n) { return Contains(Upper(patient), KindOf(n).mark(n)); }))
                strangers.push_back(patient);
        return strangers;
    }
    // Every entry can be read, none is a stranger, the exam file holds a header record and at
    // most two records an exam of the row: a batch cut off by a kill leaves records that no entry
    // lists, which no close removes (nobody deleted them), so that they count beside the entries.
    static void ExpectSound(const Entries& entries, const std::vector<int>& exams, const char* which)
    {
        SCOPED_TRACE(which);
        ASSERT_TRUE(entries.opens) << "the database does not open";
        EXPECT_EQ(Strangers(entries, exams), std::vector<std::string>{})
            << "entries that are no exam of the row, or cannot be read:\n"
            << Joined(entries.patients);
        EXPECT_LE(entries.records, 1 + 2 * static_cast<long>(std::max(entries.patients.size(), exams.size())))
            << "exam records of the database";
    }
    // Rows of one exchange folder and a local database each: the count of exam n across the
    // computers' databases, and the counts of `which` in each, for a message.
    static int FiledAtAny(const Computers& computers, int n)
    {
        int filed = 0;
        for (const Computer* computer : computers)
            filed += computer->Read(computer->LocalDatabase()).Count(KindOf(n).mark(n));
        return filed;
    }
    static std::string CountedAtEach(const Computers& computers, const std::vector<int>& which)
    {
        std::string text = "\n";
        for (const Computer* computer : computers)
            text += "  " + computer->name + ":" + Counted(computer->Read(computer->LocalDatabase()), which) +
                    "\n";
        return text;
    }
};

}  // namespace clinic
