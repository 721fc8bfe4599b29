/*
 * Orders the directory of a PHD file: compares entries by a chain of keys, rewrites the whole
 * directory in that order and finds where a new entry belongs. Sort items read from the exam file
 * and stored directory entries are both reduced to the same view, and one comparison serves both.
 * The binary search therefore works only while the mode in the directory header matches the order
 * of the entries behind it. Sorting can also rebuild the directory from the exam records when it
 * is missing, damaged or a rebuild is forced. Sorting and searching both use the member eintrag_
 * as a work entry.
 */
#include "formats/PhdSort.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "formats/WorkNotice.h"

namespace {

const char* const kQuelle = ".\\Source\\PhdFil";

// The progress notice of a sort: caption, and the text made of three parts.
constexpr int kFortschrittTitel = 40132;
constexpr int kFortschrittTeile[] = {40133, 40135, 40134};  // text ids

String_class FortschrittsText()
{
    String_class teile[3];
    for (int i = 0; i < 3; ++i)
        teile[i].LoadText(kFortschrittTeile[i]);
    return teile[0] + teile[1] + ". " + teile[2];
}

String_class MitProzent(const String_class& text, int prozent)
{
    return text + "\n\n" + String_class(prozent) + "%";
}

// The fields the keys compare, taken once from an entry or a sort item.
struct Sicht {
    std::string name;  // reduced for the name key, never empty
    int geburtJahr = 0, geburtMonat = 0, geburtTag = 0;
    int jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0, sekunde = 0;
    int auge = 0;
    int geraetetyp = 0;
    std::string programm;
    int farbe = 0;
    int groesse = 0;
};

// Lets spelling differences in case, blanks and punctuation drop out of the name order.
std::string NamensSchluessel(const String_class& name)
{
    String_class n(name);
    n.ToUpperAscii();
    n.KeepLettersDigits();
    // The name key compares only the characters both names have, so an empty name would tie with
    // every other. The blank gives it one character that sorts before digits and letters.
    if (n.empty())
        n = " ";
    return n;
}

// The words are built once, on the first call, because a sort asks for them in many comparisons.
// Slots 0 to 46 belong to the codes and slot 47 serves the rest, so code 99 or -3 reads slot 47.
const std::string& GeraeteWort(int geraetetyp)
{
    // Key words of the codes 0..46 and of every other code.
    static const std::vector<std::string> woerter = [] {
        std::vector<std::string> w;
        for (int code = 0; code <= 47; ++code) {
            String_class text;
            text.SetDeviceKey(code <= 46 ? code : -1);
            w.push_back(text);
        }
        return w;
    }();
    return woerter[static_cast<std::size_t>(geraetetyp >= 0 && geraetetyp <= 46 ? geraetetyp : 47)];
}

int Vorzeichen(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int TextVergleichen(const std::string& a, const std::string& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Negative, zero or positive as a sorts before, with or after b. Only the sign counts, since the
// name key returns a character difference and the others -1, 0 or 1. An unknown code ties and
// leaves the decision to the next key.
int SchluesselVergleichen(int code, const Sicht& a, const Sicht& b)
{
    switch (code) {
        case phdsort::kName: {
            // Only the common length counts, 100 characters at most: "MEIER" and "MEIERHANS" tie
            // here and a later key decides.
            const std::size_t n = std::min<std::size_t>(std::min(a.name.size(), b.name.size()), 100);
            for (std::size_t i = 0; i < n; ++i) {
                // Compared as unsigned, so characters above 127 sort after the ASCII letters
                // instead of before them.
                const int d = static_cast<unsigned char>(a.name[i]) - static_cast<unsigned char>(b.name[i]);
                if (d != 0)
                    return d;
            }
            return 0;
        }
        case phdsort::kDatumAuf:
        case phdsort::kDatumAb: {
            int c = Vorzeichen(a.jahr, b.jahr);
            if (c == 0)
                c = Vorzeichen(a.monat, b.monat);
            if (c == 0)
                c = Vorzeichen(a.tag, b.tag);
            if (c == 0)
                c = Vorzeichen(a.stunde, b.stunde);
            if (c == 0)
                c = Vorzeichen(a.minute, b.minute);
            if (c == 0)
                c = Vorzeichen(a.sekunde, b.sekunde);
            return code == phdsort::kDatumAb ? -c : c;
        }
        case phdsort::kAuge:
            // The operands are swapped: the larger eye code comes first.
            return Vorzeichen(b.auge, a.auge);
        case phdsort::kGeburt: {
            int c = Vorzeichen(a.geburtJahr, b.geburtJahr);
            if (c == 0)
                c = Vorzeichen(a.geburtMonat, b.geburtMonat);
            if (c == 0)
                c = Vorzeichen(a.geburtTag, b.geburtTag);
            return c;
        }
        case phdsort::kGeraet:
            return TextVergleichen(GeraeteWort(a.geraetetyp), GeraeteWort(b.geraetetyp));
        case phdsort::kProgramm:
            return TextVergleichen(a.programm, b.programm);
        case phdsort::kFarbe:
            return Vorzeichen(a.farbe, b.farbe);
        case phdsort::kGroesse:
            return Vorzeichen(a.groesse, b.groesse);
        default:
            return 0;
    }
}

// The mode is itself the first key code, followed by up to six more; the first difference decides.
// kEnde stops the chain, so a mode of kEnde makes all entries equal.
int Vergleichen(const Sicht& a, const Sicht& b, int modus, const int schluessel[6])
{
    for (int k = -1; k < 6; ++k) {
        const int code = k < 0 ? modus : schluessel[k];
        if (code == phdsort::kEnde)
            return 0;
        const int c = SchluesselVergleichen(code, a, b);
        if (c != 0)
            return c;
    }
    return 0;
}

// Unpacks the date and time words. A date keeps the year above bit 16, then month and day:
// 0x07D0050C is year 2000, month 5, day 12. A time keeps the hour in the top byte: 0x0E1E0F00 is
// 14:30:15, and its lowest byte takes no part in the comparison.
Sicht SichtAus(const PhdRecord_klasse& e)
{
    Sicht s;
    s.name = NamensSchluessel(e.Name);
    const uint32_t geburt = e.Geburtsdatum.Gepackt;
    s.geburtJahr = static_cast<int>(geburt >> 16);
    s.geburtMonat = static_cast<int>((geburt >> 8) & 0xFF);
    s.geburtTag = static_cast<int>(geburt & 0xFF);
    const uint32_t datum = e.Untersuchungsdatum.Gepackt;
    s.jahr = static_cast<int>(datum >> 16);
    s.monat = static_cast<int>((datum >> 8) & 0xFF);
    s.tag = static_cast<int>(datum & 0xFF);
    const uint32_t zeit = e.Untersuchungszeit.Gepackt;
    s.stunde = static_cast<int>(zeit >> 24);
    s.minute = static_cast<int>((zeit >> 16) & 0xFF);
    s.sekunde = static_cast<int>((zeit >> 8) & 0xFF);
    s.auge = e.Auge;
    s.geraetetyp = e.Geraetetyp;
    s.programm = e.Programm;
    s.farbe = e.StimulusFarbe;
    s.groesse = e.StimulusGroesse;
    return s;
}

// Must fill the same fields as the view of a directory entry, or the sort and the later position
// search would disagree about the order.
Sicht SichtAus(const SortierEintrag& e)
{
    Sicht s;
    s.name = NamensSchluessel(e.Name);
    s.geburtJahr = e.GeburtJahr;
    s.geburtMonat = e.GeburtMonat;
    s.geburtTag = e.GeburtTag;
    s.jahr = e.Jahr;
    s.monat = e.Monat;
    s.tag = e.Tag;
    s.stunde = e.Stunde;
    s.minute = e.Minute;
    s.sekunde = e.Sekunde;
    s.auge = e.Auge;
    s.geraetetyp = e.Geraetetyp;
    s.programm = e.Programm;
    s.farbe = e.StimulusFarbe;
    s.groesse = e.StimulusGroesse;
    return s;
}

// The directory entry of a sort item.
void EintragAusSortierEintrag(const SortierEintrag& s, PhdRecord_klasse& e)
{
    e.Nummer = s.Nummer;
    e.Name = s.Name;
    e.Geraetetyp = s.Geraetetyp;
    e.Geburtsdatum.Loeschen();
    e.Geburtsdatum.Jahr(s.GeburtJahr);
    e.Geburtsdatum.Monat(s.GeburtMonat);
    e.Geburtsdatum.Tag(s.GeburtTag);
    e.Auge = s.Auge;
    e.Untersuchungsdatum.Loeschen();
    e.Untersuchungsdatum.Jahr(s.Jahr);
    e.Untersuchungsdatum.Monat(s.Monat);
    e.Untersuchungsdatum.Tag(s.Tag);
    e.Untersuchungszeit = Zeit_klasse();
    e.Untersuchungszeit.Stunde(s.Stunde);
    e.Untersuchungszeit.Minute(s.Minute);
    e.Untersuchungszeit.Sekunde(s.Sekunde);
    e.StimulusGroesse = s.StimulusGroesse;
    e.StimulusFarbe = s.StimulusFarbe;
    e.ProgrammCode = static_cast<uint8_t>(s.ProgrammCode);
    // An exam without points is listed with the damaged mark in place of its program.
    e.Programm = s.PunktAnzahl <= 0 ? String_class(phd::kBeschaedigt) : s.Programm;
}

}  // namespace

// Translates a sort mode into the first key and the keys that break its ties. The search and the
// sort both come through here, so a changed row also changes where new entries go in directories
// already sorted by the old one.
void phdsort::SchluesselSetzen(int sortModus, int& modus, int schluessel[6])
{
    // The row index is the sort mode. A row holds only the keys after the mode's own: mode 5
    // compares by key 5, then name, ascending date and eye.
    static const int kFolgen[7][6] = {
        {kGeburt, kDatumAuf, kAuge, kEnde, kEnde, kEnde},       // 0
        {kAuge, kName, kGeburt, kEnde, kEnde, kEnde},           // 1
        {kAuge, kName, kGeburt, kEnde, kEnde, kEnde},           // 2
        {kEnde, kEnde, kEnde, kEnde, kEnde, kEnde},             // 3
        {kEnde, kEnde, kEnde, kEnde, kEnde, kEnde},             // 4
        {kName, kDatumAuf, kAuge, kEnde, kEnde, kEnde},         // 5
        {kProgramm, kFarbe, kGroesse, kName, kAuge, kDatumAuf}  // 6
    };
    // Modes 3, 4 and those outside 0 to 6 get kEnde throughout, which leaves entries in the order
    // they were read.
    const bool bekannt = sortModus >= 0 && sortModus <= 6 && sortModus != 3 && sortModus != 4;
    modus = bekannt ? sortModus : kEnde;
    const int* folge = kFolgen[bekannt ? sortModus : 3];
    std::copy(folge, folge + 6, schluessel);
}

// Takes pointers to item pointers, the form a qsort-style callback needs. Mode and keys come from
// b alone, so all items compared together must carry the same ones.
int SortierEintragVergleichen(const SortierEintrag* const* a, const SortierEintrag* const* b)
{
    return Vergleichen(SichtAus(**a), SichtAus(**b), (*b)->SortModus, (*b)->Schluessel);
}

int PHD_File_klasse::PhdRecordVergleichen(const PhdRecord_klasse& a, const PhdRecord_klasse& b, int sortModus)
{
    int modus = 0;
    int schluessel[6];
    phdsort::SchluesselSetzen(sortModus, modus, schluessel);
    return Vergleichen(SichtAus(a), SichtAus(b), modus, schluessel);
}

int PHD_File_klasse::DirectorySortieren(int sortModus, int fortschritt)
{
    return DirectorySortieren_C(sortModus, fortschritt);
}

// Forces a rebuild from the exam file even when the directory could be opened. The flag is reset
// afterwards so that the next ordinary sort reads the existing directory again.
int PHD_File_klasse::NeuAufbauen(int sortModus, int fortschritt)
{
    neuAufbauenErzwungen_ = true;
    const int ergebnis = DirectorySortieren_C(sortModus, fortschritt);
    neuAufbauenErzwungen_ = false;
    return ergebnis;
}

// Collects record numbers, reads those exams, sorts them and replaces the directory in one write.
// A result of -1 has two meanings: either the directory was left as it was, or it was written
// without the exams that could not be read.
int PHD_File_klasse::DirectorySortieren_C(int sortModus, int fortschritt)
{
    const WaitCursor_class warten;
    if (!partner_)
        return Velmorin_klasse::FehlerMelden(-8, "DirectorySortieren_C", kQuelle, 1013);

    // A missing or damaged directory is rebuilt from the exam file; one that cannot be opened
    // for another reason is left alone.
    bool neuAufbauen = neuAufbauenErzwungen_ || !Existiert();
    if (!neuAufbauen) {
        const int geoeffnet = Oeffnen(String_class());
        if (geoeffnet == phd::kOeffnenFehlt || geoeffnet == phd::kOeffnenBeschaedigt)
            neuAufbauen = true;
        else if (geoeffnet != 0)
            return -7;
    }
    if (neuAufbauen && dateiName_.empty())
        return Velmorin_klasse::FehlerMelden(-1, "Neu", kQuelle, 173);

    // The exam record numbers to read, in directory order.
    std::vector<int> nummern;
    int ergebnis = 0;
    if (neuAufbauen) {
        const int anzahl = std::min(partner_->RecordAnzahl(), phd::kMaxRecords);
        if (anzahl < 0)
            ergebnis = -1;
        nummern.resize(static_cast<std::size_t>(std::max(anzahl, 0)));
        std::iota(nummern.begin(), nummern.end(), 0);
    } else {
        std::string bytes;
        if (!AllesLesen(bytes) || bytes.size() < static_cast<std::size_t>(phd::kSatzGroesse))
            return -7;
        // Starts behind the header record and ignores an incomplete record at the end. The exam
        // number is in the first two bytes, low byte first: 0x2C 0x01 gives 300.
        for (std::size_t p = phd::kSatzGroesse; p + phd::kSatzGroesse <= bytes.size(); p += phd::kSatzGroesse)
            nummern.push_back(static_cast<uint8_t>(bytes[p]) | (static_cast<uint8_t>(bytes[p + 1]) << 8));
    }

    int modus = 0;
    int schluessel[6];
    phdsort::SchluesselSetzen(sortModus, modus, schluessel);

    // Without an open exam file every read would fail and the directory would lose its entries.
    if (!partner_->Datei() && !nummern.empty())
        return -1;

    // The progress notice: 10 to 80 per cent while the exams are read, 90 once they are sorted,
    // 100 when the directory is written.
    const String_class text = fortschritt ? FortschrittsText() : String_class();
    std::optional<WorkNotice_class> notiz;
    if (fortschritt)
        notiz.emplace(kFortschrittTitel, text);
    const auto n = static_cast<long long>(nummern.size());
    long long gezeigt = 0;

    std::vector<SortierEintrag> items;
    items.reserve(nummern.size());
    std::vector<std::string> examSchluessel;
    // One buffer serves all reads, so whatever is needed from a record must be taken before the
    // next pass. At least one byte keeps data() usable for a record length of 0.
    std::vector<uint8_t> puffer(static_cast<std::size_t>(std::max(partner_->RecordLaenge(), 1)));
    for (std::size_t i = 0; i < nummern.size(); ++i) {
        const int nummer = nummern[i];
        // Steps of ten per cent, shown only when the step grows. With 20 records, i = 2 gives 24 /
        // 20 = 1, so 10%, and i = 19 gives 160 / 20 = 8, so 80%.
        const long long p = (8 * static_cast<long long>(i) + 8) / n;
        if (notiz && p > gezeigt) {
            notiz->SetText(MitProzent(text, static_cast<int>(10 * p)));
            gezeigt = p;
        }
        const int gelesen = partner_->RecordLesen(nummer, puffer.data());
        if (gelesen < -1) {
            // A read that failed (an I/O error, a share that went) shows nothing of the record:
            // the directory is left as it is rather than written without its entry.
            return -1;
        }
        // Other nonzero results cost only this exam: it loses its entry, the loop goes on and the
        // final result becomes -1.
        if (gelesen != 0) {
            ergebnis = -1;
            continue;
        }
        // A reserve record of zeros (kept for a writer that lost the claim, whose late write
        // never came) holds no exam: a rebuilt directory does not list it.
        if (neuAufbauen && std::all_of(puffer.begin(), puffer.end(), [](uint8_t b) { return b == 0; }))
            continue;
        SortierEintrag item;
        partner_->SortierEintragFuellen(item, puffer.data());
        item.Nummer = nummer;
        item.SortModus = modus;
        std::copy(schluessel, schluessel + 6, item.Schluessel);
        items.push_back(std::move(item));
        // Pushed together with the item, so that examSchluessel[i] describes items[i] in the
        // filter below.
        if (neuAufbauen && !vorherGelistet_.empty())
            examSchluessel.push_back(phf::ExamSchluessel(puffer.data()));
    }
    if (neuAufbauen && !vorherGelistet_.empty() && examSchluessel.size() == items.size()) {
        // A rebuild the user asked for lists every record the old directory listed; any other
        // only when it holds an exam that none listed yet (a copy left by a change that was cut
        // off, whose exams were filed again, stays unlisted).
        const auto vorher = [&](std::size_t i) {
            // The list is indexed by exam record number, not by position in items; a record beyond
            // its end counts as not listed before.
            const auto n = static_cast<std::size_t>(items[i].Nummer);
            return n < vorherGelistet_.size() && vorherGelistet_[n];
        };
        // The keys of all formerly listed records are gathered first. If record 2 was unlisted and
        // record 5 listed with the same exam, 2 is dropped although it comes earlier.
        std::set<std::string> gelistet;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (vorher(i))
                gelistet.insert(examSchluessel[i]);
        std::vector<SortierEintrag> behalten;
        behalten.reserve(items.size());
        // Formerly listed records stay even when their keys are equal; among unlisted ones with
        // one key, only the first is kept.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (vorher(i) || gelistet.insert(examSchluessel[i]).second)
                behalten.push_back(std::move(items[i]));
        items = std::move(behalten);
    }
    // The list applies to this run only and must not filter a later rebuild.
    vorherGelistet_.clear();

    // Views are prepared once per item, which spares reducing the names again in each comparison.
    std::vector<Sicht> sichten;
    sichten.reserve(items.size());
    for (const SortierEintrag& item : items)
        sichten.push_back(SichtAus(item));
    std::vector<std::size_t> reihenfolge(items.size());
    std::iota(reihenfolge.begin(), reihenfolge.end(), 0);
    // Sorts indices rather than items. Being stable, it leaves ties in reading order: record order
    // after a rebuild, the previous directory order otherwise.
    std::stable_sort(reihenfolge.begin(), reihenfolge.end(), [&](std::size_t a, std::size_t b) {
        return Vergleichen(sichten[a], sichten[b], modus, schluessel) < 0;
    });
    if (notiz)
        notiz->SetText(MitProzent(text, 90));

    // Nothing could be read although there were exams: the directory is left as it is.
    if (items.empty() && !nummern.empty() && ergebnis != 0)
        return -1;

    // The new directory: the header with the mode as given, then the entries in order.
    PhdHeader_klasse kopf;
    kopf.Anzahl = static_cast<int>(items.size());
    // The position search later compares by this stored mode, so it must be the one the entries
    // were sorted with.
    kopf.SortModus = sortModus;
    std::string bytes(static_cast<std::size_t>(phd::kSatzGroesse) * (items.size() + 1), '\0');
    KopfKodieren(kopf, reinterpret_cast<uint8_t*>(bytes.data()));
    std::size_t p = phd::kSatzGroesse;
    for (const std::size_t index : reihenfolge) {
        // The member entry is overwritten here; afterwards it holds the last entry written, not
        // what the caller had loaded.
        eintrag_.SortModus = sortModus;
        EintragAusSortierEintrag(items[index], eintrag_);
        EintragKodieren(eintrag_, codepage_, reinterpret_cast<uint8_t*>(bytes.data() + p));
        p += phd::kSatzGroesse;
    }

    // A directory being rebuilt is written also in a write-protected database.
    if (!neuAufbauen && Schreibgeschuetzt())
        return Velmorin_klasse::FehlerMelden(-6, "DirectorySortieren_C", kQuelle, 1270);
    if (VerzeichnisErsetzen(bytes) != 0)
        return -6;  // reported by VerzeichnisErsetzen
    if (notiz)
        notiz->SetText(MitProzent(text, 100));
    return ergebnis;
}

// Binary search for the place of the entry in eintrag_, which the caller must have filled. The
// directory must be sorted by header_.SortModus. An empty directory gives 0, and an equal entry
// gives its own index, so the new one goes in front of it.
int PHD_File_klasse::DirectoryPositionSuchen()
{
    // Reading entries for comparison overwrites eintrag_, so the new entry is kept here and put
    // back at the end.
    const PhdRecord_klasse neu = eintrag_;
    const int anzahl = EintragAnzahl();
    int lo = 0;
    int hi = anzahl;
    int position = anzahl;
    if (anzahl > 0) {
        int spanne = 0;
        // The width is taken before halving, so a last pass runs at width 1 and chooses between lo
        // and hi. With 5 entries and a new one belonging after index 1: entry 2 is larger, hi = 2;
        // entry 1 is smaller, lo = 1; entry 1 again at width 1 gives position 2.
        do {
            const int mitte = (lo + hi) / 2;
            spanne = hi - lo;
            EintragLesen(mitte);
            const int c = PhdRecordVergleichen(neu, eintrag_, header_.SortModus);
            if (c == 0) {
                position = mitte;
                break;
            }
            if (c > 0) {
                if (spanne == 1)
                    position = hi;
                else
                    lo = mitte;
            } else {
                if (spanne == 1)
                    position = lo;
                else
                    hi = mitte;
            }
        } while (spanne > 1);
    }
    position = std::clamp(position, 0, std::max(anzahl, 0));
    eintrag_ = neu;
    return position;
}

// Without sorting the new entry goes to the end; with it, eintrag_ must already hold the entry to
// be placed.
int PHD_File_klasse::EinfuegePosition(int sortiert)
{
    return sortiert ? DirectoryPositionSuchen() : EintragAnzahl();
}
