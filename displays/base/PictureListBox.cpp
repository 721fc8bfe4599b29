/*
 * Shows a series of exam pictures as a scrolling grid of square cells, at most two columns wide,
 * and turns mouse, wheel and keys into a selected cell and handler calls. GeometrieSetzen ties the
 * box to its owner and scroll bars, Initialisieren builds one surface per exam key, and
 * Terminieren deletes the surfaces again. Positions come in two forms, the cell (column, row) and
 * the grid square on screen, and modus_ decides how one maps to the other. p_ and e_ hold the
 * start and end of the view in list pixels; after a scroll SichtbareEintraegeErmitteln brings them
 * into range and refills sichtbareListe_, from which Paint draws. Paint also clears scrollSperre_
 * and ausstehend_, which hold back scroll events and keys until the picture has caught up.
 */
#include "displays/base/PictureListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "core/Datum.h"
#include "core/Options.h"
#include "displays/base/PictureListOwner.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/DrawingObjects.h"
#include "ui/FormTexts.h"
#include "ui/HelpWindow.h"
#include "visualfield/ExamData.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "AusLiBox";
// Range of both scroll bars. Page and position are set as shares of the list length times this
// value, so they do not depend on pixels.
constexpr int kBereich = 10000;
constexpr uint32_t kGrau = 0xC0C0C0;
constexpr uint32_t kGelb = 0x00FFFF;
constexpr uint32_t kWeiss = 0xFFFFFF;

// The cell remembered by a lock, one for every box of the program.
QPoint gGesperrteZelle(-1, -1);

// Rounds halves away from zero, since the cast alone would cut towards zero: 2.5 becomes 3 and
// -2.5 becomes -3.
int Runden(double wert)
{
    return static_cast<int>(wert > 0 ? wert + 0.5 : wert - 0.5);
}

// Created on the first call and then shared by the surfaces of all boxes; the static keeps
// ownership, so callers must not delete the pointer.
Palette_class* ProgrammPalette()
{
    static const std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
    return palette.get();
}

}  // namespace

AusgabeListbox_klasse::AusgabeListbox_klasse(QWidget* parent)
    : ListboxControl_class(parent), CommonWindow_class(this)
{
}

AusgabeListbox_klasse::~AusgabeListbox_klasse() = default;

// --- Set-up ------------------------------------------------------------------------------------

int16_t AusgabeListbox_klasse::GeometrieSetzen(BildListenBesitzer_klasse* besitzer,
                                               const Rechteck_klasse& referenz, int hilfe)
{
    ZeichnenErlauben(0);
    besitzer_ = besitzer;
    hilfe_ = hilfe;
    // The fractions are taken only while all four are still zero, so the first geometry stays the
    // pattern for later calls. A left edge of 210 in a reference that starts at 10 and is 800 wide
    // gives 0.25, which SichtbarenBereichBerechnen turns back into pixels. The size test keeps the
    // divisions away from zero.
    if (fx_ == 0.0f && fy_ == 0.0f && fw_ == 0.0f && fh_ == 0.0f && referenz.Breite > 0 &&
        referenz.Hoehe > 0) {
        const QRect l = geometry();
        fx_ = static_cast<float>(l.left() - referenz.Links) / static_cast<float>(referenz.Breite);
        fy_ = static_cast<float>(l.top() - referenz.Oben) / static_cast<float>(referenz.Hoehe);
        fw_ = static_cast<float>(l.width()) / static_cast<float>(referenz.Breite);
        fh_ = static_cast<float>(l.height()) / static_cast<float>(referenz.Hoehe);
    }
    HintergrundFarbeSetzen(kGrau);
    sichtbareListe_.clear();
    balken1_ = besitzer ? besitzer->ScrollBalken(1) : nullptr;
    balken2_ = besitzer ? besitzer->ScrollBalken(2) : nullptr;
    for (ScrollBar_class* balken : {balken1_, balken2_}) {
        if (!balken)
            continue;
        balken->SetRange(0, kBereich);
        // Both bars report to the same method, which tells them apart by the sender.
        balken->SetScrollHandler(HandlerLink_class(this, &AusgabeListbox_klasse::ScrollEreignis));
    }
    p_ = 0;
    e_ = 0;
    const int vorher = modus_;
    // Mode 0 means that none was chosen yet, and 2 becomes the default. Otherwise modus_ is put to
    // 0 first, because ModusSetzen returns at once for an unchanged mode and the new bars would
    // never be shown or made active.
    if (vorher == 0) {
        ModusSetzen(2);
    } else {
        modus_ = 0;
        ModusSetzen(vorher);
    }
    ZeichnenErlauben(1);
    return 0;
}

// The lowest bit of a key is the column and the rest is the row: key 4 gives cell (0, 2) and key 5
// gives (1, 2).
QPoint AusgabeListbox_klasse::ZelleVonSchluessel(int32_t k)
{
    return QPoint(k % 2 != 0 ? 1 : 0, k / 2);
}

// Builds the surfaces for the keys in untersuchungen. eintraege_ is not emptied here, so
// Terminieren has to run before a new series is loaded, or old keys would count as duplicates. The
// cell size is not computed here either; it depends on spalten_ and follows with the next
// GroesseGeaendert.
int AusgabeListbox_klasse::Initialisieren(Table_class& untersuchungen, Table_class* ausgabe,
                                          Table_class* rohdaten, int trend)
{
    if (untersuchungen.GetCount() == 0) {
        FehlerMelden(-1, "Initialisieren", kQuelle, 369);
        return -1;
    }
    bool ungerade = false;
    bool gerade = false;
    int32_t groesster = 0;
    int eingeschlossen = 0;
    VirtuelleFlaeche_klasse* letzte = nullptr;
    Table_class::Pos pos = untersuchungen.GetStartPosition();
    while (pos) {
        int32_t k = 0;
        void* wert = nullptr;
        untersuchungen.GetNextAssoc(pos, k, wert);
        auto* flaeche = new (std::nothrow) VirtuelleFlaeche_klasse(this, ProgrammPalette(), -1);
        if (!flaeche) {
            FehlerMelden(-2, "Initialisieren", kQuelle, 425);
            continue;
        }
        // A key without exam data still gets a surface and a cell; only its ObjektNummer is left
        // as constructed.
        if (auto* daten = static_cast<GFDaten_klasse*>(wert))
            flaeche->ObjektNummer = *daten->SatzNummer();
        void* eintrag = flaeche;
        if (!eintraege_.Add(k, eintrag)) {
            // A key given twice keeps its first surface.
            delete flaeche;
            continue;
        }
        letzte = flaeche;
        // Makes the first Paint that reaches this surface size and draw it; until then it holds no
        // picture of the exam.
        flaeche->NeuZeichnenFlag = 1;
        const QPoint zelle = ZelleVonSchluessel(k);
        flaeche->Schluessel = {zelle.x(), zelle.y()};
        (k % 2 != 0 ? ungerade : gerade) = true;
        groesster = std::max(groesster, k);
        // In a trend the raw exam decides the mark: flag 0 keeps the exam in, another value
        // excludes it. An exam without raw data keeps the mark it has and is not counted.
        if (trend && rohdaten) {
            if (auto* roh = static_cast<GFRohdaten_klasse*>(rohdaten->GetAt(k)); roh && roh->Kopf()) {
                if (rohblock::LiesI16(roh->Kopf()->data(), rohblock::kExamFlag) == 0) {
                    flaeche->Bild().Ausschlussmarke = 0;
                    ++eingeschlossen;
                } else {
                    flaeche->Bild().Ausschlussmarke = 1;
                }
            }
        }
    }
    // At least one exam stays in.
    if (eingeschlossen == 0 && letzte)
        letzte->Bild().Ausschlussmarke = 0;
    // Rows up to the greatest key, gaps included: a greatest key of 4 or 5 gives 3 rows, and a
    // single key 0 gives 1.
    zeilen_ = (groesster + 2) / 2;
    // A trend has a column only for each parity that occurs among the keys; otherwise there are
    // two, even if one stays empty.
    spalten_ = trend ? (ungerade ? 1 : 0) + (gerade ? 1 : 0) : 2;
    // With one column left, odd keys move to column 0 too. The keys in eintraege_ stay as they
    // were, so a cell can no longer be computed from the key and must be read from Schluessel.
    if (spalten_ == 1) {
        for (VirtuelleFlaeche_klasse* f : EintraegeInReihenfolge())
            f->Schluessel[0] = 0;
    }
    // A trend ends here when no surface could be added, as neither parity was then seen.
    if (spalten_ == 0 || zeilen_ == 0) {
        FehlerMelden(-3, "Initialisieren", kQuelle, 464);
        return -3;
    }
    // The caller's table receives the same pointers under the same keys. Ownership stays with
    // eintraege_, so the table must not be used to delete them.
    if (ausgabe) {
        ausgabe->RemoveAll();
        Table_class::Pos p = eintraege_.GetStartPosition();
        while (p) {
            int32_t k = 0;
            void* wert = nullptr;
            eintraege_.GetNextAssoc(p, k, wert);
            ausgabe->Add(k, wert);
        }
    }
    SelektionPufferEntleeren();
    StartAuswahlSetzen(1);
    return 0;
}

// Deletes the surfaces and returns how many there were. Pass the table that Initialisieren filled,
// so that it is emptied too and keeps no pointers to deleted surfaces.
int16_t AusgabeListbox_klasse::Terminieren(Table_class* ausgabe)
{
    int16_t anzahl = 0;
    // Goes first because this list holds plain pointers to the surfaces about to be deleted, and
    // Paint would follow them.
    sichtbareListe_.clear();
    while (void* wert = eintraege_.GetAnyEntry()) {
        // The entry leaves the table before its surface is deleted, so the table never holds a
        // dead pointer and the loop comes to an end.
        eintraege_.Remove(eintraege_.CurrentKey);
        delete static_cast<VirtuelleFlaeche_klasse*>(wert);
        ++anzahl;
    }
    eintraege_.RemoveAll();
    if (ausgabe)
        ausgabe->RemoveAll();
    SelektionPufferEntleeren();
    return anzahl;
}

// Gives a snapshot in the order in which the table yields its entries. The pointers still belong
// to eintraege_ and are valid only until Terminieren.
std::vector<VirtuelleFlaeche_klasse*> AusgabeListbox_klasse::EintraegeInReihenfolge() const
{
    std::vector<VirtuelleFlaeche_klasse*> liste;
    Table_class::Pos pos = eintraege_.GetStartPosition();
    while (pos) {
        int32_t k = 0;
        void* wert = nullptr;
        eintraege_.GetNextAssoc(pos, k, wert);
        if (wert)
            liste.push_back(static_cast<VirtuelleFlaeche_klasse*>(wert));
    }
    return liste;
}

// A nonzero start selects the first row through the fallback in ZelleSelektieren; zero scrolls to
// the entry with the greatest key and selects that one.
void AusgabeListbox_klasse::StartAuswahlSetzen(int start)
{
    if (start) {
        aktuell_ = QPoint(-1, -1);
        ZelleSelektieren(0, -1, -1);
        return;
    }
    int32_t hoechster = 0;
    VirtuelleFlaeche_klasse* flaeche = nullptr;
    Table_class::Pos pos = eintraege_.GetStartPosition();
    while (pos) {
        int32_t k = 0;
        void* wert = nullptr;
        eintraege_.GetNextAssoc(pos, k, wert);
        // The test for a missing surface lets the first entry in whatever its key is, so the
        // starting value of hoechster does not matter.
        if (!flaeche || k > hoechster) {
            hoechster = k;
            flaeche = static_cast<VirtuelleFlaeche_klasse*>(wert);
        }
    }
    if (!flaeche)
        return;
    ZelleSichtbarMachen(flaeche->Schluessel[0], flaeche->Schluessel[1]);
    ZelleSelektieren(1, flaeche->Schluessel[0], flaeche->Schluessel[1]);
}

// Changes the scroll direction and returns the mode that was set before. Mode 1 scrolls sideways
// with balken1_, any other mode scrolls down with balken2_.
int AusgabeListbox_klasse::ModusSetzen(int modus)
{
    if (modus == modus_)
        return modus_;
    const int vorher = modus_;
    ScrollBar_class* an = modus == 1 ? balken1_ : balken2_;
    ScrollBar_class* aus = modus == 1 ? balken2_ : balken1_;
    if (aus) {
        aus->Disable();
        aus->Hide();
    }
    // Set before the handler runs, so that code called from it already finds the new mode.
    modus_ = modus;
    modusHandler_.Call(this);
    if (an) {
        an->Show();
        an->Enable();
        an->SetPosition(0);
    }
    // Must be set before GroesseGeaendert, which ends by writing page and position to aktiv_.
    aktiv_ = an;
    GroesseGeaendert();
    return vorher;
}

// Places the box inside the owner's present reference rectangle by the stored fractions: with a
// left edge of 10, a width of 800 and fx_ of 0.25 the box starts at 210. Without an owner nothing
// moves.
void AusgabeListbox_klasse::SichtbarenBereichBerechnen()
{
    if (!besitzer_)
        return;
    const Rechteck_klasse r = besitzer_->Referenzrechteck();
    setGeometry(r.Links + static_cast<int>(r.Breite * fx_), r.Oben + static_cast<int>(r.Hoehe * fy_),
                static_cast<int>(r.Breite * fw_), static_cast<int>(r.Hoehe * fh_));
}

// Like the four setters below, returns the handler that was set before, so a caller can put it
// back later.
HandlerLink_class AusgabeListbox_klasse::ModusHandlerSetzen(const HandlerLink_class& h)
{
    return std::exchange(modusHandler_, h);
}
HandlerLink_class AusgabeListbox_klasse::KlickHandlerSetzen(const HandlerLink_class& h)
{
    return std::exchange(klickHandler_, h);
}
HandlerLink_class AusgabeListbox_klasse::DoppelKlickHandlerSetzen(const HandlerLink_class& h)
{
    return std::exchange(doppelKlickHandler_, h);
}
HandlerLink_class AusgabeListbox_klasse::ShiftKlickHandlerSetzen(const HandlerLink_class& h)
{
    return std::exchange(shiftKlickHandler_, h);
}
HandlerLink_class AusgabeListbox_klasse::CtrlKlickHandlerSetzen(const HandlerLink_class& h)
{
    return std::exchange(ctrlKlickHandler_, h);
}

// --- Selection -----------------------------------------------------------------------------------

VirtuelleFlaeche_klasse* AusgabeListbox_klasse::FlaecheAnZelle(int spalte, int zeile)
{
    for (VirtuelleFlaeche_klasse* f : EintraegeInReihenfolge()) {
        if (f->Schluessel[1] != zeile)
            continue;
        // A negative column accepts any surface in the row, and so does a list with one column,
        // whatever column is asked for. The first match in table order wins.
        if (spalte < 0 || spalten_ <= 1 || f->Schluessel[0] == spalte)
            return f;
    }
    return nullptr;
}

int AusgabeListbox_klasse::ZelleSelektieren(int neuZeichnen, int spalte, int zeile)
{
    // While locked, the selection stays as it is; AktualisierungSperren has to clear the flag
    // before it can select again.
    if (gesperrt_)
        return 0;
    VirtuelleFlaeche_klasse* flaeche = FlaecheAnZelle(spalte, zeile);
    if (!flaeche) {
        // Column -1 on an empty row asks for the start of the list: column 0 of row 0 if occupied,
        // else column 1. The second call passes 0 or 1 as column, so it cannot come back here a
        // third time. Other empty cells are refused and leave the selection alone.
        if (spalte != -1)
            return 0;
        aktuell_ = FlaecheAnZelle(0, 0) ? QPoint(0, 0) : QPoint(1, 0);
        return ZelleSelektieren(0, aktuell_.x(), aktuell_.y());
    }
    ZeichnenErlauben(0);
    // neuZeichnen decides only about the old cell, whose frame has to vanish; the new cell is
    // repainted in either case. This must happen before aktuell_ changes, or the old position
    // would be lost.
    if (neuZeichnen)
        ZelleNeuZeichnen(ZelleZuGitter(aktuell_));
    aktuell_ = QPoint(spalte, zeile);
    if (puffer_) {
        // The buffer holds just the selected surface, filed under its ObjektNummer and not under
        // its key in eintraege_.
        puffer_->RemoveAll();
        void* wert = flaeche;
        puffer_->Add(flaeche->ObjektNummer, wert);
    }
    ZelleNeuZeichnen(ZelleZuGitter(aktuell_));
    ZeichnenErlauben(1);
    return 1;
}

int AusgabeListbox_klasse::EintragSelektieren(int32_t schluessel)
{
    if (gesperrt_)
        return 0;
    auto* flaeche = static_cast<VirtuelleFlaeche_klasse*>(eintraege_.GetAt(schluessel));
    if (!flaeche)
        return 0;
    // Takes the cell from Schluessel and not from the key, since key 5 lies in column 1 of a
    // two-column list but in column 0 of a one-column list.
    return ZelleSelektieren(1, flaeche->Schluessel[0], flaeche->Schluessel[1]);
}

VirtuelleFlaeche_klasse* AusgabeListbox_klasse::AktuelleFlaeche(QPoint& zelle)
{
    // The cell is handed out even when no surface lies there and the result is null.
    zelle = aktuell_;
    for (VirtuelleFlaeche_klasse* f : EintraegeInReihenfolge()) {
        if (spalten_ >= 2 ? (f->Schluessel[0] == aktuell_.x() && f->Schluessel[1] == aktuell_.y())
                          : f->Schluessel[1] == aktuell_.y())
            return f;
    }
    return nullptr;
}

void AusgabeListbox_klasse::AktualisierungSperren(int sperren)
{
    if (sperren) {
        gesperrt_ = 1;
        // The selection is kept here during the lock and selected and centred again at the
        // release.
        gGesperrteZelle = aktuell_;
        return;
    }
    // Has to come first, because ZelleSelektieren refuses to work while the flag is set.
    gesperrt_ = 0;
    ZelleSelektieren(1, gGesperrteZelle.x(), gGesperrteZelle.y());
    ZelleSichtbarMachen(gGesperrteZelle.x(), gGesperrteZelle.y());
}

int AusgabeListbox_klasse::ZelleSichtbarMachen(int spalte, int zeile)
{
    if (!FlaecheAnZelle(spalte, zeile))
        return 0;
    const int v = modus_ == 1 ? sichtbar_.width() : sichtbar_.height();
    sichtbareGroesse_ = sichtbar_.size();
    const int s = zelle_;
    // Puts the middle of the row in the middle of the view, but not before the start of the list.
    // With 100-pixel cells and a view of 300, row 5 starts at 500 and the view at 400; if the list
    // has only 6 rows, the end at 700 is cut to 600 and the view starts at 300.
    int anfang = std::max(0, zeile * s - (v / 2 - s / 2));
    int ende = anfang + v;
    const int t = zeilen_ * s;
    if (ende > t) {
        ende = t;
        anfang = t - v;
    }
    p_ = anfang;
    e_ = ende;
    // Also corrects the negative start that comes out above when the list is shorter than the
    // view.
    SichtbareEintraegeErmitteln();
    ScrollBalkenAktualisieren();
    update();
    return 1;
}

int AusgabeListbox_klasse::SelektionPufferEntleeren()
{
    if (!puffer_)
        return 0;
    const int anzahl = puffer_->GetCount();
    puffer_->RemoveAll();
    return anzahl;
}

// --- Geometry ------------------------------------------------------------------------------------

QPoint AusgabeListbox_klasse::ZelleZuGitter(QPoint zelle) const
{
    // In mode 1 rows run from left to right and column 1 lies on top: cell (1, 4) goes to grid
    // square (4, 0) and cell (0, 4) to (4, 1). In the other mode both are the same.
    const int c = zelle.x();
    const int r = zelle.y();
    if (modus_ == 1)
        return spalten_ <= 1 ? QPoint(r, 0) : QPoint(r, 1 - c);
    return spalten_ <= 1 ? QPoint(0, r) : QPoint(c, r);
}

QPoint AusgabeListbox_klasse::GitterZuZelle(QPoint gitter) const
{
    const int gx = gitter.x();
    const int gy = gitter.y();
    // The reverse of ZelleZuGitter, except that a one-column list gives column -1, which
    // FlaecheAnZelle reads as any column.
    if (modus_ == 1)
        return spalten_ <= 1 ? QPoint(-1, gx) : QPoint(1 - gy, gx);
    return spalten_ <= 1 ? QPoint(-1, gy) : QPoint(gx, gy);
}

QRect AusgabeListbox_klasse::ZellenRechteck(QPoint gitter) const
{
    // Only the scroll axis is shifted by p_. With 120-pixel cells and p_ at 300, the square of row
    // 3 starts at 360 in the list and at 60 in the window.
    QRect r(gitter.x() * zelle_, gitter.y() * zelle_, zelle_, zelle_);
    return modus_ == 1 ? r.translated(-p_, 0) : r.translated(0, -p_);
}

QRect AusgabeListbox_klasse::BildRechteck(QPoint gitter) const
{
    const QRect z = ZellenRechteck(gitter);
    // Leaves a margin around the picture: a cell of 120 pixels holds a picture of 110, set in by 5
    // on each side.
    const int s = zelle_;
    return QRect(z.left() + s / 24, z.top() + s / 24, s - s / 12, s - s / 12);
}

void AusgabeListbox_klasse::GroesseGeaendert()
{
    if (!besitzer_ || !besitzer_->Formular())
        return;
    const int w = width();
    const int h = height();
    const int links = Runden(w * static_cast<double>(fx_));
    const int oben = Runden(h * static_cast<double>(fy_));
    // A QRect built from two points includes both corners, hence the -1 on the right and lower
    // edge.
    sichtbar_ = QRect(QPoint(links, oben), QPoint(links + Runden(w * static_cast<double>(fw_)) - 1,
                                                  oben + Runden(h * static_cast<double>(fh_)) - 1));
    // Kept to move the scroll position to the new cell size. A p_ of 400 at 150 pixels per cell is
    // nearest to row 3, so at 200 pixels it becomes 600.
    const int vorherigeZelle = zelle_;
    if (spalten_ > 0)
        zelle_ = modus_ == 1 ? h / spalten_ : w / spalten_;
    else
        zelle_ = h;
    // The columns of a wide, low list (windows tiled one above the other) hold whole pictures,
    // not the top of one.
    if (modus_ != 1 && h > 0)
        zelle_ = std::min(zelle_, h);
    // The scroll position counts pixels of the old cell size: the row that began the view
    // begins it again, whole, at the new size.
    if (vorherigeZelle > 0 && zelle_ > 0 && zelle_ != vorherigeZelle)
        p_ = Runden(static_cast<double>(p_) / vorherigeZelle) * zelle_;
    // Compares the size across the scroll axis with the one kept from the last run, so client_ may
    // be renewed only afterwards. A change there marks the surfaces to be drawn again at their new
    // size.
    const bool quer = modus_ == 1 ? h != client_.height() : w != client_.width();
    if (quer) {
        for (VirtuelleFlaeche_klasse* f : EintraegeInReihenfolge())
            f->NeuZeichnenFlag = 1;
        update();
    }
    // Both calls below read client_ for the length of the view, so it must be up to date before
    // them.
    client_ = QSize(w, h);
    SichtbareEintraegeErmitteln();
    ScrollBalkenAktualisieren();
}

void AusgabeListbox_klasse::SichtbareEintraegeErmitteln()
{
    sichtbareListe_.clear();
    if (eintraege_.GetCount() == 0)
        return;
    const int t = zeilen_ * zelle_;
    const int v = modus_ == 1 ? client_.width() : client_.height();
    e_ = p_ + v;
    // Keeps the view from running past the end: a list of 1000 pixels with a view of 300 and p_ at
    // 800 goes back to 700. If the list is shorter than the view, p_ turns negative here and the
    // next test sets it to 0, with e_ at the end of the list.
    if (e_ >= t) {
        e_ = t;
        p_ = t - v;
    }
    if (p_ < 0) {
        p_ = 0;
        e_ = t;
    }
    for (VirtuelleFlaeche_klasse* f : EintraegeInReihenfolge())
        if (BildRechteck(ZelleZuGitter(QPoint(f->Schluessel[0], f->Schluessel[1]))).intersects(sichtbar_))
            sichtbareListe_.push_back(f);
}

void AusgabeListbox_klasse::ScrollBalkenAktualisieren()
{
    const int t = zeilen_ * zelle_;
    const int v = modus_ == 1 ? client_.width() : client_.height();
    // A list of 1000 pixels with a view of 300 and p_ at 200 gives a page of 3000 and a position
    // of 2000. The shares stay within kBereich and so fit into int16_t. If everything fits, the
    // bar is disabled.
    if (t - v > 0) {
        rollbar_ = 1;
        if (aktiv_) {
            aktiv_->Enable();
            aktiv_->SetPage(static_cast<int16_t>(static_cast<double>(v) / t * kBereich));
            aktiv_->SetPosition(static_cast<int16_t>(static_cast<double>(p_) / t * kBereich));
        }
    } else {
        rollbar_ = 0;
        if (aktiv_)
            aktiv_->Disable();
    }
}

int AusgabeListbox_klasse::ScrollEreignis(void* sender)
{
    auto* balken = static_cast<ScrollBar_class*>(sender);
    // Further events are dropped until Paint releases the lock, so steps do not pile up faster
    // than they can be shown.
    if (!balken || scrollSperre_)
        return 0;
    scrollSperre_ = 1;
    const int s = zelle_;
    const int t = zeilen_ * s;
    const int achse = balken == balken1_ ? 1 : 2;
    // A line step is a quarter of a cell, at least one pixel so that tiny cells still move; a page
    // step is one whole cell.
    const int zeile = std::max(s / 4, 1);
    const auto scrollen = [&](int schritt) {
        if (achse == 1)
            Scrollen(schritt, 0);
        else
            Scrollen(0, schritt);
    };
    switch (balken->ScrollKind()) {
        case ScrollBar_class::kLineUp:
        case ScrollBar_class::kPageUp: {
            int schritt = balken->ScrollKind() == ScrollBar_class::kLineUp ? zeile : s;
            // The last step is cut to what is left, so p_ ends exactly at 0. It can be zero at the
            // edge, and with nothing to repaint Paint might not come to release the lock, so it is
            // released here.
            if (p_ - schritt <= 0) {
                schritt = p_;
                scrollSperre_ = 0;
            }
            scrollen(schritt);
            p_ -= schritt;
            e_ -= schritt;
            break;
        }
        case ScrollBar_class::kLineDown:
        case ScrollBar_class::kPageDown: {
            int schritt = balken->ScrollKind() == ScrollBar_class::kLineDown ? zeile : s;
            // The same at the far end: with a list of 1000 pixels and e_ at 980, a step of 100
            // becomes 20.
            if (e_ + schritt >= t) {
                schritt = t - e_;
                scrollSperre_ = 0;
            }
            scrollen(-schritt);
            p_ += schritt;
            e_ += schritt;
            break;
        }
        case ScrollBar_class::kThumbPosition: {
            const int v = achse == 1 ? sichtbar_.width() : sichtbar_.height();
            sichtbareGroesse_ = sichtbar_.size();
            const auto einheiten = static_cast<int16_t>(t > 0 ? static_cast<double>(v) / t * kBereich : 0);
            // The thumb travels only over the range less its own page, so its position is scaled
            // by that. With a list of 1000 and a view of 300 the travel is 7000, and a track
            // position of 3500 gives 350, half of the 700 pixels that can be scrolled. No travel
            // means the list fits, and p_ is 0.
            const int nenner = kBereich - einheiten;
            p_ = nenner > 0
                     ? static_cast<int>(static_cast<double>(balken->GetTrackPosition()) / nenner * (t - v))
                     : 0;
            e_ = p_ + v;
            SichtbareEintraegeErmitteln();
            update();
            break;
        }
        default:
            break;
    }
    SichtbareEintraegeErmitteln();
    ScrollBalkenAktualisieren();
    return 1;
}

// --- Painting ------------------------------------------------------------------------------------

void AusgabeListbox_klasse::Paint(const QRect& bereich)
{
    for (VirtuelleFlaeche_klasse* f : sichtbareListe_) {
        // Set while the loop runs, so TasteGedrueckt ignores a key that arrives in the meantime.
        ausstehend_ = 1;
        const QPoint gitter = ZelleZuGitter(QPoint(f->Schluessel[0], f->Schluessel[1]));
        if (!ZellenRechteck(gitter).intersects(bereich))
            continue;
        const QRect bild = BildRechteck(gitter);
        // Surfaces are drawn only when they come into view with the flag set. If the size cannot
        // be set, this is reported and the bitmap is still copied below.
        if (f->NeuZeichnenFlag) {
            if (f->GroesseSetzenLogisch(bild.size()))
                f->Zeichnen();
            else
                FehlerMelden(-1, "Paint", kQuelle, 1821);
        }
        // Read only after the surface may have been resized, as it gives the source area that is
        // fitted into the picture rectangle.
        const QSize quelle = f->FlaechenGroesse;
        BitmapZeichnen(bild.left(), bild.top(), bild.width(), bild.height(), 0, 0, quelle.width(),
                       quelle.height(), *f, f->Bild().Ausschlussmarke, AktiverMaler());
    }
    // The scroll bar repaints itself when its range or position changes; asking for it here
    // would paint the list again and again while nothing happens.
    ausstehend_ = 0;
    // Lets ScrollEreignis take the next event now that the last step is on screen.
    scrollSperre_ = 0;
}

void AusgabeListbox_klasse::NachZeichnen(ListboxControl_class*)
{
    ZeichnenBeginnen();
    // Frame, crosses and captions lie over the pictures Paint has copied. The captions come last,
    // so a cross does not run through them.
    AuswahlRahmenZeichnen(1, ZelleZuGitter(aktuell_));
    AusschlussKreuzeZeichnen();
    BeschriftungenZeichnen();
    ZeichnenBeenden();
}

void AusgabeListbox_klasse::AuswahlRahmenZeichnen(int zeichnen, QPoint gitter)
{
    QPainter* maler = AktiverMaler();
    // A cell of (-1, -1) means no selection and gets no frame.
    if (!rahmenAnzeigen_ || gitter.x() < 0 || gitter.y() < 0 || !maler || aktuell_.x() < 0)
        return;
    const int s = zelle_;
    const int d = s / 36;
    maler->setBackground(ColorOfRgb(kGrau));
    maler->setPen(zeichnen ? QPen(ColorOfRgb(RgbWert(255, 0, 0)), 2) : QPen(Qt::NoPen));
    maler->setBrush(Qt::NoBrush);
    const QPoint o = ZellenRechteck(gitter).topLeft();
    const QPoint punkte[] = {o + QPoint(1, 1), o + QPoint(s - d, 1), o + QPoint(s - d, s - d),
                             o + QPoint(1, s - d), o + QPoint(1, 0)};
    maler->drawPolyline(punkte, 5);
}

void AusgabeListbox_klasse::ZelleNeuZeichnen(QPoint gitter)
{
    // The selection before the first choice is (-1, -1), which gives a negative grid value in
    // either mode and is skipped. The extra pixel on each side takes in the frame, whose pen is
    // two pixels wide and reaches over the edge of the cell.
    if (gitter.x() >= 0 && gitter.y() >= 0)
        update(ZellenRechteck(gitter).adjusted(-1, -1, 1, 1));
}

void AusgabeListbox_klasse::AusschlussKreuzeZeichnen()
{
    QPainter* maler = AktiverMaler();
    if (!maler)
        return;
    const int s = zelle_;
    maler->setPen(QPen(ColorOfRgb(kGelb), 5));
    for (VirtuelleFlaeche_klasse* f : sichtbareListe_) {
        if (!f->Bild().Ausschlussmarke)
            continue;
        const QRect z = ZellenRechteck(ZelleZuGitter(QPoint(f->Schluessel[0], f->Schluessel[1])));
        const int links = z.left() + s / 5;
        const int oben = z.top() + s / 5;
        const int rechts = z.left() + s - s / 5;
        // The cross stops a quarter of a cell above the lower edge but a fifth from the other
        // sides: in a 100-pixel cell it runs from 20 to 80 across and from 20 to 75 down.
        const int unten = z.top() + s - s / 4;
        const QPoint mitte((links + rechts) / 2, (oben + unten) / 2);
        const QPoint zug1[] = {mitte, QPoint(links, oben), QPoint(rechts, unten)};
        const QPoint zug2[] = {mitte, QPoint(rechts, oben), QPoint(links, unten)};
        maler->drawPolyline(zug1, 3);
        maler->drawPolyline(zug2, 3);
    }
}

int AusgabeListbox_klasse::BeschriftungsHoehe(int s)
{
    // Small cells give the text a larger share. Each test looks at the result of the one before,
    // so the order counts: 200 gives 20 at once, 150 goes through 15 and 16 to 18, 100 ends at 14,
    // and below 70 the floor of 10 can apply.
    int h = s / 10;
    if (h < 20)
        h = s / 9;
    if (h < 18)
        h = s / 8;
    if (h < 16)
        h = s / 7;
    if (h < 14)
        h = s / 6;
    if (h < 10)
        h = 10;
    return h;
}

QFont AusgabeListbox_klasse::BeschriftungsSchrift() const
{
    Font_class schrift(Schrift());
    schrift.SetSize(QSize(0, BeschriftungsHoehe(zelle_)));
    return schrift.QtFont();
}

QString AusgabeListbox_klasse::BeschriftungsText(VirtuelleFlaeche_klasse& flaeche) const
{
    BildDaten& bild = flaeche.Bild();
    Datum_klasse datum = bild.Untersuchungsdatum_;
    String_class text = " " + datum.AlsText(ProgrammDatumsformat, 2, 0, 1, 1) + " ";
    if (variante_) {
        String_class geraet;
        geraet.SetDeviceKey(bild.Geraetetyp_);
        text += geraet + " ";
    }
    // The stimulus size appears only in a box without selection frame, and only if it is set and
    // differs from the standard size of the device; 10 and 13 are written as words. int{z8} is
    // needed because an int8_t is a character type and might be taken as a letter.
    if (!rahmenAnzeigen_) {
        const auto z8 = static_cast<int8_t>(bild.Stimulusgroesse);
        if (z8 != 0 && z8 != StandardStimulusGroesse(bild.Geraetetyp_)) {
            const String_class marke = z8 == 10   ? String_class("Zideva")
                                       : z8 == 13 ? String_class("Flicker")
                                                  : String_class(int{z8});
            text += "<" + marke + ">";
        }
    }
    return WindowText(text);
}

QRect AusgabeListbox_klasse::BeschriftungsRechteck(VirtuelleFlaeche_klasse& flaeche) const
{
    const int s = zelle_;
    const QFontMetrics masse(BeschriftungsSchrift());
    const int tw = masse.horizontalAdvance(BeschriftungsText(flaeche));
    const int th = masse.height();
    const QRect z = ZellenRechteck(ZelleZuGitter(QPoint(flaeche.Schluessel[0], flaeche.Schluessel[1])));
    int x = 0;
    int y = 0;
    if (modus_ == 1) {
        x = z.left() + s / 2 - tw / 2;
        // One column puts the text near the lower edge, two put it across the border between both
        // rows of pictures. With a client height of 600 and a text height of 15 it starts at 560
        // or at 290.
        y = (spalten_ == 1 ? client_.height() * 95 / 100 : client_.height() * 50 / 100) - 2 * th / 3;
    } else {
        // Centred on the row's pictures, which need not fill a wide list.
        x = std::max(spalten_, 1) * s / 2 - tw / 2;
        y = z.top() + s - static_cast<int>(th * 1.1);
    }
    // Large pictures carry their caption at the lower right: the date goes just above the
    // captions it would cover.
    QRect ort(x, y, tw, th);
    // One below the text stands for no collision. The loop lowers this to the highest caption that
    // meets the text in its first position.
    int oben = ort.bottom() + 1;
    for (const VirtuelleFlaeche_klasse* f : sichtbareListe_) {
        if (f->UeberschriftOrt.isEmpty())
            continue;
        const QPoint gitter = ZelleZuGitter(QPoint(f->Schluessel[0], f->Schluessel[1]));
        const QRect bild = BildRechteck(gitter);
        // UeberschriftOrt counts from the corner of the picture, so it is moved into window
        // coordinates before the comparison.
        const QRect unterschrift = f->UeberschriftOrt.translated(bild.topLeft());
        if (unterschrift.intersects(ort))
            oben = std::min(oben, unterschrift.top());
    }
    // The bottom of a QRect belongs to it, so -2 leaves one free pixel line between date and
    // caption.
    if (oben <= ort.bottom())
        ort.moveBottom(oben - 2);
    return ort;
}

void AusgabeListbox_klasse::BeschriftungenZeichnen()
{
    QPainter* maler = AktiverMaler();
    if (!maler || zelle_ <= 0)
        return;
    const QFont schrift = BeschriftungsSchrift();
    maler->setFont(schrift);
    maler->setPen(QPen(Qt::black, 1));
    maler->setBackgroundMode(Qt::OpaqueMode);
    const QFontMetrics masse(schrift);
    Datum_klasse heute;
    heute.Heute();
    int vorige = -1;
    bool erste = true;
    for (VirtuelleFlaeche_klasse* f : EintraegeInReihenfolge()) {
        // Skipped before the position is remembered, so the other exam of the same row can still
        // supply the date.
        if (f->ObjektTyp == 0 || f->ObjektTyp == 26)
            continue;
        const QPoint gitter = ZelleZuGitter(QPoint(f->Schluessel[0], f->Schluessel[1]));
        const int lage = modus_ == 1 ? gitter.x() : gitter.y();
        // One date per row of exams. Only the previous position is compared, so this relies on the
        // two exams of a row following each other in the table.
        if (!erste && lage == vorige)
            continue;
        erste = false;
        vorige = lage;
        if (!ZellenRechteck(gitter).intersects(rect()))
            continue;
        const BildDaten& bild = f->Bild();
        // An exam of today gets a yellow background. It shows only because the painter is in
        // opaque mode, which is switched back at the end for later drawing.
        maler->setBackground(ColorOfRgb(bild.Untersuchungsdatum_.Gepackt == heute.Gepackt ? kGelb : kWeiss));
        const QRect ort = BeschriftungsRechteck(*f);
        // drawText takes the baseline and not the upper edge, so the ascent is added.
        maler->drawText(ort.left(), ort.top() + masse.ascent(), BeschriftungsText(*f));
    }
    maler->setBackgroundMode(Qt::TransparentMode);
}

// --- Input ---------------------------------------------------------------------------------------

void AusgabeListbox_klasse::MausKlick(const ListenMausEreignis& ereignis)
{
    // Right clicks go to the owner and change nothing here.
    if (ereignis.Rechts) {
        if (besitzer_)
            besitzer_->RechtsKlick(ereignis);
        return;
    }
    if (!ereignis.Links)
        return;
    const int s = zelle_;
    // A window too small for a pixel per cell takes no click.
    if (s <= 0)
        return;
    const bool modifikator = ereignis.Shift || ereignis.Ctrl || ereignis.Alt;
    const int erste = p_ / s;
    const int rest = (erste + 1) * s - p_;
    // Finds the row under a point although the first one may be cut off. With 100-pixel cells and
    // p_ at 250, row 2 has 50 pixels left, so 30 falls in row 2 and 60 in row 3. The added s keeps
    // the dividend from going below zero.
    const auto entlang = [&](int a) { return erste + (s + a - rest) / s; };
    const QPoint druck = ereignis.Druck;
    const QPoint gitter =
        modus_ == 1 ? QPoint(entlang(druck.x()), druck.y() / s) : QPoint(druck.x() / s, entlang(druck.y()));
    const QPoint zelle = GitterZuZelle(gitter);
    const auto ungescrollt = [&](QPoint punkt) {
        // Negative points are caught first, because division cuts towards zero and would put -30
        // into square 0.
        return punkt.x() < 0 || punkt.y() < 0 ? QPoint(-1, -1) : QPoint(punkt.x() / s, punkt.y() / s);
    };
    const bool gleich = ungescrollt(ereignis.Druck) == ungescrollt(ereignis.Loslassen);
    if (FlaecheAnZelle(zelle.x(), zelle.y())) {
        if (gleich) {
            // Selects before the handlers run, so that they find the clicked exam through
            // AktuelleFlaeche.
            ZelleSelektieren(1, zelle.x(), zelle.y());
            if (ereignis.Klicks == 1) {
                // Without a plain click handler the Shift and Ctrl handlers are not called either.
                // With both keys held both may run, and the plain one steps in when neither did,
                // for instance with Alt alone.
                if (klickHandler_.IsSet()) {
                    bool gerufen = false;
                    if (modifikator) {
                        if (ereignis.Shift && shiftKlickHandler_.IsSet()) {
                            shiftKlickHandler_.Call(this);
                            gerufen = true;
                        }
                        if (ereignis.Ctrl && ctrlKlickHandler_.IsSet()) {
                            ctrlKlickHandler_.Call(this);
                            gerufen = true;
                        }
                    }
                    if (!gerufen)
                        klickHandler_.Call(this);
                }
            } else if (ereignis.Klicks >= 2) {
                doppelKlickHandler_.Call(this);
            }
        }
        ScrollBalkenAktualisieren();
    }
    if (!gleich)
        platform::MessageBeep(platform::kBeepOk);
    // Help also comes for a click on an empty cell, but not for a double click.
    if (ereignis.Klicks == 1 && hilfe_) {
        if (Application_class* app = Application_class::Instance()) {
            const HelpWindow_class::FocusKept tastatur;  // the series keeps its keys
            app->HilfeAnzeigen("IDX_", 49, 0);
        }
    }
}

void AusgabeListbox_klasse::MausRad(const ListenMausEreignis& ereignis)
{
    if (ereignis.Rad == 0)
        return;
    ListenTastenEreignis taste;
    // Only the direction counts, not the amount. As an arrow key the wheel moves the selection and
    // not just the view, and in mode 1 it changes between the two columns.
    taste.Taste = ereignis.Rad > 0 ? Qt::Key_Up : Qt::Key_Down;
    TasteGedrueckt(taste);
}

void AusgabeListbox_klasse::ZelleAnsteuern(int spalte, int zeile)
{
    if (!FlaecheAnZelle(spalte, zeile)) {
        // If the cell is empty the other column of the same row is tried; if that is empty too,
        // the selection stays. This also stops a key that leads past the last row.
        spalte = 1 - spalte;
        if (!FlaecheAnZelle(spalte, zeile))
            return;
    }
    ZelleSelektieren(1, spalte, zeile);
    const QRect z = ZellenRechteck(ZelleZuGitter(QPoint(spalte, zeile)));
    if (rect().contains(z))
        return;
    // Moves the view so that the cell starts at its edge: a cell at 250 shifts the content by -250
    // and raises p_ by 250. p_ can pass the end of the list here, which TasteGedrueckt corrects
    // afterwards with SichtbareEintraegeErmitteln.
    const int versatz = modus_ == 1 ? z.left() : z.top();
    p_ += versatz;
    e_ += versatz;
    if (modus_ == 1)
        Scrollen(-versatz, 0);
    else
        Scrollen(0, -versatz);
    // Holds back further keys until Paint has shown this step, so a held key does not run ahead of
    // the picture.
    ausstehend_ = 1;
    update();
}

void AusgabeListbox_klasse::TasteGedrueckt(const ListenTastenEreignis& ereignis)
{
    // Not while a repaint is pending, nor while the cells have no size.
    if (ausstehend_ || zelle_ <= 0)
        return;
    int c = aktuell_.x();
    int r = aktuell_.y();
    bool navigiert = true;
    switch (ereignis.Taste) {
        case Qt::Key_Up:
            // Column 1 lies on top in mode 1, so up leads to the higher column number while left
            // and right change the row.
            if (modus_ == 1)
                c = std::min(c + 1, 1);
            else
                r = std::max(r - 1, 0);
            break;
        case Qt::Key_Down:
            if (modus_ == 1)
                c = std::max(c - 1, 0);
            else
                r = r + 1;
            break;
        case Qt::Key_Left:
            if (modus_ == 1)
                r = std::max(r - 1, 0);
            else
                c = std::max(c - 1, 0);
            break;
        case Qt::Key_Right:
            if (modus_ == 1)
                r = r + 1;
            else
                c = std::min(c + 1, 1);
            break;
        case Qt::Key_PageUp:
            if (modus_ == 2)
                r = std::max(r - 3, 0);
            break;
        case Qt::Key_PageDown:
            if (modus_ == 2) {
                int weiter = 0;
                // Counts how many of the next three rows are occupied without a gap. With row 6 as
                // the last, a page down from row 5 goes to 6; a plain step of 3 would hit an empty
                // row and not move at all.
                while (weiter < 3 && FlaecheAnZelle(-1, r + weiter + 1))
                    ++weiter;
                r += weiter;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter acts on the present selection like a double click, unless a Shift or Ctrl
            // handler takes it.
            navigiert = false;
            bool gerufen = false;
            if (ereignis.Shift && shiftKlickHandler_.IsSet()) {
                shiftKlickHandler_.Call(this);
                gerufen = true;
            }
            if (ereignis.Ctrl && ctrlKlickHandler_.IsSet()) {
                ctrlKlickHandler_.Call(this);
                gerufen = true;
            }
            if (!gerufen)
                doppelKlickHandler_.Call(this);
            break;
        }
        default:
            navigiert = false;
            break;
    }
    if (navigiert) {
        // Page keys move nothing in mode 1.
        const bool seite = ereignis.Taste == Qt::Key_PageUp || ereignis.Taste == Qt::Key_PageDown;
        if (!(seite && modus_ == 1))
            ZelleAnsteuern(c, r);
        // Runs after each navigation key, even when the selection could not move.
        klickHandler_.Call(this);
    }
    SichtbareEintraegeErmitteln();
    ScrollBalkenAktualisieren();
}

void AusgabeListbox_klasse::Verbergen()
{
    for (ScrollBar_class* balken : {balken1_, balken2_})
        if (balken)
            balken->SetPosition(0);
    ListboxControl_class::Verbergen();
}

void AusgabeListbox_klasse::mousePressEvent(QMouseEvent* ereignis)
{
    setFocus();
    // The press position is kept for mouseReleaseEvent, which compares both ends of the click. A
    // right click is handled at once and uses the one point for both.
    druck_ = ereignis->position().toPoint();
    druckSchirm_ = ereignis->globalPosition().toPoint();
    if (ereignis->button() == Qt::RightButton) {
        const ListenMausEreignis maus = MausEreignisBauen(2, 1, druck_, druckSchirm_, druck_, druckSchirm_);
        MausKlick(maus);
    }
}

void AusgabeListbox_klasse::mouseReleaseEvent(QMouseEvent* ereignis)
{
    if (ereignis->button() != Qt::LeftButton)
        return;
    ListenMausEreignis maus = MausEreignisBauen(1, 1, druck_, druckSchirm_, ereignis->position().toPoint(),
                                                ereignis->globalPosition().toPoint());
    // The modifiers of the click itself.
    maus.Shift = (ereignis->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    maus.Ctrl = (ereignis->modifiers() & Qt::ControlModifier) ? 1 : 0;
    maus.Alt = (ereignis->modifiers() & Qt::AltModifier) ? 1 : 0;
    MausKlick(maus);
}

void AusgabeListbox_klasse::mouseDoubleClickEvent(QMouseEvent* ereignis)
{
    if (ereignis->button() != Qt::LeftButton)
        return;
    // Qt sends this event in place of the second press, so its own point serves as press and
    // release and druck_ is left alone.
    const QPoint punkt = ereignis->position().toPoint();
    const QPoint schirm = ereignis->globalPosition().toPoint();
    ListenMausEreignis maus = MausEreignisBauen(1, 2, punkt, schirm, punkt, schirm);
    maus.Shift = (ereignis->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    maus.Ctrl = (ereignis->modifiers() & Qt::ControlModifier) ? 1 : 0;
    MausKlick(maus);
}
