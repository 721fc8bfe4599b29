#include "receivers/framework/DeviceFiles.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "core/File.h"
#include "core/FileError.h"
#include "core/Options.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileSystem.h"
#include "platform/FreeName.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
constexpr int kTextNichtLoeschbar = 55074;  // a file could not be deleted
constexpr int kFreieArbeitsnamen = 100;     // "^<name>_2" ... when another entry holds "^<name>"

std::function<bool(const char*)>& SchreibFehler()
{
    static std::function<bool(const char*)> fehlschlagen;
    return fehlschlagen;
}

bool SchrittFaellt(const char* schritt)
{
    return SchreibFehler() && SchreibFehler()(schritt);
}

// Whether the trouble of the program's own was told since the last exam went in.
bool& StoerungGemeldet()
{
    static bool gemeldet = false;
    return gemeldet;
}

// Put-back device files ("^" name -> name as found) whose names were taken at that moment.
std::map<std::string, std::string>& Zurueckgestellt()
{
    static std::map<std::string, std::string> dateien;
    return dateien;
}

// Damaged device files (their "^" names) whose copy into "ErrorFiles" could not be made yet.
std::set<std::string>& FehlerkopieAusstehend()
{
    static std::set<std::string> dateien;
    return dateien;
}

// Whether a failed copy into "ErrorFiles" was told since the last one was made.
bool& FehlerkopieGemeldet()
{
    static bool gemeldet = false;
    return gemeldet;
}

// The waiting damaged files whose copy can be made now go into "ErrorFiles"; a file gone
// meanwhile is forgotten.
void AusstehendeFehlerkopienAblegen()
{
    for (auto it = FehlerkopieAusstehend().begin(); it != FehlerkopieAusstehend().end();) {
        if (!DateiVorhanden(*it)) {
            it = FehlerkopieAusstehend().erase(it);
        } else if (!System_klasse::FehlerDateiAblegen(*it).empty()) {
            FehlerkopieGemeldet() = false;
            it = FehlerkopieAusstehend().erase(it);
        } else {
            ++it;
        }
    }
}

// "^" names found taken by something else, told once each.
std::set<std::string>& BelegteNamen()
{
    static std::set<std::string> namen;
    return namen;
}

// Anything under the name: in the exchange folder (a work folder) a link is an entry of its
// own, never followed.
bool EintragSteht(const String_class& pfad)
{
    return platform::Exists(platform::PathOnDisk(pfad));
}

// A text of code page 1252 that a record's field can hold: no control characters, none of the
// five bytes the code page leaves unassigned.
bool LesbarerText(const String_class& text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return false;
    }
    return true;
}

// A point value an exam can hold: decibels from the absolute-defect mark -2 up to 100, the codes
// 101 to 113 (105 no value) that the devices send or the conversions set, the qualitative classes
// 201 to 205. A device record whose bytes were damaged gives values far outside.
bool ZulaessigerPunktWert(int wert)
{
    return (wert >= -2 && wert <= 100) || (wert >= 101 && wert <= 113) || (wert >= 201 && wert <= 205);
}

// A test point lies within the field, at most 90 degrees from its centre on either axis
// (1/256 degree).
bool ImFeld(int lage)
{
    constexpr int kFeldRand = 90 * 256;
    return lage >= -kFeldRand && lage <= kFeldRand;
}

String_class GrossGetrimmt(String_class text)
{
    text.Trim();
    text.ToUpper(0);
    return text;
}
}  // namespace

int DateiVorhanden(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Existiert() == 1 ? 1 : 0;
}

String_class FreierDateiName(const String_class& pfad)
{
    if (!DateiVorhanden(pfad))
        return pfad;
    const String_class ordner = pfad.FolderOfPath();
    const String_class name = pfad.FileNameOfPath();
    const std::size_t punkt = name.rfind('.');
    const String_class stamm = punkt == std::string::npos ? name : String_class(name.substr(0, punkt));
    const String_class endung =
        punkt == std::string::npos ? String_class() : String_class(name.substr(punkt));
    for (int n = 2; n < 10000; ++n) {
        const String_class kandidat = ordner + stamm + "_" + String_class(n) + endung;
        if (!DateiVorhanden(kandidat))
            return kandidat;
    }
    return pfad;
}

std::vector<String_class> DateienDesMusters(const String_class& muster)
{
    System_klasse suche;
    List_class& liste = suche.DateiListeErstellen(muster.c_str());
    std::vector<String_class> dateien;
    liste.First();
    while (auto* pfad = static_cast<String_class*>(liste.Next()))
        dateien.push_back(*pfad);
    return dateien;
}

int DateiKopieren(const String_class& quelle, const String_class& ziel)
{
    File_klasse datei;
    datei.NameSetzen(quelle);
    return datei.Kopieren(ziel, 0) == 1 ? 1 : 0;
}

int DateiLoeschen(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Loeschen(0) ? 1 : 0;
}

int DateiUmbenennenFrei(const String_class& alt, const String_class& neu)
{
    if (DateiVorhanden(neu))
        return 0;
    File_klasse datei;
    datei.NameSetzen(alt);
    return datei.Umbenennen(neu, 0) == 1 ? 1 : 0;
}

int DateiAnfangLesen(const String_class& pfad, void* puffer, int groesse)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    const int64_t laenge = datei.Groesse();
    if (laenge <= 0)
        return 0;
    const int anzahl = static_cast<int>(std::min<int64_t>(laenge, groesse));
    datei.RecordLaenge() = anzahl;
    if (datei.Oeffnen("rb") != 0)
        return 0;
    const int gelesen = datei.RecordLesen(0, puffer) == 0 ? anzahl : 0;
    datei.Schliessen();
    return gelesen;
}

String_class EmpfangsOrdner()
{
    String_class verzeichnis = EmpfangsVerzeichnis();
    if (verzeichnis.IsBlank())
        verzeichnis = System_klasse::ExchangeVerzeichnis();
    verzeichnis.AddBackslash();
    return verzeichnis;
}

Optionen_klasse* OptionenNeuGelesen(Optionen_klasse& ersatz)
{
    Optionen_klasse* optionen = ModulOptionen();
    if (!optionen)
        optionen = &ersatz;
    optionen->Einlesen();
    return optionen;
}

void DateienVerschieben(const String_class& quelle, const String_class& ziel, const String_class& endung,
                        int& keinLoeschenMehr)
{
    if (GrossGetrimmt(quelle) == GrossGetrimmt(ziel))
        return;
    String_class zielOrdner = ziel;
    zielOrdner.AddBackslash();
    for (const String_class& datei : DateienDesMusters(quelle + "*" + "." + endung)) {
        const String_class kopie = FreierDateiName(zielOrdner + datei.FileNameOfPath());
        if (!DateiKopieren(datei, kopie) || keinLoeschenMehr)
            continue;
        if (!DateiLoeschen(datei)) {
            MessageKleinerDialog_class::WarningStanding(kTextNichtLoeschbar, "\n\n" + datei);
            keinLoeschenMehr = 1;
        }
    }
}

int KopienAblegen(const String_class& inArbeit, const String_class& reportName, const String_class& endung)
{
    Optionen_klasse ersatz;
    Optionen_klasse* optionen = OptionenNeuGelesen(ersatz);
    int gesichert = 1;
    const String_class backup = optionen->BackupVerzeichnis();
    if (optionen->Daten.BackupSwitch() != 0 && !backup.IsBlank()) {
        File_klasse datei;
        datei.NameSetzen(inArbeit);
        datei.FehlerAnzeigen() = 0;
        const String_class kopie = FreierDateiName(backup + reportName + "." + endung);
        gesichert = !SchrittFaellt("backup copy") && datei.Kopieren(kopie, 0) == 1 ? 1 : 0;
        // A backup folder out of reach (a share not mounted) fails every exam's copy: told once,
        // in a notice that stands, and again only after a copy was written there once more. The
        // exam is filed all the same; its device file waits for the copy and is taken up again
        // at a later poll (DateiZurueckstellen).
        int& gemeldet = BackupFehlerGemeldet();
        if (gesichert) {
            gemeldet = 0;
        } else if (!gemeldet) {
            gemeldet = 1;
            MessageDialog_class::WarningStanding(FileError_klasse::MeldungsId(kFileErrorNewFileUnusable),
                                                 "\n\n" + kopie);
        }
    }
    DateiKopieren(inArbeit, System_klasse::LogVerzeichnis() + "LastRawdata." + endung + ".bak");
    return gesichert;
}

String_class UnlesbaresExam(GFRohdaten_klasse& roh)
{
    roh.FormatSetzen(2);
    const GFRohdatenSatz_klasse* satz = roh.Block();
    if (!satz)
        return "no exam in the record";
    const GFUntersuchungsTeil_klasse& kennung = satz->Kennung;
    if (kennung.eye < 1 || kennung.eye > 3)
        return "eye not readable";
    // A month above 12 comes in as 0 ("stored with the wrong date"); day and year must be there.
    Datum_klasse datum = kennung.examDate;
    const int tag = datum.Tag(Datum_klasse::kNurLesen), monat = datum.Monat(Datum_klasse::kNurLesen),
              jahr = datum.Jahr(Datum_klasse::kJahrNurLesen);
    if (tag < 1 || tag > 31 || monat > 12 || jahr < 1900 || jahr > 2099)
        return "exam date not readable";
    if (!LesbarerText(satz->Patient.patientName) || !LesbarerText(satz->Patient.patientId))
        return "patient name not readable";
    if (satz->pointCount < 1 || satz->pointCount > rohblock::kMaxPunkte)
        return "test points not readable";
    for (int i = 0; i < satz->pointCount; ++i) {
        const GFPunktLage& lage = satz->punktLage[static_cast<std::size_t>(i)];
        const GFPunktErgebnis& wert = satz->punktErgebnis[static_cast<std::size_t>(i)];
        if (!ImFeld(lage.x) || !ImFeld(lage.y))
            return "test point " + String_class(i + 1) + " outside the field";
        if (!ZulaessigerPunktWert(wert.value1) || !ZulaessigerPunktWert(wert.value2) ||
            !ZulaessigerPunktWert(wert.value3))
            return "test point " + String_class(i + 1) + " has no readable value";
    }
    return String_class();
}

void DateiZurueckstellen(const String_class& inArbeit, const String_class& gefunden, const String_class& was,
                         bool melden)
{
    if (melden && !StoerungGemeldet()) {
        StoerungGemeldet() = true;
        MessageDialog_class::WarningStanding(
            0, "The exam of the file\n\n" + gefunden + "\n\ncould not be stored (" + was +
                   " failed). The file is kept and taken up again until its exam is stored.");
    }
    // A new file of the same name may have come meanwhile: then a free name beside it.
    if (!DateiUmbenennenFrei(inArbeit, gefunden) && !DateiUmbenennenFrei(inArbeit, FreierDateiName(gefunden)))
        Zurueckgestellt()[inArbeit] = gefunden;
}

int FehlerhafteDateiAblegen(const String_class& schnittstelle, const String_class& inArbeit,
                            const String_class& patient, const String_class& auge,
                            const String_class& fehlerText)
{
    if (System_klasse::ImportFehlerBerichtErstellen(schnittstelle, inArbeit, patient, auge, fehlerText) ==
        1) {
        FehlerkopieGemeldet() = false;
        return 1;
    }
    if (!DateiVorhanden(inArbeit))
        return 0;
    FehlerkopieAusstehend().insert(inArbeit);
    if (!FehlerkopieGemeldet()) {
        FehlerkopieGemeldet() = true;
        MessageDialog_class::WarningStanding(
            0, "The damaged file\n\n" + inArbeit + "\n\ncould not be copied into\n\n" +
                   System_klasse::LogVerzeichnis() + "ErrorFiles" +
                   "\n\nIt is kept and moved there as soon as the copy can be made.");
    }
    return 0;
}

void ZurueckstellenErledigt()
{
    StoerungGemeldet() = false;
}

void SchreibFehlerSetzen(std::function<bool(const char* schritt)> fehlschlagen)
{
    SchreibFehler() = std::move(fehlschlagen);
}

void EmpfangsStoerungenVergessen()
{
    SchreibFehler() = nullptr;
    StoerungGemeldet() = false;
    Zurueckgestellt().clear();
    BelegteNamen().clear();
    FehlerkopieAusstehend().clear();
    FehlerkopieGemeldet() = false;
}

void FehlerhafteDateiLoeschenFragen(const String_class& anzeigeName, std::function<void()> loeschen)
{
    const String_class frage = "Severious error when converting the file\n\n" + anzeigeName +
                               "\n\nDelete the file that made the trouble ?";
    MessageDialog_class::QuestionStanding("delete " + std::string(anzeigeName), 0, frage,
                                          [loeschen = std::move(loeschen)](int antwort) {
                                              if (antwort == kDialogYes && loeschen)
                                                  loeschen();
                                          });
}

void DateienInArbeitNehmen(
    const String_class& muster,
    const std::function<void(const String_class& inArbeit, const String_class& gefunden)>& umwandeln)
{
    for (auto it = Zurueckgestellt().begin(); it != Zurueckgestellt().end();) {
        if (!DateiVorhanden(it->first) || DateiUmbenennenFrei(it->first, FreierDateiName(it->second)))
            it = Zurueckgestellt().erase(it);
        else
            ++it;
    }
    AusstehendeFehlerkopienAblegen();
    for (const String_class& datei : DateienDesMusters(muster)) {
        const String_class name = datei.FileNameOfPath();
        if (name.empty() || name[0] == '^')
            continue;
        String_class inArbeit = datei.FolderOfPath() + "^" + name;
        // Claimed from before its renaming until its conversion is over: while this process
        // lives, no other one gives the file its name back.
        platform::FileClaim anspruch;
        if (!anspruch.Take(platform::PathOnDisk(datei)))
            continue;
        bool genommen = DateiUmbenennenFrei(datei, inArbeit);
        // A work name another entry holds (another account's link or file, left there or put
        // there before) is left to it: the file goes into work under the first free name after it.
        for (int n = 2; !genommen && n <= kFreieArbeitsnamen && EintragSteht(inArbeit); ++n) {
            const String_class frei = datei.FolderOfPath() + "^" + platform::NameWithNumber(name, n);
            if (DateiUmbenennenFrei(datei, frei)) {
                inArbeit = frei;
                genommen = true;
            }
        }
        if (!genommen) {
            // Something else at the work name (another account's link, a folder) holds the file
            // back: said once, so the exam is not missed without a word.
            if (EintragSteht(inArbeit) && !Zurueckgestellt().count(inArbeit) &&
                BelegteNamen().insert(inArbeit).second)
                MessageDialog_class::WarningStanding(
                    0, "The file\n\n" + datei + "\n\ncannot be taken up: another entry stands at\n\n" +
                           inArbeit + "\n\nRemove it to receive the exam.");
            continue;
        }
        BelegteNamen().erase(inArbeit);
        umwandeln(inArbeit, datei);
    }
}

std::vector<String_class> MarkierteDateienZurueckbenennen(const String_class& verzeichnis,
                                                          const String_class& endung)
{
    std::vector<String_class> zurueck;
    for (const String_class& datei : DateienDesMusters(verzeichnis + "*" + "." + endung)) {
        const String_class ordner = datei.FolderOfPath();
        String_class name = datei.FileNameOfPath();
        if (name.empty() || name[0] != '^')
            continue;
        // A file whose converter still runs (another program that receives) stays in work there.
        platform::FileClaim anspruch;
        if (!anspruch.Take(platform::PathOnDisk(datei)))
            continue;
        String_class aktuell = datei;
        while (!name.empty() && name[0] == '^') {
            name.erase(0, 1);
            if (DateiUmbenennenFrei(aktuell, ordner + name)) {
                aktuell = ordner + name;
                continue;
            }
            const String_class ersatz = ordner + "x" + name;
            if (DateiUmbenennenFrei(aktuell, ersatz)) {
                aktuell = ersatz;
                name = "x" + name;
                continue;
            }
            MessageDialog_class::WarningStanding(0, "Cannot rename " + ersatz);
            break;
        }
        if (aktuell != datei)
            zurueck.push_back(aktuell);
    }
    return zurueck;
}

int RohdateiAblegen(GFRohdaten_klasse& roh, const String_class& ziel, bool wiederhergestellt)
{
    // A nameless exam file (".gftemp") is never written: its name comes from the exam.
    const String_class name = ziel.FileNameOfPath();
    if (name.empty() || name[0] == '.' || SchrittFaellt("exam file"))
        return -1;
    GfRohdatFile_klasse rohdatei;
    if (!wiederhergestellt)
        return rohdatei.Schreiben(roh, ziel);
    // The exam's bytes without the handle of the memory block that held it.
    const auto ohneHandle = [](std::string bytes) {
        if (bytes.size() == static_cast<std::size_t>(rohblock::kGroesse))
            bytes.replace(rohblock::kBlockHandle, 4, 4, '\0');
        return bytes;
    };
    roh.FormatSetzen(1);
    const std::string block =
        roh.Kopf()
            ? ohneHandle(std::string(reinterpret_cast<const char*>(roh.Kopf()->data()), rohblock::kGroesse))
            : std::string();
    roh.FormatSetzen(2);
    const String_class ordner = ziel.FolderOfPath();
    for (const char* muster : {"*.gftemp", "*.gfactiv"}) {
        for (const String_class& datei : DateienDesMusters(ordner + muster)) {
            std::string inhalt;
            if (!block.empty() && platform::ReadWholeFile(platform::PathOnDisk(datei), inhalt) &&
                ohneHandle(inhalt) == block)
                return 0;
        }
    }
    const std::string stamm = ziel.substr(0, ziel.size() - ziel.ExtensionOfPath().size() - 1);
    return rohdatei.Schreiben(roh, stamm + GfRohdatFile_klasse::kWiederMarke + "." + ziel.ExtensionOfPath());
}

Ablieferung ExamAbliefern(GFRohdaten_klasse& roh, const String_class& inArbeit, const String_class& gefunden,
                          const String_class& endung, std::set<std::string>& unterbrochen,
                          String_class& grund)
{
    grund = UnlesbaresExam(roh);
    if (!grund.empty())
        return Ablieferung::Unlesbar;
    const String_class reportName = roh.Report_Name();
    const bool wieder = unterbrochen.erase(gefunden) > 0;
    if (RohdateiAblegen(roh, inArbeit.FolderOfPath() + reportName + "." + "gftemp", wieder) != 0) {
        // The trouble is the program's, the device file is good.
        if (wieder)
            unterbrochen.insert(gefunden);
        DateiZurueckstellen(inArbeit, gefunden, "writing the exam file");
        return Ablieferung::Zurueckgestellt;
    }
    if (KopienAblegen(inArbeit, reportName, endung) != 1) {
        // Its exam is delivered; taken up again, it is not delivered a second time.
        unterbrochen.insert(gefunden);
        DateiZurueckstellen(inArbeit, gefunden, "the backup copy", false);  // KopienAblegen told it
        return Ablieferung::Zurueckgestellt;
    }
    ZurueckstellenErledigt();
    return Ablieferung::Geliefert;
}
