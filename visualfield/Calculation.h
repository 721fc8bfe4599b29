#pragma once
// The calculation record: the working record on which every analysis of one exam runs.
//
// A display, printout or text export makes one per exam, fills it from the exam data object
// (visualfield/CalculationFill.h), runs the calculations it needs on it (ranks and individual
// sensitivity, visualfield/Ranks.h; global indices, visualfield/GlobalIndices.h; regions and
// probabilities) and reads the results; the text functions write its text-line object.
//
// Point values are decibels in 32-bit floats:
//   105.0          no value (not measured, not available, or an entry beyond the point count)
//   above 100      a code, never a measurement: every calculation skips it
//   101.0 - 111.0  codes received with the exam or set by the fills
//   104.0          measured, but no usable normal value for the point
//   201.0 - 205.0  qualitative classes of one strategy
//   -2.0           measured at or below the absolute defect limit of the instrument
// An index or region value that cannot be formed, or was not computed, is -9999.0
// (kNichtVerfuegbar); Verfuegbar is the one test of it that every text and export asks.
//
// Coordinates are 16-bit fixed point in 1/256 degree, x to the right and y upwards as the
// patient sees; the high byte taken as a signed 8-bit number is the whole-degree part.
//
// Outcomes are reported in the record (GueltigFlag, Fehlercode, DatenArt), never thrown:
//   DatenArt: 0 nothing usable, 1 measured values, 2 deviations from the normal values (or the
//             normal values themselves), 3 deviations corrected by the individual
//             sensitivity, 5 coordinates in degrees, 6 region numbers.
//   Fehlercode: 1 not filled yet (or the threshold fill stopped for want of delivered normal
//             values), 0 filled, 2 no normal values for the exam (or no point could be
//             classified by the probability map), 3 normal values cannot be computed at all,
//             4 the exam has no points, 5 a point lies more than 90 degrees from the centre
//             (the coordinate and region fills also report an exam without points so).
//
// A plain value record; the caller owns it. Used by one thread at a time.
#include <array>
#include <cstdint>

#include "core/StringClass.h"
#include "visualfield/ExamParts.h"
#include "visualfield/TextLines.h"

// One test point of the record: 60 bytes, as the point statistics and the picture data see it.
// A value-initialised entry ({}) has every field 0.
struct GFBerechnungsPunkt {
    int32_t Gemessen;        // 1 when the first value was a measurement (100 or less)
    int32_t Absolutdefekt;   // 1 when the point is an absolute defect
    int32_t ImBlindfleck;    // 1 in the blind spot
    int32_t NaheBlindfleck;  // 1 in the wider blind-spot area
    int32_t Zentral;         // 1 in the central area
    int16_t X;               // 1/256 degree
    int16_t Y;
    int16_t Rang;                    // rank of the value, 0 for the highest; -1 for none
    int16_t Exzentrizitaet;          // distance from the centre in 1/256 degree, written by PunktImRing
    std::array<float, 3> Messwerte;  // the values of up to three test phases
    float Wert;                      // the value the displays and calculations use (see DatenArt)
    float Messmittel;                // threshold fill: mean of the phases before the normal value
    float Gewicht;                   // threshold fill: exp(Wert / 6) - 1, or -1.0
    int16_t Region;                  // region number; 0 outside every region; -1 before a map
    float Normwert;                  // normal value of the point
};
static_assert(sizeof(GFBerechnungsPunkt) == 60, "a point entry is 60 bytes");

// The global indices of one exam.
struct GFIndizes {
    std::array<float, 11> Dezile;  // Wert at the rank positions 0 %, 10 %, ... 100 %
    int16_t N;                     // points in the index sums
    float MD;                      // mean deviation
    float PSD;                     // square root of the loss variance
    float LV;                      // loss variance
    float CPSD;                    // square root of CLV
    float CLV;                     // corrected loss variance
    int16_t SFAnzahl;              // points measured twice that entered SF
    float SF;                      // short-term fluctuation
    float FD;                      // 100 times the mean point weight
};

// The exam parts as the calculation record holds them.
class GFKopfdaten_klasse {
public:
    static constexpr int kKurvenStufen = 21;

    GFKopfdaten_klasse();

    int32_t Reserve = 0;
    int32_t Auge = 0;  // 0 none, 1 left, 2 right, 3 both
    GFPatientTeil_klasse Patient;
    GFUntersuchungsTeil_klasse Kennung;
    GFParameterTeil_klasse Parameter;
    GFTextTeil_klasse Texte;
    GFErgebnisTeil_klasse Ergebnis;
    // Normal band of the cumulative defect curve at the rank positions 0 %, 5 %, ... 100 %;
    // -9.9 each when there is none.
    std::array<float, kKurvenStufen> KurveUntergrenze;
    std::array<float, kKurvenStufen> KurveObergrenze;
};

class GFBerechnung_klasse {
public:
    static constexpr int kMaxPunkte = 400;
    static constexpr int kRegionen = 41;  // region means 1..40; entry 0 is never written
    static constexpr float kNichtVerfuegbar = -9999.0f;
    static constexpr float kFehltAb = -9997.0f;  // a value at or below it is the mark
    static constexpr float kKeinWert = 105.0f;
    static constexpr float kOhneNormwert = 104.0f;
    // No exam holds a value beyond this many decibels (codes and markers included).
    static constexpr float kGroessterWert = 1000.0f;

    // Whether an index or region value was computed: finite and above the not-available mark
    // (anything at or below kFehltAb counts as the mark).
    static bool Verfuegbar(float wert);

    // A stored float as the calculations take it: one that is not finite or lies beyond
    // +-kGroessterWert is kKeinWert, so no later conversion to an integer meets it.
    static float GespeicherterWert(float wert);

    // Every member constructed (the exam parts with their initial values, the indices that the
    // reset leaves alone and the region means not available), then Initialisieren.
    GFBerechnung_klasse();

    // Resets the record for a new exam: flags 0, Fehlercode 1, DatenArt 0, no points, no
    // ranks, Vergleichspunkt -1; every index not available (-9999.0; N and SFAnzahl 0), so that an
    // index a calculation did not reach is never read as a value; every point entry reset (Rang -1, values
    // 105.0, Gewicht 1.0, Region -1; NaheBlindfleck and Zentral keep theirs); the text-line object reset. The
    // region map's name, region count and region means are kept.
    void Initialisieren();

    // --- Accessors: the address of the field, for reading and writing ------------------------
    int32_t* BerechnetFlag() { return &berechnetFlag_; }  // 1 once a fill has run
    int32_t* GueltigFlag() { return &gueltigFlag_; }      // 1 while the point data may be used
    int32_t* AnzeigeFlag() { return &anzeigeFlag_; }      // trend series of mixed families
    int32_t* Untersuchungsstatus() { return &untersuchungsstatus_; }
    int32_t* Fehlercode() { return &fehlercode_; }
    GFKopfdaten_klasse* Untersuchung() { return &untersuchung_; }
    int16_t* PunktAnzahl() { return &punktAnzahl_; }
    int16_t* Vergleichspunkt() { return &vergleichspunkt_; }
    int16_t* RangAnzahl() { return &rangAnzahl_; }
    int32_t* DatenArt() { return &datenArt_; }
    GFIndizes* Indizes() { return &indizes_; }
    String_class* RegionKarteName() { return &regionKarteName_; }
    int16_t* RegionAnzahl() { return &regionAnzahl_; }
    TextAusgabe_klasse* TextAusgabe() { return &textAusgabe_; }
    // Point entry i (0..399); null outside.
    GFBerechnungsPunkt* Punkt(int16_t i);
    // The mean of region i (0..40); null outside.
    float* RegionMittel(int16_t i);

    // Eccentricity test of point i: r = sqrt(x² + y²) with x = X / 256, y = Y / 256 degrees;
    // writes Exzentrizitaet = r * 256 truncated and returns 1 when inner <= r <= outer, else 0
    // (0 for an index outside 0..399).
    int PunktImRing(int16_t i, int16_t innen, int16_t aussen);
    // The first entry below PunktAnzahl whose Rang equals `rang`; null for a negative rank or
    // when none has it.
    GFBerechnungsPunkt* PunktSuchen(int16_t rang);

private:
    int32_t berechnetFlag_ = 0;
    int32_t gueltigFlag_ = 0;
    int32_t anzeigeFlag_ = 0;
    int32_t untersuchungsstatus_ = 0;
    int32_t fehlercode_ = 1;
    GFKopfdaten_klasse untersuchung_;
    std::array<GFBerechnungsPunkt, kMaxPunkte> punkte_{};
    int16_t punktAnzahl_ = 0;
    int16_t vergleichspunkt_ = -1;
    int16_t rangAnzahl_ = 0;
    int32_t datenArt_ = 0;
    GFIndizes indizes_{};
    String_class regionKarteName_;
    int16_t regionAnzahl_ = 0;
    std::array<float, kRegionen> regionMittel_{};
    TextAusgabe_klasse textAusgabe_;
};
