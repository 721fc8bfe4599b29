/*
 * Ties the program to a practice software: a request brings a patient and a path, and exams go
 * into that patient's database or, while no path is set, into a reserve database.
 * InterfaceManagerErzeugen picks the kind of link from the mode, DokumentErstellen finds, opens or
 * creates the patient's database, and ImportZiel hands the import its target. PatientBinden gives
 * a database handlers that lead back here for sending and for closing. A new request first lets
 * the former patient go. patientenDatenbank_ and testliste_ are plain pointers to databases the
 * user can close, which the close handlers reset.
 */
#include "app/InterfaceManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/GdtLink.h"
#include "app/MessageLink.h"
#include "app/TorvaleApplication.h"
#include "core/File.h"
#include "core/HandlerLink.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "formats/ExchangeOptions.h"
#include "formats/PerimeterStart.h"
#include "formats/PhdList.h"
#include "platform/AtomicFile.h"
#include "platform/Beep.h"
#include "platform/ErrorOutput.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/StaleFiles.h"
#include "shell/ProgramWindow.h"
#include "ui/MessageDialog.h"

namespace {

constexpr int kTextKeinKlient = 55022;
constexpr int kTextFalscherModus = 55021;
constexpr int kTextLinkFehler = 32849;
constexpr const char* kReserveName = "RESERVE";

// Re-entry guard of DokumentErstellen: opening and saving run the event loop.
bool dokumentWirdErstellt = false;

// An empty path opens a new, unnamed database, which the callers then save under its name. The
// result is null when no window came up.
VelmorinDatenbank_klasse* Oeffnen(const String_class& pfad)
{
    DatenbankRahmen_klasse* rahmen = DatenbankRahmen_klasse::Oeffnen(pfad);
    return rahmen ? rahmen->Datenbank() : nullptr;
}

void TitelErneuern()
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    if (app && app->Hauptfenster())
        app->Hauptfenster()->TitelAktualisieren();
}

}  // namespace

// Raised and lowered by the guard in DokumentErstellen, together with LinkmodusAktiv.
int InterfaceManager_klasse::LinkDokumentWirdErstellt = 0;

String_class& Linkmodus()
{
    return Zustand().Linkmodus;
}

int NurLesenModus()
{
    return Zustand().NurLesenModus;
}

// The manager built last is the active link; it takes the place of one registered before.
InterfaceManager_klasse::InterfaceManager_klasse()
{
    PraxisLink_klasse::Aktiv() = this;
}

InterfaceManager_klasse::~InterfaceManager_klasse()
{
    for (VelmorinDatenbank_klasse* datenbank : {patientenDatenbank_, testliste_})
        for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken())
            if (offen == datenbank)
                datenbank->SchliessenHandlerSetzen(HandlerLink_class());
    // A newer manager may have registered itself meanwhile; its entry has to stay.
    if (PraxisLink_klasse::Aktiv() == this)
        PraxisLink_klasse::Aktiv() = nullptr;
}

// Gives null, after a warning, when the client is blank or the mode is unknown. A manager comes
// from `new`, and nothing here keeps ownership of it.
InterfaceManager_klasse* InterfaceManagerErzeugen(String_class klient)
{
    // Mode and link name go together, so that no half of a refused link stays set. The cast gives
    // the lambda the pointer type the function returns.
    const auto ohneLink = [] {
        Linkmodus().clear();
        Laufmodi::Programm().LinkName.clear();
        return static_cast<InterfaceManager_klasse*>(nullptr);
    };
    if (klient.IsBlank()) {
        MessageKleinerDialog_class::Warning(kTextKeinKlient, "", 0, "", 0, 0);
        return ohneLink();
    }
    const String_class& modus = Linkmodus();
    // Just the beginning of the mode counts: a mode "GDT2" would choose the GDT link as "GDT"
    // does.
    if (modus.compare(0, 6, "ONEPAT") == 0)
        return new MSG_InterfaceManager_klasse;
    if (modus.compare(0, 3, "GDT") == 0)
        return new GDT_InterfaceManager_klasse;
    // `modus` refers to the global mode itself, so the warning has to be built before ohneLink
    // clears it.
    MessageKleinerDialog_class::Warning(kTextFalscherModus, "\n\n/MODE:" + modus, 0, "", 0, 0);
    return ohneLink();
}

int InterfaceManager_klasse::CodePageErmitteln()
{
    return AustauschCodepage();
}

// Underscores stand for blanks in the names of a request. "VAN_DAMM" and "ANNA_LEA" become the
// display name "VAN DAMM, ANNA LEA"; with an empty first name it is "VAN DAMM", without a comma.
PatientenAnfrage InterfaceManager_klasse::PatientAufbereiten(PatientenAnfrage p)
{
    p.Name.ReplaceChar('_', ' ');
    p.Vorname.ReplaceChar('_', ' ');
    p.Anzeigename = p.Name;
    if (!p.Vorname.empty())
        p.Anzeigename = p.Name + ", " + p.Vorname;
    return p;
}

// Built at the first call and kept in datenbankName_, so a documents folder changed later has no
// effect on this manager. The folder must come with its closing separator, since the name is
// simply appended.
String_class InterfaceManager_klasse::ReserveDatenbankName()
{
    if (datenbankName_.HasText())
        return datenbankName_;
    const String_class ordner = System_klasse::DokumenteVerzeichnis();
    datenbankName_ = ordner + kReserveName + "." + "phf";
    File_klasse datei;
    datei.NameSetzen(datenbankName_);
    datei.VerzeichnisPruefen(1);
    return datenbankName_;
}

int InterfaceManager_klasse::KommandozeileAuswerten(String_class kommandozeile)
{
    // A new request may name another patient: the database of the one before is let go first,
    // so that nothing filed into it later is reported under the new patient, and the patient is
    // forgotten, so that a request that is refused leaves the link with no patient.
    PatientVergessen();
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    // Either source is enough, the switch of the request or the viewing mode of the options. The
    // mode is raised here but not lowered: a later request without the switch leaves it on.
    if (kommandozeile.Contains("/READONLY", 0) || (optionen && optionen->Daten.ViewingMode())) {
        Zustand().NurLesenModus = 1;
        Laufmodi::Programm().NurLesen = 1;
    }
    return 1;
}

// Closes the windows of all databases, not just the patient's. testliste_ is not touched here; the
// close handler that TestlisteErstellen set resets it.
int InterfaceManager_klasse::DatenbankFensterSchliessen()
{
    if (DatabaseServices_class* dienste = DatabaseServices())
        dienste->AlleDatenbankFensterSchliessen(0);
    patientenDatenbank_ = nullptr;
    return 1;
}

int InterfaceManager_klasse::EreignisVerarbeiten(ApplicationEvent&)
{
    return 1;
}

// The base has nothing to send. Its 0 is also what DatenSendenRueckruf returns for a refused or
// failed sending.
int InterfaceManager_klasse::DatenSenden(VelmorinDatenbank_klasse*)
{
    return 0;
}

// Entered from a database through the handler of PatientBinden. The argument must be the
// VelmorinDatenbank_klasse pointer itself: a cast from void* cannot adjust a pointer to one of its
// base classes.
int InterfaceManager_klasse::DatenSendenRueckruf(void* datenbank)
{
    auto* produkt = static_cast<VelmorinDatenbank_klasse*>(datenbank);
    if (!produkt || produkt != patientenDatenbank_) {
        // Only the database the link holds speaks for its patient.
        platform::WriteErrorLineRaw(
            "Torvale: practice link: exams of a database the link no longer holds "
            "are not sent");
        return 0;
    }
    // An exception ends here as a line on the error output and a 0, so that it does not run
    // through the database code that called the handler.
    try {
        return DatenSenden(produkt);
    } catch (const std::exception& e) {
        platform::WriteErrorLineRaw(
            (std::string("Torvale: practice link: sending failed: ") + e.what()).c_str());
    } catch (...) {
        platform::WriteErrorLineRaw("Torvale: practice link: sending failed");
    }
    return 0;
}

// Ends the tie to the patient's database but leaves its window open; OffenePatientenDatenbank can
// find it again if the same patient is asked for later.
void InterfaceManager_klasse::PatientLoesen()
{
    VelmorinDatenbank_klasse* datenbank = patientenDatenbank_;
    patientenDatenbank_ = nullptr;
    if (!datenbank)
        return;
    // The pointer may be that of a database already deleted. It is therefore just compared with
    // the open ones, and written through only after a match.
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken())
        if (offen == datenbank) {
            datenbank->DatenSendenHandler = HandlerLink_class();
            datenbank->SchliessenHandlerSetzen(HandlerLink_class());
        }
}

// With the path empty, DokumentErstellen opens nothing and ImportZiel turns to the reserve
// database. The client survives, because KommandozeileProtokollieren names it in the error
// message.
void InterfaceManager_klasse::PatientVergessen()
{
    PatientLoesen();
    datenbankPfad_.clear();
    PatientenAnfrage keiner;
    keiner.Klient = patient_.Klient;
    patient_ = keiner;
}

int InterfaceManager_klasse::PerimeterStarten()
{
    if (PerimeterSoftwareGeraet() == OptionsRecord::kNoDevice)
        return 0;
    // The master data has to be written before the start, so that the perimeter software finds
    // this patient's data and not those of an earlier one.
    GdtStammdatenSchreiben(patient_.Name, patient_.Vorname, patient_.PatientenNummer, patient_.Geburtsdatum);
    PerimeterSoftwareStarten();
    return 1;
}

// Patient and path stay as they are, so the next ImportZiel opens the same patient's database
// again.
int InterfaceManager_klasse::DatenbankGeschlossen(void*)
{
    patientenDatenbank_ = nullptr;
    return 0;
}

// With the pointer gone, the next TestlisteErstellen opens the reserve afresh instead of handing
// out a closed database.
int InterfaceManager_klasse::ReserveGeschlossen(void*)
{
    testliste_ = nullptr;
    return 0;
}

// 0 means that the command held CLOSE_PAT, at whatever place, and the windows were closed; 1 means
// that it was something else.
int InterfaceManager_klasse::PatientSchliessen(String_class befehl)
{
    if (befehl.find("CLOSE_PAT") != std::string::npos) {
        DatenbankFensterSchliessen();
        return 0;
    }
    return 1;
}

// Returns 1 just when this call opened or created the database. A database that was already held
// or open also gives 0, so success shows in `*aus`, not in the result. On re-entry `*aus` is not
// even cleared: the caller has to set it to null beforehand, as ImportZiel does.
int InterfaceManager_klasse::DokumentErstellen(VelmorinDatenbank_klasse** aus)
{
    if (dokumentWirdErstellt)
        return 0;
    // The destructor lowers the flags on each of the many returns below and on an exception; a
    // flag left up would block all later calls.
    struct Waechter {
        Waechter()
        {
            dokumentWirdErstellt = true;
            LinkDokumentWirdErstellt = 1;
            LinkmodusAktiv = 1;
        }
        ~Waechter()
        {
            dokumentWirdErstellt = false;
            LinkDokumentWirdErstellt = 0;
            LinkmodusAktiv = 0;
        }
    } waechter;
    if (aus)
        *aus = nullptr;
    if (patientenDatenbank_) {
        if (aus)
            *aus = patientenDatenbank_;
        return 0;
    }
    // No patient: a refused request opens nothing.
    if (datenbankPfad_.empty())
        return 0;
    // IstLinkDatenbank compares paths as text, so the full form is needed before the open
    // databases are searched.
    datenbankPfad_ = datenbankPfad_.FullPath();
    String_class endung = datenbankPfad_.ExtensionOfPath();
    endung.ToUpper(1);
    if (endung != "PHF") {
        FehlerText(11, datenbankPfad_);
        return 0;
    }
    // The patient's database window is open already (let go by a request of another patient in
    // between): that window is his again. A second copy would open write-protected beside it.
    if (VelmorinDatenbank_klasse* offen = OffenePatientenDatenbank()) {
        PatientBinden(offen);
        if (auto* rahmen = dynamic_cast<DatenbankRahmen_klasse*>(offen->Rahmen)) {
            rahmen->showNormal();
            rahmen->NachVorneHolen();
        }
        if (aus)
            *aus = offen;
        return 0;
    }
    File_klasse datei;
    datei.NameSetzen(datenbankPfad_);
    datei.VerzeichnisPruefen(1);
    bool vorhanden = datei.Existiert() != 0;
    if (!vorhanden) {
        // A file another program is writing just now may appear a moment later.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        datei.FehlerAnzeigen() = 0;
        // Oeffnen gives 0 on success. The second try really opens the file for reading instead of
        // just asking for its name again.
        vorhanden = datei.Oeffnen("rb") == 0;
        datei.Schliessen();
    }
    VelmorinDatenbank_klasse* datenbank = nullptr;
    int ergebnis = 0;
    if (vorhanden) {
        datenbank = Oeffnen(datenbankPfad_);
        if (!datenbank) {
            FehlerText(10,
                       datenbankPfad_ + "   <<<\n  >>>   " + datenbankPfad_.PathWithoutExtension() + ".phd");
            // A database that exists but cannot be opened is given up: with the path empty, the
            // next ImportZiel goes to the reserve instead of failing here again.
            datenbankPfad_.clear();
            return 0;
        }
        if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance())
            app->ZuletztGeoeffnet().Hinzufuegen(datenbankPfad_);
        ergebnis = 1;
    } else {
        datenbank = Oeffnen(String_class());
        if (!datenbank) {
            FehlerText(11, "(Create Document)");
            return 0;
        }
        datenbank->FuerLinkAngelegt = 1;
        String_class pfad = datenbankPfad_;
        ergebnis = datenbank->Speichern(pfad, 1) ? 1 : 0;
        // In read-only mode the new database must still reach the disk once. It is saved, closed
        // and opened again from its path; that opening can fail, which the null test below
        // catches.
        if (ergebnis && NurLesenModus()) {
            datenbank->DokumentSchliessen();
            datenbank = Oeffnen(datenbankPfad_);
        }
        if (!ergebnis || !datenbank) {
            if (datenbank)
                datenbank->DokumentSchliessen();
            FehlerText(11, datenbankPfad_);
            return 0;
        }
        // Must follow the saving: the patient is bound just to a database whose base path is the
        // requested one, and an unnamed database has no such path.
        LinkmodusPatientSetzen(datenbank);
    }
    patientenDatenbank_ = datenbank;
    if (aus)
        *aus = datenbank;
    return ergebnis;
}

// The held database comes first, then the patient's by its path, then, without a path, the
// reserve. The result can be null, for instance when DokumentErstellen is already running; a
// failure for a patient does not fall back to the reserve within the same call.
VelmorinDatenbank_klasse* InterfaceManager_klasse::ImportZiel()
{
    VelmorinDatenbank_klasse* ziel = patientenDatenbank_;
    if (ziel)
        return ziel;
    if (datenbankPfad_.empty())
        TestlisteErstellen(&ziel);
    else
        DokumentErstellen(&ziel);
    return ziel;
}

VelmorinDatenbank_klasse* InterfaceManager_klasse::OffenePatientenDatenbank()
{
    // A writable window first: a copy the user opened write-protected beside it cannot take exams.
    VelmorinDatenbank_klasse* gefunden = nullptr;
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
        auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
        if (!datenbank || !datenbank->Geoeffnet || !IstLinkDatenbank(datenbank))
            continue;
        // A window that is closing is gone for the link even before it is deleted.
        auto* rahmen = dynamic_cast<DatenbankRahmen_klasse*>(datenbank->Rahmen);
        if (rahmen && rahmen->Schliesst())
            continue;
        if (!datenbank->IstSchreibgeschuetzt())
            return datenbank;
        // The first write-protected window is just remembered, since a writable one may still
        // follow in the list.
        if (!gefunden)
            gefunden = datenbank;
    }
    return gefunden;
}

// Compares without extension and without regard to case: the path "/d/Meier.phf" matches the base
// path "/D/MEIER". With no path set, no database belongs to the link.
int InterfaceManager_klasse::IstLinkDatenbank(Datenbank_klasse* datenbank)
{
    if (!dynamic_cast<VelmorinDatenbank_klasse*>(datenbank) || datenbankPfad_.empty())
        return 0;
    String_class eigener = datenbank->Basispfad;
    String_class gesucht = datenbankPfad_.PathWithoutExtension();
    eigener.ToUpper(1);
    gesucht.ToUpper(1);
    return eigener == gesucht ? 1 : 0;
}

// Databases of other patients and the one already held are passed over without a sign: the result
// is 1 in these cases too.
int InterfaceManager_klasse::LinkmodusPatientSetzen(Datenbank_klasse* datenbank)
{
    auto* produkt = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank);
    if (produkt && produkt != patientenDatenbank_ && IstLinkDatenbank(produkt))
        PatientBinden(produkt);
    return 1;
}

// `datenbank` must not be null. Both handlers carry `this`, and PatientLoesen takes them off again
// when the patient changes.
void InterfaceManager_klasse::PatientBinden(VelmorinDatenbank_klasse* datenbank)
{
    datenbank->LinkmodusPatientSetzen(
        patient_.Anzeigename, patient_.Geburtsdatum, patient_.PatientenNummer, 1,
        HandlerLink_class(this, &InterfaceManager_klasse::DatenSendenRueckruf),
        HandlerLink_class(this, &InterfaceManager_klasse::DatenbankGeschlossenRueckruf));
    patientenDatenbank_ = datenbank;
}

void InterfaceManager_klasse::PatientAnzeigen(VelmorinDatenbank_klasse* datenbank)
{
    auto* fenster = dynamic_cast<TestlisteFenster_klasse*>(datenbank->TestlisteFenster());
    if (!fenster)
        return;
    if (!fenster->Liste()) {
        platform::MessageBeep(platform::kBeepExclamation);
        return;
    }
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    const int felderNicht = optionen ? optionen->Daten.NoFieldsAtStart() : 0;
    // The selected exams are shown just when the patient was found, the list has entries and no
    // row error, and the options do not forbid fields at the start. Without options nothing
    // forbids them.
    if (datenbank->PatientGefunden && datenbank->EintragAnzahl() > 0 && felderNicht == 0 &&
        fenster->Zeilenfehler == 0)
        fenster->Liste()->AuswahlAnzeigen();
}

// Returns 1 even when the reserve could not be opened or created; `*aus` is null then, and that is
// what a caller has to test.
int InterfaceManager_klasse::TestlisteErstellen(VelmorinDatenbank_klasse** aus)
{
    if (aus)
        *aus = nullptr;
    if (!testliste_) {
        const String_class name = ReserveDatenbankName();
        File_klasse datei;
        datei.NameSetzen(name);
        VelmorinDatenbank_klasse* datenbank = nullptr;
        if (datei.Existiert()) {
            datenbank = Oeffnen(name);
        } else {
            datenbank = Oeffnen(String_class());
            if (datenbank) {
                String_class pfad = name;
                datenbank->FuerLinkAngelegt = 1;
                // A reserve that is not on disk would take exams only to lose them.
                if (!datenbank->Speichern(pfad, 1)) {
                    datenbank->DokumentSchliessen();
                    datenbank = nullptr;
                }
            }
        }
        if (datenbank) {
            // The reserve gets a close handler but none for sending: it belongs to no patient, and
            // DatenSendenRueckruf would refuse it as not being patientenDatenbank_.
            datenbank->SchliessenHandlerSetzen(
                HandlerLink_class(this, &InterfaceManager_klasse::ReserveGeschlossenRueckruf));
            testliste_ = datenbank;
        }
    }
    if (aus && testliste_)
        *aus = testliste_;
    return 1;
}

// A collected error is told once: the message is cleared after the warning, and the link mode and
// name with it. The title is refreshed last, so that it is built from the cleared state.
int InterfaceManager_klasse::KommandozeileProtokollieren(String_class kommandozeile)
{
    if (fehlermeldung_.HasText()) {
        patient_.Klient.ToUpper(0);
        String_class text;
        text.LoadText(kTextLinkFehler);
        text += patient_.Klient + fehlermeldung_;
        if (!kommandozeile.empty())
            text += "\n\n\nCommand Line Parameter:\n" + kommandozeile;
        MessageDialog_class::Warning(0, text, 0, "", 0, 0);
        fehlermeldung_.clear();
        Linkmodus().clear();
        Laufmodi::Programm().LinkName.clear();
    }
    TitelErneuern();
    return 1;
}

// Drops number and text; DokumentErstellen does not look at the result.
int InterfaceManager_klasse::FehlerText(int, String_class)
{
    return 1;
}

// Copies the pointers, not the blocks, which must stay alive while the caller uses them. A null
// database gives an empty list.
std::vector<void*> InterfaceManager_klasse::SendeBloecke(VelmorinDatenbank_klasse* datenbank)
{
    std::vector<void*> bloecke;
    if (!datenbank)
        return bloecke;
    Table_class::Pos pos = datenbank->SendeTabelle.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        datenbank->SendeTabelle.GetNextAssoc(pos, schluessel, wert);
        bloecke.push_back(wert);
    }
    return bloecke;
}

// Counts on from `zaehler`, which the caller keeps between calls. With `grenze` 100 and 2 places,
// 98 becomes 99 and gives "99"; the next step reaches 100, wraps to 0 and gives "00". `grenze` has
// to fit `stellen` (at most 1000 for 3 places), or a longer number would not be recognised by
// NameDerReihe.
String_class InterfaceManager_klasse::FreierName(uint32_t& zaehler, uint32_t grenze, int16_t stellen,
                                                 const String_class& ordner, const String_class& vorne,
                                                 const String_class& hinten)
{
    constexpr int kMaxVersuche = 51;
    for (int versuch = 0; versuch < kMaxVersuche; ++versuch) {
        ++zaehler;
        // A number ending in 9 sets off the cleanup before its name is tried, so roughly one try
        // in ten pays for reading the folder and old files make room.
        if (zaehler % 10 == 9)
            AlteDateienLoeschen(ordner, vorne, stellen, hinten);
        if (zaehler >= grenze)
            zaehler = 0;
        String_class nummer(static_cast<unsigned int>(zaehler));
        const String_class name = ordner + vorne + nummer.PadLeft('0', stellen) + hinten;
        File_klasse datei;
        datei.NameSetzen(name);
        if (!datei.Existiert())
            return name;
    }
    // All 51 tries met existing files. The caller has to test for the empty name before it writes.
    return String_class();
}

void InterfaceManager_klasse::NurFuerBenutzer(const String_class& pfad)
{
    platform::SetModeOfPlainFile(std::string(pfad), S_IRUSR | S_IWUSR);
}

// Fills a temporary file and renames it, so `nach` holds either its former content or the whole
// copy. The temporary file lies beside the target because a rename cannot cross file systems.
bool InterfaceManager_klasse::KopieFuerBenutzer(const String_class& von, const String_class& nach)
{
    const std::string ziel(nach);
    platform::FileClaim claim;
    const std::string temp = platform::CreateTempFileBeside(ziel, claim);
    if (temp.empty())
        return false;
    // The order counts: the mode is narrowed to the owner before the first byte is copied, and the
    // rename comes last. A step that fails stops those after it.
    const bool ok = platform::SetModeWhereKept(claim.Descriptor(), S_IRUSR | S_IWUSR, ziel) &&
                    platform::CopyFileInto(std::string(von), claim.Descriptor()) &&
                    platform::RenameIntoPlace(claim.Descriptor(), temp, ziel);
    if (!ok)
        platform::RemoveTempFile(temp);
    return ok;
}

// Whether `name` is prefix, exactly `stellen` digits and suffix. For "pat", 3 and ".gdt",
// "PAT007.GDT" fits with 3 + 3 + 4 = 10 characters, while "pat07.gdt" with 9 does not.
int InterfaceManager_klasse::NameDerReihe(const std::string& name, const String_class& vorne, int16_t stellen,
                                          const String_class& hinten)
{
    const std::size_t laenge =
        vorne.size() + static_cast<std::size_t>(std::max<int16_t>(stellen, 0)) + hinten.size();
    // Has to come first: the loops below index `name` without a check of their own.
    if (name.size() != laenge)
        return 0;
    const auto gleich = [](char a, char b) {
        // Folds ASCII letters alone, so the result does not depend on the locale; an umlaut must
        // match byte for byte.
        const auto gross = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        return gross(a) == gross(b);
    };
    for (std::size_t i = 0; i < vorne.size(); ++i)
        if (!gleich(name[i], vorne[i]))
            return 0;
    for (std::size_t i = vorne.size(); i < vorne.size() + static_cast<std::size_t>(stellen); ++i)
        if (name[i] < '0' || name[i] > '9')
            return 0;
    for (std::size_t i = 0; i < hinten.size(); ++i)
        if (!gleich(name[laenge - hinten.size() + i], hinten[i]))
            return 0;
    return 1;
}

// The age limit is 48 * 3600 = 172800 seconds, two days. NameDerReihe keeps the cleanup to one
// series of numbers, so other files in the same folder stay. Returns how many files were removed.
int InterfaceManager_klasse::AlteDateienLoeschen(const String_class& ordner, const String_class& vorne,
                                                 int16_t stellen, const String_class& hinten)
{
    // Plain files only, never through a link, and none a living writer still claims.
    const int geloescht = static_cast<int>(
        platform::RemoveStaleFiles(
            std::string(ordner),
            [&](const std::string& name) { return NameDerReihe(name, vorne, stellen, hinten) == 1; },
            48 * 3600)
            .size());
    return geloescht;
}
