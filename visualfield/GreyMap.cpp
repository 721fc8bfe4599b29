/*
 * Spreads scattered measured values over a square grid and cuts the result to the measured area.
 * RasterInitialisieren sets the scale and empties the grid, WertNachGraufeld enters the points,
 * GraufeldBerechnen fills the rest and WertAusGraufeld reads cells out; the scale has to come
 * first because it decides the cell of a point. werte_ holds measured and computed values alike,
 * with kLeer for none, while eingetragen_ keeps marking the measured cells during the fill. The
 * fill steps build on each other's cells, so their order shapes the picture.
 */
#include "visualfield/GreyMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const char* const kQuelle = "Grau1";

// Half away from zero, as every rounding of the computation.
int Runden(double v)
{
    // The cast truncates toward zero, so the half is added away from it: 2.5 becomes 3 and -2.5
    // becomes -3.
    return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

bool Gerade(int v)
{
    return v % 2 == 0;
}
}  // namespace

Grau_klasse::Grau_klasse()
{
    for (auto& zeile : werte_)
        zeile.fill(kLeer);
    for (auto& zeile : eingetragen_)
        zeile.fill(0);
}

Grau_klasse::~Grau_klasse() = default;

// Discards the points entered so far, since their cells were chosen with the old scale.
void Grau_klasse::RasterInitialisieren(int16_t skala, int16_t radiusMax, int32_t art, int32_t auge)
{
    skala_ = skala;
    radiusMax_ = radiusMax;
    art_ = art;
    auge_ = auge;
    eintraege_ = 0;
    for (auto& zeile : werte_)
        zeile.fill(kLeer);
    for (auto& zeile : eingetragen_)
        zeile.fill(0);
}

int16_t Grau_klasse::RasterIndex(float wert) const
{
    if (skala_ < 1)
        return 0;
    // The 0.01 settles ties toward the positive side. With skala_ 30 and halbbreite_ 15, 3 degrees
    // give 1.51 and index 2, while -3 degrees give -1.49 and index -1.
    const double t = static_cast<double>(wert) / skala_ * halbbreite_ + 0.01;
    // Huge values are caught before the conversion to int, which is undefined outside its range.
    // The negated comparisons let NaN in as well; it ends at -kRand.
    if (!(t > -kRand - 1) || !(t < kRand + 1))  // also NaN
        return static_cast<int16_t>(t > 0 ? kRand : -kRand);
    return static_cast<int16_t>(std::clamp(Runden(t), -kRand, kRand));
}

float Grau_klasse::SkalenWert(int16_t index) const
{
    // Takes back the 0.01 of RasterIndex, so that the index survives the round trip: with scale 30
    // and halbbreite_ 15, index 6 gives 11.98, which maps to 6 again. Needs a scale of at least 1
    // for that.
    return static_cast<float>((index - 0.01f) * skala_ / halbbreite_);
}

void Grau_klasse::WertNachGraufeld(float y, float x, int16_t wert)
{
    if (skala_ < 1)
        return;
    const int zeile = RasterIndex(y) + kRand;
    const int spalte = RasterIndex(x) + kRand;
    // A second point in the same cell replaces the first, yet eintraege_ counts both.
    werte_[zeile][spalte] = wert;
    eingetragen_[zeile][spalte] = 1;
    ++eintraege_;
}

int16_t Grau_klasse::WertAusGraufeld(int16_t yIndex, int16_t xIndex) const
{
    // Indices count from the centre, so kRand moves them to array positions; the two error codes
    // tell too low (-2) from too high (-1).
    const int zeile = yIndex + kRand;
    const int spalte = xIndex + kRand;
    if (zeile < 0 || spalte < 0) {
        Velmorin_klasse::FehlerMelden(-2, "WertAusGraufeld", kQuelle, 225);
        return kLeer;
    }
    if (zeile >= kSeite || spalte >= kSeite) {
        Velmorin_klasse::FehlerMelden(-1, "WertAusGraufeld", kQuelle, 223);
        return kLeer;
    }
    return werte_[zeile][spalte];
}

// --- The computation -------------------------------------------------------------------------

void Grau_klasse::Blindfleckrechteck(int& x0, int& x1, int& y0, int& y1) const
{
    // The area lies on the positive x side for eye 2 and on the negative side otherwise, with x0
    // the smaller index in both cases. With scale 30 and halbbreite_ 15 the right eye gets columns
    // 6 to 9 and rows -3 to 2. RasterIndex keeps the corners within kRand at small scales.
    if (auge_ == 2) {
        x0 = RasterIndex(12.0f);
        x1 = RasterIndex(18.0f);
    } else {
        x0 = RasterIndex(-18.0f);
        x1 = RasterIndex(-12.0f);
    }
    y0 = RasterIndex(-6.0f);
    y1 = RasterIndex(4.0f);
}

void Grau_klasse::GraufeldBerechnen()
{
    const int h = halbbreite_;
    int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    // 1 leaves the blind-spot area as computed, 0 blanks it at the end. This has to be settled
    // before the fills, because afterwards computed cells would count as known too. One entered
    // value in the rectangle is enough to keep the area.
    blindfleckflag_ = 1;
    if (auge_ == 1 || auge_ == 2) {
        Blindfleckrechteck(bx0, bx1, by0, by1);
        blindfleckflag_ = 0;
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x)
                if (Bekannt(y, x))
                    blindfleckflag_ = 1;
    }
    weit_ = h > 15 ? 1 : 0;

    if (Regelmaessig()) {
        // The downward pass starts from measured cells; the upward pass may also build on what the
        // first one filled. The interpolations then close the gaps between these support cells,
        // and run again once Blockverteilung has made new ones.
        Senkrechtfuellung(true);
        Senkrechtfuellung(false);
        Spalteninterpolation();
        Zeileninterpolation();
        Blockverteilung();
        Spalteninterpolation();
        Zeileninterpolation();
        Diagonalinterpolation(1);
        Diagonalinterpolation(-1);
    } else {
        // Nearest neighbours go first: a cell that is already filled is not taken again, so a
        // closer point wins over a farther one.
        for (int art = 1; art <= 4; ++art)
            Nachbarverteilung(art);
        Brueckenbildung(true);
        Brueckenbildung(false);
        Zeileninterpolation();
        Blockverteilung();
        Spalteninterpolation();
        Diagonalinterpolation(1);
        Diagonalinterpolation(-1);
        for (int steigung : {2, -2, 3, -3})  // 3 and -3 stand for 1/2 and -1/2
            Diagonalinterpolation(steigung);
    }
    // The extension runs out to the edges of the square, so the envelope has to follow it to cut
    // the surplus away.
    Spaltenverlaengerung();
    Zeilenverlaengerung();
    Huellkurve(1.01f);

    // Comes last, since each fill step before it could put values back into the rectangle.
    if (blindfleckflag_ == 0)
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x)
                Zelle(y, x) = kLeer;
}

// Decides between the two fill methods and has to run before any fill, while the known cells are
// still the entered ones. Cells on both axes are left out of the row and column count. Fewer than
// 10 points count as regular.
bool Grau_klasse::Regelmaessig() const
{
    const int h = halbbreite_;
    std::vector<int> zeilen, spalten;
    int gesamt = 0;
    for (int y = -h; y <= h; ++y) {
        if (y == 0)
            continue;
        for (int x = -h; x <= h; ++x) {
            if (x == 0 || !Bekannt(y, x))
                continue;
            ++gesamt;
            if (std::find(zeilen.begin(), zeilen.end(), y) == zeilen.end())
                zeilen.push_back(y);
            if (std::find(spalten.begin(), spalten.end(), x) == spalten.end())
                spalten.push_back(x);
        }
    }
    if (gesamt < 10)
        return true;
    // Compares the full lattice with the points present: 12 rows and 10 columns with 20 points
    // give 120 / 20 = 6, too sparse for a regular grid; 8 by 8 with 52 points give about 1.2.
    if (static_cast<double>(zeilen.size()) * static_cast<double>(spalten.size()) / gesamt > 3.0)
        return false;

    int minR = 0, maxR = 0;
    for (int y = -kRand; y <= kRand; ++y)
        for (int x = -kRand; x <= kRand; ++x) {
            if (!Gemessen(y, x))
                continue;
            const int r = Runden(std::sqrt(static_cast<double>(x * x + y * y)));
            if (r != 0 && (minR == 0 || r < minR))
                minR = r;
            maxR = std::max(maxR, r);
        }
    if (minR > 0) {
        // Integer division, so the test accepts quotients 2, 3 and 4: radii 24 and 9 give 2 and
        // end here, 17 and 9 give 1 and go on to the spacing test.
        const int q = maxR / minR;
        if (q > 1.5 && q < 5)
            return true;
    }

    // Largest gap over smallest gap between neighbouring indices. Rows -9, -3, 3, 9 give 6 / 6 =
    // 1; rows -9, -2, -1, 4 give 7 / 1 = 7. The indices are distinct, so the divisor is at least
    // 1. Both directions must exceed 2.1 for an irregular grid.
    auto verhaeltnis = [](std::vector<int> indizes) {
        std::sort(indizes.begin(), indizes.end());
        int groesste = 0, kleinste = 90;
        for (size_t i = 1; i < indizes.size(); ++i) {
            const int abstand = indizes[i] - indizes[i - 1];
            groesste = std::max(groesste, abstand);
            kleinste = std::min(kleinste, abstand);
        }
        return static_cast<double>(groesste) / kleinste;
    };
    return !(verhaeltnis(zeilen) > 2.1 && verhaeltnis(spalten) > 2.1);
}

void Grau_klasse::Nachbarverteilung(int art)
{
    struct Schritt {
        int dx, dy;
    };
    // Offsets ordered by distance: 1, root 2, 2 and root 5 cells.
    static const std::vector<Schritt> kArten[4] = {
        {{-1, 0}, {0, -1}, {0, 1}, {1, 0}},
        {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}},
        {{-2, 0}, {0, -2}, {0, 2}, {2, 0}},
        {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}},
    };
    const int h = halbbreite_;
    for (int x = -h; x <= h; ++x)
        for (int y = -h; y <= h; ++y) {
            // Only measured cells give their value away, so copies made in this pass do not travel
            // on. Where two measured cells reach the same empty cell, the one met first in the
            // walk wins.
            if (!Gemessen(y, x) || !Bekannt(y, x))
                continue;
            for (const Schritt& s : kArten[art - 1]) {
                const int nx = x + s.dx, ny = y + s.dy;
                if (Innen(nx) && Innen(ny) && Wert(ny, nx) == kLeer)
                    Zelle(ny, nx) = Wert(y, x);
            }
        }
}

void Grau_klasse::Blockverteilung()
{
    const int h = halbbreite_;
    for (int versatz = 0; versatz <= 1; ++versatz)
        for (int m = -h / 2; m <= h / 2; ++m)
            for (int n = -h / 2; n <= h / 2; ++n) {
                // Offset 0 visits the cells with two even coordinates, offset 1 those with two odd
                // ones. No source touches another of its own pass, but the second pass may spread
                // what the first one wrote, so a value travels two cells at most.
                const int x = 2 * m + versatz, y = 2 * n + versatz;
                if (!Bekannt(y, x))
                    continue;
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        if (Innen(nx) && Innen(ny) && Wert(ny, nx) == kLeer)
                            Zelle(ny, nx) = Wert(y, x);
            }
}

void Grau_klasse::Zeileninterpolation()
{
    const int h = halbbreite_;
    for (int y = -h; y <= h; ++y) {
        int x1 = -100;
        for (int x = -h; x <= h; ++x) {
            if (!Bekannt(y, x))
                continue;
            // -100 lies outside the grid and means that no known cell has been met in this row.
            // Only cells between two successive known ones are written, so known values stay; the
            // ends of the row are left to Zeilenverlaengerung.
            if (x1 != -100 && x - x1 > 1) {
                // The division truncates toward the value at x1: from 20 to 25 over three columns
                // the cells between become 21 and 23.
                const int a = Wert(y, x1), b = Wert(y, x);
                for (int k = 1; k < x - x1; ++k)
                    Zelle(y, x1 + k) = static_cast<int16_t>(a + (k * (b - a)) / (x - x1));
            }
            x1 = x;
        }
    }
}

void Grau_klasse::Spalteninterpolation()
{
    const int h = halbbreite_;
    for (int x = -h; x <= h; ++x) {
        int y1 = -100;
        for (int y = -h; y <= h; ++y) {
            if (!Bekannt(y, x))
                continue;
            // Same rule as in the rows: the cells between y1 and y are unknown here, and nothing
            // is written above the first or below the last known cell.
            if (y1 != -100 && y - y1 > 1) {
                const int a = Wert(y1, x), b = Wert(y, x);
                for (int k = 1; k < y - y1; ++k)
                    Zelle(y1 + k, x) = static_cast<int16_t>(a + (k * (b - a)) / (y - y1));
            }
            y1 = y;
        }
    }
}

// Slopes 1, -1, 2, -2; 3 stands for 1/2 and -3 for -1/2 (y / 2 truncated toward zero).
void Grau_klasse::Diagonalinterpolation(int steigung)
{
    const int h = halbbreite_;
    auto f = [steigung](int y) {
        switch (steigung) {
            case 1:
                return y;
            case -1:
                return -y;
            case 2:
                return 2 * y;
            case -2:
                return -2 * y;
            case 3:
                return y / 2;
            default:
                return -(y / 2);
        }
    };
    // t is the column in which the line crosses row 0; for slopes 1 and -1 this range reaches
    // every cell of the square.
    for (int t = -2 * h; t <= 2 * h; ++t) {
        int y1 = -100;
        for (int y = -h; y <= h; ++y) {
            const int x = t + f(y);
            // x can run far outside the square, so it is checked before the cell is read.
            if (!Innen(x) || !Bekannt(y, x))
                continue;
            if (y1 != -100 && y - y1 > 1) {
                const int a = Wert(y1, t + f(y1)), b = Wert(y, x);
                for (int k = 1; k < y - y1; ++k) {
                    const int yk = y1 + k, xk = t + f(yk);
                    if (Innen(xk))
                        Zelle(yk, xk) = static_cast<int16_t>(a + (k * (b - a)) / (y - y1));
                }
            }
            y1 = y;
        }
    }
}

// A straight line of interpolated values from the anchor to a found cell, stepping by rows (or
// by columns along the rows), whatever the cells on it held.
void Grau_klasse::Linie(int ya, int xa, int y2, int x2, bool spaltenweise)
{
    // The end cells are not written. Stepping by rows from row 0, column 0, value 20 to row 3,
    // column 2, value 26 sets row 1, column 0 to 22 and row 2, column 1 to 24.
    const int a = Wert(ya, xa), b = Wert(y2, x2);
    if (spaltenweise) {
        const int n = y2 - ya;
        for (int i = 1; i < n; ++i)
            Zelle(ya + i, xa + (i * (x2 - xa)) / n) = static_cast<int16_t>(a + (i * (b - a)) / n);
    } else {
        const int n = x2 - xa;
        for (int i = 1; i < n; ++i)
            Zelle(ya + (i * (y2 - ya)) / n, xa + i) = static_cast<int16_t>(a + (i * (b - a)) / n);
    }
}

// Bridging down the columns (spaltenweise) or along the rows: from the last known cell, lines
// to the known cells found within the widening cone of the next row, up to a gap of L.
void Grau_klasse::Brueckenbildung(bool spaltenweise)
{
    const int h = halbbreite_;
    const float wurzel = std::sqrt(static_cast<float>(std::max<int16_t>(eintraege_, 1)));
    // The average spacing of the entered points on a square of side 2h, stretched by 1.8: h 15 and
    // 25 points give 30 / 5 * 1.8 = 10.8, so 10. The minimum of 1 above avoids a division by zero
    // on an empty grid.
    const int grenze = static_cast<int>(2 * h / wurzel * 1.8f);
    for (int aussen = -h; aussen <= h; ++aussen) {
        bool anker = false;
        int ankerInnen = 0, ankerAussen = 0;
        for (int innen = -h; innen <= h; ++innen) {
            // (y, x) of a position in walk coordinates
            auto y = [&](int i, int a) { return spaltenweise ? i : a; };
            auto x = [&](int i, int a) { return spaltenweise ? a : i; };
            if (!anker) {
                if (Bekannt(y(innen, aussen), x(innen, aussen))) {
                    anker = true;
                    ankerInnen = innen;
                    ankerAussen = aussen;
                }
                continue;
            }
            const int g = innen - ankerInnen;
            bool gefunden = false;
            // The cone is as wide to each side as the row is far from the anchor, so cells up to
            // 45 degrees off are reached. Each known cell found gets its own line.
            for (int i = 0; i <= g; ++i)
                for (int seite : {aussen + i, aussen - i}) {
                    if (!Innen(seite) || !Bekannt(y(innen, seite), x(innen, seite)))
                        continue;
                    gefunden = true;
                    if (g > 1)
                        Linie(y(ankerInnen, ankerAussen), x(ankerInnen, ankerAussen), y(innen, seite),
                              x(innen, seite), spaltenweise);
                }
            if (gefunden) {
                // The walk goes on from this row, but it has an anchor only if the cell straight
                // ahead is known; otherwise the next known cell of the line has to supply one.
                anker = Bekannt(y(innen, aussen), x(innen, aussen));
                ankerInnen = innen;
                ankerAussen = aussen;
            } else if (g > grenze) {
                // The search comes before this test, so with a limit of 10 a cell at distance 11
                // is still joined; only an empty row there drops the anchor.
                anker = false;
            }
        }
    }
}

int16_t Grau_klasse::Sonde(int y, int x, bool waagerecht) const
{
    const int h = halbbreite_;
    const int mitte = waagerecht ? x : y;
    // The centre has to keep one cell from the edge, so that the neighbours at -1 and +1 also lie
    // inside.
    if (mitte < -h + 1 || mitte > h - 1)
        return kLeer;
    auto wert = [&](int versatz) -> int16_t {
        const int yy = waagerecht ? y : y + versatz, xx = waagerecht ? x + versatz : x;
        return Gemessen(yy, xx) && Bekannt(yy, xx) ? Wert(yy, xx) : kLeer;
    };
    int16_t v = wert(0);
    // On a wide grid a point may sit one cell off the expected place, so both neighbours along the
    // probe direction are tried, the lower index first.
    if (v < kLeer || !weit_)
        return v;
    v = wert(-1);
    return v < kLeer ? v : wert(1);
}

int16_t Grau_klasse::Kombination(int y, int x, int16_t a, int16_t p, int16_t q, int16_t r) const
{
    int n = 0, s = 0;
    for (int16_t v : {a, p, q, r})
        if (v < kLeer) {
            ++n;
            s += v;
        }
    const float fx = static_cast<float>(x) / halbbreite_, fy = static_cast<float>(y) / halbbreite_;
    // Within 0.85 of the half width two values are not enough and a third is required; farther
    // out, where a partner is often lacking, two will do. With halbbreite_ 15 the border is at
    // 12.75 cells.
    if (n == 0 || (n == 2 && fx * fx + fy * fy <= 0.85f * 0.85f))
        return kLeer;
    return static_cast<int8_t>(s / n);
}

// Downward fill (from -r0 up, measured cells anchor) or upward fill (from +r0 down, any known
// cell anchors).
void Grau_klasse::Senkrechtfuellung(bool abwaerts)
{
    const int h = halbbreite_;
    // Starting before the centre lets both passes overlap in the middle: h 15 gives 5, so one runs
    // from -5 to 15 and the other from 5 to -15.
    const int r0 = Runden(0.35 * h);
    for (int x = -h; x <= h; ++x) {
        bool anker = false;
        int ya = 0;
        const int start = abwaerts ? -r0 : r0, ende = abwaerts ? h : -h, schritt = abwaerts ? 1 : -1;
        for (int y = start; y != ende + schritt; y += schritt) {
            if (Bekannt(y, x) && (!abwaerts || Gemessen(y, x))) {
                anker = true;
                ya = y;
                continue;
            }
            if (!anker)
                continue;
            // The cell is tested as the middle of a diamond: the anchor lies d rows back, so
            // partners are sought d columns to each side and d rows ahead. Going upward d is
            // negative, which swaps the sides and keeps the probe ahead.
            const int d = y - ya;
            const int16_t p = Sonde(y, x + d, true), q = Sonde(y, x - d, true);
            if (p >= kLeer && q >= kLeer)
                continue;
            const int16_t r = Sonde(y + d, x, false);
            Zelle(y, x) = Kombination(y, x, Wert(ya, x), p, q, r);
            // One filled cell per anchor; the remaining gap is left to the interpolations. An
            // empty result keeps the anchor, and the next row tries a larger diamond.
            if (Bekannt(y, x))
                anker = false;
        }
    }
}

void Grau_klasse::Spaltenverlaengerung()
{
    const int h = halbbreite_;
    for (int x = -h; x <= h; ++x) {
        int y1 = -h;
        while (y1 <= h && !Bekannt(y1, x))
            ++y1;
        if (y1 > h)
            continue;
        for (int y = -h; y < y1; ++y)
            Zelle(y, x) = Wert(y1, x);
        int y2 = h;
        // Needs no lower bound, because the known cell at y1 stops it.
        while (!Bekannt(y2, x))
            --y2;
        for (int y = y2 + 1; y <= h; ++y)
            Zelle(y, x) = Wert(y2, x);
    }
}

void Grau_klasse::Zeilenverlaengerung()
{
    const int h = halbbreite_;
    // Runs after the columns, so a row without a value of its own can start from cells that were
    // extended into it.
    for (int y = -h; y <= h; ++y) {
        int x1 = -h;
        while (x1 <= h && !Bekannt(y, x1))
            ++x1;
        if (x1 > h)
            continue;
        for (int x = -h; x < x1; ++x)
            Zelle(y, x) = Wert(y, x1);
        int x2 = h;
        while (!Bekannt(y, x2))
            --x2;
        for (int x = x2 + 1; x <= h; ++x)
            Zelle(y, x) = Wert(y, x2);
    }
}

void Grau_klasse::Huellkurve(float faktor)
{
    const int h = halbbreite_;
    const float m = radiusMax_ > 50 ? 0.04f : 0.06f;
    // Margins around the measured cells. With h 15 and radiusMax_ 30 they are 1 for the box, 3 for
    // the diagonals, where x and y add up, and 1 for the radii.
    const int e1 = Runden(h * m * 1.5f), e2 = Runden(2 * h * m * 1.5f), e3 = Runden(h * m);

    int xmin = 999, xmax = -999, ymin = 999, ymax = -999, smin = 999, smax = -999, dmin = 999, dmax = -999;
    int ri = 999, rmin = 999, ro = -999;
    int q[4] = {-999, -999, -999, -999};
    // The measured cells of the outer ring count too: points beyond the scale lie there, and a
    // zoomed map reaches its circle where they are.
    for (int y = -kRand; y <= kRand; ++y)
        for (int x = -kRand; x <= kRand; ++x) {
            if (!Gemessen(y, x))
                continue;
            const int r = Runden(std::sqrt(static_cast<double>(x * x + y * y)));
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
            smin = std::min(smin, x + y), smax = std::max(smax, x + y);
            dmin = std::min(dmin, y - x), dmax = std::max(dmax, y - x);
            if (r != 0)
                ri = std::min(ri, r);
            rmin = std::min(rmin, r);
            ro = std::max(ro, r);
            const int quadrant = x > 0 && y > 0   ? 0
                                 : x < 0 && y > 0 ? 1
                                 : x < 0 && y < 0 ? 2
                                 : x > 0 && y < 0 ? 3
                                                  : -1;
            if (quadrant >= 0)
                q[quadrant] = std::max(q[quadrant], r);
        }
    // Without a measured cell xmin stays far above xmax, so the test below empties the whole grid.
    xmin -= e1, xmax += e1, ymin -= e1, ymax += e1;
    smin -= e2, smax += e2, dmin -= e2, dmax += e2;
    ri -= e3, rmin -= e3, ro += e3;
    for (int& qi : q)
        qi += e3;

    // Keeps the division below defined when the centre is the only measured cell and the margin
    // rounds to 0.
    if (ro == 0)
        ro = 1;
    // Decides whether the middle stays open. Radii 9 and 16 give 0.56, and with rmin above 0 cells
    // nearer than 9 are emptied; radii 2 and 15 give 0.13 and the middle is filled. A negative ri
    // also ends at 0, so it is not squared later.
    const float anteil = static_cast<float>(ri) / static_cast<float>(ro);
    int innen = ri;
    if (anteil < 0.3f || (rmin <= 0 && anteil < 0.5f) || (skala_ <= 20 && anteil < 0.5f) ||
        (rmin <= 0 && skala_ <= 10))
        innen = 0;
    ro = std::min(ro, Runden(h * faktor));
    // Each quadrant reaches at least as far as the box on its two sides. This also replaces the
    // start value of a quadrant without points, which would act as a huge radius once squared.
    q[0] = std::max({q[0], xmax, ymax});
    q[1] = std::max({q[1], ymax, -xmin});
    q[2] = std::max({q[2], -xmin, -ymin});
    q[3] = std::max({q[3], -ymin, xmax});

    for (int y = -h; y <= h; ++y)
        for (int x = -h; x <= h; ++x) {
            const int rr = x * x + y * y;
            bool weg = x < xmin || x > xmax || y < ymin || y > ymax || x + y < smin || x + y > smax ||
                       y - x < dmin || y - x > dmax || rr < innen * innen || rr > ro * ro;
            // Cells on row 0 follow the quadrants of negative y; column 0 has no quadrant limit.
            if (x > 0)
                weg = weg || (y > 0 ? rr > q[0] * q[0] : rr > q[3] * q[3]);
            else if (x < 0)
                weg = weg || (y > 0 ? rr > q[1] * q[1] : rr > q[2] * q[2]);
            if (weg)
                Zelle(y, x) = kLeer;
        }
}

// Returns c or d by the parity of a and b. With e above 40 a single coordinate decides, which
// gives plain stripes. Otherwise one coordinate is halved and compared with the other, which
// shifts the pattern: c 5, d 3, a 2 give 5 for b 1 and 3 for b 2. Equal c and d make the choice
// irrelevant.
int16_t GraumusterWaehlen(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e)
{
    if (e > 40) {
        if (d < c)
            return Gerade(b) ? c : d;
        return Gerade(a) ? c : d;
    }
    if (d < c)
        return Gerade(b) == Gerade(a / 2) ? c : d;
    return Gerade(a) == Gerade(b / 2) ? c : d;
}
