// The built-in normal tables: the generated data against the fixed values, shapes, masks and
// zero counts of resources/normals/reference_values.txt, and the worked look-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/ExamData.h"
#include "visualfield/NormalTables.h"
#include "visualfield/Normals.h"
#include "visualfield/RawExam.h"

using normdaten::kNA;
using normtabellen::LinearTabelle;
using normtabellen::ZweiAlterTabelle;

namespace {

// resources/normals of the source tree (this file is tests/visualfield/NormalTablesTest.cpp).
std::string NormalOrdner()
{
    std::string pfad = __FILE__;
    return pfad.substr(0, pfad.rfind("tests/visualfield/")) + "resources/normals/";
}

// One generated grid, cell by cell.
struct Raster {
    int zeilen = 0;
    int spalten = 0;
    std::function<int(int, int)> zelle;
};

template <std::size_t Z, std::size_t S>
Raster Von(const int16_t (&g)[Z][S])
{
    return {static_cast<int>(Z), static_cast<int>(S), [&g](int r, int c) { return g[r][c]; }};
}

// The grid a line of reference_values.txt names ("NormHfaV T", "Prob A1", ...).
Raster RasterNamens(const std::string& tabelle, const std::string& gitter)
{
    using namespace normdaten;
    if (tabelle == "NormHfaIIIStandard")
        return Von(gitter == "T" ? HfaIIIStandard.T : HfaIIIStandard.S);
    if (tabelle == "NormHfaV")
        return Von(gitter == "T" ? HfaV.T : HfaV.S);
    if (tabelle == "NormBlauGelb")
        return Von(BlauGelb);
    if (tabelle == "NormVollfeldHell")
        return Von(gitter == "A" ? VollfeldHell.A : VollfeldHell.B);
    if (tabelle == "NormVollfeldDunkel")
        return Von(gitter == "A" ? VollfeldDunkel.A : VollfeldDunkel.B);
    if (tabelle == "NormZentral2Grad")
        return Von(gitter == "A" ? Zentral2Grad.A : Zentral2Grad.B);
    if (tabelle == "NormGroesse10")
        return Von(gitter == "A" ? Groesse10.A : Groesse10.B);
    if (tabelle == "Prob" && gitter == "E")
        return Von(StreuungE);
    if (tabelle == "Prob" && gitter == "F")
        return Von(StreuungF);
    if (tabelle == "Prob" && gitter.size() == 2 && gitter[0] >= 'A' && gitter[0] <= 'D')
        return Von(Grenzraster[gitter[0] - 'A'][gitter[1] - '1']);
    ADD_FAILURE() << "unknown grid " << tabelle << " " << gitter;
    return {};
}

// The reference lines of one kind ("ROW", "RANGE", ...), each split into its words.
std::vector<std::vector<std::string>> Referenzzeilen(const std::string& art)
{
    std::ifstream datei(NormalOrdner() + "reference_values.txt");
    EXPECT_TRUE(datei.good());
    std::vector<std::vector<std::string>> zeilen;
    std::string zeile;
    while (std::getline(datei, zeile)) {
        std::istringstream woerter(zeile);
        std::vector<std::string> w;
        for (std::string wort; woerter >> wort;)
            w.push_back(wort);
        if (!w.empty() && w[0] == art)
            zeilen.push_back(w);
    }
    return zeilen;
}

// Column spans "5-11 3-13 ..." of a MASK line: mask[r][c].
std::vector<std::vector<bool>> Maske(const std::string& name, int seite)
{
    std::vector<std::vector<bool>> maske(static_cast<std::size_t>(seite), std::vector<bool>(seite, false));
    for (const auto& w : Referenzzeilen("MASK")) {
        if (w[1] != name)
            continue;
        int r = std::stoi(w[2]);
        for (std::size_t k = 4; k < w.size(); ++k, ++r) {
            const int von = std::stoi(w[k]);
            const int bis = std::stoi(w[k].substr(w[k].find('-') + 1));
            for (int c = von; c <= bis; ++c)
                maske[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = true;
        }
    }
    return maske;
}

}  // namespace

// --- The data -------------------------------------------------------------------------------------

TEST(NormalTablesData, FixedRowsStandVerbatim)
{
    const auto zeilen = Referenzzeilen("ROW");
    ASSERT_GE(zeilen.size(), 28u);
    for (const auto& w : zeilen) {
        SCOPED_TRACE(w[1] + " " + w[2] + " row " + w[3]);
        const Raster g = RasterNamens(w[1], w[2]);
        const int r = std::stoi(w[3]);
        int c = std::stoi(w[4]);
        ASSERT_EQ(w[5], ":");
        for (std::size_t k = 6; k < w.size(); ++k, ++c)
            EXPECT_EQ(g.zelle(r, c), std::stoi(w[k])) << "column " << c;
    }
}

TEST(NormalTablesData, AgeLinearTablesHaveTheirCellPatterns)
{
    struct Fall {
        const char* name;
        const normdaten::AltersLinearTabelle* t;
        std::vector<int> zeilen;  // cells with a value in both grids, per row
        int nurT;                 // further cells where only T holds a value
    };
    const std::vector<int> voll{4, 6, 8, 10, 10, 10, 10, 8, 6, 4};
    const std::vector<int> klein{0, 4, 6, 8, 9, 9, 8, 6, 4, 0};
    const Fall faelle[] = {
        {"HfaIIIStandard", &normdaten::HfaIIIStandard, voll, 12},
        {"HfaIII14", &normdaten::HfaIII14, voll, 0},
        {"HfaIII18", &normdaten::HfaIII18, voll, 0},
        {"HfaIII42", &normdaten::HfaIII42, klein, 0},
        {"HfaV", &normdaten::HfaV, klein, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        int nurT = 0;
        for (int j = 0; j < 10; ++j) {
            int erste = -1, letzte = -1, anzahl = 0;
            for (int i = 0; i < 10; ++i) {
                const int16_t T = f.t->T[j][i];
                const int16_t S = f.t->S[j][i];
                ASSERT_NE(T, kNA);
                ASSERT_NE(S, kNA);
                if (T != 999 && S != 999) {
                    erste = erste < 0 ? i : erste;
                    letzte = i;
                    ++anzahl;
                } else if (T != 999) {
                    ++nurT;
                    const double x = 6 * i - 27, y = 27 - 6 * j;
                    EXPECT_GT(std::sqrt(x * x + y * y), 29.0) << "T-only cell " << j << "," << i;
                }
            }
            const int n = f.zeilen[static_cast<std::size_t>(j)];
            EXPECT_EQ(anzahl, n) << "row " << j;
            if (n == 0)
                continue;
            EXPECT_EQ(letzte - erste + 1, n) << "row " << j << " is contiguous";
            if (n % 2 == 0)
                EXPECT_EQ(erste, (10 - n) / 2) << "row " << j << " is centred";
            else
                EXPECT_EQ(erste, 0) << "rows y = +3 and -3 reach x = -27";
            EXPECT_LT(letzte, n % 2 ? 9 : 10);
        }
        EXPECT_EQ(nurT, f.nurT);
    }
}

TEST(NormalTablesData, FieldMasksAndZeroCells)
{
    // Limit grids: sets A and B are zero exactly outside the mask (B4 also at row 2, column
    // 14); sets C and D have no zero cell.
    const auto maske17 = Maske("Limit17", 17);
    const auto b4Null = Referenzzeilen("ZERO");
    ASSERT_EQ(b4Null.size(), 1u);
    const int b4r = std::stoi(b4Null[0][2]), b4c = std::stoi(b4Null[0][3]);
    int maskenZellen = 0;
    for (const auto& zeile : maske17)
        for (const bool z : zeile)
            maskenZellen += z;
    EXPECT_EQ(maskenZellen, 241);
    for (int s = 0; s < 4; ++s) {
        for (int l = 0; l < 4; ++l) {
            SCOPED_TRACE(std::string(1, static_cast<char>('A' + s)) + std::to_string(l + 1));
            int nichtNull = 0;
            for (int r = 0; r < 17; ++r) {
                for (int c = 0; c < 17; ++c) {
                    const int16_t v = normdaten::Grenzraster[s][l][r][c];
                    nichtNull += v != 0;
                    if (s >= 2)
                        continue;
                    const bool b4 = s == 1 && l == 3 && r == b4r && c == b4c;
                    EXPECT_EQ(v != 0, maske17[r][c] && !b4) << r << "," << c;
                }
            }
            EXPECT_EQ(nichtNull, s >= 2 ? 289 : (s == 1 && l == 3 ? 240 : 241));
        }
    }
    // Spread grids: 817 cells of the 31 x 31 mask, the same in both.
    const auto maske31 = Maske("Spread31", 31);
    for (const auto* g : {&normdaten::StreuungE, &normdaten::StreuungF}) {
        int nichtNull = 0;
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 31; ++c) {
                nichtNull += (*g)[r][c] != 0;
                EXPECT_EQ((*g)[r][c] != 0, maske31[r][c]) << r << "," << c;
            }
        EXPECT_EQ(nichtNull, 817);
    }
    // The central tables: 144 cells outside the field in each grid.
    for (const auto* t : {&normdaten::Zentral2Grad, &normdaten::Groesse10}) {
        for (const auto* g : {&t->A, &t->B}) {
            int null = 0;
            for (int r = 0; r < 31; ++r)
                for (int c = 0; c < 31; ++c)
                    null += (*g)[r][c] == 0;
            EXPECT_EQ(null, 144);
        }
    }
    // The full-field tables: 262 (A) and 274 (B) cells outside the field. Where the data do not
    // know the field's border, those cells are among the ones without data.
    for (const auto* t : {&normdaten::VollfeldHell, &normdaten::VollfeldDunkel}) {
        for (const auto& [g, soll] : {std::pair{&t->A, 262}, std::pair{&t->B, 274}}) {
            int null = 0, ohne = 0;
            for (int r = 0; r < 35; ++r)
                for (int c = 0; c < 37; ++c) {
                    null += (*g)[r][c] == 0;
                    ohne += (*g)[r][c] == kNA;
                }
            EXPECT_LE(null, soll);
            EXPECT_GE(null + ohne, soll);
        }
    }
}

TEST(NormalTablesData, ValuesLieInTheirStatedRanges)
{
    const auto zeilen = Referenzzeilen("RANGE");
    ASSERT_EQ(zeilen.size(), 18u);
    for (const auto& w : zeilen) {
        SCOPED_TRACE(w[1]);
        const Raster g = RasterNamens("Prob", w[1]);
        for (int r = 0; r < g.zeilen; ++r)
            for (int c = 0; c < g.spalten; ++c) {
                const int v = g.zelle(r, c);
                if (v == 0)
                    continue;
                EXPECT_GE(v, std::stoi(w[2]));
                EXPECT_LE(v, std::stoi(w[3]));
            }
    }
    // The blue-yellow table's largest cell holds 31.9 dB.
    int groesste = 0;
    for (const auto& zeile : normdaten::BlauGelb)
        for (const int16_t v : zeile)
            groesste = v == kNA ? groesste : std::max<int>(groesste, v);
    EXPECT_EQ(groesste, 319);
}

TEST(NormalTablesData, PeristatCatalogueZonesAndBands)
{
    // Zone rows complete and in search order.
    const auto zonen = Referenzzeilen("PZONE");
    ASSERT_EQ(zonen.size(), 16u);
    for (std::size_t k = 0; k < zonen.size(); ++k) {
        EXPECT_EQ(normdaten::PeristatZonen[k].zone, std::stoi(zonen[k][1]));
        for (int d = 0; d < 10; ++d)
            EXPECT_EQ(normdaten::PeristatZonen[k].dB[d],
                      std::stoi(zonen[k][3 + static_cast<std::size_t>(d)]));
    }
    // The catalogue in ascending x, holding the known positions, each zone with a row.
    ASSERT_GT(normdaten::PeristatPositionenAnzahl, 0);
    ASSERT_LE(normdaten::PeristatPositionenAnzahl, normdaten::kPeristatPositionenVoll);
    for (int k = 0; k < normdaten::PeristatPositionenAnzahl; ++k) {
        const auto& p = normdaten::PeristatPositionen[k];
        if (k > 0) {
            EXPECT_LE(normdaten::PeristatPositionen[k - 1].x, p.x);
        }
        bool zeile = false;
        for (const auto& z : normdaten::PeristatZonen)
            zeile = zeile || z.zone == p.zone;
        EXPECT_TRUE(zeile) << "zone " << p.zone;
    }
    for (const auto& w : Referenzzeilen("PENTRY")) {
        const int x = std::stoi(w[2]), y = std::stoi(w[3]), zone = std::stoi(w[4]);
        if (w[1] != "?") {
            const auto& p = normdaten::PeristatPositionen[std::stoi(w[1])];
            EXPECT_EQ(p.x, x);
            EXPECT_EQ(p.y, y);
            EXPECT_EQ(p.zone, zone);
            continue;
        }
        bool gefunden = false;
        for (int k = 0; k < normdaten::PeristatPositionenAnzahl; ++k) {
            const auto& p = normdaten::PeristatPositionen[k];
            gefunden = gefunden || (p.x == x && p.y == y && p.zone == zone);
        }
        EXPECT_TRUE(gefunden) << x << "," << y;
    }
    // Bands verbatim, as single-precision values.
    const std::pair<const char*, const normdaten::Band*> baender[] = {
        {"BandLeer", &normdaten::BandLeer},       {"BandHfa", &normdaten::BandHfa},
        {"BandOctopus", &normdaten::BandOctopus}, {"BandBlauGelb", &normdaten::BandBlauGelb},
        {"BandOculus", &normdaten::BandOculus},
    };
    const auto zeilen = Referenzzeilen("BAND");
    ASSERT_EQ(zeilen.size(), 9u);
    for (const auto& w : zeilen) {
        const normdaten::Band* band = nullptr;
        for (const auto& [name, b] : baender)
            band = w[1] == name ? b : band;
        ASSERT_NE(band, nullptr) << w[1];
        ASSERT_EQ(w.size(), 4u + 21u);
        for (int k = 0; k < 21; ++k) {
            const float soll = std::strtof(w[4 + static_cast<std::size_t>(k)].c_str(), nullptr);
            if (w[2] != "upper") {
                EXPECT_EQ(band->Unten[k], soll) << w[1] << " step " << k;
            }
            if (w[2] != "lower") {
                EXPECT_EQ(band->Oben[k], soll) << w[1] << " step " << k;
            }
        }
    }
}

// --- The look-ups ---------------------------------------------------------------------------------

TEST(NormalTableLookups, AgeLinearTablesWorkedExamples)
{
    using normtabellen::LinearWert;
    // (3, 3) at 50 years: column 5, row 4, T 352, S 64.
    EXPECT_FLOAT_EQ(LinearWert(LinearTabelle::HfaIIIStandard, 3, 3, 50.0f).dB, 32.0f);
    // (27, 27): column 9, row 0, T 999.
    const auto ecke = LinearWert(LinearTabelle::HfaIIIStandard, 27, 27, 50.0f);
    EXPECT_EQ(ecke.dB, 0.0f);
    EXPECT_FALSE(ecke.mitWert);
    EXPECT_FALSE(ecke.ohneDaten);
    // A point on an axis falls into the column of x = +3 (0.5 rounds to 1), and (-3, y) into
    // that of x = -3.
    for (const int y : {9, -9, 15}) {
        EXPECT_EQ(LinearWert(LinearTabelle::HfaIIIStandard, 0, y, 50.0f).dB,
                  LinearWert(LinearTabelle::HfaIIIStandard, 3, y, 50.0f).dB);
        EXPECT_NE(LinearWert(LinearTabelle::HfaIIIStandard, 0, y, 50.0f).dB,
                  LinearWert(LinearTabelle::HfaIIIStandard, -3, y, 50.0f).dB);
    }
    // (12, 25) lies within 29 degrees but in the cell of (15, 27), which holds an intercept and
    // no slope: no normal value, at any age.
    ASSERT_NE(normdaten::HfaIIIStandard.T[0][7], 999);
    ASSERT_EQ(normdaten::HfaIIIStandard.S[0][7], 999);
    for (const float alter : {20.0f, 50.0f}) {
        const auto ohneSteigung = LinearWert(LinearTabelle::HfaIIIStandard, 12, 25, alter);
        EXPECT_EQ(ohneSteigung.dB, 0.0f);
        EXPECT_FALSE(ohneSteigung.mitWert);
    }
    // Outside the 10 x 10 cells.
    EXPECT_FALSE(LinearWert(LinearTabelle::HfaIIIStandard, 33, 3, 50.0f).mitWert);
    EXPECT_FALSE(LinearWert(LinearTabelle::HfaIIIStandard, 3, -33, 50.0f).mitWert);
    // Foveal values.
    EXPECT_FLOAT_EQ(LinearWert(LinearTabelle::HfaIIIStandard, 0, 0, 50.0f).dB, 35.15f);
    EXPECT_FLOAT_EQ(LinearWert(LinearTabelle::HfaIII42, 0, 0, 20.0f).dB, 36.86f);
    EXPECT_FLOAT_EQ(LinearWert(LinearTabelle::HfaV, 0, 0, 45.0f).dB, 38.6f);
    EXPECT_FLOAT_EQ(LinearWert(LinearTabelle::HfaV, 0, 0, 65.0f).dB, 37.62f);
    // NormHfaV: T / 10 at 45 years, T / 10 + 0.025 S at 20 years, at every cell with a value.
    int zellen = 0;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            const int16_t T = normdaten::HfaV.T[j][i], S = normdaten::HfaV.S[j][i];
            if (T == 999)
                continue;
            ++zellen;
            const int x = 6 * i - 27, y = 27 - 6 * j;
            EXPECT_NEAR(LinearWert(LinearTabelle::HfaV, x, y, 45.0f).dB, T / 10.0, 1e-5);
            EXPECT_NEAR(LinearWert(LinearTabelle::HfaV, x, y, 20.0f).dB, T / 10.0 + 0.025 * S, 1e-5);
        }
    EXPECT_EQ(zellen, 54);
    // Strategy 17 uses the values of strategy 14.
    for (int y = -27; y <= 27; y += 6)
        for (int x = -27; x <= 27; x += 6)
            EXPECT_EQ(LinearWert(LinearTabelle::HfaIII17, x, y, 60.0f).dB,
                      LinearWert(LinearTabelle::HfaIII14, x, y, 60.0f).dB);
}

TEST(NormalTableLookups, BlueYellowFullFieldAndCentralTables)
{
    using normtabellen::BlauGelbWert;
    using normtabellen::ZweiAlterWert;
    // Fixation at 20 years: 30.5 dB; a cell holding 0 gives the age term alone (-6.32 at 60).
    EXPECT_FLOAT_EQ(BlauGelbWert(0, 0, 20.0f).dB, 30.5f);
    const auto nullZelle = BlauGelbWert(-84, 0, 60.0f);
    EXPECT_FLOAT_EQ(nullZelle.dB, -6.32f);
    EXPECT_FALSE(nullZelle.mitWert);
    // 90 degrees: column 29, outside.
    EXPECT_EQ(BlauGelbWert(90, 0, 60.0f).dB, 0.0f);
    // The mirrored rows of the field: y = +6 holds values, y = +12 none in these data.
    EXPECT_FLOAT_EQ(BlauGelbWert(-6, 6, 20.0f).dB, 31.0f);
    const auto ohne = BlauGelbWert(0, 12, 20.0f);
    EXPECT_TRUE(ohne.ohneDaten);
    EXPECT_EQ(ohne.dB, 0.0f);

    // Full field, fixation at 80 years: 32.4 + 60 (31.0 - 32.4) / 40 = 30.3 dB.
    EXPECT_FLOAT_EQ(ZweiAlterWert(ZweiAlterTabelle::VollfeldHell, 0, 0, 80.0f).dB, 30.3f);
    EXPECT_FLOAT_EQ(ZweiAlterWert(ZweiAlterTabelle::VollfeldDunkel, 0, 0, 20.0f).dB, 32.6f);
    EXPECT_FLOAT_EQ(ZweiAlterWert(ZweiAlterTabelle::VollfeldDunkel, 0, 0, 60.0f).dB, 31.7f);
    EXPECT_EQ(ZweiAlterWert(ZweiAlterTabelle::VollfeldHell, -64, 0, 40.0f).dB, 0.0f);  // column -1
    EXPECT_EQ(ZweiAlterWert(ZweiAlterTabelle::VollfeldHell, 0, -80, 40.0f).dB, 0.0f);  // row 35

    // Central tables at fixation: NormGroesse10 extends the line below 20 years.
    EXPECT_FLOAT_EQ(ZweiAlterWert(ZweiAlterTabelle::Groesse10, 0, 0, 10.0f).dB, 30.325f);
    EXPECT_FLOAT_EQ(ZweiAlterWert(ZweiAlterTabelle::Zentral2Grad, 0, 0, 20.0f).dB, 33.1f);
    // A point between cells averages the two neighbours a tenth of a degree to either side:
    // (1, 1) takes the cells of (0, 2) and (2, 0).
    const auto& A = normdaten::Zentral2Grad.A;
    const auto& B = normdaten::Zentral2Grad.B;
    const double a = (A[14][15] + A[15][16]) / 20.0, b = (B[14][15] + B[15][16]) / 20.0;
    EXPECT_NEAR(ZweiAlterWert(ZweiAlterTabelle::Zentral2Grad, 1, 1, 40.0f).dB, a + 20 * (b - a) / 40, 1e-5);
    // (1, 0) takes the cells of (0, 0) and (2, 0).
    const double a2 = (A[15][15] + A[15][16]) / 20.0;
    EXPECT_NEAR(ZweiAlterWert(ZweiAlterTabelle::Zentral2Grad, 1, 0, 20.0f).dB, a2, 1e-5);
    EXPECT_EQ(ZweiAlterWert(ZweiAlterTabelle::Zentral2Grad, 31, 0, 20.0f).dB, 0.0f);
    EXPECT_EQ(ZweiAlterWert(ZweiAlterTabelle::Zentral2Grad, 0, -31, 20.0f).dB, 0.0f);
    // A corner cell outside the field holds 0 in both grids: 0 dB.
    const auto ecke = ZweiAlterWert(ZweiAlterTabelle::Zentral2Grad, 30, 30, 50.0f);
    EXPECT_EQ(ecke.dB, 0.0f);
    EXPECT_FALSE(ecke.mitWert);
    // Where the data have no value: no value, and said so.
    const auto ohneG10 = ZweiAlterWert(ZweiAlterTabelle::Groesse10, 0, 2, 20.0f);
    EXPECT_TRUE(ohneG10.ohneDaten);
    EXPECT_EQ(ohneG10.dB, 0.0f);
    EXPECT_TRUE(ZweiAlterWert(ZweiAlterTabelle::Groesse10, 1, 0, 20.0f).mitWert);
}

// --- The table operations on an exam --------------------------------------------------------------

namespace {

struct Punkt {
    int16_t x;  // 1/256 degree
    int16_t y;
};

int16_t Grad256(double grad)
{
    return static_cast<int16_t>(std::lround(grad * 256.0));
}

// An exam with the given eye and points, ready for a table operation at `alter`.
struct Pruefling {
    GFRohdaten_klasse roh;
    std::unique_ptr<GFDaten_klasse> daten;
    GFNorm_klasse norm;

    Pruefling(int auge, const std::vector<Punkt>& punkte, float alter, int typ = 0)
    {
        rohtest::MusterFuellen(roh);
        roh.UntersuchungDaten()->eye = auge;
        roh.UntersuchungDaten()->instrumentType = typ;
        *roh.PunktAnzahl() = static_cast<int16_t>(punkte.size());
        for (std::size_t i = 0; i < punkte.size(); ++i)
            *roh.PunktLage(static_cast<int16_t>(i)) = {punkte[i].x, punkte[i].y};
        daten = std::make_unique<GFDaten_klasse>(roh);
        norm.Alter = alter;
    }
    float Normwert(int i) { return daten->PunktNormwert(static_cast<int16_t>(i))->Normwert; }
};

}  // namespace

TEST(NormalTableOperations, AgeFloorStaysInTheObject)
{
    Pruefling p(2, {{0, 0}}, 10.0f);
    p.norm.NormHfaIIIStandard(*p.daten);
    EXPECT_FLOAT_EQ(p.Normwert(0), 36.86f);
    EXPECT_EQ(p.norm.Alter, 20.0f);

    Pruefling g10(2, {{0, 0}}, 10.0f);
    g10.norm.NormGroesse10(*g10.daten);
    EXPECT_FLOAT_EQ(g10.Normwert(0), 30.325f);
    EXPECT_EQ(g10.norm.Alter, 10.0f);

    Pruefling z2(2, {{0, 0}}, 10.0f);
    z2.norm.NormZentral2Grad(*z2.daten);
    EXPECT_FLOAT_EQ(z2.Normwert(0), 33.1f);
}

TEST(NormalTableOperations, LeftEyesAreMirroredOtherEyesNot)
{
    // Coordinates truncate toward zero: -3.9 degrees counts as -3.
    const std::vector<Punkt> punkte{
        {Grad256(9), Grad256(3)}, {Grad256(-21), Grad256(-15)}, {Grad256(-3.9), Grad256(20.5)}};
    std::vector<Punkt> gespiegelt;
    for (const Punkt& q : punkte)
        gespiegelt.push_back({static_cast<int16_t>(-q.x), q.y});
    using Operation = void (GFNorm_klasse::*)(GFDaten_klasse&);
    for (const Operation op : {&GFNorm_klasse::NormHfaIIIStandard, &GFNorm_klasse::NormHfaV,
                               &GFNorm_klasse::NormVollfeldHell, &GFNorm_klasse::NormZentral2Grad}) {
        Pruefling rechts(2, punkte, 50.0f);
        Pruefling links(1, gespiegelt, 50.0f);
        (rechts.norm.*op)(*rechts.daten);
        (links.norm.*op)(*links.daten);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rechts.Normwert(i), links.Normwert(i)) << i;
        for (const int auge : {0, 3}) {
            Pruefling andere(auge, punkte, 50.0f);
            (andere.norm.*op)(*andere.daten);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(rechts.Normwert(i), andere.Normwert(i)) << "eye " << auge;
        }
    }
    Pruefling p(2, {{Grad256(-3.9), Grad256(3)}}, 50.0f);
    p.norm.NormHfaIIIStandard(*p.daten);
    EXPECT_FLOAT_EQ(p.Normwert(0), normtabellen::LinearWert(LinearTabelle::HfaIIIStandard, -3, 3, 50.0f).dB);
}

TEST(NormalTableOperations, PeristatZonesMirrorAndShift)
{
    // Fixation at 30 years: zone 36, records 2 and 3 weighted 0.5 each: 40 - 2 = 38 dB.
    Pruefling p(2, {{0, 0}}, 30.0f, 11);
    p.norm.DekadeUnten = 2;
    p.norm.DekadeOben = 3;
    p.norm.GewichtUnten = 0.5f;
    p.norm.GewichtOben = 0.5f;
    p.norm.NormPeristat(*p.daten);
    EXPECT_FLOAT_EQ(p.Normwert(0), 38.0f);
    EXPECT_EQ(p.norm.PunkteMitWert(), 1);

    // Look-up positions (hundredths of a degree): a right-eye point right of fixation moves 1
    // degree further right, a left-eye point is mirrored and, when then left of fixation, moved
    // 1 degree further left. The catalogue entry (-41.48, -6.57) of zone 19 is hit by a right-eye
    // point at x -41.48 and by a left-eye point at x +40.48; y moves half a degree up.
    struct Fall {
        int auge;
        int16_t x, y;
        bool trifft;  // lands on a catalogue entry
        float dB;
    };
    const Fall faelle[] = {
        {2, -10619, -1810, true, 26.0f},  // -41.48, -7.07 -> (-4148, -657)
        {1, 10363, -1810, true, 26.0f},   // mirrored -40.48, shifted -41.48
        {1, -10619, -1810, false, 0.0f},  // mirrored +41.48, no shift: no entry
        {2, 1, 0, false, 0.0f},           // 0.0039 degrees right: shifted to +1.00
        {1, -1, 0, true, 38.0f},          // mirrored to +0.0039: no shift, fixation
        {1, 1, 0, false, 0.0f},           // mirrored to -0.0039: shifted to -1.00
        {3, 1, 0, true, 38.0f},           // both eyes: neither mirrored nor shifted
        {2, 0, 1, false, 0.0f},           // y not 0: half a degree up
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "eye " << f.auge << " x " << f.x << " y " << f.y);
        Pruefling q(f.auge, {{f.x, f.y}}, 30.0f, 11);
        q.norm.DekadeUnten = 2;
        q.norm.DekadeOben = 3;
        q.norm.GewichtUnten = 0.5f;
        q.norm.GewichtOben = 0.5f;
        q.norm.NormPeristat(*q.daten);
        EXPECT_FLOAT_EQ(q.Normwert(0), f.dB);
        EXPECT_EQ(q.norm.PunkteMitWert(), f.trifft ? 1 : 0);
        // While the catalogue lacks positions, a point off its entries has no value in the data.
        if (normdaten::PeristatPositionenAnzahl < normdaten::kPeristatPositionenVoll) {
            EXPECT_EQ(q.norm.PunkteOhneDaten(), f.trifft ? 0 : 1);
        }
    }
}
