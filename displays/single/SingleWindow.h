#pragma once
// The single-exam display window: one exam in three or six picture windows, chosen by the
// output-object choice (a command id 50000..50050), with the tool bar, pop-up menu, keys, zoom
// and the five buttons that turn the three-dimensional grey picture.
//
// Choices and their pictures (windows from left to right; type codes of the drawing surface):
//   50000  202 NUMABS      201 GREYABS     204 COMMONDATA
//   50001  202 NUMREL      201 GREYREL     204 COMMONDATA   (test type 2: 5, COMMONDATA, -)
//   50004  202 NUMNRM      201 COMMONDATA  -
//   50005  202 GREYREL     201 CUMULATIVE  204 INDICES
//   50007  202 3DIMREL     201 GREYABS     204 COMMONDATA
//   50009  202 INTELLITX   201 CUMULATIVE  204 GREYREL
//   50020  202 GREYREL+    201 CUMULATIVE  204 INDICES
//   50030  202 10          201 COMMONDATA  -
//   50032  202 9           201 COMMONDATA  -
//   50031  203 GREYABS, 206 INDICES, 207 NUMRELMONO, 208 PROBREL, 201 NUMIND, 204 PROBIND
//   50028  203 GREYREL, 206 CUMULATIVE, 201 PROBREL, 207 NUMREL, 208 INDICES, 204 COMMONDATA
// 50006 shows 50000, 50008 50001, 50010 and 50011 50005, 50018 and 50019 50031; 0 the default
// 50005. On new data the window starts with 50000 unless an exam of test type 3 carries its
// flag. An exam of test type 2 (screening) reaches only 50001, 50030 and 50032.
//
// The window works on the first exam of its exam-data list. Computing one picture
// (BildObjektBerechnen) fills a fresh calculation record from the exam, runs the calculations
// of the picture's type and copies the result into the surface's picture data; printing calls
// the same routine with a page surface. GUI thread only.
#include <cstdint>

#include "displays/base/DisplayWindow.h"
#include "displays/base/ModuleForm.h"

class Button_class;
class GFBerechnung_klasse;

class EinzelFenster_klasse : public EinzelModulForm_class, public DisplayFenster_klasse {
public:
    static constexpr const char* kQuelle = "EinFen";
    static constexpr int kPopupMenuId = 218;

    EinzelFenster_klasse();

    // DisplayFenster_klasse
    int AktuelleWahl() override;
    int WahlPruefen(int id) override;
    int WahlUmsetzen(int id) override;
    int16_t GFDatenListeCheck() override;
    int16_t AusgabeObjekteListeInitialisieren() override;
    int16_t AusgabeObjekteListeAktualisieren(int auswahl) override;
    int16_t HandlerSetzen() override;
    void ToolBarAktualisieren() override;
    int ToolBarBefehl(int id, ToolBar_class* bar = nullptr) override;
    int PopupMenuAktualisieren(QMenu* menu) override;
    // The choices with a help topic of the single display's own.
    void HilfeZurWahl() override;

    // CommonFormView_class
    void Show() override;
    void LayoutBerechnen() override;
    void BildFensterZeichnen(BildFenster_klasse* bild) override;
    void TasteGedrueckt(const TastenEreignis& taste) override;

    int* AktuellesAusgabeObjektZeiger() { return &AktuellesAusgabeObjekt; }
    void AusgabeObjekteZuordnen();
    int16_t AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ);
    int16_t BildObjektBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ);
    int16_t DreiDKnopfGedrueckt(Button_class* knopf);
    void DreiDKnoepfePlatzieren();
    // The print request (displays/printing/SinglePrint.cpp): with `automatisch` no dialog, the
    // first report on the printer of "AutomaticPrint.txt".
    int Print(int automatisch);
    // The print button and command: the print request with its dialog.
    int Print() override { return Print(0); }
    // Runs one print script into the open print job.
    void PrintEineSeite(const String_class& pfad);

    int AktuellesAusgabeObjekt = 0;
    int Darstellungsvariante = 0;

private:
    int KnopfGeklickt(void* sender);
    // The surface of the picture window with key 0 while the 3-D choice is shown; else null.
    VirtuelleFlaeche_klasse* DreiDFlaeche();
};
