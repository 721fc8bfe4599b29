#pragma once
// The trend display window: the exams of a trend as small grey pictures in the exam picture
// list box, one chosen trend object in picture window A (point-wise maps) or B (index trend,
// curves, the commentary) and the summary of the exam counts in picture window C.
//
// Output objects (command id, key, object type, picture window, variant):
//   50002 N  11 NATT        A 6     50009 T/X 27 INTELLITX   B 7
//   50015 G  16 GATT        A 6     50013 F   33 FDPLOT      B 7
//   50016 +  17 GATT+       A 6     50014 B   32 BOXPLOT     B 7 (the default)
//   50017 S  18 SUPERTREND  A 6     50021 I   29 INDICESTREND B 7
//   50023 D  12 CHANGE      A 6     50029 P   34 PERCYPLOT   B 7
//   50027 -  19 age projection A 6
//
// Per exam the list picture carries four flags: the learning effect (the picture data's exam
// status, from the calculation record), unreliable and changed (Trendmerker 0 and 1) and
// excluded (Ausschlussmarke). A double click excludes or includes an exam (at least two stay
// in); the exclusion marks and the changed flags go into the raw blocks, which the display
// manager saves. Every regression runs against the patient's age at the exam.
//
// The first update after new data computes once over all exams (the run that finds a learning
// effect) and then over the included ones. GUI thread only.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "displays/base/DisplayWindow.h"
#include "displays/base/PictureListOwner.h"
#include "displays/trend/TrendForm.h"

class AusgabeListbox_klasse;
class BildFenster_klasse;
class GFBerechnung_klasse;
class VirtuelleFlaeche_klasse;

class TrendFenster_klasse : public TrendModulForm_class,
                            public DisplayFenster_klasse,
                            public BildListenBesitzer_klasse {
public:
    static constexpr const char* kQuelle = "TrendFen";
    static constexpr int kPopupMenuId = 220;
    static constexpr int kStandardObjekt = 50014;

    // One output object: its command id, object type, picture window (0 A, 1 B) and variant.
    struct Objekt {
        int id;
        int typ;
        int fenster;
        int variante;
    };
    // The object of a command id; null for an id that is no trend object.
    static const Objekt* ObjektZu(int id);

    explicit TrendFenster_klasse(QWidget* parent = nullptr);
    ~TrendFenster_klasse() override;

    // --- Display logic --------------------------------------------------------------------------
    int AktuelleWahl() override;
    int WahlPruefen(int id) override;
    int16_t AusgabeObjekteListeInitialisieren() override;
    int16_t AusgabeObjekteListeAktualisieren(int auswahl) override;
    void AusgabeObjekteListeTerminieren() override;
    void AusgabeObjekteListeInvalidisieren() override;
    void ToolBarAktualisieren() override;
    int ToolBarBefehl(int id, ToolBar_class* bar = nullptr) override;
    // The trend print request (displays/printing/TrendPrint.cpp).
    int Print() override;
    // Runs one print script into the open print job.
    void PrintEineSeite(const String_class& pfad);
    // New exams: the notice on mixed perimeter families may show again.
    int16_t SetData(const std::vector<const GFRohBlock*>& records) override;

    // --- Form-view interface --------------------------------------------------------------------
    void Show() override;
    void LayoutBerechnen() override;
    void MausKlick(const MausEreignis& ereignis) override;
    void TasteGedrueckt(const TastenEreignis& ereignis) override;
    void FensterRechteckeHolen() override;

    // --- The picture list box's owner -----------------------------------------------------------
    QWidget* Formular() override;
    ScrollBar_class* ScrollBalken(int art) override;
    Rechteck_klasse Referenzrechteck() override;

    // --- Steps of the update cycle ------------------------------------------------------------
    // Gathers the trend's record ids (all exams, or with 0 the included ones, writing the marks
    // into the raw blocks) and counts the exams.
    void TrendUntersuchungenErmitteln(int alle);
    // The main object of the current choice and the summary.
    void TrendObjekteBerechnen();
    // The list pictures; marks exams with a catch-trial quotient of 1 or more as unreliable.
    void ListenBilderBerechnen();
    void ListenBilderInvalidisieren();
    // 1: excludes the questionable exams (keeping one when no exam is good); 0: includes all.
    void AusschlussSetzen(int fraglicheAusschliessen);
    // One list picture: the exam's grey scale (type 14) or its measured values.
    int16_t ListenBildBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ);
    // Fills a surface for an object type from the exams of TrendRecordIds; the page printer
    // calls it with page surfaces. Always 0; what cannot be drawn shows in the picture status
    // (6 too few exams, 7 nothing evaluable, 8 all exams at one age).
    int16_t VirtuelleFlaecheBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ);
    // The object of a picture window: reports a failure.
    int16_t AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ);
    void TemporaerDatenListeInitialisieren(Table_class& ids);
    void TemporaerDatenListeTerminieren();

    // The exam list's handlers.
    int ListeKlick(void* sender);
    int ListeDoppelKlick(void* sender);

    int* AktuellesAusgabeObjekt() { return &AktuellesAusgabeObjekt_; }
    AusgabeListbox_klasse* ListBox() const { return ListBox_; }
    // The surfaces of the list, key -> surface (the box owns them).
    Table_class& ListenFlaechen() { return listenFlaechen_; }
    BildFenster_klasse* BildA() const { return bildA_; }
    BildFenster_klasse* BildB() const { return bildB_; }
    BildFenster_klasse* BildC() const { return bildC_; }

    int AktuellesAusgabeObjekt_ = kStandardObjekt;
    int Darstellungsvariante = 0;
    int AnzahlGesamt = 0;
    int AnzahlAusgeschlossen = 0;
    int AnzahlFraglich = 0;
    int AnzahlGut = 0;
    int PerimeterMix = 0;
    int NurEingeschlossene = 0;
    int MixHinweisGezeigt = 0;
    Table_class TrendRecordIds;
    Table_class TemporaerDatenListe{1};  // record id -> owned GFBerechnung_klasse*, ascending

private:
    void HilfeThema(const char* praefix, int nummer);
    // The list's surfaces with their keys, in the list's walk order.
    std::vector<std::pair<int32_t, VirtuelleFlaeche_klasse*>> ListenEintraege() const;

    AusgabeListbox_klasse* ListBox_ = nullptr;
    BildFenster_klasse* bildA_ = nullptr;
    BildFenster_klasse* bildB_ = nullptr;
    BildFenster_klasse* bildC_ = nullptr;
    Table_class listenFlaechen_;
};

// The per-exam flags of a list picture.
namespace trendmerker {
constexpr int kUnzuverlaessig = 0;
constexpr int kGeaendert = 1;
}  // namespace trendmerker
