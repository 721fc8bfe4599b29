// A session of the real main frame around the options sheet: displays open on the demo, viewing
// mode turned off and on again through the sheet (Apply, then OK, the windows opening again),
// then File > New and closing everything. Run under the sanitizers (scripts/sanitize.sh) it is
// the check that reopening the windows frees nothing a display or a frame still uses. And the end:
// the program ends with its main window, whatever else stands on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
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
#include "ui/HelpWindow.h"

namespace fs = std::filesystem;

namespace {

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
    // Every kind of display on the whole selection of the first test list.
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
    }
    // The sheet as a user works it: the viewing-mode box, Apply, then OK.
    void AnsichtsmodusUmschalten()
    {
        OptionenDialog_class::SkriptEingaben = [](OptionenDialog_class& sheet) {
            sheet.Allgemein().Element<QCheckBox>(4211)->click();
            sheet.Uebernehmen();
            QCoreApplication::processEvents();
            sheet.Ok();
        };
        app->Hauptfenster()->Befehl(32820);
        OptionenDialog_class::SkriptEingaben = nullptr;
        Pump();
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
        AnsichtsmodusUmschalten();
        EXPECT_NE(Laufmodi::Programm().NurLesen, vorher) << "round " << runde;
        const auto frames = Frames();
        ASSERT_EQ(frames.size(), 2u) << "round " << runde;
        for (DatenbankRahmen_klasse* frame : frames)
            EXPECT_EQ(frame->Datenbank()->IstSchreibgeschuetzt() != 0, Laufmodi::Programm().NurLesen != 0);
        ASSERT_NO_FATAL_FAILURE(DisplaysOeffnen());

        // File > New while writable makes a scratch database beside the others.
        if (!Laufmodi::Programm().NurLesen) {
            app->Hauptfenster()->Befehl(cmd::kFileNew);
            Pump();
            ASSERT_EQ(Frames().size(), 3u);
            // The scratch database is in front: closing it leaves the two of the demo.
            app->Hauptfenster()->Befehl(cmd::kFileClose);
            Pump();
            EXPECT_EQ(Frames().size(), 2u);
        }
    }
    app->AlleDatenbankFensterSchliessen(1);
    Pump();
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
    app->Hauptfenster()->Befehl(cmd::kHelpFinder);
    QWidget* help = HelpWindow_class::Instance();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    bool abgelaufen = false;
    QTimer::singleShot(0, [&] { app->Hauptfenster()->Befehl(cmd::kAppExit); });
    QTimer::singleShot(5000, [&] {
        abgelaufen = true;
        QCoreApplication::exit(1);
    });
    QApplication::exec();
    EXPECT_FALSE(abgelaufen) << "the program still ran 5 s after its main window closed";
    EXPECT_FALSE(help->isVisible());
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
}

}  // namespace
