#pragma once
// The picture data: what a drawing surface draws one exam from.
//
// Every drawing surface embeds one. The displays fill it from a calculation record (the copies
// of visualfield/PictureFill.h), let it grade its point values into grey classes or symbol
// codes, rank its points and enter its values into its three grey-scale maps, and then hand it
// to the drawing code; so a surface can be redrawn, printed or scaled without recomputing. The
// trend display also keeps one trend record per exam of a series in the trend list.
//
// Grey classes 1 (best) to 10 (worst; 5 and 8 are never given to deviations), symbol codes 15
// to 21. The object is large (three 63 x 63 grids, 400 plot entries): made once with its
// surface, reset between exams, never copied. GUI thread only.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "ui/DrawingObjects.h"
#include "visualfield/ExamData.h"
#include "visualfield/ExamParts.h"
#include "visualfield/GreyMap.h"

// One plot entry.
struct BildPunkt {
    int32_t Gemessen = 1;  // only measured points enter the grey maps
    int32_t Absolutdefekt = 0;
    int32_t ImBlindfleck = 0;  // blind-spot points get no rank
    int16_t X = 0;             // 1/256 degree
    int16_t Y = 0;
    int16_t Rang = -1;  // 0 for the highest first value; -1 none
    int16_t Exzentrizitaet = 0;
    std::array<float, 3> Werte{};     // value sets 0..2 (above 100 codes, 105 no value)
    std::array<int32_t, 3> Stufen{};  // grey class or symbol code of each value set
    float Wahrscheinlichkeit = 0.0f;  // signed trend probability in percent
    float Normwert = 0.0f;
};

// The text-line object as the drawing surface holds it: the text record with its font.
class BildTextAusgabe {
public:
    String_class Zusatztext;
    Font_class Schrift;  // chosen by the drawing surface
    String_class Text;
    float Schrifthoehe = 50.0f;
    int32_t Tabulatoren = 0;
    int32_t TabInProzent = 0;
    int16_t Reserve = 0;
    std::array<int16_t, 21> Tabstopps{};
    float Reservewert = 1.0f;
    int32_t Reserveflag = 0;
};

// One exam of a trend series. The fields without a name belong to the trend display.
struct TrendEintrag {
    Datum_klasse Datum;
    int32_t Trendfeld = 0;
    std::array<float, 11> Dezile{};      // strictly increasing towards index 0
    std::array<float, 5> Kurvenwerte{};  // values at the ranks of 0, 16, 50, 84 and 100 %
    float MD = 0.0f;
    float FD = 0.0f;
    std::array<float, 11> Bezugsdezile{};
    std::array<int32_t, 5> Trendfelder1{};
    float BezugMD = 0.0f;
    float BezugFD = 0.0f;
    std::array<int32_t, 20> Trendfelder2{};
    int32_t Unzuverlaessig = 0;
};

class BildDaten : public GF_klasse {
public:
    static constexpr int kMaxPunkte = 400;

    BildDaten();
    ~BildDaten() override;
    BildDaten(const BildDaten&) = delete;
    BildDaten& operator=(const BildDaten&) = delete;

    // Flags 0, Geraetetyp 4, Fehlercode 1, no points, every entry reset, text record reset
    // (Text "", Schrifthoehe 50, Tabulatoren 0, first 20 stops 0, Reservewert 1, Reserveflag 0).
    // The trend list, the grey maps, eye, date, blind spot and curve limits stay.
    void Zuruecksetzen();

    // Rebuilds the trend list with one new record per key of the table (bucket order); returns
    // the number created.
    int16_t PlotListeInitialisieren(Table_class& untersuchungen);
    // Deletes every trend record; returns the number of entries visited.
    int16_t TrendListeTerminieren();

    // The display radius in degrees: -1 for invalid data, 0 without points (or for a point
    // count of 400 or more, with an error report), else the smallest scale step at or above
    // the largest eccentricity. With the filter flag, points holding a code do not count.
    int16_t RadiusMax(int filter) const;
    // Enters value set k of every measured point below 100 into grey map m (both 0..2).
    void GraufeldWerteEintragen(int16_t satz, int16_t karte);
    // Ranks the points outside the blind spot with a first value below 100 by that value × 100
    // (0 the highest); `reihenfolge`, when given, receives the point index of each rank. Returns
    // the number ranked; 0 for invalid data.
    int16_t RangWerteBerechnen(int16_t* reihenfolge);
    // Stufen of every point: the deviation grey class of each value set; the probability symbol
    // of Wahrscheinlichkeit in all three; the difference symbol of Werte[1] - Werte[0] in set 0.
    // Each returns Punktanzahl.
    int16_t AbweichungsStufenSetzen();
    int16_t WahrscheinlichkeitsSymboleSetzen();
    int16_t DifferenzSymboleSetzen();

    // --- Accessors: the address of the field -------------------------------------------------
    int32_t* BerechnetFlag() { return &BerechnetFlag_; }
    int32_t* GueltigFlag() { return &GueltigFlag_; }
    int32_t* Geraetetyp() { return &Geraetetyp_; }
    int32_t* Auge() { return &Auge_; }
    Datum_klasse* Untersuchungsdatum() { return &Untersuchungsdatum_; }
    int32_t* Fehlercode() { return &Fehlercode_; }
    // Indices often come from counts read from files: one outside 0..399 (0..2) reaches the
    // nearest entry, never memory beyond the array.
    BildPunkt* PlotEintrag(int16_t i) { return &Punkte[std::size_t(std::clamp<int>(i, 0, kMaxPunkte - 1))]; }
    Grau_klasse* Graufeld(int16_t i) { return &Graufelder[std::size_t(std::clamp<int>(i, 0, 2))]; }
    BildTextAusgabe* TextAusgabe() { return &TextAusgabe_; }
    float* BlindfleckX() { return &BlindfleckX_; }
    float* BlindfleckY() { return &BlindfleckY_; }
    int16_t* Punktanzahl() { return &Punktanzahl_; }
    int16_t* RangAnzahl() { return &RangAnzahl_; }
    float* KurveUntergrenze() { return KurveUntergrenze_.data(); }
    float* KurveObergrenze() { return KurveObergrenze_.data(); }
    Table_class* TrendListe() { return &TrendListe_; }

    int32_t BerechnetFlag_ = 0;
    int32_t GueltigFlag_ = 0;
    int32_t Geraetetyp_ = 4;
    int16_t Stimulusgroesse = 0;
    int32_t Auge_ = 0;
    Datum_klasse Untersuchungsdatum_;
    int32_t Fehlercode_ = 1;
    std::array<BildPunkt, kMaxPunkte> Punkte;
    BildTextAusgabe TextAusgabe_;
    String_class Beschriftung;
    float Beschriftungswert = 0.0f;
    float BlindfleckX_ = 100.0f;
    float BlindfleckY_ = 100.0f;
    int16_t Punktanzahl_ = 0;
    int16_t RangAnzahl_ = 0;
    std::array<float, 21> KurveUntergrenze_{};
    std::array<float, 21> KurveObergrenze_{};
    std::array<Grau_klasse, 3> Graufelder;
    Table_class TrendListe_;
    std::array<FangVersuch_klasse, 3> Fangversuche;  // fixation losses, false pos., false neg.
    int32_t Untersuchungsstatus = 0;
    std::array<int32_t, 3> Trendmerker{};
};

// Grey class 1..10 of a deviation in dB (a value that is not a number: 10).
int16_t AbweichungNachGraustufe(float abweichung);
// Grey class 1..10 of a threshold in dB.
int16_t SchwelleNachGraustufe(float schwelle);
