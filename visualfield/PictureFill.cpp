/*
 * Transfers calculation records into the picture data that a surface draws from. The two point
 * fills share helpers: one copies the header values with the validity flags, the other a point's
 * position and flags. The position helper can withdraw validity, so the header has to be copied
 * before the points. The header and text fill touches no points at all. The trend fill works on a
 * whole table of records: it rebuilds the trend list first and then finds each exam's new entry
 * under the same key.
 */
#include "visualfield/PictureFill.h"

#include <algorithm>
#include <cmath>

#include "core/Table.h"
#include "visualfield/Calculation.h"
#include "visualfield/PictureData.h"

namespace {

// Copies a point's position and flags and applies the eccentricity rule.
void PositionKopieren(const GFBerechnungsPunkt& q, BildPunkt& z, BildDaten& bild)
{
    z.Gemessen = q.Gemessen;
    z.Absolutdefekt = q.Absolutdefekt;
    z.ImBlindfleck = q.ImBlindfleck;
    z.X = q.X;
    z.Y = q.Y;
    z.Exzentrizitaet = q.Exzentrizitaet;
    const double x = q.X / 256.0, y = q.Y / 256.0;
    // The distance is recomputed from X and Y instead of read from Exzentrizitaet. Adding 0.49
    // before truncating lets 90.5 degrees pass (90.99 becomes 90), while 90.6 gives 91 and
    // invalidates the picture.
    const int e = static_cast<int>(std::sqrt(x * x + y * y) + 0.49);
    if (e > 90 || e < 0) {
        bild.Fehlercode_ = 5;
        bild.GueltigFlag_ = 0;
    }
}

// Overwrites GueltigFlag_ and Fehlercode_ without a test, so a call after PositionKopieren would
// erase the error 5 set by a point that lies too far out.
void KopfKopieren(GFBerechnung_klasse& rec, BildDaten& bild)
{
    GFKopfdaten_klasse& u = *rec.Untersuchung();
    bild.GueltigFlag_ = *rec.GueltigFlag();
    bild.Fehlercode_ = *rec.Fehlercode();
    bild.Geraetetyp_ = u.Kennung.instrumentType;
    bild.Stimulusgroesse = u.Parameter.stimulusSize;
    bild.Auge_ = u.Auge;
}

// Keeps the loop index within the 400 entries of bild.Punkte, which the fills index without a
// check; a negative count becomes 0.
int Punktzahl(GFBerechnung_klasse& rec)
{
    return std::clamp<int>(*rec.PunktAnzahl(), 0, BildDaten::kMaxPunkte);
}
}  // namespace

void BildDatenAusBerechnungKopieren(GFBerechnung_klasse& rec, BildDaten& bild)
{
    bild.BerechnetFlag_ = *rec.BerechnetFlag();
    KopfKopieren(rec, bild);
    GFKopfdaten_klasse& u = *rec.Untersuchung();
    bild.Untersuchungsdatum_ = u.Kennung.examDate;
    // For an invalid record only the header, flags and date are taken over. Points and
    // Punktanzahl_ stay as they were, so without a preceding reset the previous exam's points
    // would remain.
    if (*rec.GueltigFlag() == 0)
        return;

    const int anzahl = Punktzahl(rec);
    const int32_t art = *rec.DatenArt();
    for (int i = 0; i < anzahl; ++i) {
        const GFBerechnungsPunkt& q = *rec.Punkt(static_cast<int16_t>(i));
        BildPunkt& z = bild.Punkte[i];
        PositionKopieren(q, z, bild);
        z.Rang = q.Rang;
        // Only data kinds 1 and 5 fill all three value sets. For the others, sets 1 and 2 keep
        // their earlier content, which is why the reset has to come first.
        if (art == 1 || art == 5)
            z.Werte = q.Messwerte;
        else
            z.Werte[0] = q.Wert;
    }
    bild.BlindfleckX_ = u.Ergebnis.blindSpotX;
    bild.BlindfleckY_ = u.Ergebnis.blindSpotY;
    bild.Punktanzahl_ = static_cast<int16_t>(anzahl);
    bild.RangAnzahl_ = *rec.RangAnzahl();
    std::copy(u.KurveUntergrenze.begin(), u.KurveUntergrenze.end(), bild.KurveUntergrenze_.begin());
    std::copy(u.KurveObergrenze.begin(), u.KurveObergrenze.end(), bild.KurveObergrenze_.begin());
    bild.Fangversuche = {u.Ergebnis.fixationLosses, u.Ergebnis.falsePositives, u.Ergebnis.falseNegatives};
    bild.Untersuchungsstatus = *rec.Untersuchungsstatus();
}

void BildDatenAusBerechnungFuellen(GFBerechnung_klasse* rec, BildDaten& bild)
{
    if (!rec)
        return;
    // Set to 1 whatever the record's own flag says, unlike in the full copy.
    bild.BerechnetFlag_ = 1;
    KopfKopieren(*rec, bild);
    const int anzahl = Punktzahl(*rec);
    for (int i = 0; i < anzahl; ++i) {
        const GFBerechnungsPunkt& q = *rec->Punkt(static_cast<int16_t>(i));
        BildPunkt& z = bild.Punkte[i];
        PositionKopieren(q, z, bild);
        z.Normwert = q.Normwert;
    }
    GFKopfdaten_klasse& u = *rec->Untersuchung();
    bild.BlindfleckX_ = u.Ergebnis.blindSpotX;
    bild.BlindfleckY_ = u.Ergebnis.blindSpotY;
    bild.Punktanzahl_ = static_cast<int16_t>(anzahl);
    bild.RangAnzahl_ = *rec->RangAnzahl();
}

void BildDatenKopfFuellen(GFBerechnung_klasse& rec, BildDaten& bild)
{
    bild.BerechnetFlag_ = *rec.BerechnetFlag();
    bild.Fehlercode_ = *rec.Fehlercode();
    // An uncalculated record passes on just its flag and error code; GueltigFlag_, the instrument
    // type and the text keep their previous state.
    if (*rec.BerechnetFlag() == 0)
        return;
    GFKopfdaten_klasse& u = *rec.Untersuchung();
    bild.Geraetetyp_ = u.Kennung.instrumentType;
    bild.Stimulusgroesse = u.Parameter.stimulusSize;
    bild.GueltigFlag_ = *rec.GueltigFlag();
    const TextAusgabe_klasse& q = *rec.TextAusgabe();
    // The text record is copied field by field because Schrift belongs to the drawing surface and
    // must survive the fill.
    BildTextAusgabe& z = bild.TextAusgabe_;
    z.Zusatztext = q.Zusatztext;
    z.Text = q.Text;
    z.Schrifthoehe = q.Schrifthoehe;
    z.Tabulatoren = q.Tabulatoren;
    z.TabInProzent = q.TabInProzent;
    z.Reserve = q.Reserve;
    z.Tabstopps = q.Tabstopps;
    z.Reservewert = q.Reservewert;
    z.Reserveflag = q.Reserveflag;
}

int Unzuverlaessig(int16_t prozent, int16_t grenzwert)
{
    // A limit of 0 is handled apart to avoid dividing by it. Otherwise reaching the limit is
    // enough: 33 against 33 gives 1.0 and counts, 32 against 33 does not.
    if (grenzwert == 0)
        return prozent > 0 ? 1 : 0;
    return static_cast<double>(prozent) / grenzwert >= 1.0 ? 1 : 0;
}

void BildDatenListeFuellen(Table_class& untersuchungen, const IndexBezugstabelle& bezug, BildDaten& bild)
{
    bild.PlotListeInitialisieren(untersuchungen);
    Table_class::Pos pos = untersuchungen.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        untersuchungen.GetNextAssoc(pos, schluessel, wert);
        auto* rec = static_cast<GFBerechnung_klasse*>(wert);
        auto* eintrag = static_cast<TrendEintrag*>(bild.TrendListe_.GetAt(schluessel));
        if (!rec || !eintrag || *rec->PunktAnzahl() <= 0)
            continue;

        // Ranks per percent, counted from rank 0 to the last one, so the record's points must
        // already be ranked. With 51 ranked points x is 0.5 and the five ranks are 0, 8, 25, 42
        // and 50.
        const float x = static_cast<float>(*rec->RangAnzahl() - 1) / 100.0f;
        // The 100 % position is rounded like the others (truncating picks the second-worst
        // point for about half of the rank counts).
        const int16_t raenge[5] = {0, static_cast<int16_t>(x * 16 + 0.5), static_cast<int16_t>(x * 50 + 0.5),
                                   static_cast<int16_t>(x * 84 + 0.5), static_cast<int16_t>(x * 100 + 0.5)};
        // A rank for which no point is found leaves its curve value as the new trend record had
        // it.
        for (int k = 0; k < 5; ++k)
            if (const GFBerechnungsPunkt* p = rec->PunktSuchen(raenge[k]))
                eintrag->Kurvenwerte[k] = p->Wert;

        const GFIndizes& ind = *rec->Indizes();
        eintrag->MD = ind.MD;
        eintrag->BezugMD = bezug[12].Bezugswert;
        eintrag->FD = ind.FD;
        eintrag->BezugFD = bezug[19].Bezugswert;
        // Runs from index 10 down to 0 and lifts each decile to at least 0.3 above the one before,
        // so the stored curve keeps rising. Deciles 10, 9 and 8 of -8.0, -7.9 and -5.0 become
        // -7.7, -7.4 and -5.0; the first is lifted because it is compared with itself.
        float vorher = ind.Dezile[10];
        for (int i = 10; i >= 0; --i) {
            float aktuell = ind.Dezile[i];
            if (vorher + 0.3f > aktuell)
                aktuell = vorher + 0.3f;
            eintrag->Dezile[i] = aktuell;
            eintrag->Bezugsdezile[i] = bezug[i].Bezugswert;
            vorher = aktuell;
        }
        GFKopfdaten_klasse& u = *rec->Untersuchung();
        eintrag->Datum = u.Kennung.examDate;
        const GFErgebnisTeil_klasse& e = u.Ergebnis;
        // One catch-trial limit reached, or an examination status other than 0, is enough to mark
        // the exam.
        eintrag->Unzuverlaessig =
            Unzuverlaessig(e.falsePositives.Prozent, e.falsePositives.Grenzwert) ||
                    Unzuverlaessig(e.falseNegatives.Prozent, e.falseNegatives.Grenzwert) ||
                    Unzuverlaessig(e.fixationLosses.Prozent, e.fixationLosses.Grenzwert) ||
                    *rec->Untersuchungsstatus() != 0
                ? 1
                : 0;
    }
}
