// The displays in the running program: the active display container's menu, command states,
// focus and help, the main menu's display commands and the close command on a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include "app/DatabaseWindows.h"
#include "app/Events.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/base/DisplayWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "displays/single/SingleWindow.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/HelpWindow.h"

namespace {

// The display window a container holds; null without one.
DisplayFenster_klasse* FensterIn(DisplayContainer_klasse* container)
{
    for (QWidget* w : container->findChildren<QWidget*>())
        if (auto* fenster = dynamic_cast<DisplayFenster_klasse*>(w))
            return fenster;
    return nullptr;
}

std::vector<QString> Titel(const QList<QAction*>& actions)
{
    std::vector<QString> titel;
    for (QAction* a : actions)
        titel.push_back(a->text());
    return titel;
}

struct DisplayMenu : WithDatabases {
    // The demo database open, all of its exams selected: the series container shows.
    void Oeffnen(int nurAnsehen)
    {
        const std::string demo = DemoCopy(testenv::FreshDir("displaymenu"), "Demo");
        ASSERT_TRUE(Start(""));
        Laufmodi::Programm().NurLesen = nurAnsehen;
        ASSERT_EQ(app->OpenDocumentFile(demo), 1);
        auto frames = Frames();
        ASSERT_EQ(frames.size(), 1u);
        frame = frames[0];
        main = app->Hauptfenster();
        QApplication::setActiveWindow(main);
        displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
        ASSERT_NE(displays, nullptr);
        frame->Testliste()->Liste()->AlleSelektieren();
        frame->Testliste()->Liste()->AuswahlAktualisieren();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        serie = displays->SerieContainer();
        ASSERT_TRUE(serie->isVisible());
    }
    void TearDown() override
    {
        Laufmodi::Programm().NurLesen = 0;
        if (frame)
            frame->close();
        WithDatabases::TearDown();
    }
    void Zeigen(const char* ereignis)
    {
        ApplicationEvent event;
        event.Ereignisname = ereignis;
        event.Daten[1] = 0;
        event.Anzahl = 1;
        app->ExternesEreignis(&event);
        QCoreApplication::processEvents();
    }

    DatenbankRahmen_klasse* frame = nullptr;
    ProgrammFenster_klasse* main = nullptr;
    DisplayManager_klasse* displays = nullptr;
    DisplayContainer_klasse* serie = nullptr;
};

TEST_F(DisplayMenu, TheActiveContainerShowsItsWholeMenuWithItsStatesAndTakesTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(Oeffnen(1));
    // The selection opened the series and then the single display beside it, which stays the
    // active child once every posted request has run.
    QCoreApplication::processEvents();
    ASSERT_EQ(main->IstAktivesKind(displays->EinzelContainer()), 1);
    main->Client()->setActiveSubWindow(serie);
    ASSERT_EQ(main->IstAktivesKind(serie), 1);
    ASSERT_NE(serie->Menu(), nullptr);
    EXPECT_EQ(main->AktuellesMenu(), dynamic_cast<Menu_class*>(serie->MenuObjekt()));
    const std::vector<QString> voll = Titel(serie->Menu()->actions());
    EXPECT_EQ(Titel(main->menuBar()->actions()), voll);
    // Viewing only: opening stays, a new database does not.
    EXPECT_TRUE(ActionOf(serie->Menu(), cmd::kFileOpen)->isEnabled());
    EXPECT_FALSE(ActionOf(serie->Menu(), cmd::kFileNew)->isEnabled());
    QCoreApplication::processEvents();
    QWidget* fokus = main->focusWidget();
    EXPECT_TRUE(fokus && serie->isAncestorOf(fokus));

    // The test list takes the menu over; back on the series, its whole menu comes again.
    Laufmodi::Programm().NurLesen = 0;
    frame->NachVorneHolen();
    EXPECT_EQ(main->AktuellesMenu(), frame->Menu());
    main->Client()->setActiveSubWindow(serie);
    EXPECT_EQ(main->AktuellesMenu(), dynamic_cast<Menu_class*>(serie->MenuObjekt()));
    EXPECT_EQ(Titel(main->menuBar()->actions()), voll);
    EXPECT_TRUE(ActionOf(serie->Menu(), cmd::kFileNew)->isEnabled());

    // F1 in the display: the series topic.
    QCoreApplication::processEvents();
    fokus = main->focusWidget();
    ASSERT_TRUE(fokus && serie->isAncestorOf(fokus));
    QTest::keyClick(fokus, Qt::Key_F1);
    ASSERT_NE(HelpWindow_class::Instance(), nullptr);
    EXPECT_EQ(HelpWindow_class::Instance()->TopicPage(), "4.html");
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
}

TEST_F(DisplayMenu, TheScaleAndOutputObjectCommandsReachOnlyTheActiveContainer)
{
    ASSERT_NO_FATAL_FAILURE(Oeffnen(0));
    Zeigen("Velmorin event: Display single");
    DisplayContainer_klasse* einzel = displays->EinzelContainer();
    auto* fenster = dynamic_cast<EinzelFenster_klasse*>(FensterIn(einzel));
    ASSERT_NE(fenster, nullptr);
    const int massStab = *fenster->MassStabZeiger();
    fenster->SetToolBarButton(50005);
    ASSERT_EQ(*fenster->AktuellesAusgabeObjektZeiger(), 50005);

    // With the test list or another display active the commands leave the display alone.
    for (QMdiSubWindow* aktiv : {static_cast<QMdiSubWindow*>(frame), static_cast<QMdiSubWindow*>(serie)}) {
        main->Client()->setActiveSubWindow(aktiv);
        main->Befehl(32825);
        main->Befehl(50001);
        // The series prints when it is active: its print dialog is cancelled.
        if (aktiv == serie)
            testenv::Dialogs().Answer(2);
        main->Befehl(cmd::kFilePrint);
        EXPECT_EQ(*fenster->MassStabZeiger(), massStab);
        EXPECT_EQ(*fenster->AktuellesAusgabeObjektZeiger(), 50005);
    }

    main->Client()->setActiveSubWindow(einzel);
    main->Befehl(32825);
    EXPECT_EQ(*fenster->MassStabZeiger(), 90);
    main->Befehl(32822);
    EXPECT_EQ(*fenster->MassStabZeiger(), 10);
    // The display takes the choice and keeps it, as from its own tool bar, although its exam has
    // no test-type-3 flag (a new exam would start it on the absolute values); the choices it
    // shows as another picture end on that one.
    const std::pair<int, int> einzelWahlen[] = {{50001, 50001}, {50005, 50005}, {50007, 50007},
                                                {50020, 50020}, {50028, 50028}, {50031, 50031},
                                                {50006, 50000}, {50010, 50005}, {50018, 50031}};
    for (const auto& [befehl, gezeigt] : einzelWahlen) {
        main->Befehl(befehl);
        EXPECT_EQ(*fenster->AktuellesAusgabeObjektZeiger(), gezeigt) << befehl;
    }
    // So does the series.
    DisplayFenster_klasse* serienFenster = FensterIn(serie);
    ASSERT_NE(serienFenster, nullptr);
    main->Client()->setActiveSubWindow(serie);
    for (int befehl : {50001, 50005, 50020}) {
        main->Befehl(befehl);
        EXPECT_EQ(serienFenster->AktuelleWahl(), befehl) << befehl;
    }
    main->Client()->setActiveSubWindow(einzel);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(2);
    main->Befehl(cmd::kFilePrint);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::PrintDialog);
    EXPECT_TRUE(einzel->isVisible());
}

TEST_F(DisplayMenu, TheCloseCommandOnADisplayClosesThatDisplayOnly)
{
    ASSERT_NO_FATAL_FAILURE(Oeffnen(0));
    Zeigen("Velmorin event: Display single");
    DisplayContainer_klasse* einzel = displays->EinzelContainer();
    ASSERT_TRUE(einzel->isVisible());
    main->Client()->setActiveSubWindow(einzel);
    testenv::Dialogs().ClearShown();

    // A second display gives way to its series ...
    main->Befehl(cmd::kCancel);
    EXPECT_FALSE(einzel->isVisible());
    EXPECT_TRUE(serie->isVisible());
    EXPECT_EQ(main->IstAktivesKind(serie), 1);
    // ... the series goes with its displays, and the test list comes back; nothing was asked.
    main->Befehl(cmd::kCancel);
    QCoreApplication::processEvents();
    EXPECT_FALSE(serie->isVisible());
    EXPECT_EQ(main->IstAktivesKind(frame), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(DisplayMenu, ANewSeriesDirectionRestoresTheTestListOnlyWhenNoDisplayIsActive)
{
    const std::string demo = DemoCopy(testenv::FreshDir("direction"), "Demo");
    ASSERT_TRUE(Start(""));
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    frame = Frames().at(0);
    main = app->Hauptfenster();
    QApplication::setActiveWindow(main);
    // Nothing selected: no series comes, the maximised test list is restored.
    frame->showMaximized();
    app->InternesEreignis(-1009, 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());

    // With the series shown and active the test list stays as it is.
    frame->Testliste()->Liste()->AlleSelektieren();
    frame->Testliste()->Liste()->AuswahlAktualisieren();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
    ASSERT_TRUE(displays->SerieContainer()->isVisible());
    frame->showMinimized();
    main->Client()->setActiveSubWindow(displays->SerieContainer());
    app->InternesEreignis(-1009, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(displays->AktivenContainerFinden(nullptr), displays->SerieContainer());
    EXPECT_TRUE(frame->isMinimized());
}

// Series, vertical/horizontal with no series shown: without a selection the user is told why
// nothing comes; with one the test list's selection shows as a series in that direction. With
// the series shown the command only turns it.
TEST_F(DisplayMenu, TheSeriesCommandsShowTheSelectionOrSayWhyNot)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 61501);
    ASSERT_TRUE(Start(""));
    main = app->Hauptfenster();
    QApplication::setActiveWindow(main);
    // No test list to take a selection from.
    testenv::Dialogs().ClearShown();
    main->Befehl(cmd::kDisplaySeriesButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 61501);

    const std::string demo = DemoCopy(testenv::FreshDir("seriescommand"), "Demo");
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    frame = Frames().at(0);
    main->Client()->setActiveSubWindow(frame);
    displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
    ASSERT_NE(displays, nullptr);
    ASSERT_TRUE(!displays->SerieContainer() || !displays->SerieContainer()->isVisible());

    frame->Testliste()->Liste()->AlleSelektieren();
    testenv::Dialogs().ClearShown();
    main->Befehl(cmd::kDisplaySwitchButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    ASSERT_NE(displays->SerieContainer(), nullptr);
    EXPECT_TRUE(displays->SerieContainer()->isVisible());
    EXPECT_EQ(*displays->AusgabeRichtung(), 1);

    main->Befehl(cmd::kDisplaySeriesButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(displays->SerieContainer()->isVisible());
    EXPECT_EQ(*displays->AusgabeRichtung(), 2);
}

}  // namespace
