// Three computers of the clinic on one exchange folder on the share (tests/clinic/TwoComputers.h:
// three smbnetfs mounts of the row's own Samba share, each program in namespaces of its own, a
// local database each). One program receives; then the Samba server goes down for a while and
// comes back, as a server that is restarted, while exams arrive. While the share is away each
// program receives in its own exchange folder; once it is back, each one takes up files on the
// share only after it has bound there by the share's decision, as at a start: within the binding's
// limit after the return one program receives, and stays the only one, and every exam is filed
// once.
// With one database on the share for all three (its claim's limit shorter than the time away), and
// a third computer that only views it (no receivers set up): whichever program took the database's
// claim at the return, and whichever bound the receiving, the exams that waited are filed within the
// binding's and the claim's limits after the return, and no notice of the time away stands any more
// on any computer, the ones that do not receive too.
// A row that cannot have its share here (no root, no /dev/fuse, a program missing) says why and is
// skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"

namespace {

using namespace clinic;

struct ShareReturnCase {
    const char* name;
    int awaySeconds;  // how long the server stays down
    // One database on the share for all three, the third computer a viewer; else a database each.
    bool oneDatabase = false;
};

void PrintTo(const ShareReturnCase& row, std::ostream* out)
{
    *out << row.name;
}

const ShareReturnCase kShareReturnCases[] = {
    // Shorter than a stamp stays fresh: the stamp of the receiver before stands on the share.
    {"ServerDownFor15Seconds", 15},
    // Longer: every stamp on the share is stale by its age there.
    {"ServerDownFor110Seconds", 110},
    // Every claim on the share is stale by its age there too.
    {"OneDatabaseServerDownFor110Seconds", 110, true},
};

// The binding's limit: a stamp unchanged for this long gives way, and so does a binding lock.
constexpr int kBindingSeconds = 30;
// What a few ticks and passes take beside the limits.
constexpr int kTicksSeconds = 15;

// The lines of the computer's notices that tell of the time away: a database that could not be
// reached, and exams that wait for a database another program writes.
std::string NoticesOfTheTimeAway(const Computer& computer)
{
    std::string told;
    std::istringstream lines(computer.NoticeTexts());
    for (std::string line; std::getline(lines, line);)
        if (Contains(line, "cannot be reached") || Contains(line, "cannot be read now") ||
            Contains(line, "Received exams wait"))
            told += computer.name + ": " + line + "\n";
    return told;
}

class ShareReturnRow : public ComputersRow<ShareReturnCase> {};

TEST_P(ShareReturnRow, OneReceiverWithinTheBindingsLimitAndEveryExamOnce)
{
    const ShareReturnCase& row = GetParam();
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    if (const std::string why = Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    ThreeOnOneExchange three(row.oneDatabase);
    ASSERT_EQ(three.problem, "");
    SambaShare& share = three.share;
    const std::string& exchange = three.exchange;
    Computer& a = *three.computers[0];
    Computer& b = *three.computers[1];
    Computer& c = *three.computers[2];
    const Computers all = three.All();
    if (row.oneDatabase) {
        ASSERT_TRUE(c.Within([] {
            importtest::EmpfangEinstellen({}, 0);
            return true;
        }));
    }
    const auto filed = [&](int n) { return three.Filed(n); };
    const auto allFiled = [&](const std::vector<int>& exams) {
        return std::all_of(exams.begin(), exams.end(), [&](int n) { return filed(n) == 1; });
    };
    const auto notices = [&] {
        std::string told;
        for (const Computer* computer : all)
            told += NoticesOfTheTimeAway(*computer);
        return told;
    };
    const std::vector<int> first = {0, 1};
    const std::vector<int> away = {2, 3};   // arrive while the server is down
    const std::vector<int> after = {4, 5};  // arrive once it is back
    std::vector<int> exams = Range(0, 6);

    // The first computer receives; the others start and name it in their titles.
    a.Start();
    ASSERT_TRUE(Opens(a)) << "the database's window never showed\n" << Screens(all);
    for (int n : first)
        a.Arrives(n, exchange);
    ASSERT_TRUE(Until(40, [&] { return allFiled(first); }))
        << a.name << " does not receive:" << three.CountedAtEach(first) << Screens(all);
    b.Start();
    c.Start();
    ASSERT_TRUE(Opens(b) && Opens(c)) << "the database's window never showed\n" << Screens(all);
    ASSERT_TRUE(Until(30, [&] { return Contains(b.Screen(), a.name) && Contains(c.Screen(), a.name); }))
        << "the titles do not name the receiving computer\n"
        << Screens(all);

    // The share's root as each computer's file calls name it (looked up while the server answers).
    std::vector<std::string> mounts;
    for (const std::string& root : three.roots)
        mounts.push_back(fs::weakly_canonical(fs::path(root).parent_path()).string());

    // The server goes down; exams arrive meanwhile (on the server's disk, where they wait).
    ASSERT_TRUE(share.ServerDown()) << share.problem;
    const auto downSince = std::chrono::steady_clock::now();
    QTest::qWait(row.awaySeconds * 1000 / 3);
    for (int n : away)
        a.Arrives(n, exchange);
    QTest::qWait(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(row.awaySeconds) -
                                                              (std::chrono::steady_clock::now() - downSince))
            .count()));
    // With one database, the mounts of the two computers that receive answer a moment later than
    // the viewer's: the viewer's program takes the database's claim (nobody renewed it for longer
    // than its limit) before either of them binds the receiving.
    if (row.oneDatabase)
        for (std::size_t late : {0u, 1u})
            three.computers[late]->Faults("all HANG " + mounts[late]);
    ASSERT_TRUE(share.ServerUp()) << share.problem;
    if (row.oneDatabase) {
        const std::string claim = three.data + "clinic.phd.writer";
        const bool viewerHolds = Until(30, [&] { return TextOf(claim).rfind(c.name + "\n", 0) == 0; });
        a.Faults("");
        b.Faults("");
        ASSERT_TRUE(viewerHolds) << c.name << " never took the claim:\n" << TextOf(claim) << Screens(all);
    }
    const auto back = std::chrono::steady_clock::now();
    const auto secondsLeft = [&](int seconds) {
        return static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::seconds>(back + std::chrono::seconds(seconds) -
                                                                std::chrono::steady_clock::now())
                   .count()));
    };

    // Within the binding's limit (and a tick or two) one program receives, and stays the only one.
    ASSERT_TRUE(Until(kBindingSeconds + kTicksSeconds, [&] { return Receivers(all) == 1; }))
        << Receivers(all) << " programs receive " << kBindingSeconds + kTicksSeconds
        << " s after the share's return\n"
        << Screens(all);
    // The exams that waited are filed within the binding's and the claim's limits after the return,
    // whoever took the claim; and what was told of the time away goes on every computer.
    int several = 0;
    std::vector<int> waited = first;
    waited.insert(waited.end(), away.begin(), away.end());
    const int limits = kBindingSeconds + kClaimSeconds + kTicksSeconds;
    EXPECT_TRUE(UntilOneReceiver(secondsLeft(limits), all, several, [&] { return allFiled(waited); }))
        << "not filed once " << limits << " s after the share's return:" << three.CountedAtEach(waited)
        << Screens(all);
    EXPECT_TRUE(Until(secondsLeft(limits), [&] { return notices().empty(); }))
        << "still told " << limits << " s after the share's return:\n"
        << notices() << Screens(all);
    for (int n : after)
        a.Arrives(n, exchange);
    EXPECT_TRUE(UntilOneReceiver(60, all, several, [&] { return allFiled(exams); }))
        << "not filed once after the share's return:" << three.CountedAtEach(exams) << Screens(all);
    UntilOneReceiver(6, all, several, [] { return false; });  // a few ticks more
    EXPECT_EQ(several, 0) << "looks that found more than one receiver after the binding's limit";
    EXPECT_TRUE(Until(30, [&] { return NamesBelow(exchange, Waiting).empty(); }))
        << "left in the exchange folder while the programs ran:\n"
        << Joined(NamesBelow(exchange, Waiting));
    for (Computer* computer : {&a, &b, &c})
        EXPECT_TRUE(computer->Stop()) << computer->name << "'s program did not end";
    if (row.oneDatabase)
        ExpectSound(a.Read(three.database), exams, "the database");
    for (const Computer* computer : all) {
        if (!row.oneDatabase)
            ExpectSound(computer->Read(computer->LocalDatabase()), exams, computer->name.c_str());
        EXPECT_EQ(computer->SetAside(), std::vector<std::string>{})
            << computer->name << " set aside as damaged";
    }
    for (int n : exams)
        EXPECT_EQ(filed(n), 1) << "exam " << n << three.CountedAtEach({n});
}

INSTANTIATE_TEST_SUITE_P(ShareReturn, ShareReturnRow, ::testing::ValuesIn(kShareReturnCases),
                         [](const ::testing::TestParamInfo<ShareReturnCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
