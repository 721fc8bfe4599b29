// The trend selection: the exams of one raster column that can share a time axis with an
// anchor exam, and the program classes that decide which programs are comparable.
#include <algorithm>

#include "core/Datum.h"
#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/System.h"
#include "core/Zeit.h"
#include "displays/manager/DisplayManager.h"
#include "platform/FileSystem.h"
#include "ui/MessageDialog.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "DispMgr";
constexpr const char* kFunktion = "TrendSelektionAufbauen";
constexpr int kTextSchlechteAuswahl = 55068;  // text id
constexpr int kTextKeinTrend = 55069;         // text id
// Tested by Trendfaehig and again by TrendFehlschlag, which names the reason for a refusal.
constexpr int kSchwellenStrategie = 3;

// What the trend reads of an exam.
struct TrendDaten {
    int16_t auge = 0;
    String_class name;
    int typ = 0;
    int programm = 0;
    int strategie = 0;
    int reiz = 0;
    // -1 stands for the instrument's standard target, see Lesen.
    int fixation = 0;
    int punkte = 0;
};

TrendDaten Lesen(const GFRohBlock& b)
{
    const uint8_t* d = b.data();
    TrendDaten t;
    t.auge = rohblock::LiesI16(d, rohblock::kEye);
    t.name = rohblock::LiesText(d, rohblock::kPatientName, rohblock::kPatientNameWidth);
    // Reduced to upper case letters and digits, so that punctuation or case does not turn one
    // patient into two.
    t.name.KeepLettersDigits();
    t.name.ToUpperAscii();
    t.typ = rohblock::LiesI16(d, rohblock::kInstrumentType);
    t.programm = rohblock::LiesI16(d, rohblock::kProgramCode);
    t.strategie = rohblock::LiesI16(d, rohblock::kStrategyKind);
    t.reiz = rohblock::LiesI16(d, rohblock::kStimulusSize);
    // The fixation target (the stimulus kind field), 14 read as 15; the instrument's standard
    // target reads as -1.
    int fixation = rohblock::LiesI16(d, rohblock::kStimulusColour);
    // Folded before the comparison with the standard target, so 14 also counts as standard where
    // the standard is 15.
    if (fixation == 14)
        fixation = 15;
    // With -1 for the standard, exams from instruments whose standard codes differ still compare
    // as equal in TrendSelektionAufbauen.
    t.fixation = fixation == StandardStimulusFarbe(t.typ) ? -1 : fixation;
    t.punkte = rohblock::LiesI16(d, rohblock::kPointCount);
    return t;
}

// Both conditions apply to the anchor as well as to each exam considered for its series.
bool Trendfaehig(const TrendDaten& t)
{
    return t.punkte > 0 && t.strategie == kSchwellenStrategie;
}

// The anchor as the poor-selection notice names it: date  (hh:mm)  eye  Prog: area <marker>.
String_class AnkerBeschreibung(const GFRohBlock& b, int datumsFormat)
{
    const uint8_t* d = b.data();
    const rohblock::DatumFelder f = rohblock::LiesDatum(d, rohblock::kExamDate);
    Datum_klasse datum;
    datum.Jahr(f.jahr);
    datum.Monat(f.monat);
    datum.Tag(f.tag);
    datum.KurzesJahrSetzen(f.kurzesJahr);
    Zeit_klasse zeit;
    zeit.Stunde(rohblock::LiesI16(d, rohblock::kExamTime + rohblock::kTimeHour));
    zeit.Minute(rohblock::LiesI16(d, rohblock::kExamTime + rohblock::kTimeMinute));
    String_class auge;
    switch (rohblock::LiesI16(d, rohblock::kEye)) {
        case rohblock::kEyeRight:
            auge.SetEyeText(2, -1, 0, 0);
            break;
        case rohblock::kEyeLeft:
            auge.SetEyeText(1, -1, 0, 0);
            break;
        case rohblock::kEyeBoth:
            auge.SetEyeText(3, -1, 0, 0);
            break;
        default:
            auge = "??";
            break;
    }
    const int typ = rohblock::LiesI16(d, rohblock::kInstrumentType);
    const int programm = rohblock::LiesI16(d, rohblock::kProgramCode);
    const int16_t punkte = rohblock::LiesI16(d, rohblock::kPointCount);
    String_class bereich =
        ProgrammAnzeigeName(rohblock::LiesText(d, rohblock::kProgramName, rohblock::kProgramNameWidth), typ,
                            static_cast<uint8_t>(programm), punkte);
    bereich.Trim();
    int art = rohblock::LiesI16(d, rohblock::kStimulusColour);
    // The same folding as in Lesen, but the standard target is not replaced by -1, because the
    // marker function receives the actual code.
    if (art == 14)
        art = 15;
    String_class marker = String_class::NonStandardStimulusMarker(
        typ, static_cast<int8_t>(rohblock::LiesI16(d, rohblock::kStimulusSize)), art);
    marker.Trim();
    String_class text = datum.AlsText(datumsFormat, 4, 0, 0, 1);
    text += "  (" + zeit.AlsText(0, ":") + ")  " + auge + "  Prog: " + bereich;
    // The separating blank is added only together with a marker, so the text does not end in a
    // blank.
    if (!marker.empty())
        text += " " + marker;
    return text;
}

}  // namespace

// Maps program p of instrument type t to a class number; equal classes mean comparable programs.
// Values such as 12, 31, 32, 41 and 42 are shared between instrument families: program 24 of
// family 0 and program 33 of family 1 both give 31. A program without an entry gets its family's
// offset plus p and so matches inside its own number range. 0 means no class.
int16_t DisplayManager_klasse::ProgrammKlasse(int p, int t)
{
    const auto klasse = [](int wert) { return static_cast<int16_t>(wert); };
    switch (GeraeteFamilie(t)) {
        // Families 0 and 7 use one table, so equal program numbers are comparable between them.
        case 0:
        case 7:
            switch (p) {
                case 0:
                    return 0;
                case 1:
                case 24:
                    return 31;
                case 2:
                case 25:
                    return 32;
                case 3:
                    return 41;
                case 4:
                    return 42;
                case 10:
                    return 12;
                default:
                    // For p below 256, which ProgrammeVergleichbar ensures, offsets 1000 apart
                    // cannot overlap, and the largest value, 10255, still fits into int16_t.
                    return klasse(2000 + p);
            }
        case 1:
            switch (p) {
                case 0:
                    return 0;
                case 31:
                case 32:
                case 41:
                case 42:
                case 84:
                case 161:
                    // These numbers serve as class numbers themselves; other families map onto
                    // them, as family 8 does with program 39 to 161 and 41 to 84.
                    return klasse(p);
                case 33:
                    return 31;
                case 34:
                case 36:
                case 38:
                    return 32;
                case 43:
                    return 41;
                case 44:
                    return 42;
                case 192:
                    return 12;
                default:
                    return klasse(1000 + p);
            }
        case 2:
            switch (p) {
                case 0:
                    return 0;
                case 1:
                case 11:
                case 12:
                case 13:
                case 14:
                case 17:
                case 18:
                    return 3001;
                case 2:
                case 15:
                case 16:
                    return 3002;
                case 47:
                    return 12;
                case 65:
                    // The class of programs 0 and 1 of family 3, which makes this program
                    // comparable with them.
                    return 5001;
                case 222:
                case 250:
                case 251:
                    return 32;
                default:
                    return klasse(3000 + p);
            }
        case 3:
            // Program 0 counts as program 1 in families 3 and 4, whereas the other families give
            // it class 0.
            return p == 0 || p == 1 ? 5001 : klasse(5000 + p);
        case 4:
            return p == 0 || p == 1 ? 6001 : klasse(6000 + p);
        case 5:
            switch (p) {
                case 0:
                    return 0;
                case 2:
                case 3:
                case 5:
                    return 32;
                case 6:
                    return 12;
                default:
                    return klasse(4000 + p);
            }
        case 6:
            // No table of its own: every program its own class.
            return p == 0 ? 0 : klasse(9000 + p);
        case 8:
            switch (p) {
                case 0:
                    return 0;
                case 1:
                case 2:
                case 4:
                case 6:
                case 14:
                case 15:
                case 200:
                    return 7001;
                case 16:
                case 18:
                case 22:
                case 23:
                case 55:
                case 56:
                case 72:
                    return 32;
                case 20:
                    return 12;
                case 39:
                    return 161;
                case 41:
                    return 84;
                case 48:
                    return 42;
                case 60:
                    // Joins program 60 with program 58, which reaches 7058 through the default
                    // branch; 71 joins 70 in the same way below.
                    return 7058;
                case 71:
                    return 7070;
                default:
                    return klasse(7000 + p);
            }
        case 9:
            switch (p) {
                case 0:
                    return 0;
                case 1:
                case 100:
                case 102:
                case 106:
                    return 32;
                case 101:
                    return 12;
                case 103:
                    return 42;
                default:
                    return klasse(8000 + p);
            }
        default:
            // Family 10 likewise.
            return p == 0 ? 0 : klasse(10000 + p);
    }
}

// Symmetric in its two programs. Class 0 matches nothing, not even another 0.
int DisplayManager_klasse::ProgrammeVergleichbar(int p1, int p2, int t1, int t2)
{
    // The unsigned cast turns negative numbers into large ones, so this one comparison rejects
    // both ends of the range.
    if (static_cast<uint16_t>(p1) >= 256 || static_cast<uint16_t>(p2) >= 256)
        return 0;
    const int16_t k1 = ProgrammKlasse(static_cast<uint16_t>(p1), t1);
    const int16_t k2 = ProgrammKlasse(static_cast<uint16_t>(p2), t2);
    return k1 != 0 && k1 == k2 ? 1 : 0;
}

// Common exit for a failed trend: calls the hide callback if one is set, then shows the warning.
// With an anchor, its data are read again to name the reason.
void DisplayManager_klasse::TrendFehlschlag(const GFRohBlock* anker)
{
    if (versteckenNachId_)
        versteckenNachId_(kTrend);
    String_class grund;
    if (anker) {
        const TrendDaten a = Lesen(*anker);
        // Later tests overwrite earlier ones, so missing data outranks a wrong strategy, and that
        // outranks program number 0.
        if (a.programm == 0)
            grund = "Program Number is 0";
        if (a.strategie != kSchwellenStrategie)
            grund = "No Threshold Strategy";
        if (a.punkte <= 0)
            grund = "Examination contains no data";
    }
    MessageDialog_class::Warning(kTextKeinTrend, "\n\n(" + grund + ")", 0, "", 0, 0);
}

// Walks the anchor's raster column from top to bottom, hence in date order, and collects the exams
// that fit the anchor. Failures return 0 after TrendFehlschlag; success returns 1 with block_ and
// the titles built, even if notices were shown.
int DisplayManager_klasse::TrendSelektionAufbauen(Table_class& zellen)
{
    BlockFreigeben();
    if (anzahl_ == 0 || zellenAnzahl_ == 0) {
        Velmorin_klasse::FehlerMelden(-4, kFunktion, kQuelle, 1714);
        TrendFehlschlag(nullptr);
        return 0;
    }
    int k = 0;
    if (!ZelleAusTabelle(zellen, k)) {
        Velmorin_klasse::FehlerMelden(-3, kFunktion, kQuelle, 1721);
        TrendFehlschlag(nullptr);
        return 0;
    }
    const GFRohBlock* ankerBlock = Zelle(k);
    if (!ankerBlock) {
        Velmorin_klasse::FehlerMelden(-1, kFunktion, kQuelle, 1739);
        TrendFehlschlag(nullptr);
        return 0;
    }
    const TrendDaten a = Lesen(*ankerBlock);
    // Program number 0 ends the attempt except for instrument type 19, where the anchor may go on
    // without a program.
    if (!Trendfaehig(a) || (a.programm == 0 && a.typ != 19)) {
        TrendFehlschlag(ankerBlock);
        return 0;
    }
    const String_class beschreibung = AnkerBeschreibung(*ankerBlock, DatumsFormat());
    // 0 for the left column, 1 for the right; stepping by 2 from here stays in that column.
    const int paritaet = k % 2;

    // Counts the column's exams with the anchor's eye, the most that can be accepted. The eye must
    // be tested because the left column also holds exams of both eyes and of none.
    int m = 0;
    for (int c = paritaet; c < zellenAnzahl_; c += 2)
        if (const GFRohBlock* b = Zelle(c); b && rohblock::LiesI16(b->data(), rohblock::kEye) == a.auge)
            ++m;
    // Two slots per exam keep the raster's layout: a right-eye trend fills 1, 3, 5 and leaves the
    // even slots null. With m = 3 the last index used is 5, inside the size of 6.
    block_.assign(static_cast<std::size_t>(2 * m), nullptr);
    blockGebaut_ = true;

    // For these anchor types stimulus sizes 3 and 5 count as the same; for other types the sizes
    // must be equal.
    const bool groessen35 = a.typ == 0 || a.typ == 13 || a.typ == 33;
    int j = paritaet;
    int kandidaten = 0;
    int angenommen = 0;
    bool anderePatienten = false;
    GFRohBlock* vorige = nullptr;
    for (int c = paritaet; c < zellenAnzahl_; c += 2) {
        GFRohBlock* b = Zelle(c);
        if (!b)
            continue;
        // An exam that repeats the one before it in the column is left out, so it neither appears
        // twice nor counts as a candidate.
        bool gleich = false;
        if (vorige) {
            GFRohdaten_klasse ea(*vorige);
            GFRohdaten_klasse eb(*b);
            gleich = ea.GleicheUntersuchung(eb) != 0;
        }
        if (!gleich) {
            const TrendDaten e = Lesen(*b);
            if (Trendfaehig(e) && e.auge == a.auge) {
                if (e.name != a.name) {
                    // Another patient's exam raises the warning below but stays out of kandidaten,
                    // so it does not lower the acceptance ratio.
                    anderePatienten = true;
                } else {
                    ++kandidaten;
                    const bool reizGleich = e.reiz == a.reiz || (groessen35 && (e.reiz == 3 || e.reiz == 5) &&
                                                                 (a.reiz == 3 || a.reiz == 5));
                    // The anchor is exempt from the comparison, since its program may have class 0
                    // and would then not even match itself. Other exams need a comparable program,
                    // a matching stimulus size and the same fixation target.
                    const bool ausgeschlossen =
                        c != k && (!ProgrammeVergleichbar(e.programm, a.programm, e.typ, a.typ) ||
                                   !reizGleich || e.fixation != a.fixation);
                    if (!ausgeschlossen && j < static_cast<int>(block_.size())) {
                        ++angenommen;
                        block_[static_cast<std::size_t>(j)] = b;
                        // Advances only on acceptance, so the accepted exams stand without gaps in
                        // their column of the block.
                        j += 2;
                    }
                }
            }
        }
        // Set for rejected exams too: the duplicate test looks at the previous filled cell, not at
        // the last accepted exam.
        vorige = b;
    }
    ContainerTitelErstellen(block_);
    // Leaving here also protects the division below: once one exam is accepted, kandidaten is at
    // least 1.
    if (angenommen == 0) {
        TrendFehlschlag(ankerBlock);
        return 0;
    }
    if (anderePatienten)
        MessageDialog_class::Warning(
            0, "Different patients in the series - Trend selects only matching patients !", 0, "", 0, 0);
    const String_class marke = System_klasse::DokumenteVerzeichnis() + kTrendWarnungDatei;
    // 6 of 10 accepted gives 0.6 and shows the notice, 7 of 10 does not. An existing marker file
    // suppresses it until Initialisieren removes the file.
    if (static_cast<double>(angenommen) / kandidaten < 0.7 && !platform::Exists(marke)) {
        String_class text;
        text.LoadText(kTextSchlechteAuswahl);
        // %1 receives the candidates, %2 the accepted exams and %3 the description of the anchor.
        text.Replace("%1", String_class(kandidaten), 1, 1);
        text.Replace("%2", String_class(angenommen), 1, 1);
        text.Replace("%3", beschreibung, 1, 1);
        MessageDialog_class::Information(0, text, 0, "", 0, 0);
        // Only the file's existence is tested above; its content plays no part.
        System_klasse::TextDateiSchreiben(marke, "poor selection");
    }
    return 1;
}
