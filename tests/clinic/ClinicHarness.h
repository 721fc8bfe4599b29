// The installation harness of the clinic suite: an installation of the real main program and
// agent of its own (drive root, home, configuration, exchange, data and backup folders, the rule
// file of the file-call seam, the programs' stopwatch sped up), the kinds of exams that arrive,
// and the fixture that watches the programs while a trouble lasts and checks the folders and
// databases afterwards. Every file of tests/clinic builds its rows on it.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/Registry.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "formats/HfaRecord.h"
#include "platform/LocalMessages.h"
#include "platform/QtPath.h"
#include "tests/app/ImportFiles.h"
#include "tests/clinic/SambaShare.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/support/TestEnv.h"

namespace clinic {

namespace fs = std::filesystem;

// The programs' stopwatch runs this many times as fast as the test's: ten seconds of a trouble
// are minutes of the programs' back-off. The calendar keeps its pace, so the polling stamp's
// staleness (calendar seconds) is the same as in a clinic and no receiver takes another over.
constexpr int kClockSpeed = 20;
// Exams of each kind a row delivers.
constexpr int kExams = 6;
// The ceiling of a wait for a state the programs reach (a program receives, the line's records
// went over, nothing waits, a notice stands): generous for a loaded machine or a sanitizer build,
// as a row goes on as soon as it sees the state.
constexpr int kCeilingSeconds = 120;

enum Flags : unsigned {
    kTold = 1,            // a standing notice tells the trouble at its end
    kRestart = 2,         // the main program is ended and started again in the middle
    kAgentFirst = 4,      // the agent receives the first half, then ends and the main program takes over
    kDoublesRefused = 8,  // "No double exams" on (else off, a clinic's choice that lets a double show)
    kSmallDisk = 16,  // (root) the data folder is a small disk of its own, filled up while the trouble lasts
    // Removals fail: an exam's delivered device file and its filed exam both stand until they can
    // go, two files an exam (neither multiplies).
    kRemovalsFail = 64,
    // The trouble is the Samba share's (the row's client and folders): it goes away (unmounted,
    // its client ends) and is mounted again at the trouble's end.
    kShareAway = 128,
    // The share's client process dies while mounted (names and open files below it fail) and is
    // mounted again at the trouble's end: the files open on the dead mount stay dead.
    kClientEnds = 256,
    // The share's server stops (SIGSTOP) and goes on at the trouble's end: every call that reaches
    // it hangs meanwhile. The main program's window is asked all along how fast it answers.
    kShareHangs = 512,
    // The main program's window is asked all along how fast it answers (a trouble that holds up
    // the receiving's own calls, as a share that hangs does).
    kWindowAsked = 1024,
    // The share is unmounted lazily with its client left running (the old mount keeps serving the
    // files the programs hold open), mounted again by a new client with the same cache folder at
    // the trouble's end, and then the old client ends with what it had not sent.
    kShareAwayLazily = 2048,
};

// The folders a row puts on its Samba share.
enum Folders : unsigned { kExchangeFolder = 1, kDataFolder = 2, kBackupFolder = 4 };

struct Row {
    const char* name;
    const char* rules;  // the rule file's text while the trouble lasts
    int seconds;        // how long it lasts, in the test's seconds
    unsigned flags;
    Client share = Client::None;  // the client through which the folders of `onShare` are on a Samba share
    unsigned onShare = 0;         // Folders
};

void PrintTo(const Row& row, std::ostream* out);

// Two letters of n's own.
std::string Letters(int n);

// A kind of exam: the ending of its device file, the device type that receives it (on the file
// interface, or on COM1 for the serial kind), its file or transmission for exam n, a part of the
// patient name that only exam n's entry shows, and whether it comes over the serial line (its
// device file is then the one the receiver writes into the exchange folder).
struct Kind {
    const char* ending;
    int device;
    std::string (*file)(int n);
    std::string (*mark)(int n);
    bool serial = false;
};

extern const std::array<Kind, 4> kKinds;

bool EndsWith(const std::string& text, const std::string& end);
bool Contains(const std::string& text, const std::string& part);
bool DeviceFile(const std::string& name);
// A file of an exam on its way: a device file, a converted exam, one being filed.
bool Waiting(const std::string& name);
// Work of a step that did not finish (a device file kept in the backup folder is none), or a
// file of a folder's write test.
bool Leftover(const std::string& name);
std::vector<std::string> NamesBelow(const std::string& folder, bool (*which)(const std::string&));
std::string Joined(const std::vector<std::string>& lines);
std::string TextOf(const std::string& path);

// The installation of one row: drive root, home and configuration of its own, the exchange, data
// and backup folders, the rule file, and the programs started in it.
// Runs `step` in this process as the installation below `folder` would: its root, its private
// config folder and its home in the environment for the step's time.
template <typename Step>
auto WithinInstallation(const std::string& folder, Step step) -> decltype(step())
{
    const std::string saved[] = {std::getenv("VELMORIN_ROOT"), std::getenv("XDG_CONFIG_HOME"),
                                 std::getenv("HOME")};
    setenv("VELMORIN_ROOT", (folder + "/drive").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("HOME", (folder + "/home").c_str(), 1);
    auto result = step();
    setenv("VELMORIN_ROOT", saved[0].c_str(), 1);
    setenv("XDG_CONFIG_HOME", saved[1].c_str(), 1);
    setenv("HOME", saved[2].c_str(), 1);
    return result;
}

class Clinic {
public:
    explicit Clinic(const Row& row) : row_(row), folder_(testenv::FreshDir("clinic"))
    {
        for (const char* sub : {"drive", "home", "config", "data", "runtime"})
            fs::create_directories(folder_ + "/" + sub);
        fs::permissions(folder_ + "/runtime", fs::perms::owner_all);
        backup_ = testenv::ShortDir("clinic-bak") + "/";
        data_ = folder_ + "/data/";
        if ((row_.flags & kSmallDisk) &&
            !(mounted = ::mount("tmpfs", data_.c_str(), "tmpfs", 0, "size=2m") == 0))
            return;
        std::string sharedExchange;
        if (row_.share != Client::None) {
            if (!(shareUnavailable = SambaShare::Unavailable(row_.share)).empty())
                return;
            share = std::make_unique<SambaShare>(row_.share);
            if (!share->Ok())
                return;
            const std::pair<unsigned, std::string*> places[] = {
                {kDataFolder, &data_}, {kBackupFolder, &backup_}, {kExchangeFolder, &sharedExchange}};
            for (const auto& [which, folder] : places)
                if (row_.onShare & which) {
                    *folder = share->Root() + (which == kDataFolder     ? "data/"
                                               : which == kBackupFolder ? "bak/"
                                                                        : "exch/");
                    fs::create_directories(*folder);
                }
            // The perimeter's computer drops its files on the server, whether or not the share
            // reaches the clinic's computer just then.
            if (row_.onShare & kExchangeFolder)
                arrivals_ = share->ServerRoot() + "exch/";
        }
        made = Within([&] {
            // The perimeter's line is COM1, the slave of the test's pseudo terminal.
            if (!line_.Ok() || RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, line_.SlavePath(),
                                                  "COM1", nullptr, 0) != 1)
                return false;
            importtest::EmpfangEinstellen(
                {{1, kKinds[3].device}, {5, kKinds[0].device}, {6, kKinds[1].device}}, 0);
            Optionen_klasse options;
            options.Einlesen();
            options.Daten.SetBackupSwitch(1);  // the device files are kept in the backup too
            if (!options.Daten.SetBackupFolder(backup_))
                return false;
            options.Daten.SetStartCommandFlag(0);  // no first-start questions
            options.Daten.SetViewingMode(0);
            options.Daten.SetNoDoubleExams((row_.flags & kDoublesRefused) ? 1 : 0);
            if (!sharedExchange.empty()) {
                options.Daten.SetUseSpecialFolder(1);
                if (!options.Daten.SetSpecialFolder(sharedExchange))
                    return false;
            }
            options.Setzen();
            exchange_ = sharedExchange.empty() ? std::string(options.AustauschVerzeichnis()) : sharedExchange;
            fs::create_directories(exchange_);
            // While the options' folder cannot be used, what comes over a line is received into
            // the installation's own exchange folder, and filed and copied from there.
            ownExchange_ = System_klasse::ExchangeVerzeichnis();
            std::error_code same;
            if (fs::equivalent(ownExchange_, exchange_, same))
                ownExchange_.clear();
            if (arrivals_.empty())
                arrivals_ = exchange_;
            // A database for the share is made on the local disk and copied there, as a clinic
            // moves its database to the server.
            const std::string local = folder_ + "/data/";
            VelmorinDatenbank_klasse db;
            String_class path = local + "clinic.phf";
            const bool made = db.Neu() == 1 && db.Speichern(path, 0) == 1;
            db.Schliessen();
            if (made && local != data_)
                for (const char* file : {"clinic.phf", "clinic.phd"})
                    fs::copy_file(local + file, data_ + file);
            return made;
        });
    }
    ~Clinic()
    {
        for (auto* program : {&main_, &agent_})
            if (*program && (*program)->state() != QProcess::NotRunning) {
                (*program)->kill();
                (*program)->waitForFinished(5000);
            }
        if (mounted)
            ::umount2(data_.c_str(), MNT_DETACH);
    }

    bool made = false;             // the installation and its database
    bool mounted = false;          // the small disk of the data folder
    std::string shareUnavailable;  // why the row's share cannot be had here
    std::unique_ptr<SambaShare> share;

    template <typename Step>
    auto Within(Step step) const -> decltype(step())
    {
        return WithinInstallation(folder_, step);
    }

    // The trouble starts: the row's rules, the folders put in.
    void TroubleStarts() const
    {
        std::string text = row_.rules;
        const std::pair<const char*, std::string> folders[] = {{"{exchange}", Canonical(exchange_)},
                                                               {"{data}", Canonical(data_)},
                                                               {"{backup}", Canonical(backup_)}};
        for (const auto& [mark, path] : folders)
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, std::string(mark).size(), path);
        std::ofstream(Rules() + ".new") << text << "\n";
        fs::rename(Rules() + ".new", Rules());
        if (row_.flags & kShareAway) {
            EXPECT_TRUE(share->Away()) << "the share was not unmounted";
        }
        if (row_.flags & kClientEnds) {
            EXPECT_TRUE(share->ClientEnds()) << "the share's client did not end";
        }
        if (row_.flags & kShareAwayLazily) {
            EXPECT_TRUE(share->AwayLeavingItsClient()) << "the share was not unmounted lazily";
        }
        if (row_.flags & kShareHangs) {
            EXPECT_TRUE(share->Hangs(true)) << "the share's server did not stop";
        }
        if (mounted) {
            std::ofstream filler(data_ + "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
            }
        }
    }
    void TroubleEnds() const
    {
        fs::remove(Rules());
        if (mounted)
            fs::remove(data_ + "filler");
        if (row_.flags & (kShareAway | kClientEnds | kShareAwayLazily)) {
            EXPECT_TRUE(share->Back()) << "the share was not mounted again: " << share->problem;
        }
        if (row_.flags & kShareHangs) {
            EXPECT_TRUE(share->Hangs(false)) << "the share's server did not go on";
        }
    }

    void StartMain()
    {
        main_ = Start("Torvale", {"/__MULTI__", platform::QtPath(data_ + "clinic.phf")}, "main");
    }
    void StartAgent() { agent_ = Start("Lumdrake", {}, "agent"); }
    // Ended as a session ends them; false when it took longer than ten seconds.
    bool StopMain() { return Stop(main_); }
    bool StopAgent() { return Stop(agent_); }

    // The device files of exam n arrive, one of each kind (written beside, then renamed, as a
    // copy over a share ends); its HFA record waits for the line (SendOverTheLine).
    void Arrives(int n)
    {
        for (const Kind& kind : kKinds) {
            if (kind.serial) {
                lineWaiting_.push_back(kind.file(n));
                continue;
            }
            const std::string name = arrivals_ + "exam" + std::to_string(n);
            std::ofstream(name + ".part", std::ios::binary) << kind.file(n);
            fs::rename(name + ".part", name + kind.ending);
        }
        SendOverTheLine();
    }
    // The perimeter sends the records that wait, once a program has held COM1 for two and a half
    // seconds: the opening waits for the next full second twice, and the line's worker drops
    // what came before it began to wait. A program that ends frees the port and the next one to
    // receive opens it: in the row where the agent receives first, the records that arrive as it
    // ends go to the main program once it has taken over.
    void SendOverTheLine()
    {
        const int64_t holder = PortHolder();
        const auto now = std::chrono::steady_clock::now();
        if (holder != portHolder_) {
            portHolder_ = holder;
            portHeldSince_ = now;
        }
        if (holder == 0 || now - portHeldSince_ < std::chrono::milliseconds(2500))
            return;
        for (const std::string& record : lineWaiting_)
            EXPECT_TRUE(line_.Send(record + "\x04")) << "the line took no record";
        lineWaiting_.clear();
    }
    // The HFA records not sent yet.
    int LineWaiting() const { return static_cast<int>(lineWaiting_.size()); }
    int WaitingFiles() const { return static_cast<int>(WaitingNames().size()); }
    std::vector<std::string> WaitingNames() const
    {
        std::vector<std::string> names = NamesBelow(exchange_, Waiting);
        if (!ownExchange_.empty())
            for (std::string& name : NamesBelow(ownExchange_, Waiting))
                names.push_back(std::move(name));
        return names;
    }
    // Waits until a program receives, the line's records sent meanwhile.
    bool StartsReceiving(int ms = kCeilingSeconds * 1000)
    {
        return QTest::qWaitFor(
            [&] {
                SendOverTheLine();
                return Receiving();
            },
            ms);
    }
    // True while a program's polling stamp is fresh.
    bool Receiving() const
    {
        return Within([&] { return System_klasse::PollingAktiv(exchange_) == 1; });
    }

    // Whether the row asks the main program's window how fast it answers.
    bool AsksTheWindow() const { return row_.flags & (kShareHangs | kWindowAsked); }
    // How long the main program's window (its GUI thread reads the messages) took to answer a
    // message, in milliseconds; `ceilingMs` or more when it did not answer within that.
    int64_t WindowAnswerMs(int ceilingMs) const
    {
        const auto start = std::chrono::steady_clock::now();
        Within([&] {
            return platform::SendWindowMessage("Velmorin Shell", {"Velmorin clinic: are you there", 0, 0, ""},
                                               ceilingMs);
        });
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // True when a standing notice of the main program is on its screen.
    bool Told() const { return Contains(TextOf(Trace("main")), "MessageDialogWindow"); }
    std::string Screen() const { return TextOf(Trace("main")); }
    // The texts of the notices on the screens of the programs now, a line each.
    std::string NoticeTexts() const
    {
        std::string texts;
        for (const char* program : {"main", "agent"}) {
            std::istringstream lines(TextOf(Trace(program) + "-texts"));
            for (std::string line; std::getline(lines, line);)
                texts += std::string("  ") + program + ": " + line + "\n";
        }
        return texts;
    }
    // The texts of the main program's standing notices that tell a trouble of the folders, which
    // is over once the folder answers again: the backup folder, a copy into it, the import backup.
    std::vector<std::string> NoticesOfTheTrouble() const
    {
        static const char* const kBeginnings[] = {"The backup folder", "The new file cannot be used.",
                                                  "The IMPORT-BACKUP is not working."};
        std::vector<std::string> notices;
        std::istringstream lines(TextOf(Trace("main") + "-texts"));
        for (std::string line; std::getline(lines, line);)
            for (const char* beginning : kBeginnings)
                if (line.rfind(beginning, 0) == 0)
                    notices.push_back(line);
        return notices;
    }
    // True once the main program's window is on its screen: its start, the receivers' too, is through.
    bool MainUp() const { return Contains(Screen(), "ProgrammFenster_klasse\t"); }
    // The modal windows on the screens of the programs now, the agent's status window aside.
    std::string Modals() const
    {
        std::string modals;
        for (const char* program : {"main", "agent"}) {
            std::istringstream lines(TextOf(Trace(program)));
            for (std::string line; std::getline(lines, line);)
                if (EndsWith(line, "\tmodal") && line.rfind("LumdrakeDialog_klasse\t", 0) != 0)
                    modals += std::string(program) + ": " + line + "\n";
        }
        return modals;
    }

    // Leftovers in the exchange, data and backup folders.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> all;
        for (const std::string& folder : {exchange_, ownExchange_, data_, backup_})
            if (!folder.empty())
                for (const std::string& name : NamesBelow(folder, Leftover))
                    all.push_back(name);
        for (const std::string& name : WaitingNames())
            if (std::find(all.begin(), all.end(), name) == all.end())
                all.push_back(name);
        return all;
    }
    // The patients of the database's entries, sorted, read from a copy of the pair; the exam
    // records of its exam file go to `records`.
    std::vector<std::string> Patients(const std::string& phf, long* records = nullptr) const
    {
        const std::string copy = testenv::FreshDir("clinic-read") + "/copy.phf";
        std::error_code ec;
        for (const char ending : {'f', 'd'})
            if (!ec)
                fs::copy_file(phf.substr(0, phf.size() - 1) + ending,
                              copy.substr(0, copy.size() - 1) + ending, ec);
        if (ec)
            return {"(the database cannot be read: " + ec.message() + ")"};
        if (records)
            *records = static_cast<long>(fs::file_size(phf) / 1280);
        return Within([&] {
            VelmorinDatenbank_klasse db;
            if (db.Oeffnen(copy) != 1)
                return std::vector<std::string>{"(the database does not open)"};
            std::vector<std::string> names = importtest::Patienten(db);
            db.Schliessen();
            return names;
        });
    }
    std::string Database() const { return data_ + "clinic.phf"; }
    // The device files kept in the backup folder.
    int BackupDeviceFiles() const { return static_cast<int>(BackupDeviceFileNames().size()); }
    std::vector<std::string> BackupDeviceFileNames() const { return NamesBelow(backup_, DeviceFile); }
    // The patients of every backup database, sorted.
    std::vector<std::string> BackupPatients() const
    {
        std::vector<std::string> names;
        for (const std::string& phf :
             NamesBelow(backup_, [](const std::string& n) { return EndsWith(n, ".phf"); }))
            for (const std::string& name : Patients(phf))
                names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // The process id of the program that holds the slave of the line open, else 0.
    int64_t PortHolder() const
    {
        for (const auto* program : {&main_, &agent_}) {
            if (!*program || (*program)->state() != QProcess::Running)
                continue;
            std::error_code ec;
            const fs::path fds = "/proc/" + std::to_string((*program)->processId()) + "/fd";
            for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec))
                if (fs::read_symlink(it->path(), ec) == fs::path(line_.SlavePath()))
                    return (*program)->processId();
        }
        return 0;
    }
    static std::string Canonical(const std::string& folder)
    {
        return fs::weakly_canonical(fs::path(folder)).string();
    }
    std::string Rules() const { return folder_ + "/faults"; }
    std::string Trace(const std::string& program) const { return folder_ + "/" + program + "-windows"; }

    std::unique_ptr<QProcess> Start(const char* program, const QStringList& arguments,
                                    const std::string& trace)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", WINDOW_TRACE_LIBRARY);
        environment.insert("VELMORIN_WINDOW_TRACE", platform::QtPath(Trace(trace)));
        if (testenv::kAddressSanitizer)
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        environment.insert("VELMORIN_ROOT", platform::QtPath(folder_ + "/drive"));
        environment.insert("HOME", platform::QtPath(folder_ + "/home"));
        environment.insert("XDG_CONFIG_HOME", platform::QtPath(folder_ + "/config"));
        environment.insert("XDG_RUNTIME_DIR", platform::QtPath(folder_ + "/runtime"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMORIN_FILE_FAULTS", platform::QtPath(Rules()));
        environment.insert("VELMORIN_CLOCK_SPEED", QString::number(kClockSpeed));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(QCoreApplication::applicationDirPath() + "/" + program, arguments);
        EXPECT_TRUE(process->waitForStarted(5000)) << program;
        return process;
    }
    static bool Stop(std::unique_ptr<QProcess>& process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return true;
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        if (process->waitForFinished(10000))
            return true;
        process->kill();
        process->waitForFinished(5000);
        return false;
    }

    const Row& row_;
    PtyPeer line_;
    std::vector<std::string> lineWaiting_;
    int64_t portHolder_ = 0;
    std::chrono::steady_clock::time_point portHeldSince_;
    std::string folder_, exchange_, data_, backup_;
    std::string ownExchange_;  // the installation's own exchange folder, when the options name another
    std::string arrivals_;  // where the device files arrive: the exchange folder, or its folder on the server
    std::unique_ptr<QProcess> main_, agent_;
};

class ClinicFixture : public ::testing::Test {
protected:
    // The row: the programs run and receive, the trouble starts and the exams arrive, the trouble
    // lasts (in its middle the main program restarts or the agent leaves, as the row says) and
    // ends; then every exam is filed once, without a restart and after one.
    void RunRow(const Row& row);

    // A modal window that stands longer than the longest timed notice of these rows (ten seconds,
    // "This database is write-protected" of a start into a folder that takes no claim), and the
    // time a loaded machine takes to close it and write its screen anew, waits for somebody: noted.
    // A timed notice seen from outside stands its ten seconds and a little more now and then.
    static constexpr auto kModalWaits = std::chrono::seconds(10 + 3 * VELMORIN_TEST_TIME_FACTOR);
    void LookForModals(const Clinic& clinic)
    {
        // A share's client that ended by itself (rclone 1.60's smb backend crashes now and then
        // when a file is read while its upload goes on) leaves every name below its mount
        // failing. It is mounted again, as a clinic's IT would, and the row goes on: the program
        // must come through a client that ends, as in the rows that end it, with every exam once.
        // A client that ends again and again, or cannot be mounted again, fails the row at once.
        if (clinic.share && !clientEndFailed) {
            const std::string ended = clinic.share->EndedByItself();
            if (!ended.empty()) {
                std::fprintf(stderr, "%s\n", ended.c_str());
                clientEndFailed = ++clientEnds > 2 || !clinic.share->Back();
                if (clientEndFailed)
                    ADD_FAILURE() << ended << "\nnot mounted again: " << clinic.share->problem;
            }
        }
        const std::string modals = clinic.Modals();
        const auto now = std::chrono::steady_clock::now();
        if (modals.empty())
            modalSince.reset();
        else if (!modalSince)
            modalSince = now;
        else if (now - *modalSince > kModalWaits && waitingModals.find(modals) == std::string::npos)
            waitingModals += modals + "  the texts on the screens:\n" + clinic.NoticeTexts();
    }
    int clientEnds = 0;            // the times the share's client ended by itself
    bool clientEndFailed = false;  // told once: it ended too often or did not mount again
    // Runs the test's event loop for `ms`, noting the most waiting files seen meanwhile.
    void Watch(Clinic& clinic, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            clinic.SendOverTheLine();
            CountWaiting(clinic);
            LookForModals(clinic);
            if (clinic.AsksTheWindow()) {
                // A machine whose cores are all busy may keep one answer past the second now and
                // then; a window held up by the share (for seconds) keeps the next one too.
                int64_t ms = clinic.WindowAnswerMs(kAnswerCeilingMs);
                if (ms >= kAnswerCeilingMs)
                    ms = std::min(ms, clinic.WindowAnswerMs(kAnswerCeilingMs));
                slowestAnswerMs = std::max(slowestAnswerMs, ms);
            }
            QTest::qWait(200);
        }
    }
    // Watches as Watch until `state` holds, at most `seconds`; false when it never did.
    bool WatchUntil(Clinic& clinic, const std::function<bool()>& state, int seconds = kCeilingSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            clinic.SendOverTheLine();
            if (state())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            CountWaiting(clinic);
            LookForModals(clinic);
            QTest::qWait(100);
        }
    }
    // Until the HFA records that arrived went over the line, watching as Watch.
    bool Sent(Clinic& clinic)
    {
        return WatchUntil(clinic, [&] { return clinic.LineWaiting() == 0; });
    }
    // Until a standing notice of the main program is on its screen, watching as Watch.
    bool Told(Clinic& clinic)
    {
        return WatchUntil(clinic, [&] { return clinic.Told(); });
    }
    // Until no notice of the trouble stands on the main program's screen, watching as Watch.
    bool NoticesGone(Clinic& clinic)
    {
        return WatchUntil(clinic, [&] { return clinic.NoticesOfTheTrouble().empty(); });
    }
    // Until nothing waits in the exchange folder for three seconds, watching as Watch.
    bool Settle(Clinic& clinic)
    {
        auto quiet = std::chrono::steady_clock::now();
        return WatchUntil(clinic, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (clinic.WaitingFiles() > 0)
                quiet = now;
            return now - quiet > std::chrono::seconds(3);
        });
    }
    // Waits at most `seconds` until no work of an unfinished step is left (Clinic::Leftovers).
    bool WaitForNoLeftovers(Clinic& clinic, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!clinic.Leftovers().empty()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            LookForModals(clinic);
            QTest::qWait(200);
        }
        return true;
    }
    // The bound in which the program removes a journal whose removal failed once removals work
    // again (an import pass, then the backup's 10 seconds), with room for a loaded machine.
    static constexpr int kLeftoverBoundSeconds = 60;
    // Whether each mark is in exactly one of the names, and no other name is.
    static bool EachOnce(const std::vector<std::string>& names, const std::vector<std::string>& marks)
    {
        if (names.size() != marks.size())
            return false;
        return std::all_of(marks.begin(), marks.end(), [&](const std::string& mark) {
            return std::count_if(names.begin(), names.end(), [&](std::string name) {
                       std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                       return Contains(name, mark);
                   }) == 1;
        });
    }
    // Each mark in exactly one of the names, and no other name.
    static void ExpectEachOnce(const std::vector<std::string>& names, const std::vector<std::string>& marks,
                               const char* where)
    {
        EXPECT_EQ(names.size(), marks.size()) << where << ":\n" << Joined(names);
        std::string notOnce;
        for (const std::string& mark : marks) {
            const auto count = std::count_if(names.begin(), names.end(), [&](std::string name) {
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                return Contains(name, mark);
            });
            if (count != 1)
                notOnce += " " + mark + " x" + std::to_string(count);
        }
        EXPECT_EQ(notOnce, "") << where << ": exams not there once (the exam of each mark), among\n"
                               << Joined(names);
    }
    // With the programs ended: each exam once in the database and in the backup, nothing else,
    // no work left behind, no dead exam records.
    void ExpectFiledOnce(const Clinic& clinic, const std::vector<std::string>& expected, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(clinic.Leftovers(), std::vector<std::string>{}) << "left behind:\n"
                                                                  << Joined(clinic.Leftovers());
        long records = 0;
        ExpectEachOnce(clinic.Patients(clinic.Database(), &records), expected, "in the database");
        // A header record and at most two records an exam.
        EXPECT_LE(records, 1 + 2 * static_cast<long>(expected.size())) << "exam records of the database";
        ExpectEachOnce(clinic.BackupPatients(), expected, "in the backup");
        EXPECT_EQ(clinic.BackupDeviceFiles(), static_cast<int>(expected.size()))
            << "device files kept in the backup:\n"
            << Joined(clinic.BackupDeviceFileNames());
    }

    // The waiting files of the exchange folder that stood six seconds, two ticks of the import: the
    // names seen in every look of the last six seconds (whatever the looks' pace) are noted, so that
    // a file in passing is not: a device file beside its converted exam while its poll copies it
    // into the backup folder, or until an import takes the exam, at the latest the pass after the
    // one running when it came, however long a poll or a pass takes on a loaded machine (and that
    // many times longer in a slower build). A file that multiplies stands, and is counted.
    void CountWaiting(const Clinic& clinic)
    {
        constexpr auto kStood = std::chrono::seconds(6 * VELMORIN_TEST_TIME_FACTOR);
        const auto now = std::chrono::steady_clock::now();
        looks.push_back({now, clinic.WaitingNames()});
        // The oldest look kept is the last one at least that old.
        while (looks.size() > 1 && now - looks[1].at >= kStood)
            looks.erase(looks.begin());
        if (now - looks.front().at < kStood)
            return;
        std::vector<std::string> stood = looks.front().names;
        std::sort(stood.begin(), stood.end());
        for (auto look = looks.begin() + 1; look != looks.end() && !stood.empty(); ++look) {
            std::vector<std::string> seen = look->names;
            std::sort(seen.begin(), seen.end());
            std::vector<std::string> both;
            std::set_intersection(stood.begin(), stood.end(), seen.begin(), seen.end(),
                                  std::back_inserter(both));
            stood.swap(both);
        }
        if (static_cast<int>(stood.size()) > mostWaiting) {
            mostWaiting = static_cast<int>(stood.size());
            mostWaitingNames = stood;
        }
    }

    struct Look {
        std::chrono::steady_clock::time_point at;
        std::vector<std::string> names;
    };
    std::vector<Look> looks;
    // The window is taken to hang when it does not answer a message within this: a second, what
    // a user bears at a menu (a GUI thread held up by a share waits for tens of seconds), times
    // the build's time factor.
    static constexpr int kAnswerCeilingMs = 1000 * VELMORIN_TEST_TIME_FACTOR;
    int64_t slowestAnswerMs = 0;
    int mostWaiting = 0;
    std::vector<std::string> mostWaitingNames;  // what waited when mostWaiting was seen
    std::optional<std::chrono::steady_clock::time_point> modalSince;
    std::string waitingModals;
};

}  // namespace clinic
