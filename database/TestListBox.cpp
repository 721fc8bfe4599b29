/*
 * Shows the rows of a test database as a scrolling, multi-select list while holding the texts of
 * only about three neighbouring pages in memory. The window hands in load and selection handlers
 * through Initialisieren, which must succeed before the list has anything to draw; Aufbauen then
 * loads the first pages, sets the visible range and selects row 0. Scrolling moves the visible
 * range and shifts or reloads the page buffer, which owns its strings. The selection is a separate
 * table keyed by row number, so it outlives the paging. Mouse, wheel and key events end in
 * MausKlick and TasteGedrueckt, which drop the input when the database was changed from outside
 * and otherwise update selection, view and window.
 */
#include "database/TestListBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "core/Velmorin.h"
#include "database/Database.h"
#include "database/TestListWindow.h"
#include "platform/Beep.h"
#include "platform/OpenDocument.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/DrawingObjects.h"
#include "ui/FormTexts.h"

namespace {

constexpr const char* kQuelle = "TstLiBox";
constexpr int kLeerText = 626;                                        // text id
constexpr int kUnlesbarText = 62606;                                  // text id
constexpr int kSpaltenTexte[] = {201, 202, 203, 204, 205, 206, 207};  // text ids
// Upper end of the scroll bar's range. Thumb sizes and positions are fractions of it and are cast
// to int16_t, so it has to stay below 32768.
constexpr int kBereich = 10000;
// Selected rows carry this non-null marker, because a null from auswahl_.GetAt means that the row
// is not selected. It points to nothing and must not be dereferenced or deleted.
void* const kGewaehlt = reinterpret_cast<void*>(intptr_t{-1});

// Shift anchors of every test list: one for the mouse, one for the keys.
int gMausAnker = -1;
// In both anchors -1 means none. An anchor is set by the first input with Shift and kept until one
// without Shift, so that repeated Shift steps stretch the range from the same row.
int gTastenAnker = -1;

void Piep()
{
    platform::MessageBeep(platform::kBeepOk);
}

void Ereignis(int code)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, 0);
}

// Busy cursor for the time of a load.
struct Warten {
    // Qt keeps override cursors on a stack, so nested instances are fine: each destructor pops
    // what its constructor pushed, on early returns too.
    Warten() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Warten() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TestlisteListe_klasse::TestlisteListe_klasse(QWidget* parent) : ListboxControl_class(parent)
{
    setObjectName("4000");
    QFont schrift = FontOfFace("Arial");
    schrift.setPixelSize(16);
    schrift.setStyleStrategy(QFont::NoAntialias);
    setFont(schrift);
    // Line spacing is a tenth more than the font height. The floor of 1 matters because the row
    // height is used as a divisor.
    zeilenhoehe_ = std::max(1, QFontMetrics(schrift).height() * 11 / 10);
    const QScreen* schirm = QGuiApplication::primaryScreen();
    // A buffer page holds as many rows as fit on the whole screen, not just in the list: 1080
    // pixels at 19 per row give 56. Without a screen it is 0, so divisions by it are guarded.
    info_.ZeilenProSeite = schirm ? schirm->geometry().height() / zeilenhoehe_ : 0;
    setAutoFillBackground(false);
}

TestlisteListe_klasse::~TestlisteListe_klasse()
{
    SeitenPufferEntleeren();
    SelektionPufferEntleeren();
}

// Returns -1 without a window, -2 without a load handler, -3 without a line selector, otherwise
// the result of Aufbauen. The handler auswahlLaden may be unset; its callers test for that.
int TestlisteListe_klasse::Initialisieren(TestlisteFenster_klasse* fenster, QScrollBar* leiste,
                                          const HandlerLink_class& hook, const HandlerLink_class& laden,
                                          const HandlerLink_class& selektieren,
                                          const HandlerLink_class& auswahlLaden)
{
    if (!fenster)
        return -1;
    fenster_ = fenster;
    if (!laden.IsSet())
        return -2;
    if (!selektieren.IsSet())
        return -3;
    hook_ = hook;
    laden_ = laden;
    selektieren_ = selektieren;
    auswahlLaden_ = auswahlLaden;
    // The signals are connected only for a bar not seen before, so calling this again with the
    // same bar does not make each action run twice.
    if (leiste_ != leiste && leiste) {
        leiste_ = leiste;
        leiste_->setRange(0, kBereich);
        // Without tracking the bar's value stays put during a drag; the list jumps once, when the
        // slider is released.
        leiste_->setTracking(false);
        connect(leiste_, &QScrollBar::actionTriggered, this, [this](int aktion) {
            // An action arriving while another is still being handled is dropped. The flag is
            // static and thus shared by all lists.
            static bool laeuft = false;
            if (laeuft)
                return;
            laeuft = true;
            switch (aktion) {
                case QAbstractSlider::SliderPageStepSub:
                    SeiteAufwaerts();
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    SeiteAbwaerts();
                    break;
                case QAbstractSlider::SliderSingleStepSub:
                    ZeileAufwaerts();
                    break;
                case QAbstractSlider::SliderSingleStepAdd:
                    ZeileAbwaerts();
                    break;
                default:
                    break;
            }
            // Qt emits actionTriggered after moving the slider position but before taking it over
            // as the value. Setting the bar from the visible range here replaces Qt's own step
            // with the real one.
            BildlaufleisteAktualisieren();
            laeuft = false;
        });
        connect(leiste_, &QScrollBar::sliderReleased, this, [this] {
            BildlaufPosition(leiste_->sliderPosition());
            BildlaufleisteAktualisieren();
        });
    }
    return Aufbauen();
}

// --- Buffer ------------------------------------------------------------------------------------

int TestlisteListe_klasse::Laden()
{
    // Callers set ladeSeite_ first, as the handler gets only the list itself. The counter also
    // counts attempts that load nothing; 0 means no page came.
    ++ladevorgaenge_;
    return laden_.IsSet() ? laden_.Call(this) : 0;
}

// Starts the list afresh from row 0: selection, column stops, buffer, visible range and scroll
// bar. Returns -1 without a window, else 0, also for an empty list.
int TestlisteListe_klasse::Aufbauen()
{
    if (!fenster_)
        return -1;
    if (Datenbank_klasse* db = fenster_->Datenbank()) {
        info_.AenderungsDatum = db->Aenderungsdatum;
        info_.AenderungsZeit = db->Aenderungszeit;
    }
    SelektionPufferEntleeren();
    TabulatorStopsErmitteln();
    // With a page count of 0 the start page is clamped to 0. The real count follows after the
    // load, from the row count valid then: 130 rows at 56 per page give 130 / 56 + 1 = 3.
    seitenAnzahl_ = 0;
    PufferSeitenLaden(0);
    seitenAnzahl_ = info_.ZeilenProSeite > 0 ? info_.Anzahl / info_.ZeilenProSeite + 1 : 0;
    // From -1 the next call places the range at row 0. With no rows it returns at once and the -1
    // stays, which Paint takes as the sign to show the empty text.
    info_.ErsteSichtbare = -1;
    info_.LetzteSichtbare = -1;
    SichtbarenBereichSetzen(height());
    info_.ClientBreite = width();
    info_.ClientHoehe = height();
    BildlaufleisteAktualisieren();
    gebaut_ = true;
    ZeichnenErlauben(1);
    update();
    // Forgetting the old current row first keeps Selektieren from treating a row number of the
    // previous content as current.
    aktuell_ = -1;
    aktuellerText_.clear();
    if (info_.Anzahl > 0) {
        aktuell_ = 0;
        Selektieren(0, 1, 1);
    }
    return 0;
}

// Replaces the whole buffer with up to three pages from seite on and returns how many were loaded.
// It stops at the first page that yields nothing.
int TestlisteListe_klasse::PufferSeitenLaden(int seite)
{
    Warten warten;
    SeitenPufferEntleeren();
    if (fenster_)
        fenster_->Zeilenfehler = 0;
    // A start too near the end is pulled back: with 10 pages, 8 or 9 both become 8. Short lists
    // can give a negative start here, which the next check raises to 0.
    if (seite > seitenAnzahl_ - 3)
        seite = seitenAnzahl_ - 2;
    if (seite < 0)
        seite = 0;
    int geladen = 0;
    for (int n = 0; n < 3; ++n) {
        ladeSeite_ = seite + n;
        if (Laden() == 0)
            break;
        ++geladen;
    }
    // PufferVerschieben measures from this page. It is the middle one only when all three pages
    // came; otherwise it is the first.
    mittlereSeite_ = geladen == 3 ? seite + 1 : seite;
    return geladen;
}

// Moves the three-page window on by one page once zeile reaches its outer page, keeping the other
// two. Returns 1 when a page was loaded, 0 when no shift was needed or the load gave nothing. A
// richtung below 1 means upwards.
int TestlisteListe_klasse::PufferVerschieben(int richtung, int zeile)
{
    if (seitenAnzahl_ < 3)
        return 0;
    const int l = info_.ZeilenProSeite;
    int weg = -1;
    int neu = -1;
    if (richtung < 1) {
        // Upwards, at 56 rows per page with page 3 in the middle, row 112 or less drops page 4 and
        // loads page 1. Downwards, with page 1 in the middle, row 112 or more drops page 0 and
        // loads page 3.
        if (zeile <= l * (mittlereSeite_ - 1) && mittlereSeite_ - 2 >= 0) {
            weg = mittlereSeite_ + 1;
            neu = mittlereSeite_ - 2;
            --mittlereSeite_;
        }
    } else if (zeile >= l * (mittlereSeite_ + 1) && mittlereSeite_ + 2 <= seitenAnzahl_) {
        weg = mittlereSeite_ - 1;
        neu = mittlereSeite_ + 2;
        ++mittlereSeite_;
    }
    if (weg < 0)
        return 0;
    Warten warten;
    if (fenster_)
        fenster_->Zeilenfehler = 0;
    // Frees just the rows of the dropped page. The bound by info_.Anzahl is for a last page that
    // is not full.
    for (int z = l * weg; z < l * (weg + 1) && z < info_.Anzahl; ++z) {
        if (void* text = puffer_.GetAt(z)) {
            puffer_.Remove(z);
            delete static_cast<String_class*>(text);
        }
    }
    ladeSeite_ = neu;
    return Laden() == 0 ? 0 : 1;
}

int TestlisteListe_klasse::SeitenPufferEntleeren()
{
    int anzahl = 0;
    while (void* text = puffer_.GetAnyEntry()) {
        // The key of the entry just fetched is read from CurrentKey, so nothing may touch the
        // table in between. Removing the entry is also what lets the loop end.
        puffer_.Remove(puffer_.CurrentKey);
        delete static_cast<String_class*>(text);
        ++anzahl;
    }
    return anzahl;
}

// Unmarks all rows and returns how many there were. The current row and its text stay, so callers
// can go on working from aktuell_.
int TestlisteListe_klasse::SelektionPufferEntleeren()
{
    const int anzahl = auswahl_.GetCount();
    Table_class::Pos pos = auswahl_.GetStartPosition();
    while (pos) {
        int32_t zeile = 0;
        void* wert = nullptr;
        auswahl_.GetNextAssoc(pos, zeile, wert);
        // This only schedules the repaint; by the time Paint runs the table is empty and the rows
        // come out unmarked.
        ZeileNeuZeichnen(zeile);
    }
    auswahl_.RemoveAll();
    return anzahl;
}

// Works out the pixel positions at which Paint starts the fields. Each column text holds a part of
// the form <count/pattern>, and the column is count times as wide as the pattern in the list's
// font.
void TestlisteListe_klasse::TabulatorStopsErmitteln()
{
    std::fill(std::begin(tabs_), std::end(tabs_), 0);
    const QFontMetrics masse(font());
    int x = 2;
    for (int k = 0; k < 8; ++k) {
        tabs_[k] = std::max(tabs_[k], 0);
        if (k == 0)
            tabs_[0] = x;
        // kSpaltenTexte has seven entries, so the eighth pass must end before reading it.
        if (k == 7)
            break;
        String_class definition;
        definition.LoadText(kSpaltenTexte[k]);
        const std::size_t auf = definition.find('<');
        const std::size_t strich = definition.find('/');
        const std::size_t zu = definition.find('>');
        if (auf == std::string::npos || strich == std::string::npos || zu == std::string::npos ||
            strich < auf || zu < strich) {
            // A malformed definition is reported and ends the work; stops not yet set remain 0.
            Velmorin_klasse::FehlerMelden(k, "TabulatorStopsErmitteln", kQuelle, 884);
            return;
        }
        const int n = String_class(definition.substr(auf + 1, strich - auf - 1)).ToInt();
        const std::string muster = definition.substr(strich + 1, zu - strich - 1);
        // With a count of 3 and a pattern 16 pixels wide, x goes from 2 to 50, the start of the
        // next field.
        x += n * masse.horizontalAdvance(WindowText(muster));
        // Inserted in order among the stops so far.
        int i = 1;
        while (i < 9 && tabs_[i] != 0 && tabs_[i] < x)
            ++i;
        // A slot holding 0 is free. A position that is already a stop is not entered twice.
        if (i >= 9 || tabs_[i] == x)
            continue;
        for (int j = 7; j > i; --j)
            tabs_[j] = tabs_[j - 1];
        tabs_[i] = x;
    }
}

// --- Selection -----------------------------------------------------------------------------------

String_class TestlisteListe_klasse::AktuellerEintrag(int& zeile)
{
    // The row is -1 when none is current. The text is the copy taken on selecting, so it remains
    // available after its page has left the buffer.
    zeile = aktuell_;
    return aktuellerText_;
}

// Makes zeile the current row. aktuelleEntfernen unmarks only the previous current row, not the
// whole selection; callers wanting a single selection empty the table first. With hinzufuegen 0
// the row becomes current without being marked. A row outside the list beeps and returns 0, with
// nothing changed.
int TestlisteListe_klasse::Selektieren(int zeile, int aktuelleEntfernen, int hinzufuegen)
{
    if (zeile < 0 || zeile >= info_.Anzahl) {
        Piep();
        return 0;
    }
    if (aktuelleEntfernen && aktuell_ >= 0)
        auswahl_.Remove(aktuell_);
    // The old row is redrawn even if it stays marked, because its focus frame has to go.
    ZeileNeuZeichnen(aktuell_);
    ZeileNeuZeichnen(zeile);
    if (hinzufuegen) {
        void* wert = kGewaehlt;
        auswahl_.Add(zeile, wert);
    }
    aktuell_ = zeile;
    // A row whose page is not in the buffer gets an empty text, so pages must be loaded before
    // selecting.
    const auto* text = static_cast<const String_class*>(puffer_.GetAt(zeile));
    aktuellerText_ = text ? *text : String_class();
    return 1;
}

// Add reports 0 for a row already in the table, which then means unmark. The result is the new
// state, 1 for marked, and MausKlick passes it straight on as hinzufuegen.
int TestlisteListe_klasse::ZeileUmschalten(int zeile)
{
    void* wert = kGewaehlt;
    if (auswahl_.Add(zeile, wert))
        return 1;
    auswahl_.Remove(zeile);
    return 0;
}

// Marks both ends and all between, in either order: 7 and 4 mark rows 4 to 7. Existing marks and
// the current row are left alone.
void TestlisteListe_klasse::BereichSelektieren(int a, int b)
{
    for (int z = std::min(a, b); z <= std::max(a, b); ++z) {
        void* wert = kGewaehlt;
        auswahl_.Add(z, wert);
        ZeileNeuZeichnen(z);
    }
}

// Works on row numbers alone, so rows whose pages are not loaded are marked too. The current row
// does not change.
void TestlisteListe_klasse::AlleSelektieren()
{
    auswahl_.RemoveAll();
    for (int z = 0; z < info_.Anzahl; ++z) {
        void* wert = kGewaehlt;
        auswahl_.Add(z, wert);
    }
    update();
    if (fenster_)
        fenster_->StatusAnzeigen(&auswahl_);
}

// Jumps to a row: loads the pages around it, places the visible range and selects it. Returns 0
// for a negative row, as End produces on an empty list.
int TestlisteListe_klasse::ZeileSichtbarMachen(int zeile)
{
    if (zeile < 0)
        return 0;
    const int n = std::max(1, Sichtbar());
    const int s = auswahl_.GetCount();
    int seite = info_.ZeilenProSeite > 0 ? zeile / info_.ZeilenProSeite : 0;
    // Starting one page earlier puts the row's own page in the middle, leaving a loaded page on
    // either side for scrolling.
    if (seite > 0)
        --seite;
    seite = std::min(seite, seitenAnzahl_ - 3);
    PufferSeitenLaden(seite);
    int letzte = zeile + n / 2 + 1;
    // The more rows are selected, the lower the row is placed. With 20 visible rows, row 100 and 1
    // selected, the last row is min(111, 118) = 111 and the first 92; with 19 selected they are
    // 102 and 83.
    letzte = s > n - 2 ? std::min(letzte, zeile + 2) : std::min(letzte, zeile + n - s - 1);
    // The last row is a line of the list, never one beyond it.
    if (letzte > info_.Anzahl - 1)
        letzte = info_.Anzahl - 1;
    int erste = letzte - (n - 1);
    if (erste < 0) {
        erste = 0;
        letzte = std::min(n - 1, info_.Anzahl - 1);
    }
    info_.ErsteSichtbare = erste;
    info_.LetzteSichtbare = letzte;
    // Comes after the load so that the row's text is found in the buffer.
    Selektieren(zeile, 1, 1);
    BildlaufleisteAktualisieren();
    update();
    return 1;
}

// Selects the row alone and lets the line selector add to the selection. zeile goes in as the row
// and comes back as the handler's result, so callers that still need the row pass a copy.
void TestlisteListe_klasse::ZeileAuswaehlen(int& zeile)
{
    if (auswahl_.GetCount() == 0 && !Selektieren(zeile, 1, 1))
        return;
    SelektionPufferEntleeren();
    if (zeile >= 0)
        Selektieren(zeile, 1, 1);
    zeile = selektieren_.IsSet() ? selektieren_.Call(this) : 0;
    update();
    if (auswahl_.GetCount() == 0)
        Piep();
    if (fenster_)
        fenster_->StatusAnzeigen(&auswahl_);
}

void TestlisteListe_klasse::AuswahlAnzeigen()
{
    // Without a current row this call only selects the first one; nothing is loaded until the next
    // call.
    if (aktuell_ < 0) {
        if (!Selektieren(0, 1, 1))
            aktuell_ = -1;
        return;
    }
    // Stays -1 when no handler is set, so the event below is sent only for a 0 the handler itself
    // returned.
    int geladen = -1;
    {
        // The inner block ends the busy cursor before the window comes to the front and the event
        // goes out.
        Warten warten;
        if (selektieren_.IsSet())
            selektieren_.Call(this);
        if (auswahlLaden_.IsSet())
            geladen = auswahlLaden_.Call(this);
    }
    // The line selector marked the rows that belong with the current one: the list shows them
    // and its counter counts them, whoever asked (a key, the menu's display commands).
    update();
    if (fenster_) {
        fenster_->StatusAnzeigen(&auswahl_);
        fenster_->NachVorneHolen();
    }
    if (geladen == 0)
        Ereignis(-1011);
}

void TestlisteListe_klasse::AuswahlAktualisieren()
{
    // Unlike AuswahlAnzeigen this does not run the line selector: the rows are loaded as they are
    // marked, for instance a range picked by hand. Shift+Enter leads here.
    if (aktuell_ < 0) {
        if (!Selektieren(0, 1, 1))
            aktuell_ = -1;
        return;
    }
    int geladen = -1;
    {
        Warten warten;
        if (auswahlLaden_.IsSet())
            geladen = auswahlLaden_.Call(this);
    }
    if (fenster_)
        fenster_->NachVorneHolen();
    // A selection the database refused to load (it read its list again) is not shown.
    if (geladen == 0)
        Ereignis(-1011);
}

// --- Scrolling ---------------------------------------------------------------------------------

void TestlisteListe_klasse::SichtbarenBereichSetzen(int hoehe)
{
    if (info_.Anzahl <= 0)
        return;
    // The distance from the first to the last whole row, one less than their number: 400 pixels at
    // 19 per row hold 21 rows, so n is 20.
    const int n = hoehe / zeilenhoehe_ - 1;
    info_.LetzteSichtbare = info_.ErsteSichtbare + n;
    // Near the end the last row is kept at the bottom and the first moves up. If that goes below
    // 0, the list is shorter than the view and starts at row 0.
    if (info_.LetzteSichtbare >= info_.Anzahl) {
        info_.LetzteSichtbare = info_.Anzahl - 1;
        info_.ErsteSichtbare = info_.LetzteSichtbare - n;
    }
    if (info_.ErsteSichtbare < 0) {
        info_.ErsteSichtbare = 0;
        info_.LetzteSichtbare = std::min(info_.Anzahl - 1, std::max(n, 0));
    }
}

void TestlisteListe_klasse::BildlaufleisteAktualisieren()
{
    if (!leiste_)
        return;
    const int n = Sichtbar();
    // The bar is usable only when there are more rows than fit.
    if (info_.Anzahl - n > 0 && info_.ErsteSichtbare >= 0) {
        leiste_->setEnabled(true);
        // With 20 of 200 rows visible from row 50, the page step is 1000 and the value 2500. The
        // division is done in float, as integers would give 0.
        const auto seite = static_cast<int16_t>(static_cast<float>(n) / info_.Anzahl * kBereich);
        const auto position =
            static_cast<int16_t>(static_cast<float>(info_.ErsteSichtbare) / info_.Anzahl * kBereich);
        // Setting the bar from the list must not send its signals back as if the user had moved
        // it.
        const QSignalBlocker sperre(leiste_);
        leiste_->setPageStep(seite);
        leiste_->setValue(position);
    } else {
        leiste_->setEnabled(false);
    }
}

int TestlisteListe_klasse::ZeileAbwaerts()
{
    // The buffer moves first, so that the text of the row coming into view is already loaded.
    // Returns 1 when the view moved, 0 at the end of the list.
    PufferVerschieben(1, info_.ErsteSichtbare + 1);
    if (info_.LetzteSichtbare < info_.Anzahl - 1) {
        ++info_.ErsteSichtbare;
        ++info_.LetzteSichtbare;
        update();
        return 1;
    }
    ZeileNeuZeichnen(info_.LetzteSichtbare + 1);
    return 0;
}

int TestlisteListe_klasse::ZeileAufwaerts()
{
    PufferVerschieben(-1, info_.ErsteSichtbare - 1);
    if (info_.ErsteSichtbare > 0) {
        --info_.ErsteSichtbare;
        --info_.LetzteSichtbare;
        update();
        return 1;
    }
    ZeileNeuZeichnen(info_.ErsteSichtbare - 1);
    return 0;
}

int TestlisteListe_klasse::SeiteAbwaerts()
{
    const int n = Sichtbar();
    if (info_.LetzteSichtbare >= info_.Anzahl - 1)
        return 0;
    PufferVerschieben(1, info_.ErsteSichtbare + n);
    info_.ErsteSichtbare += n;
    info_.LetzteSichtbare += n;
    // The last page is shown full rather than partly empty: from 170 to 189 of 200 rows, the step
    // gives 190 to 209 and is corrected to 180 to 199.
    if (info_.LetzteSichtbare >= info_.Anzahl - 1) {
        info_.LetzteSichtbare = info_.Anzahl - 1;
        info_.ErsteSichtbare = info_.LetzteSichtbare - (n - 1);
    }
    update();
    return 1;
}

int TestlisteListe_klasse::SeiteAufwaerts()
{
    const int n = Sichtbar();
    if (info_.ErsteSichtbare <= 0)
        return 0;
    PufferVerschieben(-1, info_.ErsteSichtbare - n);
    info_.ErsteSichtbare -= n;
    info_.LetzteSichtbare -= n;
    // Likewise at the top: from 5 to 24 the step gives -15 to 4, which becomes 0 to 19.
    if (info_.ErsteSichtbare < 0) {
        info_.ErsteSichtbare = 0;
        info_.LetzteSichtbare = n - 1;
    }
    update();
    return 1;
}

// Turns a released slider position into a first row, reversing BildlaufleisteAktualisieren: with
// 20 of 200 rows visible, 2500 / (10000 - 1000) * 180 is row 50 again.
int TestlisteListe_klasse::BildlaufPosition(int position)
{
    const int n = Sichtbar();
    if (info_.Anzahl <= 0 || n <= 0)
        return 0;
    const auto daumen = static_cast<int16_t>(static_cast<float>(n) / info_.Anzahl * kBereich);
    int erste = static_cast<int>(static_cast<float>(position) / (kBereich - daumen) * (info_.Anzahl - n));
    // The bar reaches 10000 although the last view already starts at 9000 in this example, so
    // larger positions must be cut to row 180.
    erste = std::clamp(erste, 0, std::max(0, info_.Anzahl - n));
    int seite = info_.ZeilenProSeite > 0 ? erste / info_.ZeilenProSeite : 0;
    if (seitenAnzahl_ - seite < 3)
        seite = seitenAnzahl_ - 3;
    // A drag can land anywhere, so all pages are loaded anew instead of shifting by one.
    PufferSeitenLaden(seite);
    info_.ErsteSichtbare = erste;
    info_.LetzteSichtbare = erste + n - 1;
    update();
    return 1;
}

// --- Drawing -------------------------------------------------------------------------------------

void TestlisteListe_klasse::ZeileNeuZeichnen(int zeile)
{
    // Rows out of view are ignored. The row after the last whole one counts as visible, since part
    // of it may show.
    if (zeile >= 0 && zeile >= info_.ErsteSichtbare && zeile <= info_.LetzteSichtbare + 1)
        update(0, zeilenhoehe_ * (zeile - info_.ErsteSichtbare), width(), zeilenhoehe_);
}

String_class TestlisteListe_klasse::LeerText() const
{
    // A database that cannot be read now is not said to hold no exams.
    Datenbank_klasse* datenbank = fenster_ ? fenster_->Datenbank() : nullptr;
    String_class leer;
    leer.LoadText(datenbank && datenbank->JetztUnlesbar() ? kUnlesbarText : kLeerText);
    return leer;
}

void TestlisteListe_klasse::Paint(const QRect& bereich)
{
    if (!gebaut_ || !AktiverMaler())
        return;
    QPainter& maler = *AktiverMaler();
    // The list draws in its own font, with transparent text backgrounds.
    maler.setFont(font());
    maler.setBackgroundMode(Qt::TransparentMode);
    maler.setBrush(Qt::NoBrush);
    maler.setPen(Qt::black);
    // The background of the database's kind (the system colour unless it was set).
    const uint32_t farbe = Hintergrundfarbe();
    // The colour value keeps red in its lowest byte, then green, then blue: 0xFF0000 is blue here.
    const QColor grund(farbe & 0xFF, (farbe >> 8) & 0xFF, (farbe >> 16) & 0xFF);
    if (info_.ErsteSichtbare < 0) {
        const String_class leer = LeerText();
        const QFontMetrics masse(font());
        const QString text = WindowText(leer);
        maler.setPen(Qt::black);
        maler.drawText(width() / 2 - masse.horizontalAdvance(text) / 2, height() / 2 - masse.descent(), text);
        return;
    }
    auto zeichnen = [&](int zeile, bool gewaehlt, bool fokus) {
        if (zeile < info_.ErsteSichtbare || zeile > info_.LetzteSichtbare + 1)
            return;
        const QRect zeilenRechteck(0, zeilenhoehe_ * (zeile - info_.ErsteSichtbare), width(), zeilenhoehe_);
        maler.fillRect(zeilenRechteck, gewaehlt ? QColor(255, 0, 0) : grund);
        maler.setPen(gewaehlt ? QColor(255, 255, 0) : QColor(Qt::black));
        // A row without a buffered text, such as one past the end of the list, is still filled
        // with the background and so erases what stood there.
        const auto* text = static_cast<const String_class*>(puffer_.GetAt(zeile));
        const std::string rest = text ? static_cast<const std::string&>(*text) : std::string();
        const QFontMetrics masse(font());
        std::size_t von = 0;
        // Field k starts at tabs_[k]: "a\tb" puts a at the first stop and b at the second. Fields
        // after the ninth are not drawn.
        for (int k = 0; k < 9; ++k) {
            const std::size_t tab = rest.find('\t', von);
            const std::string feld =
                rest.substr(von, tab == std::string::npos ? std::string::npos : tab - von);
            maler.drawText(tabs_[k], zeilenRechteck.top() + masse.ascent(), WindowText(feld));
            if (tab == std::string::npos)
                break;
            von = tab + 1;
        }
        if (fokus) {
            maler.setPen(QPen(Qt::black, 1, Qt::DotLine));
            maler.setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it
            // is shrunk by one to keep the frame inside the row.
            maler.drawRect(zeilenRechteck.adjusted(0, 0, -1, -1));
        }
    };
    // Every row the update area touches, the partly shown row below the last whole one too.
    const int n = Sichtbar();
    for (int r = 0; r <= n; ++r) {
        const int oben = zeilenhoehe_ * r;
        if (oben + zeilenhoehe_ <= bereich.top() || oben > bereich.bottom())
            continue;
        const int zeile = info_.ErsteSichtbare + r;
        zeichnen(zeile, auswahl_.GetAt(zeile) != nullptr, false);
    }
    // Drawn a second time and last, so that the focus frame lies on top. It is shown whether or
    // not the row is marked.
    if (aktuell_ >= 0)
        zeichnen(aktuell_, auswahl_.GetAt(aktuell_) != nullptr, true);
}

void TestlisteListe_klasse::GroesseGeaendert()
{
    info_.ClientBreite = width();
    info_.ClientHoehe = height();
    // Both are -1 while the list is empty; the range then has to stay unset.
    if (info_.ErsteSichtbare >= 0 || info_.LetzteSichtbare >= 0)
        SichtbarenBereichSetzen(height());
    BildlaufleisteAktualisieren();
    Aenderung();
}

// --- Input ---------------------------------------------------------------------------------------

bool TestlisteListe_klasse::Aenderung()
{
    Datenbank_klasse* db = fenster_ ? fenster_->Datenbank() : nullptr;
    // True when the database reports a change from outside. Callers then drop the input, as it was
    // aimed at rows that may no longer be the same.
    return db && db->AenderungVonAussenPruefen() != 0;
}

void TestlisteListe_klasse::FensterMelden()
{
    BildlaufleisteAktualisieren();
    if (fenster_) {
        fenster_->MenuAktualisieren();
        fenster_->SpaltenKoepfeAktualisieren();
        fenster_->StatusAnzeigen(&auswahl_);
    }
}

// Handles the left button, coded 1; others are ignored here. Shift takes precedence over Ctrl, and
// Ctrl over Alt.
void TestlisteListe_klasse::MausKlick(int knopf, int y, int klicks, Qt::KeyboardModifiers tasten)
{
    if (Aenderung() || knopf != 1)
        return;
    // With rows 19 pixels high and row 50 on top, y = 100 hits row 55. The partly shown row at the
    // bottom is refused with a beep.
    const int zeile = info_.ErsteSichtbare + y / zeilenhoehe_;
    bool fehler = info_.ErsteSichtbare < 0 || zeile > info_.LetzteSichtbare;
    if (!fehler) {
        const int alt = aktuell_;
        // The anchor is the row that was current before the first Shift click, so it must be read
        // before Selektieren changes aktuell_.
        if (!(tasten & Qt::ShiftModifier))
            gMausAnker = -1;
        else if (gMausAnker < 0)
            gMausAnker = alt;
        if (klicks >= 2) {
            Warten warten;
            if (Selektieren(zeile, 1, 1)) {
                // ZeileAuswaehlen overwrites its argument, hence the copy.
                int z = zeile;
                ZeileAuswaehlen(z);
                if (auswahl_.GetCount() == 0)
                    fehler = true;
                else if (auswahlLaden_.IsSet() && auswahlLaden_.Call(this) == 0)
                    Ereignis(-1011);
            } else {
                fehler = true;
            }
            update();
        } else if (tasten & Qt::ShiftModifier) {
            SelektionPufferEntleeren();
            BereichSelektieren(gMausAnker, zeile);
            // The old current row is not removed, since it may lie in the range just marked.
            fehler = !Selektieren(zeile, 0, 1);
            update();
        } else if (tasten & Qt::ControlModifier) {
            // The toggle runs first and its result keeps a row just unmarked from being marked
            // again. The other marks stay.
            fehler = !Selektieren(zeile, 0, ZeileUmschalten(zeile));
        } else if (tasten & Qt::AltModifier) {
            // Like a double click this marks the rows the line selector adds, but loads nothing.
            SelektionPufferEntleeren();
            fehler = !Selektieren(zeile, 1, 1);
            if (!fehler && selektieren_.IsSet())
                selektieren_.Call(this);
            update();
        } else {
            SelektionPufferEntleeren();
            fehler = !Selektieren(zeile, 1, 1);
            update();
        }
    }
    if (fehler)
        Piep();
    FensterMelden();
}

// Each wheel event moves the current row by one, whatever the size of delta, and drops a multiple
// selection just as the arrow keys do.
void TestlisteListe_klasse::MausRad(int delta)
{
    if (delta > 0)
        TasteGedrueckt(Qt::Key_Up, Qt::NoModifier);
    else if (delta < 0)
        TasteGedrueckt(Qt::Key_Down, Qt::NoModifier);
}

// Returns 1 when the list has used the key and 0 when it should go on to the window, or when the
// database has changed.
int TestlisteListe_klasse::TasteGedrueckt(int taste, Qt::KeyboardModifiers tasten)
{
    if (Aenderung())
        return 0;
    const bool shift = tasten & Qt::ShiftModifier;
    const bool strg = tasten & Qt::ControlModifier;
    const bool alt = tasten & Qt::AltModifier;
    // Remembered from before any scrolling; the paging and arrow branches compare against this old
    // range.
    const int erste = info_.ErsteSichtbare;
    const int letzte = info_.LetzteSichtbare;
    int aktuell = aktuell_;
    if (!shift) {
        gTastenAnker = -1;
        update();
    } else if (gTastenAnker < 0) {
        gTastenAnker = aktuell;
    }
    const bool enter = taste == Qt::Key_Return || taste == Qt::Key_Enter;
    if (enter && shift) {
        AuswahlAktualisieren();
        return 1;
    }
    switch (taste) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            AuswahlAnzeigen();
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            SelektionPufferEntleeren();
            const bool hoch = taste == Qt::Key_PageUp;
            // The current row keeps its place in the view: with the top going from 50 to 70, row
            // 53 becomes 73. When no further page exists it goes to the first or last row.
            if (hoch ? SeiteAufwaerts() : SeiteAbwaerts())
                aktuell = info_.ErsteSichtbare + (aktuell - erste);
            else
                aktuell = hoch ? 0 : info_.Anzahl - 1;
            Selektieren(aktuell, 1, 1);
            if (shift)
                BereichSelektieren(gTastenAnker, aktuell);
            break;
        }
        case Qt::Key_End:
            ZeileSichtbarMachen(info_.Anzahl - 1);
            break;
        case Qt::Key_Home:
            ZeileSichtbarMachen(0);
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            SelektionPufferEntleeren();
            const bool hoch = taste == Qt::Key_Up;
            if (hoch ? aktuell > 0 : aktuell < info_.Anzahl - 1)
                aktuell += hoch ? -1 : 1;
            else
                Piep();
            Selektieren(aktuell, shift ? 0 : 1, 1);
            // Scrolls by one row only when the new current row has left the old range.
            if (hoch && aktuell < erste)
                ZeileAufwaerts();
            if (!hoch && aktuell > letzte)
                ZeileAbwaerts();
            if (shift)
                BereichSelektieren(gTastenAnker, aktuell);
            break;
        }
        case Qt::Key_F4:
        case Qt::Key_F9:
            Ereignis(-1021);
            break;
        case Qt::Key_F5:
            // Only Ctrl+F5 belongs to the list; plain F5 is passed on.
            if (!strg)
                return 0;
            Ereignis(-1021);
            break;
        case Qt::Key_F11: {
            Datenbank_klasse* db = fenster_ ? fenster_->Datenbank() : nullptr;
            if (!db || db->Datenbankpfad.empty())
                return 0;
            // The desktop's file manager on the database's folder, by an argument list.
            platform::OpenDocument(db->Datenbankpfad.FolderOfPath(), "");
            break;
        }
        default:
            // Letters and digits without Ctrl or Alt go to the window; with Shift they still
            // count.
            if (!strg && !alt &&
                ((taste >= Qt::Key_A && taste <= Qt::Key_Z) || (taste >= Qt::Key_0 && taste <= Qt::Key_9))) {
                if (fenster_)
                    fenster_->TasteVerarbeiten(taste);
                break;
            }
            return 0;
    }
    FensterMelden();
    return 1;
}

void TestlisteListe_klasse::MausKlick(const ListenMausEreignis& ereignis)
{
    Qt::KeyboardModifiers tasten;
    if (ereignis.Shift)
        tasten |= Qt::ShiftModifier;
    if (ereignis.Ctrl)
        tasten |= Qt::ControlModifier;
    if (ereignis.Alt)
        tasten |= Qt::AltModifier;
    // The control's own event form is translated into the call the Qt handlers use, so both follow
    // the same rules.
    MausKlick(ereignis.Rechts ? 2 : 1, ereignis.Druck.y(), ereignis.Klicks, tasten);
}

void TestlisteListe_klasse::MausRad(const ListenMausEreignis& ereignis)
{
    MausRad(ereignis.Rad);
}

void TestlisteListe_klasse::TasteGedrueckt(const ListenTastenEreignis& ereignis)
{
    Qt::KeyboardModifiers tasten;
    if (ereignis.Shift)
        tasten |= Qt::ShiftModifier;
    if (ereignis.Ctrl)
        tasten |= Qt::ControlModifier;
    if (ereignis.Alt)
        tasten |= Qt::AltModifier;
    // This form returns nothing, so the result reaches keyPressEvent through the field.
    behandelt_ = TasteGedrueckt(ereignis.Taste, tasten) != 0;
}

void TestlisteListe_klasse::keyPressEvent(QKeyEvent* ereignis)
{
    // Tab leaves the list for the window's show button.
    if (ereignis->key() == Qt::Key_Tab && fenster_ && fenster_->Knopf(4005)) {
        fenster_->Knopf(4005)->setFocus(Qt::TabFocusReason);
        return;
    }
    // Preset to true, so a key counts as used unless TasteGedrueckt reports otherwise. The field
    // must be set before the base class call.
    behandelt_ = true;
    ListboxControl_class::keyPressEvent(ereignis);
    // A key the list does not take goes on to the window.
    if (!behandelt_)
        QWidget::keyPressEvent(ereignis);
}

void TestlisteListe_klasse::mousePressEvent(QMouseEvent* ereignis)
{
    setFocus();
    MausKlick(ereignis->button() == Qt::LeftButton ? 1 : 2, static_cast<int>(ereignis->position().y()), 1,
              ereignis->modifiers());
}

void TestlisteListe_klasse::mouseReleaseEvent(QMouseEvent* ereignis)
{
    // The context menu opens when the right button comes up.
    if (ereignis->button() == Qt::RightButton && fenster_ && !Aenderung())
        fenster_->KontextmenuZeigen(ereignis->globalPosition().toPoint());
}

// Lets a button's shortcut steer the list as if the key had been pressed there. knopf must point
// to a Button_class. Only the key codes for page up, page down, up and down are taken; the result
// is 0 in every case.
int TestlisteListe_klasse::TasteWeiterleiten(void* knopf)
{
    const auto* quelle = static_cast<Button_class*>(knopf);
    if (!quelle)
        return 0;
    Qt::KeyboardModifiers tasten;
    if (quelle->Key.Shift)
        tasten |= Qt::ShiftModifier;
    if (quelle->Key.Ctrl)
        tasten |= Qt::ControlModifier;
    int taste = 0;
    switch (quelle->Key.KeyCode) {
        case 33:
            taste = Qt::Key_PageUp;
            break;
        case 34:
            taste = Qt::Key_PageDown;
            break;
        case 38:
            taste = Qt::Key_Up;
            break;
        case 40:
            taste = Qt::Key_Down;
            break;
        default:
            return 0;
    }
    TasteGedrueckt(taste, tasten);
    // Brings the focus back to the list so that further keys reach it directly.
    setFocus();
    return 0;
}

// Qt sends this in place of the second press, so the first click has already selected the row on
// its own.
void TestlisteListe_klasse::mouseDoubleClickEvent(QMouseEvent* ereignis)
{
    MausKlick(ereignis->button() == Qt::LeftButton ? 1 : 2, static_cast<int>(ereignis->position().y()), 2,
              ereignis->modifiers());
}
