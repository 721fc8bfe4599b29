#pragma once
// The GDT link ("/MODE:GDT", "/MODE:GDT_MSG"): the practice program leaves a patient request
// as a GDT file in the GDT folder ("/GDT:") and starts the program; the program reads the
// request, opens or creates that patient's database "<patient number, 8 digits>.phf" in the
// data folder ("/DATA:"), selects the patient there and writes every exam it then receives
// for him back as a GDT result file ("/GDT_EXPORT:", else the GDT folder).
//
// In the variant "GDT_MSG" the practice program also sends the events "GDT_OpenPatient",
// "GDT_ClosePatient", "GDT_SendAllData" and "GDT_ExitProgram"; it names its own window in the
// event's text, and the link answers "GDT_ClosePatient" and "GDT_NewData" to that window only,
// without waiting for it.
//
// A request is consumed once: deleted after it was read, or renamed "Error-<name>.txt" beside
// it when it could not be used; a request that could not be used leaves the link with no
// patient (received exams then go to the reserve database) until the next request is taken. A patient number
// that is not made of letters, digits, '-' and
// '_' is refused (it becomes a file name).
#include <cstdint>
#include <string>

#include "app/InterfaceManager.h"
#include "formats/GdtFile.h"

class GDT_InterfaceManager_klasse : public InterfaceManager_klasse {
public:
    GDT_InterfaceManager_klasse();
    ~GDT_InterfaceManager_klasse() override;

    int KommandozeileAuswerten(String_class kommandozeile) override;
    int DatenbankFensterSchliessen() override;
    int EreignisVerarbeiten(ApplicationEvent& ereignis) override;
    int DatenSenden(VelmorinDatenbank_klasse* datenbank) override;
    int DatenbankGeschlossen(void* datenbank) override;
    int FehlerText(int nummer, String_class detail) override;

    String_class& GdtVerzeichnis() { return gdtVerzeichnis_; }
    String_class& ExportVerzeichnis() { return exportVerzeichnis_; }
    int NachrichtenModus() const { return nachrichtenModus_; }
    // The practice program's window, learned from its events; empty until then.
    const std::string& Rueckmeldefenster() const { return rueckmeldefenster_; }

    // The file-name stem of result files: the client's first four characters ('_' for missing
    // ones and for characters that may not stand in a file name) and "VELM", upper case.
    static String_class ErgebnisStamm(const String_class& klient);
    // 1 when a patient number may become part of a file name.
    static int PatientenNummerSicher(const String_class& nummer);

    // Numbers the result files of the process (001 to 998, then 000 ...).
    static uint32_t GdtDateiZaehler;

    // How a reply reaches the practice program's window; tests replace it. The default hands
    // it over on a thread of its own, so the link never waits for the practice program.
    static void (*Antworten)(const std::string& fenster, const std::string& ereignis);

private:
    // Closes the request and renames it to its error file.
    int Scheitern();
    void Antwort(const char* ereignis);

    GDT_File_klasse gdtDatei_;
    String_class fehlerDatei_;
    String_class gdtVerzeichnis_;
    String_class exportVerzeichnis_;
    int nachrichtenModus_ = 0;
    int ereignisLaeuft_ = 0;
    std::string rueckmeldefenster_;
};
