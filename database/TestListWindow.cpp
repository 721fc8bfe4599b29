/*
 * Builds and runs the window around a database's test list: sort buttons as column heads, the list
 * with its scroll bar, and a foot with counts, a notice and the show, search and help buttons. The
 * window is usable once it has its database and RueckrufeSetzen has passed the database's
 * callbacks to the list. User actions go to the database or leave as internal events; afterwards
 * the menu, tool bar, heads and counts are derived again from the database's state and the list's
 * selection. Several members share the database pointer, the optional host frame and the active
 * flag, and do little or nothing while these are missing.
 */
#include "database/TestListWindow.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "core/Options.h"
#include "core/System.h"
#include "core/Utilities.h"
#include "core/Velmorin.h"
#include "database/Octo101Database.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListFrame.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/DialogHelp.h"
#include "ui/FormTexts.h"
#include "ui/HelpSystem.h"
#include "ui/MessageBox.h"
#include "ui/MessageDialog.h"
#include "ui/TooltipDelay.h"
#include "ui/WindowCall.h"

namespace {

// The position in this array is the column number. The constructor, the captions, the tool tips
// and the sort marks all rely on the same order.
constexpr int kKnopfIds[6] = {4021, 4022, 4023, 4024, 4025, 4026};
// One caption for each head button, in button order; 0 leaves that button without a caption, so
// columns 2 and 4 have none.
constexpr int kKopfTexte[] = {32968, 32967, 0, 32971, 0, 32969};  // text ids
// The first text reports lines that could not be loaded, the second the number of records a
// compress would remove, put in place of its %1.
constexpr int kHinweisTexte[] = {616, 592};                       // text ids
constexpr int kTitelSchreibschutz = 32010;
constexpr int kTextLinkAnzeigen = 536;
constexpr int kTextLinkFrage = 628;
constexpr int kTextImport = 40125;
constexpr int kTextImportKurz = 40127;
// Captions of the form: show, search, help, the count box and its two labels.
constexpr int kFormTexte[] = {62600, 62601, 62602, 62603, 62604, 62605};  // text ids
// Tool tips: each control's own id.
constexpr int kTippIds[] = {4005, 4007, 4021, 4022, 4024, 4026};  // text ids
constexpr const char* kListenTipp = "Database Window";
constexpr const char* kNurKopieren =
    "This function is not available. Only copy and paste is possible. Paste the data into a Velmorin "
    "database to make them visible.";
constexpr int kIconSchreibgeschuetzt = 32000;
constexpr int kIconDatenbank = 130;
constexpr int kFarbeProdukt = 3;  // colour codes
constexpr int kFarbeOcto101 = 2;

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

QString QText(int id)
{
    return WindowText(Text(id));
}

// Without an application object the event is dropped silently.
void Ereignis(int code)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, 0);
}

HilfeSystem_klasse* Hilfe()
{
    Application_class* app = Application_class::Instance();
    return app ? app->HelpSystem() : nullptr;
}

// Busy cursor for the time of a load.
struct Warten {
    // Qt stacks override cursors, so each set needs its own restore. Pairing them in constructor
    // and destructor keeps that true on every return path of the function that holds the object.
    Warten() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Warten() { QApplication::restoreOverrideCursor(); }
};

// 1 when any receiver port (1 to 6) has a device.
int EmpfaengerKonfiguriert()
{
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    // Missing options count as no receiver, which also suppresses the notices of ErstesAnzeigen.
    if (!optionen)
        return 0;
    for (int port = 1; port <= 6; ++port)
        if (optionen->Daten.ConfiguredDevice(port) != OptionsRecord::kNoDevice)
            return 1;
    return 0;
}

// Enables (or greys) every item of the menu and its sub-menus that carries the command id.
void Freigeben(QMenu* menu, int id, bool an)
{
    // An entry that opens a sub-menu is only descended into and keeps its own state. Actions
    // without data read as id 0, so ids passed here must not be 0.
    for (QAction* action : menu->actions()) {
        if (action->menu())
            Freigeben(action->menu(), id, an);
        else if (action->data().toInt() == id)
            action->setEnabled(an);
    }
}

// The radio mark among first..last on `gewaehlt` (none for 0), in every sub-menu.
void Markieren(QMenu* menu, int erste, int letzte, int gewaehlt)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            Markieren(action->menu(), erste, letzte, gewaehlt);
            continue;
        }
        // A `gewaehlt` of 0 lies outside the range and therefore matches no item, which clears the
        // mark from all of them.
        const int id = action->data().toInt();
        if (id < erste || id > letzte)
            continue;
        action->setCheckable(true);
        action->setChecked(id == gewaehlt);
    }
}

}  // namespace

// Lays out three rows: the heads over both columns, the list beside its scroll bar, and the foot
// over both columns. Captions, the list's callbacks and the click handlers of the foot buttons are
// still absent here; RueckrufeSetzen supplies them.
TestlisteFenster_klasse::TestlisteFenster_klasse(QWidget* parent) : QWidget(parent)
{
    auto* raster = new QGridLayout(this);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setSpacing(0);
    auto* kopf = new QHBoxLayout;
    kopf_ = kopf;
    for (int i = 0; i < 6; ++i) {
        knoepfe_[i] = new QPushButton(this);
        knoepfe_[i]->setObjectName(QString::number(kKnopfIds[i]));
        // A click on a head must not take the keyboard focus; SortButtonHandler decides where the
        // focus goes.
        knoepfe_[i]->setFocusPolicy(Qt::NoFocus);
        // The id is copied into the lambda by value, because the loop variable is gone when the
        // click arrives.
        const int id = kKnopfIds[i];
        connect(knoepfe_[i], &QPushButton::clicked, this, [this, id] { SortButtonHandler(id); });
        kopf->addWidget(knoepfe_[i]);
    }
    raster->addLayout(kopf, 0, 0, 1, 2);
    liste_ = new TestlisteListe_klasse(this);
    liste_->setToolTip(kListenTipp);
    raster->addWidget(liste_, 1, 0);
    leiste_ = new QScrollBar(Qt::Vertical, this);
    raster->addWidget(leiste_, 1, 1);

    auto* fuss = new QHBoxLayout;
    fuss->setContentsMargins(4, 4, 4, 4);
    gruppe_ = new QGroupBox(this);
    gruppe_->setObjectName("4010");
    // The box gives way to the buttons (LayoutAnpassen) instead of holding the window wide.
    gruppe_->setMinimumWidth(1);
    auto* zahlen = new QHBoxLayout(gruppe_);
    // The labels become children of the group box under these names. TexteSetzen finds 4013 and
    // 4011 by name and uses the result unchecked, so a name changed here must be changed there
    // too.
    auto feld = [this, zahlen](const char* name) {
        auto* label = new QLabel(gruppe_);
        label->setObjectName(name);
        zahlen->addWidget(label);
        return label;
    };
    feld("4013");
    gewaehlt_ = feld("4014");
    feld("4011");
    anzahl_ = feld("4012");
    fuss->addWidget(gruppe_);
    hinweisBild_ = new QLabel(this);
    hinweisBild_->setObjectName("4015");
    hinweisBild_->setFixedSize(32, 32);
    hinweisBild_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    hinweisBild_->hide();
    fuss->addWidget(hinweisBild_);
    hinweis_ = new QLabel(this);
    hinweis_->setObjectName("4016");
    hinweis_->setWordWrap(true);
    hinweis_->hide();
    fuss->addWidget(hinweis_, 1);
    // Addresses of the members, so that one loop can create the three buttons and store each in
    // its own field. The order must match `ids`.
    Button_class** knoepfe[] = {&anzeigen_, &suchen_, &hilfe_};
    const int ids[] = {4005, 4007, 57670};
    for (int i = 0; i < 3; ++i) {
        auto* knopf = new Button_class(this);
        knopf->setObjectName(QString::number(ids[i]));
        fuss->addWidget(knopf);
        *knoepfe[i] = knopf;
    }
    raster->addLayout(fuss, 2, 0, 1, 2);
    // The list row alone has a stretch factor and so takes the extra height when the window grows.
    raster->setRowStretch(1, 1);

    // The controls with a tool tip show it after the form's delay.
    QWidget* mitTipp[] = {liste_, anzeigen_, suchen_, knoepfe_[1], knoepfe_[2], knoepfe_[4], knoepfe_[5]};
    for (QWidget* control : mitTipp)
        control->setStyle(KurzerTippStil());
    setProperty(DialogHelp_class::kContextHelpProperty, kHilfeKontextForm);
}

// Defined in this file because deleting the import notice held by importMeldung_ needs the
// complete MessageBox_class.
TestlisteFenster_klasse::~TestlisteFenster_klasse() = default;

QPushButton* TestlisteFenster_klasse::SortKnopf(int id) const
{
    for (int i = 0; i < 6; ++i)
        if (kKnopfIds[i] == id)
            return knoepfe_[i];
    return nullptr;
}

Button_class* TestlisteFenster_klasse::Knopf(int id) const
{
    return id == 4005 ? anzeigen_ : id == 4007 ? suchen_ : id == 57670 ? hilfe_ : nullptr;
}

QLabel* TestlisteFenster_klasse::Feld(int id) const
{
    return id == 4012   ? anzahl_
           : id == 4014 ? gewaehlt_
           : id == 4015 ? hinweisBild_
           : id == 4016 ? hinweis_
                        : nullptr;
}

// Fills the fixed captions and tips. The first two tip ids belong to the show and search buttons;
// the other four are matched against the ids of the head buttons, so the heads 4023 and 4025 get
// no tip.
void TestlisteFenster_klasse::TexteSetzen()
{
    Button_class* knoepfe[] = {anzeigen_, suchen_, hilfe_};
    for (int i = 0; i < 3; ++i)
        knoepfe[i]->setText(QText(kFormTexte[i]));
    gruppe_->setTitle(QText(kFormTexte[3]));
    gruppe_->findChild<QLabel*>("4013")->setText(QText(kFormTexte[4]));
    gruppe_->findChild<QLabel*>("4011")->setText(QText(kFormTexte[5]));
    anzeigen_->setToolTip(QText(kTippIds[0]));
    suchen_->setToolTip(QText(kTippIds[1]));
    for (int i = 0; i < 6; ++i)
        for (int k = 2; k < 6; ++k)
            if (kKnopfIds[i] == kTippIds[k])
                knoepfe_[i]->setToolTip(QText(kTippIds[k]));
}

// Connects list and buttons to the database. The database should be set before this call: the
// linked caption and the background colour depend on it. The result is the list's own code, and
// the remaining steps run even when that code reports a failure.
int TestlisteFenster_klasse::RueckrufeSetzen(const HandlerLink_class& zeilenHook,
                                             const HandlerLink_class& pufferLaden,
                                             const HandlerLink_class& selektieren,
                                             const HandlerLink_class& auswahlLaden)
{
    TexteSetzen();
    // The linked patient database hands its exams over with the show button.
    if (rahmen_ && datenbank_ && !rahmen_->LinkDatenbankName().empty() &&
        rahmen_->LinkDatenbankName() == datenbank_->Datenbankpfad) {
        // This has to come after TexteSetzen, which has just given the button its usual caption
        // and would overwrite this one.
        String_class text = Text(kTextLinkAnzeigen);
        text.ToUpper(0);
        anzeigen_->setText(WindowText(text));
    }
    // The list's background tells the kinds of database apart: dark cyan for the program's
    // own, green for an Octopus 101 file, the system colour for any other.
    if (dynamic_cast<VelmorinDatenbank_klasse*>(datenbank_))
        liste_->HintergrundFarbeSetzen(FarbeNachRGB(kFarbeProdukt));
    else if (dynamic_cast<Octo101Datenbank_klasse*>(datenbank_))
        liste_->HintergrundFarbeSetzen(FarbeNachRGB(kFarbeOcto101));
    const int ergebnis =
        liste_->Initialisieren(this, leiste_, zeilenHook, pufferLaden, selektieren, auswahlLaden);
    // The tab stops are read from the list, so the heads can be aligned only after the list was
    // initialised.
    KoepfeAusrichten();
    // The foot buttons can hold the focus, so their keys are passed on and the list can still be
    // scrolled from them.
    for (Button_class* knopf : {anzeigen_, suchen_, hilfe_})
        knopf->SetKeyHandler(HandlerLink_class(liste_, &TestlisteListe_klasse::TasteWeiterleiten));
    anzeigen_->SetClickHandler(HandlerLink_class(this, &TestlisteFenster_klasse::AnzeigenKnopfHandler));
    suchen_->SetClickHandler(HandlerLink_class(this, &TestlisteFenster_klasse::SuchenKnopfHandler));
    hilfe_->SetClickHandler(HandlerLink_class(this, &TestlisteFenster_klasse::HilfeKnopfHandler));
    auswahlLaden_ = auswahlLaden;
    TitelAktualisieren();
    MenuAktualisieren();
    SpaltenKoepfeAktualisieren();
    StatusAnzeigen(nullptr);
    return ergebnis;
}

// Places each head over its column. With tab stops 4, 60 and 160 the left margin becomes 4 and the
// first two buttons 56 and 100 pixels wide; the sixth button has no fixed width and takes the rest
// of the row.
void TestlisteFenster_klasse::KoepfeAusrichten()
{
    const int links = liste_->TabulatorStop(0);
    // The stops must rise strictly. Before they are computed they are all 0, and the heads then
    // keep their natural widths instead of being fixed at 0.
    for (int i = 0; i < 5; ++i)
        if (liste_->TabulatorStop(i + 1) <= liste_->TabulatorStop(i))
            return;
    kopf_->setContentsMargins(links, 0, 0, 0);
    for (int i = 0; i < 5; ++i)
        knoepfe_[i]->setFixedWidth(liste_->TabulatorStop(i + 1) - liste_->TabulatorStop(i));
    kopf_->setStretchFactor(knoepfe_[5], 1);
}

// Rebuilds the list first, since the heads, menu and counts below are read from it. A negative
// code of the rebuild is returned unchanged; any other result, such as a number of pages, becomes
// 0.
int TestlisteFenster_klasse::Aktualisieren()
{
    const int ergebnis = liste_->Aufbauen();
    KoepfeAusrichten();
    TitelAktualisieren();
    MenuAktualisieren();
    SpaltenKoepfeAktualisieren();
    StatusAnzeigen(nullptr);
    return ergebnis < 0 ? ergebnis : 0;
}

void TestlisteFenster_klasse::NachVorneHolen()
{
    if (rahmen_) {
        rahmen_->NachVorneHolen();
        return;
    }
    raise();
    activateWindow();
}

int TestlisteFenster_klasse::IstAktiv()
{
    // Inside a frame the window is not a top-level window of its own, so the flag set by Aktiviert
    // answers; a free window asks Qt.
    if (rahmen_)
        return aktiv_;
    return isActiveWindow() ? 1 : 0;
}

TestlisteListbox_klasse* TestlisteFenster_klasse::Listbox()
{
    return liste_;
}

void TestlisteFenster_klasse::SelektionPufferEntleeren()
{
    liste_->SelektionPufferEntleeren();
}

void TestlisteFenster_klasse::ZeileSichtbarMachen(int zeile)
{
    liste_->ZeileSichtbarMachen(zeile);
}

void TestlisteFenster_klasse::ZeileAuswaehlen(int zeile)
{
    // The toggle runs first, as an argument, and its result tells Selektieren whether to add the
    // line. The 0 leaves the current selection in place.
    liste_->Selektieren(zeile, 0, liste_->ZeileUmschalten(zeile));
}

void TestlisteFenster_klasse::SofortNeuZeichnen()
{
    liste_->repaint();
}

void TestlisteFenster_klasse::StatusAktualisieren()
{
    MenuAktualisieren();
    SpaltenKoepfeAktualisieren();
    StatusAnzeigen(&liste_->Auswahl());
}

// With a count of 3 the text starts with "3  "; a count of 0 or less shows the text alone. The
// notice object is made at the first import and used again, so a later import replaces the text.
void TestlisteFenster_klasse::ImportMeldungZeigen(int anzahl, int flag)
{
    String_class text;
    if (anzahl > 0)
        text = String_class(anzahl) + "  ";
    text += Text(flag ? kTextImportKurz : kTextImport);
    Application_class* app = Application_class::Instance();
    QWidget* hauptfenster = app ? app->MainWindow() : nullptr;
    if (!importMeldung_)
        importMeldung_ = std::make_unique<MessageBox_class>(hauptfenster, 0);
    importMeldung_->SetText(text);
    importMeldung_->PositionOverWindow(hauptfenster);
    importMeldung_->Show(3);
}

void TestlisteFenster_klasse::Aktiviert()
{
    // Must be set before the refresh, because MenuAktualisieren returns at once while the flag is
    // 0.
    aktiv_ = 1;
    MenuAktualisieren();
    SpaltenKoepfeAktualisieren();
    update();
}

bool TestlisteFenster_klasse::event(QEvent* ereignis)
{
    // The guard lives as long as the handling of the event. It is the same kind of object that
    // ErstesAnzeigen asks whether the window still exists, so it has to be declared before the
    // base class runs the handlers.
    const WindowCall_class aufruf(this);
    return QWidget::event(ereignis);
}

void TestlisteFenster_klasse::paintEvent(QPaintEvent* ereignis)
{
    QWidget::paintEvent(ereignis);
    // A paint without a database does not use up the one chance; the notices wait for the first
    // paint that has one.
    if (angezeigt_ || !datenbank_)
        return;
    // Set before the timer starts, so that further paints in the meantime do not queue the notices
    // twice. The timer has the window as its context and does not fire once the window is
    // destroyed.
    angezeigt_ = 1;
    // The notices are modal: they come after the paint.
    QTimer::singleShot(0, this, [this] { ErstesAnzeigen(); });
}

// Explains a write-protected database once, after the first paint. Nothing is shown in raw-data
// mode or when no receiver port has a device.
void TestlisteFenster_klasse::ErstesAnzeigen()
{
    if (!datenbank_ || !datenbank_->IstSchreibgeschuetzt())
        return;
    const Laufmodi& modi = Laufmodi::Programm();
    if (modi.Rohdaten || !EmpfaengerKonfiguriert())
        return;
    // The practice software's own database is protected on purpose.
    if (!modi.LinkName.empty() && datenbank_->Linkmodus == 0)
        return;
    // The notices wait in loops of their own: a call of this window, closed meanwhile.
    const WindowCall_class aufruf(this);
    if (modi.NurLesen)
        MessageDialog_class::InformationTimed(4247, "", 10, 1, 0, "");
    // The first notice runs an event loop in which the window can be closed. No member may be
    // touched before this check.
    if (!aufruf.Besteht())
        return;
    // Why it is write-protected: the computer whose program writes it, where another does. Where
    // this account may not write it, that stands (no program of this account ever writes it), and
    // goes once it is written here.
    if (auto* produkt = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank_)) {
        if (produkt->KontoVerwehrt())
            datenbank_->SchreibschutzMelden(0);
        else
            MessageDialog_class::InformationTimed(32005, datenbank_->SchreibschutzGrund(), 10, 1, 0, "");
    }
}

// Builds the title from link name, patient id and path: "Link (ID 12) - path", or just the path
// when both link fields are empty. Write protection puts its text in brackets in front. The
// copy-only icon takes precedence over the write-protection icon.
void TestlisteFenster_klasse::TitelAktualisieren()
{
    if (!datenbank_)
        return;
    String_class titel = datenbank_->LinkName;
    if (!datenbank_->LinkPatientenID.empty())
        titel = titel + " (ID " + datenbank_->LinkPatientenID + ")";
    if (!titel.empty())
        titel += " - ";
    titel += datenbank_->Datenbankpfad;
    const int geschuetzt = datenbank_->IstSchreibgeschuetzt();
    if (geschuetzt)
        titel = "[" + Text(kTitelSchreibschutz) + "]   " + titel;
    if (rahmen_)
        rahmen_->TitelUndIconSetzen(titel, iconNurKopieren_ ? iconNurKopieren_
                                           : geschuetzt     ? kIconSchreibgeschuetzt
                                                            : kIconDatenbank);
    else
        setWindowTitle(WindowText(titel));
}

void TestlisteFenster_klasse::NurKopierenZeigen(int iconId)
{
    anzeigen_->hide();
    suchen_->hide();
    // Kept in a member, so that later title updates do not bring the ordinary icon back.
    iconNurKopieren_ = iconId;
    TitelAktualisieren();
}

// Reads the number at the start of the current line's text; strtol stops at the first character
// that does not fit, so "17" followed by a tab gives 17. Text without a leading number gives 0,
// which the callers' test for >= 0 accepts.
int TestlisteFenster_klasse::AktuelleZahl()
{
    int zeile = -1;
    const String_class text = liste_->AktuellerEintrag(zeile);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Derives the state of every handled command anew from run mode, database and selection, so it can
// be called at any time and in any number. It must run again whenever one of these changes.
void TestlisteFenster_klasse::MenuAktualisieren()
{
    QMenu* menu = rahmen_ ? rahmen_->AktuellesMenu() : nullptr;
    // A menu exists only with a frame, so past this line `rahmen_` is used without a further
    // check.
    if (!menu || !aktiv_ || !datenbank_)
        return;
    const Laufmodi& modi = Laufmodi::Programm();
    const bool nurLesen = modi.NurLesen != 0;
    const bool link = !modi.LinkName.empty();
    const bool produkt = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank_) != nullptr;
    const bool beschreibbar = !nurLesen && !datenbank_->IstSchreibgeschuetzt();
    auto verfuegbar = [this](int id) { return datenbank_->BefehlVerfuegbar(id) != 0; };
    const bool aktuell = AktuelleZahl() >= 0;
    const int eintraege = datenbank_->Status.Eintraege;
    const int gewaehlt = liste_->Auswahl().GetCount();
    const bool patient = aktuell && eintraege > 0 && verfuegbar(32830);
    // One condition for two commands, 57635 and 32827: they need a selection, the program's own
    // database and the right to write.
    const bool ausschneiden = gewaehlt > 0 && produkt && beschreibbar && aktuell && verfuegbar(57635);
    const bool einfuegen = rahmen_->ZwischenablageHatUntersuchungen() && beschreibbar;
    const bool pflege = produkt && beschreibbar;

    Freigeben(menu, 57601, true);
    Freigeben(menu, 57600, !nurLesen);
    Freigeben(menu, 57604, !nurLesen);
    Freigeben(menu, 57607, false);
    Freigeben(menu, 40022, true);
    Freigeben(menu, 40035, !link);
    Freigeben(menu, 40020, link && !nurLesen);
    Freigeben(menu, 32831, aktuell && eintraege > 0);
    for (int id : {32830, 32829})
        Freigeben(menu, id, patient);
    for (int id : {32838, 32852})
        Freigeben(menu, id, patient && produkt);
    Freigeben(menu, 57634, gewaehlt > 0 && !nurLesen);
    Freigeben(menu, 57635, ausschneiden);
    Freigeben(menu, 32827, ausschneiden);
    Freigeben(menu, 57637, einfuegen);
    const bool sortieren = verfuegbar(32813) && beschreibbar;
    for (int id = 32813; id <= 32817; ++id)
        Freigeben(menu, id, sortieren);
    if (sortieren) {
        int marke = 0;
        // Translates the database's sort code to the menu id of that order. Codes 1 and 2 are the
        // two directions of one column but have separate menu items. An unknown code leaves
        // `marke` at 0 and so no item marked.
        switch (datenbank_->Sortierung) {
            case 0:
                marke = 32813;
                break;
            case 5:
                marke = 32814;
                break;
            case 1:
                marke = 32815;
                break;
            case 2:
                marke = 32816;
                break;
            case 6:
                marke = 32817;
                break;
            default:
                break;
        }
        Markieren(menu, 32813, 32817, marke);
    }
    Freigeben(menu, 32818, pflege);
    Freigeben(menu, 32819, pflege);
    Freigeben(menu, 32821, pflege && eintraege > 0);
}

void TestlisteFenster_klasse::MenuUndKoepfeAktualisieren()
{
    MenuAktualisieren();
    SpaltenKoepfeAktualisieren();
}

void TestlisteFenster_klasse::SpaltenKoepfeAktualisieren()
{
    if (!datenbank_)
        return;
    if (rahmen_) {
        const Laufmodi& modi = Laufmodi::Programm();
        const bool nurLesen = modi.NurLesen != 0;
        const int gewaehlt = liste_->Auswahl().GetCount();
        rahmen_->ToolbarZustandAktualisieren();
        for (int id : {57634, 57635})
            rahmen_->ToolbarKnopfSetzen(id, gewaehlt >= 1 && !nurLesen && datenbank_->BefehlVerfuegbar(id));
        // All three are greyed first, then two are enabled again if an exam is available; 32837
        // stays grey in either case.
        for (int id : {32835, 32836, 32837})
            rahmen_->ToolbarKnopfSetzen(id, 0);
        const bool patient =
            AktuelleZahl() >= 0 && datenbank_->Status.Eintraege >= 1 && datenbank_->BefehlVerfuegbar(32830);
        if (patient)
            for (int id : {32835, 32836})
                rahmen_->ToolbarKnopfSetzen(id, 1);
        rahmen_->ToolbarKnopfSetzen(57637, rahmen_->ZwischenablageHatUntersuchungen() && !nurLesen &&
                                               !datenbank_->IstSchreibgeschuetzt());
    }
    // The plain captions are set again on each call, which removes the mark of the previous sort
    // order before the new one is written.
    String_class texte[6];
    for (int i = 0; i < 6; ++i)
        if (kKopfTexte[i])
            texte[i] = Text(kKopfTexte[i]);
    texte[5] = "  " + texte[5];
    for (int i = 0; i < 6; ++i)
        if (!texte[i].empty())
            knoepfe_[i]->setText(WindowText(texte[i]));
    if (!datenbank_->BefehlVerfuegbar(32813))
        return;
    // Turns "Name" into "NAME >>>", or into "<<< NAME" for the opposite direction. It may be used
    // only for columns that have a caption text: 0, 1, 3 and 5.
    auto markieren = [&](int index, bool davor) {
        String_class text = texte[index];
        text.ToUpper(0);
        knoepfe_[index]->setText(WindowText(davor ? "<<< " + text : text + " >>>"));
    };
    switch (datenbank_->Sortierung) {
        case 0:
            markieren(0, false);
            break;
        case 5:
            markieren(1, false);
            break;
        case 1:
            markieren(3, false);
            break;
        case 2:
            markieren(3, true);
            break;
        case 6:
            markieren(5, false);
            break;
        default:
            break;
    }
}

// Shows the counts and at most one notice. A null `auswahl` is displayed as 0 selected lines. A
// line error comes before the compress notice and also opens its help topic.
void TestlisteFenster_klasse::StatusAnzeigen(Table_class* auswahl)
{
    const ZeilenInfo& info = liste_->ZeilenInfo();
    // The entries of a database that cannot be read now are not known: no count is shown.
    const bool unlesbar = datenbank_ && datenbank_->JetztUnlesbar();
    const String_class eintraege =
        unlesbar ? String_class("?") : String_class(static_cast<unsigned int>(std::max(info.Anzahl, 0)));
    String_class gewaehlt(static_cast<unsigned int>(auswahl ? auswahl->GetCount() : 0));
    // Pads on the left to the width of the total: with 120 entries a selection of 7 is shown as "
    // 7".
    while (gewaehlt.size() < eintraege.size())
        gewaehlt.insert(gewaehlt.begin(), ' ');
    anzahl_->setText(WindowText(eintraege));
    gewaehlt_->setText(WindowText(gewaehlt));
    auto zeigen = [this](const String_class& text) {
        hinweis_->setText(WindowText(text));
        hinweisGezeigt_ = 1;
    };
    hinweisGezeigt_ = 0;
    if (Zeilenfehler) {
        zeigen(Text(kHinweisTexte[0]));
        if (HilfeSystem_klasse* hilfe = Hilfe())
            hilfe->HilfeAnzeigen("IDX_", 56, 0);
    } else if (datenbank_) {
        // What a compress would remove, of all exam records: the records that hold an exam no
        // entry lists are no reserve (Repair lists them again). Counted only once the unlisted
        // records pass the bar at all.
        const int records =
            std::max(datenbank_->Status.Reserve, 0) + std::max(datenbank_->Status.Eintraege, 0);
        // More than 20 records and more than 5 percent are both required: 21 of 400 is 5.25
        // percent and passes, 50 of 1000 is exactly 5 and does not. Because the count is tested
        // first, `records` is at least 21 when the listed reserve reaches the division.
        const auto ueberSchwelle = [records](int reserve) {
            return reserve > 20 && reserve * 100.0 / records > 5.0;
        };
        int reserve = std::max(datenbank_->Status.Reserve, 0);
        // The cheap stored figure is tested first and the exact one is fetched only if needed,
        // then tested again, as it may be lower. Debug mode skips the bar both times and shows the
        // notice for any number.
        if (ueberSchwelle(reserve) || System_klasse::DebugModus())
            reserve = datenbank_->KomprimierbarAnzahl();
        if (ueberSchwelle(reserve) || System_klasse::DebugModus()) {
            String_class text = Text(kHinweisTexte[1]);
            text.Replace("%1", String_class(reserve), 1, 0);
            zeigen(text);
        }
    }
    // The notice becomes visible or hidden here; the code above merely sets its text and flag.
    LayoutAnpassen();
}

// Example: a width of 600 leaves 592 after the margins and 292 after three buttons of 100. A count
// box of 200 fits and leaves 92. The notice needs its 32 pixel icon plus twelve average
// characters, 116 at 7 pixels each, and stays hidden. A box that does not fit is not deducted, so
// the notice may still appear without it.
void TestlisteFenster_klasse::LayoutAnpassen()
{
    // Room for the three buttons first, then the count box, then the notice.
    int frei = width() - 8;
    for (Button_class* knopf : {anzeigen_, suchen_, hilfe_})
        frei -= knopf->sizeHint().width();
    const bool gruppe = frei >= gruppe_->sizeHint().width();
    if (gruppe)
        frei -= gruppe_->sizeHint().width();
    gruppe_->setVisible(gruppe);
    const int hinweisBreite = hinweisBild_->width() + hinweis_->fontMetrics().averageCharWidth() * 12;
    const bool hinweis = hinweisGezeigt_ && frei >= hinweisBreite;
    hinweis_->setVisible(hinweis);
    hinweisBild_->setVisible(hinweis);
}

void TestlisteFenster_klasse::resizeEvent(QResizeEvent* ereignis)
{
    QWidget::resizeEvent(ereignis);
    LayoutAnpassen();
}

void TestlisteFenster_klasse::mousePressEvent(QMouseEvent* ereignis)
{
    if (ereignis->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(ereignis);
}

void TestlisteFenster_klasse::mouseDoubleClickEvent(QMouseEvent* ereignis)
{
    if (ereignis->button() == Qt::LeftButton)
        MenuUndKoepfeAktualisieren();
    QWidget::mouseDoubleClickEvent(ereignis);
}

void TestlisteFenster_klasse::mouseReleaseEvent(QMouseEvent* ereignis)
{
    if (ereignis->button() == Qt::RightButton)
        MenuUndKoepfeAktualisieren();
    QWidget::mouseReleaseEvent(ereignis);
}

void TestlisteFenster_klasse::TasteVerarbeiten(int taste)
{
    if (!datenbank_)
        return;
    // The jump to a name needs the list in name order.
    if (dynamic_cast<VelmorinDatenbank_klasse*>(datenbank_) && datenbank_->Sortierung == 0) {
        const String_class zeichen(std::string(1, static_cast<char>(taste)));
        datenbank_->Suchen(&zeichen, 1, 0, 0);
    }
    MenuUndKoepfeAktualisieren();
}

// Sorts by the column of the clicked head. A write-protected database is not sorted: the program's
// own reports its protection, any other shows the copy-only text. Ids without a case sort nothing
// but still move the focus and refresh the heads.
void TestlisteFenster_klasse::SortButtonHandler(int id)
{
    if (!datenbank_)
        return;
    if (datenbank_->IstSchreibgeschuetzt()) {
        if (dynamic_cast<VelmorinDatenbank_klasse*>(datenbank_))
            datenbank_->SchreibschutzMelden(0);
        else
            MessageDialog_class::Information(0, kNurKopieren, 0, "", 0, 0);
        return;
    }
    int ergebnis = 0;
    switch (id) {
        case 4021:
            ergebnis = datenbank_->Sortieren(0);
            break;
        case 4022:
            ergebnis = datenbank_->Sortieren(5);
            break;
        case 4024:
            // A second click on this column reverses it: order 1 becomes 2, and any other order,
            // including 2, becomes 1.
            datenbank_->Sortieren(datenbank_->Sortierung == 1 ? 2 : 1);
            break;
        case 4026:
            datenbank_->Sortieren(6);
            break;
        default:
            break;
    }
    if (ergebnis != 0)
        MessageDialog_class::Warning(55061, "", 0, "", 0, 0);
    // The heads take no focus themselves. On the show button the paging and arrow keys still reach
    // the list through the key handler set in RueckrufeSetzen.
    anzeigen_->setFocus();
    MenuUndKoepfeAktualisieren();
}

// Shows the selected exams: it requires a current line, lets the list complete the selection,
// loads it through the database's callback and sends the event only if that returned 0. In the
// linked list it loads nothing and only sends the hand-over event once the question is confirmed.
int TestlisteFenster_klasse::AnzeigenKnopfHandler(void* knopf)
{
    if (!datenbank_)
        return 0;
    // The practice software's test list hands its selection over after a question.
    if (rahmen_ && rahmen_->IstLinkTestliste()) {
        const String_class frage = String_class(liste_->Auswahl().GetCount()) + "  " + Text(kTextLinkFrage);
        if (MessageDialog_class::Question(0, frage, 0, 0, 0, "") == 6)
            Ereignis(-1020);
        return 0;
    }
    int zeile = -1;
    liste_->AktuellerEintrag(zeile);
    if (zeile < 0) {
        platform::MessageBeep(platform::kBeepOk);
        return 0;
    }
    Warten warten;
    // -1 is the ordinary start value for the line selector. With Ctrl and Alt held in debug mode
    // the current line is passed instead; outside debug mode a warning appears and the ordinary
    // value stays.
    int start = -1;
    if (anzeigen_->Modifiers.Ctrl && anzeigen_->Modifiers.Alt) {
        if (System_klasse::DebugModus())
            start = zeile;
        else
            MessageDialog_class::Warning(590, "", 0, "", 0, 0);
    }
    liste_->ZeileAuswaehlen(start);
    // Checked after the selector ran, because it can change the selection. An empty result gives a
    // beep and no load.
    if (liste_->Auswahl().GetCount() > 0) {
        // A selection the database refused to load (it read its list again) is not shown.
        if (auswahlLaden_.Call(knopf) == 0)
            Ereignis(-1011);
    } else {
        platform::MessageBeep(platform::kBeepOk);
    }
    return 0;
}

int TestlisteFenster_klasse::SuchenKnopfHandler(void*)
{
    if (datenbank_)
        datenbank_->Suchen(nullptr, 0, 1, 0);
    return 0;
}

int TestlisteFenster_klasse::HilfeKnopfHandler(void*)
{
    HilfeSystem_klasse* hilfe = Hilfe();
    if (!hilfe || !datenbank_)
        return 0;
    String_class pfad = datenbank_->Datenbankpfad;
    // The path is compared in capitals, so "Reserve" in any spelling of case matches, in a folder
    // name as well as in the file name.
    pfad.ToUpper(0);
    if (pfad.find("RESERVE") != std::string::npos)
        hilfe->HilfeAnzeigen("ID_", 40020, 0);
    else
        hilfe->HilfeAnzeigen("IDD_", 150, 0);
    return 0;
}

// Needs a frame whose own menu is the current one; otherwise error -3 is reported and no menu
// opens. The window passes itself as the owner of the menu.
void TestlisteFenster_klasse::KontextmenuZeigen(const QPoint& bildschirm)
{
    if (!rahmen_ || !rahmen_->AktuellesMenu()) {
        Velmorin_klasse::FehlerMelden(-3, "MausKlick", "TstLiBox", 1557);
        return;
    }
    rahmen_->KontextmenuZeigen(this, bildschirm);
}
