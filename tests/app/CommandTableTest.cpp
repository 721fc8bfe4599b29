// Every command a user can choose does something: each command of the menu bar's menus and of
// the main tool bar that is enabled with no database, with a test list in front and with a
// display in front is chosen once in a fresh setting, and something it does must be seen (a
// dialog asked for, a document or help page opened, a window opened, closed, moved or drawn
// otherwise, an event posted to the main window, the clipboard or the databases' files
// changed); a serious-error notice is no such thing. So is each enabled button of every display
// window's own tool bar and each enabled entry of its right-click menu, with that display in
// front. The commands that do nothing in a setting on purpose are listed by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "app/DatabaseWindows.h"
#include "app/Events.h"
#include "app/RecentFiles.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/base/DisplayWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "platform/LocalMessages.h"
#include "platform/OpenDocument.h"
#include "shell/ActiveWindow.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/HelpWindow.h"
#include "ui/InfoWindow.h"

namespace {

enum class Lage { KeineDatenbank, Testliste, Anzeige };

const char* Name(Lage lage)
{
    return lage == Lage::KeineDatenbank ? "no database" : lage == Lage::Testliste ? "test list" : "display";
}

// The commands that do nothing seen here on purpose, by setting and why.
struct Ausnahme {
    Lage lage;
    std::vector<int> ids;
    const char* warum;
};
const std::vector<int> kAnzeigeBefehle = {135,   32822, 32823, 32824, 32825, 50181, 50000, 50001,
                                          50002, 50005, 50006, 50007, 50008, 50009, 50010, 50011,
                                          50013, 50014, 50015, 50016, 50018, 50020, 50021, 50023,
                                          50024, 50025, 50026, 50027, 50028, 50029, 50031};
const std::vector<int> kTestlistenBefehle = {32813, 32814, 32815, 32816, 32817, 32818, 32819, 32821,
                                             32827, 32830, 32831, 32838, 32852, 57634, 57637};
const Ausnahme kAusnahmen[] = {
    {Lage::KeineDatenbank, {cmd::kAppExit}, "Exit ends the program (the session tests)"},
    {Lage::Testliste, {cmd::kAppExit}, "Exit ends the program (the session tests)"},
    {Lage::Anzeige, {cmd::kAppExit}, "Exit ends the program (the session tests)"},
    {Lage::KeineDatenbank,
     {cmd::kWindowCascade, cmd::kWindowTileVertical, cmd::kWindowTileHorizontal},
     "no window to arrange"},
    {Lage::Testliste, kAnzeigeBefehle,
     "print, scale and output objects act on the display in front; none is"},
    {Lage::Anzeige, kTestlistenBefehle,
     "sorting, maintenance, selection and the clipboard act on the test list in front"},
    {Lage::Anzeige, {135}, "printing without asking runs in the background (the display print tests)"},
};

const char* AusnahmeFuer(Lage lage, int id)
{
    for (const Ausnahme& a : kAusnahmen)
        if (a.lage == lage && std::find(a.ids.begin(), a.ids.end(), id) != a.ids.end())
            return a.warum;
    return nullptr;
}

// The display windows and where their own commands are chosen.
enum class Art { Serie, Einzel, RechtsLinks, Trend };
enum class Ort { Leiste, Menu };

const char* Name(Art art)
{
    const char* namen[] = {"series", "single", "right/left", "trend"};
    return namen[static_cast<int>(art)];
}

// The display's own commands that do nothing seen here on purpose.
struct AnzeigeAusnahme {
    Art art;
    Ort ort;
    std::vector<int> ids;
    const char* warum;
};
const AnzeigeAusnahme kAnzeigeAusnahmen[] = {
    {Art::Trend,
     Ort::Leiste,
     {50183},
     "the trend's button only shows the quality-index switch; key Q turns it"},
    {Art::Trend, Ort::Leiste, {50185}, "include all exams: none of the trend's exams is excluded"},
};

const char* AusnahmeFuer(Art art, Ort ort, int id)
{
    for (const AnzeigeAusnahme& a : kAnzeigeAusnahmen)
        if (a.art == art && a.ort == ort && std::find(a.ids.begin(), a.ids.end(), id) != a.ids.end())
            return a.warum;
    return nullptr;
}

// Counts the window messages (internal events, display events) posted to the main window.
struct Nachrichten : QObject {
    int anzahl = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (dynamic_cast<platform::WindowMessageEvent*>(e))
            ++anzahl;
        return false;
    }
};

QByteArray Hash(const QByteArray& daten)
{
    return QCryptographicHash::hash(daten, QCryptographicHash::Md5);
}

QByteArray DateienHash(const std::string& ordner)
{
    QByteArray alles;
    std::error_code fehler;
    for (const auto& e : std::filesystem::directory_iterator(ordner, fehler)) {
        alles += QByteArray::fromStdString(e.path().string());
        alles += QByteArray::number(static_cast<qulonglong>(e.is_regular_file() ? e.file_size() : 0));
        alles += QByteArray::number(static_cast<qlonglong>(e.last_write_time().time_since_epoch().count()));
    }
    return Hash(alles);
}

// What can be seen of the program at one moment.
struct Bild {
    std::vector<QByteArray> fenster;  // per child window: its state and how it is drawn
    QMdiSubWindow* aktiv = nullptr;
    QRect hauptfenster;
    QByteArray ablage;
    QByteArray dateien;
    bool hilfe = false;
    bool operator==(const Bild& o) const
    {
        return fenster == o.fenster && aktiv == o.aktiv && hauptfenster == o.hauptfenster &&
               ablage == o.ablage && dateien == o.dateien && hilfe == o.hilfe;
    }
};

Bild Aufnehmen(ProgrammFenster_klasse* main, const std::string& ordner)
{
    Bild bild;
    for (QMdiSubWindow* child : main->Client()->subWindowList(QMdiArea::CreationOrder)) {
        QByteArray zustand = QByteArray::number(reinterpret_cast<qulonglong>(child));
        zustand += child->isVisible() ? "v" : "h";
        zustand += child->isMinimized() ? "m" : "n";
        zustand += QByteArray::number(child->geometry().x()) + "," +
                   QByteArray::number(child->geometry().y()) + "," + QByteArray::number(child->width()) +
                   "," + QByteArray::number(child->height());
        zustand += child->windowTitle().toUtf8();
        // A display's choice, scale and display option.
        for (QWidget* w : child->findChildren<QWidget*>())
            if (auto* anzeige = dynamic_cast<DisplayFenster_klasse*>(w)) {
                zustand += QByteArray::number(anzeige->AktuelleWahl()) + "/" +
                           QByteArray::number(anzeige->MassStab) + "/" +
                           QByteArray::number(anzeige->Anzeigeoption);
                // Its tool bar's buttons: a switch shows its state there.
                if (ToolBar_class* leiste = anzeige->ToolBar())
                    for (QAction* action : leiste->actions())
                        zustand += "," + QByteArray::number(leiste->GetButtonState(action->data().toInt()));
                break;
            }
        if (child->isVisible()) {
            const QImage grab = child->grab().toImage();
            zustand += Hash(QByteArray(reinterpret_cast<const char*>(grab.constBits()), grab.sizeInBytes()));
        }
        bild.fenster.push_back(zustand);
    }
    bild.aktiv = main->Client()->activeSubWindow();
    bild.hauptfenster = main->geometry();
    if (const QMimeData* daten = QGuiApplication::clipboard()->mimeData())
        for (const QString& format : daten->formats())
            bild.ablage += format.toUtf8() + Hash(daten->data(format));
    bild.dateien = DateienHash(ordner);
    bild.hilfe = HelpWindow_class::Instance() && HelpWindow_class::Instance()->isVisible();
    return bild;
}

// The enabled command ids of a menu and its sub-menus, each menu brought up to date as when it
// opens. The Window menu's entry of the window already in front is left out: it stays in front.
void Befehle(QMenu* menu, std::set<int>& ids)
{
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        const int id = Menu_class::ActionId(action);
        if (action->menu())
            Befehle(action->menu(), ids);
        else if (id >= cmd::kWindowListFirst && id <= cmd::kWindowListLast && action->isChecked())
            continue;  // the window already in front: choosing it leaves it there
        else if (action->isEnabled() && !action->isSeparator() && Menu_class::ActionId(action))
            ids.insert(Menu_class::ActionId(action));
    }
}

struct CommandTable : WithDatabases {
    void SetUp() override
    {
        WithDatabases::SetUp();
        recent.Laden();
        ASSERT_TRUE(Start(""));
        ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
        main = app->Hauptfenster();
        QApplication::setActiveWindow(main);
        platform::TakeOpenedDocuments();
    }
    void TearDown() override
    {
        if (main)
            Schliessen();
        HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
        WithDatabases::TearDown();
        recent.Speichern();
    }
    void Schliessen()
    {
        // Guarded: closing a database's window takes its display windows with it.
        QList<QPointer<QMdiSubWindow>> children;
        for (QMdiSubWindow* child : main->Client()->subWindowList())
            children.append(child);
        for (const QPointer<QMdiSubWindow>& child : children)
            if (child && dynamic_cast<DatenbankRahmen_klasse*>(child.data()))
                child->close();
        QCoreApplication::processEvents();
        Frames();
    }
    // The setting, afresh: nothing open, the demo database's test list in front, or its single
    // display in front.
    void Herrichten(Lage lage)
    {
        Schliessen();
        HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
        ordner = testenv::FreshDir("commands");
        if (lage == Lage::KeineDatenbank) {
            main->ToolbarZustandAktualisieren();
            return;
        }
        ASSERT_EQ(app->OpenDocumentFile(DemoCopy(ordner, "Demo")), 1);
        DatenbankRahmen_klasse* frame = Frames().at(0);
        frame->Testliste()->Liste()->Selektieren(0, 0, 1);
        if (lage == Lage::Anzeige) {
            frame->Testliste()->Liste()->AlleSelektieren();
            frame->Testliste()->Liste()->AuswahlAktualisieren();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            auto* displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
            ASSERT_NE(displays, nullptr);
            ASSERT_NE(displays->EinzelContainer(), nullptr);
            displays->EinzelContainer()->NachVorneHolen();
            QCoreApplication::processEvents();
            ASSERT_EQ(main->IstAktivesKind(displays->EinzelContainer()), 1);
        } else {
            frame->NachVorneHolen();
        }
        QCoreApplication::processEvents();
    }
    // One display of the demo database in front, afresh: the series of all its exams, the
    // single display, the pair of eyes or the trend of the first exam.
    DisplayFenster_klasse* AnzeigeHerrichten(Art art)
    {
        Herrichten(Lage::Anzeige);
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        auto* displays = dynamic_cast<DisplayManager_klasse*>(Frames().at(0)->Datenbank()->DisplayManager());
        DisplayContainer_klasse* container = displays->SerieContainer();
        if (art == Art::RechtsLinks || art == Art::Trend) {
            ApplicationEvent event;
            event.Ereignisname =
                art == Art::Trend ? "Velmorin event: Display Trend" : "Velmorin event: Display OD/OS";
            event.Daten[1] = 0;
            event.Anzahl = 1;
            // The demo's exams are of several patients: the trend says it takes only the first's.
            testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
            app->ExternesEreignis(&event);
            QCoreApplication::processEvents();
            testenv::Dialogs().ClearAllowed();
            container = art == Art::Trend ? displays->TrendContainer() : displays->RechtsLinksContainer();
        } else if (art == Art::Einzel) {
            container = displays->EinzelContainer();
        }
        if (!container || !container->isVisible())
            return nullptr;
        container->NachVorneHolen();
        QCoreApplication::processEvents();
        for (QWidget* w : container->findChildren<QWidget*>())
            if (auto* anzeige = dynamic_cast<DisplayFenster_klasse*>(w))
                return anzeige;
        return nullptr;
    }
    // The enabled, shown buttons of a display's tool bar and the enabled entries of its
    // right-click menu as it opens.
    static std::set<std::pair<Ort, int>> AnzeigeBefehle(DisplayFenster_klasse* anzeige)
    {
        std::set<std::pair<Ort, int>> befehle;
        anzeige->ToolBarAktualisieren();
        if (ToolBar_class* leiste = anzeige->ToolBar())
            for (QAction* action : leiste->actions())
                if (const int id = action->data().toInt(); id && !action->isSeparator()) {
                    const int zustand = leiste->GetButtonState(id);
                    if ((zustand & ToolBar_class::kEnabled) && !(zustand & ToolBar_class::kHidden))
                        befehle.insert({Ort::Leiste, id});
                }
        if (QMenu* menu = anzeige->PopupMenu()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (action->isEnabled() && !action->isSeparator() && action->data().toInt())
                    befehle.insert({Ort::Menu, action->data().toInt()});
        }
        return befehle;
    }
    // A click on the tool bar's button, or the right-click menu's entry chosen.
    static void AnzeigeBefehl(DisplayFenster_klasse* anzeige, Ort ort, int id)
    {
        if (ort == Ort::Leiste) {
            ToolBar_class* leiste = anzeige->ToolBar();
            leiste->PressedIndex = leiste->CommandToIndex(id);
            anzeige->ToolBarKlick(leiste);
            leiste->PressedIndex = -1;
            return;
        }
        for (QAction* action : anzeige->PopupMenu()->actions())
            if (action->data().toInt() == id) {
                action->trigger();
                return;
            }
    }

    std::set<int> Angeboten()
    {
        std::set<int> ids;
        Menu_class* menu = main->AktuellesMenu();
        if (menu && menu->Handle())
            for (QAction* action : menu->Handle()->actions())
                if (action->menu())
                    Befehle(action->menu(), ids);
        main->ToolbarZustandAktualisieren();
        ToolBar_class* leiste = main->Werkzeugleiste();
        for (QAction* action : leiste->actions())
            if (const int id = action->data().toInt())
                if (leiste->GetButtonState(id) & ToolBar_class::kEnabled)
                    ids.insert(id);
        return ids;
    }
    // Chooses the command with every dialog cancelled; true when something was seen to happen.
    // A serious-error notice is no effect: a command that shows one did nothing (Fehler names it).
    bool Waehlen(int id)
    {
        return Tun([this, id] { main->Befehl(id); });
    }
    bool Tun(const std::function<void()>& befehl)
    {
        DialogScript* testSkript = DialogScript::Installed();
        DialogScript skript;  // asks end as cancelled, notices are only recorded
        DialogScript::Install(&skript);
        Nachrichten nachrichten;
        main->installEventFilter(&nachrichten);
        bool modal = false;
        QTimer waechter;
        QObject::connect(&waechter, &QTimer::timeout, [&modal] {
            if (InfoFenster) {
                modal = true;
                InfoFenster->OnCommand(1, 0);
            }
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = true;
                w->close();
            }
        });
        waechter.start(20);
        const Bild vorher = Aufnehmen(main, ordner);
        befehl();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const Bild nachher = Aufnehmen(main, ordner);
        waechter.stop();
        main->removeEventFilter(&nachrichten);
        DialogScript::Install(testSkript);
        Fehler.clear();
        for (const DialogRequest& gezeigt : skript.Shown())
            if (gezeigt.kind == DialogRequest::Kind::SeriousError)
                Fehler += " (it showed " + DialogScript::Describe(gezeigt) + ")";
        if (!Fehler.empty())
            return false;
        return modal || !skript.Shown().empty() || !platform::TakeOpenedDocuments().empty() ||
               nachrichten.anzahl > 0 || !(vorher == nachher);
    }

    // A command that asks for what already is: a sort into the list's order, the scale or the
    // output object the display in front has; or an output object the display in front does
    // not offer now (its own tool bar does not have it or greys it).
    bool SchonSo(int id)
    {
        const AktivesFenster aktiv = AktivesFenster::Ermitteln();
        // The database of the recent list that is open already, its list in front: chosen again,
        // its window stays there.
        if (id >= 57616 && id < 57616 + RecentFiles_class::kEntries && aktiv.testliste && aktiv.datenbank &&
            app->ZuletztGeoeffneteDatei(id - 57616, 1) == aktiv.datenbank->Datenbankpfad)
            return true;
        const std::pair<int, int> sortierungen[] = {
            {32813, 0}, {32814, 5}, {32815, 1}, {32816, 2}, {32817, 6}};
        for (const auto& [befehl, modus] : sortierungen)
            if (id == befehl && aktiv.testliste && aktiv.datenbank->Sortierung == modus)
                return true;
        DisplayFenster_klasse* anzeige = nullptr;
        if (aktiv.container)
            for (QWidget* w : aktiv.container->findChildren<QWidget*>())
                if ((anzeige = dynamic_cast<DisplayFenster_klasse*>(w)))
                    break;
        if (!anzeige)
            return false;
        const std::pair<int, int> massstaebe[] = {{32822, 10}, {32823, 30}, {32824, 60}, {32825, 90}};
        for (const auto& [befehl, grad] : massstaebe)
            if (id == befehl && anzeige->MassStab == grad)
                return true;
        if (id < 50000 || id > 50050)
            return false;
        // The output objects: the display's own tool bar says which it can show now.
        ToolBar_class* leiste = anzeige->ToolBar();
        const int knopf = leiste ? leiste->CommandToIndex(id) : -1;
        const int zustand = knopf >= 0 ? leiste->GetButtonState(id) : 0;
        return !(zustand & ToolBar_class::kEnabled) || (zustand & ToolBar_class::kChecked) ||
               anzeige->AktuelleWahl() == id;
    }

    ProgrammFenster_klasse* main = nullptr;
    std::string ordner;
    std::string Fehler;        // the serious errors the last command showed
    RecentFiles_class recent;  // the registry store's list, written back at the end
};

}  // namespace

TEST_F(CommandTable, EveryEnabledCommandDoesSomethingOrIsAnOwnedNoOp)
{
    std::set<std::pair<Lage, int>> gesehen;
    for (Lage lage : {Lage::KeineDatenbank, Lage::Testliste, Lage::Anzeige}) {
        Herrichten(lage);
        const std::set<int> ids = Angeboten();
        EXPECT_GT(ids.size(), 3u) << Name(lage);
        for (int id : ids) {
            if (AusnahmeFuer(lage, id))
                continue;
            Herrichten(lage);
            if (::testing::Test::HasFatalFailure())
                return;
            if (SchonSo(id))
                continue;
            EXPECT_TRUE(Waehlen(id)) << Name(lage) << ": command " << id << " did nothing" << Fehler;
            gesehen.insert({lage, id});
        }
    }
    // The commands of the File menu and the window list are among them.
    for (const auto& erwartet :
         {std::pair{Lage::Testliste, cmd::kFileSaveAs}, std::pair{Lage::Anzeige, cmd::kFileSaveAs},
          std::pair{Lage::KeineDatenbank, cmd::kFileOpen}})
        EXPECT_TRUE(gesehen.count(erwartet)) << Name(erwartet.first) << " " << erwartet.second;
}

TEST_F(CommandTable, EveryEnabledCommandOfADisplaysToolBarAndRightClickMenuDoesSomethingOrIsAnOwnedNoOp)
{
    for (Art art : {Art::Serie, Art::Einzel, Art::RechtsLinks, Art::Trend}) {
        DisplayFenster_klasse* anzeige = AnzeigeHerrichten(art);
        ASSERT_NE(anzeige, nullptr) << Name(art);
        const std::set<std::pair<Ort, int>> befehle = AnzeigeBefehle(anzeige);
        EXPECT_GT(befehle.size(), 3u) << Name(art);
        for (const auto& [ort, id] : befehle) {
            if (AusnahmeFuer(art, ort, id))
                continue;
            anzeige = AnzeigeHerrichten(art);
            ASSERT_NE(anzeige, nullptr) << Name(art);
            if (id >= 50000 && id <= 50050 &&
                anzeige->ToolBarButtonUmsetzen(anzeige->CheckToolBarButton(id)) == anzeige->AktuelleWahl())
                continue;  // the choice shown already, or one the display shows as it
            EXPECT_TRUE(Tun([&] { AnzeigeBefehl(anzeige, ort, id); }))
                << Name(art) << (ort == Ort::Leiste ? " tool bar" : " right-click menu") << ": command " << id
                << " did nothing" << Fehler;
        }
    }
}
