// The exam data block, the exam header table, the patient and exam headers, the reliability
// text and the page furniture.
#include <cmath>

#include "core/Options.h"
#include "visualfield/Calculation.h"
#include "visualfield/Instrument.h"
#include "visualfield/TextFormat.h"
#include "visualfield/TextOutput.h"

using namespace textformat;

namespace {

// The printed pages' footer: the system's name in the program's language.
constexpr int kFusszeileText = 33140;

// The program code is narrowed to uint8_t for the lookup, so only its low 8 bits count here: 24
// arrives as 24, 256 would arrive as 0.
String_class Programmname(GFBerechnung_klasse& rec)
{
    const GFUntersuchungsTeil_klasse& k = rec.Untersuchung()->Kennung;
    return ProgrammAnzeigeName(k.program.Text, k.instrumentType, static_cast<uint8_t>(k.program.Code),
                               *rec.PunktAnzahl());
}

// Luminance of the exam data block: from 10 on whole, from 2 one decimal, below two decimals.
String_class Leuchtdichte(float wert)
{
    // The limits are tested on the unrounded value, so 9.96 still takes the one-decimal form and
    // 1.999 the two-decimal form.
    if (wert >= 10.0f)
        return Zahl(wert, 3, 0);
    if (wert >= 2.0f)
        return Zahl(wert, 3, 1);
    return Zahl(wert, 4, 2);
}

// An empty text of the record becomes "-" (and stays so in the record).
const String_class& StrichWennLeer(String_class& feld)
{
    // The parameter is a non-const reference because the dash is written into the record; that is
    // why the callers bind the Texte part as non-const while reading most other parts as const.
    return feld.DashIfEmpty();
}

// Used by text_exam_header alone, to leave out the duration; the header table and the strategy
// header print Testdauer without this test.
bool DauerUeberNull(const Zeit_klasse& dauer)
{
    return dauer.Zeitnummer(1) > 0;
}

// The degree sign is added only to an existing text, so a missing axis gives a plain "-". Unlike
// StrichWennLeer, this leaves the record unchanged.
String_class Achse(const String_class& achse)
{
    return achse.empty() ? String_class("-") : achse + "\xB0";
}
}  // namespace

// Collects the values in numbered rows first and then writes one of two layouts from them: kurz ==
// 1 gives bare values for a series of exams, any other number gives 15 labelled rows. Both replace
// the text held by the record's TextAusgabe.
void text_exam_header(GFBerechnung_klasse& rec, int16_t kurz)
{
    const String_class programm = Programmname(rec);
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 1;
    t.TabInProzent = 0;
    // The three stops serve the fields parted by "\t:\t" in the long form: label at 0, colon at 9,
    // value at 10.
    t.Tabstopps[0] = 0;
    t.Tabstopps[1] = 9;
    t.Tabstopps[2] = 10;
    const bool kurzform = kurz == 1;
    // The long form shares 90 among its 15 rows, which gives 6. Another row would need this
    // divisor, the size of werte, kLabels and the loop bound changed together.
    t.Schrifthoehe = kurzform ? 10.0f : 90.0f / 15;

    GFKopfdaten_klasse& u = *rec.Untersuchung();
    const GFUntersuchungsTeil_klasse& k = u.Kennung;
    const GFParameterTeil_klasse& p = u.Parameter;
    GFTextTeil_klasse& x = u.Texte;
    const GFErgebnisTeil_klasse& e = u.Ergebnis;

    // Slot 0 stays unused so that the index equals the row number; a row that gets no value below
    // stays an empty text.
    String_class werte[16];
    werte[1] = Datum(k.examDate, 4, 0, 1) + " / " + k.examTime.AlsTextKurz(ProgrammDatumsformat);
    werte[2] = Geraet(k.instrumentType) + "  (Pr#" + Zahl(k.program.Code, 3, 0) + ")";
    werte[3] = programm;
    werte[4] = p.strategy.strategyName;
    // The short form leaves out row 6, so for these two instrument types the background luminance
    // reaches it through the strategy row.
    if (k.instrumentType == 12 || k.instrumentType == 20)
        werte[4] += " (" + Leuchtdichte(p.backgroundLuminance) + "cd/m\xB2)";
    String_class groesse = Groesse(p.stimulusSize);
    if (!groesse.empty())
        groesse += "  ";
    werte[5] = groesse + Farbe(p.stimulusColour) + " ";
    // The trailing blank set above separates this bracket from the colour. Sizes from 10 on never
    // show a duration.
    if (p.stimulusDuration > 0.0f && p.stimulusSize < 10)
        werte[5] += "(" + String_class(Millisekunden(p.stimulusDuration)) + "ms)";
    werte[6] = Leuchtdichte(p.backgroundLuminance) + "cd/m\xB2  " + Farbe(p.backgroundColour);
    String_class fixation;
    werte[7] = fixation.SetFixationMonitorText(p.fixationTarget);
    werte[8] = x.pupil.empty() ? String_class("-") : x.pupil + " mm";
    werte[9] = StrichWennLeer(x.visualAcuity);
    // With nothing entered the row reads "- / - / -", and sphere and cylinder keep their dash in
    // the record.
    werte[10] = StrichWennLeer(x.sphere) + " / " + StrichWennLeer(x.cylinder) + " / " + Achse(x.axis);
    // Duration and stimulus count are independent: without a duration, 120 stimuli give "  (#
    // 120)"; without both the row keeps only its label.
    if (DauerUeberNull(e.duration))
        werte[11] = Testdauer(e.duration) + " min";
    if (e.stimulusCount > 0)
        werte[11] += "  (# " + String_class(static_cast<int>(e.stimulusCount)) + ")";
    werte[12] = e.fixationLosses.VollText;
    werte[13] = e.falsePositives.VollText;
    werte[14] = e.falseNegatives.VollText;
    werte[15] = u.Patient.diagnosis;
    if (werte[15].empty())
        werte[15] = LoadText(32989) + " " +
                    (IstAlterGueltig(k.age) ? ZahlUngetrimmt(std::trunc(k.age), 3, 0) : String_class("???"));

    if (kurzform) {
        // The eye first: exams of both eyes stand one after the other in a series.
        String_class auge;
        t.Text = auge.SetEyeText(k.eye, -1, 1, 0) + "\n";
        // The 0 stands for a line holding text 32982, the label that row 10 carries in the long
        // form, since the other values here come without labels. With the eye this makes eight
        // lines.
        for (int r : {1, 2, 3, 4, 5, 0, 10})
            t.Text += (r == 0 ? LoadText(32982) : werte[r]) + "\n";
        return;
    }
    // Labels of the rows 1 to 15.
    static const int kLabels[] = {32971, 32973, 32974, 32977, 32976, 32975, 32993, 32978,  // text ids
                                  32979, 32982, 32990, 32985, 32986, 32987, 32988};        // text ids
    for (int r = 1; r <= 15; ++r)
        t.Text += LoadText(kLabels[r - 1]) + "\t:\t" + werte[r] + "\n";
}

// Writes eight rows of six cells, three label and value pairs side by side, into the record's
// TextAusgabe.
void text_exam_header_table(GFBerechnung_klasse& rec)
{
    const String_class programm = Programmname(rec);
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 1;
    t.TabInProzent = 1;
    // Labels start at 0, 36 and 71, their values at 16, 51 and 82. Tabstopps needs room for all
    // six entries.
    const int16_t stopps[6] = {0, 16, 36, 51, 71, 82};
    std::copy(std::begin(stopps), std::end(stopps), t.Tabstopps.begin());
    t.Schrifthoehe = 99.0f / 8;

    GFKopfdaten_klasse& u = *rec.Untersuchung();
    const GFUntersuchungsTeil_klasse& k = u.Kennung;
    const GFParameterTeil_klasse& p = u.Parameter;
    GFTextTeil_klasse& x = u.Texte;
    const GFErgebnisTeil_klasse& e = u.Ergebnis;

    String_class reiz = Groesse(p.stimulusSize);
    if (p.stimulusSize < 10)
        reiz += " " + Farbe(p.stimulusColour);
    const float hg = p.backgroundLuminance;
    // Between 2 and 10 this differs from Leuchtdichte: 3.15 keeps two decimals here but gets one
    // there.
    const String_class hintergrund =
        (hg < 10.0f ? Zahl(hg, 4, 2) : Zahl(hg, 3, 0)) + "cd/m\xB2  " + Farbe(p.backgroundColour);
    String_class fixation;
    fixation.SetFixationMonitorText(p.fixationTarget);
    const String_class alter = IstAlterGueltig(k.age) ? Zahl(std::trunc(k.age), 3, 0) : String_class("???");
    const String_class pupille = x.pupil.empty() ? String_class("-") : x.pupil + " mm";
    const String_class visus = StrichWennLeer(x.visualAcuity);
    const String_class refraktion =
        StrichWennLeer(x.sphere) + " sph / " + StrichWennLeer(x.cylinder) + " cyl A " + Achse(x.axis);
    // The cell is filled only for a non-zero x position within 90 on either side: 15 or -15 shows
    // the text, 0 and 90 leave it blank beside its fixed label.
    const String_class blindfleck =
        e.blindSpotX != 0 && std::abs(e.blindSpotX) < 90 ? LoadText(614) : String_class();

    // Empty strings hold their place so that later cells of a row stay under the right tab stop;
    // the second row is a blank spacer below the title.
    const String_class zeilen[8][6] = {
        {Geraet(k.instrumentType) + " - " + programm, "", "", "", "", ""},
        {"", "", "", "", "", ""},
        {"Fixation Monitor:", blindfleck, LoadText(32976) + ": ", reiz, LoadText(32971) + ": ",
         Datum(k.examDate, 4, 0, 1)},
        {LoadText(32993) + ":", fixation, LoadText(32975) + ":", hintergrund, LoadText(32972) + ":",
         k.examTime.AlsTextKurz(ProgrammDatumsformat)},
        {LoadText(32985) + ":", e.fixationLosses.VollText, LoadText(32977) + ":", p.strategy.strategyName,
         LoadText(32989) + ":", alter},
        {LoadText(32986) + ":", e.falsePositives.VollText, LoadText(32978) + ":", pupille, "", ""},
        {LoadText(32987) + ":", e.falseNegatives.VollText, LoadText(32979) + ":", visus, "", ""},
        {LoadText(32990) + ":", Testdauer(e.duration), LoadText(32982) + ":", refraktion, "", ""},
    };
    for (const auto& zeile : zeilen) {
        // Each row gets five tabs and one line break, even where its last cells are empty.
        for (int s = 0; s < 6; ++s)
            t.Text += zeile[s] + (s < 5 ? "\t" : "\n");
    }
}

// Sets no tab stops, so those of the previous text remain in the object; the fixed parts of this
// line contain no tab.
void text_patient_id(GFBerechnung_klasse& rec)
{
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 1;
    t.TabInProzent = 0;
    t.Schrifthoehe = 88.0f;
    const GFPatientTeil_klasse& p = rec.Untersuchung()->Patient;
    t.Text = p.patientName + "   *" + Datum(p.birthDate, 4, 1, 0) + "   ID: " + p.patientId;
}

// Builds four lines separately and joins them at the end; the height is 98 shared among them,
// 24.5.
void text_program_stimulus_strategy(GFBerechnung_klasse& rec)
{
    const String_class programm = Programmname(rec);
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text.clear();
    t.Tabulatoren = 1;
    t.TabInProzent = 0;
    t.Schrifthoehe = 98.0f / 4;

    GFKopfdaten_klasse& u = *rec.Untersuchung();
    const GFUntersuchungsTeil_klasse& k = u.Kennung;
    const GFParameterTeil_klasse& p = u.Parameter;
    GFTextTeil_klasse& x = u.Texte;
    const GFErgebnisTeil_klasse& e = u.Ergebnis;

    String_class auge;
    auge.SetEyeText(k.eye, 0, 1, 0);
    String_class zeile1 = auge + "   " + Datum(k.examDate, 4, 1, 1) + "   " +
                          k.examTime.AlsTextKurz(ProgrammDatumsformat) + "   " + Geraet(k.instrumentType) +
                          "   Prog: " + programm;
    const String_class groesse = Groesse(p.stimulusSize);
    // Size and colour are tested separately: an empty size text drops "Stim:" too, while the
    // colour still follows for sizes below 10.
    if (!groesse.empty())
        zeile1 += "  Stim: " + groesse;
    if (p.stimulusSize < 10)
        zeile1 += " " + Farbe(p.stimulusColour);
    if (p.stimulusDuration > 0.0f && p.stimulusSize < 10)
        zeile1 += " (" + String_class(Millisekunden(p.stimulusDuration)) + "ms)";
    zeile1 += "   Strat: " + p.strategy.strategyName;

    String_class fixation;
    fixation.SetFixationMonitorText(p.fixationTarget);
    String_class zeile2 = LoadText(32978) + ": " + (x.pupil.empty() ? String_class("-") : x.pupil + " mm");
    zeile2 += "   " + LoadText(32979) + ": " + StrichWennLeer(x.visualAcuity);
    zeile2 += "   " + LoadText(32993) + ": " + fixation;
    zeile2 +=
        "   " + StrichWennLeer(x.sphere) + " sph / " + StrichWennLeer(x.cylinder) + " cyl A " + Achse(x.axis);

    // Each long label from text_reliability already begins with three blanks, so no gap is needed
    // after the stimulus count, and with the separator the later parts stand six blanks apart.
    String_class zeile3 = LoadText(32990) + ": " + Testdauer(e.duration) + "   " + LoadText(32984) + " " +
                          String_class(static_cast<int>(e.stimulusCount)) +
                          text_reliability(rec, 1, "   ", 0, 0);

    String_class diagnose = u.Patient.diagnosis;
    // Trimming the local copy first lets a diagnosis of blanks count as empty, which drops the
    // label as well. The fourth line is then empty but keeps its line break.
    diagnose.Trim();
    const String_class zeile4 = diagnose.empty() ? String_class() : LoadText(32988) + ":" + diagnose;

    t.Text = zeile1 + "\n" + zeile2 + "\n" + zeile3 + "\n" + zeile4 + "\n";
}

// Returns its text instead of filling TextAusgabe, so text_program_stimulus_strategy can append it
// to a line. One index ties together the three results, their text ids and their short words.
String_class text_reliability(GFBerechnung_klasse& rec, int longLabels, String_class separator,
                              int numberOnly, int percentOnly)
{
    const GFErgebnisTeil_klasse& e = rec.Untersuchung()->Ergebnis;
    const FangVersuch_klasse* arten[3] = {&e.fixationLosses, &e.falsePositives, &e.falseNegatives};
    static const int kLabels[] = {32985, 32986, 32987};  // text ids
    static const char* const kWorte[3] = {"MALFIX ", "FPOS ", "FNEG "};
    String_class ergebnis;
    for (int i = 0; i < 3; ++i) {
        String_class teil;
        if (longLabels)
            teil = "   " + LoadText(kLabels[i]) + " ";
        else
            teil = kWorte[i];
        teil += percentOnly ? arten[i]->ProzentText : arten[i]->VollText;
        // Comes last because it replaces the whole part, label included, and so overrides both
        // longLabels and percentOnly. The cast cuts off any fraction.
        if (numberOnly)
            teil = String_class(static_cast<int>(arten[i]->Prozent));
        ergebnis += teil;
        if (i < 2)
            ergebnis += separator;
    }
    return ergebnis;
}

// The tab stops at 0 and 75 matter only if untertitel brings a tab, as the fixed part has none.
void text_page_header(GFBerechnung_klasse& rec, String_class untertitel)
{
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text = "Velmorin  \n" + untertitel;
    t.Schrifthoehe = 47.0f;
    t.Tabulatoren = 1;
    t.TabInProzent = 1;
    t.Tabstopps[0] = 0;
    t.Tabstopps[1] = 75;
}

void text_footer_maker(GFBerechnung_klasse& rec)
{
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    t.Text = LoadText(kFusszeileText);
    // Keeps the footer from being blank when the text id loads as an empty string. The tab
    // settings stay as the previous text left them.
    if (t.Text.empty())
        t.Text = "Velmorin visual field exam management";
    t.Schrifthoehe = 85.0f;
}

void text_horizontal_line(GFBerechnung_klasse& rec)
{
    TextAusgabe_klasse& t = *rec.TextAusgabe();
    // The count comes first in this std::string constructor; swapped arguments would still compile
    // and give 95 characters of code 148.
    t.Text = String_class(std::string(148, '_'));
    t.Schrifthoehe = 50.0f;
    t.Tabulatoren = 1;
    t.TabInProzent = 0;
}
