// Three computers of the clinic on one exchange folder on the share (tests/clinic/TwoComputers.h:
// three smbnetfs mounts of the row's own Samba share, each program in namespaces of its own, a
// local database each). One program receives; then the Samba server goes down for a while and
// comes back, as a server that is restarted, while exams arrive. While the share is away each
// program receives in its own exchange folder; once it is back, each one takes up files on the
// share only after it has bound there by the share's decision, as at a start: within the binding's
// limit after the return one program receives, and stays the only one, and every exam is filed
// once. A row that cannot have its share here (no root, no /dev/fuse, a program missing) says why
// and is skipped.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"

namespace {

using namespace clinic;

struct ShareReturnCase {
    const char* name;
    int awaySeconds;  // how long the server stays down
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
};

// The binding's limit: a stamp unchanged for this long gives way, and so does a binding lock.
constexpr int kBindingSeconds = 30;

class ShareReturnRow : public ComputersRow<ShareReturnCase> {};

TEST_P(ShareReturnRow, OneReceiverWithinTheBindingsLimitAndEveryExamOnce)
{
    const ShareReturnCase& row = GetParam();
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    if (const std::string why = Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    ThreeOnOneExchange three;
    ASSERT_EQ(three.problem, "");
    SambaShare& share = three.share;
    const std::string& exchange = three.exchange;
    Computer& a = *three.computers[0];
    Computer& b = *three.computers[1];
    Computer& c = *three.computers[2];
    const Computers all = three.All();
    const auto filed = [&](int n) { return FiledAtAny(all, n); };
    const auto allFiled = [&](const std::vector<int>& exams) {
        return std::all_of(exams.begin(), exams.end(), [&](int n) { return filed(n) == 1; });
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
    ASSERT_TRUE(Until(40, [&] { return AllOnce(a.Read(a.LocalDatabase()), first); }))
        << a.name << " does not receive:" << CountedAtEach(all, first) << Screens(all);
    b.Start();
    c.Start();
    ASSERT_TRUE(Opens(b) && Opens(c)) << "the database's window never showed\n" << Screens(all);
    ASSERT_TRUE(Until(30, [&] { return Contains(b.Screen(), a.name) && Contains(c.Screen(), a.name); }))
        << "the titles do not name the receiving computer\n"
        << Screens(all);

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
    ASSERT_TRUE(share.ServerUp()) << share.problem;

    // Within the binding's limit (and a tick or two) one program receives, and stays the only one.
    ASSERT_TRUE(Until(kBindingSeconds + 15, [&] { return Receivers(all) == 1; }))
        << Receivers(all) << " programs receive " << kBindingSeconds + 15 << " s after the share's return\n"
        << Screens(all);
    int several = 0;
    for (int n : after)
        a.Arrives(n, exchange);
    EXPECT_TRUE(UntilOneReceiver(60, all, several, [&] { return allFiled(exams); }))
        << "not filed once after the share's return:" << CountedAtEach(all, exams) << Screens(all);
    UntilOneReceiver(6, all, several, [] { return false; });  // a few ticks more
    EXPECT_EQ(several, 0) << "looks that found more than one receiver after the binding's limit";
    EXPECT_TRUE(Until(30, [&] { return NamesBelow(exchange, Waiting).empty(); }))
        << "left in the exchange folder while the programs ran:\n"
        << Joined(NamesBelow(exchange, Waiting));
    for (Computer* computer : {&a, &b, &c})
        EXPECT_TRUE(computer->Stop()) << computer->name << "'s program did not end";
    for (const Computer* computer : all) {
        ExpectSound(computer->Read(computer->LocalDatabase()), exams, computer->name.c_str());
        EXPECT_EQ(computer->SetAside(), std::vector<std::string>{})
            << computer->name << " set aside as damaged";
    }
    for (int n : exams)
        EXPECT_EQ(filed(n), 1) << "exam " << n << CountedAtEach(all, {n});
}

INSTANTIATE_TEST_SUITE_P(ShareReturn, ShareReturnRow, ::testing::ValuesIn(kShareReturnCases),
                         [](const ::testing::TestParamInfo<ShareReturnCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
