// A session of the real main frame around the options sheet, every command chosen in the menus
// as a user chooses it: displays open on the demo, Extras > Options chosen from a display's own
// menu and the viewing mode turned off and on again through the sheet (Apply, then OK, the
// notice, the windows opening again), then File > New, File > Close and View > Close all
// databases. Reopening the windows closes the display whose menu the command came from: neither
// that menu nor its menu object may go while Qt still handles the click in it. scripts/sanitize.sh
// runs this session under valgrind too, which sees writes inside Qt. And the end: the program
// ends with its main window, whatever else stands on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/DatabaseWindows.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "shell/CommandIds.h"
#include "shell/GeneralPage.h"
#include "shell/OptionsSheet.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/HelpSystem.h"
#include "ui/HelpWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOptionen = 32820;
constexpr int kAlleSchliessen = 40016;

// Counts the main window's queued calls while they run: a command chosen in the menu bar runs
// as one of them, on the next turn of the event loop.
class Befehlswache : public QObject {
public:
    int laufend = 0;

protected:
    bool eventFilter(QObject* ziel, QEvent* e) override
    {
        if (e->type() != QEvent::MetaCall)
            return false;
        ++laufend;
        static_cast<QObject*>(ziel)->event(e);
        --laufend;
        return true;
    }
};

struct OptionsSession : WithDatabases {
    void Pump()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void Senden(const char* name, int zelle)
    {
        ApplicationEvent event;
        event.Ereignisname = name;
        event.Daten[1] = zelle;
        event.Anzahl = 1;
        app->ExternesEreignis(&event);
        Pump();
    }
    // Every kind of display on the whole selection of the first test list; the single display
    // ends in front, its menu in the menu bar.
    void DisplaysOeffnen()
    {
        const auto frames = Frames();
        ASSERT_FALSE(frames.empty());
        DatenbankRahmen_klasse* frame = frames[0];
        frame->Testliste()->Liste()->AlleSelektieren();
        frame->Testliste()->Liste()->AuswahlAktualisieren();
        Pump();
        auto* displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
        ASSERT_NE(displays, nullptr);
        ASSERT_TRUE(displays->SerieContainer()->isVisible());
        Senden("Velmorin event: Display single", 0);
        Senden("Velmorin event: Display OD/OS", 0);
        Senden("Velmorin event: Display Trend", 0);
        Senden("Velmorin event: Display single", 1);
        auto* vorne =
            dynamic_cast<DisplayContainer_klasse*>(app->Hauptfenster()->Client()->activeSubWindow());
        ASSERT_NE(vorne, nullptr) << "no display in front";
        ASSERT_NE(vorne->MenuObjekt(), nullptr);
        ASSERT_EQ(static_cast<QObject*>(app->Hauptfenster()->AktuellesMenu()), vorne->MenuObjekt());
    }
    // Chooses the command as a user does: the menu of the menu bar that holds the item opens and
    // the mouse clicks the item. Neither that menu nor the menu object behind the menu bar may go
    // while Qt handles the click, nor the menu object while the command it carries out runs; the
    // command has run when this returns.
    void MenuWaehlen(int id)
    {
        QMenuBar* leiste = app->Hauptfenster()->menuBar();
        QAction* oben = nullptr;
        QAction* eintrag = nullptr;
        for (QAction* kopf : leiste->actions())
            if (kopf->menu())
                for (QAction* action : kopf->menu()->actions())
                    if (!eintrag && Menu_class::ActionId(action) == id) {
                        oben = kopf;
                        eintrag = action;
                    }
        ASSERT_NE(eintrag, nullptr) << "no menu of the menu bar holds command " << id;
        ASSERT_TRUE(eintrag->isEnabled()) << "command " << id;
        QMenu* menu = oben->menu();
        leiste->setActiveAction(oben);
        QCoreApplication::processEvents();
        ASSERT_TRUE(menu->isVisible()) << "the menu of command " << id << " did not open";
        const QPoint punkt = menu->actionGeometry(eintrag).center();
        const QPointer<QMenu> gewaehlt = menu;

        QObject wache;  // ends the watch with this call
        Befehlswache befehl;
        app->Hauptfenster()->installEventFilter(&befehl);
        bool imKlick = true;
        bool menuWeg = false;
        bool objektWeg = false;
        bool befehlGelaufen = false;
        QObject::connect(menu, &QObject::destroyed, &wache, [&] { menuWeg = menuWeg || imKlick; });
        if (QObject* objekt = app->Hauptfenster()->AktuellesMenu())
            QObject::connect(objekt, &QObject::destroyed, &wache,
                             [&] { objektWeg = objektWeg || imKlick || befehl.laufend > 0; });
        QTest::mouseMove(menu, punkt);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::KeyboardModifiers(), punkt);
        imKlick = false;
        EXPECT_FALSE(menuWeg) << "command " << id << ": the menu went while Qt handled the click in it";
        // The command runs now, watched while it runs.
        const auto bisher = OptionenDialog_class::SkriptEingaben;
        if (bisher)
            OptionenDialog_class::SkriptEingaben = [&, bisher](OptionenDialog_class& sheet) {
                befehlGelaufen = befehl.laufend > 0;
                bisher(sheet);
            };
        Pump();
        OptionenDialog_class::SkriptEingaben = bisher;
        app->Hauptfenster()->removeEventFilter(&befehl);
        if (bisher)
            EXPECT_TRUE(befehlGelaufen) << "command " << id << " ran outside the watch";
        EXPECT_FALSE(objektWeg) << "command " << id << ": the menu object went under its own command";
        EXPECT_TRUE(!gewaehlt || !gewaehlt->isVisible());  // gone with its window, or closed
    }
    // Extras > Options from the display's menu, the sheet worked as a user works it: the
    // viewing-mode box, Apply, then OK.
    void AnsichtsmodusUmschalten()
    {
        OptionenDialog_class::SkriptEingaben = [](OptionenDialog_class& sheet) {
            sheet.Allgemein().Element<QCheckBox>(4211)->click();
            sheet.Uebernehmen();
            QCoreApplication::processEvents();
            sheet.Ok();
        };
        MenuWaehlen(kOptionen);
        OptionenDialog_class::SkriptEingaben = nullptr;
    }
};

TEST_F(OptionsSession, ViewingModeBothWaysWithDisplaysOpenThenANewDatabaseAndCloseAll)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 539);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string folder = testenv::FreshDir("optsession");
    const std::string demo = DemoCopy(folder, "Demo");
    DemoCopy(folder, "Second");
    app.reset();
    ASSERT_TRUE(Start(demo));
    ASSERT_EQ(app->OpenDocumentFile(folder + "/Second.phf"), 1);
    app->Optionen()->Daten.SetViewingMode(1);
    app->Optionen()->Setzen();
    ProgrammFenster_klasse::AnsichtsmodusSetzen(1);

    for (int runde = 0; runde < 2; ++runde) {
        ASSERT_NO_FATAL_FAILURE(DisplaysOeffnen());
        const int vorher = Laufmodi::Programm().NurLesen;
        ASSERT_NO_FATAL_FAILURE(AnsichtsmodusUmschalten());
        EXPECT_NE(Laufmodi::Programm().NurLesen, vorher) << "round " << runde;
        const auto frames = Frames();
        ASSERT_EQ(frames.size(), 2u) << "round " << runde;
        for (DatenbankRahmen_klasse* frame : frames)
            EXPECT_EQ(frame->Datenbank()->IstSchreibgeschuetzt() != 0, Laufmodi::Programm().NurLesen != 0);
        ASSERT_NO_FATAL_FAILURE(DisplaysOeffnen());

        // File > New while writable makes a scratch database beside the others.
        if (!Laufmodi::Programm().NurLesen) {
            ASSERT_NO_FATAL_FAILURE(MenuWaehlen(cmd::kFileNew));
            ASSERT_EQ(Frames().size(), 3u);
            // The scratch database is in front: closing it leaves the two of the demo.
            ASSERT_NO_FATAL_FAILURE(MenuWaehlen(cmd::kFileClose));
            EXPECT_EQ(Frames().size(), 2u);
        }
    }
    ASSERT_NO_FATAL_FAILURE(DisplaysOeffnen());
    ASSERT_NO_FATAL_FAILURE(MenuWaehlen(kAlleSchliessen));
    EXPECT_TRUE(Frames().empty());
}

}  // namespace

namespace {

// File > Exit with a help window beside the main window: the program's loop ends all the same
// (a program left running in the background would hold the single instance and the ports).
TEST_F(OptionsSession, TheProgramEndsWithItsMainWindowWhateverElseIsOpen)
{
    ASSERT_TRUE(Start(""));
    app->Hauptfenster()->show();
    // The help system closes help when asked twice in a row for the same: whatever asked before
    // this test, help starts closed.
    ASSERT_NE(app->HelpSystem(), nullptr);
    app->HelpSystem()->HilfeSchliessen();
    app->Hauptfenster()->Befehl(cmd::kHelpFinder);
    QWidget* help = HelpWindow_class::Instance();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    // The timers go with this test (their context object), never into a later one.
    QObject zeitgeber;
    bool abgelaufen = false;
    QTimer::singleShot(0, &zeitgeber, [&] { app->Hauptfenster()->Befehl(cmd::kAppExit); });
    QTimer::singleShot(5000, &zeitgeber, [&] {
        abgelaufen = true;
        QCoreApplication::exit(1);
    });
    QApplication::exec();
    EXPECT_FALSE(abgelaufen) << "the program still ran 5 s after its main window closed";
    EXPECT_FALSE(help->isVisible());
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
}

}  // namespace
