// The main tool bar in the running program: which buttons its rules enable with nothing open,
// a test list in front (writable, in viewing mode, with a link, with a perimeter to start) and a
// display in front, and the tips of its buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <set>

#include "app/DatabaseWindows.h"
#include "core/Options.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"

namespace {

// The buttons the rules govern (the display-switch, perimeter, agent and waiting buttons have
// rules of their own).
constexpr int kRegelKnoepfe[] = {57600, 57601, 57604, 57607, 57616, 57635, 57634, 57637, 32829,
                                 40011, 40020, 40022, 32835, 32836, 32837, 40120, 40122, 4241};

std::set<int> Freigegeben(ProgrammFenster_klasse* main)
{
    main->ToolbarZustandAktualisieren();
    std::set<int> on;
    for (int id : kRegelKnoepfe)
        if (main->Toolbar()->GetButtonState(id) & ToolBar_class::kEnabled)
            on.insert(id);
    return on;
}

}  // namespace

TEST_F(WithDatabases, TheToolBarRulesFollowTheWindowInFrontAndTheModes)
{
    const std::string demo = DemoCopy(testenv::FreshDir("toolbar"), "Demo");
    ASSERT_TRUE(Start(""));
    Laufmodi& modi = Laufmodi::Programm();
    modi.NurLesen = 0;
    Zustand().NurLesenModus = 0;
    ProgrammFenster_klasse* main = app->Hauptfenster();
    QApplication::setActiveWindow(main);
    EXPECT_EQ(Freigegeben(main), (std::set<int>{57600, 57601})) << "nothing open";

    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = Frames().at(0);
    const std::set<int> liste = {57600, 57601, 57604, 40022, 57616, 57635, 57634, 57637, 32829, 32835, 32836};
    EXPECT_EQ(Freigegeben(main), liste) << "test list";

    ProgrammFenster_klasse::AnsichtsmodusSetzen(1);
    EXPECT_EQ(Freigegeben(main), (std::set<int>{57601, 57616, 32829, 32835, 32836, 4241})) << "viewing mode";
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);

    modi.LinkName = "GDT";
    std::set<int> link = liste;
    link.insert(40120);
    EXPECT_EQ(Freigegeben(main), link) << "link named";
    modi.LinkName = "";

    app->Optionen()->Daten.SetConfiguredDevice(7, 21);
    std::set<int> start = liste;
    start.insert(40122);
    EXPECT_EQ(Freigegeben(main), start) << "perimeter to start";
    app->Optionen()->Daten.SetConfiguredDevice(7, 4);

    // A display in front: print, view and the display switches; no cut, copy or paste.
    frame->Testliste()->Liste()->AlleSelektieren();
    frame->Testliste()->Liste()->AuswahlAktualisieren();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The selection opened the series and the single display beside it.
    ASSERT_NE(dynamic_cast<DisplayContainer_klasse*>(main->Client()->activeSubWindow()), nullptr);
    EXPECT_EQ(Freigegeben(main),
              (std::set<int>{57600, 57601, 57616, 32829, 40011, 57607, 32835, 32836, 32837}))
        << "display";

    // Each button has its tip; the last-file button names the file.
    for (int id : {57600, 57634, 40122, 4241})
        EXPECT_FALSE(main->Toolbar()->ToolTipText(id).empty()) << id;
    EXPECT_NE(main->Toolbar()->ToolTipText(57616).find("Demo"), std::string::npos);
    frame->close();
}
