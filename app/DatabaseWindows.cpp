/*
 * Gives each product database a child window with its test list, and carries out the services that
 * find, close and show databases. Oeffnen links frame and database, loads the data and only then
 * places and shows the window. Close works in two stages: a first call asks Qt to close, and a
 * call made while the frame is closing saves marks and releases the data. Services take plain
 * QObject pointers and cast them back through Frame, so null or a foreign object gets a neutral
 * answer or no action.
 */
#include "app/DatabaseWindows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/InterfaceManager.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "database/Clipboard.h"
#include "database/ProductDatabase.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayManager.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "platform/FileSystem.h"
#include "shell/MainFrame.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "ui/DialogHelp.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "ui/WindowSupport.h"

namespace {
// Null when there is no application yet or its main window is of another class; callers must test
// the result.
MainFrame_class* MainFrame()
{
    auto* app = Application_class::Instance();
    return app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
}

DatenbankRahmen_klasse* Frame(QObject* database)
{
    return dynamic_cast<DatenbankRahmen_klasse*>(database);
}
}  // namespace

DatenbankRahmen_klasse::DatenbankRahmen_klasse(std::unique_ptr<Datenbank_klasse> dokument)
    : database_(std::move(dokument)), list_(new TestlisteFenster_klasse())
{
    // setWidget replaces the present widget without deleting it, and afterwards widget() returns
    // the list. The old canvas is therefore fetched first and deleted once it has been replaced.
    QWidget* canvas = widget();
    setWidget(list_);
    delete canvas;
    // F1 in the frame opens the test-list window's help.
    setProperty(DialogHelp_class::kContextHelpProperty, TestlisteFenster_klasse::kHilfeKontextFenster);
}

VelmorinDatenbank_klasse* DatenbankRahmen_klasse::Datenbank() const
{
    // Null when the frame was opened with a document of another class, which the second Oeffnen
    // allows.
    return dynamic_cast<VelmorinDatenbank_klasse*>(database_.get());
}

DatenbankRahmen_klasse::~DatenbankRahmen_klasse()
{
    // The database goes before its test-list window.
    database_.reset();
}

DatenbankRahmen_klasse* DatenbankRahmen_klasse::Oeffnen(const String_class& path)
{
    return Oeffnen(path, std::make_unique<VelmorinDatenbank_klasse>());
}

// Takes over the document and returns the shown frame, or null when the window cannot be created,
// the data cannot be opened or initialised, or the frame is closed meanwhile. The caller never has
// to delete anything after null.
DatenbankRahmen_klasse* DatenbankRahmen_klasse::Oeffnen(const String_class& path,
                                                        std::unique_ptr<Datenbank_klasse> dokument)
{
    auto* frame = new DatenbankRahmen_klasse(std::move(dokument));
    if (!frame->Erzeugen()) {
        delete frame;
        return nullptr;
    }
    Datenbank_klasse& database = *frame->database_;
    // Frame and database must know each other before loading starts: loading may show questions,
    // and a window lookup during that time returns the frame through Rahmen.
    database.Rahmen = frame;
    database.ErsteAnsicht = frame->list_;
    database.TestlisteSetzen(frame->list_);
    database.FensterHinzufuegen(frame);
    frame->list_->RahmenSetzen(frame);
    // Opening is a call of the frame: a close from outside while a question or notice of the
    // opening stands waits for it, and the frame is then given up.
    bool opened = false;
    bool bereit = false;
    bool geschlossen = false;
    {
        const WindowCall_class aufruf(frame);
        opened = path.empty() ? database.OnNewDocument() : database.OnOpenDocument(path);
        // Initialisieren runs only if loading succeeded and the frame was not closed during it.
        bereit = opened && aufruf.Besteht() && database.Initialisieren();
        // Asked again because a close may also have come during Initialisieren, and asked inside
        // the block because aufruf ends with it.
        geschlossen = !aufruf.Besteht();
    }
    // This test comes first: a frame closed from outside is already given up, so neither it nor
    // its database may be touched or deleted here.
    if (geschlossen)
        return nullptr;
    if (!bereit) {
        // Only a database that did open needs closing; one whose loading failed goes straight to
        // deletion.
        if (opened)
            database.Schliessen();
        // Marks the closing work as done, so a Close during deletion does not repeat it.
        frame->closed_ = true;
        delete frame;
        return nullptr;
    }
    // A database opened without a path has its file at Datenbankpfad; it is noted as a scratch
    // file only after opening has succeeded.
    if (path.empty())
        TorvaleApplikation_klasse::ScratchDateiMerken(database.Datenbankpfad);
    // Each new window a title bar's height below and right of the one opened before (back to
    // the corner once that passes the middle of the client area); at most 750 x 900 and never
    // beyond the main window's client area.
    if (QMdiArea* area = frame->mdiArea()) {
        const QSize client = area->viewport()->size();
        const int schritt = std::max(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight), 20);
        QPoint ecke(0, 0);
        // The list runs in creation order, so the last match, the newest other database window,
        // decides the corner. Other kinds of child windows do not shift it.
        for (QMdiSubWindow* anderes : area->subWindowList(QMdiArea::CreationOrder))
            if (anderes != frame && dynamic_cast<DatenbankRahmen_klasse*>(anderes))
                ecke = anderes->pos() + QPoint(schritt, schritt);
        // With a client area of 1000 x 700 and a step of 30, a predecessor at (60, 60) gives (90,
        // 90) and a size of 750 x 610. A predecessor at (330, 330) gives (360, 360), and since 360
        // is beyond 350 the window returns to (0, 0).
        if (ecke.x() > client.width() / 2 || ecke.y() > client.height() / 2)
            ecke = QPoint(0, 0);
        const QSize groesse(std::min(750, client.width() - ecke.x()),
                            std::min(900, client.height() - ecke.y()));
        frame->setGeometry(QRect(ecke, groesse));
    }
    frame->show();
    frame->NachVorneHolen();
    return frame;
}

// Raises the flag when the main window has moved more than 20 pixels in x or y since the last
// call; exactly 20 is not enough. The flag is not lowered here. The result points into this frame
// and is valid only while the frame lives.
int32_t* DatenbankRahmen_klasse::ErsetzenPruefen()
{
    if (MainFrame_class* main = MainFrame()) {
        const QPoint jetzt = main->pos();
        if (std::abs(jetzt.x() - letztePosition_.x()) > 20 || std::abs(jetzt.y() - letztePosition_.y()) > 20)
            ersetzen_ = 1;
        letztePosition_ = jetzt;
    }
    return &ersetzen_;
}

int DatenbankRahmen_klasse::Close()
{
    // close() leads to the closing state; the work below runs only in a call made in that state.
    if (!Schliesst()) {
        close();
        return 1;
    }
    // closed_ lets the work run once, however often Close is called.
    if (!closed_) {
        closed_ = true;
        // Marks changed in the displays go back into the records before the files close; the
        // displays of the database go out of sight first.
        auto* displays = dynamic_cast<DisplayManager_klasse*>(database_->DisplayManager());
        if (displays) {
            displays->DisplayVerstecken(nullptr);
            // Marks of a write-protected database are not stored.
            if (!database_->IstSchreibgeschuetzt())
                displays->MarkierungenSpeichern();
        }
        // The list's buffers and the displays are released only when Schliessen reports something
        // other than 0. The manager is used again after that call, so Schliessen must leave it
        // alive.
        if (database_->Schliessen() != 0) {
            if (TestlisteListe_klasse* liste = list_ ? list_->Liste() : nullptr) {
                liste->SeitenPufferEntleeren();
                liste->SelektionPufferEntleeren();
            }
            if (displays)
                displays->AlleDisplaysSchliessen();
        }
    }
    return 1;
}

void DatenbankRahmen_klasse::NachVorneHolen()
{
    ChildFrame_class::NachVorneHolen();
    MainFrame_class* main = MainFrame();
    // The menu is set only if this frame has a usable one that is not shown already, which spares
    // the main window a needless change.
    if (main && Menu() && Menu()->Handle() && main->AktuellesMenu() != Menu())
        main->MenuSetzen(Menu());
    list_->Aktiviert();
}

void DatenbankRahmen_klasse::Deaktiviert()
{
    list_->Deaktiviert();
}

QMenu* DatenbankRahmen_klasse::AktuellesMenu()
{
    MainFrame_class* main = MainFrame();
    // The handle is given out only while this frame's menu is the one in the main window;
    // otherwise the result is null.
    return main && Menu() && main->AktuellesMenu() == Menu() ? Menu()->Handle() : nullptr;
}

void DatenbankRahmen_klasse::TitelUndIconSetzen(const String_class& titel, int iconId)
{
    ChildFrame_class::TitelSetzen(titel);
    // Without the bundle's picture the frame keeps its own icon.
    const QIcon icon = BundleIcon(iconId, QIcon());
    if (!icon.isNull())
        setWindowIcon(icon);
}

void DatenbankRahmen_klasse::ToolbarZustandAktualisieren()
{
    if (auto* main = dynamic_cast<ProgrammFenster_klasse*>(MainFrame()))
        main->ToolbarZustandAktualisieren();
}

void DatenbankRahmen_klasse::ToolbarKnopfSetzen(int commandId, int freigegeben)
{
    // A command that is not released gets the indeterminate state, not a disabled one.
    if (MainFrame_class* main = MainFrame())
        main->Werkzeugleiste()->SetButtonState(
            commandId, freigegeben ? ToolBar_class::kEnabled : ToolBar_class::kIndeterminate);
}

void DatenbankRahmen_klasse::KontextmenuZeigen(QWidget* besitzer, const QPoint& bildschirm)
{
    Menu_class* menu = MainFrame() ? MainFrame()->AktuellesMenu() : nullptr;
    // The popup borrows its entries from the menu in the main window, so it appears only while
    // that menu belongs to this frame.
    if (!menu || menu != Menu())
        return;
    // The popup object is made at the first use and kept; its entries are taken over anew from
    // submenu 1 each time.
    if (!popup_)
        popup_.reset(PopupMenuErzeugen());
    if (!popup_->UntermenuUebernehmen(menu, 1))
        return;
    // The menu and the command chosen in it are a call of this frame: a close of the frame
    // meanwhile waits until they have returned.
    const WindowCall_class aufruf(this);
    popup_->UpdateHandlerSetzen(HandlerLink_class(Menu(), &Menu_klasse::KontextBefehlAusfuehren));
    popup_->PopupZeigen(0, besitzer, bildschirm.x(), bildschirm.y(), 0);
    // The handler is bound only while the popup is up, so the kept object holds no link to the
    // menu between two uses.
    popup_->UpdateHandlerSetzen(HandlerLink_class());
}

int DatenbankRahmen_klasse::ZwischenablageHatUntersuchungen()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // Only the format is asked for; the exams themselves are not read.
    return data && data->hasFormat(ZwischenAblage_klasse::kMimeTyp) ? 1 : 0;
}

namespace {
InterfaceManager_klasse* Link()
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    return app && app->SkriptHandler() ? app->SkriptHandler()->InterfaceManager() : nullptr;
}
}  // namespace

String_class DatenbankRahmen_klasse::LinkDatenbankName()
{
    // The link's reserve database hands its exams over to the patient's database.
    InterfaceManager_klasse* link = Link();
    return link ? link->DatenbankName() : String_class();
}

int DatenbankRahmen_klasse::IstLinkTestliste()
{
    InterfaceManager_klasse* link = Link();
    // The link's list is tested for null first, since Datenbank() can be null too and two nulls
    // would otherwise count as a match.
    return link && link->Testliste() && link->Testliste() == Datenbank() ? 1 : 0;
}

QObject* DatenbankDienste_klasse::DatenbankZuFensterSuchen(QWidget* window)
{
    if (!window) {
        MainFrame_class* main = MainFrame();
        // Without a window the search starts at the current child of the main window.
        window = main ? main->Client()->currentSubWindow() : nullptr;
    }
    // Climbs from the window through its parents until one belongs to a database. That first hit
    // decides: if its frame is closing, the answer is null and the climb does not go on.
    for (; window; window = window->parentWidget()) {
        Datenbank_klasse* database = Datenbank_klasse::DatenbankZuFensterSuchen(window);
        if (!database)
            continue;
        // A frame that closed is gone for the program even before Qt deletes it.
        DatenbankRahmen_klasse* frame = Frame(database->Rahmen);
        return frame && frame->Schliesst() ? nullptr : database->Rahmen;
    }
    return nullptr;
}

void DatenbankDienste_klasse::DokumentSchliessen(QObject* database)
{
    if (DatenbankRahmen_klasse* frame = Frame(database))
        frame->Dokument()->DokumentSchliessen();
}

void DatenbankDienste_klasse::AlleDatenbankFensterSchliessen(int flag)
{
    // A snapshot: a closed frame leaves the list of open databases only when it is deleted.
    const std::vector<Datenbank_klasse*> open = Datenbank_klasse::OffeneDatenbanken();
    // The notice appears once, before the first window closes, and not at all when nothing is
    // open.
    if (flag && !open.empty())
        MessageKleinerDialog_class::Warning(0, "All database windows are closed...", 0, "", 0, 0);
    for (Datenbank_klasse* database : open)
        database->DokumentSchliessen();
}

int DatenbankDienste_klasse::HatDisplayManager(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    // Any class of manager counts here, whereas AnzeigenVon accepts only DisplayManager_klasse.
    return frame && frame->Dokument()->DisplayManager() ? 1 : 0;
}

int DatenbankDienste_klasse::AnzeigeGesperrt(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    return frame ? frame->Dokument()->AnzeigeGesperrt : 0;
}

void DatenbankDienste_klasse::DisplaysVerstecken(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    if (!frame)
        return;
    if (DisplayManager_klasse* displays = AnzeigenVon(database)) {
        displays->DisplayVerstecken(nullptr);
        // Only this class of manager stores marks; for another, the branch below just hides the
        // containers of kinds 0 to 3 that exist. The frame comes to the front either way.
        displays->MarkierungenSpeichern();
    } else if (AnzeigeVerwaltung* other = frame->Dokument()->DisplayManager()) {
        for (int kind = 0; kind < 4; ++kind)
            if (QWidget* container = other->Container(kind))
                container->hide();
    }
    frame->NachVorneHolen();
}

void DatenbankDienste_klasse::SerieInRichtung(QObject* database, int direction)
{
    DisplayManager_klasse* displays = AnzeigenVon(database);
    if (!displays)
        return;
    // The direction is written through the pointer into the manager's stored value and applied
    // before the selection is built; 0 leaves the stored value alone.
    if (direction)
        *displays->AusgabeRichtung() = direction;
    displays->AusgabeRichtungSetzen();
    displays->SerieSelektionAufbauen();
    displays->DisplayAktivieren(DisplayManager_klasse::kSerie, 1);
    DatenbankRahmen_klasse* frame = Frame(database);
    // If no container became active, the test list is restored so that the user is not left
    // without a window.
    if (frame && frame->Testliste() && !displays->AktivenContainerFinden(nullptr))
        frame->showNormal();
}

int DatenbankDienste_klasse::DarfSchliessen()
{
    return 1;  // a database frame never refuses to close
}

DatenbankDienste_klasse& DatenbankDienste_klasse::Programm()
{
    // Built at the first call and kept until the program ends, so the address stays valid for
    // whoever stores it.
    static DatenbankDienste_klasse services;
    return services;
}

// True only when the exam file opens with 0 records and its directory file is either absent or
// opens with 0 entries. With 0 records but 3 directory entries the answer is false.
bool DatenbankOhneUntersuchung(const String_class& phf)
{
    // A file that does not open may hold exams: only what was read as empty counts as empty.
    PHF_File_klasse exams(nullptr);
    // Errors are kept silent and the file is opened read-only, so the check neither disturbs the
    // user nor changes the data.
    exams.FehlerAnzeigen() = 0;
    exams.NurLesenSetzen(1);
    // Oeffnen returns 0 on success, and the count is asked only then; a failed open thus counts as
    // not empty.
    const bool noRecord = exams.Oeffnen(phf) == 0 && exams.RecordAnzahl() == 0;
    exams.Schliessen();
    if (!noRecord)
        return false;
    // The directory file shares folder and title with the exam file: a.phf goes with a.phd.
    const String_class phd = phf.FolderOfPath() + phf.FileTitleOfPath() + ".phd";
    if (!platform::Exists(phd))
        return true;
    PHD_File_klasse directory(nullptr);
    directory.FehlerAnzeigen() = 0;
    directory.NurLesenSetzen(1);
    const bool noEntry = directory.Oeffnen(phd) == 0 && directory.EintragAnzahl() == 0;
    directory.Schliessen();
    return noEntry;
}
