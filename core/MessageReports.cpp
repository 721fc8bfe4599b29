// Reports a user can keep: message reports and the import error report with its error files.
#include <cstdint>
#include <string>

#include "core/Datum.h"
#include "core/File.h"
#include "core/MessageService.h"
#include "core/System.h"
#include "core/Zeit.h"
#include "platform/OpenDocument.h"

namespace {
const char* const kImportFehlerBericht = "IMPORT-ERROR-REPORT.txt";
constexpr int kMeldungsBerichteHoechstens = 19;
constexpr int kMeldungsBerichtVersuche = 23;
constexpr int kAlteBerichtZeilen = 87;

// Number of the last message report of this process (0 before the first).
int32_t g_meldungsBerichtNummer = 0;

String_class ZweiStellen(int wert)
{
    String_class text(wert);
    text.PadLeft('0', 2);
    return text;
}

// Today as year-month-day ("2026-08-24").
String_class HeuteAlsText()
{
    Datum_klasse heute;
    heute.Heute();
    return heute.AlsText(255, 4, 0, 0, 1);
}

String_class MeldungsBerichtName(const String_class& logVerzeichnis, int nummer)
{
    return logVerzeichnis + "MessageReport_" + ZweiStellen(nummer) + ".txt";
}

bool Vorhanden(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Existiert() == 1;
}

// The name of the copy in the error-file folder: "ERROR_" date "_" time "." extension "xx".
// The extension comes from the file name alone, so a dot in a folder name cannot lead the copy
// out of the error-file folder. A name taken already (another failure in the same second) gets
// "_2", "_3", ... in front of the extension, so no earlier copy is overwritten.
String_class FehlerDateiName(const String_class& fehlerVerzeichnis, const String_class& datei)
{
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    const String_class stamm = fehlerVerzeichnis + "ERROR_" + HeuteAlsText() + "_" + jetzt.AlsText(1, "");
    const String_class endung = String_class(datei.FileNameOfPath()).ExtensionOfPath() + "xx";
    String_class name = stamm + "." + endung;
    for (int n = 2; n < 10000 && Vorhanden(name); ++n)
        name = stamm + "_" + String_class(n) + "." + endung;
    return name;
}
}  // namespace

int System_klasse::MeldungsBerichtSchreiben(const String_class& meldung)
{
    const String_class logVerzeichnis = LogVerzeichnis();
    String_class pfad;
    for (int versuch = 0; versuch < kMeldungsBerichtVersuche; ++versuch) {
        if (++g_meldungsBerichtNummer > kMeldungsBerichteHoechstens)
            g_meldungsBerichtNummer = 1;
        pfad = MeldungsBerichtName(logVerzeichnis, g_meldungsBerichtNummer);
        if (!Vorhanden(pfad))
            break;
    }

    File_klasse datei;
    datei.NameSetzen(pfad);
    if (datei.Neu("w+t", 0) != 0)
        return 0;
    if (datei.Oeffnen("a+t") != 0)
        return 0;
    const String_class zeilen[] = {
        "VELMORIN -- MESSAGE",
        "",
        "Please store and/or print this report for your documentation !",
        "",
        "Date of report:\t\t" + HeuteAlsText(),
        "Computer Name:\t\t" + Computername(),
        "Current User:\t\t" + BenutzerName(),
        "",
        "****** MESSAGE ******",
        "",
        meldung,
        "",
        "****** END OF MESSAGE ******",
    };
    for (const String_class& zeile : zeilen)
        datei.ZeileAnhaengen(zeile.c_str());
    datei.Schliessen();

    platform::OpenDocument(pfad, logVerzeichnis);
    return 1;
}

String_class System_klasse::FehlerDateiAblegen(const String_class& datei,
                                               const std::function<void()>& entfernen)
{
    const String_class fehlerVerzeichnis = LogVerzeichnis() + "ErrorFiles/";
    VerzeichnisAnlegen(fehlerVerzeichnis);
    // The device file leaves the polled folders only when its copy is safe.
    const String_class kopie = FehlerDateiName(fehlerVerzeichnis, datei);
    File_klasse quelle;
    quelle.NameSetzen(datei);
    quelle.FehlerAnzeigen() = 0;
    const int kopiert = quelle.Kopieren(kopie, 0);
    quelle.Schliessen();
    if (kopiert != 1 || !Vorhanden(kopie))
        return String_class();
    if (entfernen) {
        entfernen();
    } else {
        File_klasse geliefert;
        geliefert.NameSetzen(datei);
        geliefert.Loeschen(1);
    }
    return kopie.FileNameOfPath();
}

int System_klasse::ImportFehlerBerichtErstellen(const String_class& schnittstelle, const String_class& datei,
                                                const String_class& patientName, const String_class& auge,
                                                const String_class& fehlerText,
                                                const std::function<void()>& entfernen)
{
    {
        System_klasse aufraeumen;
        aufraeumen.AlteDateienLoeschen(ExchangeVerzeichnis() + "ERROR*.*_", 0, 0);
        aufraeumen.AlteDateienLoeschen(ExchangeVerzeichnis() + "PORT?ERR.log", 0, 0);
    }

    const String_class bericht = LogVerzeichnis() + kImportFehlerBericht;
    // After a failed copy the device file stays where it is, and the entry names it with its
    // folder.
    const String_class kopie = FehlerDateiAblegen(datei, entfernen);
    const String_class eintragsDatei = kopie.empty() ? datei : kopie;

    String_class name = patientName;
    name.Trim();
    const String_class eintrag = "***(" + schnittstelle + " Interface)  " + "DATA FILE: " + eintragsDatei +
                                 "   PATIENT NAME:" + name + "  " + "   EYE:" + auge + "  " + "\n" +
                                 "ERROR: " + fehlerText + "\n";
    ZeileVoranstellen(bericht, eintrag, kAlteBerichtZeilen);
    return kopie.empty() ? 0 : 1;
}

void System_klasse::ImportFehlerBerichtMelden(const String_class& ueberschrift, int& fehlerAnzahl)
{
    if (fehlerAnzahl <= 0)
        return;
    const String_class bericht = LogVerzeichnis() + kImportFehlerBericht;
    String_class hinweis;
    hinweis.LoadText(55001);
    const String_class frage = ueberschrift + "\n\n" + hinweis + "\n\n    " + bericht;
    // The question stands while the receiving goes on; the report opens when it is answered.
    const std::string berichtPfad = bericht;
    const std::string austausch = ExchangeVerzeichnis();
    fehlerAnzahl = 0;
    MessageService_class::AskStanding("import-error-report " + std::string(ueberschrift),
                                      MessageService_class::Build::Normal, 0, frage,
                                      [berichtPfad, austausch](int antwort) {
                                          if (antwort == MessageService_class::kYes)
                                              platform::OpenDocument(berichtPfad, austausch);
                                      });
}
