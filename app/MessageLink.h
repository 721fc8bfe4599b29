#pragma once
// The message-file link ("/MODE:ONEPAT"): the practice program names one patient and one
// database file on the command line; the program opens or creates that database, shows the
// patient's exams, marks the link with the empty file "PATACTIV" beside the database, writes
// every exam it then receives for the patient as a message file "SORNnnnn.mes" into the same
// folder, and marks the end of the link with "PATINACT". The event "MSG_CLOSE_PAT" ends it.
#include <cstdint>

#include "app/InterfaceManager.h"

class MSG_InterfaceManager_klasse : public InterfaceManager_klasse {
public:
    MSG_InterfaceManager_klasse();
    // "PATACTIV" becomes "PATINACT" when the link stood.
    ~MSG_InterfaceManager_klasse() override;

    int KommandozeileAuswerten(String_class kommandozeile) override;
    int DatenbankFensterSchliessen() override;
    int EreignisVerarbeiten(ApplicationEvent& ereignis) override;
    int DatenSenden(VelmorinDatenbank_klasse* datenbank) override;
    int FehlerText(int nummer, String_class detail) override;

    String_class& MarkerVerzeichnis() { return markerVerzeichnis_; }

    // Numbers the message files of the program run.
    static uint32_t MeldungsZaehler;

private:
    // The evaluation itself; 0 when the request is refused.
    int Auswerten(const String_class& kommandozeile);

    String_class markerVerzeichnis_;
    String_class aktivDatei_;
    String_class inaktivDatei_;
};
