// Three computers of the clinic on one share (tests/clinic/TwoComputers.h), one exchange folder on
// the share and a database each, so that two programs take up the same device files at once: the
// receiving program stands still at one call of its pick-up (the rename of a device file into work,
// or the removal of one whose exam is written), then its whole mount stands for longer than its
// stamp stays fresh; another program takes the receiving over and meets the same files, and then
// the held call goes through late. Every exam is filed once, no device file, copy of one or exam
// file stays in the exchange folder, none is set aside as damaged, no notice tells the user to
// remove a file or to check a permission, one program receives at the end, and once the programs
// ended the ledger is empty. A row that cannot have its share here says why and is skipped.
#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"

namespace {

using namespace clinic;

struct TakerRow {
    const char* name;
    const char* held;  // the call of the receiver's pick-up that its mount holds, on the files in work
};

void PrintTo(const TakerRow& row, std::ostream* out)
{
    *out << row.name;
}

const TakerRow kTakerRows[] = {
    {"HeldAtTheRenameIntoWork", "rename"},
    {"HeldAtTheRemovalOfAFileWhoseExamIsWritten", "remove"},
};

// Anything in the ledger.
bool AnyEntry(const std::string&)
{
    return true;
}

class TakersRow : public ComputersRow<TakerRow> {
protected:
    // The texts of the notices standing on the computers' screens, gathered at every look.
    void Look(const Computers& computers)
    {
        for (const Computer* computer : computers) {
            const std::string texts = TextOf(
                (fs::path(computer->LocalData()).parent_path().parent_path() / "windows-texts").string());
            for (const char* unfit : {"Remove it", "Check write permission", "cannot be taken up", "damaged"})
                if (Contains(texts, unfit))
                    told.insert(computer->name + ": " + texts);
        }
    }
    std::set<std::string> told;
};

TEST_P(TakersRow, NoExamLostNoCopyLeft)
{
    const TakerRow& row = GetParam();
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
    const auto onceEach = [&](const std::vector<int>& exams) {
        Look(all);
        return std::all_of(exams.begin(), exams.end(), [&](int n) { return filed(n) == 1; });
    };
    const std::vector<int> first = {0, 1};
    const std::vector<int> met = Range(2, 4);  // arrive while the receiver's call is held
    const std::vector<int> after = Range(6, 2);
    std::vector<int> exams = first;
    exams.insert(exams.end(), met.begin(), met.end());
    exams.insert(exams.end(), after.begin(), after.end());

    // The first computer receives; the others start and step back.
    a.Start();
    ASSERT_TRUE(Opens(a)) << Screens(all);
    for (int n : first)
        a.Arrives(n, exchange);
    ASSERT_TRUE(Until(40, [&] { return onceEach(first); }))
        << "the first computer does not receive:" << CountedAtEach(all, first) << Screens(all);
    b.Start();
    c.Start();
    ASSERT_TRUE(Opens(b) && Opens(c)) << Screens(all);
    ASSERT_TRUE(Until(30, [&] { return Contains(b.Screen(), a.name) && Contains(c.Screen(), a.name); }))
        << "the titles do not name the receiving computer\n"
        << Screens(all);

    // It stands still in its pick-up, at the call on the files in work, and then its whole mount
    // stands (its stamp ages): another program takes the receiving over and files the exams, the
    // files the first one holds in work among them; then the mount and the held call go on.
    a.Faults(std::string(row.held) + " HANG " + fs::weakly_canonical(three.roots[0] + "exch").string() +
             "/^");
    for (int n : met)
        a.Arrives(n, exchange);
    if (std::string(row.held) == "remove")
        ASSERT_TRUE(Until(30,
                          [&] {
                              const std::vector<std::string> names = NamesBelow(exchange, Waiting);
                              return std::any_of(names.begin(), names.end(), [](const std::string& name) {
                                  return Contains(name, "/^");
                              });
                          }))
            << "no device file went into work\n"
            << Screens(all);
    else
        QTest::qWait(3000);  // its next poll stands at the rename
    ASSERT_TRUE(share.MountStops('a', true)) << share.problem;
    // Another program files them, all but one the held program may hold open in work (a share
    // renames no file another client holds open): that one waits until the held call goes on.
    const bool takenOver = Until(120, [&] {
        Look(all);
        std::size_t once = 0;
        for (int n : met) {
            const int times = filed(n);
            if (times > 1)
                return false;
            once += times == 1 ? 1 : 0;
        }
        return once + 1 >= met.size();
    });
    ASSERT_TRUE(share.MountStops('a', false)) << share.problem;
    a.Faults("");
    EXPECT_TRUE(takenOver) << "another program did not take the receiving over:" << CountedAtEach(all, met)
                           << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
    EXPECT_TRUE(Until(60, [&] { return onceEach(met); }))
        << "the exams met by two programs are not filed once:" << CountedAtEach(all, met)
        << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
    EXPECT_TRUE(Until(60,
                      [&] {
                          Look(all);
                          return Receivers(all) == 1;
                      }))
        << "not one receiver after the held call went through\n"
        << Screens(all);
    for (int n : after)
        a.Arrives(n, exchange);
    EXPECT_TRUE(Until(60, [&] { return onceEach(after); }))
        << "filed after them:" << CountedAtEach(all, after) << Screens(all);
    EXPECT_TRUE(Until(30,
                      [&] {
                          Look(all);
                          return NamesBelow(exchange, Waiting).empty();
                      }))
        << "left in the exchange folder while the programs ran:\n"
        << Joined(NamesBelow(exchange, Waiting));
    EXPECT_EQ(told, std::set<std::string>{}) << "notices that blame a file or a permission";

    for (Computer* computer : {&a, &b, &c})
        EXPECT_TRUE(computer->Stop()) << computer->name << ": the program did not end";
    for (const Computer* computer : all) {
        ExpectSound(computer->Read(computer->LocalDatabase()), exams, computer->name.c_str());
        EXPECT_EQ(computer->SetAside(), std::vector<std::string>{})
            << computer->name << ": set aside as damaged";
    }
    for (int n : exams)
        EXPECT_EQ(filed(n), 1) << "exam " << n << ":" << CountedAtEach(all, {n});
    EXPECT_EQ(NamesBelow(exchange, Leftover), std::vector<std::string>{}) << "left in the exchange folder";
    EXPECT_EQ(NamesBelow(exchange + "Ledger", AnyEntry), std::vector<std::string>{})
        << "left in the ledger after the programs ended";
}

INSTANTIATE_TEST_SUITE_P(Takers, TakersRow, ::testing::ValuesIn(kTakerRows),
                         [](const ::testing::TestParamInfo<TakerRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
