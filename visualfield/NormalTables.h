#pragma once
// The program's built-in normal data and the look-ups on them.
//
// The data (namespace normdaten) are generated at build time from the text grids in
// resources/normals (resources/normals/generate.py); no value is typed in here. All grids are
// stored row by row, row 0 the top of the field (largest y), column 0 its left (smallest x),
// laid out for a right eye. Sensitivities and limits are 16-bit tenths of a dB unless said.
// A cell that no source covers holds kNA: it has no normal value (the look-ups give such a
// point 0 dB and say so), exactly like a point outside the grid.
//
// The look-ups (namespace normtabellen) compute one point's normal value from whole-degree
// coordinates that the caller has already mirrored for a left eye; the operations
// GFNorm_klasse::Norm... (visualfield/Normals.h) apply them to every point of an exam. Rounding
// is half away from zero throughout.
//
// The probability map reads its limit and spread grids from here as well (Grenzraster,
// StreuungE, StreuungF).
#include <cstdint>

namespace normdaten {

// A cell without a value in the data.
inline constexpr int16_t kNA = INT16_MIN;

// Age-linear tables on a 10 x 10 grid of 6-degree cells: cell (row j, column i) lies at
// x = 6 i - 27, y = 27 - 6 j degrees. T: intercept (tenths of a dB; for HfaV the value at 45
// years), S: slope (thousandths of a dB per year, subtracted). 999 marks a cell without value.
struct AltersLinearTabelle {
    int16_t T[10][10];
    int16_t S[10][10];
};
inline constexpr int16_t kOhneWert999 = 999;

// Full-field tables: A at 20 years, B at 60 years, 35 rows x 37 columns of 4-degree cells,
// cell (j, i) at x = 4 (i - 15), y = 4 (15 - j). 0 marks a cell outside the field.
struct ZweiAlterVollfeld {
    int16_t A[35][37];
    int16_t B[35][37];
};

// Central tables: A at 20 years, B at 60 years, 31 x 31 cells of 2 degrees, cell (j, i) at
// x = 2 (i - 15), y = 2 (15 - j). 0 marks a cell outside the field.
struct ZweiAlterZentral {
    int16_t A[31][31];
    int16_t B[31][31];
};

// One test position of the zone catalogue: x and y in hundredths of a degree, its zone.
struct PeristatPosition {
    int16_t x;
    int16_t y;
    int16_t zone;
};

// The normal value of a zone in whole dB for the age records 0..9 (5, 15, ..., 95 years).
struct PeristatZone {
    int16_t zone;
    int16_t dB[10];
};

// Normal band of the cumulative curve: lower and upper limit (dB) at the rank steps 0 %, 5 %,
// ..., 100 %.
inline constexpr int kBandStufen = 21;
struct Band {
    float Unten[kBandStufen];
    float Oben[kBandStufen];
};

extern const AltersLinearTabelle HfaIIIStandard;
extern const AltersLinearTabelle HfaIII14;  // also serves strategy code 17
extern const AltersLinearTabelle HfaIII18;
extern const AltersLinearTabelle HfaIII42;
extern const AltersLinearTabelle HfaV;

// Values at 20 years, 29 x 29 cells of 6 degrees, cell (j, i) at x = 6 (i - 14),
// y = 6 (14 - j). 0 marks a cell outside the field.
extern const int16_t BlauGelb[29][29];

extern const ZweiAlterVollfeld VollfeldHell;
extern const ZweiAlterVollfeld VollfeldDunkel;
extern const ZweiAlterZentral Zentral2Grad;
extern const ZweiAlterZentral Groesse10;

// The zone catalogue in ascending x. It is complete with kPeristatPositionenVoll entries; the
// data may hold fewer (only the positions a source gives).
inline constexpr int kPeristatPositionenVoll = 150;
extern const int PeristatPositionenAnzahl;
extern const PeristatPosition PeristatPositionen[];
// Zone rows in search order.
inline constexpr int kPeristatZonenAnzahl = 16;
extern const PeristatZone PeristatZonen[kPeristatZonenAnzahl];

extern const Band BandLeer;  // -9.9 at every step: no normal band
extern const Band BandHfa;
extern const Band BandOctopus;
extern const Band BandBlauGelb;
extern const Band BandOculus;

// Probability limit grids: [set A, B, C, D][level 1..4 as 0..3][row][column], 17 x 17 cells,
// cell (r, c) at x = 4 (c - 8), y = -4 (r - 8) degrees; a value v is the limit -v/10 dB, 0
// lies outside the field. The field mask is the non-zero cells of set A, level 1.
inline constexpr int kGrenzSeite = 17;
extern const int16_t Grenzraster[4][4][kGrenzSeite][kGrenzSeite];
// Spread grids E and F: 31 x 31 cells, cell (r, c) at x = 2 (c - 15), y = -2 (r - 15); a value v
// is the spread v/10 dB, 0 lies outside the field.
inline constexpr int kStreuSeite = 31;
extern const int16_t StreuungE[kStreuSeite][kStreuSeite];
extern const int16_t StreuungF[kStreuSeite][kStreuSeite];

}  // namespace normdaten

namespace normtabellen {

// One point's normal value: dB, and whether the point fell on a cell the data leave without a
// value (then dB is 0).
struct Normwert {
    float dB = 0.0f;
    bool ohneDaten = false;
    // The point lies in a cell that holds a normal value (not outside the grid or the field).
    bool mitWert = false;
};

enum class LinearTabelle { HfaIIIStandard, HfaIII14, HfaIII17, HfaIII18, HfaIII42, HfaV };
enum class ZweiAlterTabelle { VollfeldHell, VollfeldDunkel, Zentral2Grad, Groesse10 };

// Round half away from zero; the smallest int for a value beyond +-2e9 or not a number.
int Runden(double wert);

// x, y: whole degrees, already mirrored for a left eye; alter: years, the age floor already
// applied. A point at (0, 0) gets the table's foveal value.
Normwert LinearWert(LinearTabelle tabelle, int x, int y, float alter);
// alter: years with the floor of 20 applied.
Normwert BlauGelbWert(int x, int y, float alter);
// alter: years, with the floor applied for the tables that have one.
Normwert ZweiAlterWert(ZweiAlterTabelle tabelle, int x, int y, float alter);
// The zone normal of the catalogue position nearest to (x, y), look-up coordinates in whole
// hundredths of a degree (already mirrored and shifted): the weighted zone values of the two
// age records minus 2 dB. While the catalogue lacks positions, only a point on a position it
// holds is certain of its zone; any other point has no value in the data (ohneDaten).
Normwert PeristatWert(int x, int y, float gewichtUnten, int dekadeUnten, float gewichtOben, int dekadeOben);

}  // namespace normtabellen
