// Three computers of the clinic on one share (tests/clinic/TwoComputers.h), one exchange folder on
// the share and a database each, so that two programs take up the same device files at once: the
// receiving program stands still at one call of its pick-up (the rename of a device file into work,
// its claim of the file it renamed into work, or the removal of one whose exam is written), then its
// whole mount stands for longer than its stamp stays fresh; another program takes the receiving over
// and meets the same files, and then the held call goes through late. Where the row says so, the
// perimeter meanwhile writes a new exam under the name of the held file (its numbers came round),
// which the new receiver takes into the same work name and holds there when its computer dies: the
// late call meets that file, leaves it alone, and the third program takes it up. Every exam is filed
// once, no device file, copy of one or exam file stays in the exchange folder, none is set aside as
// damaged, no notice tells the user to remove a file or to check a permission, one program receives
// at the end, and once the programs ended the ledger is empty. A row that cannot have its share here
// says why and is skipped.
#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <sstream>

#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"

namespace {

using namespace clinic;

// Where the receiver is seen standing at its held call.
enum class Held {
    AWhile,  // at its next poll, a few seconds on
    InWork,  // a file it renamed into work stands
    Copied,  // the ledger says the exam of a file in work and its copies are written
};

struct TakerRow {
    const char* name;
    const char* calls;  // the calls of the receiver's pick-up that its mount holds
    const char* below;  // on these names in the exchange folder: "^" the files in work, "^~" those moved
                        // aside for their removal
    Held seen;
    bool reused;  // a new exam comes under the name of the held file while the receiver stands
};

void PrintTo(const TakerRow& row, std::ostream* out)
{
    *out << row.name;
}

const TakerRow kTakerRows[] = {
    {"HeldAtTheRenameIntoWork", "rename", "^", Held::AWhile, false},
    {"HeldAtTheRemovalOfAFileWhoseExamIsWritten", "rename", "^~", Held::Copied, true},
    {"HeldAtItsClaimOfTheFileItRenamedIntoWork", "open", "^", Held::InWork, true},
};

// Anything in the ledger.
bool AnyEntry(const std::string&)
{
    return true;
}

// The name of the device file the receiver holds in work ("exam2.OC1"), as it is seen standing at its
// held call; "" while it is not seen there.
std::string HeldFile(const std::string& exchange, Held seen)
{
    std::string inWork;
    for (const std::string& path : NamesBelow(exchange, Waiting)) {
        const std::string name = fs::path(path).filename().string();
        if (name.size() > 1 && name[0] == '^' && name[1] != '~')
            inWork = name.substr(1);
    }
    if (inWork.empty() || seen != Held::Copied)
        return inWork;
    // Its ledger entry names it as copied: the removal is its next call on the share.
    for (const std::string& entry : NamesBelow(exchange + "Ledger", AnyEntry)) {
        std::istringstream lines(TextOf(entry));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("copied ", 0) == 0 && EndsWith(line, " " + inWork))
                return inWork;
        }
    }
    return "";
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

    // It stands still in its pick-up, at the held call, and then its whole mount stands (its stamp
    // ages): another program takes the receiving over and files the exams, the file the first one
    // holds in work among them; then the mount and the held call go on.
    const auto rule = [&](std::size_t computer, const std::string& calls, const std::string& below) {
        return calls + " HANG " + fs::weakly_canonical(three.roots[computer] + "exch").string() + "/" + below;
    };
    a.Faults(rule(0, row.calls, row.below));
    for (int n : met)
        a.Arrives(n, exchange);
    std::string held;  // the name of the device file it holds in work ("exam2.OC1")
    if (row.seen == Held::AWhile)
        QTest::qWait(3000);  // its next poll stands at the rename
    else
        ASSERT_TRUE(Until(30, [&] { return !(held = HeldFile(exchange, row.seen)).empty(); }))
            << "the receiver does not stand at its held call\n"
            << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
    // Before its removal it closes the file, and its mount sends that close to the server a moment
    // later: the mount stops once the server holds the file open no more.
    if (row.seen == Held::Copied)
        ASSERT_TRUE(Until(30, [&] { return !share.OpenOnTheServer("exch/^" + held); }))
            << "the receiver does not close the file it removes: " << held << "\n"
            << Screens(all);
    ASSERT_TRUE(share.MountStops('a', true)) << share.problem;
    // Another program files them, all but one the held program may hold open in work (a share
    // renames no file another client holds open): that one waits until the held call goes on. A
    // file the held program holds no more is taken up where it stands and removed.
    const bool takenOver = Until(120, [&] {
        Look(all);
        std::size_t once = 0;
        for (int n : met) {
            const int times = filed(n);
            if (times > 1)
                return false;
            once += times == 1 ? 1 : 0;
        }
        return row.reused ? once == met.size() && !fs::exists(exchange + "^" + held) : once + 1 >= met.size();
    });
    EXPECT_TRUE(takenOver) << "another program did not take the receiving over:" << CountedAtEach(all, met)
                           << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
    // The perimeter writes a new exam under the held file's name; the new receiver takes it into the
    // same work name and stands at its claim there when its computer dies. The held call then meets
    // that file; the third program takes it up where it stands.
    Computers living = all;
    if (row.reused && takenOver) {
        const int heldExam = std::atoi(held.c_str() + 4);
        const int again = heldExam + 12;  // of the same kind
        b.Faults(rule(1, "open", "^"));
        c.Faults(rule(2, "open", "^"));
        a.Arrives(again, exchange, heldExam);
        EXPECT_TRUE(Until(60, [&] { return HeldFile(exchange, Held::InWork) == held; }))
            << "the new exam under the name " << held << " did not go into work\n"
            << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
        Computer* receiver = Receives(b) ? &b : &c;
        receiver->Kill();
        b.Faults("");
        c.Faults("");
        living = {&a, receiver == &b ? &c : &b};
        exams.push_back(again);
        ASSERT_TRUE(share.MountStops('a', false)) << share.problem;
        a.Faults("");
        EXPECT_TRUE(Until(90, [&] { return onceEach({again}); }))
            << "the new exam under the name " << held << " is not filed once:" << CountedAtEach(all, {again})
            << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
    } else {
        ASSERT_TRUE(share.MountStops('a', false)) << share.problem;
        a.Faults("");
    }
    EXPECT_TRUE(Until(60, [&] { return onceEach(met); }))
        << "the exams met by two programs are not filed once:" << CountedAtEach(all, met)
        << Joined(NamesBelow(exchange, Waiting)) << Screens(all);
    EXPECT_TRUE(Until(60,
                      [&] {
                          Look(all);
                          return Receivers(living) == 1;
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
