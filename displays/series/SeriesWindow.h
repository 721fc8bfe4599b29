#pragma once
// The series display window: every exam of the series as one small picture in the exam picture
// list box (displays/base/PictureListBox.h), all pictures of one display type (a command id
// 50000..50031). Clicks in the list post their application events with the selected cells'
// indices; keys, tool bar and pop-up menu choose the display type and the scale.
//
// Display types and what each picture shows:
//   50000 NUMABS (R)   50001 NUMREL (D)    50003 pattern only (Ctrl+F12)   50005 GREYREL (F/C)
//   50006 GREYABS (G)  50008 COMMONDATA (A) 50010 INDICES (I)   50011 CUMULATIVE (B, K/M)
//   50018 PROBREL (W/P) 50020 GREYREL+ (+)
// Letters in brackets are the keys (German / other languages where they differ).
//
// The list box runs its pictures horizontally (mode 1, scroll bar along the bottom) or
// vertically (mode 2, scroll bar on the right). GUI thread only.
#include <cstdint>

#include "displays/base/DisplayWindow.h"
#include "displays/base/PictureListOwner.h"
#include "displays/series/SeriesForm.h"

class AusgabeListbox_klasse;
class QMenu;
class ScrollBar_class;
class ToolBar_class;
class VirtuelleFlaeche_klasse;

// The scale of a series update from the largest picture radius with flag 1 and with flag 0:
// the first; below 10 the second; then, below 30, the smaller of the second and 30.
int SerienMassstab(int radius1, int radius0);

class SerieFenster_klasse : public SerieModulForm_class,
                            public DisplayFenster_klasse,
                            public BildListenBesitzer_klasse {
public:
    static constexpr const char* kQuelle = "SerFen";
    static constexpr int kPopupMenuId = 217;

    explicit SerieFenster_klasse(QWidget* parent = nullptr);
    ~SerieFenster_klasse() override;

    // --- Display logic --------------------------------------------------------------------------
    int AktuelleWahl() override;
    int WahlPruefen(int id) override;
    int WahlUmsetzen(int id) override;
    int16_t AusgabeObjekteListeInitialisieren() override;
    int16_t AusgabeObjekteListeAktualisieren(int auswahl) override;
    // The series fits its scale to the pictures of flag 1 (SerienMassstab).
    int AnpassungsMassStab() override;
    void AusgabeObjekteListeTerminieren() override;
    void AusgabeObjekteListeInvalidisieren() override;
    void ToolBarAktualisieren() override;
    int ToolBarBefehl(int id, ToolBar_class* bar = nullptr) override;
    int PopupMenuAktualisieren(QMenu* menu) override;
    // The series print request (displays/printing/SeriesPrint.cpp).
    int Print() override;
    // Runs one print script into the open print job, once per exam of the chosen eye.
    void PrintEineSeite(const String_class& pfad);

    // --- Form-view interface --------------------------------------------------------------------
    void FormZeichnen(const QRect& update) override;
    void Show() override;
    void LayoutBerechnen() override;
    void MausKlick(const MausEreignis& ereignis) override;
    void TasteGedrueckt(const TastenEreignis& ereignis) override;
    void FensterRechteckeHolen() override;

    // --- The picture list box's owner -----------------------------------------------------------
    QWidget* Formular() override;
    ScrollBar_class* ScrollBalken(int art) override;
    Rechteck_klasse Referenzrechteck() override;

    AusgabeListbox_klasse* ListBox() const { return ListBox_; }
    int* AnzeigeTypAdresse() { return &AnzeigeTyp; }
    // The list box's mode changed (1 horizontal, 2 vertical).
    void ListeModusGeaendert();
    // The control's output direction: the list box's mode 1 (pictures run left to right, scroll
    // bar at the bottom) or 2 (top to bottom, scroll bar on the right), then the layout. A
    // control reaches the box only so: the box's header does not go with this one.
    int ListenModusSetzen(int modus);
    // One picture of the output-object map for the object type; reports a failure, 0.
    int16_t AusgabeObjektBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ);
    // Every exam's picture for the current display type (displays/series/SeriesSurface.cpp).
    void AlleAusgabeObjekteBerechnen();
    // One exam's picture of the given display type; the page printer calls it with printer
    // surfaces. -1 without surface or exam, else 0.
    int16_t VirtuelleFlaecheBerechnen(int32_t examKey, VirtuelleFlaeche_klasse* flaeche, int anzeigeTyp);

    int AnzeigeTyp = 0;
    int ListenArt = 0;
    ScrollBar_class* ScrollLeiste1 = nullptr;
    ScrollBar_class* ScrollLeiste2 = nullptr;
    int NeuAufgebaut = 0;

private:
    int ListeKlick(void* sender);
    int ListeDoppelKlick(void* sender);
    int ListeShiftKlick(void* sender);
    int ListeCtrlKlick(void* sender);
    int ModusHandler(void* sender);

    AusgabeListbox_klasse* ListBox_ = nullptr;
    ToolBar_class* ToolBar_ = nullptr;
    // The list box's pictures, key -> surface; the box owns them. AusgabeObjekteListe holds
    // the same surfaces as entries of the display-window base.
    Table_class listenFlaechen_;
};
