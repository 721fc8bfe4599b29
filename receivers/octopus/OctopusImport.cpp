#include "receivers/octopus/OctopusImport.h"

#include <algorithm>

#include "core/System.h"
#include "formats/Octopus101.h"
#include "formats/Octopus123.h"
#include "formats/Octopus301.h"
#include "formats/OctopusConversion.h"
#include "formats/SerialPort.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// Language texts.
constexpr int kTextImportFehler = 38;           // heading of the import error prompt
constexpr int kTextKinetischAbgelehnt = 55065;  // kinetic Octopus 101 exams are not imported
}  // namespace

OctoImport_klasse::OctoImport_klasse(const SerielleSchnittstelle_klasse& geraet) : geraet_(geraet) {}

OctoImport_klasse::~OctoImport_klasse() = default;

String_class OctoImport_klasse::Empfangsverzeichnis()
{
    return EmpfangsOrdner();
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
    ::DateienVerschieben(quelle, ziel, endung, keinLoeschenMehr_);
}

void OctoImport_klasse::DateienUmbenennen()
{
    for (const String_class& datei : MarkierteDateienZurueckbenennen(Empfangsverzeichnis(), kEndung))
        unterbrochen_.insert(datei);
}

void OctoImport_klasse::DateienImportieren(const String_class& verzeichnis)
{
    String_class ordner = verzeichnis;
    ordner.AddBackslash();
    DateiImportieren(ordner + "*" + "." + kEndung);
}

void OctoImport_klasse::DateiImportieren(const String_class& muster)
{
    DateienInArbeitNehmen(muster, [this](const String_class& inArbeit, const String_class& gefunden) {
        DateiUmwandeln(inArbeit, gefunden);
    });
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
    const int gelesen = DateiAnfangLesen(inArbeit, puffer_.data(), kPufferGroesse);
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
                MessageKleinerDialog_class::WarningStanding(kTextKinetischAbgelehnt, "");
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
        // A record whose eye, date, name or points were not read is a damaged file like one
        // that did not convert: it never becomes an exam.
        String_class grund;
        switch (ExamAbliefern(roh, inArbeit, anzeigeName, kEndung, unterbrochen_, grund)) {
            case Ablieferung::Geliefert:
                loeschen = true;
                break;
            case Ablieferung::Unlesbar:
                ergebnis = -1;
                OctoUmwandlungsFehlerText() = grund;
                break;
            case Ablieferung::Zurueckgestellt:
            case Ablieferung::Anderswo:
                break;
        }
    }
    // A file another program took up and removed meanwhile read as nothing: that one has its exam.
    if (!abgelehnt && ergebnis != 0 && !AnderswoGenommen(inArbeit)) {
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
        // copy is made; otherwise the file waits under its "^" name and its copy is tried again
        // at the next polls.
        FehlerhafteDateiAblegen(geraet_.PortName(), inArbeit, patient, auge, OctoUmwandlungsFehlerText());
    }

    if (loeschen && !GeraeteDateiEntfernen(inArbeit))
        NichtLoeschbarMelden(inArbeit);
}
