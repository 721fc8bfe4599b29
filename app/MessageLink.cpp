/*
 * Runs the message-file link: a command line names the patient and his database file, and finished
 * exams go back as numbered files in that database's folder. Auswerten checks the request field by
 * field, opens the database and then marks the patient as active with an empty file PATACTIV; the
 * destructor swaps it for PATINACT. Each failed check goes through FehlerText, which stores the
 * message and gives the 0 that refuses the request. DatenSenden relies on the folder and the
 * patient data left by a successful evaluation.
 */
#include "app/MessageLink.h"

#include <iterator>
#include <vector>

#include "app/Events.h"
#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "formats/MessageFile.h"
#include "platform/WorkFolders.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kSpurDatei = "TorvaleLastCall.dat";
// Message files are numbered 0001 to 9998, then from 0000 again.
constexpr uint32_t kZaehlerGrenze = 9999;
// The error numbers of the link and their texts; any other number has the general text.
constexpr int kFehlerNummern[] = {3, 4, 5, 7, 10, 11, 14, 15};
// Matched by position with the numbers above: 7 is the fourth number and has the fourth text,
// 55027. Both arrays must grow together.
constexpr int kFehlerTexte[] = {55023, 55024, 55025, 55027, 55030, 55031, 55034, 55035};  // text ids
constexpr int kTextAndererFehler = 55020;

// Only the existence of the file matters. Mode "w+b" also empties a file that is already there.
void LeereDateiAnlegen(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.Neu("w+b", 0);
    datei.Schliessen();
}

void DateiLoeschen(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.Loeschen(0);
}

bool DateiVorhanden(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Existiert() != 0;
}

// Without options the names stay as the command line gives them.
bool NamenInGrossbuchstaben()
{
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    return optionen && optionen->Daten.NamesInCapitals();
}

}  // namespace

uint32_t MSG_InterfaceManager_klasse::MeldungsZaehler = 0;

MSG_InterfaceManager_klasse::MSG_InterfaceManager_klasse() = default;

// The markers change only when PATACTIV exists, so a link that never activated a patient leaves no
// PATINACT behind.
MSG_InterfaceManager_klasse::~MSG_InterfaceManager_klasse()
{
    String_class ordner = markerVerzeichnis_;
    if (!ordner.empty())
        ordner.AddBackslash();
    if (DateiVorhanden(ordner + "PATACTIV")) {
        DateiLoeschen(ordner + "PATACTIV");
        LeereDateiAnlegen(ordner + "PATINACT");
    }
}

// Wraps Auswerten so that each of its many early returns ends in the same clean-up; the checks
// themselves need not undo what they have already stored in the patient data.
int MSG_InterfaceManager_klasse::KommandozeileAuswerten(String_class kommandozeile)
{
    if (Auswerten(kommandozeile))
        return 1;
    // A refused request leaves the link with no patient: nothing is bound or opened for him.
    PatientVergessen();
    return 0;
}

int MSG_InterfaceManager_klasse::Auswerten(const String_class& kommandozeile)
{
    fehlermeldung_.clear();
    // The base must run first: it lets go of the earlier patient, whose data would otherwise mix
    // with the fields filled in below.
    InterfaceManager_klasse::KommandozeileAuswerten(kommandozeile);
    String_class klient, datei, vorname, name, geburt, id;
    klient.ValueAfterKey(kommandozeile, "/CLIENT:");
    datei.ValueAfterKey(kommandozeile, "/FILE:");
    vorname.ValueAfterKey(kommandozeile, "/FIRSTNAME:");
    name.ValueAfterKey(kommandozeile, "/NAME:");
    geburt.ValueAfterKey(kommandozeile, "/BORN:");
    const bool gross = NamenInGrossbuchstaben();
    if (gross) {
        vorname.ToUpper(0);
        name.ToUpper(0);
    }
    datei = datei.FullPath();

    // The trace is written before the checks, so a refused request can be read there too.
    const String_class spur = System_klasse::LogVerzeichnis() + kSpurDatei;
    System_klasse::TextDateiSchreiben(spur, "COMMANDLINE >>>    " + kommandozeile);
    System_klasse::ZeileAnhaengen(spur, "FILENAME (FullPathName) >>>    " + datei);
    if (gross)
        System_klasse::ZeileAnhaengen(spur, "OPTION SETTINGS. Name in Capitals");
    System_klasse::ZeileAnhaengen(spur, "FIRSTNAME >>>    " + vorname);
    System_klasse::ZeileAnhaengen(spur, "NAME      >>>    " + name);
    System_klasse::ZeileAnhaengen(spur, "BIRTHDATE >>>    " + geburt);
    NurFuerBenutzer(spur);

    // Stored before the other fields, and kept when the patient is forgotten, so the error message
    // can still name the client.
    patient_.Klient = klient.Trim();
    if (patient_.Klient.empty())
        return FehlerText(2, "");
    if (vorname.empty())
        return FehlerText(3, "");
    patient_.Vorname = vorname;
    if (name.empty())
        return FehlerText(4, "");
    patient_.Name = name;
    if (geburt.empty())
        return FehlerText(5, "");
    // The parts are cut out by position, so eight characters are needed: "19520317" gives year
    // 1952, month 3 and day 17. Characters after the eighth are ignored.
    if (geburt.size() < 8)
        return FehlerText(5, "Format: YYYYMMDD");
    const int jahr = String_class(geburt.substr(0, 4)).ToUShort();
    const int monat = String_class(geburt.substr(4, 2)).ToUShort();
    const int tag = String_class(geburt.substr(6, 2)).ToUShort();
    patient_.Geburtsdatum.Jahr(jahr);
    patient_.Geburtsdatum.Monat(monat);
    patient_.Geburtsdatum.Tag(tag);
    if (jahr <= 1870)
        return FehlerText(5, "YEAR < 1870");
    Datum_klasse heute;
    heute.Heute();
    if (static_cast<int32_t>(patient_.Geburtsdatum.Gepackt) > static_cast<int32_t>(heute.Gepackt))
        return FehlerText(5, "YEAR > TODAY");
    id.ValueAfterKey(kommandozeile, "/ID:");
    patient_.PatientenNummer = id;

    // A colon is accepted only when the path has ":\" in it: "C:\P\12.phf" passes, while
    // "C:12.phf" gives error 7, as does an empty path.
    const std::size_t doppelpunkt = datei.find(':');
    if (datei.empty() ||
        (doppelpunkt != std::string::npos && doppelpunkt > 0 && datei.find(":\\") == std::string::npos))
        return FehlerText(7, datei);
    markerVerzeichnis_ = datei.FolderOfPath();
    if (markerVerzeichnis_.empty())
        return FehlerText(14, " ");
    // The practice software's folder is shared with it: nothing below it through a link.
    platform::AddWorkFolder(std::string(markerVerzeichnis_));
    // Must be set before DokumentErstellen, which opens nothing without a path.
    datenbankPfad_ = datei;
    String_class ordner = markerVerzeichnis_;
    ordner.AddBackslash();
    aktivDatei_ = ordner + "PATACTIV";
    inaktivDatei_ = ordner + "PATINACT";

    if (patient_.PatientenNummer.empty()) {
        const String_class titel = datei.FileTitleOfPath();
        // Without "/ID:" the file title serves as the patient number if it is a positive number
        // made of digits only: 4711.phf gives 4711, while A12.phf and 0.phf give none.
        patient_.PatientenNummer =
            titel.ToInt() > 0 && titel.find_first_not_of("0123456789") == std::string::npos ? titel
                                                                                            : String_class();
    }
    patient_ = PatientAufbereiten(patient_);
    VelmorinDatenbank_klasse* datenbank = nullptr;
    // The return value is not used, because 0 also stands for a window that was already open; the
    // pointer tells whether there is a database.
    DokumentErstellen(&datenbank);
    if (!datenbank)
        return 0;

    // The old marker goes before the new one is made, so the practice program does not see both at
    // once. Neither is touched until the database is open.
    DateiLoeschen(inaktivDatei_);
    LeereDateiAnlegen(aktivDatei_);
    datenbank->LinkmodusPatientAuswaehlen(1, 0);
    datenbank->ZaehlerAktualisieren();
    PatientAnzeigen(datenbank);
    return 1;
}

int MSG_InterfaceManager_klasse::DatenbankFensterSchliessen()
{
    return InterfaceManager_klasse::DatenbankFensterSchliessen();
}

int MSG_InterfaceManager_klasse::EreignisVerarbeiten(ApplicationEvent& ereignis)
{
    if (ereignis.Ereignisname == "MSG_CLOSE_PAT")
        return PatientSchliessen("CLOSE_PAT");
    return 1;
}

int MSG_InterfaceManager_klasse::DatenSenden(VelmorinDatenbank_klasse* datenbank)
{
    if (!datenbank || datenbank->SendeTabelle.IsEmpty())
        return 0;
    String_class ordner = markerVerzeichnis_;
    ordner.AddBackslash();
    // The files name the linked patient's database while the link holds one, otherwise the
    // database that sends.
    const String_class pfadText = patientenDatenbank_ ? patientenDatenbank_->Basispfad : datenbank->Basispfad;
    for (void* block : SendeBloecke(datenbank)) {
        const String_class name = FreierName(MeldungsZaehler, kZaehlerGrenze, 4, ordner, "SORN", ".mes");
        if (name.empty()) {
            // An exam without a free file name is reported and skipped; the loop goes on with the
            // next one.
            FehlerText(15, "");
            KommandozeileProtokollieren("");
            continue;
        }
        MSG_File_klasse datei;
        datei.NameSetzen(name);
        datei.Neu();
        GFRohdaten_klasse exam(*static_cast<const GFRohBlock*>(block));
        datei.Erstellen(exam, &patient_, pfadText);
        datei.Schliessen();
    }
    return 1;
}

// Gives 0 in every case, so a check can return it directly. A number missing from the table, such
// as 2 for an empty client, keeps the general text loaded first.
int MSG_InterfaceManager_klasse::FehlerText(int nummer, String_class detail)
{
    String_class text;
    text.LoadText(kTextAndererFehler);
    for (std::size_t i = 0; i < std::size(kFehlerNummern); ++i)
        if (kFehlerNummern[i] == nummer)
            text.LoadText(kFehlerTexte[i]);
    fehlermeldung_ = "    (ONEPAT error " + String_class(nummer) + ")\n\n" + text;
    if (!detail.empty())
        fehlermeldung_ += "\n\n  >>>   " + detail + "   <<<";
    return 0;
}
