// The series raster, the selection builders of the series, single and OD/OS displays, and the
// container titles.
#include <algorithm>
#include <cstdlib>

#include "core/Datum.h"
#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/System.h"
#include "displays/manager/DisplayManager.h"
#include "platform/FileSystem.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "DispMgr";
// Indexed by the loop counter in ContainerTitelErstellen, so the order must match the values of
// kSerieTitel and the other title constants tested there.
constexpr int kTitelTexte[] = {150, 151, 152, 153};  // text ids
constexpr int kTextLinks = 543;                      // text id
constexpr int kTextRechts = 544;                     // text id
constexpr int kTextVerschiedenePatienten = 32841;    // text id
constexpr int kTextDuplikate = 40139;                // text id
constexpr int kTextKeineAuswahl = 55002;             // text id
constexpr int kTextZweiTage = 55070;                 // text id

// One exam of the raster sort.
struct RasterEintrag {
    // Key of the exam in auswahl_; the block is looked up through it again when its cell is
    // filled.
    int32_t schluessel = 0;
    // Packed by GepackteZeit and compared only when two dates are equal.
    uint32_t zeit = 0;
    uint32_t datum = 0;
};

// Year, month and day go from the high to the low bits, so comparing two results as numbers
// compares the dates. 2 March 2021 becomes 0x07E50302. The masks keep an odd month or day value
// from spilling into its neighbour.
uint32_t GepacktesDatum(const GFRohBlock& b)
{
    const rohblock::DatumFelder d = rohblock::LiesDatum(b.data(), rohblock::kExamDate);
    return (static_cast<uint32_t>(static_cast<uint16_t>(d.jahr)) << 16) |
           (static_cast<uint32_t>(d.monat & 0xFF) << 8) | static_cast<uint32_t>(d.tag & 0xFF);
}

// Same idea as GepacktesDatum with the hour on top; the lowest byte stays 0. 14:05:30 becomes
// 0x0E051E00.
uint32_t GepackteZeit(const GFRohBlock& b)
{
    const auto teil = [&](int versatz) {
        return static_cast<uint32_t>(rohblock::LiesI16(b.data(), rohblock::kExamTime + versatz) & 0xFF);
    };
    return (teil(rohblock::kTimeHour) << 24) | (teil(rohblock::kTimeMinute) << 16) |
           (teil(rohblock::kTimeSecond) << 8);
}

// Accepts null and returns 0 for it, which lets RechtsLinksSelektionAufbauen test both halves of a
// pair before it knows whether they exist.
int16_t Auge(const GFRohBlock* b)
{
    return b ? rohblock::LiesI16(b->data(), rohblock::kEye) : 0;
}

// Unlike Auge, this needs a block: null must be ruled out by the caller.
String_class Name(const GFRohBlock* b)
{
    return rohblock::LiesText(b->data(), rohblock::kPatientName, rohblock::kPatientNameWidth);
}

// The patient name as the OD/OS pair compares it: letters and digits, upper case.
String_class NamensSchluessel(const GFRohBlock* b)
{
    // Spelling differences in punctuation, blanks and case vanish: "Meyer, Anna" and "MEYER ANNA"
    // both give MEYERANNA.
    String_class name = Name(b);
    name.KeepLettersDigits();
    name.ToUpperAscii();
    return name;
}

// Both blocks are dereferenced, so callers check for null first.
bool GleicheUntersuchung(const GFRohBlock* a, const GFRohBlock* b)
{
    GFRohdaten_klasse ea(*a);
    GFRohdaten_klasse eb(*b);
    return ea.GleicheUntersuchung(eb) != 0;
}

bool GleicherPatient(const GFRohBlock* a, const GFRohBlock* b)
{
    GFRohdaten_klasse ea(*a);
    GFRohdaten_klasse eb(*b);
    return ea.GleicherPatient(eb) != 0;
}

// Date decides before time. A result of 0 leaves the order to stable_sort, which keeps such exams
// in the order the selection table delivered them.
int RasterEintragVergleichen(const RasterEintrag& a, const RasterEintrag& b)
{
    if (a.datum != b.datum)
        return a.datum < b.datum ? -1 : 1;
    if (a.zeit != b.zeit)
        return a.zeit < b.zeit ? -1 : 1;
    return 0;
}

String_class GrossText(int id)
{
    String_class text;
    text.LoadText(id);
    text.ToUpper(0);
    return text;
}

// Supplies the short eye letter for the titles from the localized eye text.
String_class ErstesZeichen(int id)
{
    String_class text;
    text.LoadText(id);
    return String_class(text.substr(0, 1));
}

}  // namespace

// The options record may be null; the orientation is then 2 and DatumsFormat falls back to the
// program-wide format.
DisplayManager_klasse::DisplayManager_klasse(const OptionsRecord* optionen) : optionen_(optionen)
{
    richtung_ = optionen ? optionen->SeriesOrientation() : 2;
}

DisplayManager_klasse::~DisplayManager_klasse()
{
    // The displays are closed while the selection is still in place.
    AlleDisplaysSchliessen();
    AuswahlLeeren();
}

int DisplayManager_klasse::DatumsFormat() const
{
    return optionen_ ? optionen_->DateFormatCode() : ProgrammDatumsformat;
}

// raster_ and block_ keep pointers to the same exams and are not touched here, so whoever replaces
// the selection must reset them too, as Initialisieren does.
void DisplayManager_klasse::AuswahlLeeren()
{
    auswahl_.RemoveAll();
    anzahl_ = 0;
}

// The vector holds plain pointers, so clearing it releases no exam. The selection builders call
// this first, so an early failure leaves no block from the previous display.
void DisplayManager_klasse::BlockFreigeben()
{
    block_.clear();
    blockGebaut_ = false;
}

// Returns null both for an empty cell and for an index outside the raster. The pair search relies
// on this when it probes neighbouring rows beyond either end.
GFRohBlock* DisplayManager_klasse::Zelle(int index) const
{
    if (index < 0 || index >= zellenAnzahl_ || index >= static_cast<int>(raster_.size()))
        return nullptr;
    return raster_[static_cast<std::size_t>(index)];
}

// Takes the first entry the table delivers and ignores its key. With an empty table the result is
// false and zelle keeps its value.
bool DisplayManager_klasse::ZelleAusTabelle(Table_class& zellen, int& zelle)
{
    Table_class::Pos pos = zellen.GetStartPosition();
    if (!pos)
        return false;
    int32_t schluessel = 0;
    void* wert = nullptr;
    zellen.GetNextAssoc(pos, schluessel, wert);
    // The table stores the cell number itself in the pointer value; it is not an address and must
    // not be dereferenced.
    zelle = static_cast<int>(reinterpret_cast<intptr_t>(wert));
    return true;
}

// auswahl[0] holds the number of exams and auswahl[1] to auswahl[n] hold block pointers stored as
// integers. A null array is reported before anything is cleared, so the earlier selection survives
// that call.
int DisplayManager_klasse::Initialisieren(const intptr_t* auswahl, int32_t* ersetzen)
{
    if (!auswahl) {
        Velmorin_klasse::MeldungAnzeigen(kTextKeineAuswahl, "", "", "", "", 0);
        return 0;
    }
    AuswahlLeeren();
    raster_.clear();
    zellenAnzahl_ = 0;
    BlockFreigeben();
    // A negative count is treated as 0, which keeps the loop and the raster size below valid.
    const int n = static_cast<int>(std::max<intptr_t>(auswahl[0], 0));
    for (int i = 1; i <= n; ++i) {
        void* block = reinterpret_cast<void*>(auswahl[i]);
        if (!block)
            Velmorin_klasse::FehlerMelden(-2, "Initialisieren", kQuelle, 219);
        // A null block is reported but still entered, so anzahl_ counts it while the raster sort
        // passes over it.
        auswahl_.Add(i, block);
    }
    anzahl_ = n;
    // Each exam opens at most one row of two cells, so 2 * n is enough even if no two exams share
    // a row. The cells must exist before the sort, which writes only inside this size.
    raster_.assign(static_cast<std::size_t>(2 * n), nullptr);
    zellenAnzahl_ = GFRohdatenInSerieRasterSortieren();
    // ersetzen is a request flag: a nonzero value triggers the placement once the raster is
    // filled, and the flag is then reset for the caller.
    if (ersetzen && *ersetzen)
        ContainerPlatzieren();
    if (ersetzen)
        *ersetzen = 0;
    int fehler = 0;
    // Removing the marker file lets TrendSelektionAufbauen show its poor-selection notice again
    // for the new selection.
    platform::RemoveFile(System_klasse::DokumenteVerzeichnis() + kTrendWarnungDatei, fehler);
    return 1;
}

// Splits the exams into a left and a right list, sorts each by date and time, then merges them
// into rows of equal date. Even cells are the left column, odd cells the right. Returns the number
// of cells in use.
int DisplayManager_klasse::GFRohdatenInSerieRasterSortieren()
{
    // Both counts stay at -1 when there is no selection; the series title prints only counts above
    // 0.
    linksAnzahl_ = -1;
    rechtsAnzahl_ = -1;
    if (auswahl_.GetCount() == 0)
        return 0;
    std::vector<RasterEintrag> links;
    std::vector<RasterEintrag> rechts;
    links.reserve(static_cast<std::size_t>(anzahl_));
    rechts.reserve(static_cast<std::size_t>(anzahl_));
    linksAnzahl_ = 0;
    rechtsAnzahl_ = 0;
    Table_class::Pos pos = auswahl_.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        auswahl_.GetNextAssoc(pos, schluessel, wert);
        // An exam the selection could not give has no cell (reported when it was taken).
        const auto* b = static_cast<const GFRohBlock*>(wert);
        if (!b)
            continue;
        const RasterEintrag eintrag{schluessel, GepackteZeit(*b), GepacktesDatum(*b)};
        switch (Auge(b)) {
            case rohblock::kEyeLeft:
            // An exam of both eyes lives in the left column and is included in linksAnzahl_.
            case rohblock::kEyeBoth:
                links.push_back(eintrag);
                break;
            case rohblock::kEyeRight:
                rechts.push_back(eintrag);
                break;
            case rohblock::kEyeNone:
                // An exam without an eye sorts as 1 January 1900, 00:00, which puts it ahead of
                // later dates in the left column. Only the sort entry gets this date; the exam
                // keeps its own.
                links.push_back({schluessel, 0, (1900u << 16) | (1u << 8) | 1u});
                break;
            default:
                // An unknown eye code is reported and gets no cell, nor does it enter either
                // count.
                Velmorin_klasse::FehlerMelden(-1, "GFRohdatenInSerieRasterSortieren", kQuelle, 442);
                break;
        }
    }
    linksAnzahl_ = static_cast<int>(links.size());
    rechtsAnzahl_ = static_cast<int>(rechts.size());
    const auto kleiner = [](const RasterEintrag& a, const RasterEintrag& b) {
        return RasterEintragVergleichen(a, b) < 0;
    };
    std::stable_sort(links.begin(), links.end(), kleiner);
    std::stable_sort(rechts.begin(), rechts.end(), kleiner);

    // Besides filling the cell this writes the cell number into the exam's record number field, so
    // the exam data itself changes with each sort.
    const auto setzen = [&](int zelle, const RasterEintrag& eintrag) {
        auto* b = static_cast<GFRohBlock*>(auswahl_.GetAt(eintrag.schluessel));
        if (zelle >= 0 && zelle < static_cast<int>(raster_.size())) {
            raster_[static_cast<std::size_t>(zelle)] = b;
            if (b)
                rohblock::SchreibI32(b->data(), rohblock::kRecordNumber, zelle);
        }
    };
    std::size_t l = 0;
    std::size_t r = 0;
    int s = 0;
    int korrektur = 0;
    // An upper bound: a round places at least one exam while any are left, and a shared row uses
    // up two, so the last rounds may find nothing to place.
    const std::size_t schritte = links.size() + rechts.size();
    for (std::size_t schritt = 0; schritt < schritte; ++schritt) {
        korrektur = 0;
        const bool a = l < links.size();
        const bool b = r < rechts.size();
        if (a && b) {
            const auto* ea = static_cast<const GFRohBlock*>(auswahl_.GetAt(links[l].schluessel));
            // Only dates are compared here, so a left and a right exam of one day share a row
            // whatever their times. Left on 1 and 3 May with right on 1 and 2 May fill cells 0 and
            // 1, then 3, then 4. An exam of both eyes gets its row to itself, and a right exam of
            // that day moves to the next row.
            if (links[l].datum < rechts[r].datum ||
                (links[l].datum == rechts[r].datum && Auge(ea) == rohblock::kEyeBoth)) {
                setzen(s, links[l++]);
            } else if (rechts[r].datum < links[l].datum) {
                setzen(s + 1, rechts[r++]);
            } else {
                setzen(s, links[l++]);
                setzen(s + 1, rechts[r++]);
            }
            s += 2;
        } else if (a) {
            setzen(s, links[l++]);
            s += 2;
            korrektur = -1;
        } else if (b) {
            setzen(s + 1, rechts[r++]);
            s += 2;
        }
    }
    // A single left exam gives 2 - 1 = 1, as no right cell follows it; a single right exam sits in
    // cell 1 and gives 2.
    return s + korrektur;
}

int DisplayManager_klasse::SerieSelektionAufbauen()
{
    BlockFreigeben();
    if (anzahl_ == 0 || zellenAnzahl_ == 0)
        return 0;
    // The block copies the raster cell by cell, empty cells included, so positions still tell
    // column and row.
    block_.assign(static_cast<std::size_t>(zellenAnzahl_), nullptr);
    for (int i = 0; i < zellenAnzahl_; ++i)
        block_[static_cast<std::size_t>(i)] = Zelle(i);
    blockGebaut_ = true;
    // Every exam against the exam before it in its column.
    bool duplikat = false;
    const GFRohBlock* vorher[2] = {nullptr, nullptr};
    for (int i = 0; i < zellenAnzahl_ && !duplikat; ++i) {
        const GFRohBlock* b = Zelle(i);
        if (!b)
            continue;
        // A reference into vorher, so the assignment at the end of the loop body updates the entry
        // for this column. Empty cells are skipped, and the comparison therefore reaches across
        // gaps.
        const GFRohBlock*& vorige = vorher[i % 2];
        if (vorige && GleicheUntersuchung(vorige, b))
            duplikat = true;
        vorige = b;
    }
    ContainerTitelErstellen(block_);
    if (duplikat)
        MessageKleinerDialog_class::Warning(kTextDuplikate, "", 0, "", 0, 0);
    return 1;
}

int DisplayManager_klasse::EinzelSelektionAufbauenAusListe()
{
    BlockFreigeben();
    if (anzahl_ == 0 || zellenAnzahl_ == 0) {
        Velmorin_klasse::FehlerMelden(-4, "EinzelSelektionAufbauen", kQuelle, 1465);
        return 0;
    }
    // The first row may hold only a right exam; cell 0 is then empty and cell 1 is taken.
    block_ = {Zelle(0) ? Zelle(0) : Zelle(1)};
    blockGebaut_ = true;
    ContainerTitelErstellen(block_);
    return 1;
}

// The caller's table names the cell here, where EinzelSelektionAufbauenAusListe takes the first
// exam of the raster.
int DisplayManager_klasse::EinzelSelektionAufbauen(Table_class& zellen)
{
    BlockFreigeben();
    if (anzahl_ == 0 || zellenAnzahl_ == 0) {
        Velmorin_klasse::FehlerMelden(-4, "EinzelSelektionAufbauen", kQuelle, 1374);
        return 0;
    }
    blockGebaut_ = true;
    int k = 0;
    if (!ZelleAusTabelle(zellen, k)) {
        Velmorin_klasse::FehlerMelden(-2, "EinzelSelektionAufbauen", kQuelle, 1368);
        return 0;
    }
    if (k < 0 || k > zellenAnzahl_)
        return 0;
    block_ = {Zelle(k)};
    ContainerTitelErstellen(block_);
    return 1;
}

// Builds a block of two, left exam first, around the chosen cell. The partner comes from the same
// row or, failing that, from a directly neighbouring row; the chosen exam stays even when the
// partner is rejected.
int DisplayManager_klasse::RechtsLinksSelektionAufbauen(Table_class& zellen)
{
    BlockFreigeben();
    if (anzahl_ == 0 || zellenAnzahl_ == 0) {
        Velmorin_klasse::FehlerMelden(-4, "RechtsLinksSelektionAufbauen", kQuelle, 1647);
        return 0;
    }
    blockGebaut_ = true;
    int k = 0;
    if (!ZelleAusTabelle(zellen, k)) {
        Velmorin_klasse::FehlerMelden(-2, "RechtsLinksSelektionAufbauen", kQuelle, 1641);
        return 0;
    }
    const auto belegt = [&](int zelle) { return Zelle(zelle) != nullptr; };
    int links = 0;
    int rechts = 0;
    // An even cell means the left exam was chosen and a right one is sought.
    if (k % 2 == 0) {
        links = k;
        rechts = k + 1;
        if (!belegt(k + 1)) {
            // A neighbouring row qualifies only if its own left cell is empty, so no complete pair
            // is torn apart. For k = 4 with cell 5 empty, cell 7 is taken if 6 is empty, otherwise
            // cell 3 if 2 is empty.
            if (belegt(k + 3) && !belegt(k + 2))
                rechts = k + 3;
            else if (k >= 2 && belegt(k - 1) && !belegt(k - 2))
                rechts = k - 1;
        }
    } else {
        rechts = k;
        links = k - 1;
        if (!belegt(k - 1)) {
            // The mirror case: for k = 5 with cell 4 empty, cell 6 is taken if 7 is empty,
            // otherwise cell 2 if 3 is empty.
            if (belegt(k + 1) && !belegt(k + 2))
                links = k + 1;
            else if (k >= 3 && belegt(k - 3) && !belegt(k - 2))
                links = k - 3;
        }
    }
    if (k < 0 || links > zellenAnzahl_ || rechts > zellenAnzahl_) {
        Velmorin_klasse::FehlerMelden(-1, "RechtsLinksSelektionAufbauen", kQuelle, 1637);
        return 0;
    }
    block_ = {Zelle(links), Zelle(rechts)};
    GFRohBlock* l = block_[0];
    GFRohBlock* r = block_[1];
    // An exam of both eyes is never shown as one half of a pair.
    bool ausgeschlossen = Auge(l) == rohblock::kEyeBoth || Auge(r) == rohblock::kEyeBoth;
    if (l && r) {
        const String_class nl = NamensSchluessel(l);
        const String_class nr = NamensSchluessel(r);
        if (nl != nr) {
            ausgeschlossen = true;
            // The pair is split on any difference, but the warning needs two names; one blank name
            // splits it silently.
            if (!nl.empty() && !nr.empty())
                MessageDialog_class::Warning(0, "Different patients - no match !", 0, "", 0, 0);
        }
    }
    if (ausgeschlossen) {
        // The partner's slot is emptied rather than removed, so index 0 remains the left side and
        // index 1 the right.
        if (k % 2 == 0)
            block_[1] = nullptr;
        else
            block_[0] = nullptr;
    } else if (rechts - links != 1 && rechtsLinksHinweis_ == 0) {
        rechtsLinksHinweis_ = 1;
        MessageKleinerDialog_class::Warning(kTextZweiTage, "", 0, "", 0, 0);
    }
    ContainerTitelErstellen(block_);
    return 1;
}

// Rewrites the titles of all four kinds on each call, whichever display the block is for. Names
// and dates come from the block, while the left and right counts come from the last raster sort.
void DisplayManager_klasse::ContainerTitelErstellen(const std::vector<GFRohBlock*>& block)
{
    String_class name;
    String_class auge;
    Datum_klasse erstes;
    Datum_klasse letztes;
    erstes.Loeschen();
    letztes.Loeschen();
    const GFRohBlock* bezug = nullptr;
    const std::size_t ende = std::min<std::size_t>(block.size(), 1023);
    for (std::size_t i = 0; i < ende; ++i) {
        const GFRohBlock* b = block[i];
        if (!b)
            continue;
        Datum_klasse datum;
        datum.AusGepackt(GepacktesDatum(*b));
        // The first exam present supplies name and eye and is the reference for the patient
        // comparison.
        if (!bezug) {
            bezug = b;
            name = Name(b);
            name.Trim();
            auge.SetEyeText(rohblock::AugeAusBuchstabe(Auge(b)), -1, 0, 0);
        }
        // Set only from slot 0: in a pair without a left exam, erstes stays cleared while letztes
        // takes the right exam's date.
        if (i == 0)
            erstes = datum;
        letztes = datum;
        if (b != bezug && !GleicherPatient(bezug, b)) {
            // One foreign exam is enough to replace the name, and the rest of the block is not
            // read.
            name = GrossText(kTextVerschiedenePatienten);
            break;
        }
    }
    const int format = DatumsFormat();
    const auto datumText = [&](Datum_klasse d) { return d.AlsText(format, 4, 0, 0, 1); };
    for (int c = 0; c < 4; ++c) {
        String_class titel = GrossText(kTitelTexte[c]);
        titel += " ** ";
        titel += name;
        titel += "  **  ";
        switch (c) {
            case kSerieTitel:
                // Three left and two right exams give "3" and the left letter, a slash, then "2"
                // and the right letter.
                if (linksAnzahl_ > 0)
                    titel += String_class(linksAnzahl_) + ErstesZeichen(kTextLinks);
                if (linksAnzahl_ > 0 && rechtsAnzahl_ > 0)
                    titel += "/";
                if (rechtsAnzahl_ > 0)
                    titel += String_class(rechtsAnzahl_) + ErstesZeichen(kTextRechts);
                break;
            case kEinzelTitel:
                titel += auge + "  " + datumText(erstes);
                break;
            case kTrendTitel:
                titel += auge;
                break;
            case kRechtsLinksTitel: {
                // One shared date is printed once without eye letters. Otherwise each valid date
                // gets its letter, and the slash appears only between two valid dates.
                if (erstes.Gepackt == letztes.Gepackt) {
                    titel += datumText(erstes);
                    break;
                }
                const bool ersterGueltig = erstes.IstGueltig(-1, -1) != 0;
                const bool letzterGueltig = letztes.IstGueltig(-1, -1) != 0;
                if (ersterGueltig)
                    titel += ErstesZeichen(kTextLinks) + ": " + datumText(erstes);
                if (ersterGueltig && letzterGueltig)
                    titel += "/";
                if (letzterGueltig)
                    titel += ErstesZeichen(kTextRechts) + ": " + datumText(letztes);
                break;
            }
        }
        titel_[static_cast<std::size_t>(c)] = titel;
    }
}
