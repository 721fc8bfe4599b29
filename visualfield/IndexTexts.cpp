// The probability legend, the point counts and the global indices.
#include <cmath>

#include "visualfield/Calculation.h"
#include "visualfield/TextFormat.h"
#include "visualfield/TextOutput.h"

using namespace textformat;

namespace {

// Clears the text and writes the given stops from index 0; entries beyond the list keep their old
// values, and the list must not be longer than Tabstopps.
void Layout(TextAusgabe_klasse& t, float hoehe, int tabulatoren, std::initializer_list<int16_t> stopps)
{
    t.Text.clear();
    t.Schrifthoehe = hoehe;
    t.Tabulatoren = tabulatoren;
    t.TabInProzent = 0;
    int i = 0;
    for (int16_t s : stopps)
        t.Tabstopps[i++] = s;
}
}  // namespace

// Does not ask for GueltigFlag, unlike the point counts and indices, and leaves the tab stops as
// they were.
void text_probability_legend(GFBerechnung_klasse& rec)
{
    *rec.BerechnetFlag() = 1;
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Text = LoadText(550);
    t.Schrifthoehe = 10.0f;
    t.Tabulatoren = 1;
    t.TabInProzent = 0;
}

// Counts the points by class and lists the counts. The returns before Layout leave the previous
// text of TextAusgabe in place.
void text_point_counts(GFBerechnung_klasse& rec, int tabbed, String_class separator)
{
    if (*rec.GueltigFlag() == 0)
        return;
    int c103 = 0, c102 = 0, c106 = 0, c101 = 0, gemessen = 0;
    // Limiting the count to 0..kMaxPunkte keeps the index within the record's points; a negative
    // count simply skips the loop.
    const int anzahl = std::max(0, std::min<int>(*rec.PunktAnzahl(), GFBerechnung_klasse::kMaxPunkte));
    for (int i = 0; i < anzahl; ++i) {
        const float w = rec.Punkt(static_cast<int16_t>(i))->Messwerte[0];
        // Everything below 100 counts as a measured value, negative ones included; codes start
        // above that.
        if (w < 100.0f) {
            ++gemessen;
            continue;
        }
        // The negated test lets NaN and values from 200 on leave here, before the cast to int,
        // which is undefined for NaN and for values an int can't hold.
        if (!(w < 200.0f))  // also NaN: no class
            continue;
        // The cast drops a fraction, so 103.4 counts as 103. A code without a case, such as 104,
        // enters no count and therefore not the total either.
        switch (static_cast<int>(w)) {
            case 103:
                ++c103;
                break;
            case 102:
                ++c102;
                break;
            case 106:
                ++c106;
                break;
            case 101:
                ++c101;
                break;
            default:
                break;
        }
    }
    const int gesamt = c103 + c102 + c106 + c101 + gemessen;
    // There must be at least one coded point: 54 measured points alone give 54 == 54 and no text,
    // while 50 measured and 4 with code 103 go on.
    if (gesamt == 0 || gesamt == gemessen)
        return;

    TextAusgabe_klasse& t = *rec.TextAusgabe();
    Layout(t, 3.0f, tabbed, {0, 8, 11});
    GFKopfdaten_klasse& u = *rec.Untersuchung();
    // Tested after Layout, so for this variant the text ends up empty instead of keeping the
    // previous one.
    if (u.Parameter.strategy.strategyVariant == 24)
        return;
    const int typ = u.Kennung.instrumentType;
    const bool variante3 = u.Parameter.strategy.strategyVariant == 3;
    struct Zeile {
        int text;
        int zahl;
        bool immer;
    };
    // Labels of the rows 1 to 6; the code-101 row has its own for strategy variant 3.
    static const int kLabels[] = {32940, 32941, 32942, 32943, 32944, 32946, 32945};  // text ids
    // Rows 1, 4 and 6 appear even with a count of 0, the others only with a positive count.
    const Zeile zeilen[] = {{kLabels[0], c103, true},      {kLabels[1], c102, false},
                            {kLabels[2], c106, false},     {variante3 ? kLabels[6] : kLabels[3], c101, true},
                            {kLabels[4], gemessen, false}, {kLabels[5], gesamt, true}};
    // Row 0, the reference level, exists only in the tabbed form and only for instrument types 0,
    // 13 and 33.
    for (int r = tabbed ? 0 : 1; r <= 6; ++r) {
        String_class zeile;
        if (r == 0) {
            if (typ != 0 && typ != 13 && typ != 33)
                continue;
            zeile = LoadText(32994) + "  " + Zahl(u.Ergebnis.referenceLevel, 6, 0) +
                    (u.Parameter.stimulusSize == 10 ? "src" : "dB");
        } else {
            const Zeile& z = zeilen[r - 1];
            if (!z.immer && z.zahl <= 0)
                continue;
            zeile = LoadText(z.text) + (tabbed ? "\t:  " : ": ") + Zahl(z.zahl, 6, 0);
        }
        t.Text += zeile;
        // Row 6 is always printed, so leaving out its separator is enough to end the text cleanly;
        // skipped rows add no separator of their own.
        if (r < 6)
            t.Text += tabbed ? String_class("\n") : separator;
    }
}

// A non-empty separator selects the one-line form with N, MD and PSD; an empty one gives the table
// of six rows.
void text_indices_line(GFBerechnung_klasse& rec, int lossVariance, int reversedMd, String_class separator,
                       int nurWerte)
{
    const bool eineZeile = !separator.empty();
    const int zeilen = eineZeile ? 3 : 6;
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    Layout(t, 8.0f, eineZeile ? 0 : 1, {0, 4, 5});
    const GFIndizes& ind = *rec.Indizes();
    const String_class u = Einheit(rec);
    const bool gueltig = *rec.GueltigFlag() != 0;

    enum Art { N, MD, PSD, LV, CPSD, CLV, SF, FD };
    static const Art kTabelle[6] = {MD, PSD, CPSD, FD, SF, N};
    static const Art kZeile[3] = {N, MD, PSD};
    for (int r = 1; r <= zeilen; ++r) {
        Art art = eineZeile ? kZeile[r - 1] : kTabelle[r - 1];
        // With lossVariance, PSD gives way to LV and CPSD to CLV in the same position. The
        // one-line form has no CPSD, so only the first swap applies there.
        if (lossVariance && art == PSD)
            art = LV;
        if (lossVariance && art == CPSD)
            art = CLV;

        String_class label, einheit, zahl;
        float wert = 0.0f;
        switch (art) {
            case N:
                label = "N";
                wert = ind.N;
                zahl = Zahl(wert, 8, 0);
                break;
            case MD:
                label = reversedMd ? "MD+" : "MD";
                einheit = u;
                wert = ind.MD;
                // An MD of -3.2 prints as 3.2 under "MD+", while +3.2 prints as "+3.2" under "MD".
                // Only the text is negated; wert keeps its sign for the availability test below.
                zahl = Zahl(reversedMd ? -wert : wert, 8, 1);
                if (!reversedMd && wert > 0)
                    zahl = "+" + zahl;
                break;
            case PSD:
            case LV:
            case CPSD:
            case CLV:
            case SF: {
                // Both arrays are indexed by the enum value, so their order must follow it; the
                // first two entries merely fill the places of N and MD, which have their own
                // cases.
                const float felder[] = {0, 0, ind.PSD, ind.LV, ind.CPSD, ind.CLV, ind.SF};
                static const char* const kNamen[] = {"", "", "PSD", "LV", "CPSD", "CLV", "SF"};
                label = kNamen[art];
                wert = felder[art];
                // LV and CLV are variances, hence the squared unit.
                einheit = (art == LV || art == CLV) ? String_class(u + "\xB2") : u;
                zahl = Zahl(wert, 8, 1);
                break;
            }
            case FD:
                label = "FD";
                einheit = " %";
                wert = ind.FD;
                zahl = Zahl(wert, 8, 0);
                if (wert > 0)
                    zahl = "+" + zahl;
                break;
        }
        // One test for both forms: a value not computed is "--" with its label, and the missing
        // mark -9999.0 among bare numbers (whatever the sign option; 9999.0 would read as a value).
        const bool berechnet = gueltig && GFBerechnung_klasse::Verfuegbar(wert);
        String_class wertText;
        if (nurWerte) {
            label.clear();
            wertText = berechnet ? zahl : Zahl(GFBerechnung_klasse::kNichtVerfuegbar, 8, 1);
        } else {
            label += eineZeile ? ": " : "\t:\t";
            wertText = berechnet ? String_class(zahl + einheit) : String_class("--");
        }
        // Trimming happens before the separator is added, so blanks inside the separator survive.
        t.Text += String_class(label + wertText).Trim();
        if (r < zeilen)
            t.Text += eineZeile ? separator : String_class("\n");
    }
}
