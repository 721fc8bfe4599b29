#pragma once
// An Octopus 101 exam file (".pvd", formats/Octo101File.h) shown as a database of its own: the
// test list shows its exams, lines can be selected and copied to the clipboard, and the copies
// pasted into a product database show there. The file is never written: every other command
// answers with a notice. GUI thread only.
#include "database/Database.h"
#include "formats/Octo101File.h"

class Octo101Datenbank_klasse : public Datenbank_klasse {
public:
    // The notices of the refused commands.
    static constexpr const char* kLangerHinweis =
        "This function is not available. Only copy and paste is possible. Paste the data into a Velmorin "
        "database to make them visible.";
    static constexpr const char* kKurzerHinweis = "This function is not available";

    Octo101Datenbank_klasse();
    ~Octo101Datenbank_klasse() override;

    int BefehlVerfuegbar(int befehl) override;
    int Initialisieren() override;
    int DateiNamePruefen(String_class& pfad) override;
    int Neu() override;
    // Opens the file read-only; 0 when it is missing or cannot be opened (the document is then
    // discarded).
    int Oeffnen(String_class pfad) override;
    int Speichern(String_class& pfad, int fehlerWennVorhanden) override;
    int Schliessen() override { return 1; }
    int IstSchreibgeschuetzt() override { return 1; }
    int AenderungVonAussenPruefen() override;
    int EintragAnzahl() override;
    int Sortieren(int sortModus) override;
    int Suchen(const String_class* text, int weiter, int mitDialog, int einmal) override;
    int Reparieren(int) override;
    int Komprimieren(int, int) override;
    int ZeilenPufferLaden(void* liste) override;
    int ZeilenSelektieren() override;
    int AuswahlLaden() override;
    void AuswahlFreigeben() override {}
    int RohdatenEinfuegen(Table_class* exams, int ausImport, int einfuegen, int leise) override;
    int RohdatenLaden(Table_class* auswahl, uint8_t* puffer) override;
    int RecordsLoeschen(Table_class*, int, int, int, int) override { return 0; }

    Octo101_File_klasse Octo101Datei{this};

private:
    int PufferLadenRueckruf(void* liste) { return ZeilenPufferLaden(liste); }
    int SelektierenRueckruf(void*) { return ZeilenSelektieren(); }
    int AuswahlLadenRueckruf(void*) { return AuswahlLaden(); }
    int ZeilenHookRueckruf(void* wert) { return ZeilenHook(wert); }
};
