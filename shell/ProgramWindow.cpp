/*
 * Carries the main window from start to close: the constructor restores the saved placement and
 * fills the tool bar, and VorSchliessen writes the placement back. In between, title, menu items
 * and button states are derived from the shared state, the run modes, the shell hooks and the
 * active window. BedienungAktualisieren refreshes the menu, then the tool bar, whose refresh also
 * recomposes the title and the receiver buttons. No button state is remembered here: a refresh
 * sets its buttons anew, and a later rule overrides an earlier one, so the order of the rules
 * matters. The hooks may be null until the application sets them, and the methods that use them
 * check for that.
 */
#include "shell/ProgramWindow.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

#include "core/Options.h"
#include "core/StringClass.h"
#include "database/Database.h"
#include "database/RunModes.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "platform/ByteOrder.h"
#include "platform/LocalMessages.h"
#include "platform/Registry.h"
#include "shell/ActiveWindow.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/ReceiverAccess.h"
#include "shell/ShellHooks.h"
#include "ui/Application.h"
#include "ui/FormTexts.h"
#include "ui/HelpSystem.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageCapture.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/WindowSupport.h"
#include "ui/WindowUtilities.h"

extern int32_t ProgrammSprache;

namespace {
constexpr const char* kPlacementKey = "Software\\Velmorin\\Torvale Shell\\MainFrame";
constexpr const char* kPlacementValue = "WP";
constexpr int kEndQuestionText = 537;
constexpr int kViewingModeText = 40262;  // the title's mark of a program that only views
// Kept outside the class because the static ErsterShowBefehl reads it without a window; the
// constructor resets it before looking for a saved placement.
int g_firstShow = 1;

// The tool-bar buttons and their commands, in the order of their pictures in the tool-bar
// bitmap of the language bundle (16 x 15 each, side by side; light grey is see-through).
constexpr int kButtons[] = {57600, 57601, 57604, 57607, 57616, 57635, 57634, 57637, 32829, 40011,  // text ids
                            40020, 40022, 32833, 32834, 32835, 32836, 32837, 40111, 40112, 40113,  // text ids
                            40114, 40115, 40116, 40117, 40120, 40122, 40123, 4241};                // text ids
constexpr int kToolbarBitmap = 128;
constexpr int kPerimeterStartPort = 7;
// This and the grey value are whole states for SetButtonState; the rules below give a button one
// or the other, never both combined.
constexpr int kEnabled = 4;
constexpr int kGreyed = 16;
}  // namespace

ProgrammZustand& Zustand()
{
    // Built on first use and shared by reference, so a change made by one caller is seen by the
    // others at their next refresh.
    static ProgrammZustand state;
    return state;
}

std::string FensterPlatzierung::Bytes() const
{
    std::string bytes(44, '\0');
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    // The order is the record's layout and must match the offsets in AusBytes: links is the eighth
    // entry, index 7, so it is written at 7 * 4 = 28, where AusBytes reads it. Eleven fields of 4
    // bytes fill the 44 exactly.
    const int32_t fields[] = {static_cast<int32_t>(laenge),
                              static_cast<int32_t>(flags),
                              static_cast<int32_t>(showCmd),
                              minX,
                              minY,
                              maxX,
                              maxY,
                              links,
                              oben,
                              rechts,
                              unten};
    for (int i = 0; i < 11; ++i)
        platform::SchreibI32(b, i * 4, fields[i]);
    return bytes;
}

bool FensterPlatzierung::AusBytes(const std::string& bytes, FensterPlatzierung& p)
{
    // The length is tested before the first read, so a value of another size is not read past its
    // end and leaves p as it was. The contents are not judged here; the constructor tests the
    // rectangle itself.
    if (bytes.size() != 44)
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    p.laenge = platform::LiesU32(b, 0);
    p.flags = platform::LiesU32(b, 4);
    p.showCmd = platform::LiesU32(b, 8);
    p.minX = platform::LiesI32(b, 12);
    p.minY = platform::LiesI32(b, 16);
    p.maxX = platform::LiesI32(b, 20);
    p.maxY = platform::LiesI32(b, 24);
    p.links = platform::LiesI32(b, 28);
    p.oben = platform::LiesI32(b, 32);
    p.rechts = platform::LiesI32(b, 36);
    p.unten = platform::LiesI32(b, 40);
    return true;
}

ProgrammFenster_klasse::ProgrammFenster_klasse() : CommonWindow_class(this)
{
    const std::vector<QIcon> bilder = BundleToolBarPictures(kToolbarBitmap);
    std::size_t index = 0;
    for (int id : kButtons) {
        // Pictures are matched to buttons by position alone, so a new id must stand where its
        // picture stands in the bitmap. With too few pictures the remaining buttons are still
        // added, with empty icons.
        Werkzeugleiste()->AddButton(id, index < bilder.size() ? bilder[index] : QIcon());
        ++index;
    }
    // A button's command runs on the next turn of the event loop, as a command of the menu bar
    // does: it may close the window whose menu object carries it out.
    connect(Werkzeugleiste(), &QToolBar::actionTriggered, this, [this](QAction* action) {
        // An action that carries no command id yields 0 and is ignored.
        if (const int id = action->data().toInt())
            QMetaObject::invokeMethod(
                this, [this, id] { Befehl(id); }, Qt::QueuedConnection);
    });
    // The background's "no open database" depends on the open windows: a window opening or
    // closing repaints all of it, so that no piece of the text stays beside a window.
    connect(Client(), &QMdiArea::subWindowActivated, this, [this] { Client()->viewport()->update(); });
    // The saved placement gives the normal position and size; the start-up shows the window.
    g_firstShow = 1;
    platform::RegistryValue value;
    FensterPlatzierung placement;
    // Without a readable value of the right length the window keeps its default geometry and the
    // show command stays 1.
    if (platform::Registry::ReadValue(platform::RegistryHive::CurrentUser, kPlacementKey, kPlacementValue,
                                      value) &&
        FensterPlatzierung::AusBytes(value.data, placement)) {
        // 2 is the minimised state, which would start the program out of sight; 3, maximised, is
        // kept.
        g_firstShow = placement.showCmd == 2 ? 1 : static_cast<int>(placement.showCmd);
        // An empty or inverted rectangle is ignored. Right and bottom lie just outside the window,
        // so links 100 and rechts 1300 give a width of 1200.
        if (placement.rechts > placement.links && placement.unten > placement.oben)
            setGeometry(placement.links, placement.oben, placement.rechts - placement.links,
                        placement.unten - placement.oben);
    }
    // Starting from zero makes the first PositionGeaendert report a change as soon as the client
    // area exceeds 20 pixels in either direction.
    lastUsable_ = QSize(0, 0);
}

ProgrammFenster_klasse::~ProgrammFenster_klasse() = default;

ProgrammFenster_klasse* ProgrammFenster_klasse::Hauptfenster()
{
    Application_class* app = Application_class::Instance();
    // The cast gives null for a main window of another kind as well as for none, so callers need
    // one test only.
    return app ? dynamic_cast<ProgrammFenster_klasse*>(app->MainWindow()) : nullptr;
}

void ProgrammFenster_klasse::TasteSetzen(int id, int zustand)
{
    if (ProgrammFenster_klasse* fenster = Hauptfenster())
        if (ToolBar_class* leiste = fenster->Toolbar())
            leiste->SetButtonState(id, zustand);
}

void ProgrammFenster_klasse::AnsichtsmodusSetzen(int an)
{
    // Both flags must change together, since window and databases each read their own. Title and
    // buttons follow only at the next refresh.
    Zustand().NurLesenModus = an ? 1 : 0;
    Laufmodi::Programm().NurLesen = an ? 1 : 0;
}

int ProgrammFenster_klasse::ErsterShowBefehl()
{
    return g_firstShow;
}

const char* ProgrammFenster_klasse::PlatzierungsSchluessel()
{
    return kPlacementKey;
}

const char* ProgrammFenster_klasse::KeineDatenbankText()
{
    // 1031 is the Windows language id of German (Germany); any other language gets the English
    // text. The drawing code converts the result as Latin-1.
    return ProgrammSprache == 1031 ? "KEINE DATENBANK OFFEN" : "NO OPEN DATABASE";
}

void ProgrammFenster_klasse::ToolbarInitialisieren()
{
    TitelAktualisieren();
    Werkzeugleiste()->SetClickHandler(HandlerLink_class(this, &ProgrammFenster_klasse::ToolbarKlick));
    // Tool tips and fly-by texts: the language text of each command, "prompt\ntip".
    for (int id : kButtons) {
        String_class text;
        text.LoadText(id);
        // A text "Opens a file\nOpen" gives the status line "Opens a file" and the tool tip
        // "Open"; a text without a line break serves as both.
        const std::size_t umbruch = text.find('\n');
        const String_class tipp =
            umbruch == std::string::npos ? text : String_class(text.substr(umbruch + 1));
        const String_class hinweis =
            umbruch == std::string::npos ? text : String_class(text.substr(0, umbruch));
        Werkzeugleiste()->SetButtonInfo(id, tipp.c_str());
        for (QAction* action : Werkzeugleiste()->actions())
            if (action->data().toInt() == id)
                action->setStatusTip(WindowText(hinweis));
    }
    // These start grey. ToolbarZustandAktualisieren later decides about 57607, 57635, 57634 and
    // 57637, but it does not touch 32833, 32834 and 40123, which need a SetButtonState call of
    // their own.
    for (int id : {57607, 57635, 57634, 57637, 32833, 32834, 40123})
        Werkzeugleiste()->SetButtonState(id, kGreyed);
}

void ProgrammFenster_klasse::MenueZustandAktualisieren()
{
    Menu_klasse* menu = StandardMenu();
    if (!Application_class::Instance() || !menu || !menu->Handle())
        return;
    const QList<QAction*> top = menu->Handle()->actions();
    for (QAction* entry : top) {
        if (!entry->menu())
            continue;
        // Only the direct entries of each top-level menu are visited; an item inside a nested
        // submenu is not reached.
        const QList<QAction*> items = entry->menu()->actions();
        for (QAction* item : items) {
            const int id = Menu_class::ActionId(item);
            // Of the three only 57600 depends on the viewing mode; the other two are enabled on
            // each pass.
            if (id == 57600 || id == 57601 || id == 57607)
                item->setEnabled(!(id == 57600 && Zustand().NurLesenModus));
        }
    }
}

void ProgrammFenster_klasse::BedienungAktualisieren()
{
    MenueZustandAktualisieren();
    ToolbarZustandAktualisieren();
}

void ProgrammFenster_klasse::UpdateToolbar()
{
    ShellHooks_class* hooks = ShellHooks();
    EmpfaengerZugang_class* empfaenger = hooks ? hooks->EmpfaengerDienste() : nullptr;
    // Without a receiver manager the port and agent buttons keep the state they had.
    if (!empfaenger)
        return;
    // Eight slots let the port number be the index; slot 0 stands for no port.
    int belegt[8] = {};
    empfaenger->PortsBelegt(belegt);
    // Port 1 is button 40111 and port 6 is 40116. Port 7 is left out because its button, 40122,
    // depends on the stored configuration and is set by ToolbarZustandAktualisieren.
    for (int port = 1; port <= 6; ++port)
        Werkzeugleiste()->SetButtonState(40110 + port, belegt[port] ? kEnabled : kGreyed);
    Werkzeugleiste()->SetButtonState(40117, empfaenger->AgentAktiv() ? kEnabled : kGreyed);
}

void ProgrammFenster_klasse::ToolbarZustandAktualisieren()
{
    if (!Application_class::Instance() || !ShellHooks())
        return;
    ToolBar_class* bar = Werkzeugleiste();
    auto set = [bar](std::initializer_list<int> ids, int state) {
        for (int id : ids)
            bar->SetButtonState(id, state);
    };
    UpdateToolbar();
    ShellHooks_class* hooks = ShellHooks();
    // The active window is determined once, so that all the rules below judge the same window.
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    const bool T = aktiv.TestlisteVorne();
    const bool D = aktiv.container != nullptr;
    Datenbank_klasse* B = aktiv.datenbank;
    const bool P = aktiv.produkt != nullptr;
    const bool link = hooks->LinkAktiv() != 0;
    TitelAktualisieren();
    const ProgrammZustand& state = Zustand();
    const String_class zuletzt = hooks->ZuletztGeoeffneteDatei(0, 0);
    const bool recent = !zuletzt.empty();
    bar->SetButtonInfo(cmd::kFileMru1, recent ? zuletzt.c_str() : "---");
    set({40011}, kGreyed);
    set({57600, 57601}, kEnabled);
    set({57604, 40022, 40020}, kGreyed);
    set({57616}, kEnabled);
    if (P && T)
        set({57604, 40022}, kEnabled);
    // A running link overrides the test-list rule above: with a product and the test list in
    // front, 40022 was just enabled and is greyed again here.
    if (link) {
        set({40020}, kEnabled);
        set({57600, 57601, 40022, 57616}, kGreyed);
    }
    if (!recent)
        set({57616}, kGreyed);
    // Must come after the link rule: in viewing mode with a link running, 40020 has just been
    // enabled and has to go grey again.
    if (state.NurLesenModus)
        set({57600, 57604, 40022, 40020}, kGreyed);
    // The last of the file rules, and the strictest: with a default database set it also greys
    // 57601 and 57616, which the viewing mode leaves alone.
    if (!state.Standarddatenbank.empty())
        set({57600, 57601, 57604, 40022, 40020, 57616}, kGreyed);
    set({57635, 57634, 57637, 32829, 40122}, kGreyed);
    if (!Datenbank_klasse::OffeneDatenbanken().empty()) {
        set({57635, 57634, 57637, 32829}, kEnabled);
        if (link)
            set({32829}, kGreyed);
        const Optionen_klasse* options = Laufmodi::Programm().Optionen;
        // Button 40122 therefore needs both an open database and a device configured for port 7;
        // the options may be null, which leaves it grey.
        if (options && options->Daten.ConfiguredDevice(kPerimeterStartPort) != OptionsRecord::kNoDevice)
            set({40122}, kEnabled);
    }
    if (state.NurLesenModus)
        set({57635, 57634, 57637}, kGreyed);
    set({32835, 32836, 32837, 57607}, kGreyed);
    // The first two buttons need entries in the active database; the display rule below enables
    // them whatever the number of entries.
    if (B && B->Status.Eintraege > 0)
        set({32835, 32836}, kEnabled);
    // Placed last so that an active display greys 57635, 57634 and 57637 although an open database
    // enabled them above.
    if (D) {
        set({40011, 57607, 32835, 32836, 32837}, kEnabled);
        set({57635, 57634, 57637}, kGreyed);
    }
    set({40120}, Laufmodi::Programm().LinkName.empty() ? kGreyed : kEnabled);
    set({4241}, state.NurLesenModus ? kEnabled : kGreyed);
}

void ProgrammFenster_klasse::AnzeigeButtonsFreigeben(int flag)
{
    Werkzeugleiste()->SetButtonState(cmd::kDisplaySeriesButton, flag ? kEnabled : kGreyed);
    Werkzeugleiste()->SetButtonState(cmd::kDisplaySwitchButton, flag ? kEnabled : kGreyed);
}

QSize ProgrammFenster_klasse::NutzflaecheErmitteln() const
{
    return Client()->size();
}

QRect ProgrammFenster_klasse::NebenHilfeRechteck(int desktopWidth, int desktopHeight)
{
    constexpr int kMinWidth = 1000;
    constexpr int kMinHeight = 750;
    constexpr int kBottomMargin = 40;
    // On a desktop of 1920 x 1080 the width is 1152 (six tenths) and the height 750, because six
    // tenths would be only 648. The top is then 1080 - 40 - 750 = 290.
    int w = std::max(desktopWidth * 6 / 10, kMinWidth);
    w = std::min(w, desktopWidth - 2);
    int h = std::max(desktopHeight * 6 / 10, kMinHeight);
    const int y = std::max((desktopHeight - kBottomMargin) - h, 0);
    // Recomputed because the top may have been held at 0: on 800 x 600 the wanted 750 does not fit
    // above the margin, so y is 0 and the height shrinks to 560.
    h = (desktopHeight - kBottomMargin) - y;
    return QRect(0, y, w, h);
}

void ProgrammFenster_klasse::NebenHilfeAnordnen()
{
    Rechteck_klasse desktop;
    DesktopRechteck(desktop);
    const QRect place = NebenHilfeRechteck(desktop.Rechts, desktop.Unten);
    // The window leaves the maximised or minimised state first, so that the new geometry applies
    // to a normal window.
    showNormal();
    setGeometry(place);
    show();
    Application_class* app = Application_class::Instance();
    if (HilfeSystem_klasse* help = app ? app->HelpSystem() : nullptr) {
        help->CloseAll();
        const QRect frame = frameGeometry();
        Rechteck_klasse own;
        // The outer frame counts, title bar and borders included, so that the help window does not
        // overlap them. Adding the width avoids QRect::right(), which lies one pixel short of the
        // edge.
        own.Links = frame.left();
        own.Oben = frame.top();
        own.Rechts = frame.left() + frame.width();
        own.Unten = frame.top() + frame.height();
        own.Berechnen();
        help->HilfeFensterVorbereiten(own, 0);
    }
}

int ProgrammFenster_klasse::PositionGeaendert()
{
    const QSize usable = NutzflaecheErmitteln();
    // The comparison is with the size last reported, not last seen, so small steps add up: two
    // widenings by 15 pixels give 0, then 1. Reporting a change also consumes it.
    if (std::abs(usable.width() - lastUsable_.width()) > 20 ||
        std::abs(usable.height() - lastUsable_.height()) > 20) {
        lastUsable_ = usable;
        return 1;
    }
    return 0;
}

void ProgrammFenster_klasse::TitelAktualisieren()
{
    String_class title;
    if (ResourceManager_klasse* resources = ResourceManager_klasse::Instance())
        title = resources->ModulTitelErmitteln(1);
    ShellHooks_class* hooks = ShellHooks();
    // Both are required: a link mode that is set and a link that really runs.
    if (hooks && !Zustand().Linkmodus.empty() && hooks->LinkAktiv()) {
        String_class word;
        word.LoadText(40119);
        title += " *** " + hooks->LinkPatientText() + " - " + word;
    }
    const std::string receivers = hooks ? hooks->EmpfaengerTitel() : std::string();
    // Remembered before the viewing-mode test, so it is kept even when the title leaves the
    // receivers out.
    gezeigteEmpfaenger_ = receivers;
    if (!receivers.empty() && !Zustand().NurLesenModus) {
        String_class word;
        word.LoadText(40100);
        title += " *** " + word + " " + receivers;
    }
    if (Zustand().NurLesenModus) {
        String_class word;
        word.LoadText(kViewingModeText);
        String_class closing(" *** " + (word.empty() ? String_class("ViewingMode") : word));
        closing.ToUpper(0);
        title += closing;
    }
    TitelSetzen(title);
}

void ProgrammFenster_klasse::ClientHintergrundZeichnen(const QRect&)
{
    // The grey is painted even when a database is open; only the notice depends on there being
    // none.
    HintergrundFuellen(0, 0, 0x808080);
    ShellHooks_class* hooks = ShellHooks();
    if (hooks && hooks->DatenbankZuFensterSuchen(nullptr))
        return;
    QPainter* painter = ErasePainter();
    if (!painter)
        return;
    const QSize usable = NutzflaecheErmitteln();
    painter->setPen(QColor(0xF0, 0xF0, 0xD0));
    const QString text = QString::fromLatin1(KeineDatenbankText());
    const int width = painter->fontMetrics().horizontalAdvance(text);
    // drawText takes the baseline, so adding the ascent puts the top of the text on the middle
    // line. In 1000 pixels a text 200 wide starts at 400.
    painter->drawText(usable.width() / 2 - width / 2, usable.height() / 2 + painter->fontMetrics().ascent(),
                      text);
}

void ProgrammFenster_klasse::AbbruchBefehl()
{
    // On a display the command closes that display: a second display gives way to its series,
    // the series goes with its second displays.
    QMdiSubWindow* active = Client()->activeSubWindow();
    auto* container = dynamic_cast<DisplayContainer_klasse*>(active);
    Datenbank_klasse* database = container ? Datenbank_klasse::DatenbankZuFensterSuchen(container) : nullptr;
    auto* displays = database ? dynamic_cast<DisplayManager_klasse*>(database->DisplayManager()) : nullptr;
    // Reached with null when no display is active or its database has no display manager; the
    // command then means the end of the program.
    if (displays) {
        DisplayContainer_klasse* serie = displays->SerieContainer();
        if (container == serie) {
            // The series is not closed here but handed on as an internal event that carries its
            // pointer.
            if (Application_class* app = Application_class::Instance())
                app->InternesEreignisSenden(-1012, reinterpret_cast<intptr_t>(serie));
        } else {
            displays->DisplayVerstecken(container);
            if (serie)
                serie->NachVorneHolen();
        }
        return;
    }
    // Any answer other than 6 leaves the program running.
    if (MessageKleinerDialog_class::Question(kEndQuestionText, "", 0, 0, 0, "") != 6)
        return;
    Application_class* app = Application_class::Instance();
    if (app && app->StartupWindow)
        app->StartupWindow->Deactivate();
    // Queued so that this command returns before the window begins to close.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

int ProgrammFenster_klasse::VorSchliessen()
{
    FensterPlatzierung placement;
    placement.showCmd = isMaximized() ? 3 : (isMinimized() ? 2 : 1);
    // A maximised or minimised window stores its normal rectangle, so that restoring it later
    // gives a usable size; the current geometry serves when Qt knows no normal one.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.links = normal.left();
    placement.oben = normal.top();
    // Left plus width is what the constructor subtracts again, so the size survives saving and
    // loading unchanged.
    placement.rechts = normal.left() + normal.width();
    placement.unten = normal.top() + normal.height();
    platform::RegistryValue value;
    value.type = platform::RegistryType::Binary;
    value.data = placement.Bytes();
    platform::Registry::WriteValue(platform::RegistryHive::CurrentUser, kPlacementKey, kPlacementValue,
                                   value);
    // The result does not depend on whether the placement could be written.
    return 1;
}
