/*
 * Checks the text functions of a visual field record at two levels. The first tests run the
 * functions on one fully filled reference exam, collect text and layout in a list, and compare
 * these with golden files, with a table of layout values, and with a second run under a German
 * locale. The later tests change single inputs and pin exact strings, most of them with language
 * texts that show their own number. Language texts and date format are shared by the whole
 * process, so each test sets what it needs and the fixture resets both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/Options.h"
#include "core/Table.h"
#include "tests/visualfield/GoldenFile.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"
#include "visualfield/Calculation.h"
#include "visualfield/TextOutput.h"

namespace {

void Zeit(Zeit_klasse& z, int h, int m, int s)
{
    z.Stunde(h);
    z.Minute(m);
    z.Sekunde(s);
}

void Datum(Datum_klasse& d, int tag, int monat, int jahr)
{
    d.Tag(tag);
    d.Monat(monat);
    d.Jahr(jahr);
}

// The two counts are set before TexteBilden so that it works on the new values. A test that
// changes a count goes through this function again instead of writing the fields directly.
void Fang(FangVersuch_klasse& f, int anzahl, int gesamt)
{
    f.Anzahl = static_cast<int16_t>(anzahl);
    f.Gesamt = static_cast<int16_t>(gesamt);
    f.TexteBilden();
}

// The reference exam: an HFA2 30-2 of a right eye, 76 points of which 2 carry code 103, with
// every header field filled and its global indices and three region means known.
std::unique_ptr<GFBerechnung_klasse> Referenz()
{
    auto rec = std::make_unique<GFBerechnung_klasse>();
    *rec->BerechnetFlag() = 1;
    *rec->GueltigFlag() = 1;
    *rec->Fehlercode() = 0;
    *rec->DatenArt() = 2;
    *rec->PunktAnzahl() = 76;
    // Points 0 and 1 hold code 103. The others run from 20 to 29 by the last digit of their index,
    // so point 2 measures 22 and point 75 measures 25.
    for (int16_t i = 0; i < 76; ++i)
        rec->Punkt(i)->Messwerte = {i < 2 ? 103.0f : 20.0f + i % 10, 105.0f, 105.0f};
    GFKopfdaten_klasse& u = *rec->Untersuchung();
    u.Auge = 2;
    u.Patient.patientName = "Testfall, Anna";
    Datum(u.Patient.birthDate, 7, 3, 1950);
    u.Patient.patientId = "0000004711";
    u.Patient.diagnosis = "Glaukomverdacht";
    GFUntersuchungsTeil_klasse& k = u.Kennung;
    k.eye = 2;
    k.age = 74.2f;
    Datum(k.examDate, 17, 5, 2024);
    Zeit(k.examTime, 14, 32, 10);
    k.instrumentType = 13;
    k.program.Code = 5;
    k.program.Text = "30-2";
    GFParameterTeil_klasse& p = u.Parameter;
    p.backgroundLuminance = 10.0f;
    p.backgroundColour = 0;
    p.stimulusSize = 3;
    p.stimulusColour = 0;
    p.stimulusDuration = 0.2f;
    p.fixationTarget = 1;
    p.strategy.strategyName = "SITA Standard";
    GFTextTeil_klasse& t = u.Texte;
    t.visualAcuity = "1.0";
    t.sphere = "+1.25";
    t.cylinder = "-0.50";
    t.axis = "90";
    t.pupil = "3.5";
    GFErgebnisTeil_klasse& e = u.Ergebnis;
    Zeit(e.duration, 0, 7, 45);
    e.stimulusCount = 412;
    e.blindSpotX = 15;
    e.referenceLevel = 33.0f;
    Fang(e.fixationLosses, 3, 12);
    Fang(e.falsePositives, 0, 15);
    Fang(e.falseNegatives, 1, 14);
    GFIndizes& ind = *rec->Indizes();
    ind.N = 74;
    ind.MD = -2.3f;
    ind.PSD = 3.1f;
    ind.LV = 9.6f;
    ind.CPSD = 2.9f;
    ind.CLV = 8.4f;
    ind.SF = 1.6f;
    ind.FD = 12.4f;
    *rec->RegionAnzahl() = 3;
    *rec->RegionMittel(1) = 3.24f;
    *rec->RegionMittel(2) = -1.0f;
    *rec->RegionMittel(3) = 0.0f;
    return rec;
}

// Each entry holds the start value, the end value, two unused zeros and the signed significance.
// The pinned texts further down show slots 12, 13, 15 and 19 as MD, PSD, CPSD and FD. Slot 15
// moves by just 0.004, too little to show at one decimal, and slot 16 does not move.
IndexTrends Trends()
{
    IndexTrends trends{};
    trends[12] = {-2.0f, -4.0f, 0, 0, -92.0f};
    trends[13] = {2.0f, 3.0f, 0, 0, 50.0f};
    trends[14] = {4.0f, 9.0f, 0, 0, 97.5f};
    trends[15] = {1.8f, 1.804f, 0, 0, 95.0f};
    trends[16] = {3.3f, 3.3f, 0, 0, 0.0f};
    trends[19] = {-10.0f, -30.0f, 0, 0, -95.0f};
    return trends;
}

// Holds copies, because the record that produced the text is gone by the time the tests compare.
// For texts that a function returns directly, the layout is only a default one and says nothing
// about that function.
struct Ausgabe {
    std::string name;
    std::string text;
    TextAusgabe_klasse layout;
};

// Every text output of the reference exam, in the language and date format in use.
std::vector<Ausgabe> AlleTexte()
{
    std::vector<Ausgabe> a;
    // Builds a new reference record for each call, since the text functions write into the record,
    // some into its header fields too. One output therefore cannot colour the next, and the order
    // of the calls below does not change their texts.
    auto lauf = [&](const std::string& name, auto funktion) {
        auto rec = Referenz();
        funktion(*rec);
        a.push_back({name, rec->TextAusgabe()->Text, *rec->TextAusgabe()});
    };
    lauf("probability_legend", [](GFBerechnung_klasse& r) { text_probability_legend(r); });
    lauf("point_counts_tabbed", [](GFBerechnung_klasse& r) { text_point_counts(r, 1, ""); });
    lauf("point_counts_line", [](GFBerechnung_klasse& r) { text_point_counts(r, 0, "; "); });
    lauf("exam_header_full", [](GFBerechnung_klasse& r) { text_exam_header(r, 0); });
    lauf("exam_header_short", [](GFBerechnung_klasse& r) { text_exam_header(r, 1); });
    lauf("indices_tabbed", [](GFBerechnung_klasse& r) { text_indices_line(r, 0, 0, "", 0); });
    lauf("indices_tabbed_lv_reversed", [](GFBerechnung_klasse& r) { text_indices_line(r, 1, 1, "", 0); });
    lauf("indices_line", [](GFBerechnung_klasse& r) { text_indices_line(r, 0, 0, ", ", 0); });
    lauf("indices_values", [](GFBerechnung_klasse& r) { text_indices_line(r, 0, 0, ";", 1); });
    std::string zusammenfassung;
    lauf("indices_significance_screen", [&](GFBerechnung_klasse& r) {
        // A named copy is passed because the function writes back into the trends: it clears the
        // significance of a change that shows as zero.
        IndexTrends t = Trends();
        String_class z;
        text_indices_significance(r, t, 0, 0, z, 4.0, 0);
        zusammenfassung = z;
    });
    a.push_back({"indices_significance_summary", zusammenfassung, {}});
    lauf("indices_significance_printer_lv_reversed", [](GFBerechnung_klasse& r) {
        IndexTrends t = Trends();
        String_class z;
        text_indices_significance(r, t, 1, 1, z, 4.0, 1);
    });
    lauf("region_values", [](GFBerechnung_klasse& r) { text_region_values(r, 0, ";"); });
    lauf("intellitext", [](GFBerechnung_klasse& r) {
        *r.AnzeigeFlag() = 1;
        // The order matters: text_intellitext replaces the text of the record, and
        // text_trend_point_summary then appends to it.
        text_intellitext(r, Trends(), 0, 0, 4.0, 6, 1, 2, 0);
        text_trend_point_summary(r, 3, 12, 60, 0);
    });
    lauf("exam_header_table", [](GFBerechnung_klasse& r) { text_exam_header_table(r); });
    lauf("patient_id", [](GFBerechnung_klasse& r) { text_patient_id(r); });
    lauf("program_stimulus_strategy", [](GFBerechnung_klasse& r) { text_program_stimulus_strategy(r); });
    // The first element fixes the tuple type, and the braced lists after it are converted to that
    // type. These calls return their text, so no layout is taken from the record.
    for (auto [name, lang, sep, zahl, prozent] : {std::tuple{"reliability_header", 1, "   ", 0, 0},
                                                  {"reliability_message", 0, " / ", 0, 1},
                                                  {"reliability_export", 0, ";", 1, 0}}) {
        auto rec = Referenz();
        a.push_back({name, text_reliability(*rec, lang, sep, zahl, prozent), {}});
    }
    lauf("trend_exam_list", [](GFBerechnung_klasse& r) {
        // Owns the exams, while the table just holds raw pointers to them. Both have to live until
        // text_trend_exam_list has returned.
        std::vector<std::unique_ptr<GFBerechnung_klasse>> serie;
        Table_class tabelle;
        for (int i = 0; i < 5; ++i) {
            serie.push_back(Referenz());
            Datum(serie.back()->Untersuchung()->Kennung.examDate, 3 + i, 2 + i, 2019 + i);
            void* v = serie.back().get();
            // The keys fall from 100 to 72 while the dates rise from 2019 to 2023. As the list
            // goes by ascending key, the exam of 2023 is printed first.
            tabelle.Add(100 - i * 7, v);
        }
        text_trend_exam_list(tabelle, r);
    });
    lauf("page_header", [](GFBerechnung_klasse& r) { text_page_header(r, "Right eye"); });
    lauf("page_footer", [](GFBerechnung_klasse& r) { text_footer_maker(r); });
    // Has to stay the last entry, because LayoutFieldsOfEachText reads the line of underscores
    // through alle.back().
    lauf("horizontal_line", [](GFBerechnung_klasse& r) { text_horizontal_line(r); });
    return a;
}

class TextOutputTest : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a test that stops early does not leave its labels
    // or its date format to the next one.
    void TearDown() override
    {
        SetLanguageTexts({});
        ProgrammDatumsformat = 9;
    }
};

// The golden texts of both languages were read once against the rules of each function: row
// order and labels, separators ("\t:\t", "\t:  ", ": "), units (" dB", "cd/m²", "°", "²" as
// code page 1252 bytes), signs, "--" for missing values, the final line feed or its absence.
TEST_F(TextOutputTest, EveryTextOfTheReferenceExamMatchesItsGoldenFileInBothLanguages)
{
    for (const auto& [sprache, ordner, format] :
         {std::tuple{uint16_t{1031}, "de", 1031}, {uint16_t{9}, "en", 9}}) {
        // A new manager for each language, alive while the texts are made. The load is asserted,
        // because without the language library each golden comparison would fail for the same
        // reason and hide the cause.
        ResourceManager_klasse manager;
        ASSERT_EQ(manager.LoadLanguageLibrary(sprache, "", 0), 1);
        ProgrammDatumsformat = format;
        for (const Ausgabe& a : AlleTexte())
            golden::Check(std::string("texts/") + ordner + "/" + a.name + ".txt", a.text);
        manager.FreeLanguageLibrary(1);
    }
}

// Loads no language, as the fields checked here are expected to hold whatever the wording is.
// Outputs without a row in the table, such as "indices_values", are rendered but not compared.
TEST_F(TextOutputTest, LayoutFieldsOfEachText)
{
    struct Fall {
        const char* name;
        float hoehe;
        int tabulatoren, prozent;
        std::vector<int16_t> stopps;
    };
    const Fall faelle[] = {
        {"probability_legend", 10.0f, 1, 0, {0, 0, 0}},
        {"point_counts_tabbed", 3.0f, 1, 0, {0, 8, 11}},
        {"point_counts_line", 3.0f, 0, 0, {0, 8, 11}},
        {"exam_header_full", 6.0f, 1, 0, {0, 9, 10}},
        {"exam_header_short", 10.0f, 1, 0, {0, 9, 10}},
        {"indices_tabbed", 8.0f, 1, 0, {0, 4, 5}},
        {"indices_line", 8.0f, 0, 0, {0, 4, 5}},
        {"indices_significance_screen", 3.5f, 1, 0, {0, 4, 5}},
        {"region_values", 50.0f, 0, 0, {0, 0, 0}},
        {"intellitext", 4.0f, 0, 0, {0, 0, 0}},
        {"exam_header_table", 12.375f, 1, 1, {0, 16, 36, 51, 71, 82}},
        {"patient_id", 88.0f, 1, 0, {0, 0, 0}},
        {"program_stimulus_strategy", 24.5f, 1, 0, {0, 0, 0}},
        {"trend_exam_list", 16.333334f, 1, 1, {0, 0, 0}},
        {"page_header", 47.0f, 1, 1, {0, 75, 0}},
        {"page_footer", 85.0f, 0, 0, {0, 0, 0}},
        {"horizontal_line", 50.0f, 1, 0, {0, 0, 0}},
    };
    const std::vector<Ausgabe> alle = AlleTexte();
    for (const Fall& f : faelle) {
        const auto it =
            std::find_if(alle.begin(), alle.end(), [&](const Ausgabe& a) { return a.name == f.name; });
        // Stops on a name that AlleTexte does not produce, since the iterator is dereferenced
        // right below.
        ASSERT_NE(it, alle.end()) << f.name;
        // Compared without tolerance, so an expected height has to be written closely enough to
        // name the same float, as 16.333334f does.
        EXPECT_EQ(it->layout.Schrifthoehe, f.hoehe) << f.name;
        EXPECT_EQ(it->layout.Tabulatoren, f.tabulatoren) << f.name;
        EXPECT_EQ(it->layout.TabInProzent, f.prozent) << f.name;
        // Checks just the stops listed in the row. Most rows give three, the header table gives
        // six, and stops beyond the list are not looked at.
        for (size_t i = 0; i < f.stopps.size(); ++i)
            EXPECT_EQ(it->layout.Tabstopps[i], f.stopps[i]) << f.name << " stop " << i;
    }
    EXPECT_EQ(std::string(148, '_'), alle.back().text);
}

// A Qt program on Unix adopts the locale of the user, and a German one turns the decimal point of
// the C formatting functions into a comma. "-2.3 dB" must not become "-2,3 dB", so the same
// outputs are made before and after the switch and compared byte by byte.
TEST_F(TextOutputTest, GermanLocaleInAQtProgramChangesNoByte)
{
    ResourceManager_klasse manager;
    ASSERT_EQ(manager.LoadLanguageLibrary(1031, "", 0), 1);
    ProgrammDatumsformat = 1031;
    const std::vector<Ausgabe> vorher = AlleTexte();
    // Copied into a string, because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string alt = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.utf8"), nullptr) << "locale de_DE.utf8 not installed";
    const std::vector<Ausgabe> nachher = AlleTexte();
    // Restored before the comparisons, so that neither these nor later tests run under the German
    // locale.
    std::setlocale(LC_ALL, alt.c_str());
    manager.FreeLanguageLibrary(1);
    ASSERT_EQ(vorher.size(), nachher.size());
    for (size_t i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(vorher[i].text, nachher[i].text) << vorher[i].name;
}

// --- Small pinned cases, with the labels "<id>" ---------------------------------------------

void Labels()
{
    // Each text shows its own number, so an expected string tells which language text was used and
    // in which place, independent of any translation.
    std::map<int, std::string> texte;
    for (int id : {550,   580,   596,   614,   32940, 32941, 32942, 32943, 32944, 32945, 32946, 32971,
                   32972, 32973, 32974, 32975, 32976, 32977, 32978, 32979, 32982, 32984, 32985, 32986,
                   32987, 32988, 32989, 32990, 32993, 32994, 34002, 34003, 34006, 34007, 34008, 34009,
                   34010, 34011, 34012, 34013, 34014, 34015, 34018, 34019, 34021})
        texte[id] = "<" + std::to_string(id) + ">";
    // These texts also carry a placeholder and show what was inserted: "<34001 %1%>" with 4.0
    // becomes "<34001 4.0>". A text that names %2% or %3% shows that argument alone, so the
    // position of the argument is pinned as well.
    texte[34001] = "<34001 %1%>";
    texte[34004] = "<34004 %2%>";
    texte[34005] = "<34005 %2%>";
    texte[34016] = "<34016 %1% %2%>";
    texte[34017] = "<34017 %1%>";
    texte[34020] = "<34020 %3%>";
    // A real word, as the stimulus and background descriptions are compared with the colour name
    // in them.
    texte[32880] = "white";
    SetLanguageTexts(texte);
}

TEST_F(TextOutputTest, IndexTextsPinnedCases)
{
    Labels();
    struct Fall {
        float n, md, psd, fd;
        int gueltig, lv, umgekehrt, nurWerte;
        const char* separator;
        const char* text;
    };
    // An empty separator gives one row per index with tabs, any other joins N, MD and PSD in one
    // line. Values alone are written without label, sign or unit, and a missing one appears as
    // -9999.0, otherwise as "--". Missing means -9999, NaN or a record not marked valid. Reversal
    // turns the sign and drops the plus: 1.04 gives "+1.0" normally and "-1.0" as MD+, but -9999
    // is not turned. With lv set, LV replaces PSD and, in the rows, CLV replaces CPSD. FD is
    // rounded to whole percent, 12.4 to "+12 %", and zero has no sign.
    const Fall faelle[] = {
        {59, -2.3f, 3.1f, 12, 1, 0, 0, 0, ", ", "N: 59, MD: -2.3 dB, PSD: 3.1 dB"},
        {59, -2.3f, 3.1f, 12, 1, 0, 0, 1, ";", "59;-2.3;3.1"},
        {59, -2.3f, -9999.0f, 12, 1, 0, 0, 1, ";", "59;-2.3;-9999.0"},
        {59, -9999.0f, 3.1f, 12, 1, 0, 1, 1, ";", "59;-9999.0;3.1"},
        {59, -2.3f, 3.1f, 12, 0, 0, 0, 1, ";", "-9999.0;-9999.0;-9999.0"},
        {59, 1.04f, 3.1f, 12, 1, 0, 0, 0, ";", "N: 59;MD: +1.0 dB;PSD: 3.1 dB"},
        {59, 1.04f, 3.1f, 12, 1, 0, 1, 0, ";", "N: 59;MD+: -1.0 dB;PSD: 3.1 dB"},
        {59, -2.3f, 3.1f, 12, 1, 0, 1, 0, ";", "N: 59;MD+: 2.3 dB;PSD: 3.1 dB"},
        {59, -9999.0f, 3.1f, 12, 1, 0, 1, 0, ";", "N: 59;MD+: --;PSD: 3.1 dB"},
        {59, NAN, 3.1f, 12, 1, 0, 0, 0, ";", "N: 59;MD: --;PSD: 3.1 dB"},
        {59, -2.3f, 3.1f, 12, 0, 0, 0, 0, ";", "N: --;MD: --;PSD: --"},
        {59, -2.3f, 3.1f, 12, 1, 1, 0, 0, ";", "N: 59;MD: -2.3 dB;LV: 7.0 dB\xB2"},
        {59, -2.3f, 3.1f, 12.4f, 1, 0, 0, 0, "",
         "MD\t:\t-2.3 dB\nPSD\t:\t3.1 dB\nCPSD\t:\t2.0 dB\nFD\t:\t+12 %\nSF\t:\t1.5 dB\nN\t:\t59"},
        {59, -2.3f, 3.1f, 0, 1, 1, 0, 0, "",
         "MD\t:\t-2.3 dB\nLV\t:\t7.0 dB\xB2\nCLV\t:\t6.0 dB\xB2\nFD\t:\t0 %\nSF\t:\t1.5 dB\nN\t:\t59"},
    };
    for (const Fall& f : faelle) {
        GFBerechnung_klasse rec;
        *rec.GueltigFlag() = f.gueltig;
        GFIndizes& ind = *rec.Indizes();
        ind.N = static_cast<int16_t>(f.n);
        ind.MD = f.md;
        ind.PSD = f.psd;
        ind.LV = 7.0f;
        ind.CPSD = 2.0f;
        ind.CLV = 6.0f;
        ind.SF = 1.5f;
        ind.FD = f.fd;
        text_indices_line(rec, f.lv, f.umgekehrt, f.separator, f.nurWerte);
        EXPECT_EQ(rec.TextAusgabe()->Text, f.text);
    }
    GFBerechnung_klasse src;
    *src.GueltigFlag() = 1;
    // With stimulus size 10 the unit reads "src" instead of "dB", and the squared unit of LV
    // follows it.
    src.Untersuchung()->Parameter.stimulusSize = 10;
    src.Indizes()->N = 3;
    src.Indizes()->MD = 1.0f;
    src.Indizes()->LV = 2.0f;
    text_indices_line(src, 1, 0, " ", 0);
    EXPECT_EQ(src.TextAusgabe()->Text, "N: 3 MD: +1.0 src LV: 2.0 src\xB2");
}

TEST_F(TextOutputTest, PointCountsShowOnlyWhatTheRulesAllow)
{
    Labels();
    struct Fall {
        std::vector<float> werte;
        int typ, variante, tabbed;
        const char* text;  // null: the text stays "alt"
    };
    // The value 103 is counted under <32940> and plain measured values under <32944>. In the first
    // row both counts are 2 and the total is 4; with two points of 103 and no measured value, the
    // <32944> entry is left out. In the second row 100.5 falls into no group, so six points give a
    // total of 5. Without a single code, or without points, the old text stays. Variant 24 differs
    // from that: it empties the text.
    const Fall faelle[] = {
        {{20, 21, 103, 103},
         0,
         0,
         1,
         "<32994>  33dB\n<32940>\t:  2\n<32943>\t:  0\n<32944>\t:  2\n<32946>\t:  4"},
        {{20, 103, 102, 106, 101, 100.5f},
         12,
         3,
         0,
         "<32940>: 1|<32941>: 1|<32942>: 1|<32945>: 1|<32944>: 1|<32946>: 5"},
        {{103, 103}, 0, 0, 0, "<32940>: 2|<32943>: 0|<32946>: 2"},
        {{20, 21}, 0, 0, 1, nullptr},
        {{}, 0, 0, 1, nullptr},
        {{20, 101}, 0, 24, 1, ""},
    };
    for (const Fall& f : faelle) {
        GFBerechnung_klasse rec;
        *rec.GueltigFlag() = 1;
        *rec.PunktAnzahl() = static_cast<int16_t>(f.werte.size());
        for (size_t i = 0; i < f.werte.size(); ++i)
            rec.Punkt(static_cast<int16_t>(i))->Messwerte[0] = f.werte[i];
        rec.Untersuchung()->Kennung.instrumentType = f.typ;
        rec.Untersuchung()->Parameter.strategy.strategyVariant = f.variante;
        rec.Untersuchung()->Ergebnis.referenceLevel = 33.0f;
        // A marker text, so that a function that leaves the text alone can be told from one that
        // writes an empty string.
        rec.TextAusgabe()->Text = "alt";
        text_point_counts(rec, f.tabbed, "|");
        EXPECT_EQ(rec.TextAusgabe()->Text, f.text ? f.text : "alt") << f.werte.size();
    }
}

TEST_F(TextOutputTest, ExamBlockAndHeaderValuesPinnedCases)
{
    Labels();
    ProgrammDatumsformat = 1031;
    auto rec = Referenz();
    GFKopfdaten_klasse& u = *rec->Untersuchung();
    u.Texte.sphere.clear();
    u.Texte.cylinder.clear();
    u.Texte.axis.clear();
    u.Texte.visualAcuity.clear();
    u.Texte.pupil.clear();
    // The nearest float lies just below 0.7, so cutting off the fraction after multiplying by 1000
    // would lose a millisecond.
    u.Parameter.stimulusDuration = 0.7f;  // 700 ms, not 699
    Zeit(u.Ergebnis.duration, 1, 5, 32);  // an hour or more: total minutes
    u.Patient.diagnosis = "  ";
    text_exam_header(*rec, 0);
    const std::string block = rec->TextAusgabe()->Text;
    EXPECT_NE(block.find("<32982>\t:\t- / - / -\n"), std::string::npos) << block;
    EXPECT_NE(block.find("<32976>\t:\tIII  white (700ms)\n"), std::string::npos) << block;
    EXPECT_NE(block.find("<32990>\t:\t65:32 min  (# 412)\n"), std::string::npos) << block;
    // The header function writes into the record: empty sphere and cylinder become "-", while axis
    // and pupil stay empty and are shown as "-" in the output alone.
    EXPECT_EQ(u.Texte.sphere, "-");
    EXPECT_EQ(u.Texte.cylinder, "-");
    EXPECT_EQ(u.Texte.axis, "");
    EXPECT_EQ(u.Texte.pupil, "");

    text_program_stimulus_strategy(*rec);
    const std::string kopf = rec->TextAusgabe()->Text;
    EXPECT_NE(kopf.find("  Stim: III white (700ms)   Strat: "), std::string::npos) << kopf;
    EXPECT_NE(kopf.find("<32978>: -   <32979>: -   <32993>: "), std::string::npos) << kopf;
    EXPECT_NE(
        kopf.find("   - sph / - cyl A -\n<32990>: 65:32   <32984> 412   <32985> 25% (3/12)      <32986>"),
        std::string::npos)
        << kopf;
    EXPECT_EQ(kopf.substr(kopf.size() - 2), "\n\n");  // blank diagnosis: empty fourth line

    struct Luminanz {
        float wert;
        const char* block;
        const char* tabelle;
    };
    // The block and the table round differently. 3.183 becomes 3.2 in the block and 3.18 in the
    // table, 3.5 becomes 3.5 and 3.50, and 1.27 keeps two decimals in both. From the larger values
    // 10 and 31.4 both drop the decimals.
    for (const Luminanz& l : {Luminanz{10.0f, "10cd/m\xB2", "10cd/m\xB2"},
                              {3.5f, "3.5cd/m\xB2", "3.50cd/m\xB2"},
                              {1.27f, "1.27cd/m\xB2", "1.27cd/m\xB2"},
                              {3.183f, "3.2cd/m\xB2", "3.18cd/m\xB2"},
                              {31.4f, "31cd/m\xB2", "31cd/m\xB2"}}) {
        u.Parameter.backgroundLuminance = l.wert;
        text_exam_header(*rec, 0);
        EXPECT_NE(rec->TextAusgabe()->Text.find(std::string("<32975>\t:\t") + l.block), std::string::npos)
            << l.wert;
        text_exam_header_table(*rec);
        EXPECT_NE(rec->TextAusgabe()->Text.find(std::string("\t") + l.tabelle + "  white"), std::string::npos)
            << l.wert;
    }

    struct Reiz {
        int groesse, farbe;
        float dauer;
        const char* zeile1;  // expected end of line 1 before "   Strat: "
    };
    // Size 10 is named without colour or duration, and size 13 is followed by III. Size 0 leaves
    // out the "Stim:" label but keeps colour and duration, size 12 leaves out the whole stimulus
    // part, and kind of colour 7 with duration 0 prints "III FDF" without milliseconds.
    for (const Reiz& r : {Reiz{10, 0, 0.2f, "   Prog: 30-2  Stim: ZIDEVA"},
                          {13, 0, 0.2f, "  Stim: FLICKER III"},
                          {0, 0, 0.2f, "30-2 white (200ms)"},
                          {3, 7, 0.0f, "  Stim: III FDF"},
                          {12, 0, 0.2f, "   Prog: 30-2"}}) {
        u.Parameter.stimulusSize = static_cast<int16_t>(r.groesse);
        u.Parameter.stimulusColour = r.farbe;
        u.Parameter.stimulusDuration = r.dauer;
        text_program_stimulus_strategy(*rec);
        EXPECT_NE(rec->TextAusgabe()->Text.find(std::string(r.zeile1) + "   Strat: "), std::string::npos)
            << r.groesse << "\n"
            << rec->TextAusgabe()->Text;
    }

    u.Kennung.age = 2.0f;
    u.Patient.diagnosis.clear();
    text_exam_header(*rec, 0);
    EXPECT_NE(rec->TextAusgabe()->Text.find("<32988>\t:\t<32989> ???\n"), std::string::npos);
    u.Kennung.age = 45.0f;
    text_exam_header(*rec, 0);
    EXPECT_NE(rec->TextAusgabe()->Text.find("<32988>\t:\t<32989>  45\n"), std::string::npos);
    // With blindSpotX at 100 and no diagnosis the expected table keeps a row of bare tabs and an
    // empty value after "Fixation Monitor:", so the columns stay in place.
    u.Ergebnis.blindSpotX = 100;
    text_exam_header_table(*rec);
    EXPECT_NE(rec->TextAusgabe()->Text.find("\n\t\t\t\t\t\nFixation Monitor:\t\t"), std::string::npos);
}

TEST_F(TextOutputTest, TestDurationsShowMinutesAndSeconds)
{
    struct Fall {
        int h, m, s;
        const char* text;
    };
    // Hours are folded into the minutes: 1 h 5 min gives 60 + 5 = 65. 59:59 is the last value
    // before that step, and 1:02:03 shows that the seconds keep two digits.
    for (const Fall& f :
         {Fall{0, 7, 45, "07:45"}, {0, 59, 59, "59:59"}, {1, 5, 32, "65:32"}, {1, 2, 3, "62:03"}})
        EXPECT_EQ(TestdauerText(f.h, f.m, f.s), f.text);
}

TEST_F(TextOutputTest, ReliabilityForms)
{
    Labels();
    auto rec = Referenz();
    // The percentages are rounded to whole numbers: 3 of 12 is 25, 0 of 15 is 0, and 1 of 14 is
    // 7.14 and prints as 7. The plain number form on the next call wins over the percent form when
    // both are asked for.
    EXPECT_EQ(text_reliability(*rec, 0, " / ", 0, 1), "MALFIX 25% / FPOS 0% / FNEG 7%");
    EXPECT_EQ(text_reliability(*rec, 0, ";", 1, 1), "25;0;7");
    // A total of 0 allows no division and has to show as missing. With a total of 100 the count
    // already equals the percentage, so the header prints "12%" without the fraction.
    Fang(rec->Untersuchung()->Ergebnis.falsePositives, 0, 0);
    Fang(rec->Untersuchung()->Ergebnis.falseNegatives, 12, 100);
    EXPECT_EQ(text_reliability(*rec, 1, "   ", 0, 0),
              "   <32985> 25% (3/12)      <32986> -      <32987> 12%");
    // With an empty separator the three numbers run together: 25, then -9999 for the missing
    // value, then 12.
    EXPECT_EQ(text_reliability(*rec, 0, "", 1, 0), "25-999912");
}

TEST_F(TextOutputTest, TrendBlockRatesSuffixesAndSummary)
{
    Labels();
    auto rec = Referenz();
    IndexTrends t{};
    t[12] = {-2.0f, -4.0f, 0, 0, -92.0f};
    t[13] = {2.0f, 2.004f, 0, 0, 50.0f};
    t[15] = {1.0f, 2.2f, 0, 0, 99.9f};
    t[19] = {-9999.0f, 0.0f, 0, 0, 50.0f};
    String_class z;
    // The rate is end minus start over the years: MD goes from -2.0 to -4.0 in 4 years, -0.5 a
    // year, and reversal makes it +0.5. CPSD gains 1.2, which is 0.3 a year. The suffix goes by
    // the size of the significance without its sign, so -92 gives p>90% and 99.9 gives p>95%.
    text_indices_significance(*rec, t, 0, 1, z, 4.0, 1);
    EXPECT_EQ(rec->TextAusgabe()->Text,
              "MD+\t:\t+0.5 dB/<580> (p>90%)\nPSD\t:\t0.0 dB/<580>\nCPSD\t:\t+0.3 dB/<580> "
              "(p>95%)\nFD\t:\t--\nN\t:\t 74");
    // PSD moves by 0.004, which prints as 0.0, so its significance is cleared in the caller's
    // trends and no suffix follows the rate.
    EXPECT_EQ(t[13].Signifikanz, 0.0f);
    EXPECT_EQ(z, "MD +0.5 dB/<580> (p>90%)");

    // With the last argument 0 the screen form adds a line with the total change and both end
    // values, reversed like the rate: -2.0 and -4.0 appear as 2.0 and 4.0.
    text_indices_significance(*rec, t, 0, 1, z, 4.0, 0);
    EXPECT_NE(rec->TextAusgabe()->Text.find("\n\t\t   Total change +2.0 dB  Start 2.0 dB  >> End 4.0 dB\n\n"),
              std::string::npos)
        << rec->TextAusgabe()->Text;

    // With the start of MD missing, the summary carries FD instead. From -10 to -12 in 4 years is
    // -0.5 a year, and a significance of 50 reads "n.s.".
    t[12].Start = -9999.0f;
    t[19] = {-10.0f, -12.0f, 0, 0, -50.0f};
    text_indices_significance(*rec, t, 0, 0, z, 4.0, 1);
    EXPECT_EQ(z, "   FD -0.5 %/<580> (n.s.)");

    // Two exams at the same age: no rate, never "inf" or "nan"
    t[12] = {-2.0f, -4.0f, 0, 0, -92.0f};
    text_indices_significance(*rec, t, 0, 0, z, 0.0, 1);
    EXPECT_EQ(rec->TextAusgabe()->Text.find("inf"), std::string::npos);
    EXPECT_EQ(rec->TextAusgabe()->Text.find("nan"), std::string::npos);
    // Just the rate is missing; the significance does not depend on the span of years and keeps
    // its suffix.
    EXPECT_EQ(rec->TextAusgabe()->Text.substr(0, 18), "MD\t:\t-- (p>90%)\nPS");

    // The second argument reverses the signs, so 3.24 prints as -3.2 and zero as -0.0. Each value
    // is followed by the separator, the last one included, which is why counting semicolons below
    // counts regions.
    text_region_values(*rec, 1, ";");
    EXPECT_EQ(rec->TextAusgabe()->Text, "-3.2;1.0;-0.0;");
    *rec->RegionAnzahl() = 0;
    text_region_values(*rec, 0, ";");
    EXPECT_EQ(rec->TextAusgabe()->Text, "");
    *rec->RegionAnzahl() = 120;  // bounded by the 40 regions
    text_region_values(*rec, 0, ";");
    EXPECT_EQ(std::count(rec->TextAusgabe()->Text.begin(), rec->TextAusgabe()->Text.end(), ';'), 40);
}

TEST_F(TextOutputTest, CommentaryPinnedCases)
{
    Labels();
    auto rec = Referenz();
    IndexTrends t{};
    t[12] = {-2.0f, -2.04f, 0, 0, -50.0f};
    t[19] = {-10.0f, -30.0f, 0, 0, -95.0f};
    // MD moves by 0.04 in 4 years, 0.01 a year, and is reported as <34002> without a number. FD
    // falls from -10 to -30, 5.0 a year. The projection takes the remaining 70 down to -100 at
    // that rate, 70 / 5 = 14 years.
    text_intellitext(*rec, t, 0, 0, 4.0, 6, 1, 0, 0);
    EXPECT_EQ(rec->TextAusgabe()->Text,
              "INTELLITEXT\n<34001 4.0>.\n<34016 5 6>. \n\n<34018> <34002>\n\n<34019> <34005 5.0 % <34006>>. "
              "<34007> <34010> (p>95%). <34015> -100% <34017 14>. ");

    struct Spanne {
        double jahre;
        const char* text;
    };
    // A short span keeps one decimal and a longer one is rounded to whole years, so 3.46 gives 3.5
    // and 7.4 gives 7.
    for (const Spanne& s : {Spanne{3.46, "<34001 3.5>"}, {7.4, "<34001 7>"}}) {
        text_intellitext(*rec, t, 0, 0, s.jahre, 6, 1, 0, 0);
        EXPECT_NE(rec->TextAusgabe()->Text.find(s.text), std::string::npos) << s.jahre;
    }
    // Over 0.4 years the text gives the total change of 1.2 dB with <34003>; a rate would have
    // been 3.0 a year.
    t[12] = {-2.0f, -3.2f, 0, 0, 50.0f};
    text_intellitext(*rec, t, 0, 0, 0.4, 6, 1, 2, 0);
    EXPECT_NE(
        rec->TextAusgabe()->Text.find("<34020 2>.\n\n<34018> <34005 1.2 dB <34003>>. <34007> <34008>. "),
        std::string::npos)
        << rec->TextAusgabe()->Text;

    // Exams at the same age: the change in total, no projection
    text_intellitext(*rec, t, 0, 0, 0.0, 6, 1, 0, 0);
    const std::string gleich = rec->TextAusgabe()->Text;
    EXPECT_NE(gleich.find("<34019> <34005 20.0 % <34003>>. "), std::string::npos) << gleich;
    EXPECT_EQ(gleich.find("<34015>"), std::string::npos);
    EXPECT_EQ(gleich.find("inf"), std::string::npos);

    *rec->GueltigFlag() = 0;
    text_intellitext(*rec, t, 0, 0, 4.0, 6, 1, 0, 0);
    // Appends to the "--" that text_intellitext left for the invalid record, and omits the
    // percentages but not the closing sentence.
    text_trend_point_summary(*rec, 3, 12, 60, 0);
    EXPECT_EQ(rec->TextAusgabe()->Text, "--\n\n\n\n<34021>. <34014>.\n");
    *rec->GueltigFlag() = 1;
    // Cleared first, as the summary keeps the text that is already there. Of 3 points, 2 make 67 %
    // and 1 makes 33 %.
    rec->TextAusgabe()->Text.clear();
    text_trend_point_summary(*rec, 1, 2, 3, 0);
    EXPECT_EQ(rec->TextAusgabe()->Text, "\n\n<34011> 67 <34012>. 33 <34013>.\n\n<34021>. <34014>.\n");
}

TEST_F(TextOutputTest, TrendExamListGroupsAndCuts)
{
    ProgrammDatumsformat = 1031;
    struct Fall {
        int exams;
        int16_t stopp1;
        size_t laenge;  // longest name part
        bool zeiten;
    };
    // The more exams, the narrower the columns: up to 50 characters of the name with 5 exams, 33
    // with 7 and 17 from 13 on, where the time of day is dropped too. The full name has 56
    // characters, so even the widest column cuts it.
    for (const Fall& f : {Fall{0, 0, 0, false},
                          {5, 0, 50, true},
                          {7, 50, 33, true},
                          {13, 25, 17, false},
                          {30, 25, 17, false}}) {
        std::vector<std::unique_ptr<GFBerechnung_klasse>> serie;
        Table_class tabelle;
        for (int i = 0; i < f.exams; ++i) {
            serie.push_back(Referenz());
            GFUntersuchungsTeil_klasse& k = serie.back()->Untersuchung()->Kennung;
            k.program.Text = "A very long program name that goes on and on and on";
            Datum(k.examDate, 1 + i % 28, 1, 2000 + i);
            void* v = serie.back().get();
            tabelle.Add(1000 - i, v);  // stored in reverse: listed by ascending key
        }
        auto rec = Referenz();
        text_trend_exam_list(tabelle, *rec);
        const std::string& text = rec->TextAusgabe()->Text;
        // Line feeds and tabs do not depend on the number of exams, so unused places are filled
        // with empty cells. Six lines with four tabs each make the 24.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << f.exams;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 24) << f.exams;
        EXPECT_EQ(rec->TextAusgabe()->Tabstopps[1], f.stopp1) << f.exams;
        EXPECT_EQ(text.find("(14:32)") != std::string::npos, f.zeiten) << f.exams;
        if (f.exams > 0) {
            // key 1000 - (exams - 1) comes first: the last exam made
            char erste[32];
            // With 30 exams the last one has index 29, so day 1 + 29 % 28 = 2 and year 29, and the
            // text has to begin with "1) 02.01.29  ".
            std::snprintf(erste, sizeof erste, "1) %02d.01.%02d  ", 1 + (f.exams - 1) % 28,
                          (f.exams - 1) % 100);
            // Searching backwards from position 0 tests just the start of the text.
            EXPECT_EQ(text.rfind(erste, 0), 0u) << text;
            const std::string name =
                std::string("HFA2 A very long program name that goes on and on and on").substr(0, f.laenge);
            EXPECT_NE(text.find(name + "\t"), std::string::npos) << text;
        }
        // The list ends after 24 entries. As the lowest keys come first, the exams left out are
        // the six made first.
        if (f.exams == 30) {
            EXPECT_EQ(text.find("25) "), std::string::npos);
        }
    }
}

TEST_F(TextOutputTest, PageFurnitureAndLegend)
{
    Labels();
    GFBerechnung_klasse rec;
    text_page_header(rec, "");
    EXPECT_EQ(rec.TextAusgabe()->Text, "Velmorin  \n");
    // A line feed inside the title is passed through unchanged, and an empty title leaves the
    // first line alone.
    text_page_header(rec, "a\nb");
    EXPECT_EQ(rec.TextAusgabe()->Text, "Velmorin  \na\nb");
    text_probability_legend(rec);
    EXPECT_EQ(*rec.BerechnetFlag(), 1);
    EXPECT_EQ(rec.TextAusgabe()->Text, "<550>");
    // Set to 0 by hand because the legend before it turns tabs on; the footer must leave the
    // setting as it finds it.
    rec.TextAusgabe()->Tabulatoren = 0;
    text_footer_maker(rec);
    EXPECT_EQ(rec.TextAusgabe()->Tabulatoren, 0);
}
}  // namespace
