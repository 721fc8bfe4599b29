// The texts of the trend display: the index trend block, the commentary with its point
// summary and the exam list; and the region values line of the export.
#include <cmath>
#include <cstdlib>

#include "core/Options.h"
#include "core/Table.h"
#include "visualfield/Calculation.h"
#include "visualfield/Instrument.h"
#include "visualfield/TextFormat.h"
#include "visualfield/TextOutput.h"

using namespace textformat;

namespace {
// The text is taken by value, so the replacement works on a copy and the caller's template stays
// intact.
String_class Ersetzt(String_class text, const char* platzhalter, const String_class& wert)
{
    return text.Replace(platzhalter, wert, 1, 1);
}

// A time span or a number of years: one decimal below 5, else whole; as absolute value.
String_class Jahre(double jahre)
{
    return jahre < 5.0 ? Zahl(std::fabs(jahre), 5, 1) : Zahl(std::fabs(jahre), 3, 0);
}

// The tests run from weak to strong and each overwrites the last, so -97.5 passes through "(n.s.)"
// and 90% and ends at 95%. The sign makes no difference to the text, and exactly 0 gives an empty
// suffix.
String_class Signifikanzsuffix(float s)
{
    String_class r;
    if (s > 0)
        r = " (n.s.)";
    if (s >= 90)
        r = " (p>90%)";
    if (s >= 95)
        r = " (p>95%)";
    if (s < 0)
        r = " (n.s.)";
    if (s <= -90)
        r = " (p>90%)";
    if (s <= -95)
        r = " (p>95%)";
    return r;
}

// One paragraph of the commentary; true when it ended with the no-change sentence.
bool Absatz(String_class& text, const IndexTrendEintrag& e, double zeitspanne, const String_class& einheit)
{
    const double d = static_cast<double>(e.Ende) - e.Start;
    // Without a span (exams at the same age) there is no rate: the change is told in total.
    const bool mitSpanne = zeitspanne > 0.0;
    const double rate = mitSpanne ? d / zeitspanne : 0.0;
    // A change of 0.3 over 10 years is a rate of 0.03 and counts as no change. The rate is tested
    // only with a span, because without one it is set to 0 and would hide a real total change.
    if (std::fabs(d) < 0.05 || (mitSpanne && std::fabs(rate) < 0.05)) {
        text += " " + LoadText(34002);
        return true;
    }
    String_class menge;
    // Up to half a year the total change is told instead of a rate: 1.2 within 0.4 years stays 1.2
    // rather than becoming 3.0 per year.
    if (zeitspanne > 0.5)
        menge = Zahl(std::fabs(rate), 8, 1) + " " + einheit + " " + LoadText(34006);
    else
        menge = Zahl(std::fabs(d), 8, 1) + " " + einheit + " " + LoadText(34003);
    // The amount was written without its sign, so the choice of sentence alone carries the
    // direction.
    text += " " + Ersetzt(d > 0 ? LoadText(34004) : LoadText(34005), "%2%", menge) + ". ";
    // Starts from the weakest phrase; the stronger test comes last so that it wins.
    String_class phrase = LoadText(34008);
    if (e.Signifikanz >= 90 || e.Signifikanz <= -90)
        phrase = LoadText(34009) + " (p>90%)";
    if (e.Signifikanz >= 95 || e.Signifikanz <= -95)
        phrase = LoadText(34010) + " (p>95%)";
    text += LoadText(34007) + " " + phrase + ". ";
    // Tells the caller that a change was described, on which the forecast in text_intellitext
    // depends.
    return false;
}
}  // namespace

// Writes five rows, MD first and N last, and may change the caller's trends: the significance of a
// negligible change is set to 0 there, so whoever reads the same array afterwards sees the 0 as
// well.
void text_indices_significance(GFBerechnung_klasse& rec, IndexTrends& trends, int lossVariance,
                               int reversedMd, String_class& zusammenfassung, double zeitspanne, int kompakt)
{
    zusammenfassung.clear();
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 1;
    t.TabInProzent = 0;
    t.Schrifthoehe = 3.5f;
    t.Tabstopps[0] = 0;
    // In character units: the colon stands at 4 and the value at 5, behind the short labels.
    t.Tabstopps[1] = 4;
    t.Tabstopps[2] = 5;

    const String_class basis = Einheit(rec);
    // The codes also serve as indices into the trends. MD must come before FD, because MD assigns
    // the summary and FD appends to it.
    const int codes[5] = {12, lossVariance ? 14 : 13, lossVariance ? 16 : 15, 19, 11};
    for (int z = 0; z < 5; ++z) {
        const int code = codes[z];
        String_class name, einheit = basis;
        switch (code) {
            case 11:
                name = "N";
                break;
            case 12:
                name = reversedMd ? "MD+" : "MD";
                break;
            case 13:
                name = "PSD";
                break;
            case 14:
                name = "LV";
                // The variances carry the squared unit; byte B2 is the superscript two in code
                // page 1252.
                einheit += "\xB2";
                break;
            case 15:
                name = "CPSD";
                break;
            case 16:
                name = "CLV";
                einheit += "\xB2";
                break;
            default:
                name = "FD";
                einheit = " %";
                break;
        }
        String_class wert;
        if (code == 11) {
            // N comes from the record's indices, not from the trends, and has neither rate nor
            // suffix.
            wert = ZahlUngetrimmt(rec.Indizes()->N, 3, 0);
        } else {
            IndexTrendEintrag& e = trends[code];
            // An entry that fails here shows "--" and also stays out of the summary.
            if (*rec.GueltigFlag() == 0 || !GFBerechnung_klasse::Verfuegbar(e.Start) ||
                !std::isfinite(e.Ende)) {
                wert = "--";
            } else {
                double gesamt = static_cast<double>(e.Ende) - e.Start;
                // Runs before the rate and the suffix are formed, so a change such as 0.004
                // appears as zero without a significance note.
                if (gesamt > -0.01 && gesamt < 0.01) {
                    gesamt = 0.0;
                    e.Signifikanz = 0.0f;
                }
                const bool umkehren = reversedMd && code == 12;
                // Only the local change is flipped; the entry keeps its own sign for other
                // readers.
                if (umkehren)
                    gesamt = -gesamt;
                // Without a span (exams at the same age) there is no rate.
                wert = zeitspanne > 0.0 ? Zahl(gesamt / zeitspanne, 8, 1, 1) + einheit + "/" + LoadText(580)
                                        : String_class("--");
                wert += Signifikanzsuffix(e.Signifikanz);
                // The summary is taken before the detail line is added, so it holds just the rate
                // and the suffix.
                if (code == 12)
                    zusammenfassung = "MD " + wert;
                if (code == 19)
                    zusammenfassung += "   FD " + wert;
                if (!kompakt) {
                    // Start and end need the same flip as the change: from -2 to -5 reads as a
                    // change of 3 from 2 to 5.
                    const double vz = umkehren ? -1.0 : 1.0;
                    // The two tabs place the continuation line in the value column.
                    wert += "\n\t\t   Total change " + Zahl(gesamt, 8, 1, 1) + einheit + "  Start " +
                            Zahl(vz * e.Start, 8, 1) + einheit + "  >> End " + Zahl(vz * e.Ende, 8, 1) +
                            einheit;
                }
            }
        }
        t.Text += name + "\t:\t" + wert;
        // The compact form puts rows on consecutive lines, the full form leaves a blank line
        // between them; nothing follows the last row.
        if (z < 4)
            t.Text += kompakt ? "\n" : "\n\n";
    }
}

void text_region_values(GFBerechnung_klasse& rec, int negieren, String_class separator)
{
    // The font height is not set here and keeps its earlier value.
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 0;
    // Region 0 is left out, and the limit keeps the index at or below kRegionen - 1 even if the
    // record states more regions.
    const int anzahl = std::min<int>(*rec.RegionAnzahl(), GFBerechnung_klasse::kRegionen - 1);
    for (int r = 1; r <= anzahl; ++r) {
        float wert = *rec.RegionMittel(static_cast<int16_t>(r));
        if (negieren)
            wert = -wert;
        String_class zahl = Zahl(wert, 8, 1);
        // The plus sign belongs to the normal form only; negated values are written without it.
        if (wert > 0 && !negieren)
            zahl = "+" + zahl;
        t.Text += zahl + separator;
    }
}

// Starts the text afresh, so text_trend_point_summary, which appends to the same Text, has to run
// after it.
void text_intellitext(GFBerechnung_klasse& rec, const IndexTrends& trends, int, int, double zeitspanne,
                      int16_t untersuchungen, int16_t ausgelassen, int16_t markiert, int16_t)
{
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 0;
    t.Schrifthoehe = 4.0f;
    const IndexTrendEintrag& md = trends[12];
    const IndexTrendEintrag& fd = trends[19];
    if (*rec.GueltigFlag() == 0 || !GFBerechnung_klasse::Verfuegbar(md.Start) || !std::isfinite(zeitspanne)) {
        t.Text = "--";
        return;
    }
    // A reference, so each addition below goes straight into the record's text.
    String_class& s = t.Text;
    s += "INTELLITEXT\n";
    if (*rec.AnzeigeFlag() != 0)
        s += LoadText(596) + "\n\n";
    s += Ersetzt(LoadText(34001), "%1%", Jahre(zeitspanne)) + ".\n";
    // The first number is the exams used: 12 exams with 2 left out give 10, and the second
    // placeholder gets 12.
    String_class benutzt = Ersetzt(LoadText(34016), "%1%", Zahl(untersuchungen - ausgelassen, 3, 0));
    s += benutzt.Replace("%2%", Zahl(untersuchungen, 3, 0), 1, 1) + ". ";
    if (markiert > 0)
        s += Ersetzt(LoadText(34020), "%3%", Zahl(markiert, 3, 0)) + ".";
    // Has no leading blank, unlike Einheit, because Absatz puts one between number and unit
    // itself.
    const String_class einheit = rec.Untersuchung()->Parameter.stimulusSize == 10 ? "src" : "dB";
    s += "\n\n" + LoadText(34018);
    // The result is ignored: the FD paragraph follows even when MD did not change.
    Absatz(s, md, zeitspanne, einheit);
    s += "\n\n" + LoadText(34019);
    // Without a change in FD there is nothing to extrapolate, so the commentary ends here.
    if (Absatz(s, fd, zeitspanne, "%"))
        return;
    // Stays 0 without a span, which the test below uses to avoid dividing by zero.
    const double rate = zeitspanne > 0.0 ? (static_cast<double>(fd.Ende) - fd.Start) / zeitspanne : 0.0;
    // Forecasts only for a significant fall that has not yet reached -100.
    if (fd.Signifikanz <= -90 && fd.Ende > -100 && rate != 0.0) {
        // From -60 at a rate of -2 per year, (-100 + 60) / -2 gives 20 years.
        const double jahre = (-100.0 - fd.Ende) / rate;
        // A distant forecast is dropped: from -10 at -0.3 per year it would be 300 years.
        if (jahre < 200)
            s += LoadText(34015) + " -100% " + Ersetzt(LoadText(34017), "%1%", Jahre(jahre)) + ". ";
    }
}

void text_trend_point_summary(GFBerechnung_klasse& rec, int16_t steigend, int16_t fallend, int16_t mitTrend,
                              int16_t)
{
    // Appends to the text already in the record and leaves the layout hints alone.
    String_class& s = rec.TextAusgabe()->Text;
    s += "\n\n";
    // The second condition also protects the divisions below.
    if (*rec.GueltigFlag() != 0 && mitTrend > 0) {
        // Shares are relative to the points with a trend: 3 falling out of 50 give 6. The
        // remaining points need not be rising.
        s += LoadText(34011) + " " + Zahl(fallend * 100.0 / mitTrend, 3, 0) + " " + LoadText(34012) + ". ";
        s += Zahl(steigend * 100.0 / mitTrend, 3, 0) + " " + LoadText(34013) + ".";
    }
    // The closing sentences are added even when the shares were left out.
    s += "\n\n" + LoadText(34021) + ". " + LoadText(34014) + ".\n";
}

// Lists the exams in columns of six, read downwards. The cells are built first and then written
// out row by row, because the text itself runs across the columns.
void text_trend_exam_list(Table_class& untersuchungen, GFBerechnung_klasse& rec)
{
    const int eintraege = untersuchungen.GetCount();
    // Up to 6 exams make one column, 7 make two and 13 make three.
    const int gruppen = eintraege > 0 ? (eintraege - 1) / 6 + 1 : 1;
    // More columns leave less width, so program names are cut shorter.
    const int laenge = gruppen >= 3 ? 17 : (gruppen == 2 ? 33 : 50);

    // Cells without an exam stay empty and still take their place in the grid.
    String_class zellen[24];
    void* wert = untersuchungen.GetFirst();
    // Stops at the end of the table or after 24 exams, which is all the grid can hold.
    for (int k = 0; k < 24 && wert; ++k) {
        // The table hands out untyped pointers, so its values have to be calculation records.
        auto* e = static_cast<GFBerechnung_klasse*>(wert);
        const GFUntersuchungsTeil_klasse& ke = e->Untersuchung()->Kennung;
        String_class name = Geraet(ke.instrumentType) + " " +
                            ProgrammAnzeigeName(ke.program.Text, ke.instrumentType,
                                                static_cast<uint8_t>(ke.program.Code), *rec.PunktAnzahl());
        // Checked first because resize would lengthen a shorter name.
        if (name.size() > static_cast<size_t>(laenge))
            name.resize(laenge);
        String_class zelle = String_class(k + 1) + ") " + Datum(ke.examDate, 2, 0, 1) + "  ";
        // The exam time is shown only while one or two columns leave room for it.
        if (gruppen < 3)
            zelle += "(" + ke.examTime.AlsTextKurz(ProgrammDatumsformat) + ")  ";
        zellen[k] = zelle + name;
        wert = untersuchungen.GetNext();
    }

    TextAusgabe_klasse& t = *rec.TextAusgabe();
    // Six lines share 98 percent of the area's height, about 16.3 each.
    t.Schrifthoehe = 98.0f / 6;
    t.Tabulatoren = 1;
    // The stops are percentages of the width: quarters for three or more columns, the middle for
    // two.
    t.TabInProzent = 1;
    t.Tabstopps[0] = 0;
    if (gruppen >= 3) {
        t.Tabstopps[1] = 25;
        t.Tabstopps[2] = 50;
        t.Tabstopps[3] = 75;
    } else if (gruppen == 2) {
        t.Tabstopps[1] = 50;
    }
    t.Text.clear();
    for (int zeile = 0; zeile < 6; ++zeile) {
        // Row 0 takes cells 0, 6, 12 and 18; the eighth exam, cell 7, lands in row 1 of the second
        // column.
        for (int g = 0; g < 4; ++g)
            t.Text += zellen[g * 6 + zeile] + "\t";
        t.Text += "\n";
    }
}
