#include "receivers/pdif_dicom/PdifPerimeter.h"

#include <algorithm>

#include "core/File.h"
#include "core/System.h"
#include "formats/DicomReader.h"
#include "formats/ImportLog.h"
#include "formats/PdifRecord.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// Language texts.
constexpr int kTextImportFehler = 44;  // heading of the import error prompt

const char* const kPdif = "pdi";
const char* const kDicom = "dcm";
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
    return EmpfangsOrdner();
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
    DateienVerschieben(quelle, ziel, endung, loeschFehlerGemeldet_);
}

void PdifPerimeter_klasse::DateienUmbenennen()
{
    for (const char* endung : {kPdif, kDicom})
        for (const String_class& datei : MarkierteDateienZurueckbenennen(Empfangsverzeichnis(), endung))
            unterbrochen_.insert(datei);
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

    DateienInArbeitNehmen(muster, [&](const String_class& inArbeit, const String_class& pfad) {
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
            // A record whose eye, date, name or points were not read is a damaged file like one
            // that did not convert: it never becomes an exam.
            String_class grund;
            switch (ExamAbliefern(roh, inArbeit, pfad, endung, unterbrochen_, grund)) {
                case Ablieferung::Geliefert:
                    loeschen = true;
                    break;
                case Ablieferung::Unlesbar:
                    ergebnis = -1;
                    ImportFehlerText() = grund;
                    break;
                case Ablieferung::Zurueckgestellt:
                case Ablieferung::Anderswo:
                    break;
            }
        }
        // A file another program took up and removed meanwhile read as nothing: that one has its exam.
        if (ergebnis != 0 && !AnderswoGenommen(inArbeit)) {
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
            } else {
                // A file refused before its eye was read has an unknown eye ("??").
                GFRohdatenSatz_klasse* satz = roh.Block();
                if (satz)
                    patient = satz->Patient.patientName;
                auge.SetEyeText(satz ? satz->Kennung.eye : 0, 0, 0, 0);
            }
            if (patient.IsBlank())
                patient = "??";
            // The report keeps a copy in "ErrorFiles" and removes the device file only once the
            // copy is made; otherwise the file waits under its "^" name and its copy is tried again
            // at the next polls.
            FehlerhafteDateiAblegen(PortName(), inArbeit, patient, auge, ImportFehlerText());
        }

        if (loeschen && !GeraeteDateiEntfernen(inArbeit))
            NichtLoeschbarMelden(inArbeit);
    });

    String_class ueberschrift;
    ueberschrift.LoadText(kTextImportFehler);
    System_klasse::ImportFehlerBerichtMelden(ueberschrift, fehlerAnzahl);
}
