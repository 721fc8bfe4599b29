// A computer that views the database another computer writes (tests/clinic/TwoComputers.h: two
// smbnetfs mounts of the row's own Samba share, each program in PID and UTS namespaces of its own).
// The viewer has its test list and a display open and loads one row after the other all along,
// while the writer files exams: several within one second, or one every second and more. Its
// window trace (tests/app/plugin/WindowTrace.cpp) types the keys into the list and notes the row
// selected each time a display shows.
//
// - Each time the viewer shows an exam, it is the exam of the row selected: the same patient, eye
//   and exam date.
// - The viewer's list reaches the writer's count within seconds.
// - Its notices say what is true: an exam that arrives at the viewer waits with one notice that
//   names the writing computer (not the one that asks to open a database), a refused sort names it
//   too, and both go once the viewer writes the database itself (the writer closed it).
// A row that cannot have its share here (no root, no /dev/fuse, a program missing) says why and is
// skipped.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <set>

#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"

namespace {

using namespace clinic;

struct ViewerRow {
    const char* name;
    int exams;      // exams the writer files while the viewer loads rows
    int spacingMs;  // between two of them
    bool notices;   // an exam arrives at the viewer too; the notices are looked at
};

void PrintTo(const ViewerRow& row, std::ostream* out)
{
    *out << row.name;
}

const ViewerRow kViewerRows[] = {
    {"SeveralWithinOneSecond", 6, 120, false},
    {"OneEverySecondAndMore", 4, 1300, true},
};

// The exams filed before the viewer starts, and the one that arrives at the viewer.
constexpr int kFirst = 3;
constexpr int kAtTheViewer = 40;

// The number of the i-th exam of a row: each sorts before those filed before it (the list is in
// name order), so that every exam filed moves every row; all of one kind whose normal values the
// program folder holds (the Octopus 1-2-3 kind has none: its exam says so in a notice that waits
// for the user).
int Exam(int i)
{
    return 3 * (40 - i) + 1;
}

// The files of the window trace of computer `letter` beside its windows (Computer::Start).
std::string TraceFile(char letter, const std::string& which)
{
    return testenv::TempRoot() + "/t/computer-" + std::string(1, letter) + "/windows" + which;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(line.substr(from, at - from));
    parts.push_back(line.substr(from));
    return parts;
}

// The exam whose mark a text shows (of those numbered below `last`), -1 for none.
int ExamIn(const std::string& text, int last)
{
    for (int i = 0; i < last; ++i)
        if (Contains(Upper(text), KindOf(Exam(i)).mark(Exam(i))))
            return Exam(i);
    return -1;
}

// What a display showed and under which row: the exam (by its mark), its eye (R or L) and exam
// date as the display's title says them ("SERIES ** name ** 1R", "SINGLE EXAM ** name ** Right
// 17-05-2024": a series gives no date), and the same of the row (its columns: name, birth date,
// eye, exam date, ...).
struct Shown {
    int exam = -1;
    char eye = '?';
    std::string date;
    int rowExam = -1;
    char rowEye = '?';
    std::string rowDate;
};

std::string Trimmed(const std::string& text)
{
    const std::size_t from = text.find_first_not_of(' ');
    return from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') - from + 1);
}

Shown Parse(const std::string& line, int all)
{
    Shown shown;
    const std::vector<std::string> columns = Split(line, '\t');
    const std::vector<std::string> title = Split(columns[0], '*');
    // "KIND ", "", " name  ", "", "  rest"
    if (title.size() >= 5) {
        shown.exam = ExamIn(title[2], all);
        const std::string rest = Trimmed(title[4]);
        const std::vector<std::string> words = Split(rest, ' ');
        if (words.size() == 1 && !rest.empty()) {
            shown.eye = rest.back();
        } else if (!words.empty() && !words[0].empty()) {
            shown.eye = words[0][0];
            shown.date = Trimmed(words.back());
        }
    }
    if (columns.size() >= 5) {
        shown.rowExam = ExamIn(columns[1], all);
        const std::string eye = Trimmed(columns[3]);
        shown.rowEye = eye.empty() ? '?' : eye[0];
        shown.rowDate = Trimmed(columns[4]);
    }
    return shown;
}

class ViewerRows : public ::testing::TestWithParam<ViewerRow> {
protected:
    template <typename State>
    static bool Until(int seconds, State state)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!state()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    // The entries the viewer's list counts, -1 while it shows none.
    static int ListCount()
    {
        for (const std::string& line : Lines(TextOf(TraceFile('b', "-lists"))))
            if (line.rfind("entries\t", 0) == 0)
                return std::atoi(line.substr(8).c_str());
        return -1;
    }
    // Types the keys into the viewer's list once the ones asked before were taken.
    bool Type(const std::string& keys)
    {
        if (fs::exists(TraceFile('b', "-keys")))
            return false;
        const std::string part = TraceFile('b', "-keys.part");
        std::ofstream(part) << ++typed_ << " " << keys << "\n";
        fs::rename(part, TraceFile('b', "-keys"));
        return true;
    }
    bool Taken() const { return Contains(TextOf(TraceFile('b', "-keys-done")), std::to_string(typed_)); }
    // The notices on the viewer's screen, one line each.
    static std::string Notices() { return TextOf(TraceFile('b', "-texts")); }

    int typed_ = 0;
};

TEST_P(ViewerRows, EachRowShowsItsOwnExam)
{
    const ViewerRow& row = GetParam();
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    if (const std::string why = SambaShare::Unavailable(Client::Smbnetfs); !why.empty())
        GTEST_SKIP() << "no Samba share through smbnetfs: " << why;
    {
        QProcess probe;
        probe.start("unshare",
                    {"--pid", "--fork", "--uts", "--mount-proc", "--kill-child", "hostname", "praxis-x"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            GTEST_SKIP() << "no PID and UTS namespaces of their own for the programs";
    }
    SambaShare share(Client::Smbnetfs);
    ASSERT_TRUE(share.Ok()) << share.problem;
    const std::string rootA = share.MountFor('a');
    const std::string rootB = rootA.empty() ? "" : share.MountFor('b');
    ASSERT_FALSE(rootB.empty()) << share.problem;
    const std::string data = share.ServerRoot() + "data/";
    fs::create_directories(data);
    const std::string phf = data + "clinic.phf";
    Computer a('a', rootA + "data/clinic.phf", "");
    Computer b('b', rootB + "data/clinic.phf", "");
    ASSERT_TRUE(a.made && b.made);
    ASSERT_TRUE(a.MakeDatabase(data));
    const auto screens = [&] {
        return a.name + "'s screen:\n" + a.Screen() + b.name + "'s screen:\n" + b.Screen() + "notices:\n" +
               Notices();
    };

    a.Start();
    ASSERT_TRUE(Until(40, [&] { return !a.DatabaseTitle().empty(); })) << screens();
    for (int n = 0; n < kFirst; ++n)
        a.Arrives(Exam(n));
    ASSERT_TRUE(Until(40, [&] { return b.Read(phf).patients.size() == kFirst; })) << screens();
    b.Start();
    ASSERT_TRUE(Until(40, [&] { return !b.DatabaseTitle().empty(); })) << screens();
    EXPECT_TRUE(b.DatabaseReadOnly()) << "the viewer opened the database for writing: " << b.DatabaseTitle();
    ASSERT_TRUE(Until(20, [&] { return ListCount() == kFirst; })) << "the viewer's list: " << ListCount();
    // A display opens with the first row.
    ASSERT_TRUE(Type("Home Return"));
    ASSERT_TRUE(Until(20, [&] { return !TextOf(TraceFile('b', "-shown")).empty(); })) << "no display showed\n"
                                                                                      << screens();

    // The writer files its exams while the viewer loads one row after the other.
    const int all = kFirst + row.exams;
    auto next = std::chrono::steady_clock::now();
    int arrived = kFirst;
    int loads = 0;
    int nextRow = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool reached = false;
    while (std::chrono::steady_clock::now() < end) {
        if (arrived < all && std::chrono::steady_clock::now() >= next) {
            a.Arrives(Exam(arrived++));
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(row.spacingMs);
        }
        const int count = std::max(ListCount(), 1);
        std::string keys = "Home";
        for (int k = 0; k < nextRow % count; ++k)
            keys += " Down";
        if (Type(keys + " Return")) {
            ++nextRow;
            ++loads;
        }
        if (arrived == all && ListCount() == all && loads > 2 * all &&
            static_cast<int>(b.Read(phf).patients.size()) == all) {
            reached = true;
            break;
        }
        QTest::qWait(150);
    }
    EXPECT_TRUE(reached) << "the viewer's list counts " << ListCount() << " of the writer's " << all << " ("
                         << b.Read(phf).patients.size() << " filed)\n"
                         << screens();
    ASSERT_TRUE(Until(10, [&] { return Taken(); }));
    QTest::qWait(500);

    // Every exam shown is the exam of the row selected then: its patient, eye and exam date. A load
    // shows the series first, then the single exam; the series laid out beside the list resizes it,
    // and a list resized reads the database again when another exam came in meanwhile, selecting
    // its first row as after every read. The single exam that follows is then judged by the row the
    // load was made for, the one the series showed under.
    const std::vector<std::string> shown = Lines(TextOf(TraceFile('b', "-shown")));
    int checked = 0;
    Shown load;
    for (const std::string& line : shown) {
        Shown display = Parse(line, all);
        const bool series = line.rfind("SERIES", 0) == 0;
        if (!series && display.exam >= 0 && display.exam == load.exam && display.exam == load.rowExam) {
            display.rowExam = load.rowExam;
            display.rowEye = load.rowEye;
            display.rowDate = load.rowDate;
        }
        load = series ? display : Shown();
        EXPECT_TRUE(display.exam >= 0 && display.exam == display.rowExam && display.eye == display.rowEye &&
                    (display.date.empty() || display.date == display.rowDate))
            << "the display shows another exam than the row's:\n  " << line;
        checked += display.exam >= 0 && display.exam == display.rowExam;
    }
    EXPECT_GE(checked, all) << "the viewer showed too few exams:\n" << Joined(shown);
    std::set<int> neu;
    for (const std::string& line : shown)
        for (int i = kFirst; i < all; ++i)
            if (Parse(line, all).exam == Exam(i))
                neu.insert(i);
    EXPECT_FALSE(neu.empty()) << "the viewer showed none of the exams filed while it ran:\n" << Joined(shown);
    // What the viewer told at its start closes itself.
    EXPECT_TRUE(Until(20, [&] { return b.Modals().empty(); })) << "the viewer waits for somebody\n"
                                                               << screens();

    if (!row.notices)
        return;
    // An exam arrives at the viewer: it waits, told by one notice that names the writing computer.
    b.Arrives(kAtTheViewer);
    EXPECT_TRUE(
        Until(30, [&] { return Contains(Notices(), "Received exams wait") && Contains(Notices(), a.name); }))
        << "the waiting exam is not told with the writing computer's name\n"
        << screens();
    // A sort of the list is refused, naming that computer too.
    ASSERT_TRUE(Until(10, [&] { return Type("click:4021"); }));
    EXPECT_TRUE(Until(10, [&] { return Taken() && Contains(Notices(), "cannot be changed"); }))
        << "the refused sort is not told\n"
        << screens();
    // One notice for each, both naming the writing computer; none asks to open a database.
    const std::vector<std::string> told = Lines(Notices());
    const auto telling = [&](const char* what) {
        return std::count_if(told.begin(), told.end(), [&](const std::string& notice) {
            return Contains(notice, what) && Contains(notice, a.name);
        });
    };
    EXPECT_EQ(telling("Received exams wait"), 1) << Joined(told);
    EXPECT_EQ(telling("cannot be changed"), 1) << Joined(told);
    EXPECT_EQ(
        std::count_if(told.begin(), told.end(),
                      [](const std::string& notice) { return Contains(notice, "Please open the database"); }),
        0)
        << Joined(told);

    // The writer closes the database: the viewer writes it now, files its exam, and the notices go.
    EXPECT_TRUE(a.Stop()) << "the writer's program did not end";
    EXPECT_TRUE(Until(60, [&] { return b.Read(phf).Count(KindOf(kAtTheViewer).mark(kAtTheViewer)) == 1; }))
        << "the viewer's exam is not filed once it writes the database\n"
        << screens();
    EXPECT_TRUE(Until(30,
                      [&] {
                          const std::string notices = Notices();
                          return !b.DatabaseReadOnly() && !Contains(notices, "cannot be changed") &&
                                 !Contains(notices, "exams wait") && !Contains(notices, a.name);
                      }))
        << "notices stand that are no longer true\n"
        << screens();
    EXPECT_TRUE(b.Stop()) << "the viewer's program did not end";
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerRows, ::testing::ValuesIn(kViewerRows),
                         [](const ::testing::TestParamInfo<ViewerRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
