// The trend selection: which exams of the anchor's column share its time axis.
#include <gtest/gtest.h>

#include "core/Options.h"
#include "core/System.h"
#include "displays/manager/DisplayManager.h"
#include "platform/FileSystem.h"
#include "tests/displays/ExamBlocks.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace {

// Fixes the date format and the few texts that the expected messages are built from, so that the
// tests can compare whole dialog texts. Both are global to the program: TearDown puts the old date
// format back and empties the texts, otherwise later tests would run with these.
class TrendSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        datumsformat_ = ProgrammDatumsformat;
        ProgrammDatumsformat = 1031;
        SetLanguageTexts({{543, "Links"}, {544, "Rechts"}, {55068, "%1 / %2 / %3"}, {55069, "Kein Trend"}});
    }
    void TearDown() override
    {
        SetLanguageTexts({});
        ProgrammDatumsformat = datumsformat_;
    }
    int datumsformat_ = 0;

    // A left-eye exam whose running number becomes a date of its own, with 28 days to a month so
    // that each date exists: 1 gives 2 January, 28 gives 1 February. Numbers from 0 to 335 stay
    // within the year. The differing dates matter, because two exams alike in everything count as
    // one in the selection.
    static Untersuchung Links(int tag)
    {
        Untersuchung u;
        u.auge = 'S';
        u.tag = tag;
        u.monat = 1 + tag / 28;
        u.tag = 1 + tag % 28;
        return u;
    }
    // Leaves the table with a single entry, the anchor. The cell number itself is stored in the
    // pointer, which points to no memory and must not be followed.
    static int Anker(Table_class& t, int zelle)
    {
        t.RemoveAll();
        void* wert = reinterpret_cast<void*>(static_cast<intptr_t>(zelle));
        t.Add(1, wert);
        return zelle;
    }
    // The exams of the block as numbers of the selection, empty cells left out.
    static std::vector<int> Gewaehlt(const DisplayManager_klasse& m, const Auswahl& a)
    {
        // Blocks are matched by address and not by content, so two copies of the same exam can
        // still be told apart by their numbers. The result follows the order of the display block,
        // not that of the selection.
        std::vector<int> nummern;
        for (GFRohBlock* b : m.DisplayBlock())
            for (std::size_t i = 0; b && i < a.bloecke.size(); ++i)
                if (a[i] == b)
                    nummern.push_back(static_cast<int>(i));
        return nummern;
    }
    // The dialogs in the order they were shown. Serious errors appear as "error " and their code,
    // the others with their text, so one list can check kinds, order and number together.
    static std::vector<std::string> Texte()
    {
        std::vector<std::string> texte;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            texte.push_back(r.kind == DialogRequest::Kind::SeriousError ? "error " + r.code : r.text);
        return texte;
    }
};

}  // namespace

TEST_F(TrendSelection, ProgramClasses)
{
    struct Fall {
        int p1, t1, p2, t2, vergleichbar;
    };
    // Types: 0 HFA (family 0), 38 SmartSysVR (7), 1 Octopus (1), 15 Oculus (2), 11 Peristat (3),
    // 19 M700 (4), 30 HEP (5), 37 KOWA (6), 39 PTS (8), 43 Frey (9), 46 (10).
    const std::vector<Fall> faelle = {
        {1, 0, 1, 38, 1},
        {5, 0, 5, 38, 1},
        {1, 0, 33, 1, 1},
        {2, 0, 34, 1, 1},
        {25, 0, 38, 1, 1},
        {10, 0, 192, 1, 1},
        {3, 0, 43, 1, 1},
        {4, 0, 44, 1, 1},
        {31, 1, 31, 1, 1},
        {84, 1, 41, 39, 1},
        {161, 1, 39, 39, 1},
        {65, 15, 0, 11, 1},
        {65, 15, 1, 11, 1},
        {11, 15, 17, 15, 1},
        {2, 15, 16, 15, 1},
        {47, 15, 6, 30, 1},
        {222, 15, 1, 43, 1},
        {0, 19, 1, 19, 1},
        {2, 30, 100, 43, 1},
        {14, 39, 200, 39, 1},
        {48, 39, 103, 43, 1},
        {60, 39, 58, 39, 1},
        {5, 37, 5, 37, 1},
        {5, 46, 5, 46, 1},
        // Not comparable.
        {0, 0, 0, 0, 0},
        {0, 1, 0, 1, 0},
        {5, 0, 5, 1, 0},
        {1, 15, 2, 15, 0},
        {65, 15, 65, 15, 1},
        {5, 37, 5, 46, 0},
        {300, 1, 300, 1, 0},
        {256, 0, 1, 0, 0},
        {-1, 1, -1, 1, 0},
        {1, 11, 1, 19, 0},
    };
    // The table keeps each program next to its type, but the function takes both programs first
    // and then both types.
    for (const Fall& f : faelle)
        EXPECT_EQ(DisplayManager_klasse::ProgrammeVergleichbar(f.p1, f.p2, f.t1, f.t2), f.vergleichbar)
            << f.p1 << "/" << f.t1 << " " << f.p2 << "/" << f.t2;
    // Program 0 gets a usable class on types 11 and 19, in keeping with the rows above where it is
    // comparable. Types 37 and 46 keep the program number on top of different bases, 9007 against
    // 10007 for program 7, which is why 5 on 37 and 5 on 46 do not go together.
    EXPECT_EQ(DisplayManager_klasse::ProgrammKlasse(0, 11), 5001);
    EXPECT_EQ(DisplayManager_klasse::ProgrammKlasse(0, 19), 6001);
    EXPECT_EQ(DisplayManager_klasse::ProgrammKlasse(7, 37), 9007);
    EXPECT_EQ(DisplayManager_klasse::ProgrammKlasse(7, 46), 10007);
}

TEST_F(TrendSelection, TakesComparableExamsOfTheAnchorsColumn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    struct Fall {
        const char* was;
        std::vector<Untersuchung> exams;  // all left unless changed
        // A cell of the two-column selection, not an index into exams. With left exams, cell 2 is
        // the left cell of the second row and so stands for exam 1, as the case expecting {1}
        // shows.
        int anker;
        std::vector<int> gewaehlt;
    };
    // Takes the exam by value and returns the changed copy, so a, b and c stay as they are for the
    // other cases.
    const auto mit = [](Untersuchung u, auto aendern) {
        aendern(u);
        return u;
    };
    const Untersuchung a = Links(1), b = Links(2), c = Links(3);
    const std::vector<Fall> faelle = {
        {"three alike", {a, b, c}, 2, {0, 1, 2}},
        {"other program class", {a, mit(b, [](auto& u) { u.programm = 30; }), c}, 0, {0, 2}},
        {"other stimulus size", {a, mit(b, [](auto& u) { u.reiz = 5; }), c}, 0, {0, 2}},
        {"sizes 3 and 5 go together on HFA",
         {mit(a, [](auto& u) { u.typ = 0, u.programm = 1; }),
          mit(b, [](auto& u) { u.typ = 0, u.programm = 1, u.reiz = 5; })},
         0,
         {0, 1}},
        {"other fixation target", {a, mit(b, [](auto& u) { u.fixation = 2; }), c}, 0, {0, 2}},
        {"fixation 14 reads as the standard 15", {a, mit(b, [](auto& u) { u.fixation = 14; })}, 0, {0, 1}},
        {"no threshold strategy or no points are no candidates",
         {a, mit(b, [](auto& u) { u.strategie = 2; }), mit(c, [](auto& u) { u.punkte = 0; })},
         0,
         {0}},
        {"right exams stay out of a left trend", {a, mit(b, [](auto& u) { u.auge = 'D'; }), c}, 0, {0, 2}},
        {"both eyes never join a left anchor", {a, mit(b, [](auto& u) { u.auge = 'B'; }), c}, 0, {0, 2}},
        {"the anchor is never excluded", {a, mit(b, [](auto& u) { u.programm = 30; }), c}, 2, {1}},
        {"program 0 on type 19 is accepted",
         {mit(a, [](auto& u) { u.typ = 19, u.programm = 0; }),
          mit(b, [](auto& u) { u.typ = 19, u.programm = 1; })},
         0,
         {0, 1}},
        // The selection table walks a bucket newest first: the second copy is the upper one.
        {"the same exam twice counts once", {a, a, c}, 0, {1, 2}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        testenv::Dialogs().ClearShown();
        // The display block holds pointers to the blocks of s, so s has to live as long as m's
        // block is read.
        Auswahl s(f.exams);
        DisplayManager_klasse m;
        m.Initialisieren(s.Daten(), nullptr);
        Table_class t;
        Anker(t, f.anker);
        // The block is checked only after a successful build. Since this is an ASSERT, the first
        // case that fails here also ends the cases after it.
        ASSERT_EQ(m.TrendSelektionAufbauen(t), 1);
        EXPECT_EQ(Gewaehlt(m, s), f.gewaehlt);
        // One per row, in the anchor's column from the top.
        for (std::size_t i = 0; i < m.DisplayBlock().size(); ++i)
            EXPECT_EQ(m.DisplayBlock()[i] != nullptr, i % 2 == 0 && i / 2 < f.gewaehlt.size()) << i;
        // The poor-selection notice is not what this table is about.
        platform::RemoveFile(
            System_klasse::DokumenteVerzeichnis() + DisplayManager_klasse::kTrendWarnungDatei,
            *std::make_unique<int>().get());
    }
}

TEST_F(TrendSelection, AnAnchorUnfitForATrendHidesTheTrend)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // Only the warning with this text id is allowed, not warnings in general.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55069);
    struct Fall {
        int programm, strategie, punkte, typ;
        std::string grund;
    };
    // The rows also pin the order of the checks. The first fails on points, strategy and program
    // at once and reports the missing data; the second has points and reports the strategy; only
    // the third gets as far as the program number. A negative number of points counts as no data,
    // like 0.
    const std::vector<Fall> faelle = {
        {0, 2, 0, 1, "Examination contains no data"},
        {0, 2, 59, 1, "No Threshold Strategy"},
        {0, 3, 59, 1, "Program Number is 0"},
        {32, 3, -1, 1, "Examination contains no data"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.grund);
        testenv::Dialogs().ClearShown();
        Untersuchung u = Links(1);
        u.programm = f.programm;
        u.strategie = f.strategie;
        u.punkte = f.punkte;
        u.typ = f.typ;
        Auswahl s({u});
        DisplayManager_klasse m;
        std::vector<int> versteckt;
        // Has to be set before the trend is built, since the failing build is what calls it. The
        // list then shows that the trend was hidden exactly once and nothing else was.
        m.VersteckenNachIdSetzen([&](int id) { versteckt.push_back(id); });
        m.Initialisieren(s.Daten(), nullptr);
        Table_class t;
        Anker(t, 0);
        EXPECT_EQ(m.TrendSelektionAufbauen(t), 0);
        EXPECT_EQ(versteckt, std::vector<int>{DisplayManager_klasse::kTrend});
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55069);
        // The reason follows the message after a blank line and in brackets, as in "Kein Trend",
        // blank line, "(No Threshold Strategy)".
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("\n\n(" + f.grund + ")"), std::string::npos);
    }
    // Early failures name no reason.
    testenv::Dialogs().ClearShown();
    Auswahl s({Links(1)});
    DisplayManager_klasse m;
    m.Initialisieren(s.Daten(), nullptr);
    Table_class t;
    // The table is still empty here, which gives error -3. Cell 1, the right cell beside the only
    // exam, and cell 7 beyond it both give -1.
    EXPECT_EQ(m.TrendSelektionAufbauen(t), 0);
    Anker(t, 1);
    EXPECT_EQ(m.TrendSelektionAufbauen(t), 0);
    Anker(t, 7);
    EXPECT_EQ(m.TrendSelektionAufbauen(t), 0);
    const std::vector<std::string> texte = Texte();
    // Three failed calls with two dialogs each: the error at the even places, the trend warning at
    // the odd ones. The warning's brackets stay empty.
    ASSERT_EQ(texte.size(), 6u);
    EXPECT_EQ(texte[0], "error -3");
    EXPECT_EQ(texte[2], "error -1");
    EXPECT_EQ(texte[4], "error -1");
    EXPECT_NE(texte[1].find("\n\n()"), std::string::npos);
}

TEST_F(TrendSelection, OtherPatientsAreSkippedWithOneWarning)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Untersuchung fremd = Links(2);
    fremd.name = "Beispiel, Bert";
    Untersuchung fremd2 = Links(4);
    fremd2.name = "Beispiel, Bert";
    // The exams of the other patient stand between and after the matching ones, so the search must
    // go on past them, and two of them must still give a single warning.
    Auswahl s({Links(1), fremd, Links(3), fremd2});
    DisplayManager_klasse m;
    m.Initialisieren(s.Daten(), nullptr);
    Table_class t;
    Anker(t, 0);
    ASSERT_EQ(m.TrendSelektionAufbauen(t), 1);
    EXPECT_EQ(Gewaehlt(m, s), (std::vector<int>{0, 2}));
    EXPECT_EQ(Texte(), (std::vector<std::string>{
                           "Different patients in the series - Trend selects only matching patients !"}));
}

TEST_F(TrendSelection, PoorSelectionNoticeOncePerSelection)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    // Ten candidates; programs make four of them incomparable.
    std::vector<Untersuchung> exams;
    for (int i = 0; i < 10; ++i) {
        Untersuchung u = Links(i);
        // The notice prints the anchor's time, so it needs a fixed one: 09:05 in the text expected
        // below.
        u.stunde = 9;
        u.minute = 5;
        // Exams 6 to 9 get a program of another class, which leaves six of the ten for the trend.
        if (i >= 6)
            u.programm = 30;
        exams.push_back(u);
    }
    Auswahl s(exams);
    DisplayManager_klasse m;
    m.Initialisieren(s.Daten(), nullptr);
    Table_class t;
    Anker(t, 0);
    ASSERT_EQ(m.TrendSelektionAufbauen(t), 1);
    // Ten candidates, six taken, then the anchor with its date, time, eye and program. Links(0) is
    // the anchor, hence 1 January.
    EXPECT_EQ(Texte(), (std::vector<std::string>{"10 / 6 / 01.01.2020  (09:05)  Links  Prog: G1"}));
    // Asked again for the same selection: silent.
    testenv::Dialogs().ClearShown();
    ASSERT_EQ(m.TrendSelektionAufbauen(t), 1);
    EXPECT_TRUE(Texte().empty());
    // A new selection shows it again.
    m.Initialisieren(s.Daten(), nullptr);
    ASSERT_EQ(m.TrendSelektionAufbauen(t), 1);
    EXPECT_EQ(Texte().size(), 1u);

    // Seven of ten: no notice.
    testenv::Dialogs().ClearShown();
    // Exam 6 becomes comparable again, so seven of ten are taken. The selection has to be built
    // anew from the changed list.
    exams[6].programm = 32;
    Auswahl sieben(exams);
    // As this makes the notice due again, the silence below comes from the seven exams taken and
    // not from a notice already shown.
    m.Initialisieren(sieben.Daten(), nullptr);
    ASSERT_EQ(m.TrendSelektionAufbauen(t), 1);
    EXPECT_EQ(Gewaehlt(m, sieben).size(), 7u);
    EXPECT_TRUE(Texte().empty());
}
