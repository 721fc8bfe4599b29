// The practice-software link in the script handler: setting it up from a command line, its
// internal events (perimeter start, the hand-over of the patient's exams from the reserve
// database, the patient's test list to the front), the practice program's events and the
// patient search of a GDT file.
#include <chrono>
#include <thread>
#include <vector>

#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/Events.h"
#include "app/InterfaceManager.h"
#include "app/ScriptHandler.h"
#include "app/WindowOperations.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListWindow.h"
#include "formats/GdtFile.h"
#include "formats/PhdFile.h"
#include "formats/PhdList.h"
#include "platform/FileSystem.h"
#include "shell/ProgramWindow.h"
#include "ui/Application.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawBlock.h"

namespace {

constexpr int kFrageUebernehmen = 627;  // text id
constexpr int kTextUebernommen = 629;   // text id
constexpr int kWarnungNurLesen = 4246;
constexpr int kInfoNurLesen = 4242;
constexpr int kMaxSuchLaenge = 23;

void Senden(int code)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, 0);
}

// Null for a null database as well as for a window that is not a test list, so callers need one
// check only.
TestlisteFenster_klasse* Fenster(VelmorinDatenbank_klasse* datenbank)
{
    return datenbank ? dynamic_cast<TestlisteFenster_klasse*>(datenbank->TestlisteFenster()) : nullptr;
}

int Ausgewaehlt(TestlisteFenster_klasse* fenster)
{
    return fenster && fenster->Listbox() ? static_cast<int>(fenster->Listbox()->Auswahl().GetCount()) : 0;
}

void Erneuern()
{
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->ToolbarZustandAktualisieren();
}

void TitelErneuern()
{
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->TitelAktualisieren();
}

}  // namespace

// Replaces the running link by the one the command line asks for; without "/MODE:" nothing changes
// and an earlier link goes on. The link mode carries the outcome through the steps: it is set
// first, emptied when a step fails, and decides at the end whether the new manager stays.
int SkriptHandler_klasse::LinkEinrichten(const String_class& kommandozeile)
{
    String_class modus;
    modus.ValueAfterKey(kommandozeile, "/MODE:");
    modus.ToUpper(0);
    if (modus.empty())
        return 0;
    // Set before the manager is made, because InterfaceManagerErzeugen chooses the kind of link
    // from it.
    Linkmodus() = modus;
    if (DatabaseServices_class* dienste = DatabaseServices())
        dienste->AlleDatenbankFensterSchliessen(0);
    if (interfaceManager_) {
        interfaceManager_->DatenbankFensterSchliessen();
        // The old manager must be gone before the next one is made: at most one may exist, and its
        // destructor unregisters the link, which must not happen after the new one has registered.
        interfaceManager_.reset();
    }
    Laufmodi::Programm().LinkName = Linkmodus();
    String_class klient;
    klient.ValueAfterKey(kommandozeile, "/CLIENT:");
    interfaceManager_.reset(InterfaceManagerErzeugen(klient));
    if (interfaceManager_) {
        // A 0 is a refused request. The mode is emptied explicitly, because
        // KommandozeileProtokollieren empties it only when an error text is pending.
        if (!interfaceManager_->KommandozeileAuswerten(kommandozeile)) {
            interfaceManager_->KommandozeileProtokollieren(kommandozeile);
            Linkmodus().clear();
        } else {
            interfaceManager_->KommandozeileProtokollieren(kommandozeile);
        }
        HauptfensterNachVorne();
    }
    // The mode is empty here when no manager was made, when the evaluation gave 0, or when an
    // error was still pending after a successful evaluation.
    if (Linkmodus().IsBlank())
        interfaceManager_.reset();
    // Taken over a second time, since the steps above may have emptied the mode.
    Laufmodi::Programm().LinkName = Linkmodus();
    if (interfaceManager_ && !NurLesenModus()) {
        // LinkmodusPatientInReserve takes its search key from this text, so it has to be set
        // first.
        Laufmodi::Programm().Suchtext = interfaceManager_->Patient().Anzeigename;
        if (LinkmodusPatientInReserve())
            Senden(-1019);
    }
    Erneuern();
    return interfaceManager_ ? 1 : 0;
}

void SkriptHandler_klasse::LinkBeenden()
{
    if (!interfaceManager_)
        return;
    interfaceManager_->DatenbankFensterSchliessen();
    interfaceManager_.reset();
    TitelErneuern();
}

// True means the event belongs to the link, also when no link is running; then it is swallowed
// without effect. A 0 from the manager ends the link, and the manager, the mode and the link name
// go together so that none of them outlives the others.
bool SkriptHandler_klasse::LinkExternesEreignis(ApplicationEvent& event)
{
    const String_class& name = event.Ereignisname;
    if (name.compare(0, 4, "GDT_") != 0 && name != "MSG_CLOSE_PAT")
        return false;
    if (interfaceManager_ && interfaceManager_->EreignisVerarbeiten(event) == 0) {
        interfaceManager_.reset();
        Linkmodus().clear();
        Laufmodi::Programm().LinkName.clear();
        TitelErneuern();
    }
    return true;
}

// Tells whether the hand-over (-1019) is worth starting. It looks only into the directory file of
// the reserve database and opens no database window. The patient's database must be open and the
// reserve must not be.
int SkriptHandler_klasse::LinkmodusPatientInReserve()
{
    if (NurLesenModus() || !interfaceManager_)
        return 0;
    String_class& suchtext = Laufmodi::Programm().Suchtext;
    suchtext.Trim();
    // The key is cut in the program-wide search text itself: a name of 30 characters keeps its
    // first 23.
    if (suchtext.size() > kMaxSuchLaenge)
        suchtext.resize(kMaxSuchLaenge);
    if (suchtext.empty())
        return 0;
    VelmorinDatenbank_klasse* patient = interfaceManager_->PatientenDatenbank();
    if (!patient || !patient->Geoeffnet)
        return 0;
    VelmorinDatenbank_klasse* reserve = interfaceManager_->Testliste();
    if (reserve && reserve->Geoeffnet)
        return 0;
    const String_class name = interfaceManager_->ReserveDatenbankName();
    // The directory lies beside the database under the same name: RESERVE.phf has RESERVE.phd.
    // Without it there is no reserve to search.
    if (!platform::Exists(std::string(name.PathWithoutExtension() + ".phd")))
        return 0;
    PHD_File_klasse verzeichnis(nullptr);
    verzeichnis.NurLesenSetzen(1);
    // An unreadable directory answers nothing, so 1 lets -1019 search the reserve database itself.
    // The flag makes that search close the reserve again when the patient is not found.
    if (verzeichnis.Oeffnen(name.PathWithoutExtension() + ".phd") != 0 || verzeichnis.EintragAnzahl() < 0) {
        interfaceManager_->ReserveNachSucheSchliessen() = 1;
        return 1;
    }
    int gefunden = 0;
    // A binary search needs entries in name order, which is sort mode 0. In any other order the
    // result stays 0 and no hand-over is offered.
    if (verzeichnis.EintragAnzahl() > 0 && verzeichnis.Header().SortModus == 0)
        gefunden = verzeichnis.ZeileSuchenBinaer(suchtext) >= 0 ? 1 : 0;
    verzeichnis.Schliessen();
    return gefunden;
}

// Without a link, -1021 and -1018 give false, so the caller can still treat them as events of the
// active database (DatenbankEreignis). The hand-over codes -1019 and -1020 have a meaning only
// within a link and count as done without one.
bool SkriptHandler_klasse::LinkEreignis(int16_t code, QObject* database)
{
    InterfaceManager_klasse* link = interfaceManager_.get();
    switch (code) {
        case -1021:
            if (link) {
                link->PerimeterStarten();
                return true;
            }
            return false;
        case -1018:
            if (link) {
                if (TestlisteFenster_klasse* fenster = Fenster(link->PatientenDatenbank())) {
                    fenster->showNormal();
                    fenster->NachVorneHolen();
                }
                return true;
            }
            return false;
        case -1019: {
            if (!link)
                return true;
            if (NurLesenModus()) {
                MessageDialog_class::Warning(kWarnungNurLesen, "", 0, "", 0, 0);
            } else {
                VelmorinDatenbank_klasse* patient = link->PatientenDatenbank();
                VelmorinDatenbank_klasse* reserve = nullptr;
                link->TestlisteErstellen(&reserve);
                TestlisteFenster_klasse* patientFenster = Fenster(patient);
                TestlisteFenster_klasse* reserveFenster = Fenster(reserve);
                if (patientFenster && reserveFenster && reserveFenster->Listbox()) {
                    patientFenster->NachVorneHolen();
                    // Brought to the front second, so that the reserve list, which the question
                    // below is about, ends up on top.
                    reserveFenster->NachVorneHolen();
                    // Sorted by name first, because the search that follows looks for the
                    // patient's display name.
                    reserve->Sortieren(0);
                    String_class schluessel = link->Patient().Anzeigename;
                    if (reserve->Suchen(&schluessel, 0, 0, 1) < 0) {
                        // Closes the reserve only when it was opened because its directory could
                        // not be read; otherwise it stays open for the user.
                        if (link->ReserveNachSucheSchliessen())
                            reserve->DokumentSchliessen();
                    } else {
                        String_class frage;
                        frage.LoadText(kFrageUebernehmen);
                        frage.Replace("%1", String_class(Ausgewaehlt(reserveFenster)), 1, 1);
                        if (MessageDialog_class::Question(0, frage, 0, 0, 0, "") == 6) {
                            // Set before the event is sent, since -1020 reads it to decide whether
                            // the reserve closes after the hand-over.
                            link->ReserveNachEinfuegenSchliessen() = 1;
                            Senden(-1020);
                        }
                    }
                }
            }
            // The flag counts for one search only and is reset on every way through this case.
            link->ReserveNachSucheSchliessen() = 0;
            return true;
        }
        case -1020: {
            if (!link)
                return true;
            VelmorinDatenbank_klasse* patient = link->PatientenDatenbank();
            TestlisteFenster_klasse* patientFenster = Fenster(patient);
            VelmorinDatenbank_klasse* reserve = nullptr;
            // The reserve is opened only when there is a patient window to receive its exams;
            // otherwise the pointer stays null and the rest is skipped.
            if (patientFenster) {
                patientFenster->showNormal();
                patientFenster->NachVorneHolen();
                link->TestlisteErstellen(&reserve);
            }
            TestlisteFenster_klasse* reserveFenster = Fenster(reserve);
            if (patientFenster && reserveFenster && reserveFenster->Listbox()) {
                Table_class& auswahl = reserveFenster->Listbox()->Auswahl();
                const int gewaehlt = static_cast<int>(auswahl.GetCount());
                // Checked before anything is read from the reserve, so a protected patient
                // database leaves both databases as they were.
                if (patient->IstSchreibgeschuetzt()) {
                    if (NurLesenModus())
                        MessageDialog_class::Information(kInfoNurLesen, "", 0, "", 0, 0);
                    else
                        patient->SchreibschutzMelden(1);
                } else if (gewaehlt > 0) {
                    // The exams go over in memory; the user's clipboard stays as it was.
                    std::vector<uint8_t> puffer(static_cast<std::size_t>(gewaehlt) * rohblock::kGroesse);
                    int eingefuegt = 0;
                    if (reserve->RohdatenLaden(&auswahl, puffer.data()) == 1) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
                        if (optionen)
                            optionen->Daten.SetPatientNameCheck(1);
                        Table_class tabelle;
                        // The table holds pointers into the buffer, which must therefore live
                        // until the insertion is over. With three exams, keys 1, 2 and 3 point to
                        // offsets 0, 1 and 2 times the block size.
                        for (int i = 0; i < gewaehlt; ++i) {
                            void* block = puffer.data() + static_cast<std::size_t>(i) * rohblock::kGroesse;
                            tabelle.Add(i + 1, block);
                        }
                        // The return value only tells whether the insertion worked; the number
                        // comes from the table as it stands afterwards.
                        eingefuegt = patient->RohdatenEinfuegen(&tabelle, 0, 1, 0) > 0
                                         ? static_cast<int>(tabelle.GetCount())
                                         : 0;
                    }
                    // Exams leave the reserve only when every selected one has been counted as
                    // inserted. With three selected and two counted, nothing is deleted and no
                    // exam can be lost.
                    if (!reserve->IstSchreibgeschuetzt() && eingefuegt > 0 && eingefuegt == gewaehlt) {
                        Table_class loeschen;
                        Table_class::Pos pos = auswahl.GetStartPosition();
                        while (pos) {
                            int32_t zeile = 0;
                            void* wert = nullptr;
                            auswahl.GetNextAssoc(pos, zeile, wert);
                            void* markiert = reinterpret_cast<void*>(intptr_t{-1});
                            // The selected lines are copied into a table of their own, so the
                            // deletion does not run on the list's live selection.
                            loeschen.Add(zeile, markiert);
                        }
                        const int geloescht = reserve->RecordsLoeschen(&loeschen, 0, 0, 0, 0);
                        String_class text;
                        text.LoadText(kTextUebernommen);
                        MessageDialog_class::Information(0, String_class(geloescht) + " " + text, 0, "", 0,
                                                         0);
                        if (link->ReserveNachEinfuegenSchliessen())
                            reserve->DokumentSchliessen();
                    }
                }
            }
            // Reset after a failed hand-over too, so that a later -1020 does not close the reserve
            // unasked.
            link->ReserveNachEinfuegenSchliessen() = 0;
            return true;
        }
        default:
            (void)database;
            return false;
    }
}

// Turns a GDT request file into the program's search text; 1 when there is a name to search for.
// The search itself is left to the caller.
int SkriptHandler_klasse::GdtSuche(const String_class& wert, Datenbank_klasse* aktiveDatenbank)
{
    // Emptied first, so that no early return leaves the name of an earlier search behind.
    Laufmodi::Programm().Suchtext.clear();
    const String_class pfad = wert.FullPath();
    if (pfad.empty())
        return 0;
    GDT_File_klasse gdt;
    gdt.NameSetzen(pfad);
    gdt.FehlerAnzeigen() = 0;
    gdt.ZumLesenOeffnen();
    if (!gdt.Datei()) {
        MessageDialog_class::Warning(0, "The specified GDT file is missing\n\n" + pfad, 0, "", 0, 0);
        return 0;
    }
    // This check and the next come before the file is consumed: a request that cannot be searched
    // for stays in its folder.
    if (!aktiveDatenbank) {
        MessageDialog_class::Warning(
            0, "Velmorin was started with the commandline parameter /GDT_SEARCH without an active database",
            0, "", 0, 0);
        return 0;
    }
    if (aktiveDatenbank->Sortierung != 0) {
        MessageDialog_class::Warning(
            0,
            "The database is NOT SORTED BY NAME. The requested search function /GDT_SEARCH is not possible",
            0, "", 0, 0);
        return 0;
    }
    // Only a request file is consumed: a file that is no GDT request stays where it is.
    String_class feld, inhalt;
    // The first comparison trims the content in place, so the other two see it without blanks as
    // well. Field 8000 names the record type in GDT.
    const bool anfrage = gdt.FeldLesen(feld, inhalt, 0) == 0 && feld == "8000" &&
                         (inhalt.Trim() == "6301" || inhalt == "6302" || inhalt == "6311");
    PatientenAnfrage patient;
    const int gelesen = gdt.LesenStammdaten(patient);
    // Closed before the copy and the deletion, because Windows normally refuses to delete a file
    // that is still open.
    gdt.Schliessen();
    const bool normaleDatei = platform::IsPlainFile(std::string(pfad));
    if (anfrage && normaleDatei) {
        // The copy in the log folder is made before the deletion and keeps the last request
        // readable afterwards.
        const String_class kopie = System_klasse::LogVerzeichnis() + "LetzteGDTdatei.txt";
        InterfaceManager_klasse::KopieFuerBenutzer(pfad, kopie);
        File_klasse datei;
        datei.NameSetzen(pfad);
        if (!datei.Loeschen(0))
            MessageDialog_class::Warning(
                0,
                "GDT SEARCH\n\nThe current GDT file could not be deleted. This may cause "
                "problems. Call the hotline.\n\n\n" +
                    pfad,
                0, "", 0, 0);
    }
    if (gelesen) {
        // The database lists patients by display name, so the key needs the same form: name
        // "VAN_DORN" and first name "ANNA" become "VAN DORN, ANNA".
        const PatientenAnfrage p = InterfaceManager_klasse::PatientAufbereiten(patient);
        Laufmodi::Programm().Suchtext = p.Anzeigename;
    }
    return Laufmodi::Programm().Suchtext.HasText() ? 1 : 0;
}
