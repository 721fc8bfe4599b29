#include "formats/PhdFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "core/Options.h"
#include "formats/CommitMark.h"
#include "formats/PairGate.h"
#include "formats/PairJournal.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "visualfield/Instrument.h"

namespace {

const char* const kQuelle = ".\\Source\\PhdFil";
constexpr int kS = phd::kSatzGroesse;

// The instrument check of the directory: a code that names no instrument becomes 0, except 4,
// which stands for an exam without instrument.
void GeraetPruefen(int& geraet)
{
    if (geraet != phd::kKeinGeraet)
        GeraetetypPruefen(&geraet);
}

void DatumSetzen(Datum_klasse& datum, uint8_t tag, uint8_t monat, uint8_t jahrCode)
{
    datum.Loeschen();
    datum.Jahr(PHD_File_klasse::JahrDekodieren(jahrCode));
    datum.Monat(monat);
    datum.Tag(tag);
}

void DatumKodieren(const Datum_klasse& datum, uint8_t* ziel)
{
    Datum_klasse d(datum);
    ziel[0] = static_cast<uint8_t>(d.Tag(Datum_klasse::kNurLesen));
    ziel[1] = static_cast<uint8_t>(d.Monat(Datum_klasse::kNurLesen));
    ziel[2] = PHD_File_klasse::JahrKodieren(d.Jahr(Datum_klasse::kJahrNurLesen));
}

}  // namespace

PhdHeader_klasse::~PhdHeader_klasse() = default;
PhdRecord_klasse::~PhdRecord_klasse() = default;

void PhdRecord_klasse::Zuruecksetzen()
{
    Nummer = -1;
    Name.clear();
    Programm.clear();
    Geraetetyp = phd::kKeinGeraet;
    Auge = 0;
    StimulusGroesse = 0;
    StimulusFarbe = 15;
    ProgrammCode = 0;
    Geburtsdatum.Loeschen();
    Untersuchungsdatum.Loeschen();
    Untersuchungszeit = Zeit_klasse();
}

PHD_File_klasse::PHD_File_klasse(Datenbank_klasse* besitzer) : besitzer_(besitzer)
{
    recordLaenge_ = kS;
}

PHD_File_klasse::~PHD_File_klasse() = default;

// --- Codes -----------------------------------------------------------------------------------

int PHD_File_klasse::JahrDekodieren(uint8_t code)
{
    if (code < 200)
        return 1900 + code;
    if (code == 200)
        return Datum_klasse::kKeinJahr;
    return code + 1644;
}

uint8_t PHD_File_klasse::JahrKodieren(int jahr)
{
    if (jahr >= 1845 && jahr <= 1899)
        return static_cast<uint8_t>(jahr - 1644);
    if (jahr >= 1900 && jahr <= 2099)
        return static_cast<uint8_t>(jahr - 1900);
    return 200;
}

void PHD_File_klasse::EintragDekodieren(const uint8_t* satz, int codepage, PhdRecord_klasse& e)
{
    e.Nummer = platform::LiesU16(satz, phd::kNummer);

    // Length bytes beyond their field are cut to the field.
    char text[phd::kNameBreite + 1];
    LengthPrefixedToCText(satz + phd::kName, text, phd::kNameBreite - 1);
    e.Name = String_class(text);
    e.Name.ConvertCodePage(codepage, 1252);
    e.Name.Trim();

    e.Geraetetyp = satz[phd::kGeraet];
    GeraetPruefen(e.Geraetetyp);
    DatumSetzen(e.Geburtsdatum, satz[phd::kGeburtTag], satz[phd::kGeburtMonat], satz[phd::kGeburtJahr]);
    e.Auge = satz[phd::kAuge];
    DatumSetzen(e.Untersuchungsdatum, satz[phd::kUntersuchungTag], satz[phd::kUntersuchungMonat],
                satz[phd::kUntersuchungJahr]);
    e.Untersuchungszeit = Zeit_klasse();
    e.Untersuchungszeit.Stunde(satz[phd::kStunde]);
    e.Untersuchungszeit.Minute(satz[phd::kMinute]);
    e.StimulusGroesse = satz[phd::kStimulus] & 0x0F;
    e.StimulusFarbe = satz[phd::kStimulus] >> 4;
    e.ProgrammCode = satz[phd::kProgrammCode];

    char programm[phd::kProgrammBreite + 1];
    LengthPrefixedToCText(satz + phd::kProgramm, programm, phd::kProgrammBreite - 1);
    e.Programm = String_class(programm);
    e.Programm.Trim();

    if (e.StimulusFarbe == 0 && e.Geraetetyp != phd::kKeinGeraet)
        e.StimulusFarbe = StandardStimulusFarbe(e.Geraetetyp);
    if (e.StimulusFarbe == 14) {
        e.Geraetetyp = 2;
        e.StimulusFarbe = StandardStimulusFarbe(2);
    }
}

void PHD_File_klasse::EintragKodieren(const PhdRecord_klasse& e, int codepage, uint8_t* satz)
{
    std::memset(satz, 0, kS);
    platform::SchreibU16(satz, phd::kNummer, static_cast<uint16_t>(e.Nummer));

    String_class name(e.Name);
    name.Trim();
    name.ConvertCodePage(1252, codepage);
    name.ToLengthPrefixed(satz + phd::kName, phd::kNameBreite);

    satz[phd::kGeraet] = static_cast<uint8_t>(e.Geraetetyp);
    DatumKodieren(e.Geburtsdatum, satz + phd::kGeburtTag);
    satz[phd::kAuge] = static_cast<uint8_t>(e.Auge);
    DatumKodieren(e.Untersuchungsdatum, satz + phd::kUntersuchungTag);
    Zeit_klasse zeit(e.Untersuchungszeit);
    satz[phd::kStunde] = static_cast<uint8_t>(zeit.Stunde(-1));
    satz[phd::kMinute] = static_cast<uint8_t>(zeit.Minute(-1));

    String_class programm(e.Programm);
    programm.Trim();
    programm.ToLengthPrefixed(satz + phd::kProgramm, phd::kProgrammBreite);

    satz[phd::kStimulus] = static_cast<uint8_t>((e.StimulusGroesse & 0x0F) | ((e.StimulusFarbe << 4) & 0xF0));
    satz[phd::kProgrammCode] = e.ProgrammCode;
}

bool PHD_File_klasse::EintragZeigtRecord(const PhdRecord_klasse& e, const PhfRecord_klasse& record,
                                         int codepage)
{
    // The record's fields as a directory entry made from it would hold them.
    PhdRecord_klasse soll;
    soll.Name = record.Name;
    soll.Geburtsdatum = record.Geburtsdatum;
    soll.Auge = record.Auge;
    soll.Untersuchungsdatum = record.Untersuchungsdatum;
    uint8_t satz[kS];
    EintragKodieren(soll, codepage, satz);
    EintragDekodieren(satz, codepage, soll);

    String_class a(soll.Name);
    String_class b(e.Name);
    a.ToUpperAscii();
    b.ToUpperAscii();
    // Years compare within their century: a directory rebuilt from two-digit dates may have
    // put a birth year into another century than the record's expansion does.
    auto gleich = [](const Datum_klasse& x, const Datum_klasse& y) {
        Datum_klasse p(x);
        Datum_klasse q(y);
        return p.Tag(Datum_klasse::kNurLesen) == q.Tag(Datum_klasse::kNurLesen) &&
               p.Monat(Datum_klasse::kNurLesen) == q.Monat(Datum_klasse::kNurLesen) &&
               p.Jahr(Datum_klasse::kJahrNurLesen) % 100 == q.Jahr(Datum_klasse::kJahrNurLesen) % 100;
    };
    return a == b && soll.Auge == e.Auge && gleich(soll.Geburtsdatum, e.Geburtsdatum) &&
           gleich(soll.Untersuchungsdatum, e.Untersuchungsdatum);
}

void PHD_File_klasse::KopfKodieren(const PhdHeader_klasse& kopf, uint8_t* satz)
{
    std::memset(satz, 0, kS);
    satz[phd::kKopfFormat] = static_cast<uint8_t>(kopf.Format);
    platform::SchreibI32(satz, phd::kKopfAnzahl, kopf.Anzahl);
    satz[phd::kKopfEins] = static_cast<uint8_t>(kopf.Eins);
    satz[phd::kKopfSortModus] = static_cast<uint8_t>(kopf.SortModus);
}

namespace {

void KopfLesen(const uint8_t* satz, PhdHeader_klasse& header)
{
    header.Format = satz[phd::kKopfFormat];
    header.Anzahl = platform::LiesI32(satz, phd::kKopfAnzahl);
    header.Eins = satz[phd::kKopfEins];
    header.SortModus = satz[phd::kKopfSortModus];
}

void AnzahlEintragen(std::string& bytes)
{
    platform::SchreibU32(reinterpret_cast<uint8_t*>(bytes.data()), phd::kKopfAnzahl,
                         static_cast<uint32_t>(bytes.size() / kS - 1));
}

}  // namespace

// --- The file --------------------------------------------------------------------------------

int PHD_File_klasse::Neu(String_class name, int sortModus, int anzahl, int flag)
{
    if (name.empty())
        return Velmorin_klasse::FehlerMelden(-1, "Neu", kQuelle, 173);
    Schliessen();
    index_.Verwerfen();
    NameSetzen(name);
    if (File_klasse::Neu("r+b", flag) != 0)
        return -1;
    header_.Format = phd::kFormat;
    header_.Anzahl = anzahl;
    header_.Eins = 1;
    header_.SortModus = sortModus;
    KopfKodieren(header_, kopfAbbild_);
    formats::SchreibSchritt("phd-neu");
    return File_klasse::RecordSchreiben(0, kopfAbbild_) == 0 ? 0 : -1;
}

int PHD_File_klasse::Oeffnen(String_class name)
{
    if (name.empty())
        name = dateiName_;
    if (name.empty())
        return Velmorin_klasse::FehlerMelden(-1, "Oeffnen", kQuelle, 233);
    if (datei_)
        return 0;

    Schliessen();
    NameSetzen(name);
    if (!Existiert())
        return phd::kOeffnenFehlt;
    File_klasse::Oeffnen(nurLesenGewuenscht_ ? "rb" : "r+b");
    if (!datei_)
        return phd::kOeffnenZugriff;
    AenderungAbschliessen();

    // The header as last written, preset for a file whose header cannot be read.
    std::memset(kopfAbbild_, 0, kS);
    kopfAbbild_[phd::kKopfFormat] = phd::kFormat;
    kopfAbbild_[phd::kKopfEins] = 1;
    uint8_t puffer[kS] = {};
    const int64_t groesse = Groesse();
    const int kopf = groesse < 0 ? -2 : File_klasse::RecordLesen(0, puffer);
    if (kopf < -1) {
        // A read that failed (an I/O error, a share that went) shows nothing of the bytes: the
        // file is left as it is and the open tried again later, never taken for damaged.
        File_klasse::Schliessen();
        return phd::kOeffnenUnlesbar;
    }
    const bool gelesen = kopf == 0;
    if (gelesen) {
        std::memcpy(kopfAbbild_, puffer, 7);
        KopfLesen(kopfAbbild_, header_);
    }
    if (!gelesen || groesse < kS || groesse % kS != 0 || puffer[phd::kKopfFormat] != phd::kFormat) {
        File_klasse::Schliessen();
        return phd::kOeffnenBeschaedigt;
    }
    return 0;
}

int PHD_File_klasse::Schliessen()
{
    return File_klasse::Schliessen();
}

void PHD_File_klasse::IndexStempeln()
{
    if (index_.Bereit())
        index_.StempelSetzen(platform::PathOnDisk(dateiName_));
}

int PHD_File_klasse::EintragAnzahl()
{
    return File_klasse::RecordAnzahl() - 1 + static_cast<int>(wartend_.size());
}

bool PHD_File_klasse::AllesLesen(std::string& bytes)
{
    bytes.clear();
    if (!datei_ || StapelNachtragen() != 0)
        return false;
    const int64_t laenge = datei_->Length();
    if (laenge < 0)
        return false;
    const int64_t ganz = laenge / kS * kS;
    bytes.resize(static_cast<std::size_t>(ganz));
    std::size_t gelesen = 0;
    if (datei_->Seek(0, SEEK_SET) == 0)
        gelesen = datei_->Read(bytes.data(), bytes.size());
    Zurueckspulen();
    if (gelesen != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}

int PHD_File_klasse::VerzeichnisErsetzen(std::string& bytes, const std::vector<int>& leeren)
{
    if (bytes.size() < static_cast<std::size_t>(kS) || bytes.size() % kS != 0)
        return -1;
    AnzahlEintragen(bytes);
    // A directory that already holds these bytes (a sort of one in order, an empty one) is left
    // as it is: nothing to journal or write.
    std::string jetzt;
    if (leeren.empty() && datei_ && !Schreibgeschuetzt() && AllesLesen(jetzt) && jetzt == bytes &&
        datei_->Length() == static_cast<int64_t>(bytes.size())) {
        std::memcpy(kopfAbbild_, bytes.data(), kS);
        KopfLesen(kopfAbbild_, header_);
        return 0;
    }

    index_.Verwerfen();
    if (datei_)
        datei_->Flush();
    File_klasse::Schliessen();
    formats::SchreibSchritt("phd-ersetzen-vorher");
    // Rewritten in place under the pair's journal (formats/PairJournal.h): never renamed, so a
    // program that holds the directory open stops nothing.
    bool ersetzt = false;
    if (leeren.empty()) {
        ersetzt = paarjournal::ErsetzenImPlatz(Paar(), nullptr, &bytes) == 0;
    } else {
        // The exam records go empty in the same change (written beside the partner's stream,
        // which reads them anew afterwards).
        std::vector<std::pair<int64_t, int64_t>> stellen;
        for (const int n : leeren)
            stellen.emplace_back(int64_t{n} * phf::kSatzGroesse, int64_t{phf::kSatzGroesse});
        platform::SharedFile* phf = partner_ ? partner_->Datei() : nullptr;
        if (phf && phf->Flush() == 0)
            ersetzt = paarjournal::ErsetzenUndLeeren(Paar(), bytes, stellen) == 0;
        if (phf)
            phf->Seek(0, SEEK_SET);
    }
    formats::SchreibSchritt("phd-ersetzen-nachher");
    File_klasse::Oeffnen(nurLesenGewuenscht_ ? "rb" : "r+b");
    if (!ersetzt) {
        // A caller that tells of failed writes itself (the import, on a full disk) silenced us.
        if (FehlerAnzeigen())
            Velmorin_klasse::FehlerMelden(-1, "VerzeichnisErsetzen", kQuelle, 1290);
        return -1;
    }
    std::memcpy(kopfAbbild_, bytes.data(), kS);
    KopfLesen(kopfAbbild_, header_);
    return datei_ ? 0 : -1;
}

namespace {

// The mark and the working copy of a batch of earlier versions, which an open still settles (a
// batch now changes the pair in place under its rollback journal, formats/PairJournal.h).
constexpr const char* kStapelMarke = "insert";

std::string StapelKopie(const std::string& pfad)
{
    return pfad + ".batch";
}

// The whole file open as `datei` as it is on the disk now; false when it cannot be read.
bool DateiLesen(platform::SharedFile& datei, std::string& bytes)
{
    const int64_t laenge = datei.Flush() == 0 ? datei.Length() : -1;
    if (laenge < 0)
        return false;
    bytes.assign(static_cast<std::size_t>(laenge), '\0');
    const bool ok = datei.Seek(0, SEEK_SET) == 0 && datei.Read(bytes.data(), bytes.size()) == bytes.size();
    datei.ClearError();
    datei.Seek(0, SEEK_SET);
    return ok;
}

}  // namespace

bool PHD_File_klasse::AenderungFreigeben()
{
    return paartor::Offen({std::string(), std::string(dateiName_)});
}

paarjournal::Paar PHD_File_klasse::Paar() const
{
    return {partner_ ? std::string(partner_->DateiName()) : std::string(), std::string(dateiName_)};
}

int PHD_File_klasse::StapelBeginnen(int neueRecords)
{
    if (stapel_ || !datei_ || Schreibgeschuetzt() || !partner_ || !partner_->Datei() || neueRecords < 0)
        return -1;
    // The lengths the files have on the disk now, whatever another view of them says: the new
    // exam records are numbered from there, and a batch undone cuts the exam file back to it.
    std::string verzeichnis;
    if (!DateiLesen(*datei_, verzeichnis) || verzeichnis.size() < static_cast<std::size_t>(kS))
        return -1;
    Zurueckspulen();
    platform::SharedFile* phf = partner_->Datei();
    const int64_t phfLaenge = phf->Flush() == 0 ? phf->Length() : -1;
    if (phfLaenge < 0)
        return -1;
    // The journal first: the whole directory as it is (the inserts move its later entries), the
    // exam file's length (a batch only appends exam records, from the last whole one on) and the
    // lengths the batch can give both files at most. From here on a stop leaves something the
    // claim's next holder plays back.
    const int64_t satz = phf::kSatzGroesse;
    const int64_t records = std::min<int64_t>(phfLaenge / satz + neueRecords, phd::kMaxRecords);
    const int64_t neuPhf = std::max(phfLaenge, records * satz);
    const int64_t neuPhd =
        std::min<int64_t>(static_cast<int64_t>(verzeichnis.size()) + int64_t{neueRecords} * kS,
                          (int64_t{phd::kMaxRecords} + 1) * kS);
    if (!paarjournal::Schreiben(Paar(), phfLaenge, static_cast<int64_t>(verzeichnis.size()), neuPhf, neuPhd,
                                {{1, 0, verzeichnis}}))
        return -2;
    stapelPhfLaenge_ = phfLaenge;
    stapel_ = true;
    stapelGescheitert_ = false;
    markeGeleert_ = false;
    wartend_.clear();
    return 0;
}

int PHD_File_klasse::StapelBeenden(int uebernehmen)
{
    if (!stapel_)
        return 0;
    stapel_ = false;
    bool ok = uebernehmen != 0 && datei_ != nullptr && !stapelGescheitert_;
    // The entries go into the directory only as the claim's holder, confirmed right before: a
    // batch whose claim was taken over meanwhile lists nothing it will not report filed.
    bool anspruchVerloren = false;
    if (ok && !paarjournal::Bestaetigen(Paar())) {
        ok = false;
        anspruchVerloren = true;
    }
    if (ok)
        ok = StapelNachtragen() == 0 && !stapelGescheitert_;
    wartend_.clear();
    if (ok)
        ok = HeaderAnzahlAktualisieren() == 0;
    // The exam records the new entries number are on the disk before the entries are.
    if (ok && partner_ && partner_->Datei())
        ok = partner_->Datei()->Commit() == 0;
    if (ok)
        ok = datei_->Commit() == 0;
    formats::SchreibSchritt("phd-stapel-vorher");
    // Removing the journal commits the batch. A claim another program took meanwhile commits
    // nothing: the batch is its caller's to report (it files nothing), not a serious error.
    if (ok) {
        ok = paarjournal::Entfernen(Paar());
        anspruchVerloren = !ok && errno == ENOLCK;
    }
    if (!ok) {
        // Undone: the journal's old bytes go back into both files, which are then read anew.
        index_.Verwerfen();
        if (datei_)
            datei_->Flush();
        if (partner_ && partner_->Datei())
            partner_->Datei()->Flush();
        File_klasse::Schliessen();
        paarjournal::Zurueckspielen(Paar(), true);
        if (partner_ && partner_->Datei())
            partner_->Datei()->Seek(0, SEEK_SET);
        File_klasse::Oeffnen(nurLesenGewuenscht_ ? "rb" : "r+b");
    }
    formats::SchreibSchritt("phd-stapel-nachher");
    // An emptied journal whose name could not be removed goes at a later try (AenderungNachholen).
    markeGeleert_ = paarjournal::Pruefen(Paar()) == paarjournal::Stand::Unfertig;
    if (datei_ && File_klasse::RecordLesen(0, kopfAbbild_) == 0)
        KopfLesen(kopfAbbild_, header_);
    Zurueckspulen();
    if (!ok) {
        if (FehlerAnzeigen() && !anspruchVerloren)
            Velmorin_klasse::FehlerMelden(-1, "StapelBeenden", kQuelle, 1330);
        return -1;
    }
    IndexStempeln();
    return datei_ ? 0 : -1;
}

namespace {

// The lines of the mark beside the directory `pfad` (on disk) when it stands. A mark of an earlier
// version names its writer by a process id alone, which proves nothing (another computer, an id
// given anew): the holder of the pair's writer claim settles it whoever wrote it.
bool MarkeOhneEigner(const std::string& pfad, std::vector<std::string>& marke)
{
    return formats::MarkeLesen(pfad, marke);
}

}  // namespace

bool PHD_File_klasse::AenderungOffen(const String_class& name)
{
    if (name.empty())
        return false;
    std::vector<std::string> marke;
    // The exam file's name matters only for playing back; the journal is named by the directory.
    const paarjournal::Paar paar{std::string(), std::string(name)};
    const paarjournal::Stand stand = paarjournal::Pruefen(paar);
    return MarkeOhneEigner(platform::PathOnDisk(name), marke) || stand == paarjournal::Stand::Verwaist ||
           stand == paarjournal::Stand::Unfertig || stand == paarjournal::Stand::Fremd ||
           stand == paarjournal::Stand::Unlesbar || paarjournal::AbgeschnitteneStehen(paar);
}

bool PHD_File_klasse::AenderungNachholen()
{
    if (stapel_ || !datei_)
        return !markeGeleert_;
    const paarjournal::Paar paar = Paar();
    switch (paarjournal::Pruefen(paar)) {
        case paarjournal::Stand::Unfertig:
            // An emptied journal (a commit whose removal failed, of a batch or of a rewrite); one
            // cut short at another claim's name (a writer that lost the claim) goes the same way.
            paarjournal::Entfernen(paar);
            if (paarjournal::Pruefen(paar) == paarjournal::Stand::Unfertig &&
                paarjournal::Betroffen(paar) != paarjournal::Name(paar))
                paarjournal::Zurueckspielen(paar);
            break;
        case paarjournal::Stand::Fremd:
            // A late journal of a writer that lost the claim, or something else at the name: set
            // aside, the pair is not touched.
            paarjournal::Zurueckspielen(paar);
            break;
        default:
            break;
    }
    // A journal cut short moved aside to be removed whose removal failed goes at this try too.
    paarjournal::AbgeschnitteneWeg(paar);
    const paarjournal::Stand stand = paarjournal::Pruefen(paar);
    markeGeleert_ = stand == paarjournal::Stand::Unfertig;
    return stand == paarjournal::Stand::Keiner || stand == paarjournal::Stand::Eigener;
}

void PHD_File_klasse::AenderungAbschliessen()
{
    if (Schreibgeschuetzt() || !partner_ || !partner_->Datei() || partner_->NurLesen())
        return;
    // A change in place that a stop or a failure left: the journal's old bytes go back (by the
    // holder of the pair's claim only; anything else at the journal's name is set aside).
    if (paarjournal::Zurueckspielen(Paar()) != 0) {
        partner_->Datei()->Flush();
        partner_->Datei()->Seek(0, SEEK_SET);
    }
    const std::string pfad = platform::PathOnDisk(dateiName_);
    std::vector<std::string> marke;
    if (!MarkeOhneEigner(pfad, marke) || !paarjournal::Bestaetigen(Paar()))
        return;
    // A batch of an earlier version (its mark and working copy).
    if (marke.empty() || marke[0] == kStapelMarke) {
        const std::string kopie = StapelKopie(pfad);
        if (marke.size() < 3) {
            // Stopped while the mark was written, or emptied after a batch that went in place:
            // whatever stands under the copy's name is not the directory.
            paartor::Entfernen(Paar(), kopie);
        } else if (platform::Exists(kopie)) {
            // The new directory never took the old one's place: the batch is undone.
            const int64_t laenge = std::atoll(marke[2].c_str());
            platform::SharedFile* phf = partner_->Datei();
            if (laenge < 0 || phf->Length() < laenge || !paartor::StromKuerzen(Paar(), *phf, laenge) ||
                phf->Commit() != 0)
                return;  // the mark stays for a later open
            formats::SchreibSchritt("marke-zurueckgerollt");
            paartor::Entfernen(Paar(), kopie);
        }
        // Without a copy the directory is the new one: the batch is complete.
    }
    paartor::MarkeEntfernen(Paar(), pfad);
}

int PHD_File_klasse::AnzahlPruefen()
{
    const int e = EintragAnzahl();
    if (e < 0 || !partner_)
        return -1;
    const int a = partner_->RecordAnzahl();
    if (a < 0)
        return -1;
    if (e > a)
        return -2;

    // Every entry must number an exam record of its own that the exam file holds.
    std::string bytes;
    if (!AllesLesen(bytes))
        return -1;
    std::vector<bool> gesehen(static_cast<std::size_t>(std::min(a, phd::kMaxRecords)), false);
    for (std::size_t p = kS; p + kS <= bytes.size(); p += kS) {
        const int nummer = static_cast<uint8_t>(bytes[p]) | (static_cast<uint8_t>(bytes[p + 1]) << 8);
        if (nummer >= a || gesehen[static_cast<std::size_t>(nummer)])
            return -2;
        gesehen[static_cast<std::size_t>(nummer)] = true;
    }
    return e < a ? -3 : 0;
}

// --- Entries ---------------------------------------------------------------------------------

int PHD_File_klasse::EintragLesen(int i)
{
    eintrag_.SortModus = header_.SortModus;
    eintrag_.Zuruecksetzen();
    uint8_t puffer[kS] = {};
    const int ergebnis = SatzLesen(i, puffer);
    if (ergebnis != 0)
        return ergebnis;
    EintragDekodieren(puffer, codepage_, eintrag_);
    return 0;
}

int PHD_File_klasse::SatzLesen(int i, uint8_t* puffer)
{
    int davor = 0;
    for (const Wartend& w : wartend_) {
        if (w.stelle == i) {
            std::memcpy(puffer, w.satz.data(), kS);
            return 0;
        }
        if (w.stelle > i)
            break;
        ++davor;
    }
    return File_klasse::RecordLesen(i - davor + 1, puffer);
}

int PHD_File_klasse::StapelNachtragen()
{
    if (wartend_.empty())
        return 0;
    std::vector<Wartend> wartend;
    wartend.swap(wartend_);
    const int erste = wartend.front().stelle;
    const int physisch = File_klasse::RecordAnzahl() - 1;
    if (!datei_ || physisch < erste)
        return -1;
    // The entries from the first insert on, read once and written once with the inserts among
    // them.
    std::string rest(static_cast<std::size_t>(physisch - erste) * kS, '\0');
    const int64_t stelle = static_cast<int64_t>(erste + 1) * kS;
    bool ok = datei_->Seek(stelle, SEEK_SET) == 0 && datei_->Read(rest.data(), rest.size()) == rest.size();
    std::string neu;
    neu.reserve(rest.size() + wartend.size() * kS);
    std::size_t k = 0;
    std::size_t p = 0;
    for (int j = erste; ok && (k < wartend.size() || p < rest.size()); ++j) {
        if (k < wartend.size() && wartend[k].stelle == j) {
            neu.append(reinterpret_cast<const char*>(wartend[k++].satz.data()), kS);
        } else if (p < rest.size()) {
            neu.append(rest, p, kS);
            p += kS;
        } else {
            ok = false;  // an insert beyond the end
        }
    }
    // Written only as the claim's holder, confirmed right before (the gate): entries of a batch
    // whose claim another program took meanwhile go nowhere, whichever read asks for them.
    if (ok)
        ok = paartor::StromSchreiben(Paar(), *datei_, stelle, neu.data(), neu.size());
    datei_->ClearError();
    Zurueckspulen();
    if (!ok) {
        // Entries are missing from the copy now: the batch cannot be committed.
        stapelGescheitert_ = true;
        index_.Verwerfen();
        return -1;
    }
    IndexStempeln();
    return 0;
}

int PHD_File_klasse::EintragSchreiben(int i, int ueberschreiben)
{
    uint8_t satz[kS];
    eintrag_.Name.Trim();
    eintrag_.Programm.Trim();
    EintragKodieren(eintrag_, codepage_, satz);

    if (!datei_ || Schreibgeschuetzt() || i < 0)
        return -1;
    const int anzahl = EintragAnzahl();
    if (i > anzahl)
        return -1;  // never a gap of empty entries, which would number exam record 0
    if (ueberschreiben) {
        if (StapelNachtragen() != 0)
            return -1;
        index_.Verwerfen();
        formats::SchreibSchritt("phd-eintrag");
        return File_klasse::RecordSchreiben(i + 1, satz);
    }
    if (stapel_) {
        // The working copy of a batch: only its commit puts it in place. The later entries move
        // on once for all inserts of the batch, when they are written (StapelNachtragen).
        formats::SchreibSchritt("phd-stapel-eintrag");
        auto stelle =
            std::find_if(wartend_.begin(), wartend_.end(), [i](const Wartend& w) { return w.stelle >= i; });
        for (auto w = stelle; w != wartend_.end(); ++w)
            ++w->stelle;
        Wartend neu{i, {}};
        std::memcpy(neu.satz.data(), satz, kS);
        wartend_.insert(stelle, neu);
        index_.Einfuegen(i, satz);
        return 0;
    }

    std::string bytes;
    if (!AllesLesen(bytes) || bytes.size() < static_cast<std::size_t>(kS))
        return -1;
    bytes.insert(static_cast<std::size_t>(i + 1) * kS, reinterpret_cast<const char*>(satz), kS);
    return VerzeichnisErsetzen(bytes);
}

int PHD_File_klasse::RecordSchreiben(int index, const void* record)
{
    if (StapelNachtragen() != 0)
        return -1;
    if (index != 0)
        index_.Verwerfen();
    const int ergebnis = File_klasse::RecordSchreiben(index, record);
    IndexStempeln();  // only the header was written, if the index is still there
    return ergebnis;
}

int PHD_File_klasse::RecordEinfuegen(int index, const void* record)
{
    if (StapelNachtragen() != 0)
        return -1;
    index_.Verwerfen();
    return File_klasse::RecordEinfuegen(index, record);
}

int PHD_File_klasse::RecordLesen(int index, void* puffer)
{
    if (StapelNachtragen() != 0)
        return -1;
    return File_klasse::RecordLesen(index, puffer);
}

int PHD_File_klasse::RecordAnzahl()
{
    if (StapelNachtragen() != 0)
        return -1;
    return File_klasse::RecordAnzahl();
}

int PHD_File_klasse::NummerLesen(int i)
{
    uint8_t puffer[kS] = {};
    if (SatzLesen(i, puffer) != 0)
        return -1;
    return platform::LiesU16(puffer, phd::kNummer);
}

int PHD_File_klasse::HeaderAnzahlAktualisieren()
{
    if (StapelNachtragen() != 0)
        return -1;
    const int gelesen = File_klasse::RecordLesen(0, kopfAbbild_);
    if (gelesen != 0)
        return gelesen;
    const int anzahl = RecordAnzahl() - 1;
    platform::SchreibI32(kopfAbbild_, phd::kKopfAnzahl, anzahl);
    formats::SchreibSchritt("phd-kopf");
    const int ergebnis = File_klasse::RecordSchreiben(0, kopfAbbild_);
    if (ergebnis == 0)
        header_.Anzahl = anzahl;
    IndexStempeln();  // the entries are as they were
    return ergebnis;
}

namespace {
// The keys of a table of entry indices.
std::set<int64_t> Schluessel(const Table_class& indizes)
{
    std::set<int64_t> weg;
    Table_class::Pos pos = indizes.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        indizes.GetNextAssoc(pos, schluessel, wert);
        weg.insert(schluessel);
    }
    return weg;
}
}  // namespace

int PHD_File_klasse::RecordLoeschen(const Table_class& indizes)
{
    if (Schreibgeschuetzt() || !Existiert() || !datei_)
        return -1;
    std::string bytes;
    if (!AllesLesen(bytes) || bytes.size() < static_cast<std::size_t>(kS))
        return -1;

    const std::set<int64_t> weg = Schluessel(indizes);
    std::string neu(bytes, 0, kS);
    const auto anzahl = static_cast<int64_t>(bytes.size() / kS - 1);
    for (int64_t i = 0; i < anzahl; ++i) {
        if (!weg.count(i))
            neu.append(bytes, static_cast<std::size_t>(i + 1) * kS, kS);
    }
    return VerzeichnisErsetzen(neu);
}

int PHD_File_klasse::ExamsLoeschen(const Table_class& indizes)
{
    if (Schreibgeschuetzt() || !Existiert() || !datei_ || !partner_ || !partner_->Datei())
        return -1;
    std::string bytes;
    if (!AllesLesen(bytes) || bytes.size() < static_cast<std::size_t>(kS))
        return -1;
    const std::set<int64_t> weg = Schluessel(indizes);
    const auto nummer = [&](int64_t i) {
        const auto* satz = reinterpret_cast<const uint8_t*>(bytes.data() + (i + 1) * kS);
        return static_cast<int>(satz[phd::kNummer] | (satz[phd::kNummer + 1] << 8));
    };
    std::string neu(bytes, 0, kS);
    const auto anzahl = static_cast<int64_t>(bytes.size() / kS - 1);
    std::set<int> geloescht;
    std::set<int> bleibend;
    for (int64_t i = 0; i < anzahl; ++i) {
        if (weg.count(i)) {
            geloescht.insert(nummer(i));
        } else {
            neu.append(bytes, static_cast<std::size_t>(i + 1) * kS, kS);
            bleibend.insert(nummer(i));
        }
    }
    // Only a record that no entry left numbers is emptied (a directory that numbers one record
    // twice loses no exam that stays listed), and only one the exam file holds.
    const int records = partner_->RecordAnzahl();
    std::vector<int> leeren;
    for (const int n : geloescht)
        if (n < records && !bleibend.count(n))
            leeren.push_back(n);
    return VerzeichnisErsetzen(neu, leeren);
}

int PHD_File_klasse::UngueltigMarkieren()
{
    uint8_t puffer[kS] = {};
    const int gelesen = File_klasse::RecordLesen(0, puffer);
    if (gelesen != 0)
        return gelesen;
    puffer[phd::kKopfFormat] = 0;
    formats::SchreibSchritt("phd-ungueltig");
    const int ergebnis = File_klasse::RecordSchreiben(0, puffer);
    if (ergebnis == 0) {
        kopfAbbild_[phd::kKopfFormat] = 0;
        header_.Format = 0;
    }
    IndexStempeln();  // the entries are as they were
    return ergebnis;
}

void PHD_File_klasse::EintragAlsText(String_class& text)
{
    String_class name(eintrag_.Name);
    name.Trim();
    String_class auge;
    auge.SetEyeText(eintrag_.Auge, 0, 1, 0);
    Datum_klasse datum(eintrag_.Untersuchungsdatum);
    Zeit_klasse zeit(eintrag_.Untersuchungszeit);
    String_class stunde;
    stunde.FormatZeroPadded(zeit.Stunde(-1), 2, 0);
    String_class minute;
    minute.FormatZeroPadded(zeit.Minute(-1), 2, 0);
    String_class geraet;
    geraet.SetDeviceKey(eintrag_.Geraetetyp);
    text = name + "\t" + auge + "   " + datum.AlsText(ProgrammDatumsformat, 4, 0, 0, 1) + "   " + stunde +
           ":" + minute + "   " + geraet + "   " + eintrag_.Programm;
}

int PHD_File_klasse::PatientSetzen(const String_class& name, const Datum_klasse& geburtsdatum)
{
    if (!datei_ || Schreibgeschuetzt())
        return -1;
    std::string bytes;
    if (!AllesLesen(bytes) || bytes.size() < static_cast<std::size_t>(kS))
        return -1;
    // Only name and birth date change; every other stored field stays as it is.
    String_class neuerName(name);
    neuerName.Trim();
    neuerName.ConvertCodePage(1252, codepage_);
    for (std::size_t p = kS; p + kS <= bytes.size(); p += kS) {
        auto* satz = reinterpret_cast<uint8_t*>(bytes.data() + p);
        std::memset(satz + phd::kName, 0, phd::kNameBreite);
        neuerName.ToLengthPrefixed(satz + phd::kName, phd::kNameBreite);
        DatumKodieren(geburtsdatum, satz + phd::kGeburtTag);
    }
    const int ergebnis = VerzeichnisErsetzen(bytes);
    if (ergebnis != 0)
        return ergebnis;
    DirectorySortieren(header_.SortModus, 0);
    return 0;
}

int PHD_File_klasse::EintragAusPhfUebernehmen(PhfRecord_klasse& record, int sortiert)
{
    record.FormatSetzen(2);
    eintrag_.Nummer = 0;
    eintrag_.SortModus = header_.SortModus;
    eintrag_.Name = record.Name;
    eintrag_.Name.Trim();
    eintrag_.Geraetetyp = record.Geraetetyp;
    GeraetPruefen(eintrag_.Geraetetyp);
    eintrag_.Geburtsdatum = record.Geburtsdatum;
    eintrag_.Auge = record.Auge;
    eintrag_.Untersuchungsdatum = record.Untersuchungsdatum;
    eintrag_.Untersuchungszeit = record.Untersuchungszeit;
    eintrag_.StimulusGroesse = static_cast<uint8_t>(record.StimulusGroesse);
    eintrag_.StimulusFarbe = record.StimulusFarbe;
    eintrag_.ProgrammCode = record.ProgrammCode;
    eintrag_.Programm = record.PunktAnzahl <= 0 ? String_class(phd::kBeschaedigt) : record.Programm;
    eintrag_.Programm = ProgrammAnzeigeName(eintrag_.Programm, eintrag_.Geraetetyp, eintrag_.ProgrammCode,
                                            record.PunktAnzahl);
    return EinfuegePosition(sortiert);
}
