#include "receivers/pdif_dicom/PdifPerimeter.h"

#include <algorithm>
#include <vector>

#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "formats/DicomReader.h"
#include "formats/ImportLog.h"
#include "formats/PdifRecord.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// Language texts.
constexpr int kTextImportFehler = 44;       // heading of the import error prompt
constexpr int kTextNichtLoeschbar = 55074;  // a file could not be deleted

const char* const kPdif = "pdi";
const char* const kDicom = "dcm";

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

int Kopieren(const String_class& quelle, const String_class& ziel)
{
    File_klasse datei;
    datei.NameSetzen(quelle);
    return datei.Kopieren(ziel, 0) == 1 ? 1 : 0;
}

// 1 when the file is gone (a missing file counts as deleted).
int Loeschen(const String_class& pfad)
{
    if (!Vorhanden(pfad))
        return 1;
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

Optionen_klasse* OptionenNeuGelesen(Optionen_klasse& ersatz)
{
    Optionen_klasse* optionen = ModulOptionen();
    if (!optionen)
        optionen = &ersatz;
    optionen->Einlesen();
    return optionen;
}
}  // namespace

int& PdifFehlerAnzahl()
{
    static int anzahl = 0;
    return anzahl;
}

int& DicomFehlerAnzahl()
{
    static int anzahl = 0;
    return anzahl;
}

PdifPerimeter_klasse::PdifPerimeter_klasse() : lesepuffer_(std::make_unique<uint8_t[]>(kPufferGroesse))
{
    System_klasse::FalscheDateienSuchen(Empfangsverzeichnis(), 1);
}

PdifPerimeter_klasse::~PdifPerimeter_klasse() = default;

String_class PdifPerimeter_klasse::Empfangsverzeichnis()
{
    String_class verzeichnis = EmpfangsVerzeichnis();
    if (verzeichnis.IsBlank())
        verzeichnis = System_klasse::ExchangeVerzeichnis();
    verzeichnis.AddBackslash();
    return verzeichnis;
}

int PdifPerimeter_klasse::Abfragen()
{
    const String_class empfang = Empfangsverzeichnis();
    DateienSammeln(System_klasse::WindowsDatenVerzeichnis(), empfang, kPdif);
    DateienSammeln(System_klasse::ExchangeVerzeichnis(), empfang, kPdif);
    DateienSammeln(System_klasse::ExchangeVerzeichnis(), empfang, kDicom);
    DateienImportieren(empfang);
    System_klasse::PollingStempelSchreiben(empfang);
    return 1;
}

void PdifPerimeter_klasse::DateienSammeln(const String_class& quelle, const String_class& ziel,
                                          const String_class& endung)
{
    if (GrossGetrimmt(quelle) == GrossGetrimmt(ziel))
        return;
    String_class zielOrdner = ziel;
    zielOrdner.AddBackslash();
    for (const String_class& datei : DateienDesMusters(quelle + "*" + "." + endung)) {
        const String_class kopie = FreierName(zielOrdner + datei.FileNameOfPath());
        if (!Kopieren(datei, kopie) || loeschFehlerGemeldet_)
            continue;
        if (!Loeschen(datei)) {
            MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + datei, 0, "", 0, 0);
            loeschFehlerGemeldet_ = 1;
        }
    }
}

void PdifPerimeter_klasse::DateienUmbenennen()
{
    for (const char* endung : {kPdif, kDicom}) {
        for (const String_class& datei : DateienDesMusters(Empfangsverzeichnis() + "*" + "." + endung)) {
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
}

void PdifPerimeter_klasse::DateienImportieren(const String_class& verzeichnis)
{
    String_class ordner = verzeichnis;
    ordner.AddBackslash();
    PdifDateiImportieren(ordner + "*" + "." + kPdif);
    DicomDateiImportieren(ordner + "*" + "." + kDicom);
}

void PdifPerimeter_klasse::PdifDateiImportieren(const String_class& muster)
{
    DateiImportieren(muster, Art::Pdif);
}

void PdifPerimeter_klasse::DicomDateiImportieren(const String_class& muster)
{
    DateiImportieren(muster, Art::Dicom);
}

int64_t PdifPerimeter_klasse::DateiLesen(const String_class& pfad, int64_t& groesse)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    groesse = datei.Groesse();
    if (groesse < 0)
        return -1;
    const int64_t anzahl = std::min<int64_t>(groesse, kPufferGroesse);
    if (anzahl == 0)
        return 0;
    datei.RecordLaenge() = static_cast<int>(anzahl);
    if (datei.Oeffnen("rb") != 0)
        return -1;
    const int64_t gelesen = datei.RecordLesen(0, lesepuffer_.get()) == 0 ? anzahl : -1;
    datei.Schliessen();
    return gelesen;
}

void PdifPerimeter_klasse::DateiImportieren(const String_class& muster, Art art)
{
    const char* endung = art == Art::Pdif ? kPdif : kDicom;
    int& fehlerAnzahl = art == Art::Pdif ? PdifFehlerAnzahl() : DicomFehlerAnzahl();
    // One converter serves the batch (its log switches are read once); every file is converted
    // into a fresh raw exam, so nothing of one patient's exam is carried into the next.
    PdifRohdaten_klasse pdif;
    DicomRohdaten_klasse dicom;

    for (const String_class& pfad : DateienDesMusters(muster)) {
        const String_class name = pfad.FileNameOfPath();
        if (name.empty() || name[0] == '^')
            continue;
        const String_class ordner = pfad.FolderOfPath();
        const String_class inArbeit = ordner + "^" + name;
        if (!Umbenennen(pfad, inArbeit))
            continue;

        GFRohdaten_klasse roh;
        ImportFehlerText() = "??";
        int64_t groesse = 0;
        const int64_t gelesen = DateiLesen(inArbeit, groesse);
        int ergebnis = -1;
        if (art == Art::Pdif) {
            pdif.SatzUebernehmen(lesepuffer_.get(), std::max<int64_t>(gelesen, 0));
            ergebnis = pdif.UmwandlungNachGfRohdaten(roh, pfad);
        } else {
            // A file that changed size while it was read is taken as far as it was read.
            dicom.DateiLaenge() =
                groesse > DicomRohdaten_klasse::kMaxDateiLaenge ? groesse : std::max<int64_t>(gelesen, 0);
            if (dicom.DateiLesen(lesepuffer_.get()) == 0)
                ergebnis = dicom.UmwandlungNachGfRohdaten(roh, pfad);
        }

        bool loeschen = false;
        if (ergebnis == 0) {
            const String_class reportName = roh.Report_Name();
            GfRohdatFile_klasse rohdatei;
            if (!reportName.empty() && rohdatei.Schreiben(roh, ordner + reportName + "." + "gftemp") == 0) {
                Optionen_klasse ersatz;
                Optionen_klasse* optionen = OptionenNeuGelesen(ersatz);
                bool gesichert = true;
                const String_class backup = optionen->BackupVerzeichnis();
                if (optionen->Daten.BackupSwitch() != 0 && !backup.IsBlank())
                    gesichert = Kopieren(inArbeit, FreierName(backup + reportName + "." + endung)) == 1;
                Kopieren(inArbeit, System_klasse::LogVerzeichnis() + "LastRawdata." + endung + ".bak");
                // Without its backup copy the device file stays (under its "^" name).
                loeschen = gesichert;
            } else {
                const String_class frage = "Severious error when converting the file\n\n" + pfad +
                                           "\n\nDelete the file that made the trouble ?";
                loeschen = MessageDialog_class::Question(0, frage, 0, 0, 0, "") == kDialogYes;
            }
        } else {
            ++fehlerAnzahl;
            String_class patient;
            String_class auge;
            if (art == Art::Pdif) {
                try {
                    patient = pdif.PatientenName();
                } catch (...) {
                }
                try {
                    auge = pdif.AugeText();
                } catch (...) {
                }
            } else if (GFRohdatenSatz_klasse* satz = roh.Block()) {
                patient = satz->Patient.patientName;
                auge.SetEyeText(satz->Kennung.eye, 0, 0, 0);
            }
            if (patient.IsBlank())
                patient = "??";
            // The report keeps a copy in "ErrorFiles" and removes the device file only once the
            // copy is made; otherwise the file stays under its "^" name.
            System_klasse::ImportFehlerBerichtErstellen(PortName(), inArbeit, patient, auge,
                                                        ImportFehlerText());
        }

        if (loeschen && !Loeschen(inArbeit))
            MessageKleinerDialog_class::Warning(kTextNichtLoeschbar, "\n\n" + inArbeit, 0, "", 0, 0);
    }

    String_class ueberschrift;
    ueberschrift.LoadText(kTextImportFehler);
    System_klasse::ImportFehlerBerichtMelden(ueberschrift, fehlerAnzahl);
}
