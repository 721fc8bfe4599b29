// The series raster, the single and OD/OS selections and the container titles.
#include <gtest/gtest.h>

#include "core/Options.h"
#include "displays/manager/DisplayManager.h"
#include "tests/displays/ExamBlocks.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace {

// Fixture for the raster tests. It pins the two global inputs of the titles, date format and
// language texts, so the German strings expected below do not depend on which test ran before.
class SeriesRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value has to be read before the global is overwritten, because TearDown puts it
        // back for whatever test runs next.
        datumsformat_ = ProgrammDatumsformat;
        ProgrammDatumsformat = 1031;
        // The expected titles use the display names and the patients text in capitals (150 "Serie"
        // gives "SERIE"), while the eye names appear as written here, as in "Links".
        SetLanguageTexts({{150, "Serie"},
                          {151, "Einzel"},
                          {152, "Rechts/Links"},
                          {153, "Trend"},
                          {543, "Links"},
                          {544, "Rechts"},
                          {547, "Beide"},
                          {32841, "verschiedene Patienten"}});
    }
    void TearDown() override
    {
        // The texts are replaced by an empty set, not by what was installed before SetUp; only the
        // date format is truly restored.
        SetLanguageTexts({});
        ProgrammDatumsformat = datumsformat_;
    }
    int datumsformat_ = 0;

    // The raster as exam numbers of the selection (-1 empty), cell by cell.
    static std::vector<int> Raster(const DisplayManager_klasse& m, const Auswahl& a)
    {
        std::vector<int> zellen;
        for (int c = 0; c < m.ZellenAnzahl(); ++c) {
            // Stays -1 both for an empty cell and for a cell whose block is not one of this
            // selection.
            int nummer = -1;
            // Cells are matched by block address, not by content, so two exams with the same eye
            // and date still get different numbers.
            for (std::size_t i = 0; i < a.bloecke.size(); ++i)
                if (m.Zelle(c) == a[i])
                    nummer = static_cast<int>(i);
            zellen.push_back(nummer);
        }
        return zellen;
    }

    // Makes the table name exactly one cell. Any earlier entry is dropped first, and the cell
    // number itself travels in the pointer-sized value; it is not an address and must not be
    // dereferenced. Going through intptr_t keeps the sign, which the -1 case needs.
    static int Zelle(Table_class& t, int zelle)
    {
        t.RemoveAll();
        void* wert = reinterpret_cast<void*>(static_cast<intptr_t>(zelle));
        t.Add(1, wert);
        return zelle;
    }

    static std::vector<std::string> Meldungen()
    {
        std::vector<std::string> texte;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            texte.push_back(r.kind == DialogRequest::Kind::SeriousError
                                ? "error " + r.code + " line " + r.line
                                : std::to_string(r.textId) + ":" + r.text);
        return texte;
    }
};

// Builds an exam that differs from the default one only in eye, day, month and hour. The tests use
// S for left, D for right, B for both eyes and N for none; year and patient name keep their
// defaults, which the titles show as 2020 and "Muster, Anna".
Untersuchung U(char auge, int tag, int monat = 3, int stunde = 10)
{
    Untersuchung u;
    u.auge = auge;
    u.tag = tag;
    u.monat = monat;
    u.stunde = stunde;
    return u;
}

}  // namespace

TEST_F(SeriesRaster, SortsExamsIntoRowsOfOneDay)
{
    // The raster lists indices into exams, in cell order: row r has its left cell at 2r and its
    // right cell at 2r+1. Exams of both eyes or of no eye stand in the left cell and count as
    // left.
    struct Fall {
        const char* was;
        std::vector<Untersuchung> exams;
        std::vector<int> raster;
        int links, rechts;
    };
    // In the first case the left exam of 1 March (number 2) has no partner and gives the row 2,
    // -1; the left and right exams of 5 March (0 and 1) share the next row, hence {2, -1, 0, 1}.
    // The cell count can be odd, since a last empty right cell is not always counted.
    const std::vector<Fall> faelle = {
        {"left 1 and 5 March, right 5 March", {U('S', 5), U('D', 5), U('S', 1)}, {2, -1, 0, 1}, 2, 1},
        {"two lefts: the last empty right cell is not counted", {U('S', 2), U('S', 1)}, {1, -1, 0}, 2, 0},
        {"a pair, then a lone left: the empty right cell counts",
         {U('S', 1), U('D', 1), U('S', 4)},
         {0, 1, 2, -1},
         2,
         1},
        {"both eyes and right on one day: both eyes first", {U('D', 1), U('B', 1)}, {1, -1, -1, 0}, 1, 1},
        {"no eye sorts before every dated left", {U('S', 1, 1, 1), U('N', 9, 9)}, {1, -1, 0}, 2, 0},
        {"two rights", {U('D', 3), U('D', 1)}, {-1, 1, -1, 0}, 0, 2},
        {"two lefts of one day take two rows, by time",
         {U('S', 1, 3, 11), U('S', 1, 3, 9)},
         {1, -1, 0},
         2,
         0},
        {"right earlier than a lone left", {U('S', 7), U('D', 2)}, {-1, 1, 0}, 1, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Auswahl a(f.exams);
        DisplayManager_klasse m;
        // Starts at 1 so that the 0 expected afterwards proves that Initialisieren wrote it.
        int32_t ersetzen = 1;
        ASSERT_EQ(m.Initialisieren(a.Daten(), &ersetzen), 1);
        EXPECT_EQ(ersetzen, 0);
        EXPECT_EQ(Raster(m, a), f.raster);
        EXPECT_EQ(m.LinksAnzahl(), f.links);
        EXPECT_EQ(m.RechtsAnzahl(), f.rechts);
        // Each exam carries its cell index in its exam id word.
        for (int c = 0; c < m.ZellenAnzahl(); ++c)
            if (const GFRohBlock* b = m.Zelle(c))
                EXPECT_EQ(rohblock::LiesI32(b->data(), rohblock::kRecordNumber), c);
    }
    EXPECT_TRUE(Meldungen().empty());
}

TEST_F(SeriesRaster, BadInputIsReportedAndLeftOut)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55002);
    // One manager serves the whole test on purpose: the checks after a refused call depend on the
    // raster left by the call before.
    DisplayManager_klasse m;
    // No selection: message 55002 and the previous selection stays.
    Auswahl a({U('S', 1), U('X', 2), U('D', 1)});
    // An unknown eye letter does not fail the call. Exam 1 is reported and dropped, and exams 0
    // and 2, being of one day, still form a row.
    ASSERT_EQ(m.Initialisieren(a.Daten(), nullptr), 1);
    EXPECT_EQ(Meldungen(), (std::vector<std::string>{"error -1 line 442"}));
    EXPECT_EQ(Raster(m, a), (std::vector<int>{0, 2}));
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(m.Initialisieren(nullptr, nullptr), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55002);
    // These are the two cells of the first selection, untouched by the refused null.
    EXPECT_EQ(m.ZellenAnzahl(), 2);

    // A null exam is reported and gets no cell; an undated exam still has its place.
    testenv::Dialogs().ClearShown();
    Auswahl b({U('S', 0, 0), U('D', 1)});
    // The first element of feld is the count and the exams follow, so the null goes in as the
    // first exam. The blocks in b keep their numbers, which is why the raster below still speaks
    // of 0 and 1.
    b.feld.insert(b.feld.begin() + 1, 0);
    // The count must cover the null as well as the two exams.
    b.feld[0] = 3;
    ASSERT_EQ(m.Initialisieren(b.Daten(), nullptr), 1);
    EXPECT_EQ(Meldungen(), (std::vector<std::string>{"error -2 line 219"}));
    EXPECT_EQ(Raster(m, b), (std::vector<int>{0, -1, -1, 1}));

    // An empty selection: no cells, nothing to build, no message.
    testenv::Dialogs().ClearShown();
    Auswahl leer({});
    ASSERT_EQ(m.Initialisieren(leer.Daten(), nullptr), 1);
    EXPECT_EQ(m.ZellenAnzahl(), 0);
    // For an empty selection the left count is -1, not 0, so it cannot be used as a plain number
    // there.
    EXPECT_EQ(m.LinksAnzahl(), -1);
    EXPECT_EQ(m.SerieSelektionAufbauen(), 0);
    EXPECT_TRUE(Meldungen().empty());
    Table_class t;
    // Naming a cell rules out the empty table as the cause. With no raster even cell 0 is refused,
    // and unlike the series build these two calls report it.
    Zelle(t, 0);
    EXPECT_EQ(m.EinzelSelektionAufbauen(t), 0);
    EXPECT_EQ(m.RechtsLinksSelektionAufbauen(t), 0);
    EXPECT_EQ(Meldungen(), (std::vector<std::string>{"error -4 line 1374", "error -4 line 1647"}));
}

TEST_F(SeriesRaster, SeriesBlockTitleAndDuplicates)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 40139);
    // Exams 0 and 3 agree in eye, day and hour but are separate blocks, so both are kept and
    // counted: three left, one right.
    Auswahl a({U('S', 1), U('D', 1), U('S', 5), U('S', 1)});
    DisplayManager_klasse m;
    m.Initialisieren(a.Daten(), nullptr);
    ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
    // The block has one entry for each cell, empty ones included.
    EXPECT_EQ(m.DisplayBlock().size(), static_cast<std::size_t>(m.ZellenAnzahl()));
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kSerieTitel), "SERIE ** Muster, Anna  **  3L/1R");
    // The same exam twice: two rows of its column and the warning after the block.
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 40139);

    testenv::Dialogs().ClearShown();
    Auswahl b({U('D', 1), U('D', 2)});
    m.Initialisieren(b.Daten(), nullptr);
    ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
    // With no left exam the title leaves that count out instead of writing 0L.
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kSerieTitel), "SERIE ** Muster, Anna  **  2R");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(SeriesRaster, SingleDisplayTakesTheEarliestExamOrTheNamedCell)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    DisplayManager_klasse m;
    // Left and right share the earliest day here, and the left one is chosen although the right
    // one comes first in the selection.
    Auswahl beide({U('D', 1), U('S', 1), U('S', 3)});
    m.Initialisieren(beide.Daten(), nullptr);
    ASSERT_EQ(m.EinzelSelektionAufbauenAusListe(), 1);
    EXPECT_EQ(m.DisplayBlock(), std::vector<GFRohBlock*>{beide[1]});
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kEinzelTitel), "EINZEL ** Muster, Anna  **  Links  01.03.2020");

    // Now the right exam is the earlier one. It wins over the later left exam, even though cell 0
    // is empty.
    Auswahl rechts({U('D', 1), U('S', 3)});
    m.Initialisieren(rechts.Daten(), nullptr);
    ASSERT_EQ(m.EinzelSelektionAufbauenAusListe(), 1);
    EXPECT_EQ(m.DisplayBlock(), std::vector<GFRohBlock*>{rechts[0]});

    Table_class t;
    struct Fall {
        int zelle;
        int ergebnis;
        GFRohBlock* exam;
    };
    // Cells: 0 empty, 1 right, 2 left; the cell count itself reads as an empty cell.
    for (const Fall& f : std::vector<Fall>{
             {2, 1, rechts[1]}, {0, 1, nullptr}, {3, 1, nullptr}, {-1, 0, nullptr}, {4, 0, nullptr}}) {
        SCOPED_TRACE(f.zelle);
        EXPECT_EQ(m.EinzelSelektionAufbauen(t), 0);  // empty table
        Zelle(t, f.zelle);
        EXPECT_EQ(m.EinzelSelektionAufbauen(t), f.ergebnis);
        // Result 1 does not promise an exam: for an empty cell the block holds a single null
        // entry.
        if (f.ergebnis)
            EXPECT_EQ(m.DisplayBlock(), std::vector<GFRohBlock*>{f.exam});
        // Needed by the empty-table check at the top of the next pass, which would otherwise still
        // find this cell.
        t.RemoveAll();
    }
}

TEST_F(SeriesRaster, RightLeftPairsAroundTheAnchor)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55070);
    struct Fall {
        const char* was;
        std::vector<Untersuchung> exams;
        int anker;
        std::vector<int> paar;  // exam numbers, -1 empty
    };
    // The anchor is a cell, the pair is exam numbers with the left eye first. In the third case
    // the cells are {0, -1, -1, 1, 2, 3}: anchor 3 is exam 1, the next row is already a full pair,
    // so the lone left of the row before, exam 0, is taken.
    const std::vector<Fall> faelle = {
        {"pair of one row", {U('S', 1), U('D', 1)}, 1, {0, 1}},
        {"right alone; next row only left", {U('D', 1), U('S', 2)}, 1, {1, 0}},
        {"right alone; previous row only left", {U('S', 1), U('D', 2), U('S', 3), U('D', 3)}, 3, {0, 1}},
        {"right alone, no lone left around", {U('S', 1), U('D', 1), U('D', 2)}, 3, {-1, 2}},
        {"left alone; next row only right", {U('S', 1), U('D', 2)}, 0, {0, 1}},
        {"left alone; previous row only right", {U('D', 1), U('S', 2)}, 2, {1, 0}},
        {"both-eyes exam is never paired", {U('B', 1), U('D', 2)}, 0, {0, -1}},
        {"names differing in case and punctuation pair",
         {U('S', 1),
          [] {
              Untersuchung u = U('D', 1);
              u.name = "MUSTER ANNA";
              return u;
          }()},
         0,
         {0, 1}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Auswahl a(f.exams);
        // A new manager for each case, because the two-day notice is given only once per manager.
        DisplayManager_klasse m;
        m.Initialisieren(a.Daten(), nullptr);
        Table_class t;
        Zelle(t, f.anker);
        ASSERT_EQ(m.RechtsLinksSelektionAufbauen(t), 1);
        std::vector<GFRohBlock*> erwartet;
        // The test for a negative number has to come before the cast, since -1 as size_t would be
        // a huge index.
        for (int i : f.paar)
            erwartet.push_back(i < 0 ? nullptr : a[static_cast<std::size_t>(i)]);
        EXPECT_EQ(m.DisplayBlock(), erwartet);
    }
}

TEST_F(SeriesRaster, RightLeftWarningsAndTitles)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // Allowed without a text id because two different warnings occur: the patient mismatch, which
    // carries id 0, and 55070.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Untersuchung fremd = U('D', 1);
    fremd.name = "Beispiel, Bert";
    // The raster goes by day and not by name, so the stranger lands in cell 1 beside exam 0. The
    // lone left of 4 March is cell 2 and the right of 9 March is cell 5.
    Auswahl a({U('S', 1), fremd, U('S', 4), U('D', 9)});
    DisplayManager_klasse m;
    m.Initialisieren(a.Daten(), nullptr);
    Table_class t;
    // Two patients: only the anchor and the warning.
    Zelle(t, 1);
    ASSERT_EQ(m.RechtsLinksSelektionAufbauen(t), 1);
    EXPECT_EQ(m.DisplayBlock(), (std::vector<GFRohBlock*>{nullptr, a[1]}));
    EXPECT_EQ(Meldungen(), (std::vector<std::string>{"0:Different patients - no match !"}));
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kRechtsLinksTitel),
              "RECHTS/LINKS ** Beispiel, Bert  **  R: 01.03.2020");
    // A pair from two days: the notice once per manager; the title names both days.
    testenv::Dialogs().ClearShown();
    Zelle(t, 2);
    ASSERT_EQ(m.RechtsLinksSelektionAufbauen(t), 1);
    EXPECT_EQ(m.DisplayBlock(), (std::vector<GFRohBlock*>{a[2], a[3]}));
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kRechtsLinksTitel),
              "RECHTS/LINKS ** Muster, Anna  **  L: 04.03.2020/R: 09.03.2020");
    // Anchoring on the right eye finds the same pair from the other side. The dialogs were not
    // cleared in between, so a count of one covers both calls.
    Zelle(t, 5);
    ASSERT_EQ(m.RechtsLinksSelektionAufbauen(t), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55070);
    // A pair of one day reads its date once.
    Auswahl b({U('S', 1), U('D', 1)});
    m.Initialisieren(b.Daten(), nullptr);
    Zelle(t, 0);
    ASSERT_EQ(m.RechtsLinksSelektionAufbauen(t), 1);
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kRechtsLinksTitel),
              "RECHTS/LINKS ** Muster, Anna  **  01.03.2020");
    // Beyond the raster: refused with its report.
    testenv::Dialogs().ClearShown();
    // The raster is now that of b, with cells 0 and 1 only.
    Zelle(t, 7);
    EXPECT_EQ(m.RechtsLinksSelektionAufbauen(t), 0);
    EXPECT_EQ(Meldungen(), (std::vector<std::string>{"error -1 line 1637"}));
}

TEST_F(SeriesRaster, ABlockOfTwoPatientsNamesNeither)
{
    Untersuchung fremd = U('D', 3);
    fremd.name = "Beispiel, Bert";
    Auswahl a({U('S', 1), fremd});
    DisplayManager_klasse m;
    m.Initialisieren(a.Daten(), nullptr);
    ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
    // Here c is a title index, not a cell: one series build fills all four titles.
    for (int c = 0; c < 4; ++c)
        EXPECT_NE(m.Titel(c).find(" ** VERSCHIEDENE PATIENTEN  **  "), std::string::npos) << m.Titel(c);
    // The trend title names the left eye although the block also holds a right exam.
    EXPECT_EQ(m.Titel(DisplayManager_klasse::kTrendTitel), "TREND ** VERSCHIEDENE PATIENTEN  **  Links");
}
