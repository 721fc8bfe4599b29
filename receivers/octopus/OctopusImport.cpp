#include "receivers/octopus/OctopusImport.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "formats/Octopus101.h"
#include "formats/Octopus123.h"
#include "formats/Octopus301.h"
#include "formats/OctopusConversion.h"
#include "formats/SerialPort.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// Language texts.
constexpr int kTextImportFehler = 38;           // heading of the import error prompt
constexpr int kTextKinetischAbgelehnt = 55065;  // kinetic Octopus 101 exams are not imported
constexpr int kTextNichtLoeschbar = 55074;      // a file could not be deleted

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

// The files of a pattern, as the file search lists them.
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

// Reads up to `groesse` bytes from the start of the file; the number read (0 for a file that
// cannot be opened or read, which the file layer reports itself).
int DateiLesen(const String_class& pfad, uint8_t* puffer, int groesse)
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

OctoImport_klasse::OctoImport_klasse(const SerielleSchnittstelle_klasse& geraet) : geraet_(geraet) {}

OctoImport_klasse::~OctoImport_klasse() = default;

String_class OctoImport_klasse::Empfangsverzeichnis()
{
    String_class verzeichnis = EmpfangsVerzeichnis();
    if (verzeichnis.IsBlank())
        verzeichnis = System_klasse::ExchangeVerzeichnis();
    verzeichnis.AddBackslash();
    return verzeichnis;
}

int OctoImport_klasse::Abfragen()
{
    const String_class empfang = Empfangsverzeichnis();
    DateienVerschieben(System_klasse::WindowsDatenVerzeichnis(), empfang, kEndung);
    DateienVerschieben(System_klasse::ExchangeVerzeichnis(), empfang, kEndung);
    DateienImportieren(empfang);
    System_klasse::PollingStempelSchreiben(empfang);
    return 1;
}

void OctoImport_klasse::DateienVerschieben(const String_class& quelle, const String_class& ziel,
                                           const String_class& endung)
{
    if (GrossGetrimmt(quelle) == GrossGetrimmt(ziel))
        return;
    String_class zielOrdner = ziel;
    zielOrdner.AddBackslash();
    for (const String_class& datei : DateienDesMusters(quelle + "*" + "." + endung)) {
        // A file waiting in the target under the same name is never replaced.
        const String_class kopie = FreierName(zielOrdner + datei.FileNameOfPath());
        if (!Kopieren(datei, kopie) || keinLoeschenMehr_)
            continue;
        if (!Loeschen(datei)) {
            MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + datei, 0, "", 0, 0);
            keinLoeschenMehr_ = 1;
        }
    }
}

void OctoImport_klasse::DateienUmbenennen()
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

void OctoImport_klasse::DateienImportieren(const String_class& verzeichnis)
{
    String_class ordner = verzeichnis;
    ordner.AddBackslash();
    DateiImportieren(ordner + "*" + "." + kEndung);
}

void OctoImport_klasse::DateiImportieren(const String_class& muster)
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

OctoImport_klasse::Art OctoImport_klasse::ArtErkennen(const uint8_t* daten, int laenge)
{
    const int bereich = std::clamp(laenge, 0, kKennungsBereich);
    std::string text;
    for (int i = 0; i < bereich; ++i) {
        if (daten[i] == 0) {
            if (i < 2) {
                text.push_back('\x01');  // a length byte, not the end of the text
                continue;
            }
            break;
        }
        text.push_back(static_cast<char>(daten[i]));
    }
    if (text.find("O123") != std::string::npos)
        return Art::O123;
    if (text.find("PER") != std::string::npos)
        return Art::PER;
    if (text.find("O30") != std::string::npos)
        return Art::O301;
    return Art::Unbekannt;
}

void OctoImport_klasse::DateiUmwandeln(const String_class& inArbeit, const String_class& anzeigeName)
{
    // Bytes the file does not have read as '0'; the records are told how many came.
    puffer_.fill('0');
    const int gelesen = DateiLesen(inArbeit, puffer_.data(), kPufferGroesse);
    const Art art = ArtErkennen(puffer_.data(), gelesen);

    // Every file starts from fresh objects: nothing of the previous file is carried over.
    GFRohdaten_klasse roh;
    Octo123Record_klasse record123;
    OctoUmwandlungsFehlerText() = "??";
    int ergebnis = -1;
    bool abgelehnt = false;
    switch (art) {
        case Art::O123:
            record123.PufferUebernehmen(puffer_.data(),
                                        std::min(gelesen, Octo123Record_klasse::kDateiLeseLaenge));
            ergebnis = record123.UmwandlungNachGfRohdaten(roh);
            break;
        case Art::PER: {
            Octo101Record_klasse record101;
            const int verfuegbar = std::clamp(gelesen - Octo101Record_klasse::kDateiKopfLaenge, 0,
                                              Octo101Record_klasse::kRecordLaenge);
            record101.PufferUebernehmen(puffer_.data() + Octo101Record_klasse::kDateiKopfLaenge, verfuegbar);
            ergebnis = record101.UmwandlungNachGfRohdaten(roh);
            if (record101.IstKinetisch()) {
                MessageKleinerDialog_class::Warning(kTextKinetischAbgelehnt, "", 0, "", 0, 0);
                abgelehnt = true;
            }
            break;
        }
        case Art::O301: {
            Octo301Record_klasse record301;
            record301.PufferUebernehmen(puffer_.data(),
                                        std::min(gelesen, Octo301Record_klasse::kDateiLeseLaenge));
            ergebnis = record301.UmwandlungNachGfRohdaten(roh);
            break;
        }
        case Art::Unbekannt:
            break;
    }

    bool loeschen = false;
    if (abgelehnt) {
        loeschen = true;
    } else if (ergebnis == 0) {
        const String_class ordner = inArbeit.FolderOfPath();
        const String_class reportName = roh.Report_Name();
        GfRohdatFile_klasse rohdatei;
        if (rohdatei.Schreiben(roh, ordner + reportName + "." + "gftemp") == 0) {
            Optionen_klasse ersatz;
            Optionen_klasse* optionen = OptionenNeuGelesen(ersatz);
            bool gesichert = true;
            const String_class backup = optionen->BackupVerzeichnis();
            if (optionen->Daten.BackupSwitch() != 0 && !backup.IsBlank())
                gesichert = Kopieren(inArbeit, FreierName(backup + reportName + "." + kEndung)) == 1;
            Kopieren(inArbeit, System_klasse::LogVerzeichnis() + kLetzteDatei + kEndung + ".bak");
            // Without its backup copy the device file stays (under its "^" name).
            loeschen = gesichert;
        } else {
            const String_class frage = "Severious error when converting the file\n\n" + anzeigeName +
                                       "\n\nDelete the file that made the trouble ?";
            loeschen = MessageDialog_class::Question(0, frage, 0, 0, 0, "") == kDialogYes;
        }
    } else {
        ++ImportFehlerAnzahl();
        String_class patient = "??";
        String_class auge = "?";
        if (art == Art::O123) {
            try {
                patient = record123.PatientenName();
                if (patient.IsBlank())
                    patient = "??";
            } catch (...) {
            }
            try {
                auge = record123.Auge();
            } catch (...) {
            }
        }
        // The report keeps a copy in "ErrorFiles" and removes the device file only once the
        // copy is made; otherwise the file stays under its "^" name.
        System_klasse::ImportFehlerBerichtErstellen(geraet_.PortName(), inArbeit, patient, auge,
                                                    OctoUmwandlungsFehlerText());
    }

    if (loeschen && !Loeschen(inArbeit))
        MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + inArbeit, 0, "", 0, 0);
}
