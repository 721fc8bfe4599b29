/*
 * Moves the points of one exam from the exam data object into a calculation record and edits
 * points already there. The point fills that read the exam start with PunkteBeginnen, go through
 * the points in index order and return at the first one ImFeld rejects; the record's status fields
 * carry the outcome. The threshold fills share MesspunktUebernehmen and PhasenMitteln, and
 * fill_points_kind2 adds a second pass for normal values that must come from surrounding points.
 * Eye and instrument type are read from the record, so fill_calculation_header has to run first.
 * The remaining operations change finished records in place, singly or as a table.
 */
#include "visualfield/CalculationFill.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Table.h"
#include "visualfield/Calculation.h"
#include "visualfield/ExamData.h"
#include "visualfield/Instrument.h"
#include "visualfield/RegionTests.h"

namespace {
constexpr float kKeinWert = GFBerechnung_klasse::kKeinWert;
constexpr float kOhneNormwert = GFBerechnung_klasse::kOhneNormwert;
constexpr float kDefektPhase = -2.0f;     // a phase at or below the absolute-defect limit
constexpr float kDefektNormwert = 28.0f;  // normal value of an absolute defect without one
// In decibels. A value below it gets the weight -1.0 in the threshold fill and is raised to it by
// clamp_deep_defects.
constexpr float kTiefsterWert = -30.0f;

// The points of an exam that fit the record.
int16_t ExamPunkte(GFDaten_klasse& daten)
{
    // The cap keeps every later index valid for Punkt. A negative count passes through:
    // PunkteBeginnen treats it as no points and the header fill raises it to 0.
    const int16_t n = *daten.PunktAnzahl();
    return n > GFBerechnung_klasse::kMaxPunkte ? static_cast<int16_t>(GFBerechnung_klasse::kMaxPunkte) : n;
}

// The entries of the record in use.
int16_t RecordPunkte(GFBerechnung_klasse& rec)
{
    const int16_t n = *rec.PunktAnzahl();
    if (n < 0)
        return 0;
    return n > GFBerechnung_klasse::kMaxPunkte ? static_cast<int16_t>(GFBerechnung_klasse::kMaxPunkte) : n;
}

// The absolute-defect limit of the instrument, asked once per fill and only when a measured
// point needs it: an instrument without a family warns each time it is asked.
class Absolutgrenze {
public:
    explicit Absolutgrenze(int instrumentType) : typ_(instrumentType) {}
    int16_t Wert()
    {
        // A separate flag is needed because wert_ starts at 0, which could not be told apart from
        // a limit of 0.
        if (!bekannt_) {
            wert_ = StandardAbsolutdefektGrenze(typ_);
            bekannt_ = true;
        }
        return wert_;
    }

private:
    int typ_;
    bool bekannt_ = false;
    int16_t wert_ = 0;
};

// The truncated value (toward zero), as the fills test values and normal values; a value no
// exam holds counts as "no value".
int Ganz(float wert)
{
    // GespeicherterWert comes first because converting a non-finite or huge float to int is
    // undefined. So -2.9 gives -2, 0.7 gives 0 and 1500.0 gives 105.
    return static_cast<int>(std::trunc(GFBerechnung_klasse::GespeicherterWert(wert)));
}

// Truncation accepts every mean above -3.0 and up to -2.0. One better phase lifts the point out:
// -2.0 and 4.0 average 1.0, which is no absolute defect.
bool IstAbsolutdefekt(float mittel)
{
    return Ganz(mittel) == -2;
}

// A normal value that can be subtracted: neither 105 (none) nor below 1.
bool NormwertBrauchbar(float normwert)
{
    // The test is on the truncated number, so 0.9 is refused and 1.0 accepted. A non-finite normal
    // value arrives as 105 and is refused too.
    const int n = Ganz(normwert);
    return n != 105 && n >= 1;
}

// Phases at or below the limit become -2.0; Wert = the mean of the phases of 100 or less.
void PhasenMitteln(GFBerechnungsPunkt& p, Absolutgrenze& grenze)
{
    // The phases are changed in the record itself, so later readers also see the -2.0. With a
    // limit of -1, the phases -1.5, 6.0 and 105.0 become -2.0, 6.0 and 105.0; the sum 4.0 over two
    // phases gives Wert 2.0.
    float summe = 0.0f;
    int anzahl = 0;
    for (float& phase : p.Messwerte) {
        if (phase <= grenze.Wert())
            phase = kDefektPhase;
        if (phase <= 100.0f) {
            summe += phase;
            ++anzahl;
        }
    }
    p.Wert = anzahl > 0 ? summe / static_cast<float>(anzahl) : kKeinWert;
}

// The position must already be in the record and not yet mirrored: the flags depend on the eye and
// the sign of x, and mirror_x_coordinates does not form them again.
void RegionenTesten(GFBerechnung_klasse& rec, GFBerechnungsPunkt& p)
{
    const int auge = rec.Untersuchung()->Auge;
    const int16_t x = GanzeGrade(p.X);
    const int16_t y = GanzeGrade(p.Y);
    p.ImBlindfleck = IstImBlindfleck(auge, x, y);
    p.NaheBlindfleck = IstNaheBlindfleck(auge, x, y);
    p.Zentral = IstZentral(auge, x, y);
}

void LageUebernehmen(GFDaten_klasse& daten, int16_t i, GFBerechnungsPunkt& p)
{
    const GFPunktLage& lage = *daten.PunktLage(i);
    p.X = lage.x;
    p.Y = lage.y;
}

void MesswerteUebernehmen(GFDaten_klasse& daten, int16_t i, GFBerechnungsPunkt& p)
{
    const GFPunktErgebnis& ergebnis = *daten.PunktErgebnis(i);
    p.Messwerte[0] = ergebnis.value1;
    p.Messwerte[1] = ergebnis.value2;
    // The exam result gives two phases here. The third is set to "no value" so that PhasenMitteln
    // skips it and nothing from an earlier fill remains.
    p.Messwerte[2] = kKeinWert;
}

// Starts a point fill of data kind `art`: marks the record computed and valid and takes over the
// exam's point count. Without points the record turns invalid with `fehlercode` and 0 comes back.
int16_t PunkteBeginnen(GFDaten_klasse& daten, GFBerechnung_klasse& rec, int32_t art, int32_t fehlercode)
{
    *rec.BerechnetFlag() = 1;
    *rec.GueltigFlag() = 1;
    *rec.DatenArt() = art;
    const int16_t anzahl = ExamPunkte(daten);
    if (anzahl < 1) {
        *rec.GueltigFlag() = 0;
        *rec.Fehlercode() = fehlercode;
        // The flags were set before the count was known, so an empty exam still leaves the record
        // marked as computed, with DatenArt at `art` and PunktAnzahl unchanged.
        return 0;
    }
    *rec.PunktAnzahl() = anzahl;
    return anzahl;
}

// A fill that needs normal values stops (data kind 0, error 3) when the exam's age allows none.
bool NormwerteBerechenbar(GFDaten_klasse& daten, GFBerechnung_klasse& rec)
{
    // The callers ask this before PunkteBeginnen, so after a stop GueltigFlag and PunktAnzahl
    // still hold what the header fill wrote.
    if (daten.ParameterTeil()->NormwerteBerechenbar != 0)
        return true;
    *rec.DatenArt() = 0;
    *rec.Fehlercode() = 3;
    return false;
}

// A point that takes no part in ranks or blind-spot sums.
void OhneRangUndBlindfleck(GFBerechnungsPunkt& p)
{
    // PunktSuchen returns null for a negative rank, so the point cannot be found by rank. With
    // ImBlindfleck cleared, remove_excluded_points keeps it.
    p.Rang = -1;
    p.ImBlindfleck = 0;
    p.NaheBlindfleck = 0;
}

// A point beyond 90 degrees ends every point fill.
bool ImFeld(GFBerechnung_klasse& rec, int16_t i)
{
    // PunktImRing reads X and Y from the record, so the position must be copied before this call.
    // It also writes the point's Exzentrizitaet.
    if (rec.PunktImRing(i, 0, 90))
        return true;
    *rec.GueltigFlag() = 0;
    *rec.Fehlercode() = 5;
    return false;
}

// The common start of a measured point in the threshold fills: not yet measured, its position,
// regions and both phases. False when the point lies beyond 90 degrees (the fill ends there).
bool MesspunktUebernehmen(GFDaten_klasse& daten, GFBerechnung_klasse& rec, int16_t i, GFBerechnungsPunkt& p)
{
    // Reset first, because the callers only ever set the flags to 1 and rely on Wert being 105.0
    // when no branch assigns it.
    p.Gemessen = 0;
    p.Absolutdefekt = 0;
    p.Wert = kKeinWert;
    LageUebernehmen(daten, i, p);
    if (!ImFeld(rec, i))
        return false;
    RegionenTesten(rec, p);
    MesswerteUebernehmen(daten, i, p);
    return true;
}

// The class of a received code under strategy variant 24; other codes stay.
float KlasseDesCodes(float code)
{
    // The truncated code selects the class, for example 107.0 gives 203.0; an unlisted code comes
    // back as the unchanged float.
    switch (Ganz(code)) {
        case 102:
            return 201.0f;
        case 106:
            return 202.0f;
        case 107:
            return 203.0f;
        case 109:
            return 204.0f;
        case 110:
            return 205.0f;
        default:
            return code;
    }
}

void TextLeeren(String_class& text, const char* leer1, const char* leer2)
{
    // The comparison is on the exact text, so "0.0" would stay. leer2 may be null for a field with
    // only one such form.
    if (text == leer1 || (leer2 && text == leer2))
        text = "";
}

std::vector<GFBerechnung_klasse*> Records(Table_class& records)
{
    // The pointers are borrowed from the table, and entries with a null value are left out. The
    // order of the table walk decides which record reduce_to_common_points takes as its reference.
    std::vector<GFBerechnung_klasse*> liste;
    Table_class::Pos pos = records.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* value = nullptr;
        records.GetNextAssoc(pos, key, value);
        if (value)
            liste.push_back(static_cast<GFBerechnung_klasse*>(value));
    }
    return liste;
}
}  // namespace

void fill_calculation_header(GFDaten_klasse& daten, GFBerechnung_klasse& rec)
{
    *rec.BerechnetFlag() = 1;
    *rec.GueltigFlag() = 1;
    *rec.Fehlercode() = 0;
    *rec.PunktAnzahl() = std::max<int16_t>(ExamPunkte(daten), 0);

    // The record gets its own copies, and the point fills read eye, instrument, program and
    // strategy from these.
    GFKopfdaten_klasse& kopf = *rec.Untersuchung();
    kopf.Auge = daten.UntersuchungsTeil()->eye;
    kopf.Kennung = *daten.UntersuchungsTeil();
    kopf.Parameter = *daten.ParameterTeil();
    kopf.Patient = *daten.PatientTeil();
    kopf.Texte = *daten.TextTeil();
    kopf.Ergebnis = *daten.ErgebnisTeil();
    std::copy_n(daten.KurveUntergrenze(), GFKopfdaten_klasse::kKurvenStufen, kopf.KurveUntergrenze.begin());
    std::copy_n(daten.KurveObergrenze(), GFKopfdaten_klasse::kKurvenStufen, kopf.KurveObergrenze.begin());
    *rec.Untersuchungsstatus() = *daten.Status();

    // The texts are built on the record's copies, so the exam object stays as it was.
    kopf.Ergebnis.fixationLosses.TexteBilden();
    kopf.Ergebnis.falsePositives.TexteBilden();
    kopf.Ergebnis.falseNegatives.TexteBilden();

    GFTextTeil_klasse& texte = kopf.Texte;
    TextLeeren(texte.sphere, "0.00", "0");
    TextLeeren(texte.cylinder, "0.00", "0");
    // The cylinder must be cleared before this test. Cylinder "0.00" with axis "0" leaves both
    // empty; with cylinder "-1.50" the axis "0" is a real angle and stays.
    if (texte.cylinder.empty())
        TextLeeren(texte.axis, "0", nullptr);
    TextLeeren(texte.pupil, " 0.0", nullptr);
}

void fill_points_kind1(GFDaten_klasse& daten, GFBerechnung_klasse& rec)
{
    const int16_t anzahl = PunkteBeginnen(daten, rec, 1, 4);
    if (anzahl < 1)
        return;

    Absolutgrenze grenze(rec.Untersuchung()->Kennung.instrumentType);
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        if (!MesspunktUebernehmen(daten, rec, i, p))
            return;
        // The first phase alone decides whether the point counts as measured; a code there is
        // taken over as Wert without averaging.
        if (p.Messwerte[0] <= 100.0f) {
            p.Gemessen = 1;
            PhasenMitteln(p, grenze);
            if (IstAbsolutdefekt(p.Wert))
                p.Absolutdefekt = 1;
        } else {
            p.Wert = p.Messwerte[0];
        }
    }
}

void fill_points_kind2(GFDaten_klasse& daten, GFBerechnung_klasse& rec, int codesAlsAbweichung)
{
    if (!NormwerteBerechenbar(daten, rec))
        return;
    const GFParameterTeil_klasse& examParameter = *daten.ParameterTeil();

    GFKopfdaten_klasse& kopf = *rec.Untersuchung();
    const int typ = kopf.Kennung.instrumentType;
    const int variante = kopf.Parameter.strategy.strategyVariant;
    const int anzahl = PunkteBeginnen(daten, rec, 2, 4);
    if (anzahl < 1)
        return;
    const bool codesAbweichung =
        codesAlsAbweichung != 0 && kopf.Kennung.program.Code == 84 && (typ == 12 || typ == 20);
    const bool normwerteVorhanden = examParameter.NormwerteVorhanden != 0;

    Absolutgrenze grenze(typ);
    float summeBlind = 0.0f;
    float summeZentral = 0.0f;
    int anzahlBlind = 0;
    int anzahlZentral = 0;
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        if (!MesspunktUebernehmen(daten, rec, i, p))
            return;
        // Read before the branches because the code branches use the normal value as well.
        p.Normwert = GFBerechnung_klasse::GespeicherterWert(daten.PunktNormwert(i)->Normwert);

        if (p.Messwerte[0] <= 100.0f) {
            p.Gemessen = 1;
            // Asked only at a measured point, so an exam holding nothing but codes can pass
            // without normal values.
            if (!normwerteVorhanden) {
                *rec.DatenArt() = 0;
                *rec.Fehlercode() = 2;
                return;
            }
            PhasenMitteln(p, grenze);
            // Kept before the defect value and the normal value change Wert, because the second
            // pass forms its deviations from this mean.
            p.Messmittel = p.Wert;
            if (IstAbsolutdefekt(p.Wert)) {
                p.Absolutdefekt = 1;
                p.Wert = StandardDefektwert(typ);
            }
            p.Rang = -1;
            // Inside the blind spot the 105 must stay, since the second pass recognises by it the
            // points that take the mean of their surroundings.
            if (p.ImBlindfleck == 0 && p.Absolutdefekt == 1 && Ganz(p.Normwert) == 105)
                p.Normwert = kDefektNormwert;
            // Decided after the substitution above, so an absolute defect given 28.0 is subtracted
            // and summed like any other point.
            const bool brauchbar = NormwertBrauchbar(p.Normwert);
            if (brauchbar && p.NaheBlindfleck == 1) {
                summeBlind += p.Normwert;
                ++anzahlBlind;
            }
            if (brauchbar && p.Zentral == 1) {
                summeZentral += p.Normwert;
                ++anzahlZentral;
            }
            // Phases 24.0, 26.0 and 105.0 with normal value 28.0 give Wert 25.0 - 28.0 = -3.0 and
            // the phases -4.0, -2.0 and 105.0. Codes among the phases are all reduced to 105.0.
            if (brauchbar) {
                if (p.Wert != kKeinWert)
                    p.Wert -= p.Normwert;
                for (float& phase : p.Messwerte)
                    phase = phase > 100.0f ? kKeinWert : phase - p.Normwert;
            } else {
                // 104.0 lies above 100, so the weight step below skips the point. The measured
                // mean survives in Messmittel.
                p.Wert = kOhneNormwert;
                p.Messwerte.fill(kOhneNormwert);
            }
        } else if (p.Messwerte[0] == 111.0f) {
            // The first phase is missing: the second takes its place.
            p.Messwerte[0] = p.Messwerte[1];
            p.Messwerte[1] = kKeinWert;
            p.Wert = p.Messwerte[0];
            // For family 2, or without normal values, the second phase stays a plain value instead
            // of becoming a deviation.
            if (GeraeteFamilie(typ) != 2 && p.Normwert != kKeinWert && p.Wert != kKeinWert &&
                normwerteVorhanden)
                p.Wert -= p.Normwert;
            // Unlike the stop at a measured point, this one leaves DatenArt at 2, so Fehlercode is
            // the only sign of it.
            if (typ == 33 && variante == 6 && !normwerteVorhanden) {
                *rec.Fehlercode() = 1;
                return;
            }
        } else if (!codesAbweichung) {
            p.Wert = p.Messwerte[0];
            if (variante == 24)
                p.Wert = KlasseDesCodes(p.Wert);
        } else {
            // No final else is needed: MesspunktUebernehmen has already set Wert to 105.0, which
            // also remains when the normal value is missing. Code 101 with normal value 27.5 gives
            // -27.5.
            if (p.Messwerte[0] == 103.0f && p.Normwert != kKeinWert)
                p.Wert = 0.0f;
            else if (p.Messwerte[0] == 101.0f && p.Normwert != kKeinWert && normwerteVorhanden)
                p.Wert = -p.Normwert;
        }

        // A deviation of 0.0 weighs 0, -6.0 about -0.63 and -30.0 about -0.99. The formula
        // approaches -1.0, the value set directly for deeper values and absolute defects. Codes
        // keep the weight they had.
        if (p.Wert <= 100.0f) {
            p.Gewicht = static_cast<float>(std::exp(static_cast<double>(p.Wert) / 6.0) - 1.0);
            if (p.Wert < kTiefsterWert || p.Absolutdefekt != 0)
                p.Gewicht = -1.0f;
        }
    }

    // Blind-spot points without a normal value take the mean of the wider area's normal values,
    // the point at the centre that of the central area plus 1 dB; enough points must give it.
    if (anzahlBlind > 3) {
        // The mean exists only after all points have been seen, hence the second pass. Normal
        // values 26, 27, 28 and 27 give 27.0, so a point with Messmittel 5.0 gets Wert -22.0,
        // replacing the 104.0 of the first pass.
        const float normwert = summeBlind / static_cast<float>(anzahlBlind);
        for (int16_t i = 0; i < anzahl; ++i) {
            GFBerechnungsPunkt& p = *rec.Punkt(i);
            if (p.ImBlindfleck != 1 || Ganz(p.Normwert) != 105)
                continue;
            p.Normwert = normwert;
            if (p.Messmittel != kKeinWert)
                p.Wert = p.Messmittel - p.Normwert;
        }
    }
    if (anzahlZentral > 3) {
        // Four central normal values with the sum 120.0 give 30.0 + 1.0 = 31.0. The loop does not
        // ask whether the centre point already has a normal value; it replaces that too.
        const float normwert = static_cast<float>(static_cast<double>(summeZentral) / anzahlZentral + 1.0);
        for (int16_t i = 0; i < anzahl; ++i) {
            GFBerechnungsPunkt& p = *rec.Punkt(i);
            if (GanzeGrade(p.X) != 0 || GanzeGrade(p.Y) != 0)
                continue;
            p.Normwert = normwert;
            if (p.Messmittel != kKeinWert)
                p.Wert = p.Messmittel - p.Normwert;
        }
    }
}

void fill_points_kind2_plain(GFDaten_klasse& daten, GFBerechnung_klasse& rec)
{
    if (!NormwerteBerechenbar(daten, rec))
        return;
    const int16_t anzahl = PunkteBeginnen(daten, rec, 2, 4);
    if (anzahl < 1)
        return;
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        LageUebernehmen(daten, i, p);
        if (!ImFeld(rec, i))
            return;
        p.Normwert = GFBerechnung_klasse::GespeicherterWert(daten.PunktNormwert(i)->Normwert);
        // Wert and the first phase both carry the normal value, so a reader of either one gets the
        // same number.
        p.Wert = p.Normwert;
        p.Messwerte = {p.Normwert, kKeinWert, kKeinWert};
        OhneRangUndBlindfleck(p);
    }
}

void fill_points_kind5(GFDaten_klasse& daten, GFBerechnung_klasse& rec)
{
    // The first 5 is the data kind, the second the error code for an exam without points, the same
    // code ImFeld reports.
    const int16_t anzahl = PunkteBeginnen(daten, rec, 5, 5);
    if (anzahl < 1)
        return;
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        LageUebernehmen(daten, i, p);
        if (!ImFeld(rec, i))
            return;
        // The coordinates go only into the phases; Wert stays "no value" so that calculations skip
        // the point. X = 1664 gives 6.5 degrees, Y = -896 gives -3.5.
        p.Wert = kKeinWert;
        p.Messwerte = {static_cast<float>(p.X) / 256.0f, static_cast<float>(p.Y) / 256.0f, kKeinWert};
        OhneRangUndBlindfleck(p);
    }
}

void fill_points_kind6(GFBerechnung_klasse& rec)
{
    *rec.BerechnetFlag() = 1;
    *rec.GueltigFlag() = 1;
    *rec.DatenArt() = 6;
    // Set before the point count is checked, so a record without points also gets the map's name.
    rec.TextAusgabe()->Text = *rec.RegionKarteName();
    rec.TextAusgabe()->Schrifthoehe = 3.0f;
    if (*rec.PunktAnzahl() < 1) {
        *rec.GueltigFlag() = 0;
        *rec.Fehlercode() = 5;
        return;
    }
    const int16_t anzahl = RecordPunkte(rec);
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        // No position is copied here; the test uses the coordinates an earlier fill left in the
        // record.
        if (!ImFeld(rec, i))
            return;
        // Region 0, outside every region, is a number to show; only a negative region, the state
        // before a map, becomes 105.0.
        const float region = p.Region < 0 ? kKeinWert : static_cast<float>(p.Region);
        p.Wert = region;
        p.Messwerte[0] = region;
        p.Messwerte[1] = kKeinWert;
    }
}

void replace_point_values_101(GFBerechnung_klasse& rec)
{
    const int16_t anzahl = RecordPunkte(rec);
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        // Received codes and the classes 201 to 205 are overwritten like measured values. Only
        // Wert changes; phases and flags stay.
        if (p.Wert != kKeinWert)
            p.Wert = 101.0f;
    }
}

void remove_excluded_points(GFBerechnung_klasse& rec)
{
    if (*rec.GueltigFlag() == 0)
        return;
    const int16_t anzahl = RecordPunkte(rec);
    int16_t behalten = 0;
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFBerechnungsPunkt& p = *rec.Punkt(i);
        if (p.ImBlindfleck != 0)
            continue;
        // `behalten` never runs ahead of i, so the copy cannot overwrite an entry still to be
        // read. With entry 1 of four in the blind spot, entry 2 moves to 1, 3 moves to 2 and the
        // count becomes 3.
        if (behalten != i)
            *rec.Punkt(behalten) = p;
        ++behalten;
    }
    *rec.PunktAnzahl() = behalten;
}

void mirror_x_coordinates(GFBerechnung_klasse& rec)
{
    const int auge = rec.Untersuchung()->Auge;
    if (*rec.GueltigFlag() == 0 || auge < 1 || auge > 3)
        return;
    const int16_t anzahl = RecordPunkte(rec);
    for (int16_t i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        // Points that passed ImFeld lie within 90 * 256 = 23040, so the negated value fits 16
        // bits. A second call restores the original side.
        p.X = static_cast<int16_t>(-p.X);
    }
}

void clamp_deep_defects(Table_class& records)
{
    for (GFBerechnung_klasse* rec : Records(records)) {
        const int16_t anzahl = RecordPunkte(*rec);
        for (int16_t i = 0; i < anzahl; ++i) {
            GFBerechnungsPunkt& p = *rec->Punkt(i);
            // -31.5 becomes -30.0 and is flagged, and a flagged point at -12.0 also drops to
            // -30.0. Exactly -30.0 without the flag stays as it is.
            if (p.Wert < kTiefsterWert || p.Absolutdefekt != 0) {
                p.Wert = kTiefsterWert;
                p.Absolutdefekt = 1;
            }
        }
    }
}

int16_t reduce_to_common_points(Table_class& records)
{
    using Punkte = std::vector<GFBerechnungsPunkt>;
    // Common points are gathered in separate zeroed buffers, because the records must stay
    // unchanged until the last reference point has been compared.
    std::vector<std::pair<GFBerechnung_klasse*, Punkte>> serie;
    for (GFBerechnung_klasse* rec : Records(records))
        serie.emplace_back(rec, Punkte(GFBerechnung_klasse::kMaxPunkte, GFBerechnungsPunkt{}));
    if (serie.empty())
        return 0;

    // Compared with the squared distance on each axis, so 0.5 allows about 0.71 degrees and 1.5
    // about 1.22 degrees.
    static constexpr double kToleranzen[] = {0.0, 0.5, 1.0, 1.5};
    GFBerechnung_klasse& referenz = *serie.front().first;
    const int16_t referenzAnzahl = RecordPunkte(referenz);
    int16_t gemeinsam = 0;
    for (int16_t i = 0; i < referenzAnzahl; ++i) {
        *referenz.Vergleichspunkt() = i;
        const double x0 = static_cast<float>(referenz.Punkt(i)->X) / 256.0f;
        const double y0 = static_cast<float>(referenz.Punkt(i)->Y) / 256.0f;

        bool ueberall = true;
        // The reference record is searched as well, so a point it did not measure itself cannot
        // become common through its own entry.
        for (auto& [rec, punkte] : serie) {
            const int16_t anzahl = RecordPunkte(*rec);
            bool gefunden = false;
            // Each tolerance scans the whole record before the next is tried, so an exact match
            // late in the list beats a near one earlier. Within one tolerance the lowest index
            // wins.
            for (double toleranz : kToleranzen) {
                for (int16_t j = 0; j < anzahl && !gefunden; ++j) {
                    const GFBerechnungsPunkt& p = *rec->Punkt(j);
                    const double dx = x0 - static_cast<float>(p.X) / 256.0f;
                    const double dy = y0 - static_cast<float>(p.Y) / 256.0f;
                    // One phase below 100 is enough. Deviations pass as well, while codes and the
                    // marks 104.0 and 105.0 do not.
                    const bool gemessen =
                        p.Messwerte[0] < 100.0f || p.Messwerte[1] < 100.0f || p.Messwerte[2] < 100.0f;
                    if (dx * dx <= toleranz && dy * dy <= toleranz && gemessen) {
                        *rec->Vergleichspunkt() = j;
                        gefunden = true;
                    }
                }
                if (gefunden)
                    break;
            }
            if (!gefunden) {
                ueberall = false;
                break;
            }
        }
        // Past this test every record has set its Vergleichspunkt for this reference point; after
        // a miss some still hold an older index.
        if (!ueberall)
            continue;
        for (auto& [rec, punkte] : serie)
            punkte[static_cast<std::size_t>(gemeinsam)] = *rec->Punkt(*rec->Vergleichspunkt());
        // All records use the same slot, so after the reduction one index means the same place
        // throughout the series.
        ++gemeinsam;
    }

    for (auto& [rec, punkte] : serie) {
        // All 400 entries are written back, which clears those beyond the common count. Without
        // any common point every record ends with a count of 0.
        for (int16_t i = 0; i < GFBerechnung_klasse::kMaxPunkte; ++i)
            *rec->Punkt(i) = punkte[static_cast<std::size_t>(i)];
        *rec->PunktAnzahl() = gemeinsam;
    }
    return gemeinsam;
}
