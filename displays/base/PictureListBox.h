#pragma once
// The strip of small exam pictures beside the main picture area of the series and the trend
// display: one drawing surface per exam in a grid of square cells, two columns for the two eyes
// and one row per position in the series, scrolled along one axis.
//
// Cells: entry key k lies in column k % 2 != 0 (1 for odd keys) and row k / 2. Mode 1 runs the
// rows left to right (column 1 on the upper line) and scrolls along x with the form's scroll
// bar 1; mode 2 runs them top to bottom (column 0 on the left) and scrolls along y with bar 2.
// With one column (a trend of one eye) every entry lies in column 0.
//
// The box keeps one current cell with a red frame, writes a caption per row (the exam date on
// yellow for today's exams, optionally the instrument and a stimulus marker), greys out and
// crosses the exams with the exclusion mark, and reports clicks, double clicks and Enter, Shift-
// and Ctrl-clicks and mode changes to the owner's handlers (each called with the box). A press
// in one cell released in another only beeps. While the cell size is 0 (a client area smaller
// than a pixel per column) clicks and keys are ignored.
//
// The box owns the entries' surfaces (`Terminieren` deletes them). GUI thread only.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

#include "core/HandlerLink.h"
#include "core/Table.h"
#include "database/ListboxControl.h"
#include "ui/CommonWindow.h"

class BildListenBesitzer_klasse;
class Palette_class;
class ScrollBar_class;
class VirtuelleFlaeche_klasse;

class AusgabeListbox_klasse : public ListboxControl_class, public CommonWindow_class {
public:
    explicit AusgabeListbox_klasse(QWidget* parent = nullptr);
    ~AusgabeListbox_klasse() override;

    // --- Set-up and data -----------------------------------------------------------------------
    // Binds the box to its owner and the owner's scroll bars; the first call takes the box's
    // place as fractions of `referenz`. Re-applies the mode (2 the first time). 0.
    int16_t GeometrieSetzen(BildListenBesitzer_klasse* besitzer, const Rechteck_klasse& referenz, int hilfe);
    // One surface per exam of `untersuchungen` (key -> GFDaten_klasse*); with the trend flag
    // the exclusion marks come from the raw blocks of `rohdaten` (key -> GFRohdaten_klasse*).
    // The output table receives key -> surface. 0, or the reported error code.
    int Initialisieren(Table_class& untersuchungen, Table_class* ausgabe, Table_class* rohdaten, int trend);
    // Deletes every surface; empties the output table when given. The number deleted.
    int16_t Terminieren(Table_class* ausgabe);
    void StartAuswahlSetzen(int start);
    int ModusSetzen(int modus);
    void SichtbarenBereichBerechnen();
    HandlerLink_class ModusHandlerSetzen(const HandlerLink_class& h);
    HandlerLink_class KlickHandlerSetzen(const HandlerLink_class& h);
    HandlerLink_class DoppelKlickHandlerSetzen(const HandlerLink_class& h);
    HandlerLink_class ShiftKlickHandlerSetzen(const HandlerLink_class& h);
    HandlerLink_class CtrlKlickHandlerSetzen(const HandlerLink_class& h);
    int* Modus() { return &modus_; }
    int* AuswahlRahmenAnzeigen() { return &rahmenAnzeigen_; }
    int* AnzeigeVariante() { return &variante_; }
    Table_class* Eintraege() { return &eintraege_; }
    Table_class** SelektionPuffer() { return &puffer_; }

    // --- Selection -----------------------------------------------------------------------------
    int ZelleSelektieren(int neuZeichnen, int spalte, int zeile);
    int EintragSelektieren(int32_t schluessel);
    VirtuelleFlaeche_klasse* AktuelleFlaeche(QPoint& zelle);
    void AktualisierungSperren(int sperren);
    VirtuelleFlaeche_klasse* FlaecheAnZelle(int spalte, int zeile);
    int ZelleSichtbarMachen(int spalte, int zeile);
    int SelektionPufferEntleeren();

    // --- Geometry ------------------------------------------------------------------------------
    QPoint ZelleZuGitter(QPoint zelle) const;
    QPoint GitterZuZelle(QPoint gitter) const;
    // The cell rectangle of a grid position, scrolled; the picture inside it.
    QRect ZellenRechteck(QPoint gitter) const;
    QRect BildRechteck(QPoint gitter) const;
    void SichtbareEintraegeErmitteln();
    void ScrollBalkenAktualisieren();
    // The caption font height of the cell size.
    static int BeschriftungsHoehe(int zelle);
    // Where the caption of the entry's row is written (its text's box, scrolled).
    QRect BeschriftungsRechteck(VirtuelleFlaeche_klasse& flaeche) const;

    int Spalten() const { return spalten_; }
    int Zeilen() const { return zeilen_; }
    int Zellengroesse() const { return zelle_; }
    QPoint AktuelleZelle() const { return aktuell_; }
    int Position() const { return p_; }
    int Ende() const { return e_; }
    int Rollbar() const { return rollbar_; }
    QRect SichtbarerBereich() const { return sichtbar_; }
    const std::vector<VirtuelleFlaeche_klasse*>& SichtbareFlaechen() const { return sichtbareListe_; }
    ScrollBar_class* AktiverBalken() const { return aktiv_; }
    int NeuZeichnenAusstehend() const { return ausstehend_; }

    // --- The list control's events -------------------------------------------------------------
    void Paint(const QRect& update) override;
    void NachZeichnen(ListboxControl_class* control) override;
    void GroesseGeaendert() override;
    void MausKlick(const ListenMausEreignis& ereignis) override;
    void MausRad(const ListenMausEreignis& ereignis) override;
    void TasteGedrueckt(const ListenTastenEreignis& ereignis) override;
    void Verbergen() override;

protected:
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;

private:
    int ScrollEreignis(void* balken);
    void AuswahlRahmenZeichnen(int zeichnen, QPoint gitter);
    void ZelleNeuZeichnen(QPoint gitter);
    void AusschlussKreuzeZeichnen();
    void BeschriftungenZeichnen();
    QFont BeschriftungsSchrift() const;
    QString BeschriftungsText(VirtuelleFlaeche_klasse& flaeche) const;
    void ZelleAnsteuern(int spalte, int zeile);
    // The entries in the table's walk order.
    std::vector<VirtuelleFlaeche_klasse*> EintraegeInReihenfolge() const;
    static QPoint ZelleVonSchluessel(int32_t k);

    BildListenBesitzer_klasse* besitzer_ = nullptr;
    QSize client_;
    int spalten_ = 0;
    int zeilen_ = 0;
    QRect sichtbar_;
    QSize sichtbareGroesse_;
    std::vector<VirtuelleFlaeche_klasse*> sichtbareListe_;
    int p_ = 0;
    int e_ = 0;
    ScrollBar_class* balken1_ = nullptr;
    ScrollBar_class* balken2_ = nullptr;
    ScrollBar_class* aktiv_ = nullptr;
    int scrollSperre_ = 0;
    int rahmenAnzeigen_ = 1;
    int variante_ = 0;
    int rollbar_ = 0;
    int ausstehend_ = 0;
    int gesperrt_ = 0;
    QPoint aktuell_{-1, -1};
    int modus_ = 0;
    int zelle_ = 0;
    Table_class eintraege_;
    Table_class* puffer_ = nullptr;
    int hilfe_ = 0;
    HandlerLink_class modusHandler_;
    HandlerLink_class klickHandler_;
    HandlerLink_class doppelKlickHandler_;
    HandlerLink_class shiftKlickHandler_;
    HandlerLink_class ctrlKlickHandler_;
    float fx_ = 0.0f, fy_ = 0.0f, fw_ = 0.0f, fh_ = 0.0f;
    QPoint druck_;
    QPoint druckSchirm_;
};
