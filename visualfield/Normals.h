#pragma once
// Normal values of one exam: the age-corrected normal sensitivity of every test point, the
// foveal normal value, the normal band of the cumulative curve and the limits above which the
// catch-trial rates count as too high.
//
// The exam data object (visualfield/ExamData.h) owns one GFNorm_klasse and lets it compute
// (GFDaten_klasse::NormwerteBerechnen); the results go straight into the exam data object:
// every point's normal value, FovealerNormwert and the three catch-trial limits (Grenzwert) of
// the results part, the curve limits, and the flags NormwerteVorhanden (the exam has normal
// values) and NormwerteBerechenbar (the age allows normal values) of the test parameter part.
//
// Sources, chosen by instrument type and stimulus (Berechnen):
//   - the built-in tables (visualfield/NormalTables.h; the operations Norm... below),
//   - the grid files "HFA3.NOR", "OCTOP3.NOR" and "OCTO123.NOR" in the program's folder,
//   - the normal values the instrument delivered with the exam.
//
// A grid file holds ten records of 1922 bytes (record k at offset 1922 k): a central grid of
// 31 x 31 bytes with 2-degree spacing (-30..+30 degrees), then a peripheral grid of 31 x 31
// bytes with 6-degree spacing (-90..+90). Byte 31 a + b is the normal value at x = (a - 15) s,
// y = (b - 15) s degrees for a right eye, in steps of 0.2 dB; 255 means no normal value there.
// "HFA3" record k holds age 10 k + 5; the Octopus files are read at record 0 only.
//
// Grid files are outside input: every read is bounded by what the file holds, and a grid
// position outside a grid has no value. A grid file that is missing or cannot be opened is told
// once per run and file, with what the exams it serves lack without it and where the file comes
// from (it is installed with the program, or not shipped at all); one that does not hold the
// records an exam needs (55009) is shown once per computation, with two blanks and the path after
// the text. Either leaves the exam without normal values (code 100).
//
// Normal data may leave cells without a value (cells no source covers): a point in such a cell
// gets no normal value (0 dB, which the calculations treat as unusable), and an exam none of
// whose points finds a value in the table that serves it has no normal values at all.
//
// Used by one thread at a time; no state is kept between computations beyond the members below.
#include <array>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class GFDaten_klasse;
class GFRohdaten_klasse;

namespace normtabellen {
enum class LinearTabelle;
enum class ZweiAlterTabelle;
}  // namespace normtabellen

class GFNorm_klasse : public Kollektion_klasse {
public:
    static constexpr int kSatzLaenge = 1922;   // one age record of a grid file
    static constexpr int kRasterLaenge = 961;  // one 31 x 31 grid
    static constexpr int kRasterSeite = 31;
    static constexpr int kDekaden = 10;  // records of a grid file

    GFNorm_klasse();
    ~GFNorm_klasse() override;

    // Computes the normal values of the exam `daten` (whose age is already computed) built from
    // the structured raw exam `roh`. 0 when the computation ran to its end (with or without
    // normal values), 1 when the age is outside 4..103 years or no grid file fits the exam, 100
    // when the fitting grid file is missing or damaged.
    int16_t Berechnen(GFDaten_klasse& daten, GFRohdaten_klasse& roh);

    // Picks the grid file of the exam and reads the records DekadeUnten and DekadeOben into
    // SatzUnten and SatzOben. 0 read, 1 no grid file fits the exam, 100 the file is missing,
    // cannot be read or does not hold both records (warned; a file missing or that cannot be
    // opened only once per run and file).
    int16_t NormdateiLesen(GFDaten_klasse& daten);
    // Test seam: every grid file counts as not yet told missing, as at the start of a run.
    static void FehlendeVergessen();
    // The foveal value and every point's normal value from SatzUnten and SatzOben.
    void NormwerteAusRaster(GFDaten_klasse& daten);
    // The bilinear normal value in dB at (x, y) degrees of one 31 x 31 grid (kRasterLaenge
    // bytes) with spacing 2 or 6; -1 where the grid has no value, and for a position outside it.
    static float RasterWert(int16_t abstand, float x, float y, const uint8_t* raster);
    // Every point's normal value := the one the instrument delivered (105 when none). 1 when at
    // least one point of `roh` carries a delivered value, else 0.
    int32_t GeraeteNormwerteUebernehmen(GFDaten_klasse& daten, GFRohdaten_klasse& roh);

    // --- Built-in tables (visualfield/NormalTables.cpp) ----------------------------------------
    // Each writes the normal value of every point 0..count-1 of `daten`; x is mirrored for a
    // left eye (eye code 1). Tables with an age floor raise Alter to 20 first.
    void NormHfaIIIStandard(GFDaten_klasse& daten);
    void NormHfaIII14(GFDaten_klasse& daten);
    void NormHfaIII17(GFDaten_klasse& daten);
    void NormHfaIII18(GFDaten_klasse& daten);
    void NormHfaIII42(GFDaten_klasse& daten);
    void NormHfaV(GFDaten_klasse& daten);
    void NormBlauGelb(GFDaten_klasse& daten);
    void NormVollfeldHell(GFDaten_klasse& daten);
    void NormVollfeldDunkel(GFDaten_klasse& daten);
    void NormZentral2Grad(GFDaten_klasse& daten);
    void NormGroesse10(GFDaten_klasse& daten);
    void NormPeristat(GFDaten_klasse& daten);

    // Points of the last table run that found a normal value in the table, and points that fell
    // on a cell the normal data leave without a value.
    int PunkteMitWert() const { return punkteMitWert_; }
    int PunkteOhneDaten() const { return punkteOhneDaten_; }

    // The age as the normal model uses it (years), clamped to 5..99; raised to 20 by a source
    // with an age floor.
    float Alter = 0.0f;
    float GewichtUnten = 0.0f;  // weight of the lower age record, 1 - GewichtOben
    float GewichtOben = 0.0f;   // weight of the upper age record, 0 <= w < 1
    int32_t DekadeUnten = 0;    // lower age record 0..9
    int32_t DekadeOben = 0;     // upper age record 0..9
    std::array<uint8_t, kSatzLaenge> SatzUnten{};
    std::array<uint8_t, kSatzLaenge> SatzOben{};

    // The folder the grid files are looked for in, ending with '/'; empty means the program's
    // folder.
    String_class NormdateiOrdner;

private:
    // Records the counts of a table run (PunkteMitWert, PunkteOhneDaten).
    void ZaehlungSetzen(int mitWert, int ohneDaten);
    // Raises Alter to 20 when it is lower.
    void AltersgrenzeAnwenden();
    // One built-in table run over every point of `daten`, with its counts recorded; the
    // age-linear tables always apply the age floor, the two-age tables when `altersgrenze`.
    void LinearAnwenden(GFDaten_klasse& daten, normtabellen::LinearTabelle tabelle);
    void ZweiAlterAnwenden(GFDaten_klasse& daten, normtabellen::ZweiAlterTabelle tabelle, bool altersgrenze);

    int punkteMitWert_ = 0;
    int punkteOhneDaten_ = 0;
};

// Sort comparison of the rank computations: each argument points to a pair of 16-bit values
// (point index, value). Descending by value: -1 when the second value is smaller, 1 when the
// first is smaller, else 0; 0 when either pointer is null.
int RangVergleich(const void* erstes, const void* zweites);
