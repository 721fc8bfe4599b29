#pragma once
// The practice-software link: a practice program starts the program for one of its patients
// ("/MODE:" on the command line). The interface manager holds the link: the patient request,
// the linked patient's database, the link's reserve database (RESERVE.phf in the documents
// folder, which takes received exams of other patients) and the error text of the last failed
// step. Two kinds derive from it: the message-file link ("/MODE:ONEPAT", app/MessageLink.h) and
// the GDT link ("/MODE:GDT...", app/GdtLink.h).
//
// At most one manager exists; the script handler owns it. While it exists it answers the
// product databases as they open (database/PracticeLink.h): the linked patient's database is
// bound to the patient and reports each exam it receives to DatenSenden.
//
// Command-line use: InterfaceManagerErzeugen(client), KommandozeileAuswerten(line),
// KommandozeileProtokollieren(line); a 0 from the evaluation drops the link. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringClass.h"
#include "database/PracticeLink.h"
#include "formats/PatientRequest.h"

struct ApplicationEvent;
class Datenbank_klasse;
class VelmorinDatenbank_klasse;

class InterfaceManager_klasse : public PraxisLink_klasse {
public:
    InterfaceManager_klasse();
    // Forgets the databases (they stay open) and unregisters the link.
    ~InterfaceManager_klasse() override;
    InterfaceManager_klasse(const InterfaceManager_klasse&) = delete;
    InterfaceManager_klasse& operator=(const InterfaceManager_klasse&) = delete;

    // The base: the patient of the request before is let go and forgotten (a request that is
    // refused leaves the link with no patient); viewing mode with "/READONLY" or the viewing
    // option; 1.
    virtual int KommandozeileAuswerten(String_class kommandozeile);
    // Closes every database window; 1.
    virtual int DatenbankFensterSchliessen();
    // An event of the practice program; 0 ends the link (the caller deletes the manager).
    virtual int EreignisVerarbeiten(ApplicationEvent& ereignis);
    // The exams in the database's send table go to the practice program; 1 when there were any.
    virtual int DatenSenden(VelmorinDatenbank_klasse* datenbank);
    // The patient's master data to the perimeter software, which is started; 0 without one.
    virtual int PerimeterStarten();
    // Close handlers of the patient database and the reserve database; 0.
    virtual int DatenbankGeschlossen(void* datenbank);
    virtual int ReserveGeschlossen(void* datenbank);
    // "CLOSE_PAT" closes the database windows and gives 0; anything else 1.
    virtual int PatientSchliessen(String_class befehl);
    // Opens or creates the patient database (DatenbankPfad); 1 when opened or created now. A
    // database window of that path that is open already is bound to the patient and brought to
    // the front instead (0): never a second copy. Without a link patient (no DatenbankPfad): 0
    // and nothing.
    virtual int DokumentErstellen(VelmorinDatenbank_klasse** aus);
    // Opens or creates the reserve database; 1.
    virtual int TestlisteErstellen(VelmorinDatenbank_klasse** aus);
    // Where received exams go: the linked patient's database (opened again when it was closed);
    // while the link has no patient (his request was refused), the reserve database, as for
    // every exam that is not the linked patient's. Null when neither opens.
    VelmorinDatenbank_klasse* ImportZiel();
    // Shows a pending error (text 32849, the client, the error and the command line) and empties
    // it and the link mode; refreshes the main window's title. 1.
    virtual int KommandozeileProtokollieren(String_class kommandozeile);
    // The link's wording of an error number; the base sets nothing and gives 1.
    virtual int FehlerText(int nummer, String_class detail);

    // What the databases ask as they open: the linked patient's database is bound to him.
    int IstLinkDatenbank(Datenbank_klasse* datenbank) override;
    int LinkmodusPatientSetzen(Datenbank_klasse* datenbank) override;

    VelmorinDatenbank_klasse*& PatientenDatenbank() { return patientenDatenbank_; }
    VelmorinDatenbank_klasse*& Testliste() { return testliste_; }
    String_class& DatenbankName() { return datenbankName_; }
    String_class& Fehlermeldung() { return fehlermeldung_; }
    int& ReserveNachSucheSchliessen() { return reserveNachSucheSchliessen_; }
    int& ReserveNachEinfuegenSchliessen() { return reserveNachEinfuegenSchliessen_; }
    String_class& DatenbankPfad() { return datenbankPfad_; }
    PatientenAnfrage& Patient() { return patient_; }

    // The code page of exchange files (850 with "Change 'Umlaut'" or "/CHANGEPAGE").
    static int CodePageErmitteln();
    // Underscores of name and first name become blanks; Anzeigename = name, ", ", first name.
    static PatientenAnfrage PatientAufbereiten(PatientenAnfrage p);
    // The reserve database's path: DatenbankName, else RESERVE.phf in the documents folder.
    String_class ReserveDatenbankName();

    // Log files hold patient data: readable and writable by the user only. A link at `pfad` is
    // left alone, never followed.
    static void NurFuerBenutzer(const String_class& pfad);
    // Copies `von` to `nach`, a file of a fixed name, readable and writable by the user only: the
    // copy is made beside it and replaces it in one step, so whatever stood there (a link
    // included) is replaced, never followed. True when done.
    static bool KopieFuerBenutzer(const String_class& von, const String_class& nach);

    // Set while DokumentErstellen runs.
    static int LinkDokumentWirdErstellt;

protected:
    // Binds the database to the request's patient with this manager's handlers.
    void PatientBinden(VelmorinDatenbank_klasse* datenbank);
    // The send-data and close handlers the databases call.
    int DatenSendenRueckruf(void* datenbank);
    int DatenbankGeschlossenRueckruf(void* datenbank) { return DatenbankGeschlossen(datenbank); }
    int ReserveGeschlossenRueckruf(void* datenbank) { return ReserveGeschlossen(datenbank); }
    // The database's list: the patient's exams shown in the displays when he has any.
    void PatientAnzeigen(VelmorinDatenbank_klasse* datenbank);
    // The exam blocks of the database's send table, in the table's order.
    static std::vector<void*> SendeBloecke(VelmorinDatenbank_klasse* datenbank);
    // A free name ordner + vorne + counter (`stellen` digits) + hinten for the next file to
    // send, at most 51 tries: each try counts on (from `grenze` back to 0) and, every tenth
    // number, first deletes the folder's old files of that naming. Empty when every name tried
    // is taken.
    static String_class FreierName(uint32_t& zaehler, uint32_t grenze, int16_t stellen,
                                   const String_class& ordner, const String_class& vorne,
                                   const String_class& hinten);
    // Deletes the files of the folder named vorne + `stellen` digits + hinten (compared as
    // plain text, any case; nothing in vorne or hinten is a pattern) that were last written
    // more than two days ago; the number deleted. Files the practice program has not read yet
    // within two days are its own business, other files are never touched.
    static int AlteDateienLoeschen(const String_class& ordner, const String_class& vorne, int16_t stellen,
                                   const String_class& hinten);
    // 1 when a file name is vorne + `stellen` digits + hinten, letters in any case.
    static int NameDerReihe(const std::string& name, const String_class& vorne, int16_t stellen,
                            const String_class& hinten);
    // Lets go of the linked patient's database: it stays open, but no longer reports its exams
    // or its closing to the link, and the link no longer holds it.
    void PatientLoesen();
    // The link has no patient: the database is let go, its path and the patient's data (all
    // but the client) are forgotten, so that nothing is bound or opened again for him.
    void PatientVergessen();
    // The open database window of DatenbankPfad (a writable one first); null when none is open.
    VelmorinDatenbank_klasse* OffenePatientenDatenbank();

    VelmorinDatenbank_klasse* patientenDatenbank_ = nullptr;
    VelmorinDatenbank_klasse* testliste_ = nullptr;
    String_class datenbankName_;
    String_class fehlermeldung_;
    int reserveNachSucheSchliessen_ = 0;
    int reserveNachEinfuegenSchliessen_ = 0;
    String_class datenbankPfad_;
    PatientenAnfrage patient_;
};

// The manager for the link mode (upper case): "ONEPAT..." the message-file link, "GDT..." the
// GDT link; null (with warning 55022 for an empty client, 55021 for another mode, and the link
// mode emptied) otherwise.
InterfaceManager_klasse* InterfaceManagerErzeugen(String_class klient);

// The program-wide link mode ("/MODE:" upper-cased; empty without a link) and viewing mode.
String_class& Linkmodus();
int NurLesenModus();
