// List lines, searches and the patient selection of the directory file (formats/PhdFile.h,
// formats/PhdList.h). All of them use the current entry as scratch space and change no file.
#include "formats/PhdList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Options.h"
#include "core/Velmorin.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "platform/Beep.h"
#include "platform/FileSystem.h"
#include "visualfield/RawExam.h"

int32_t LinkmodusAktiv = 0;

namespace {

const char* const kQuelle = ".\\Source\\PhdFil";

void* const kAusgewaehlt = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

// Adds the entry; false when the key is present (the table keeps the value it holds).
bool Aufnehmen(Table_class& tabelle, int32_t schluessel, void* wert)
{
    return tabelle.Add(schluessel, wert) != 0;
}

void Kuerzen(String_class& text, std::size_t laenge)
{
    if (text.size() > laenge)
        text.resize(laenge);
}

// The name form of searches: upper case with umlauts spelled out, letters, digits and tabs.
String_class NamensForm(String_class text)
{
    text.ToUpperAscii();
    text.KeepLettersDigitsTab();
    return text;
}

// The date form of searches: the date read in the program's date format, as YYYY-MM-DD.
String_class DatumsForm(String_class text, int jahrhundertKorrektur)
{
    text.Trim();
    Datum_klasse datum;
    datum.AusText(text, ProgrammDatumsformat, jahrhundertKorrektur, 0);
    return datum.AlsText(255, 4, 0, 0, 1);
}

// Name and birth date of a list line: reduced, upper-cased and cut before the second tab.
String_class PatientenSchluessel(String_class zeile)
{
    zeile.KeepLettersDigitsTab();
    zeile.ToUpperAscii();
    const std::size_t erster = zeile.find('\t');
    if (erster != std::string::npos) {
        const std::size_t zweiter = zeile.find('\t', erster + 1);
        if (zweiter != std::string::npos)
            zeile.resize(zweiter);
    }
    return zeile;
}

// Fields first..last of a line, upper-cased and reduced, as ZeileSuchenFelder compares them.
String_class FelderSchluessel(String_class zeile, int erstesFeld, int letztesFeld)
{
    zeile.GetTokens(static_cast<int16_t>(erstesFeld), static_cast<int16_t>(letztesFeld), '\t');
    zeile.ToUpper(0);
    zeile.KeepLettersDigitsTab();
    return zeile;
}

int GemeinsamerAnfang(const String_class& a, const String_class& b)
{
    String_class kopie(a);
    return kopie.CommonPrefixLength(b, 1);
}

// Reads the entries of a scan over the directory a block at a time (one entry read at a time
// costs a system call each). Lesen decodes entry i into the directory's current entry exactly
// as EintragLesen does; an entry outside the whole entries of the block just read is read by
// EintragLesen itself, so its failure stays that entry's failure.
class EintragsBlock {
public:
    explicit EintragsBlock(PHD_File_klasse& phd) : phd_(phd), puffer_(kEintraege * phd::kSatzGroesse) {}

    int Lesen(int i)
    {
        if (i < erster_ || i >= erster_ + anzahl_)
            Laden(i);
        if (i < erster_ || i >= erster_ + anzahl_)
            return phd_.EintragLesen(i);
        PhdRecord_klasse& eintrag = phd_.Eintrag();
        eintrag.SortModus = phd_.Header().SortModus;
        eintrag.Zuruecksetzen();
        const std::size_t stelle = static_cast<std::size_t>(i - erster_) * phd::kSatzGroesse;
        PHD_File_klasse::EintragDekodieren(puffer_.data() + stelle, phd_.Codepage(), eintrag);
        return 0;
    }

    // The stored bytes of entry i when the block holds them (loading the block around i when
    // it does not), else null; Lesen(i) would then read the entry on its own.
    const uint8_t* Roh(int i)
    {
        if (i < erster_ || i >= erster_ + anzahl_)
            Laden(i);
        if (i < erster_ || i >= erster_ + anzahl_)
            return nullptr;
        return puffer_.data() + static_cast<std::size_t>(i - erster_) * phd::kSatzGroesse;
    }

private:
    static constexpr int kEintraege = 1024;

    void Laden(int i)
    {
        erster_ = i;
        anzahl_ = 0;
        platform::SharedFile* datei = phd_.Datei();
        if (!datei || i < 0)
            return;
        const int64_t stelle = static_cast<int64_t>(i + 1) * phd::kSatzGroesse;
        if (datei->Seek(stelle, SEEK_SET) == 0)
            anzahl_ = static_cast<int>(datei->Read(puffer_.data(), puffer_.size()) / phd::kSatzGroesse);
        // Every record operation of the file starts from the beginning with clear indicators.
        datei->Seek(0, SEEK_SET);
        datei->ClearError();
    }

    PHD_File_klasse& phd_;
    std::vector<uint8_t> puffer_;
    int erster_ = 0;
    int anzahl_ = 0;
};

// The exam-date field of a line key (FelderSchluessel) as the line of an entry with these
// stored bytes would give it: the date text of ZeileFormatieren, upper case, letters and digits.
String_class DatumsSchluessel(const uint8_t* satz, int codepage)
{
    PhdRecord_klasse eintrag;
    PHD_File_klasse::EintragDekodieren(satz, codepage, eintrag);
    Datum_klasse kopie(eintrag.Untersuchungsdatum);
    String_class text = kopie.AlsText(ProgrammDatumsformat, 4, 0, 1, 1);
    text.ToUpper(0);
    text.KeepLettersDigitsTab();
    return text;
}

// The date, eye and time columns of a list line.
String_class DatumsText(const Datum_klasse& datum)
{
    Datum_klasse kopie(datum);
    return kopie.AlsText(ProgrammDatumsformat, 4, 0, 1, 1);
}

String_class AugenText(int auge)
{
    String_class text;
    text.SetEyeText(auge, 2, 0, 0);
    return text;
}

String_class ZeitText(const Zeit_klasse& zeit)
{
    return zeit.AlsTextKurz(ProgrammDatumsformat);
}

// True when the current entry's line agrees with the key (FelderSchluessel of the same fields):
// one of the two keys is the start of the other.
bool ZeileStimmt(PHD_File_klasse& phd, const String_class& schluessel, int erstesFeld, int letztesFeld)
{
    String_class eintrag;
    phd.ZeileFormatieren(eintrag, -1);
    const String_class andere = FelderSchluessel(eintrag, erstesFeld, letztesFeld);
    const std::size_t kuerzer = std::min(schluessel.size(), andere.size());
    return static_cast<std::size_t>(GemeinsamerAnfang(schluessel, andere)) == kuerzer;
}

}  // namespace

// --- Line texts ------------------------------------------------------------------------------

int PHD_File_klasse::ZeileFormatieren(String_class& text, int16_t spalte)
{
    Datum_klasse geburt(eintrag_.Geburtsdatum);
    Datum_klasse untersuchung(eintrag_.Untersuchungsdatum);
    int flags = AlterBerechnen(geburt, untersuchung, 0);
    if (!geburt.Pruefen(1))
        flags |= kAlterKeinDatum;
    if (!untersuchung.Pruefen(1))
        flags |= kAlterKeinDatum;
    if (flags <= 0x11)
        flags = 0;

    const bool ohneGeraet = eintrag_.Geraetetyp == phd::kKeinGeraet;
    if (ohneGeraet)
        flags |= zeile::kKeinGeraet;
    if (spalte < -1 || spalte > 5)
        return flags;

    auto name = [&]() {
        String_class n(eintrag_.Name);
        n.Trim();
        if (flags & ~zeile::kKeinGeraet)
            n = ">>>>  " + n + "  >>>>>>>>>>>>>>>>";
        Kuerzen(n, zeile::kMaxNameLaenge);
        return n;
    };
    auto datum = [](const Datum_klasse& d) { return DatumsText(d); };
    auto auge = [&]() { return AugenText(eintrag_.Auge); };
    auto zeit = [&]() { return ZeitText(eintrag_.Untersuchungszeit); };
    auto geraet = [&]() {
        String_class g;
        if (ohneGeraet)
            g = "???";
        else
            g.SetDeviceKey(eintrag_.Geraetetyp);
        return g;
    };

    switch (spalte) {
        case 0:
            text = name();
            break;
        case 1:
            text = datum(eintrag_.Geburtsdatum);
            break;
        case 2:
            text = auge();
            break;
        case 3:
            text = datum(eintrag_.Untersuchungsdatum);
            break;
        case 4:
            text = zeit();
            break;
        case 5:
            text = geraet() + " " + eintrag_.Programm;
            break;
        default: {
            String_class marker;
            if (!ohneGeraet)
                marker = String_class::NonStandardStimulusMarker(
                    eintrag_.Geraetetyp, static_cast<int8_t>(eintrag_.StimulusGroesse),
                    eintrag_.StimulusFarbe);
            text = name() + "\t " + datum(eintrag_.Geburtsdatum) + "\t " + auge() + "\t " +
                   datum(eintrag_.Untersuchungsdatum) + "\t " + zeit() + "\t " + marker + geraet() + "  " +
                   eintrag_.Programm;
            break;
        }
    }
    return flags;
}

int PHD_File_klasse::ZeilenPufferLaden(TestlisteListbox_klasse& liste)
{
    ::ZeilenInfo& info = liste.ZeilenInfo();
    const int anzahl = EintragAnzahl();
    info.Anzahl = anzahl;
    const int64_t start = static_cast<int64_t>(info.ZeilenProSeite) * liste.PufferSeite();
    if (start < 0 || anzahl < start)
        return 0;

    Table_class& puffer = liste.ZeilenPuffer();
    int flags = 0;
    int geladen = 0;
    for (int k = 0; k < info.ZeilenProSeite && start + k < anzahl; ++k) {
        const int index = static_cast<int>(start + k);
        auto* zeile = new String_class;
        if (EintragLesen(index) != 0) {
            flags |= zeile::kUnlesbar;
        } else {
            // A line whose exam record shows another patient or exam is shown as damaged.
            if (partner_ && partner_->Datei() && !partner_->PasstZuEintrag(eintrag_))
                eintrag_.Programm = phd::kBeschaedigt;
            flags |= ZeileFormatieren(*zeile, -1);
        }
        if (!Aufnehmen(puffer, index, zeile)) {
            Velmorin_klasse::FehlerMelden(-1, "ZeilenPufferLaden", kQuelle, 1517);
            delete zeile;
        }
        ++geladen;
    }

    if (LinkmodusAktiv && !Schreibgeschuetzt())
        return geladen;
    return (flags & zeile::kDatumsWarnung) ? -geladen : geladen;
}

// --- Searches --------------------------------------------------------------------------------

int PHD_File_klasse::ZeileSuchenBinaer(String_class suchtext)
{
    suchtext.Trim();
    String_class suche = NamensForm(suchtext);
    Kuerzen(suche, zeile::kMaxSuchLaenge);
    const int anzahl = EintragAnzahl();
    if (suche.empty() || anzahl <= 0)
        return -1;
    const std::size_t laenge = suche.size();
    const int16_t spalte = header_.SortModus == 6 ? 5 : 0;

    auto zeileBei = [&](int index, String_class& zeile) {
        if (EintragLesen(index) != 0)
            return false;
        ZeileFormatieren(zeile, spalte);
        zeile = NamensForm(zeile);
        Kuerzen(zeile, laenge);
        return true;
    };

    int lo = 0;
    int hi = anzahl - 1;
    int mitte = 0;
    int teilweise = -1;
    bool genau = false;
    for (;;) {
        mitte = (lo + hi) / 2;
        String_class zeile;
        if (!zeileBei(mitte, zeile)) {
            Velmorin_klasse::FehlerMelden(-1, "ZeileSuchenBinaer", kQuelle, 2236);
            break;
        }
        if (zeile == suche) {
            genau = true;
            break;
        }
        const String_class anfang(suche.substr(0, std::max<std::size_t>(zeile.size(), 1)));
        if (anfang == zeile)
            teilweise = mitte;
        if (suche > zeile)
            lo = mitte;
        else
            hi = mitte;
        if (hi - lo < 1)
            break;
        if (hi - lo == 1) {
            if (mitte == hi)
                hi = lo;
            else if (mitte == lo)
                lo = hi;
        }
    }
    if (!genau)
        return teilweise;

    // The first entry of the run of exact matches.
    int erster = mitte;
    for (int k = mitte - 1; k >= 0; --k) {
        String_class zeile;
        if (!zeileBei(k, zeile)) {
            Velmorin_klasse::FehlerMelden(-2, "ZeileSuchenBinaer", kQuelle, 2282);
            continue;
        }
        if (zeile != suche)
            break;
        erster = k;
    }
    return erster;
}

int PHD_File_klasse::ZeileSuchenLinear(String_class suchtext, int start)
{
    int16_t spalte = 0;
    bool datumsForm = false;
    switch (header_.SortModus) {
        case 0:
            spalte = 0;
            break;
        case 6:
            spalte = 5;
            break;
        case 1:
        case 2:
            spalte = 3;
            datumsForm = true;
            break;
        case 5:
            spalte = 1;
            datumsForm = true;
            break;
        default:
            return -1;  // the entries are in no order: no column to search
    }

    suchtext.Trim();
    suchtext.ToUpperAscii();
    if (suchtext.empty())
        return -1;
    String_class suche;
    if (datumsForm) {
        suche = DatumsForm(suchtext, header_.SortModus == 5 ? 0 : 1);
    } else {
        suche = NamensForm(suchtext);
        Kuerzen(suche, zeile::kMaxSuchLaenge);
    }
    const int anzahl = EintragAnzahl();
    if (suche.empty() || anzahl <= 0 || start < 0 || start >= anzahl)
        return -1;

    EintragsBlock eintraege(*this);
    int i = start + 1;
    for (;;) {
        if (i > anzahl - 1)
            i = 0;
        if (eintraege.Lesen(i) != 0) {
            Velmorin_klasse::FehlerMelden(-1, "ZeileSuchenLinear", kQuelle, 2429);
        } else {
            String_class zeile;
            ZeileFormatieren(zeile, spalte);
            zeile.ToUpperAscii();
            if (datumsForm)
                zeile = DatumsForm(zeile, 0);
            else
                zeile.KeepLettersDigitsTab();
            Kuerzen(zeile, suche.size());
            if (zeile == suche)
                return i;
        }
        if (i == start)
            return -1;
        ++i;
    }
}

int PHD_File_klasse::ZeileSuchenFelder(const String_class& zeile, int erstesFeld, int letztesFeld)
{
    const String_class schluessel = FelderSchluessel(zeile, erstesFeld, letztesFeld);
    const int anzahl = EintragAnzahl();

    // Two keys of whole lines agree (one a prefix of the other) only when every field before
    // the last is equal, the exam date among them: an entry whose date field differs is passed
    // over without building its line. The date field comes straight from the entry's three date
    // bytes, worked out once per distinct date of the scan.
    const int datumsIndex = 3 - erstesFeld;
    const int felder = letztesFeld - erstesFeld + 1;
    String_class datumsFeld;
    bool vorfilter = datumsIndex >= 0 && datumsIndex < felder - 1 &&
                     std::count(schluessel.begin(), schluessel.end(), '\t') == felder - 1 &&
                     schluessel.GetToken(static_cast<int16_t>(datumsIndex), '\t', datumsFeld) >= 0;
    std::unordered_map<uint32_t, bool> gleichesDatum;

    EintragsBlock eintraege(*this);
    for (int i = 0; i < anzahl; ++i) {
        if (vorfilter) {
            if (const uint8_t* satz = eintraege.Roh(i);
                satz && !PhdIndex_klasse::NameMitSteuerzeichen(satz)) {
                const uint32_t datum = static_cast<uint32_t>(satz[phd::kUntersuchungTag]) |
                                       static_cast<uint32_t>(satz[phd::kUntersuchungMonat]) << 8 |
                                       static_cast<uint32_t>(satz[phd::kUntersuchungJahr]) << 16;
                auto [stelle, neu] = gleichesDatum.try_emplace(datum, false);
                if (neu)
                    stelle->second = DatumsSchluessel(satz, codepage_) == datumsFeld;
                if (!stelle->second)
                    continue;
            }
        }
        if (eintraege.Lesen(i) != 0)
            return -1;
        if (ZeileStimmt(*this, schluessel, erstesFeld, letztesFeld))
            return i;
    }
    return -1;
}

std::string PHD_File_klasse::SuchFeld(const PhdRecord_klasse& eintrag, int spalte)
{
    String_class text;
    if (spalte == 2)
        text = AugenText(eintrag.Auge);
    else if (spalte == 3)
        text = DatumsText(eintrag.Untersuchungsdatum);
    else if (spalte == 4)
        text = ZeitText(eintrag.Untersuchungszeit);
    return FelderSchluessel(text, 0, 0);
}

bool PHD_File_klasse::IndexBereitstellen()
{
    if (!datei_ || Schreibgeschuetzt())
        return false;
    const std::string pfad = platform::PathOnDisk(dateiName_);
    if (index_.Passt(codepage_) && index_.Anzahl() == EintragAnzahl() && index_.StempelGleich(pfad))
        return true;
    std::string bytes;
    if (!AllesLesen(bytes) || bytes.size() < static_cast<std::size_t>(phd::kSatzGroesse) ||
        !index_.Aufbauen(bytes, codepage_))
        return false;
    index_.StempelSetzen(pfad);
    return index_.Bereit();
}

bool PHD_File_klasse::IndexSuchen(const String_class& zeile, int erstesFeld, int& ergebnis)
{
    // Only a key of whole fields names its eye, date and time.
    const String_class schluessel = FelderSchluessel(zeile, erstesFeld, 4);
    std::vector<std::string> felder(1);
    for (const char c : schluessel) {
        if (c == '\t')
            felder.emplace_back();
        else
            felder.back() += c;
    }
    if (felder.size() != static_cast<std::size_t>(5 - erstesFeld) || !IndexBereitstellen())
        return false;
    const std::size_t auge = static_cast<std::size_t>(2 - erstesFeld);
    ergebnis = -1;
    for (const auto& [nummer, stelle] :
         index_.Kandidaten(felder[auge] + "\t" + felder[auge + 1], felder[auge + 2])) {
        if (ergebnis >= 0 && stelle > ergebnis)
            continue;  // the first entry in the directory's order is the answer
        if (EintragLesen(stelle) != 0 || eintrag_.Nummer != nummer) {
            // The directory is not what the index says: it is read whole.
            index_.Verwerfen();
            return false;
        }
        if (ZeileStimmt(*this, schluessel, erstesFeld, 4))
            ergebnis = stelle;
    }
    return true;
}

int PHD_File_klasse::EintragSuchen(const DuplikatSchluessel& schluessel)
{
    eintrag_.Name = schluessel.Name;
    eintrag_.Geburtsdatum = schluessel.Geburtsdatum;
    eintrag_.Auge = schluessel.Auge;
    eintrag_.Untersuchungsdatum = schluessel.Untersuchungsdatum;
    eintrag_.Untersuchungszeit = schluessel.Untersuchungszeit;
    eintrag_.Geraetetyp = schluessel.Geraetetyp;
    eintrag_.ProgrammCode = static_cast<uint8_t>(schluessel.ProgrammCode);
    eintrag_.Programm = schluessel.Programm;
    eintrag_.StimulusGroesse = static_cast<uint8_t>(schluessel.StimulusGroesse);
    eintrag_.StimulusFarbe = schluessel.StimulusFarbe;
    const PhdRecord_klasse gesucht(eintrag_);

    String_class zeile;
    ZeileFormatieren(zeile, -1);
    const int erstesFeld = schluessel.NurUntersuchung ? 2 : 0;
    int ergebnis = -1;
    if (!IndexSuchen(zeile, erstesFeld, ergebnis))
        ergebnis = ZeileSuchenFelder(zeile, erstesFeld, 4);
    eintrag_ = gesucht;
    return ergebnis;
}

// --- Patient selection -----------------------------------------------------------------------

int PHD_File_klasse::ZeilenSelektieren(TestlisteListbox_klasse& liste)
{
    if (header_.SortModus == 0)
        return ZeilenSelektierenBlock(liste);
    return ZeilenSelektierenAlle(liste);
}

namespace {

// The common start of both selections: empties the selection and takes the current line.
// False (after a beep) when there is no current line or its text is empty.
bool AuswahlBeginnen(TestlisteListbox_klasse& liste, int& aktuell, String_class& schluessel)
{
    liste.Auswahl().RemoveAll();
    const String_class text = liste.AktuellerEintrag(aktuell);
    if (aktuell < 0 || text.empty()) {
        platform::MessageBeep(platform::kBeepOk);
        return false;
    }
    schluessel = PatientenSchluessel(text);
    return true;
}

}  // namespace

int PHD_File_klasse::ZeilenSelektierenBlock(TestlisteListbox_klasse& liste)
{
    int aktuell = -1;
    String_class schluessel;
    if (!AuswahlBeginnen(liste, aktuell, schluessel))
        return 0;
    const std::size_t laenge = schluessel.size();
    Table_class& auswahl = liste.Auswahl();
    const int anzahl = EintragAnzahl();

    // The key of entry k, or false when it cannot be read.
    auto gleicherPatient = [&](int k, int16_t zeile) {
        if (EintragLesen(k) != 0) {
            Velmorin_klasse::FehlerMelden(-4, "ZeilenSelektierenBlock", kQuelle, zeile);
            return std::pair<bool, bool>(false, false);
        }
        String_class text;
        ZeileFormatieren(text, -1);
        text.KeepLettersDigitsTab();
        text.ToUpperAscii();
        Kuerzen(text, laenge);
        return std::pair<bool, bool>(true,
                                     static_cast<std::size_t>(GemeinsamerAnfang(schluessel, text)) >= laenge);
    };

    Aufnehmen(auswahl, aktuell, kAusgewaehlt);
    int erster = aktuell;
    int letzter = aktuell;
    if (aktuell < anzahl) {
        for (int k = aktuell; k > 0;) {
            --k;
            const auto [gelesen, gleich] = gleicherPatient(k, 1738);
            if (!gelesen)
                continue;
            if (!gleich)
                break;
            Aufnehmen(auswahl, k, kAusgewaehlt);
            erster = k;
        }
    }
    for (int k = aktuell + 1; k < anzahl; ++k) {
        const auto [gelesen, gleich] = gleicherPatient(k, 1771);
        if (!gelesen)
            continue;
        if (!gleich)
            break;
        Aufnehmen(auswahl, k, kAusgewaehlt);
        letzter = k;
    }

    liste.Selektieren(letzter, 0, 1);
    return auswahl.IsEmpty() ? -1 : erster;
}

int PHD_File_klasse::ZeilenSelektierenAlle(TestlisteListbox_klasse& liste)
{
    int aktuell = -1;
    String_class schluessel;
    if (!AuswahlBeginnen(liste, aktuell, schluessel))
        return 0;
    const std::size_t laenge = schluessel.size();
    Table_class& auswahl = liste.Auswahl();
    const int anzahl = EintragAnzahl();
    EintragsBlock eintraege(*this);
    for (int i = 0; i < anzahl; ++i) {
        if (eintraege.Lesen(i) != 0) {
            Velmorin_klasse::FehlerMelden(-5, "ZeilenSelektierenAlle", kQuelle, 1903);
            continue;
        }
        String_class text;
        ZeileFormatieren(text, -1);
        String_class andere = PatientenSchluessel(text);
        Kuerzen(andere, laenge);
        if (static_cast<std::size_t>(GemeinsamerAnfang(schluessel, andere)) >= laenge)
            Aufnehmen(auswahl, i, kAusgewaehlt);
    }
    return auswahl.GetCount();
}

// --- Duplicate filter ------------------------------------------------------------------------

int PHD_File_klasse::RecordsFiltern(Table_class& duplikate)
{
    if (!partner_)
        return Velmorin_klasse::FehlerMelden(-1, "RecordsFiltern", kQuelle, 1960);
    GFRohdaten_klasse erste;
    GFRohdaten_klasse zweite;
    GFRohdaten_klasse* aktuell = &erste;
    GFRohdaten_klasse* vorher = &zweite;
    bool hatVorher = false;

    const int anzahl = EintragAnzahl();
    for (int i = 0; i < anzahl; ++i) {
        const int gelesen = partner_->RecordLesen(i);
        if (gelesen != 0)
            return gelesen;
        // A record that gives no exam is compared with nothing: two damaged neighbours are not
        // the same exam.
        aktuell->FormatSetzen(0);
        if (partner_->Record().UmwandlungNachGfRohdaten(*aktuell) != 0) {
            hatVorher = false;
            continue;
        }
        aktuell->ZeitSekundenLoeschen();
        if (hatVorher && vorher->GleicheUntersuchung(*aktuell))
            Aufnehmen(duplikate, i, kAusgewaehlt);
        std::swap(aktuell, vorher);
        hatVorher = true;
    }
    return 0;
}
