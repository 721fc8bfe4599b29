#include "receivers/hfa/HfaImport.h"

#include "core/System.h"
#include "formats/HfaRecord.h"
#include "formats/SerialPort.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// Language texts.
constexpr int kTextImportFehler = 35;  // heading of the import error prompt

const char* const kEndung = "hfa";
const char* const kOctopusEndung = "OC1";
}  // namespace

HfaImport_klasse::HfaImport_klasse(SerielleSchnittstelle_klasse& geraet) : geraet_(geraet) {}

HfaImport_klasse::~HfaImport_klasse() = default;

String_class HfaImport_klasse::Empfangsverzeichnis()
{
    return EmpfangsOrdner();
}

int HfaImport_klasse::Abfragen()
{
    const String_class empfang = Empfangsverzeichnis();
    DateienVerschieben(System_klasse::ExchangeVerzeichnis(), empfang, kOctopusEndung);
    DateienImportieren(empfang + "*" + "." + kEndung);
    // Records stored in the program's own exchange folder while the receiving was there (the
    // options' folder away) and waiting there still (for their backup copy) are taken up where
    // they are, with that folder's ledger, until none is left.
    const String_class eigener = System_klasse::ExchangeVerzeichnis();
    if (eigener != empfang)
        DateienImportieren(eigener + "*" + "." + kEndung);
    System_klasse::PollingStempelSchreiben(empfang);
    return 1;
}

void HfaImport_klasse::DateienVerschieben(const String_class& quelle, const String_class& ziel,
                                          const String_class& endung)
{
    ::DateienVerschieben(quelle, ziel, endung, keinLoeschenMehr_);
}

void HfaImport_klasse::DateienUmbenennen()
{
    for (const String_class& datei : MarkierteDateienZurueckbenennen(Empfangsverzeichnis(), kEndung))
        unterbrochen_.insert(datei);
}

void HfaImport_klasse::DateienImportieren(const String_class& muster)
{
    DateienInArbeitNehmen(muster, [this](const String_class& inArbeit, const String_class& gefunden) {
        DateiUmwandeln(inArbeit, gefunden);
    });
    String_class ueberschrift;
    ueberschrift.LoadText(kTextImportFehler);
    System_klasse::ImportFehlerBerichtMelden(ueberschrift, ImportFehlerAnzahl());
}

void HfaImport_klasse::DateiUmwandeln(const String_class& inArbeit, const String_class& anzeigeName)
{
    // Characters the file does not have read as '0', which decode to zero bytes.
    puffer_.fill('0');
    DateiAnfangLesen(inArbeit, puffer_.data(), kPufferGroesse);

    // Every file starts from a fresh raw exam: nothing of the previous file is carried over.
    HfaRohdaten_klasse hfa(geraet_.Einstellungen().datumsFormat);
    GFRohdaten_klasse roh;
    String_class fehlerText;
    if (hfa.NachGfRohdaten(kPufferGroesse, puffer_.data(), roh) != 0) {
        fehlerText = hfa.FehlerText();
    } else {
        // A record whose eye, date, name or points were not read is a damaged file like one
        // that did not convert: it never becomes an exam.
        switch (ExamAbliefern(roh, inArbeit, anzeigeName, kEndung, unterbrochen_, fehlerText)) {
            case Ablieferung::Geliefert:
                if (!GeraeteDateiEntfernen(inArbeit))
                    NichtLoeschbarMelden(inArbeit);
                return;
            case Ablieferung::Zurueckgestellt:
            case Ablieferung::Anderswo:
                return;
            case Ablieferung::Unlesbar:
                break;
        }
    }

    // A file another program took up and removed meanwhile read as nothing: that one has its exam.
    if (AnderswoGenommen(inArbeit))
        return;
    // Unanswered or kept, the file stays under its "^" name until the next load. Deleted, the
    // report moves it into "ErrorFiles" (it is deleted only once its copy is made; until then it
    // waits under its "^" name and the copy is tried again at the next polls) and offers itself.
    const String_class port = geraet_.PortName();
    FehlerhafteDateiLoeschenFragen(anzeigeName, [port, inArbeit, fehlerText] {
        if (FehlerhafteDateiAblegen(port, inArbeit, "??", "?", fehlerText) == 1 && DateiVorhanden(inArbeit))
            NichtLoeschbarMelden(inArbeit);
        String_class ueberschrift;
        ueberschrift.LoadText(kTextImportFehler);
        int fehler = 1;
        System_klasse::ImportFehlerBerichtMelden(ueberschrift, fehler);
    });
}
