// Two computers of the clinic on one share (tests/clinic/TwoComputers.h): two smbnetfs mounts of the
// row's own Samba share, each program in namespaces of its own, nobody answering. What decides
// between the two programs can only be what the share decides for every client.
//
// - One database on the share, exams arriving at both computers (each its own local exchange
//   folder): the first program holds the database, the other opens it write-protected; the
//   writer's exams are filed once each, the other's are each filed once or wait (told on screen)
//   until that computer opens the database again after the writer closed it.
// - One computer files while the other only views the database: all of its exams are filed.
// - One exchange folder on the share for both: one program receives, the other's title names the
//   receiving computer, every exam is filed once, all by the one.
// - A computer killed while it files into the database or while it receives: the other goes on;
//   once the dead one's claim or stamp has aged on the share, the other takes over. A receiver
//   killed, started again, or whose mount hung for longer than its stamp stays fresh, has stepped
//   back: it files nothing from the exchange folder while the other receives, and no device file
//   is set aside as damaged.
// - One exchange folder and one database on the share, the claim's limit longer than the stamp's:
//   the receiving writer killed, the other takes the receiving over, and the killed one starts
//   again within its claim's limit, taking its dead claim back at once: the exams that arrive
//   are filed, once each, within the claim's limit and a poll after the restart, and so are
//   those after them. A binder whose share stood inside its binding (its stamp's create held) for
//   longer than the binding lock holds, while the other computer's program broke the lock and
//   bound: once its share answers it binds nothing. Never two receivers (titles sampled).
//
// Whatever happens, no exam is lost or doubled, every entry of a database can be read, and after
// the programs ended the share's data folder holds the database and nothing else.
// A row that cannot have its share here (no root, no /dev/fuse, a program missing) says why and is
// skipped.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>

#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"

namespace {

using namespace clinic;

enum class Fall {
    ExamsAtBoth,        // one database on the share
    OneViews,           // one database on the share, the second computer only looks
    OneExchangeFolder,  // one exchange folder on the share, a database each
    WriterKilled,       // one database on the share, its writer killed while it files
    ReceiverKilled,     // one exchange folder on the share, its receiver killed while it takes exams up
    ReceiverHung,       // one exchange folder on the share, its receiver's mount stopped for long
    WriterRestarted,    // one exchange folder and one database on the share, the receiving writer restarted
    BinderHung,         // one exchange folder on the share, a binder's share stood inside its binding
};

struct TwoRow {
    const char* name;
    Fall fall;
    int examsA;  // exams that arrive at the first computer (or in the shared exchange folder)
    int examsB;  // exams that arrive at the second one
    // ReceiverKilled: the device file whose first open under its work name stands still until the
    // receiver is killed there (renamed into work, nothing of it written yet); nullptr: killed at
    // the first sight of its work.
    const char* killedAt = nullptr;
};

void PrintTo(const TwoRow& row, std::ostream* out)
{
    *out << row.name;
}

const TwoRow kTwoRows[] = {
    {"OneDatabaseExamsArriveAtBoth", Fall::ExamsAtBoth, 4, 4},
    {"OneFilesWhileTheOtherViews", Fall::OneViews, 10, 0},
    {"OneExchangeFolderOnTheShare", Fall::OneExchangeFolder, 6, 0},
    {"WriterKilledWhileItFiles", Fall::WriterKilled, 5, 3},
    {"ReceiverKilledWhileItReceives", Fall::ReceiverKilled, 7, 0},
    // A DICOM file in work where the share cannot give its name back: the PDIF pass of the same
    // plug-in runs first at the takeover.
    {"ReceiverKilledWithADicomFileInWork", Fall::ReceiverKilled, 7, 0, "^exam2.dcm"},
    {"ReceiverWhoseMountHungStepsBack", Fall::ReceiverHung, 6, 0},
    {"ReceivingWriterRestartedWithinItsClaimsLimit", Fall::WriterRestarted, 6, 0},
    {"BinderWhoseShareStoodInItsBindingBindsNothing", Fall::BinderHung, 5, 0},
};

// The second computer's exams are numbered from here (names of their own).
constexpr int kFirstOfB = 20;

bool SharedDatabase(Fall fall)
{
    return fall == Fall::ExamsAtBoth || fall == Fall::OneViews || fall == Fall::WriterKilled ||
           fall == Fall::WriterRestarted;
}

bool SharedExchange(Fall fall)
{
    return !SharedDatabase(fall) || fall == Fall::WriterRestarted;
}

class TwoComputerRow : public ComputersRow<TwoRow> {
protected:
    using ComputersRow::Screens;
    static std::string Screens(const Computer& a, const Computer& b) { return Screens(Computers{&a, &b}); }
    // The files of the share's data folder other than the database's pair (with the programs
    // ended: no kept, new, journal or claim file stands).
    static std::vector<std::string> BesideThePair(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name != "clinic.phf" && name != "clinic.phd")
                names.push_back(name);
        }
        return names;
    }
    // Rows of one exchange folder and a database each: the count of exam n across both databases,
    // and the counts of `which` in each, for a message.
    static int FiledAtEither(const Computer& a, const Computer& b, int n) { return FiledAtAny({&a, &b}, n); }
    static std::string CountedAtBoth(const Computer& a, const Computer& b, const std::vector<int>& which)
    {
        return CountedAtEach({&a, &b}, which);
    }
    // `receiver` starts and files the exams `first` arriving in `exchange`; then `other` starts and
    // its title names the receiving computer.
    static void ReceiverThenOther(Computer& receiver, Computer& other, const std::vector<int>& first,
                                  const std::string& exchange)
    {
        receiver.Start();
        ASSERT_TRUE(Opens(receiver)) << "the database's window never showed\n" << Screens(receiver, other);
        for (int n : first)
            receiver.Arrives(n, exchange);
        ASSERT_TRUE(Until(40, [&] { return AllOnce(receiver.Read(receiver.LocalDatabase()), first); }))
            << receiver.name << " does not receive:" << CountedAtBoth(receiver, other, first)
            << Screens(receiver, other);
        other.Start();
        ASSERT_TRUE(Opens(other)) << "the database's window never showed\n" << Screens(receiver, other);
        ASSERT_TRUE(Until(30, [&] { return Contains(other.Screen(), receiver.name); }))
            << other.name << "'s title does not name the receiving computer\n"
            << Screens(receiver, other);
    }

    void RowOnOneDatabase(const TwoRow& row, Computer& a, Computer& b, const std::string& data);
    void RowOnOneExchangeFolder(const TwoRow& row, Computer& a, Computer& b, const std::string& exchange,
                                SambaShare& share, const std::string& mountedA);
    // The program of `a`, which stepped back, files nothing while `b` receives: exams n of `after`
    // arrive and are filed by `b` alone.
    void SteppedBackFilesNothing(Computer& a, Computer& b, const std::string& exchange,
                                 const std::vector<int>& after);
    void WriterRestarted(const TwoRow& row, Computer& a, Computer& b, const std::string& data,
                         const std::string& exchange);
    void BinderHung(const TwoRow& row, Computer& a, Computer& b, const std::string& exchange,
                    const std::string& mountedA);
    // Waits for `state` as Until does, and counts the looks that found both programs receiving.
    using ComputersRow::UntilOneReceiver;
    template <typename State>
    static bool UntilOneReceiver(int seconds, const Computer& a, const Computer& b, int& both, State state)
    {
        return UntilOneReceiver(seconds, Computers{&a, &b}, both, state);
    }
};

TEST_P(TwoComputerRow, NoExamLostOrDoubled)
{
    const TwoRow& row = GetParam();
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    // A copy of a database read while a program changes it may not open (its journal stands):
    // the reads that decide are made with the programs ended.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    if (const std::string why = Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    SambaShare share(Client::Smbnetfs);
    ASSERT_TRUE(share.Ok()) << share.problem;
    const std::vector<std::string> roots = Mounts(share, 2);
    ASSERT_EQ(roots.size(), 2u) << share.problem;
    const std::string& rootA = roots[0];
    const std::string& rootB = roots[1];
    const std::string data = share.ServerRoot() + "data/";
    const std::string exchange = share.ServerRoot() + "exch/";
    fs::create_directories(data);
    fs::create_directories(exchange);

    const bool sharedDatabase = SharedDatabase(row.fall);
    const bool sharedExchange = SharedExchange(row.fall);
    Computer a('a', sharedDatabase ? rootA + "data/clinic.phf" : "", sharedExchange ? rootA + "exch/" : "");
    Computer b('b', sharedDatabase ? rootB + "data/clinic.phf" : "", sharedExchange ? rootB + "exch/" : "");
    ASSERT_TRUE(a.made && b.made);
    if (row.fall == Fall::WriterRestarted) {
        ASSERT_TRUE(a.MakeDatabase(data));
        WriterRestarted(row, a, b, data, exchange);
    } else if (row.fall == Fall::BinderHung) {
        ASSERT_TRUE(a.MakeDatabase(a.LocalData()) && b.MakeDatabase(b.LocalData()));
        BinderHung(row, a, b, exchange, rootA + "exch/");
    } else if (sharedDatabase) {
        ASSERT_TRUE(a.MakeDatabase(data));
        RowOnOneDatabase(row, a, b, data);
    } else {
        ASSERT_TRUE(a.MakeDatabase(a.LocalData()) && b.MakeDatabase(b.LocalData()));
        RowOnOneExchangeFolder(row, a, b, exchange, share, rootA + "exch/");
    }
}

void TwoComputerRow::RowOnOneDatabase(const TwoRow& row, Computer& a, Computer& b, const std::string& data)
{
    const std::string phf = data + "clinic.phf";
    const std::vector<int> examsA = Range(0, row.examsA);
    const std::vector<int> examsB = Range(kFirstOfB, row.examsB);
    std::vector<int> all = examsA;
    all.insert(all.end(), examsB.begin(), examsB.end());

    // The first computer opens the database, then the second.
    a.Start();
    ASSERT_TRUE(Opens(a)) << "the database's window never showed\n" << Screens(a, b);
    b.Start();
    ASSERT_TRUE(Opens(b)) << "the database's window never showed\n" << Screens(a, b);
    EXPECT_FALSE(a.DatabaseReadOnly()) << "the first to open it does not hold it: " << a.DatabaseTitle();
    EXPECT_TRUE(b.DatabaseReadOnly()) << "the second opened it for writing too: " << b.DatabaseTitle();

    // The exams arrive at both, in turn.
    for (std::size_t i = 0; i < std::max(examsA.size(), examsB.size()); ++i) {
        if (i < examsA.size())
            a.Arrives(examsA[i]);
        if (i < examsB.size())
            b.Arrives(examsB[i]);
    }

    if (row.fall == Fall::WriterKilled) {
        // The writer dies in the middle of its work: at the first sight of a commit beside the
        // pair (a journal, a kept or new file), else as soon as one of its exams is filed.
        std::string when;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto lastRead = std::chrono::steady_clock::now();
        while (when.empty() && std::chrono::steady_clock::now() < end) {
            for (const std::string& name : BesideThePair(data))
                if (Leftover(name) || Contains(name, "journal")) {
                    when = "while " + name + " stood beside the pair";
                    break;
                }
            if (when.empty() &&
                std::chrono::steady_clock::now() - lastRead > std::chrono::milliseconds(300)) {
                const Entries entries = b.Read(phf);
                if (std::any_of(examsA.begin(), examsA.end(),
                                [&](int n) { return entries.Count(KindOf(n).mark(n)) > 0; }))
                    when = "after its first exam was filed";
                lastRead = std::chrono::steady_clock::now();
            }
            QTest::qWait(2);
        }
        ASSERT_FALSE(when.empty()) << "the writer filed nothing in 60 seconds\n" << Screens(a, b);
        a.Kill();
        SCOPED_TRACE("the writer killed " + when);
        // The other goes on, and takes the database over once the dead writer's claim has aged:
        // it is opened again until it opens for writing.
        EXPECT_FALSE(Until(5, [&] { return !b.Running(); })) << "the other computer's program ended\n"
                                                             << Screens(a, b);
        bool writes = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kClaimSeconds * 6);
        while (!writes && std::chrono::steady_clock::now() < giveUp) {
            EXPECT_TRUE(b.Stop()) << "the other computer's program did not end";
            b.Start();
            writes = Opens(b) && !b.DatabaseReadOnly();
            if (!writes)
                QTest::qWait(2000);
        }
        ASSERT_TRUE(writes) << "the dead writer's database never opened for writing again: "
                            << b.DatabaseTitle() << "\n"
                            << Screens(a, b);
        EXPECT_TRUE(Until(60, [&] { return AllOnce(b.Read(phf), examsB); }))
            << "the exams of the computer that took over are not filed:" << Counted(b.Read(phf), examsB)
            << "\n"
            << Screens(a, b);
        EXPECT_TRUE(b.Stop()) << "the program did not end";
        const Entries entries = b.Read(phf);
        ExpectSound(entries, all, "after the takeover");
        // The dead writer's exams: each filed once, or waiting in its exchange folder.
        for (int n : examsA)
            EXPECT_TRUE(entries.Count(KindOf(n).mark(n)) == 1 ||
                        (entries.Count(KindOf(n).mark(n)) == 0 && a.Waits(n)))
                << "exam " << n << " of the dead writer: filed x" << entries.Count(KindOf(n).mark(n))
                << ", waiting " << a.Waits(n) << "; its exchange folder:\n"
                << Joined(a.WaitingFiles());
        EXPECT_EQ(BesideThePair(data), std::vector<std::string>{}) << "beside the database";
        return;
    }

    // The writer's exams are filed once each while the other computer has the database open.
    EXPECT_TRUE(Until(row.fall == Fall::OneViews ? 90 : 60, [&] { return AllOnce(b.Read(phf), examsA); }))
        << "the writer's exams:" << Counted(b.Read(phf), examsA) << "\n"
        << Screens(a, b);
    // The other's exams are filed once or wait, told on its screen.
    EXPECT_TRUE(Until(30,
                      [&] {
                          const Entries entries = b.Read(phf);
                          bool waits = false;
                          for (int n : examsB) {
                              const int filed = entries.Count(KindOf(n).mark(n));
                              if (filed > 1 || (filed == 0 && !b.Waits(n)))
                                  return false;
                              waits = waits || filed == 0;
                          }
                          return !waits || b.Told();
                      }))
        << "the other computer's exams are neither filed once nor waiting with a notice:"
        << Counted(b.Read(phf), examsB) << "\n"
        << Joined(b.WaitingFiles()) << Screens(a, b);
    EXPECT_TRUE(b.Running()) << "the other computer's program ended";
    EXPECT_TRUE(Until(30, [&] { return a.WaitingFiles().empty(); }))
        << "left in the writer's exchange folder while it ran:\n"
        << Joined(a.WaitingFiles());
    EXPECT_TRUE(a.Stop()) << "the writer's program did not end";
    EXPECT_TRUE(b.Stop()) << "the other computer's program did not end";
    {
        const Entries entries = b.Read(phf);
        ExpectSound(entries, all, "with both programs ended");
        EXPECT_TRUE(AllOnce(entries, examsA)) << "the writer's exams:" << Counted(entries, examsA);
        for (int n : examsB)
            EXPECT_TRUE(entries.Count(KindOf(n).mark(n)) == 1 ||
                        (entries.Count(KindOf(n).mark(n)) == 0 && b.Waits(n)))
                << "exam " << n << " of the other computer: filed x" << entries.Count(KindOf(n).mark(n))
                << ", waiting " << b.Waits(n);
        EXPECT_EQ(a.WaitingFiles(), std::vector<std::string>{}) << "left in the writer's exchange folder";
    }
    if (!examsB.empty()) {
        // The other computer opens the database again, alone now: its exams are filed.
        b.Start();
        EXPECT_TRUE(Until(60, [&] { return AllOnce(b.Read(phf), all); }))
            << "opened again alone:" << Counted(b.Read(phf), all) << "\n"
            << Screens(a, b);
        EXPECT_TRUE(b.Stop()) << "the program did not end";
        EXPECT_EQ(b.WaitingFiles(), std::vector<std::string>{}) << "left in its exchange folder";
    }
    const Entries entries = b.Read(phf);
    ExpectSound(entries, all, "at the end");
    EXPECT_TRUE(AllOnce(entries, all)) << "at the end:" << Counted(entries, all);
    EXPECT_EQ(BesideThePair(data), std::vector<std::string>{}) << "beside the database";
}

void TwoComputerRow::SteppedBackFilesNothing(Computer& a, Computer& b, const std::string& exchange,
                                             const std::vector<int>& after)
{
    const auto filedBy = [&](const Computer& c, int n) {
        return c.Read(c.LocalDatabase()).Count(KindOf(n).mark(n));
    };
    EXPECT_TRUE(Until(40, [&] { return Contains(a.Screen(), b.name); }))
        << "the title of the program that stepped back does not name the receiving one\n"
        << Screens(a, b);
    // Device files, and exams already converted, which both programs' passes see at once.
    std::vector<int> all = after;
    for (int n : after) {
        a.Arrives(n, exchange);
        all.push_back(n + 100);
        ASSERT_FALSE(importtest::Schreiben(exchange, "waits" + std::to_string(n), n + 100,
                                           "Wartend, " + KindOf(n + 100).mark(n + 100))
                         .empty());
    }
    EXPECT_TRUE(Until(
        60, [&] { return std::all_of(all.begin(), all.end(), [&](int n) { return filedBy(b, n) == 1; }); }))
        << "the receiving program does not file what arrives\n"
        << Screens(a, b);
    QTest::qWait(3000);  // a tick or two of the other program's passes
    for (int n : all)
        EXPECT_EQ(filedBy(a, n), 0) << "exam " << n << " filed by the program that stepped back";
}

void TwoComputerRow::RowOnOneExchangeFolder(const TwoRow& row, Computer& a, Computer& b,
                                            const std::string& exchange, SambaShare& share,
                                            const std::string& mountedA)
{
    const std::vector<int> exams = Range(0, row.examsA);
    const std::vector<int> first = {0, 1};  // filed by the first computer before the second starts
    const bool trouble = row.fall == Fall::ReceiverKilled || row.fall == Fall::ReceiverHung;
    const std::vector<int> middle = Range(2, trouble ? 3 : row.examsA - 2);
    const std::vector<int> last = trouble ? Range(5, row.examsA - 5) : std::vector<int>{};
    // Filed in either database: the count of each exam across both.
    const auto filed = [&](int n) { return FiledAtEither(a, b, n); };
    const auto counted = [&](const std::vector<int>& which) { return CountedAtBoth(a, b, which); };

    // The first computer receives, then the second starts.
    ReceiverThenOther(a, b, first, exchange);
    if (HasFatalFailure())
        return;

    if (row.killedAt)
        a.Faults("open HANG " + fs::weakly_canonical(fs::path(mountedA).parent_path()).string() + "/" +
                 row.killedAt);
    for (int n : middle)
        a.Arrives(n, exchange);
    if (row.fall == Fall::ReceiverKilled && row.killedAt) {
        ASSERT_TRUE(Until(60, [&] { return fs::exists(exchange + row.killedAt); }))
            << row.killedAt << " never went into work\n"
            << Joined(NamesBelow(exchange, Waiting)) << Screens(a, b);
        QTest::qWait(500);  // its program stands at the file's first open there
        a.Kill();
        a.Faults("");
    }
    if (row.fall == Fall::ReceiverKilled) {
        // The receiver dies as it takes the exams up (a device file gone or a work file there),
        // else once one of them is filed; then more exams arrive.
        std::string when = row.killedAt ? std::string("with ") + row.killedAt + " in work" : "";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto lastRead = std::chrono::steady_clock::now();
        while (when.empty() && std::chrono::steady_clock::now() < end) {
            for (int n : middle)
                if (!fs::exists(exchange + "exam" + std::to_string(n) + KindOf(n).ending))
                    when = "as it took exam " + std::to_string(n) + " up";
            if (when.empty() &&
                std::chrono::steady_clock::now() - lastRead > std::chrono::milliseconds(300)) {
                if (std::any_of(middle.begin(), middle.end(), [&](int n) { return filed(n) > 0; }))
                    when = "after one of the exams was filed";
                lastRead = std::chrono::steady_clock::now();
            }
            QTest::qWait(2);
        }
        ASSERT_FALSE(when.empty()) << "nobody took the exams up in 60 seconds\n" << Screens(a, b);
        a.Kill();
        SCOPED_TRACE("the receiver killed " + when);
        for (int n : last)
            a.Arrives(n, exchange);
        // The other computer takes over once the dead one's stamp has aged (thirty seconds).
        EXPECT_TRUE(Until(
            90, [&] { return std::all_of(last.begin(), last.end(), [&](int n) { return filed(n) == 1; }); }))
            << "the exams that came after the receiver died are not filed once:" << counted(last)
            << Screens(a, b);
        EXPECT_TRUE(Until(30,
                          [&] {
                              return std::all_of(middle.begin(), middle.end(), [&](int n) {
                                  return filed(n) == 1 || (filed(n) == 0 && WaitsIn(exchange, n));
                              });
                          }))
            << "the exams taken up as the receiver died are neither filed once nor waiting:"
            << counted(middle) << Joined(NamesBelow(exchange, Waiting));
        // Started again while the other receives, the killed program files nothing.
        const std::vector<int> after = Range(row.examsA, 2);
        a.Start();
        ASSERT_TRUE(Opens(a)) << "the database's window never showed\n" << Screens(a, b);
        SteppedBackFilesNothing(a, b, exchange, after);
        // What the killed program left in the ledger goes at the other's polls.
        EXPECT_TRUE(Until(40, [&] { return NamesBelow(exchange + "Ledger", Leftover).empty(); }))
            << "left in the ledger:\n"
            << Joined(NamesBelow(exchange + "Ledger", Leftover));
        EXPECT_TRUE(a.Stop()) << "the program did not end";
        EXPECT_TRUE(b.Stop()) << "the program did not end";
        std::vector<int> all = exams;
        for (int n : after)
            all.insert(all.end(), {n, n + 100});
        const Entries entriesA = a.Read(a.LocalDatabase());
        const Entries entriesB = b.Read(b.LocalDatabase());
        ExpectSound(entriesA, all, "the dead receiver's database");
        ExpectSound(entriesB, all, "the database of the computer that took over");
        EXPECT_EQ(a.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
        EXPECT_EQ(b.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
        EXPECT_TRUE(AllOnce(entriesA, first))
            << "filed before the second computer started:" << counted(first);
        EXPECT_TRUE(AllOnce(entriesB, last)) << "filed after the takeover:" << counted(last);
        for (int n : all)
            EXPECT_TRUE(filed(n) == 1 || (filed(n) == 0 && WaitsIn(exchange, n)))
                << "exam " << n << " filed x" << filed(n) << ", waiting " << WaitsIn(exchange, n);
        return;
    }
    if (row.fall == Fall::ReceiverHung) {
        // The receiver's mount stands for longer than its stamp stays fresh: the other takes over,
        // and once the mount answers again the first steps back and files nothing.
        ASSERT_TRUE(Until(40, [&] { return AllOnce(a.Read(a.LocalDatabase()), middle); }))
            << "the first computer does not receive:" << counted(middle) << Screens(a, b);
        ASSERT_TRUE(share.MountStops('a', true)) << share.problem;
        for (int n : last)
            b.Arrives(n, exchange);
        const bool takenOver = Until(
            90, [&] { return std::all_of(last.begin(), last.end(), [&](int n) { return filed(n) == 1; }); });
        ASSERT_TRUE(share.MountStops('a', false)) << share.problem;
        EXPECT_TRUE(takenOver) << "the other computer did not take over:" << counted(last) << Screens(a, b);
        SteppedBackFilesNothing(a, b, exchange, Range(row.examsA, 2));
        EXPECT_TRUE(a.Stop()) << "the program did not end";
        EXPECT_TRUE(b.Stop()) << "the program did not end";
        std::vector<int> all = exams;
        for (int n : Range(row.examsA, 2))
            all.insert(all.end(), {n, n + 100});
        ExpectSound(a.Read(a.LocalDatabase()), all, "the database of the program that stepped back");
        ExpectSound(b.Read(b.LocalDatabase()), all, "the database of the computer that took over");
        for (int n : all)
            EXPECT_EQ(filed(n), 1) << "exam " << n;
        EXPECT_EQ(a.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
        EXPECT_EQ(b.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
        return;
    }

    // Every exam once, all by the first computer.
    EXPECT_TRUE(Until(40, [&] { return AllOnce(a.Read(a.LocalDatabase()), exams); }))
        << "not all filed by the receiving computer:" << counted(exams) << Screens(a, b);
    // The work files of the exams filed go before the programs end.
    EXPECT_TRUE(Until(30, [&] { return NamesBelow(exchange, Waiting).empty(); }))
        << "left in the exchange folder while the programs ran:\n"
        << Joined(NamesBelow(exchange, Waiting));
    EXPECT_TRUE(a.Stop()) << "the receiver's program did not end";
    EXPECT_TRUE(b.Stop()) << "the second computer's program did not end";
    const Entries entriesA = a.Read(a.LocalDatabase());
    const Entries entriesB = b.Read(b.LocalDatabase());
    ExpectSound(entriesA, exams, "the receiver's database");
    EXPECT_TRUE(AllOnce(entriesA, exams)) << "more than one receiver:" << counted(exams);
    EXPECT_EQ(entriesB.patients, std::vector<std::string>{}) << "the second computer received too";
    EXPECT_EQ(NamesBelow(exchange, Waiting), std::vector<std::string>{}) << "left in the exchange folder";
}

void TwoComputerRow::WriterRestarted(const TwoRow& row, Computer& a, Computer& b, const std::string& data,
                                     const std::string& exchange)
{
    const std::string phf = data + "clinic.phf";
    const std::vector<int> first = {0, 1};
    const std::vector<int> middle = Range(2, 2);
    const std::vector<int> last = Range(4, row.examsA - 4);
    std::vector<int> all = Range(0, row.examsA);
    int both = 0;
    // Longer than the stamp's thirty seconds, as a clinic's minute is: the receiving changes hands
    // before the dead claim gives way.
    constexpr int kLimit = 45;
    a.claimSeconds = b.claimSeconds = kLimit;

    // The first computer receives and writes the database; the second views it and steps back.
    a.Start();
    ASSERT_TRUE(Opens(a)) << "the database's window never showed\n" << Screens(a, b);
    for (int n : first)
        a.Arrives(n, exchange);
    ASSERT_TRUE(Until(40, [&] { return AllOnce(b.Read(phf), first); }))
        << "the first computer does not file:" << Counted(b.Read(phf), first) << Screens(a, b);
    b.Start();
    ASSERT_TRUE(Opens(b)) << "the database's window never showed\n" << Screens(a, b);
    ASSERT_TRUE(UntilOneReceiver(30, a, b, both, [&] { return Contains(b.Screen(), a.name); }))
        << "the second computer's title does not name the receiving one\n"
        << Screens(a, b);
    EXPECT_TRUE(b.DatabaseReadOnly()) << b.DatabaseTitle();

    // Killed: the second computer takes the receiving over once the dead stamp is stale, and the
    // killed one starts again within its claim's limit, which it takes back at once.
    a.Kill();
    ASSERT_TRUE(Until(60, [&] { return Contains(TextOf(exchange + "RxDLL_LastPolling.dat"), b.name); }))
        << "the second computer never took the receiving over\n"
        << Screens(a, b);
    a.Start();
    ASSERT_TRUE(Opens(a)) << "the database's window never showed\n" << Screens(a, b);
    for (int n : middle)
        a.Arrives(n, exchange);
    EXPECT_TRUE(UntilOneReceiver(kLimit + 10, a, b, both, [&] { return AllOnce(b.Read(phf), middle); }))
        << "the exams that came after the restart are not filed once:" << Counted(b.Read(phf), middle) << "\n"
        << Screens(a, b);
    for (int n : last)
        a.Arrives(n, exchange);
    EXPECT_TRUE(UntilOneReceiver(kLimit + 10, a, b, both, [&] { return AllOnce(b.Read(phf), last); }))
        << "filed after them:" << Counted(b.Read(phf), last) << "\n"
        << Screens(a, b);
    EXPECT_TRUE(Until(30, [&] { return NamesBelow(exchange, Waiting).empty(); }))
        << "left in the exchange folder while the programs ran:\n"
        << Joined(NamesBelow(exchange, Waiting));
    EXPECT_EQ(both, 0) << "looks that found two receivers";
    EXPECT_TRUE(a.Stop()) << "the program did not end";
    EXPECT_TRUE(b.Stop()) << "the program did not end";
    const Entries entries = b.Read(phf);
    ExpectSound(entries, all, "with both programs ended");
    EXPECT_TRUE(AllOnce(entries, all)) << "at the end:" << Counted(entries, all);
    EXPECT_EQ(a.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
    EXPECT_EQ(b.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
    EXPECT_EQ(BesideThePair(data), std::vector<std::string>{}) << "beside the database";
}

void TwoComputerRow::BinderHung(const TwoRow& row, Computer& a, Computer& b, const std::string& exchange,
                                const std::string& mountedA)
{
    const std::vector<int> first = {0, 1};
    const std::vector<int> after = Range(2, row.examsA - 2);
    const auto filed = [&](int n) { return FiledAtEither(a, b, n); };
    const auto counted = [&](const std::vector<int>& which) { return CountedAtBoth(a, b, which); };
    const std::string stamp = exchange + "RxDLL_LastPolling.dat";
    const std::string lock = exchange + "RxDLL_Binding.lck";
    int both = 0;

    // The second computer receives; the first steps back.
    ReceiverThenOther(b, a, first, exchange);
    if (HasFatalFailure())
        return;

    // The first computer's share stands at the create of its stamp: the receiver dies, the first
    // takes the binding lock over and stands inside its binding, no stamp written.
    a.Faults("create HANG " + fs::weakly_canonical(fs::path(mountedA).parent_path()).string() +
             "/RxDLL_LastPolling.dat");
    b.Kill();
    ASSERT_TRUE(Until(60, [&] { return fs::exists(lock) && !fs::exists(stamp); }))
        << "the first computer never stood inside its binding\n"
        << Screens(a, b);
    // Started again, the second computer breaks the lock once it stood for its limit, and binds.
    b.Start();
    ASSERT_TRUE(Until(60, [&] { return Contains(TextOf(stamp), b.name); }))
        << "the second computer never bound\n"
        << Screens(a, b);
    // The first one's share answers again: its binding goes no further.
    a.Faults("");
    for (int n : after)
        b.Arrives(n, exchange);
    EXPECT_TRUE(UntilOneReceiver(
        40, a, b, both,
        [&] { return std::all_of(after.begin(), after.end(), [&](int n) { return filed(n) == 1; }); }))
        << "not filed once after the binding:" << counted(after) << Screens(a, b);
    // A few ticks more: the first one binds nothing.
    UntilOneReceiver(8, a, b, both, [] { return false; });
    EXPECT_EQ(both, 0) << "looks that found two receivers";
    EXPECT_TRUE(Contains(TextOf(stamp), b.name)) << "the stamp:\n" << TextOf(stamp);
    EXPECT_TRUE(a.Stop()) << "the program did not end";
    EXPECT_TRUE(b.Stop()) << "the program did not end";
    std::vector<int> all = first;
    all.insert(all.end(), after.begin(), after.end());
    ExpectSound(a.Read(a.LocalDatabase()), all, "the database of the program that stood inside its binding");
    ExpectSound(b.Read(b.LocalDatabase()), all, "the receiver's database");
    for (int n : all)
        EXPECT_EQ(filed(n), 1) << "exam " << n;
    EXPECT_EQ(a.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
    EXPECT_EQ(b.SetAside(), std::vector<std::string>{}) << "set aside as damaged";
}

INSTANTIATE_TEST_SUITE_P(TwoComputers, TwoComputerRow, ::testing::ValuesIn(kTwoRows),
                         [](const ::testing::TestParamInfo<TwoRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
