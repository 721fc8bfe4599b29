#pragma once
// The right/left display window: the two exams of one eye pair side by side (the same output
// object for both eyes), the four probability maps of both eyes, or one combination of both
// eyes (congruence, mirrored congruence, binocular field) in two pictures.
//
// The control hands the pair over (SetData), sets AktualisierenFlag and updates with -1; the
// window then picks the layout of its current output-object choice (a command id 50000..50050),
// sets up the picture windows of its form and computes one output object per picture
// (RechtsLinksFenster_klasse::VirtuelleFlaecheBerechnen, displays/rightleft/RightLeftSurface.cpp).
//
// Layouts and pictures (output-object key -> picture window control id, exam):
//   2  two pictures: 0 -> 204 (even sequence number), 1 -> 201 (odd)
//   3  four probability maps: 0 -> 205 even, 1 -> 202 odd, 2 -> 206 even, 3 -> 203 odd
//   8  two pictures of a two-eye object: 0 -> 204, 1 -> 201, both the first exam by key
// A picture takes its exam by the parity of the exam's sequence number (its cell in the series
// raster: left column even, right column odd), the first of that parity in ascending key order.
//
// On new data the window shows the start choice of the options (50006 instead unless an exam
// of test type 3 carries its flag); TypErzwungen remembers that the start choice was replaced,
// and the next data update that can show it brings it back. An exam pair of test type 2 accepts
// only 50001, 50004, 50008 and 50030. GUI thread only.
#include <cstdint>

#include "core/Table.h"
#include "displays/base/DisplayWindow.h"
#include "displays/base/ModuleForm.h"

class BildFenster_klasse;
class QMenu;
class VirtuelleFlaeche_klasse;

class RechtsLinksFenster_klasse : public RechtsLinksModulForm_class, public DisplayFenster_klasse {
public:
    // Layouts.
    static constexpr int kZweiBilder = 2;
    static constexpr int kVierBilder = 3;
    static constexpr int kZweiAugenBilder = 8;

    explicit RechtsLinksFenster_klasse(QWidget* parent = nullptr);
    ~RechtsLinksFenster_klasse() override;

    // --- Display logic --------------------------------------------------------------------------
    int AktuelleWahl() override;
    int WahlPruefen(int id) override;
    int WahlUmsetzen(int id) override;
    int16_t GFDatenListeCheck() override;
    int16_t AusgabeObjekteListeInitialisieren() override;
    int16_t AusgabeObjekteListeAktualisieren(int auswahl) override;
    void AusgabeObjekteListeTerminieren() override;
    int16_t HandlerSetzen() override;
    void ToolBarAktualisieren() override;
    int ToolBarBefehl(int id, ToolBar_class* bar = nullptr) override;
    int PopupMenuAktualisieren(QMenu* menu) override;
    // The topic of choice 50001 for an exam of test type 2 is its own.
    void HilfeZurWahl() override;
    // The right/left print request (displays/printing/RightLeftPrint.cpp).
    int Print() override;
    // Runs one print script into the open print job, once per exam in ascending key order.
    void PrintEineSeite(const String_class& pfad);

    // --- Form-view interface --------------------------------------------------------------------
    void Show() override;
    void LayoutBerechnen() override;
    void BildFensterZeichnen(BildFenster_klasse* bild) override;
    void TasteGedrueckt(const TastenEreignis& ereignis) override;
    void FensterRechteckeHolen() override;

    int* AktuellesAusgabeObjektZeiger() { return &AktuellesAusgabeObjekt; }

    // Computes one picture window's output object for the exam its surface names; reports a
    // failure (also a missing window or surface) and returns 0.
    int16_t AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ, char zweitesBild);
    // Fills the surface's picture data and settings for the object type from the exam under
    // `examKey` (both exams for the two-eye types); -1 without surface, else 0. The page printer
    // calls it with printer surfaces.
    int16_t VirtuelleFlaecheBerechnen(int32_t examKey, VirtuelleFlaeche_klasse* flaeche, int typ,
                                      char zweitesBild);
    // Every picture of the current choice, in the order of the choice table.
    void AlleAusgabeObjekteBerechnen();
    void TemporaerDatenListeInitialisieren();
    void TemporaerDatenListeTerminieren();
    // A 3-D button (230..234) turns or tilts every picture; 0.
    int16_t DreiDKnopfGedrueckt(int controlId);
    // Puts the five 3-D buttons on the first picture with data (key 0, else key 1).
    void DreiDKnoepfePlatzieren();
    // The exam a picture of the given key shows in the current layout, and its key in
    // GFDatenListe (-1 when there is none).
    int32_t ExamSchluesselFuerBild(int32_t bildSchluessel);
    // The picture window of a layout key (null for a key the layout does not use).
    BildFenster_klasse* BildFuerSchluessel(int layout, int32_t schluessel);

    int AktuellesAusgabeObjekt = 0;
    int Darstellungsvariante = 0;
    int DatumVerschieden = 0;
    Table_class TemporaerDatenListe;  // key 0 and 1 -> owned GFBerechnung_klasse*

private:
    // The parity rule: the first exam key in ascending order whose sequence number is odd
    // (`ungerade`) or even; -1 when there is none.
    int32_t ExamSchluesselMitParitaet(int ungerade);
    int32_t ErsterExamSchluessel();
    void Aktualisieren(int auswahl) { AusgabeObjekteListeAktualisieren(auswahl); }
    int DreiDKlick(void* knopf);
};
