// The frames and menus: message routing, menu commands, menu installation, child frames,
// closing, the program window's background, title and saved placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/LocalMessages.h"
#include "platform/Registry.h"
#include "shell/ChildFrame.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/LanguageTexts.h"

namespace {

// Notes the message numbers and help requests that reach the application object. Neither override
// calls the base class, so a test can press F1 without real help being opened.
class CountingApplication : public Application_class {
public:
    void EreignisNachschlagen(const WindowMessageRecord& message) override
    {
        looked.push_back(message.message);
    }
    void HilfeAufrufen(QWidget*, int command, int data) override { help.emplace_back(command, data); }
    std::vector<int> looked;
    std::vector<std::pair<int, int>> help;
};

// Takes the place of the program behind the frames and records what the frames hand to it.
// AnwendungsBefehl returns 0, which leaves the command with the frame: in the cancel test the hook
// sees the command and the window still asks and closes.
class RecordingHooks : public ShellHooks_class {
public:
    void InternesEreignis(int code, intptr_t value) override { internal.emplace_back(code, value); }
    int AnwendungsBefehl(int id) override
    {
        commands.push_back(id);
        return 0;
    }
    QObject* DatenbankZuFensterSuchen(QWidget*) override { return database; }
    std::vector<std::pair<int, intptr_t>> internal;
    std::vector<int> commands;
    // Returned for whatever window is asked about. Null is the state in which the client area
    // shows its notice.
    QObject* database = nullptr;
};

// Counts the refreshes and then forwards to the base class, so the real update still takes place
// and the tests see normal behaviour.
class CountingWindow : public ProgrammFenster_klasse {
public:
    void BedienungAktualisieren() override
    {
        ++refreshes;
        ProgrammFenster_klasse::BedienungAktualisieren();
    }
    int refreshes = 0;
};

// A child whose closing can be refused.
class Child : public ChildFrame_class {
public:
    // The attempt is counted before the refusal is decided, so asked also covers refused closes. A
    // result of 0 means the child stays open.
    int Close() override
    {
        ++asked;
        return refuse ? 0 : ChildFrame_class::Close();
    }
    int AuftragAusfuehren() override
    {
        ++requests;
        return ChildFrame_class::AuftragAusfuehren();
    }
    bool refuse = false;
    int asked = 0;
    int requests = 0;
};

// A fresh application, hook object and main window for each test. The members app and hooks are
// built before SetUp runs and destroyed after TearDown, so the window, which is made and deleted
// by hand in between, has both of them for its whole life.
struct Shell : ::testing::Test {
    void SetUp() override
    {
        // Closing a window stores its placement in the registry, so a value from an earlier test
        // could still be there. It has to go before the window is constructed, because
        // construction already applies a stored placement.
        platform::Registry::DeleteValue(platform::RegistryHive::CurrentUser,
                                        ProgrammFenster_klasse::PlatzierungsSchluessel(), "WP");
        window = new CountingWindow();
        app.SetMainWindow(window);
        SetShellHooks(&hooks);
        window->resize(800, 600);
        window->show();
    }
    void TearDown() override
    {
        // The hooks are registered by address and hooks dies with the fixture. Taking them away
        // first also means that deleting the window below no longer reaches the recorder.
        SetShellHooks(nullptr);
        delete window;
    }
    // Queues a message for the main window. The event must come from new, because Qt's event queue
    // takes ownership and deletes it after delivery. With other set to true the message counts as
    // sent by another process.
    void Post(int message, intptr_t w, intptr_t l, bool other = false)
    {
        QCoreApplication::postEvent(window,
                                    new platform::WindowMessageEvent(message, w, l, std::string(), other));
    }
    Child* OpenChild()
    {
        auto* child = new Child();
        child->Erzeugen();
        child->show();
        // Runs what creating and showing the child has queued, so that counts and titles checked
        // later in a test come from the test's own steps.
        QCoreApplication::processEvents();
        return child;
    }

    CountingApplication app;
    RecordingHooks hooks;
    CountingWindow* window = nullptr;
};

TEST_F(Shell, RegisteredMessagesReachTheirHandlersOnceAndAfterThePosterReturns)
{
    Post(Application_class::InternalMessage(), -1008, 7);
    EXPECT_TRUE(hooks.internal.empty());  // queued, not run inside the post
    QCoreApplication::processEvents();
    ASSERT_EQ(hooks.internal.size(), 1u);
    EXPECT_EQ(hooks.internal[0], std::make_pair(-1008, intptr_t{7}));
    // Every registered message passes the event lookup once, the internal one included.
    EXPECT_EQ(app.looked, std::vector<int>{Application_class::InternalMessage()});

    // Taken just before the post, so refreshes caused by showing the window do not enter the
    // comparison.
    const int refreshes = window->refreshes;
    Post(Application_class::UserInterfaceMessage(), 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->refreshes, refreshes + 1);

    // An internal event from another process is never carried out.
    hooks.internal.clear();
    Post(Application_class::InternalMessage(), -1005, 0x1234, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hooks.internal.empty());
}

// A menu object that records which handler a command reached.
class RecordingMenu : public Menu_klasse {
public:
    // The handlers only write down their name and argument, so a command's path can be compared as
    // a list of strings without anything being closed, printed or sorted.
    void DateiSchliessenHandler() override { calls.push_back("close"); }
    void DateiDruckenHandler(int a) override { calls.push_back("print " + std::to_string(a)); }
    void BearbeitenPatientHandler(int id) override { calls.push_back("patient " + std::to_string(id)); }
    void MassstabHandler(int s) override { calls.push_back("scale " + std::to_string(s)); }
    void ExtraSortieren(int k) override { calls.push_back("sort " + std::to_string(k)); }
    void AusgabeObjektHandler(int id) override { calls.push_back("output " + std::to_string(id)); }
    void AnzeigeUmschaltenHandler(int id) override { calls.push_back("display " + std::to_string(id)); }
    void HilfeHandler(int id) override { calls.push_back("help " + std::to_string(id)); }
    void DateiBeendenHandler() override { calls.push_back("exit"); }
    // Unlike the handlers above, this one still calls the base class. The base version is what
    // runs a command handler during the update, which the test of the handler links relies on when
    // it expects two calls.
    int UpdateBefehl(void* u) override
    {
        calls.push_back("update");
        return Menu_klasse::UpdateBefehl(u);
    }
    std::vector<std::string> calls;
};

TEST(Menu, CommandsReachTheirHandlerAfterOneUpdate)
{
    // Pairs a command id with the one handler call it should cause. Several ids can share a
    // handler and differ in the argument: 135 gives "print 1" and 57607 gives "print 0", while
    // 32814 and 32817 both sort, with keys 5 and 6.
    const struct {
        int id;
        const char* call;  // null: no handler
    } cases[] = {
        {32844, "close"},        {135, "print 1"},         {57607, "print 0"},    {32811, "patient 32811"},
        {32825, "scale 90"},     {50181, "scale -1"},      {32814, "sort 5"},     {32817, "sort 6"},
        {50031, "output 50031"}, {32837, "display 32837"}, {57664, "help 57664"}, {57665, "exit"},
        {65289, nullptr},        {40001, nullptr},
    };
    for (const auto& c : cases) {
        // A new menu for each id, so the recorded calls and the last command id stem from this one
        // command.
        RecordingMenu menu;
        const int taken = menu.Befehl(c.id);
        std::vector<std::string> expected{"update"};
        if (c.call)
            expected.emplace_back(c.call);
        EXPECT_EQ(menu.calls, expected) << c.id;
        // 65289 is the special case: it reaches none of the recorded handlers and still counts as
        // taken. 40001 has no handler either and returns 0.
        EXPECT_EQ(taken, c.id == 65289 ? 1 : (c.call ? 1 : 0)) << c.id;
        // The id is remembered even when the command was not taken, as for 40001.
        EXPECT_EQ(menu.LastCommandId(), static_cast<unsigned>(c.id));
    }
}

namespace {
// The handler link is built from a plain function, which has no object to count in, so the count
// lives here. It is set to 0 before each use because it outlasts a single test.
int g_handled = 0;
int CountCommand(void*)
{
    ++g_handled;
    return 1;
}
}  // namespace

TEST(Menu, ACommandHandlerGoesBeforeTheTableAndAnUpdateHandlerReplacesUpdateBefehl)
{
    RecordingMenu menu;
    // CountCommand returns 1 here too, but as an update handler that does not use up the command:
    // the table still runs and "close" is recorded.
    menu.UpdateHandlerSetzen(HandlerLink_class(&CountCommand));
    g_handled = 0;
    menu.Befehl(32844);
    EXPECT_EQ(g_handled, 1);
    EXPECT_EQ(menu.calls, std::vector<std::string>{"close"});  // no UpdateBefehl, the table ran

    RecordingMenu other;
    other.BefehlHandlerSetzen(HandlerLink_class(&CountCommand));
    g_handled = 0;
    EXPECT_EQ(other.Befehl(32844), 1);
    // The update path (UpdateBefehl with the command handler) and the command itself: twice,
    // and the table never runs.
    EXPECT_EQ(g_handled, 2);
    EXPECT_EQ(other.calls, std::vector<std::string>{"update"});
}

TEST(Menu, ATakenSubMenuAndRadioCheckWorkOnTheHandle)
{
    QMenu bar;
    // Only fills position 0, so that position 1 below means the second menu.
    QMenu* first = bar.addMenu("a");
    QMenu* second = bar.addMenu("b");
    for (int id : {10, 11, 12})
        second->addAction(QString::number(id))->setData(id);
    Menu_class owner(&bar);
    Menu_class taken;
    // Positions count from zero: 1 takes over "b". Position 5 lies past the end of the two
    // entries, and the call further down reports 0 for it.
    ASSERT_EQ(taken.UntermenuUebernehmen(&owner, 1), 1);
    EXPECT_EQ(taken.Handle(), second);
    // The arguments are the first and last id of the group and the id to check. The entries carry
    // 10, 11 and 12 as their data, so id 11 is the action at index 1, and the others stay
    // unchecked.
    EXPECT_EQ(taken.CheckMenuRadioItem(10, 12, 11, 0), 1);
    EXPECT_TRUE(second->actions()[1]->isChecked());
    EXPECT_FALSE(second->actions()[0]->isChecked());
    EXPECT_EQ(taken.UntermenuUebernehmen(&owner, 5), 0);
    // A wrapper without a menu behind it answers 0 instead of failing.
    EXPECT_EQ(Menu_class().CheckMenuRadioItem(10, 12, 11, 0), 0);
    // Searches by command id, not by position: 12 is an entry of "b", so the result wraps that
    // submenu.
    ASSERT_NE(owner.UntermenuSuchen(12), nullptr);
    EXPECT_EQ(owner.UntermenuSuchen(12)->Handle(), second);
    (void)first;
    {
        Menu_class wrapper(&bar);
    }
    EXPECT_EQ(bar.actions().size(), 2);  // destroying a wrapper leaves its menu alive
}

TEST_F(Shell, TheActiveChildsMenuIsShownAndTheSameMenuChangesNothing)
{
    Menu_class* standard = window->StandardMenu();
    EXPECT_EQ(window->AktuellesMenu(), standard);
    Child* a = OpenChild();
    Child* b = OpenChild();
    window->Client()->setActiveSubWindow(a);
    EXPECT_EQ(window->AktuellesMenu(), a->Menu());
    window->Client()->setActiveSubWindow(b);
    EXPECT_EQ(window->AktuellesMenu(), b->Menu());
    // Compares lists of pointers, so the menu bar must hold the very same actions as the child's
    // menu. Copies with equal texts would fail here.
    EXPECT_EQ(window->menuBar()->actions(), b->Menu()->Handle()->actions());

    const auto before = window->menuBar()->actions();
    window->MenuSetzen(b->Menu());
    EXPECT_EQ(window->menuBar()->actions(), before);
    window->MenuSetzen(nullptr);  // only remembered
    EXPECT_EQ(window->AktuellesMenu(), nullptr);
    // After a null menu the remembered menu and the visible bar differ: AktuellesMenu is null
    // while the bar keeps the actions of the last real menu.
    EXPECT_EQ(window->menuBar()->actions(), before);
}

TEST_F(Shell, AMaximisedChildsContextMenuIsStillItsSecondMenu)
{
    Child* a = OpenChild();
    window->Client()->setActiveSubWindow(a);
    a->showMaximized();
    QCoreApplication::processEvents();
    // Makes sure that the state under test has been reached. Without it the lookup below could
    // succeed simply because the child was not treated as maximised.
    ASSERT_EQ(a->Menu()->IstFenstermenu(), 1);
    Menu_class popup;
    ASSERT_EQ(popup.UntermenuUebernehmen(a->Menu(), 1), 1);
    EXPECT_EQ(popup.Handle(), a->Menu()->Handle()->actions()[1]->menu());
}

TEST_F(Shell, ADeletedChildLeavesNoMenuBehind)
{
    // The area names the next active child only after the closed one is gone; until then the
    // main frame must not point at the closed child's menu (a use after free under ASan).
    Child* a = OpenChild();
    window->Client()->setActiveSubWindow(a);
    ASSERT_EQ(window->AktuellesMenu(), a->Menu());
    // Deleted directly and with no event processing before the check, so the main frame has to let
    // go of the menu while the child is being destroyed, not at some later event.
    delete a;
    EXPECT_EQ(window->AktuellesMenu(), window->StandardMenu());
}

TEST_F(Shell, CascadeAndTileArrangeTheChildren)
{
    Child* a = OpenChild();
    Child* b = OpenChild();
    window->Befehl(cmd::kWindowTileVertical);
    // Vertical tiling puts the children side by side: same top, different left edge. Horizontal
    // tiling below is the reverse, one above the other.
    EXPECT_EQ(a->geometry().top(), b->geometry().top());
    EXPECT_NE(a->geometry().left(), b->geometry().left());
    window->Befehl(cmd::kWindowTileHorizontal);
    EXPECT_EQ(a->geometry().left(), b->geometry().left());
    EXPECT_NE(a->geometry().top(), b->geometry().top());
    window->Befehl(cmd::kWindowCascade);
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());
    // Two rectangles that contain each other are equal, so this rules out children lying exactly
    // on top of one another.
    EXPECT_FALSE(a->geometry().contains(b->geometry()) && b->geometry().contains(a->geometry()));
}

TEST_F(Shell, ClosingStopsAtAChildThatRefusesAndTellsTheMainWindowEachTime)
{
    Child* keeps = OpenChild();
    Child* goes = OpenChild();
    keeps->refuse = true;
    window->Client()->setActiveSubWindow(goes);
    const int refreshes = window->refreshes;
    // A QPointer turns null when its object is destroyed, so it can still be asked after the child
    // is gone, where the plain pointer would dangle.
    QPointer<Child> going(goes);
    EXPECT_FALSE(window->close());
    QCoreApplication::processEvents();
    // Objects released with deleteLater wait for a DeferredDelete event, which processEvents may
    // hold back while no event loop is running. Sending these events explicitly settles the
    // deletions before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(keeps->asked, 1);  // asked once, no endless loop
    EXPECT_TRUE(keeps->isVisible());
    // The closing mark stays at 1 after the refusal, so it does not tell that the child is really
    // going away.
    EXPECT_EQ(keeps->Schliesst(), 1);
    EXPECT_GT(window->refreshes, refreshes);  // the refused close still told the main window

    // At the end of the session nothing refuses.
    QPointer<Child> kept(keeps);
    // refuse is still true here. The end of the session has to override it, hide the window and
    // destroy the child.
    window->SitzungBeenden();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(going.isNull());
}

TEST_F(Shell, APostedRequestRunsOnceLater)
{
    Child* child = OpenChild();
    // The result 1 only says that the request was accepted. It runs in the next round of event
    // processing, and the code 5 can still be read after that.
    EXPECT_EQ(child->AuftragPosten(5), 1);
    EXPECT_EQ(child->requests, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(child->requests, 1);
    EXPECT_EQ(child->RequestCode(), 5);
    // A second round shows that the request was used up by the first and does not post itself
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(child->requests, 1);
}

TEST_F(Shell, TitlesShowBlankFirstAndAStoredTitleTextWins)
{
    Child* child = OpenChild();
    child->TitelSetzen("Test");
    // The title is first replaced by as many blanks as the new text has characters, four for
    // "Test" and, further down, five for "First". The real text follows with the next event
    // processing.
    EXPECT_EQ(child->windowTitle(), "    ");
    QCoreApplication::processEvents();
    EXPECT_EQ(child->windowTitle(), "Test");

    // A stored TitelText takes precedence over the argument of TitelSetzen. A text of blanks alone
    // counts as not stored, so "Other" gets through in the second attempt.
    child->TitelText = "Kept";
    child->TitelSetzen("Other");
    QCoreApplication::processEvents();
    EXPECT_EQ(child->windowTitle(), "Kept");
    child->TitelText = "   ";
    child->TitelSetzen("Other");
    QCoreApplication::processEvents();
    EXPECT_EQ(child->windowTitle(), "Other");

    // While one change waits, a change of any child is applied at once.
    Child* second = OpenChild();
    // The order matters: the first call leaves a change waiting, which is why the second child's
    // title skips the blank stage. The waiting change must still arrive afterwards and touch only
    // its own child.
    child->TitelSetzen("First");
    second->TitelSetzen("Second");
    EXPECT_EQ(child->windowTitle(), "     ");
    EXPECT_EQ(second->windowTitle(), "Second");
    QCoreApplication::processEvents();
    EXPECT_EQ(child->windowTitle(), "First");
    EXPECT_EQ(second->windowTitle(), "Second");
}

TEST_F(Shell, FOneInAChildAsksForItsContextHelpOrTheProgramsHelp)
{
    Child* child = OpenChild();
    QApplication::setActiveWindow(window);
    child->setFocus();
    // The number travels from this property to the help call as its data, giving the pair 1 and
    // 4711. The program's help is recorded as 3 and 0.
    child->setProperty("contextHelpId", 4711);
    QTest::keyClick(child, Qt::Key_F1);
    const std::vector<std::pair<int, int>> context{{1, 4711}};
    EXPECT_EQ(app.help, context);

    // The focus outside the main window: no target, so the program's help after a short pause.
    QWidget outside;
    outside.show();
    QApplication::setActiveWindow(&outside);
    outside.setFocus();
    app.help.clear();
    child->HilfeBefehl();
    EXPECT_TRUE(app.help.empty());
    // Runs the event loop for 150 milliseconds. The pause before the program's help has to be
    // shorter than that, or the list is still empty at the comparison.
    QTest::qWait(150);
    const std::vector<std::pair<int, int>> program{{3, 0}};
    EXPECT_EQ(app.help, program);

    // F1 on the main window itself: the program's help at once.
    app.help.clear();
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(app.help, program);
}

TEST_F(Shell, AnEmptyFrameTitleComesFromTheFrameTextCutBeforePercentOrOne)
{
    // The text is cut before the first percent sign or digit 1, whichever it contains: "Shell %1"
    // keeps its trailing blank, "Velmorin1 Shell" ends before the 1, and "Velmorin" has neither
    // and is used whole.
    const struct {
        const char* text128;
        const char* title;
    } cases[] = {{"Shell %1", "Shell "}, {"Velmorin1 Shell", "Velmorin"}, {"Velmorin", "Velmorin"}};
    for (const auto& c : cases) {
        SetLanguageTexts({{128, c.text128}});
        // The qualified name calls the main frame's own version directly, without going through an
        // override in a derived window class. The empty string is what makes it fall back to the
        // frame text.
        window->MainFrame_class::TitelSetzen(String_class());
        EXPECT_EQ(window->windowTitle().toStdString(), c.title) << c.text128;
    }
    // Takes the substituted texts away again, since they are set for the whole program and not for
    // this window. A title that is given is then used as it stands, without any frame text.
    SetLanguageTexts({});
    window->MainFrame_class::TitelSetzen("Given");
    EXPECT_EQ(window->windowTitle(), "Given");
    EXPECT_EQ(window->Titel(), "Given");
}

TEST_F(Shell, AViewingOnlyProgramSaysSoInItsTitleInTheLanguageInUse)
{
    // The state is shared by the whole program and outlives the fixture, so the old value is put
    // back at the end.
    const int before = Zustand().NurLesenModus;
    Zustand().NurLesenModus = 1;
    for (const auto& [word, closing] :
         {std::pair<const char*, const char*>{"ViewingMode", " *** VIEWINGMODE"},
          {"Ansichtsmodus", " *** ANSICHTSMODUS"}}) {
        // The word is looked up when the title is rebuilt and appears in capitals after three
        // asterisks: "Ansichtsmodus" becomes " *** ANSICHTSMODUS". Only the end of the title is
        // compared, so what stands before it is left open.
        SetLanguageTexts({{40262, word}});
        window->TitelAktualisieren();
        const std::string title = window->Titel();
        // Has to stop the test on a short title: the unsigned subtraction below would wrap around
        // and substr would throw.
        ASSERT_GE(title.size(), std::strlen(closing));
        EXPECT_EQ(title.substr(title.size() - std::strlen(closing)), closing);
    }
    SetLanguageTexts({});
    Zustand().NurLesenModus = before;
}

TEST_F(Shell, TheClientAreaIsGreyWithTheNoDatabaseNoticeUntilADatabaseBelongsToTheActiveChild)
{
    auto grab = [this] {
        window->Client()->viewport()->repaint();
        return window->Client()->viewport()->grab().toImage();
    };
    // Counts pixels whose red lies within 23 of 240 and whose blue lies within 23 of 208. Green is
    // not looked at. The grey background has 128 in both channels, 112 and 80 away, so it does not
    // count.
    auto noticePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += std::abs(image.pixelColor(x, y).red() - 0xF0) < 24 &&
                                 std::abs(image.pixelColor(x, y).blue() - 0xD0) < 24
                             ? 1
                             : 0;  // the notice's colour, or near it at a smoothed glyph edge
        return count;
    };
    QImage image = grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0x80, 0x80, 0x80));
    EXPECT_GT(noticePixels(image), 20);
    EXPECT_STREQ(ProgrammFenster_klasse::KeineDatenbankText(), "NO OPEN DATABASE");

    QObject database;
    // The hook hands this object out for any window, so no child needs to be opened. Being
    // non-null is enough to make the notice disappear while the grey stays.
    hooks.database = &database;
    image = grab();
    EXPECT_EQ(noticePixels(image), 0);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0x80, 0x80, 0x80));
}

TEST_F(Shell, TheSavedPlacementComesBackAndASavedMinimisedStateShowsNormal)
{
    // The stored show command and the one expected at the first show. Normal (1) and maximised (3)
    // come back unchanged, and minimised (2) becomes 1, so the program does not start as an icon.
    const struct {
        uint32_t showCmd;
        int first;
    } cases[] = {{1, 1}, {2, 1}, {3, 3}};
    for (const auto& c : cases) {
        FensterPlatzierung placement;
        placement.showCmd = c.showCmd;
        // The edges give a size of 530 - 30 = 500 by 440 - 40 = 400, which the restored window
        // must have.
        placement.links = 30;
        placement.oben = 40;
        placement.rechts = 530;
        placement.unten = 440;
        platform::RegistryValue value;
        value.data = placement.Bytes();
        ASSERT_TRUE(platform::Registry::WriteValue(platform::RegistryHive::CurrentUser,
                                                   ProgrammFenster_klasse::PlatzierungsSchluessel(), "WP",
                                                   value));
        // Constructed after the value is written, because the constructor is what applies the
        // saved placement. No call to show is needed.
        ProgrammFenster_klasse restored;
        EXPECT_EQ(ProgrammFenster_klasse::ErsterShowBefehl(), c.first) << c.showCmd;
        EXPECT_EQ(restored.geometry().size(), QSize(500, 400));
    }
    // A value of another length counts as none.
    platform::RegistryValue bad;
    // 40 bytes instead of the 44 of a real placement. The content is refused as a whole and the
    // show command falls back to 1.
    bad.data = std::string(40, '\1');
    platform::Registry::WriteValue(platform::RegistryHive::CurrentUser,
                                   ProgrammFenster_klasse::PlatzierungsSchluessel(), "WP", bad);
    ProgrammFenster_klasse plain;
    EXPECT_EQ(ProgrammFenster_klasse::ErsterShowBefehl(), 1);

    // Closing saves the placement as 44 bytes.
    window->setGeometry(50, 60, 640, 480);
    window->close();
    platform::RegistryValue saved;
    ASSERT_TRUE(platform::Registry::ReadValue(platform::RegistryHive::CurrentUser,
                                              ProgrammFenster_klasse::PlatzierungsSchluessel(), "WP", saved));
    FensterPlatzierung read;
    ASSERT_TRUE(FensterPlatzierung::AusBytes(saved.data, read));
    // Right and bottom are stored as edges, so width and height are differences. The position
    // itself is not compared.
    EXPECT_EQ(read.rechts - read.links, 640);
    EXPECT_EQ(read.unten - read.oben, 480);
}

TEST_F(Shell, ThePositionCountsAsChangedOnlyBeyondTwentyPixels)
{
    // Sets the size that later calls are measured against. Its own result depends on what happened
    // before and is therefore ignored.
    window->PositionGeaendert();
    const QSize start = window->NutzflaecheErmitteln();
    // Exactly 20 pixels is not yet a change, and the reference size must stay where it was. Only
    // then does the single pixel added below make 21 and count. If each call moved the reference,
    // slow resizing would go unnoticed.
    window->resize(window->size() + QSize(20, 20));
    EXPECT_EQ(window->PositionGeaendert(), 0);
    window->resize(window->size() + QSize(1, 0));
    EXPECT_EQ(window->PositionGeaendert(), 1);
    EXPECT_EQ(window->NutzflaecheErmitteln().width(), start.width() + 21);
}

TEST_F(Shell, TheCancelCommandAsksBeforeItEndsTheProgram)
{
    // The answer must be queued before the command, as the question comes up in the course of it.
    // 7 leaves the window open and 6 lets it close.
    testenv::Dialogs().Answer(7);
    window->Befehl(cmd::kCancel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    testenv::Dialogs().Answer(6);
    window->Befehl(cmd::kCancel);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    // The frame's routing offered the command to the application as well.
    EXPECT_EQ(std::count(hooks.commands.begin(), hooks.commands.end(), cmd::kCancel), 2);
}

}  // namespace

TEST(ProgramWindow, ThePlaceBesideTheHelpKeepsItsMinimumAndTheBottomMargin)
{
    // 290 + 750 = 1040 leaves 40 pixels free at the bottom of 1080, and 1152 is six tenths of
    // 1920. On the smaller screen six tenths of 1024 would be about 614, so the minimum width of
    // 1000 applies. The height there is 768 - 40 = 728, starting at the top.
    EXPECT_EQ(ProgrammFenster_klasse::NebenHilfeRechteck(1920, 1080), QRect(0, 290, 1152, 750));
    EXPECT_EQ(ProgrammFenster_klasse::NebenHilfeRechteck(1024, 768), QRect(0, 0, 1000, 728));
}

// Window > Cascade on a 1440 x 900 main window with three children: each child keeps at least
// half the client area (no bare title bars), lies inside it, steps down by a title bar from the
// one before, and the active child stays in front.
TEST_F(Shell, CascadeKeepsTheChildrenLargeAndTheActiveOneInFront)
{
    window->resize(1440, 900);
    std::vector<Child*> kinder{OpenChild(), OpenChild(), OpenChild()};
    // Activates the child opened first, which is not the last in the order of opening. The checks
    // at the end can therefore tell a cascade that follows activation from one that follows
    // creation.
    window->Client()->setActiveSubWindow(kinder[0]);
    window->Befehl(cmd::kWindowCascade);
    QCoreApplication::processEvents();
    const QRect flaeche = window->Client()->viewport()->rect();
    // Collects the distinct top edges. Three entries mean that no two children share one, and the
    // largest, at the end of the sorted set, belongs to the lowest step.
    std::set<int> oben;
    for (Child* k : kinder) {
        const QRect r = k->geometry();
        EXPECT_TRUE(flaeche.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(r.width(), flaeche.width() / 2);
        EXPECT_GE(r.height(), flaeche.height() / 2);
        oben.insert(r.y());
    }
    EXPECT_EQ(oben.size(), 3u);
    EXPECT_EQ(window->Client()->activeSubWindow(), kinder[0]);
    EXPECT_EQ(kinder[0]->geometry().y(), *oben.rbegin());  // in front, the last step down
}
