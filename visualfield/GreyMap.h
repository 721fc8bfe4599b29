#pragma once
// One grey-scale map of a visual field: a 63 x 63 grid of whole-dB values over the field, first
// given the values of the measured points and then completed by GraufeldBerechnen, so that a
// drawing surface can paint the field cell by cell in grey levels.
//
// Grid indices run from -31 to +31 in x and y; cell (y, x) is row y + 31, column x + 31. The
// computation and the drawing visit -30..+30 only: the outer ring collects the values that lie
// beyond the scale. Index i stands for the field value (i - 0.01) x scale / 30 degrees, so with
// a scale of 30 a cell is one degree. 99 marks an empty cell; a value below 99 is known.
//
// Calling order: RasterInitialisieren, WertNachGraufeld for every point, GraufeldBerechnen,
// then reads. A map can be initialised and computed again. No allocation; GUI thread.
#include <array>
#include <cstdint>

#include "core/Velmorin.h"

class Grau_klasse : public Kollektion_klasse {
public:
    static constexpr int16_t kLeer = 99;
    static constexpr int kRand = 31;  // outermost index
    static constexpr int kSeite = 2 * kRand + 1;

    Grau_klasse();
    ~Grau_klasse() override;

    // Stores scale (degrees the half-width spans), largest radius of the exam's points, kind
    // (2: deviations, else thresholds) and eye code (1 left, 2 right); empties both grids and
    // sets the entry count to 0. A scale below 1 takes no entries: the map stays empty.
    void RasterInitialisieren(int16_t skala, int16_t radiusMax, int32_t art, int32_t auge);

    // Grid index of a field value in degrees: v / scale x 30 plus 0.01, rounded half away
    // from zero, limited to -31..+31 (0 while the scale is below 1).
    int16_t RasterIndex(float wert) const;
    // Field value of grid index i: (i - 0.01) x scale / 30.
    float SkalenWert(int16_t index) const;

    // Enters a whole-dB value at the field position (y first, degrees): the cell takes the
    // value, is marked as measured and the entry count rises (also when the cell had one).
    void WertNachGraufeld(float y, float x, int16_t wert);
    // The cell of y index and x index (-31..+31); outside the grid an error report (-2 for an
    // index below the grid, else -1) and 99.
    int16_t WertAusGraufeld(int16_t yIndex, int16_t xIndex) const;
    // The address of a cell by raw row and column 0..62; not checked.
    int16_t* Rasterwert(int zeile, int spalte) { return &werte_[zeile][spalte]; }

    int32_t* Status() { return &status_; }
    int16_t* RasterKopf() { return &halbbreite_; }
    int32_t Art() const { return art_; }
    int16_t Eintraege() const { return eintraege_; }
    int32_t Blindfleckflag() const { return blindfleckflag_; }

    // Completes the map: regularity test, the fill passes of the regular or irregular branch,
    // clipping to the envelope of the measured points and clearing of the blind-spot rectangle
    // when no point was measured in it.
    void GraufeldBerechnen();

    // --- Single steps of the computation, which runs them in a fixed order -----------------
    // true when the known cells off the axes lie on a regular pattern.
    bool Regelmaessig() const;
    // Each measured known cell offers its value to the empty neighbours of kind 1 to 4.
    void Nachbarverteilung(int art);
    // Known cells at even (then odd) indices offer their value to the empty cells around them.
    void Blockverteilung();
    // Linear fill between successive known cells of a row or column (quotients truncated).
    void Zeileninterpolation();
    void Spalteninterpolation();
    // The same along the lines x = t + f(y): slopes 1, -1, 2, -2; 3 for 1/2, -3 for -1/2.
    void Diagonalinterpolation(int steigung);
    void Brueckenbildung(bool spaltenweise);
    // The value of cell (y, x) from the anchor value a and the probes p, q, r: the mean of the
    // known ones; 99 when only two are known inside 0.85 of the half-width.
    int16_t Kombination(int y, int x, int16_t a, int16_t p, int16_t q, int16_t r) const;

private:
    int16_t& Zelle(int y, int x) { return werte_[y + kRand][x + kRand]; }
    int16_t Wert(int y, int x) const { return werte_[y + kRand][x + kRand]; }
    bool Bekannt(int y, int x) const { return Wert(y, x) < kLeer; }
    bool Gemessen(int y, int x) const { return eingetragen_[y + kRand][x + kRand] == 1; }
    bool Innen(int i) const { return i >= -halbbreite_ && i <= halbbreite_; }

    void Linie(int ya, int xa, int y2, int x2, bool spaltenweise);
    void Senkrechtfuellung(bool abwaerts);
    int16_t Sonde(int y, int x, bool waagerecht) const;
    void Spaltenverlaengerung();
    void Zeilenverlaengerung();
    void Huellkurve(float faktor);
    void Blindfleckrechteck(int& x0, int& x1, int& y0, int& y1) const;

    int32_t status_ = 0;
    std::array<std::array<int16_t, kSeite>, kSeite> werte_;
    std::array<std::array<int32_t, kSeite>, kSeite> eingetragen_;
    int16_t eintraege_ = 0;
    int16_t skala_ = 0;
    int16_t radiusMax_ = 0;
    int32_t art_ = 0;
    int16_t halbbreite_ = 30;
    int16_t weit_ = 0;  // probes also look at the two neighbours of a cell
    int32_t auge_ = 0;
    int32_t blindfleckflag_ = 0;
};

// Chooses between the values c and d of two maps for the cell with x index a and y index b, so
// that a dithered picture shows both; e is the third map's value at the cell.
int16_t GraumusterWaehlen(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e);
