#include "receivers/hfa/HfaImport.h"

#include <algorithm>
#include <vector>

#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "formats/HfaRecord.h"
#include "formats/SerialPort.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// Language texts.
constexpr int kTextImportFehler = 35;       // heading of the import error prompt
constexpr int kTextNichtLoeschbar = 55074;  // a file could not be deleted

const char* const kEndung = "hfa";
const char* const kOctopusEndung = "OC1";
const char* const kLetzteDatei = "LastRawdata.";

String_class GrossGetrimmt(String_class text)
{
    text.Trim();
    text.ToUpper(0);
    return text;
}

bool Vorhanden(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Existiert() == 1;
}

// The path itself when no file has that name, else the first free name with "_2", "_3" ...
// before the extension.
String_class FreierName(const String_class& pfad)
{
    if (!Vorhanden(pfad))
        return pfad;
    const String_class ordner = pfad.FolderOfPath();
    const String_class name = pfad.FileNameOfPath();
    const std::size_t punkt = name.rfind('.');
    const String_class stamm = punkt == std::string::npos ? name : String_class(name.substr(0, punkt));
    const String_class endung =
        punkt == std::string::npos ? String_class() : String_class(name.substr(punkt));
    for (int n = 2; n < 10000; ++n) {
        const String_class kandidat = ordner + stamm + "_" + String_class(n) + endung;
        if (!Vorhanden(kandidat))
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

// Copies the file to `ziel`, replacing a file of that name; 1 when copied.
int Kopieren(const String_class& quelle, const String_class& ziel)
{
    File_klasse datei;
    datei.NameSetzen(quelle);
    return datei.Kopieren(ziel, 0) == 1 ? 1 : 0;
}

int Loeschen(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Loeschen(0) ? 1 : 0;
}

// Renames a file unless the new name is taken; 1 when renamed.
int Umbenennen(const String_class& alt, const String_class& neu)
{
    if (Vorhanden(neu))
        return 0;
    File_klasse datei;
    datei.NameSetzen(alt);
    return datei.Umbenennen(neu, 0) == 1 ? 1 : 0;
}

// Reads up to `groesse` bytes from the start of the file; the number read.
int DateiLesen(const String_class& pfad, char* puffer, int groesse)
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

Optionen_klasse* OptionenNeuGelesen(Optionen_klasse& ersatz)
{
    Optionen_klasse* optionen = ModulOptionen();
    if (!optionen)
        optionen = &ersatz;
    optionen->Einlesen();
    return optionen;
}
}  // namespace

HfaImport_klasse::HfaImport_klasse(SerielleSchnittstelle_klasse& geraet) : geraet_(geraet) {}

HfaImport_klasse::~HfaImport_klasse() = default;

String_class HfaImport_klasse::Empfangsverzeichnis()
{
    String_class verzeichnis = EmpfangsVerzeichnis();
    if (verzeichnis.IsBlank())
        verzeichnis = System_klasse::ExchangeVerzeichnis();
    verzeichnis.AddBackslash();
    return verzeichnis;
}

int HfaImport_klasse::Abfragen()
{
    const String_class empfang = Empfangsverzeichnis();
    DateienVerschieben(System_klasse::ExchangeVerzeichnis(), empfang, kOctopusEndung);
    DateienImportieren(empfang + "*" + "." + kEndung);
    System_klasse::PollingStempelSchreiben(empfang);
    return 1;
}

void HfaImport_klasse::DateienVerschieben(const String_class& quelle, const String_class& ziel,
                                          const String_class& endung)
{
    if (GrossGetrimmt(quelle) == GrossGetrimmt(ziel))
        return;
    String_class zielOrdner = ziel;
    zielOrdner.AddBackslash();
    for (const String_class& datei : DateienDesMusters(quelle + "*" + "." + endung)) {
        const String_class kopie = FreierName(zielOrdner + datei.FileNameOfPath());
        if (!Kopieren(datei, kopie) || keinLoeschenMehr_)
            continue;
        if (!Loeschen(datei)) {
            MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + datei, 0, "", 0, 0);
            keinLoeschenMehr_ = 1;
        }
    }
}

void HfaImport_klasse::DateienUmbenennen()
{
    for (const String_class& datei : DateienDesMusters(Empfangsverzeichnis() + "*" + "." + kEndung)) {
        const String_class ordner = datei.FolderOfPath();
        String_class name = datei.FileNameOfPath();
        String_class aktuell = datei;
        while (!name.empty() && name[0] == '^') {
            name.erase(0, 1);
            if (Umbenennen(aktuell, ordner + name)) {
                aktuell = ordner + name;
                continue;
            }
            const String_class ersatz = ordner + "x" + name;
            if (Umbenennen(aktuell, ersatz)) {
                aktuell = ersatz;
                name = "x" + name;
                continue;
            }
            MessageDialog_class::Warning(0, "Cannot rename " + ersatz, 0, "", 0, 0);
            break;
        }
    }
}

void HfaImport_klasse::DateienImportieren(const String_class& muster)
{
    for (const String_class& datei : DateienDesMusters(muster)) {
        const String_class name = datei.FileNameOfPath();
        if (name.empty() || name[0] == '^')
            continue;
        const String_class inArbeit = datei.FolderOfPath() + "^" + name;
        if (!Umbenennen(datei, inArbeit))
            continue;
        DateiUmwandeln(inArbeit, datei);
    }
    String_class ueberschrift;
    ueberschrift.LoadText(kTextImportFehler);
    System_klasse::ImportFehlerBerichtMelden(ueberschrift, ImportFehlerAnzahl());
}

void HfaImport_klasse::DateiUmwandeln(const String_class& inArbeit, const String_class& anzeigeName)
{
    // Characters the file does not have read as '0', which decode to zero bytes.
    puffer_.fill('0');
    DateiLesen(inArbeit, puffer_.data(), kPufferGroesse);

    // Every file starts from a fresh raw exam: nothing of the previous file is carried over.
    HfaRohdaten_klasse hfa(geraet_.Einstellungen().datumsFormat);
    GFRohdaten_klasse roh;
    String_class fehlerText;
    if (hfa.NachGfRohdaten(kPufferGroesse, puffer_.data(), roh) == 0) {
        const String_class ordner = inArbeit.FolderOfPath();
        const String_class reportName = roh.Report_Name();
        GfRohdatFile_klasse rohdatei;
        if (!reportName.empty() && rohdatei.Schreiben(roh, ordner + reportName + "." + "gftemp") == 0) {
            Optionen_klasse ersatz;
            Optionen_klasse* optionen = OptionenNeuGelesen(ersatz);
            bool gesichert = true;
            const String_class backup = optionen->BackupVerzeichnis();
            if (optionen->Daten.BackupSwitch() != 0 && !backup.IsBlank())
                gesichert = Kopieren(inArbeit, FreierName(backup + reportName + "." + kEndung)) == 1;
            Kopieren(inArbeit, System_klasse::LogVerzeichnis() + kLetzteDatei + kEndung + ".bak");
            // Without its backup copy the device file stays (under its "^" name).
            if (gesichert && !Loeschen(inArbeit))
                MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + inArbeit, 0, "", 0, 0);
            return;
        }
        fehlerText = "raw exam not written";
    } else {
        fehlerText = hfa.FehlerText();
    }

    const String_class frage = "Severious error when converting the file\n\n" + anzeigeName +
                               "\n\nDelete the file that made the trouble ?";
    if (MessageDialog_class::Question(0, frage, 0, 0, 0, "") != kDialogYes)
        return;  // stays under its "^" name until the next load
    // The report moves the file into "ErrorFiles": it is deleted only once its copy is made.
    ++ImportFehlerAnzahl();
    System_klasse::ImportFehlerBerichtErstellen(geraet_.PortName(), inArbeit, "??", "?", fehlerText);
    if (Vorhanden(inArbeit))
        MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + inArbeit, 0, "", 0, 0);
}
