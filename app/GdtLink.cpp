/*
 * Links the program with a practice software through GDT files. KommandozeileAuswerten takes the
 * oldest-named request file from the shared folder, checks it, binds the patient's database and
 * deletes the request; DatenSenden writes exams back as numbered result files. In message mode
 * EreignisVerarbeiten starts these steps from arriving events, and Antwort reports to the window
 * named by the last event that carried a text. The members patient_, gdtDatei_ and fehlerDatei_
 * carry the state of the current request between the methods, so the order in which they are set
 * matters.
 */
#include "app/GdtLink.h"

#include <sys/stat.h>

#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <thread>
#include <vector>

#include "app/Events.h"
#include "app/TorvaleApplication.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "platform/LocalMessages.h"
#include "platform/WorkFolders.h"
#include "shell/ProgramWindow.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kSpurDatei = "TorvaleLastCall.dat";
constexpr const char* kLetzteAnfrage = "LetzteGDTdatei.txt";
constexpr const char* kLetztesErgebnis = "LetzteGDTgesendet.txt";
constexpr const char* kSender = "VELMORIN";
// Result files are numbered 001 to 998, then from 000 again.
constexpr uint32_t kZaehlerGrenze = 999;
constexpr int kAntwortWarteMs = 5000;
// The error numbers of the link and their texts; any other number has the general text.
constexpr int kFehlerNummern[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 15};
// Runs parallel to kFehlerNummern by index: number 9 stands at index 6 and takes 55049. A new
// number needs its text at the same place.
constexpr int kFehlerTexte[] = {
    55043, 55044, 55045, 55046, 55047,  // text ids
    55048, 55049, 55050, 55051, 55055,  // text ids
};
constexpr int kTextAndererFehler = 55040;

// Characters that would change what a file name or a name pattern means become '_'.
String_class OhnePfadZeichen(String_class text)
{
    // The client's name comes from the command line and becomes part of file names, so a slash in
    // it must not lead into another folder.
    for (char& c : text)
        if (c == '/' || c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || c == ':' ||
            static_cast<unsigned char>(c) < 32)
            c = '_';
    return text;
}

// The first file of the folder whose name begins with `anfang` (any case), in name order.
String_class ErsteAnfrage(const String_class& ordner, String_class anfang)
{
    // Both sides are upper-cased for the comparison, while the returned path keeps the spelling on
    // disk, which later steps need to open the file.
    anfang.ToUpper(1);
    std::vector<std::string> namen;
    for (const platform::DirEntry& eintrag : platform::FindEntries(std::string(ordner), "*")) {
        // Plain files only: a link is never taken for a request.
        struct stat info {};
        if (eintrag.isFolder ||
            !platform::BelowWorkFolder(std::string(ordner) + eintrag.name).Stat(info, false) ||
            !S_ISREG(info.st_mode))
            continue;
        String_class name(eintrag.name);
        String_class gross = name;
        gross.ToUpper(1);
        if (gross.compare(0, anfang.size(), anfang) == 0)
            namen.push_back(name);
    }
    if (namen.empty())
        return String_class();
    // Sorted so that the choice does not depend on the order in which the folder lists its
    // entries.
    std::sort(namen.begin(), namen.end());
    return ordner + namen.front();
}

void FensterNachrichtSenden(const std::string& fenster, const std::string& ereignis)
{
    // The send may wait for an answer, so it runs on its own thread and the caller goes on at
    // once. The strings are captured by value because the thread can outlive the caller's.
    std::thread([fenster, ereignis] {
        platform::WindowMessage nachricht;
        nachricht.name = ereignis;
        platform::SendWindowMessage(fenster, nachricht, kAntwortWarteMs);
    }).detach();
}

}  // namespace

uint32_t GDT_InterfaceManager_klasse::GdtDateiZaehler = 0;
// A replaceable function, so replies can be routed elsewhere; Antwort sends nothing while it is
// null.
void (*GDT_InterfaceManager_klasse::Antworten)(const std::string&,
                                               const std::string&) = &FensterNachrichtSenden;

GDT_InterfaceManager_klasse::GDT_InterfaceManager_klasse()
    : nachrichtenModus_(Linkmodus() == "GDT_MSG" ? 1 : 0)
{
}

GDT_InterfaceManager_klasse::~GDT_InterfaceManager_klasse() = default;

int GDT_InterfaceManager_klasse::PatientenNummerSicher(const String_class& nummer)
{
    // The number becomes the database's file name, so only ASCII letters, digits, "-" and "_"
    // pass; dots, slashes and an empty number are refused.
    if (nummer.empty())
        return 0;
    for (char c : nummer)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
              c == '_'))
            return 0;
    return 1;
}

String_class GDT_InterfaceManager_klasse::ErgebnisStamm(const String_class& klient)
{
    // Four characters of the receiver, then four of the sender, in capitals: the client "Praxis"
    // gives "PRAXVELM". A shorter name is filled up with "_".
    String_class empfaenger = OhnePfadZeichen(klient.substr(0, 4));
    empfaenger.PadRight('_', 4);
    String_class stamm = empfaenger + String_class(kSender).substr(0, 4);
    stamm.ToUpper(1);
    return stamm;
}

int GDT_InterfaceManager_klasse::Scheitern()
{
    // The refused file is closed and then renamed to its "Error-" name. That name no longer begins
    // with "VELM", so the next call does not pick the same request again. With no file open there
    // is nothing to rename.
    if (gdtDatei_.Datei()) {
        gdtDatei_.Schliessen();
        gdtDatei_.Umbenennen(fehlerDatei_, 0);
    }
    // A refused request leaves the link with no patient: nothing is bound or opened for him.
    PatientVergessen();
    return 0;
}

// Returns 1 when the request was taken, else 0 with the reason in fehlermeldung_. Failures before
// a request file is found just set the text; from the first read on they go through Scheitern,
// which sets the file aside.
int GDT_InterfaceManager_klasse::KommandozeileAuswerten(String_class kommandozeile)
{
    fehlermeldung_.clear();
    gdtVerzeichnis_.clear();
    exportVerzeichnis_.clear();
    // The word stands for the command line the program was started with, so each GDT_OpenPatient
    // event uses the same folders and looks for a new request there.
    if (nachrichtenModus_ && kommandozeile == "INITIALISIEREN")
        kommandozeile = Laufmodi::Programm().Kommandozeile;
    InterfaceManager_klasse::KommandozeileAuswerten(kommandozeile);

    String_class klient, daten;
    klient.ValueAfterKey(kommandozeile, "/CLIENT:");
    gdtVerzeichnis_.ValueAfterKey(kommandozeile, "/GDT:");
    exportVerzeichnis_.ValueAfterKey(kommandozeile, "/GDT_EXPORT:");
    // Without an export folder of its own the results go where the requests come from.
    if (exportVerzeichnis_.IsBlank())
        exportVerzeichnis_ = gdtVerzeichnis_;
    daten.ValueAfterKey(kommandozeile, "/DATA:");
    gdtVerzeichnis_ = gdtVerzeichnis_.FullPath();
    exportVerzeichnis_ = exportVerzeichnis_.FullPath();
    // The practice software's folders are shared with it: nothing below them through a link.
    platform::AddWorkFolder(std::string(gdtVerzeichnis_));
    platform::AddWorkFolder(std::string(exportVerzeichnis_));
    daten = daten.FullPath();

    // Written before the checks below, so a refused call leaves its resolved paths in the trace
    // too.
    const String_class spur = System_klasse::LogVerzeichnis() + kSpurDatei;
    System_klasse::TextDateiSchreiben(spur, "COMMANDLINE >>>    " + kommandozeile);
    System_klasse::ZeileAnhaengen(spur, "GDT-PATH (FullPathName) >>>     " + gdtVerzeichnis_);
    System_klasse::ZeileAnhaengen(spur, "GDT-EXPORT-PATH (FullPathName) >>>     " + exportVerzeichnis_);
    System_klasse::ZeileAnhaengen(spur, "DATA-PATH (FullPathName) >>>    " + daten);
    NurFuerBenutzer(spur);

    patient_.Klient = klient.Trim();
    // Number 2 has no entry in kFehlerNummern and the detail is empty, so the general text 55040
    // appears.
    if (patient_.Klient.empty())
        return FehlerText(2, "");
    if (gdtVerzeichnis_.empty())
        return FehlerText(3, gdtVerzeichnis_);
    gdtVerzeichnis_.AddBackslash();
    exportVerzeichnis_.AddBackslash();
    // The client "Praxis" gives "VELMPrax", matched without regard to case.
    const String_class anfang = "VELM" + OhnePfadZeichen(patient_.Klient.substr(0, 4));
    if (!platform::IsFolder(std::string(gdtVerzeichnis_)))
        return FehlerText(3, gdtVerzeichnis_);
    const String_class anfrage = ErsteAnfrage(gdtVerzeichnis_, anfang);
    if (anfrage.empty())
        return FehlerText(5, gdtVerzeichnis_ + anfang + "*.*");

    // The file object is a member and may still hold an earlier request.
    gdtDatei_.Schliessen();
    gdtDatei_.NameSetzen(anfrage);
    gdtDatei_.ZumLesenOeffnen();
    // Must be set before the first read, since Scheitern renames to it: VELMPRAX.001 becomes
    // Error-VELMPRAX.001.txt in the same folder.
    fehlerDatei_ = anfrage.FolderOfPath() + "Error-" + anfrage.FileNameOfPath() + ".txt";
    String_class feld, inhalt;
    if (gdtDatei_.FeldLesen(feld, inhalt, 0) != 0) {
        FehlerText(6, fehlerDatei_);
        return Scheitern();
    }
    inhalt.Trim();
    // The first field decides: it must be 8000 with one of these three contents, or the file is
    // refused with error 7.
    if (feld != "8000" || (inhalt != "6301" && inhalt != "6302" && inhalt != "6311")) {
        FehlerText(7, fehlerDatei_);
        return Scheitern();
    }
    // Read into a separate record, so a bad file cannot leave half its data in patient_.
    PatientenAnfrage gelesen;
    gelesen.Klient = patient_.Klient;
    const int lesbar = gdtDatei_.LesenStammdaten(gelesen);
    // The request's patient becomes the link's only once the request is taken.
    if (!lesbar || !PatientenNummerSicher(gelesen.PatientenNummer)) {
        // Error 9 needs both a failed read and a birth year up to 1870; a readable record with an
        // unusable patient number is always 8.
        FehlerText(gelesen.Geburtsdatum.Jahr(Datum_klasse::kJahrNurLesen) <= 1870 && lesbar == 0 ? 9 : 8,
                   fehlerDatei_);
        return Scheitern();
    }

    // An empty path is refused, and so is a colon after the first character unless ":\" occurs:
    // "/a:b" fails with error 4.
    const std::size_t doppelpunkt = daten.find(':');
    if (daten.empty() ||
        (doppelpunkt != std::string::npos && doppelpunkt > 0 && daten.find(":\\") == std::string::npos)) {
        FehlerText(4, daten);
        return Scheitern();
    }
    daten.AddBackslash();
    patient_ = PatientAufbereiten(gelesen);
    // A copy, because the padding is meant for the file name alone: patient 1234 gets
    // 00001234.phf, while patient_ keeps 1234.
    String_class nummer = patient_.PatientenNummer;
    datenbankPfad_ = String_class(daten + nummer.PadLeft('0', 8) + "." + "phf").FullPath();

    // A database window of the patient that is open already is bound again, never opened twice.
    VelmorinDatenbank_klasse* datenbank = nullptr;
    DokumentErstellen(&datenbank);
    if (!datenbank)
        return Scheitern();
    {
        // The start question is a call of the database's frame: closed from outside while it
        // stands, the frame waits for the answer, and the link stops there.
        const WindowCall_class aufruf(datenbank->Rahmen);
        datenbank->LinkmodusPatientAuswaehlen(1, 0);
        if (!aufruf.Besteht())
            return Scheitern();
        PatientAnzeigen(datenbank);
    }

    // The request goes away only now that its patient is shown. It is copied to the log folder
    // first, because the delete takes the source; a failed delete warns, but the call still counts
    // as done.
    gdtDatei_.Schliessen();
    const String_class kopie = System_klasse::LogVerzeichnis() + kLetzteAnfrage;
    KopieFuerBenutzer(anfrage, kopie);
    File_klasse datei;
    datei.NameSetzen(anfrage);
    if (!datei.Loeschen(0))
        MessageDialog_class::Warning(
            0,
            anfrage + "\n\nDie aktuelle GDT-Datei von " + patient_.Klient +
                " ist schreibgesch\xFCtzt und konnte nicht gel\xF6scht werden. Das kann "
                "Probleme machen. Rufen Sie die Hotline an.\n\nThe current GDT file is "
                "write-protected. This may cause problems. Call the hotline.",
            0, "", 0, 0);
    return 1;
}

int GDT_InterfaceManager_klasse::DatenbankFensterSchliessen()
{
    return InterfaceManager_klasse::DatenbankFensterSchliessen();
}

int GDT_InterfaceManager_klasse::EreignisVerarbeiten(ApplicationEvent& ereignis)
{
    if (!nachrichtenModus_)
        return 1;
    // Outside message mode the event is ignored. The result is 1 in either case and does not tell
    // whether a request was accepted.
    auto* datenbank = patientenDatenbank_;
    // While this is set, DatenbankGeschlossen sends no GDT_ClosePatient, so a close that the
    // practice program ordered is not reported back to it.
    ereignisLaeuft_ = 1;
    // The practice program names its window in the event's text.
    if (ereignis.Text.HasText())
        rueckmeldefenster_ = ereignis.Text;
    const String_class& name = ereignis.Ereignisname;
    if (name == "GDT_ExitProgram") {
        TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
        // Queued, so the main window closes from the event loop, after this handler has returned
        // and cleared ereignisLaeuft_.
        if (app && app->Hauptfenster())
            QMetaObject::invokeMethod(app->Hauptfenster(), "close", Qt::QueuedConnection);
    } else if (name == "GDT_ClosePatient") {
        DatenbankFensterSchliessen();
    } else if (name == "GDT_SendAllData") {
        if (datenbank)
            datenbank->AlleDatenSenden();
    } else if (name == "GDT_OpenPatient") {
        KommandozeileAuswerten("INITIALISIEREN");
        // The title names the link's patient, or none after a refused request.
        if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
            fenster->TitelAktualisieren();
    }
    ereignisLaeuft_ = 0;
    return 1;
}

void GDT_InterfaceManager_klasse::Antwort(const char* ereignis)
{
    // Silently does nothing outside message mode or before any event has named a window.
    if (nachrichtenModus_ && !rueckmeldefenster_.empty() && Antworten)
        Antworten(rueckmeldefenster_, ereignis);
}

int GDT_InterfaceManager_klasse::DatenbankGeschlossen(void* datenbank)
{
    if (datenbank == patientenDatenbank_)
        InterfaceManager_klasse::DatenbankGeschlossen(datenbank);
    if (!ereignisLaeuft_)
        Antwort("GDT_ClosePatient");
    return 1;
}

int GDT_InterfaceManager_klasse::DatenSenden(VelmorinDatenbank_klasse* datenbank)
{
    // 0 means there was nothing to send; after that the result is 1 even if single blocks could
    // not be written.
    if (!datenbank || datenbank->SendeTabelle.IsEmpty())
        return 0;
    const String_class stamm = ErgebnisStamm(patient_.Klient);
    // One file per block. When no free name is found, error 15 is logged and the loop goes on with
    // the next block.
    for (void* block : SendeBloecke(datenbank)) {
        // The stem, a dot and three digits, such as PRAXVELM.001; the counter is static, so
        // numbering continues across calls while the program runs.
        const String_class name =
            FreierName(GdtDateiZaehler, kZaehlerGrenze, 3, exportVerzeichnis_, stamm + ".", "");
        if (name.empty()) {
            FehlerText(15, "");
            KommandozeileProtokollieren("");
            continue;
        }
        GDT_File_klasse datei;
        datei.NameSetzen(name);
        datei.ZumSchreibenOeffnen(patient_.Codepage);
        datei.Schreiben(GFRohdaten_klasse(*static_cast<const GFRohBlock*>(block)), patient_);
        datei.Schliessen();
        const String_class kopie = System_klasse::LogVerzeichnis() + kLetztesErgebnis;
        KopieFuerBenutzer(name, kopie);
        // Sent after the file is closed, so the receiver finds it complete, and once for each
        // file.
        Antwort("GDT_NewData");
    }
    return 1;
}

int GDT_InterfaceManager_klasse::FehlerText(int nummer, String_class detail)
{
    // Always returns 0, so a caller can end with it directly. The general text is loaded only
    // without a detail, and a number found in the table then replaces it: 15 with no detail ends
    // up with 55055.
    fehlermeldung_.clear();
    String_class text;
    if (detail.empty())
        text.LoadText(kTextAndererFehler);
    for (std::size_t i = 0; i < std::size(kFehlerNummern); ++i)
        if (kFehlerNummern[i] == nummer)
            text.LoadText(kFehlerTexte[i]);
    fehlermeldung_ = "\n\n(GDT error " + String_class(nummer) + ")  " + text;
    if (!detail.empty())
        fehlermeldung_ += "\n\n" + detail;
    return 0;
}
