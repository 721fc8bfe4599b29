/*
 * Follows a help request from the choice of the help file to the page on the screen, with real
 * windows and with both the shipped pages and small sets written here. A request goes in through
 * the help system or the application, and the tests read the outcome back from the one
 * HelpWindow_class instance, mostly through ShownPage. Placement, overlap marker and viewer state
 * are files on disk that outlive a test, so the fixture closes help and removes the placement
 * before and after a test, and the marker after it. The tests without the fixture cover topic
 * numbers, file choice and placement arithmetic.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextOption>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/System.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/HelpSystem.h"
#include "ui/HelpWindow.h"

// The build copies the help pages into the program folder's "help/", beside this test.
namespace {
// Sets an environment variable for the scope and puts the former state back at its end. The name
// is kept as a pointer, not copied, so it must outlive the object; the callers pass literals.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before setenv runs, because the buffer getenv points to may
        // change with the variable.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

// Replaces the file's whole content. The stream does not create folders and a failed open goes
// unreported, so callers make the folder first.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

// Reads in binary so that the "\r\n" line ends can be compared exactly. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from taking such an
    // expression for a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Rechteck_klasse Rect(int left, int top, int right, int bottom)
{
    Rechteck_klasse r;
    r.Links = left;
    r.Oben = top;
    r.Rechts = right;
    r.Unten = bottom;
    r.Berechnen();
    return r;
}

// Gives "(closed)" both when no window exists and when it is merely hidden, so one comparison
// covers page and visibility.
String_class ShownPage()
{
    HelpWindow_class* window = HelpWindow_class::Instance();
    return window && window->isVisible() ? window->TopicPage() : String_class("(closed)");
}

class HelpSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        help_.SetHelpFile(&app_, "", 9);  // the shipped English pages
        app_.SetHelpSystem(&help_);
        help_.CloseAll();
        // A placement left on disk would be used up by the first window a test opens and move it,
        // so each test starts without one.
        RemoveFile(help_.PlacementFile());
    }
    void TearDown() override
    {
        help_.CloseAll();
        RemoveFile(help_.PlacementFile());
        RemoveFile(help_.OverlapFile());
    }

    // Drops the error on purpose: the files are often not there, and the tests only need them gone
    // afterwards.
    static void RemoveFile(const std::string& path)
    {
        int error = 0;
        platform::RemoveFile(path, error);
    }

    // A help folder of our own: "<folder>/help/en/" with the named pages.
    String_class OwnPages(const std::string& name, std::initializer_list<const char*> pages)
    {
        const std::string folder = testenv::FreshDir(name);
        platform::CreateFolders(folder + "/help/en");
        for (const char* page : pages)
            WriteFile(folder + "/help/en/" + page,
                      std::string("<html><head><title>") + page + "</title></head></html>");
        // No such .CHM file is written. The path only leads to the pages, which are looked up in
        // "help/en/" beside it.
        return String_class(folder) + "/V_ENGLIS.CHM";
    }

    Application_class app_;
    HilfeSystem_klasse help_;
};
}  // namespace

// The prefix picks an offset that is added to the number, so IDR_MAINFRAME with 128 gives 0x20000
// + 128 = 131200, the main topic used further down. Case does not matter, as "idd_" shows. A name
// that does not begin with a known prefix, an empty one and a bare "ID" give 0.
TEST(HelpIdFromName, ThePrefixGivesTheRange)
{
    struct Case {
        const char* name;
        int number;
        int expected;
    } const cases[] = {
        {"idd_ABOUT", 5, 5 + 0x20000},
        {"IDX_TOPIC", 7, 7},
        {"ID_FILE_OPEN", 1, 1 + 0x10000},
        {"IDR_MAINFRAME", 128, 131200},
        {"IDP_FAILED", 3, 3 + 0x30000},
        {"IDC_LIST", 4, 4 + 0x50000},
        {"HELLO", 5, 0},
        {"", 5, 0},
        {"ID", 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpSystem_class::HelpIdFromName(c.name, c.number), c.expected) << c.name;
}

// The primary language is the low ten bits of the Windows language number: 1031 (0x0407) and
// 0x0807 both leave 7, German, and take the German file. The other languages listed here, French
// and Italian among them, take the English one. A folder is accepted with or without its closing
// slash.
TEST(HelpFile, ChosenByTheLanguagesPrimaryLanguage)
{
    Application_class app;
    HelpSystem_class help;
    struct Case {
        const char* folder;
        int language;
        std::string expected;
    } const cases[] = {
        {"/opt/v", 1031, "/opt/v/V_GERMAN.CHM"},   {"/opt/v/", 0x0807, "/opt/v/V_GERMAN.CHM"},
        {"/opt/v", 9, "/opt/v/V_ENGLIS.CHM"},      {"/opt/v", 0x040C, "/opt/v/V_ENGLIS.CHM"},
        {"/opt/v", 0x0410, "/opt/v/V_ENGLIS.CHM"}, {"/opt/v", 0x0409, "/opt/v/V_ENGLIS.CHM"},
    };
    for (const Case& c : cases) {
        help.SetHelpFile(&app, c.folder, c.language);
        EXPECT_EQ(help.HelpFile(), c.expected) << c.language;
        EXPECT_EQ(app.HelpFilePath, c.expected);
    }
    {
        // Language 0 leaves the choice to the environment's locale, and an empty folder stands for
        // the program's own. LC_ALL is the variable to set because it overrides the other locale
        // variables.
        ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        help.SetHelpFile(&app, "", 0);
        EXPECT_EQ(help.HelpFile(), System_klasse::ApplikationVerzeichnis() + "V_GERMAN.CHM");
    }
    {
        ScopedEnv all("LC_ALL", "C");
        help.SetHelpFile(nullptr, "", 0);
        EXPECT_EQ(help.HelpFile(), System_klasse::ApplikationVerzeichnis() + "V_ENGLIS.CHM");
    }
}

// Beside the program the help window gets a quarter of the screen's width: 1280 / 4 = 320, hence
// 800 to 1120 on the right or 180 to 500 on the left. Over it, the window ends 2 short of the
// screen's right edge and 44 short of its bottom, a third as wide and half as high as the screen
// or the program's window. With negative edges taken as 0, a window of 1200 by 1000 gives 400 by
// 500, so 878 to 1278 and 480 to 980.
TEST(HelpPlacement, BesideBelowAboveOrOverTheProgramsWindow)
{
    using P = HelpSystem_class::Placement;
    struct Case {
        const char* what;
        Rechteck_klasse program;
        int desktop;
        P expected;
    } const cases[] = {
        {"right of it", Rect(0, 0, 800, 600), 0, P{800, 0, 1120, 600, 0}},
        {"left of it", Rect(500, 0, 1280, 600), 0, P{180, 0, 500, 600, 0}},
        {"below it", Rect(0, 0, 1280, 500), 0, P{0, 501, 1280, 834, 0}},
        {"above it", Rect(0, 600, 1280, 1024), 0, P{0, 318, 1280, 600, 0}},
        {"over it, desktop", Rect(100, 100, 200, 200), 1, P{852, 468, 1278, 980, 1}},
        {"over it, negative edges count as 0", Rect(-10, -10, 1200, 1000), 0, P{878, 480, 1278, 980, 1}},
    };
    for (const Case& c : cases) {
        const P p = HelpSystem_class::HelpPlacement(c.program, 1280, 1024, c.desktop);
        EXPECT_EQ(p.left, c.expected.left) << c.what;
        EXPECT_EQ(p.top, c.expected.top) << c.what;
        EXPECT_EQ(p.right, c.expected.right) << c.what;
        EXPECT_EQ(p.bottom, c.expected.bottom) << c.what;
        EXPECT_EQ(p.overlapping, c.expected.overlapping) << c.what;
    }
}

TEST_F(HelpSystemTest, PreparingWritesThePlacementAndTheOverlapMarker)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The screen's right and bottom edges, not its size: the two differ when the screen does not
    // start at 0, 0.
    const int dw = screen.x() + screen.width();
    const int dh = screen.y() + screen.height();
    const String_class state = HelpSystem_class::HelpStateFile();
    platform::CreateFolders(state.FolderOfPath());
    // The old state has to exist beforehand, or its absence after the preparation would prove
    // nothing.
    WriteFile(state, "old viewer state");

    help_.HilfeFensterVorbereiten(Rect(0, 0, dw, dh), 1);
    const HelpSystem_class::Placement over = HelpSystem_class::HelpPlacement(Rect(0, 0, dw, dh), dw, dh, 1);
    EXPECT_EQ(over.right, dw - 2);
    EXPECT_EQ(over.bottom, dh - 44);
    EXPECT_EQ(ReadFile(help_.PlacementFile()), HelpSystem_class::PlacementLine(over) + "\r\n");
    EXPECT_EQ(ReadFile(help_.OverlapFile()), "YES\r\n");
    EXPECT_EQ(help_.HilfeUeberlappt(), 1);
    // Both files stay beside the viewer's state, out of the documents folder that holds the
    // user's printed reports.
    EXPECT_EQ(String_class(help_.PlacementFile()).FolderOfPath(), state.FolderOfPath());
    EXPECT_EQ(String_class(help_.OverlapFile()).FolderOfPath(), state.FolderOfPath());
    EXPECT_FALSE(platform::Exists(System_klasse::DokumenteVerzeichnis() + "HelpDim.dat"));
    EXPECT_FALSE(platform::Exists(state)) << "no master state: the old one is gone all the same";

    // A small window in the corner leaves room on its right, so help starts at 100 and overlaps
    // nothing. The marker written by the first preparation must disappear again.
    help_.HilfeFensterVorbereiten(Rect(0, 0, 100, 100), 0);
    const HelpSystem_class::Placement beside =
        HelpSystem_class::HelpPlacement(Rect(0, 0, 100, 100), dw, dh, 0);
    EXPECT_EQ(beside.left, 100);
    EXPECT_EQ(ReadFile(help_.PlacementFile()), HelpSystem_class::PlacementLine(beside) + "\r\n");
    EXPECT_EQ(help_.HilfeUeberlappt(), 0);
    EXPECT_FALSE(platform::Exists(help_.OverlapFile()));

    WriteFile(state, "x");
    help_.HilfeZustandLoeschen();
    EXPECT_FALSE(platform::Exists(state));
}

TEST_F(HelpSystemTest, TheSameRequestTwiceClosesHelpUnlessForced)
{
    help_.ShowContext(131200);
    EXPECT_EQ(ShownPage(), "131200.html");
    help_.ShowContext(131200);
    EXPECT_EQ(ShownPage(), "(closed)");
    help_.ShowContext(131200);
    EXPECT_EQ(ShownPage(), "131200.html");

    // The last argument forces the topic: the second identical call leaves the page open where
    // ShowContext would have closed it. Showing a topic also clears the stored number and name.
    help_.HilfeAnzeigen("IDD_ERROR", 100, 1);  // 0x20000 + 100: the serious-error topic
    help_.HilfeAnzeigen("IDD_ERROR", 100, 1);
    EXPECT_EQ(ShownPage(), "131172.html");
    EXPECT_EQ(help_.ThemaNummer(), 0);
    EXPECT_EQ(help_.ThemaName(), "");

    // The empty name makes the request take the stored topic, which is again 131172. As that page
    // is already open and nothing is forced, help closes.
    help_.ThemaSetzen("IDD_ERROR", 100);  // a topic set ahead, shown by the next request
    help_.HilfeAnzeigen("", 0, 0);
    EXPECT_EQ(ShownPage(), "(closed)") << "the same request as before, not forced";
}

TEST_F(HelpSystemTest, AMissingPageFallsBackToTheFallbackTopicAndTheIndex)
{
    // There is no page for 4711, so the fallback topic 105540 opens with the index beside it.
    help_.ShowContext(4711);
    ASSERT_NE(HelpWindow_class::Instance(), nullptr);
    EXPECT_EQ(ShownPage(), "105540.html");
    EXPECT_TRUE(HelpWindow_class::Instance()->IndexShown());

    // A set without the fallback page: the index in both panes.
    const String_class own = OwnPages("help-no-fallback", {"index.html", "131200.html"});
    help_.CloseAll();
    help_.CallHtmlHelp(own, HelpSystem_class::kHelpContext, 4711, 0);
    EXPECT_EQ(ShownPage(), "index.html");
    EXPECT_TRUE(HelpWindow_class::Instance()->IndexShown());

    // No pages at all: no window, no crash.
    const String_class none = OwnPages("help-none", {});
    help_.CloseAll();
    help_.CallHtmlHelp(none, HelpSystem_class::kHelpContext, 4711, 0);
    EXPECT_EQ(HelpWindow_class::Instance(), nullptr);
}

TEST_F(HelpSystemTest, AWindowsPlacementIsUsedOnceWithItsMinimumSize)
{
    // WriteFile needs the folder, and nothing in this test has created it yet.
    platform::CreateFolders(String_class(help_.PlacementFile()).FolderOfPath());
    WriteFile(help_.PlacementFile(), "/TOP:10 /LEFT:20 /BOTTOM:600 /RIGHT:50\r\n");
    help_.ShowContext(131172);
    HelpWindow_class* window = HelpWindow_class::Instance();
    ASSERT_NE(window, nullptr);
    // A width below 100 becomes 300, or the width the page's words need when that is more.
    EXPECT_EQ(window->geometry().topLeft(), QPoint(20, 10));
    // Height is bottom minus top, 600 - 10 = 590, and is kept. The width, 50 - 20 = 30, falls
    // below the minimum and is replaced.
    EXPECT_EQ(window->height(), 590);
    EXPECT_GE(window->width(), 300) << "a width below 100 becomes 300";
    EXPECT_LE(window->width(), 520);
    EXPECT_FALSE(platform::Exists(help_.PlacementFile()));

    // The first window used up the file, so a second placement has to be written. Its width is 700
    // - 200 = 500, its height only 150 - 100 = 50. The pointer from above is used again, so the
    // open window must be moved, not replaced.
    WriteFile(help_.PlacementFile(), "/TOP:100 /LEFT:200 /BOTTOM:150 /RIGHT:700\r\n");
    help_.CallHtmlHelp(help_.HelpFile(), HelpSystem_class::kDisplayIndex, 0, 0);
    EXPECT_EQ(window->geometry(), QRect(200, 100, 500, 400)) << "a height below 100 becomes 400";
    EXPECT_EQ(ShownPage(), "131200.html") << "a placed index opens the main topic first";
    EXPECT_TRUE(window->IndexShown());
}

TEST_F(HelpSystemTest, TheApplicationsContextHelpChoosesTheTopic)
{
    // SetHelpSystem in the fixture also makes the application the one that answers the dialogs'
    // help requests; passing nullptr at the end withdraws it.
    EXPECT_EQ(DialogHelp_class::Instance(), &app_);
    QWidget dialog;
    // The window carries its topic as a property. It counts only when the request brings no
    // number: with 131200 given, that topic wins over the 131172 stored here.
    dialog.setProperty(DialogHelp_class::kContextHelpProperty, 131172);
    struct Case {
        QWidget* window;
        int command;
        int data;
        const char* page;
    } const cases[] = {
        {nullptr, 1, 0, "131200.html"},  // context without an id: the main window's topic
        {nullptr, 3, 0, "131200.html"},      {&dialog, 1, 0, "131172.html"},  // the window's context help id
        {&dialog, 1, 131200, "131200.html"}, {nullptr, 15, 105540, "105540.html"},
    };
    for (const Case& c : cases) {
        // Help starts closed for each case, so a page left by the case before cannot pass for this
        // one's.
        help_.CloseAll();
        app_.HilfeAufrufen(c.window, c.command, c.data);
        EXPECT_EQ(ShownPage(), c.page) << c.command << " " << c.data;
    }
    help_.CloseAll();
    app_.HilfeAufrufen(nullptr, 3, 1);  // the index
    ASSERT_NE(HelpWindow_class::Instance(), nullptr);
    EXPECT_TRUE(HelpWindow_class::Instance()->IndexShown());
    EXPECT_EQ(ShownPage(), "index.html");

    app_.SetHelpSystem(nullptr);
    EXPECT_EQ(DialogHelp_class::Instance(), nullptr);
    help_.CloseAll();
    app_.HilfeAufrufen(nullptr, 1, 0);
    EXPECT_EQ(ShownPage(), "(closed)") << "without a help system nothing opens";
}

TEST_F(HelpSystemTest, EachLanguageHasItsOwnPages)
{
    for (int language : {1031, 9}) {
        help_.SetHelpFile(&app_, "", language);
        for (int topic : {131200, 131172, 105540}) {
            help_.CloseAll();
            help_.ShowContext(topic);
            ASSERT_NE(HelpWindow_class::Instance(), nullptr) << language << " " << topic;
            EXPECT_EQ(ShownPage(), std::to_string(topic) + ".html") << language;
            // The page names are the same in both languages, so only the folder tells which set
            // was opened.
            EXPECT_EQ(HelpWindow_class::Instance()->Folder(),
                      System_klasse::ApplikationVerzeichnis() + (language == 1031 ? "help/de/" : "help/en/"));
        }
    }
}

// Placed narrow beside a wide main window, the help window still shows every page of both
// languages without breaking a word inside: each pane is as wide as the widest word it shows.
TEST_F(HelpSystemTest, ANarrowPlacementBreaksNoWordOfAnyPage)
{
    // How far the widest line of `pane`'s page reaches beyond the pane when words may break only
    // between them (0 or less: every word fits).
    auto ueberstand = [](QTextBrowser* pane) {
        // Works on a copy, because changing the wrap mode of the pane's own document would alter
        // the page on display.
        std::unique_ptr<QTextDocument> probe(pane->document()->clone());
        QTextOption option = probe->defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        probe->setDefaultTextOption(option);
        probe->setTextWidth(pane->viewport()->width());
        // With breaks allowed only between words, a word wider than the pane sticks out and raises
        // the ideal width: a 300 wide word in a 280 wide pane gives 20.
        return probe->idealWidth() - pane->viewport()->width();
    };
    for (int language : {1031, 9}) {
        help_.SetHelpFile(&app_, "", language);
        const std::string folder =
            System_klasse::ApplikationVerzeichnis() + (language == 1031 ? "help/de/" : "help/en/");
        int pages = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The index is no topic of its own; it is measured in its pane along with each topic
            // below.
            if (entry.path().extension() != ".html" || name == "index.html")
                continue;
            // The file name is the topic number, and atoi stops at the dot: "131172.html" gives
            // 131172. A name without a leading number gives 0 and fails the next check.
            const int topic = std::atoi(name.c_str());
            ASSERT_GT(topic, 0) << name;
            help_.CloseAll();
            // The placement the main window leaves for a narrow help window beside it.
            WriteFile(help_.PlacementFile(), "/TOP:0 /LEFT:700 /BOTTOM:700 /RIGHT:1000\r\n");
            help_.CallHtmlHelp(help_.HelpFile(), HelpSystem_class::kHelpContext, topic, 1);
            HelpWindow_class* window = HelpWindow_class::Instance();
            ASSERT_NE(window, nullptr) << name;
            // Asking for the index second fills the index pane and must leave the topic in place,
            // which the check on TopicPage confirms.
            help_.CallHtmlHelp(help_.HelpFile(), HelpSystem_class::kDisplayIndex, 0, 1);
            window->show();
            // Lets pending resize and layout events run, so that the pane widths measured below
            // are the final ones.
            QCoreApplication::processEvents();
            ASSERT_EQ(window->TopicPage(), name);
            auto* topicPane = window->findChild<QTextBrowser*>(QStringLiteral("helpTopic"));
            auto* indexPane = window->findChild<QTextBrowser*>(QStringLiteral("helpIndex"));
            ASSERT_TRUE(topicPane && indexPane);
            // The half pixel allows for layout widths being fractional while the pane's width is a
            // whole number.
            EXPECT_LE(ueberstand(topicPane), 0.5) << language << " " << name << " in " << topicPane->width();
            EXPECT_LE(ueberstand(indexPane), 0.5) << language << " index in " << indexPane->width();
            ++pages;
        }
        // Guards against a folder with few or no pages, for which the loop would pass without
        // having checked much.
        EXPECT_GT(pages, 50) << language;
    }
}
