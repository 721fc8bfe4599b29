// Region maps: the map file, the region of each point, the region means.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/System.h"
#include "tests/support/TestEnv.h"
#include "visualfield/Calculation.h"
#include "visualfield/RegionMap.h"

namespace {

// Expected when read_region_map gets a name made only of blanks. The tests compare the text as a
// whole, so a change of wording has to be made here too.
constexpr const char* kKeineKarte = "No region file defined, check 'SornRegionPath.txt'";

// Expected for a map that breaks the rules as well as for one that cannot be opened. `datei` must
// be the name exactly as it was passed to read_region_map, and the blanks and line breaks around
// it take part in the comparison.
std::string SyntaxText(const std::string& datei)
{
    return " Region map file \n\n    " + datei + "\n\n cannot be interpreted. Check for syntax errors";
}

// Binary mode keeps CR LF and zero bytes as they stand in `inhalt`. The stream is a temporary that
// closes at the end of its statement, so the content is on disk before the path is returned. A
// file of the same name is overwritten.
std::string Schreiben(const std::string& ordner, const std::string& name, const std::string& inhalt)
{
    const std::string pfad = ordner + "/" + name;
    std::ofstream(pfad, std::ios::binary) << inhalt;
    return pfad;
}

// Rows of a 10-column grid (D 27, P 6; 10 rows make it whole) whose cells hold
// `zelle(row, column)`, four characters each, lines ending in CR LF.
template <typename F>
std::string Raster(F zelle, int reihen = 10)
{
    std::string text;
    for (int r = 0; r < reihen; ++r) {
        for (int c = 0; c < 10; ++c) {
            char feld[8];
            // Right-aligned in four characters: 7 becomes three blanks and a 7. A number of five
            // digits would shift the cells after it.
            std::snprintf(feld, sizeof feld, "%4d", zelle(r, c));
            text += feld;
        }
        // With the line end a row takes 10 * 4 + 2 = 42 characters; tests cut a grid after whole
        // rows by that number.
        text += "\r\n";
    }
    return text;
}

// The central point's 9 differs from what the row map holds at (0, 0), which is 6 in row 5, so a
// test can tell the header value from the cell value.
const std::string kKopf = "/MAPNAME:glaucoma /DEGREEMAX:27 /DEGREEPERINDEX:6 /CENTRALPOINT:9\r\n";

// Degrees to 1/256 degree, the unit of X and Y in the record: 4.5 becomes 1152. In 16 bits -128
// degrees just fits as -32768, while +128 would not.
int16_t Grad256(double grad)
{
    return static_cast<int16_t>(std::lround(grad * 256.0));
}

struct Punkt {
    double x;
    double y;
    // Defaults to 0 so that a bare pair of coordinates describes an ordinary point.
    int imBlindfleck = 0;
};

// Builds a record with eye, point count, positions and blind spot marks. Regions and values stay
// as the new record has them; tests that depend on them set them afterwards.
std::unique_ptr<GFBerechnung_klasse> Satz(int auge, const std::vector<Punkt>& punkte)
{
    auto rec = std::make_unique<GFBerechnung_klasse>();
    // 2 is the right eye, 1 the left one, whose x is mirrored in the lookup.
    rec->Untersuchung()->Kennung.eye = auge;
    *rec->PunktAnzahl() = static_cast<int16_t>(punkte.size());
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        GFBerechnungsPunkt& p = *rec->Punkt(static_cast<int16_t>(i));
        p.X = Grad256(punkte[i].x);
        p.Y = Grad256(punkte[i].y);
        p.ImBlindfleck = punkte[i].imBlindfleck;
    }
    return rec;
}

class RegionMapTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the fixture, so both maps are written anew every
    // time.
    void SetUp() override
    {
        ordner_ = testenv::FreshDir("regionmap");
        // Row map: every cell of row r holds r + 1; column map: every cell of column c holds c + 1.
        reihen_ = Schreiben(ordner_, "reihen.map", kKopf + Raster([](int r, int) { return r + 1; }));
        spalten_ = Schreiben(ordner_, "spalten.map", kKopf + Raster([](int, int c) { return c + 1; }));
    }

    // The grid cell (column, row) the point falls in, (-1, -1) outside the grid; the region
    // itself for the centre.
    std::pair<int, int> Zelle(int auge, Punkt punkt)
    {
        // A lookup yields just one number, so the cell is found in two passes over the same point:
        // for (9, 3) the column map gives 7 and the row map 5, hence cell (6, 4).
        auto rec = Satz(auge, {punkt});
        read_region_map(*rec, spalten_, 0);
        // Region 0, the result outside the grid and in the blind spot, turns into -1 here. It has
        // to be taken now because the second read overwrites the region.
        const int spalte = rec->Punkt(0)->Region - 1;
        read_region_map(*rec, reihen_, 0);
        const int reihe = rec->Punkt(0)->Region - 1;
        return {spalte, reihe};
    }

    std::vector<std::string> Warnungen() const
    {
        std::vector<std::string> texte;
        for (const DialogRequest& r : testenv::Dialogs().Shown()) {
            // EXPECT rather than ASSERT, since GoogleTest allows its fatal assertions only in
            // functions that return void.
            EXPECT_EQ(r.kind, DialogRequest::Kind::Warning);
            texte.push_back(r.text);
        }
        return texte;
    }

    std::string ordner_;
    std::string reihen_;
    std::string spalten_;
};

TEST_F(RegionMapTest, PointsFallInTheNearestCell)
{
    struct Fall {
        const char* was;
        int auge;
        Punkt punkt;
        int spalte;
        int reihe;
    };
    // The expected cells follow from column = (x + 27) / 6 and row = (27 - y) / 6, halves rounded
    // away from zero. For y = 0 that is 4.5, so row 5; x = 30 gives 9.5, so column 10 and outside;
    // x = -30 gives -0.5, so -1. The left eye uses -x: 9 becomes -9 and column 3. For the square
    // looked up at (6, 6) the mirroring comes after the substitution: (-6, 6) gives 3.5, so column
    // 4.
    const Fall faelle[] = {
        {"right eye (9, 3)", 2, {9, 3}, 6, 4},
        {"left eye mirrors x", 1, {9, 3}, 3, 4},
        {"(-3, -3)", 2, {-3, -3}, 4, 5},
        {"left edge", 2, {-27, 0}, 0, 5},
        {"half a cell beyond the left edge", 2, {-30, 0}, -1, -1},
        {"last cell on the right", 2, {29, 0}, 9, 5},
        {"beyond the right edge", 2, {30, 0}, -1, -1},
        {"beyond the top", 2, {0, 31}, -1, -1},
        {"far outside", 2, {-128, -128}, -1, -1},
        {"whole degrees 3 and 3", 2, {3.5, 3.5}, 5, 4},
        {"square at 4 degrees: looked up at (6, 6)", 2, {4.5, -3.5}, 6, 4},
        {"other square at 4 degrees", 2, {-3.5, 4.5}, 6, 4},
        {"square at 4 degrees, left eye", 1, {4.5, -3.5}, 4, 4},
        {"blind spot", 2, {15, -2, 1}, -1, -1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_EQ(Zelle(f.auge, f.punkt), std::make_pair(f.spalte, f.reihe));
    }
    // Points outside the grid or in the blind spot are ordinary results and raise no dialog.
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(RegionMapTest, HeaderGivesNameCountAndCentralPoint)
{
    auto rec = Satz(2, {{0, 0}, {9, 3}});
    read_region_map(*rec, reihen_, 0);
    // The name comes back in capitals, though the header has it in small letters.
    EXPECT_EQ(*rec->RegionKarteName(), "GLAUCOMA");
    EXPECT_EQ(*rec->RegionAnzahl(), 10);
    EXPECT_EQ(rec->Punkt(0)->Region, 9);  // the central-point value, whatever the cell
    EXPECT_EQ(rec->Punkt(1)->Region, 5);

    // Keys in another order, a quoted name with a blank, no central point.
    const std::string karte =
        Schreiben(ordner_, "ohne.map",
                  "/DEGREEPERINDEX:6 /CentralPoint: /MapName:\"Nerve fibre\" /DEGREEMAX:27\n" +
                      Raster([](int, int) { return 2; }));
    // The same record is used again, so name, number and regions of the first map must all be
    // replaced.
    read_region_map(*rec, karte, 0);
    EXPECT_EQ(*rec->RegionKarteName(), "NERVE FIBRE");
    EXPECT_EQ(*rec->RegionAnzahl(), 2);
    // With an empty central point the centre gets 0, although every cell of this grid holds 2.
    EXPECT_EQ(rec->Punkt(0)->Region, 0);
    EXPECT_EQ(rec->Punkt(1)->Region, 2);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(RegionMapTest, MapOnlyLeavesThePoints)
{
    auto rec = Satz(2, {{9, 3}});
    // 17 occurs nowhere in the row map, so a lookup that ran in spite of the last argument 1 would
    // show.
    rec->Punkt(0)->Region = 17;
    read_region_map(*rec, reihen_, 1);
    EXPECT_EQ(*rec->RegionKarteName(), "GLAUCOMA");
    EXPECT_EQ(*rec->RegionAnzahl(), 10);
    EXPECT_EQ(rec->Punkt(0)->Region, 17);
}

TEST_F(RegionMapTest, CellsCommentsAndShortRows)
{
    // Row 0: "  7 " then blanks; row 1 only 20 characters; the rest region 3. Comments and blank
    // lines stand between the rows.
    std::string text = "/MAPNAME:x /DEGREEMAX:27 /DEGREEPERINDEX:6\n";
    text += "// a comment before the grid\n\n";
    // A cell is a fixed field of four characters, and the 7 may stand anywhere in it.
    text += "  7                                     \n";
    text += "   1   2   3   4   5\n";
    text += "// a comment between rows\n   \n";
    // Eight more rows complete the ten. They end in CR LF and those above in LF, so both line ends
    // meet in one map.
    text += Raster([](int, int) { return 3; }, 8);
    const std::string karte = Schreiben(ordner_, "zellen.map", text);

    // Points on row 0 (y = 27), columns 0 and 1; on row 1 (y = 21), columns 4 and 5; row 9.
    auto rec = Satz(2, {{-27, 27}, {-21, 27}, {-3, 21}, {3, 21}, {27, -27}});
    read_region_map(*rec, karte, 0);
    EXPECT_EQ(rec->Punkt(0)->Region, 7);
    EXPECT_EQ(rec->Punkt(1)->Region, -1);  // four blanks hold no number
    EXPECT_EQ(rec->Punkt(2)->Region, 5);
    EXPECT_EQ(rec->Punkt(3)->Region, -1);  // beyond the end of the short row
    EXPECT_EQ(rec->Punkt(4)->Region, 3);
    // The highest number in the grid, not a count of different ones: 1, 2, 3, 4, 5 and 7 would be
    // six.
    EXPECT_EQ(*rec->RegionAnzahl(), 7);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(RegionMapTest, MapsThatCannotBeInterpreted)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string raster = Raster([](int, int) { return 4; });
    struct Fall {
        const char* was;
        // A std::string, because the binary case contains zero bytes and needs its explicit length
        // of 7.
        std::string inhalt;
    };
    // Each case breaks one rule. The 41 stands in row 1, column 2, while the point looks up column
    // 6, row 4: the whole grid is checked, not just the cells in use.
    const Fall faelle[] = {
        {"degree max missing", "/MAPNAME:a /DEGREEPERINDEX:6\n" + raster},
        {"degree max not a number", "/MAPNAME:a /DEGREEMAX:abc /DEGREEPERINDEX:6\n" + raster},
        {"degree per index 0", "/MAPNAME:a /DEGREEMAX:27 /DEGREEPERINDEX:0\n" + raster},
        {"M below 1", "/MAPNAME:a /DEGREEMAX:1 /DEGREEPERINDEX:6\n" + raster},
        {"M above 40", "/MAPNAME:a /DEGREEMAX:27 /DEGREEPERINDEX:1\n" + raster},
        {"degree max beyond 32 bits", "/MAPNAME:a /DEGREEMAX:99999999999 /DEGREEPERINDEX:7\n" + raster},
        {"grid ends after 8 rows", "/MAPNAME:a /DEGREEMAX:27 /DEGREEPERINDEX:6\n" + raster.substr(0, 8 * 42)},
        {"region number above 40", "/MAPNAME:a /DEGREEMAX:27 /DEGREEPERINDEX:6\n" +
                                       Raster([](int r, int c) { return r == 1 && c == 2 ? 41 : 4; })},
        {"empty file", ""},
        {"binary bytes", std::string("\0\xff\x01\n\0\0\n", 7)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const std::string karte = Schreiben(ordner_, "kaputt.map", f.inhalt);
        auto rec = Satz(2, {{9, 3}});
        rec->Punkt(0)->Region = 17;
        // Cleared for each case, so that the one warning expected below belongs to this map.
        testenv::Dialogs().ClearShown();
        read_region_map(*rec, karte, 0);
        EXPECT_EQ(Warnungen(), std::vector<std::string>{SyntaxText(karte)});
        EXPECT_EQ(rec->Punkt(0)->Region, 17);  // the points keep their regions
    }
}

TEST_F(RegionMapTest, AFailureKeepsWhatWasRead)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string karte =
        Schreiben(ordner_, "kurz.map", kKopf + Raster([](int r, int) { return r + 1; }).substr(0, 8 * 42));
    auto rec = Satz(2, {{9, 3}});
    read_region_map(*rec, karte, 0);
    EXPECT_EQ(Warnungen().size(), 1u);
    EXPECT_EQ(*rec->RegionKarteName(), "GLAUCOMA");
    // Rows 0 to 7 were read and hold 1 to 8; the number is the highest met before the grid broke
    // off.
    EXPECT_EQ(*rec->RegionAnzahl(), 8);
    EXPECT_EQ(rec->Punkt(0)->Region, -1);
}

TEST_F(RegionMapTest, NoNameOrNoFileWarnsOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    auto rec = Satz(2, {{9, 3}, {-9, 3}, {3, 3}});
    // A good read first, so that there is a name, a number and a region 5 for the failing calls to
    // clear or keep.
    read_region_map(*rec, reihen_, 0);
    testenv::Dialogs().ClearShown();

    read_region_map(*rec, "   ", 0);
    EXPECT_EQ(Warnungen(), std::vector<std::string>{kKeineKarte});
    // Name and number are reset, yet the points keep the regions of the last good map.
    EXPECT_EQ(*rec->RegionKarteName(), "");
    EXPECT_EQ(*rec->RegionAnzahl(), 0);
    EXPECT_EQ(rec->Punkt(0)->Region, 5);

    // A folder is tried besides a missing file because on some platforms it opens as a stream and
    // fails only on reading. Both give the syntax warning, not the one for a blank name.
    for (const std::string& name : {ordner_ + "/fehlt.map", ordner_}) {
        testenv::Dialogs().ClearShown();
        read_region_map(*rec, name, 0);
        EXPECT_EQ(Warnungen(), std::vector<std::string>{SyntaxText(name)});
        EXPECT_EQ(rec->Punkt(0)->Region, 5);
    }
}

TEST_F(RegionMapTest, PathFileInTheExchangeFolderNamesTheMap)
{
    // No separator is added, so the folder name has to end in one.
    const std::string pfadDatei = System_klasse::ExchangeVerzeichnis() + "SornRegionPath.txt";
    // A leftover from an earlier run would spoil the check for an empty name. The result is
    // ignored, as the file need not exist.
    std::remove(pfadDatei.c_str());
    EXPECT_EQ(RegionKartenDatei(), "");

    System_klasse::VerzeichnisAnlegen(System_klasse::ExchangeVerzeichnis());
    std::ofstream(pfadDatei, std::ios::binary) << reihen_ << "\r\nsecond line\r\n";
    // Only the first line counts, and its CR must not end up in the name.
    EXPECT_EQ(RegionKartenDatei(), reihen_);

    auto rec = Satz(2, {{9, 3}});
    read_region_map(*rec, RegionKartenDatei(), 0);
    EXPECT_EQ(rec->Punkt(0)->Region, 5);
    // The exchange folder is not the test's own, so the path file must not stay behind for others.
    std::remove(pfadDatei.c_str());
}

TEST(RegionMeansTest, MeanDeviationPerRegion)
{
    auto rec = Satz(2, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    const struct {
        int16_t region;
        float wert;
    } punkte[] = {{3, -2.0f}, {3, -4.0f}, {3, 104.0f}, {7, -1.5f}, {3, 100.0f}, {-1, -8.0f}};
    for (int i = 0; i < 6; ++i) {
        rec->Punkt(static_cast<int16_t>(i))->Region = punkte[i].region;
        rec->Punkt(static_cast<int16_t>(i))->Wert = punkte[i].wert;
    }
    // An entry beyond the point count does not count.
    rec->Punkt(6)->Region = 7;
    // If it did count, region 7 would be (-1.5 - 30) / 2 = -15.75 instead of -1.5.
    rec->Punkt(6)->Wert = -30.0f;
    *rec->GueltigFlag() = 1;
    *rec->Fehlercode() = 0;
    *rec->RegionMittel(0) = 123.0f;

    calculate_region_means(*rec, 0);
    EXPECT_FLOAT_EQ(*rec->RegionMittel(3), (-2.0f - 4.0f + 100.0f) / 3.0f);  // 100 counts, 104 not
    EXPECT_FLOAT_EQ(*rec->RegionMittel(7), -1.5f);                           // one point
    for (int16_t b : {1, 2, 4, 40})
        EXPECT_EQ(*rec->RegionMittel(b), -9999.0f) << b;  // no point
    // Region 0 means no region; its slot is not written, not even with -9999.
    EXPECT_EQ(*rec->RegionMittel(0), 123.0f);

    rec->Punkt(4)->Wert = 100.5f;
    calculate_region_means(*rec, 0);
    // 100.5 is above the limit of 100 and drops out, leaving (-2 - 4) / 2.
    EXPECT_FLOAT_EQ(*rec->RegionMittel(3), -3.0f);

    // Not available: an exam without indices, an invalid record, a fill that stopped.
    struct Fall {
        int leer;
        int gueltig;
        int fehlercode;
    };
    // Each case breaks one of the three conditions. The slots still hold -3 and -1.5 from the call
    // before, so the means must be overwritten, not merely skipped.
    for (const Fall f : {Fall{1, 1, 0}, Fall{0, 0, 0}, Fall{0, 1, 2}}) {
        *rec->GueltigFlag() = f.gueltig;
        *rec->Fehlercode() = f.fehlercode;
        calculate_region_means(*rec, f.leer);
        EXPECT_EQ(*rec->RegionMittel(3), -9999.0f);
        EXPECT_EQ(*rec->RegionMittel(7), -9999.0f);
    }
}

TEST(RegionMeansTest, PointCountOutsideTheRecordIsBounded)
{
    GFBerechnung_klasse rec;
    *rec.GueltigFlag() = 1;
    *rec.Fehlercode() = 0;
    // A high index that the count of 32767 must still reach after it has been bounded.
    rec.Punkt(399)->Region = 2;
    rec.Punkt(399)->Wert = -6.0f;
    *rec.PunktAnzahl() = 32767;
    calculate_region_means(rec, 0);
    EXPECT_EQ(*rec.RegionMittel(2), -6.0f);
    *rec.PunktAnzahl() = -3;
    // A negative count acts as no points, and the -6 of the call before gives way to -9999.
    calculate_region_means(rec, 0);
    EXPECT_EQ(*rec.RegionMittel(2), -9999.0f);
}

}  // namespace
