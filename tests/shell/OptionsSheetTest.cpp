// The options sheet and its three pages: what OK and Apply write into the stored options record
// (only the fields of the pages shown, at their offsets, merged with what another process saved
// meanwhile), the inverted boxes, Apply then Cancel, the special page's orientation and backup
// folder, the perimeter page's bindings, and the options command's restart and re-open rules.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "platform/OpenDocument.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/SerialPorts.h"
#include "shell/GeneralPage.h"
#include "shell/Menu.h"
#include "shell/OptionsSheet.h"
#include "shell/PerimeterPage.h"
#include "shell/ProgramWindow.h"
#include "shell/ReceiverAccess.h"
#include "shell/ShellHooks.h"
#include "shell/SpecialPage.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/DialogScript.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/WindowText.h"

namespace {

// Fixture for the options sheet. A test that needs start values puts them into options->Daten and
// stores them with Setzen before it builds the sheet; what the sheet saved is then read back with
// Stored(), and what it bound or posted from the hooks.
struct Sheet : ShellWindow {
    void TearDown() override
    {
        ShellWindow::TearDown();
        // The script is a static member of the sheet's class, so it outlives the sheet and the
        // test. Left set, it would work the next sheet that the options command opens.
        OptionenDialog_class::SkriptEingaben = nullptr;
    }
    // Another program saves a field the sheet does not edit while the sheet is open.
    void OtherProgramSaves()
    {
        // A second options object plays the other process. It reads the stored record first, so
        // its save carries the current values next to the two fields it changes.
        Optionen_klasse other;
        other.Einlesen();
        other.Daten.SetAgentWindowOption(7);
        other.Daten.SetBoundDevice(3, 2);
        other.Setzen();
    }
    // QAbstractButton::click acts as the user's click does: it toggles a box, chooses a radio
    // button and sends the signals. On a disabled button it does nothing, so a control that may be
    // greyed has to be checked for that first.
    static void Click(OptionenSeite_class& page, int id) { page.Element<QAbstractButton>(id)->click(); }
};

}  // namespace

// Goes through 18 combinations: two languages, three pages to open on and three pages to look at.
// The language matters because the texts differ in length, the opening page because the size taken
// there has to serve the other two as well.
TEST_F(Sheet, EveryPageShowsWholeAsTheSheetOpensInBothLanguages)
{
    for (uint16_t language : {uint16_t{9}, uint16_t{1031}}) {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(language, "", 0), 1);
        // A page is set up when it is first chosen (the next test finds the special page not
        // initialised while the general one is shown). The size at opening must therefore already
        // fit pages that have not been in front yet.
        for (int first = 0; first < 3; ++first) {
            OptionenDialog_class sheet(4412, nullptr, first);
            sheet.show();
            QCoreApplication::processEvents();
            // Read after the events have run, when the layout has settled, and before another page
            // is chosen. Any growth caused by a later page then shows as a difference.
            const QSize opened = sheet.size();
            for (int page = 0; page < 3; ++page) {
                const std::string fall = std::to_string(language) + " opened on " + std::to_string(first) +
                                         ", page " + std::to_string(page);
                sheet.SeiteWaehlen(page);
                QCoreApplication::processEvents();
                // The sheet keeps the size it opened at; every control of the page lies inside
                // the page and has at least the room its text needs.
                EXPECT_EQ(sheet.size(), opened) << fall;
                QWidget* seite = sheet.Seite(page);
                const QRect platz = seite->rect();
                int controls = 0;
                for (QWidget* w : seite->findChildren<QWidget*>()) {
                    // Controls hidden on purpose take no part. A combo box's popup container is a
                    // child in the object tree but a window of its own on the screen, so its
                    // position says nothing about the page.
                    if (!w->isVisibleTo(seite) || w->parentWidget() == nullptr ||
                        !qobject_cast<QWidget*>(w->parent()) || w->inherits("QComboBoxPrivateContainer"))
                        continue;
                    if (w->window() != sheet.window())
                        continue;
                    // A control inside a group box has a position relative to that box. mapTo
                    // turns it into the page's coordinates, without which contains() would compare
                    // two different origins.
                    const QRect r(w->mapTo(seite, QPoint(0, 0)), w->size());
                    EXPECT_TRUE(platz.contains(r)) << fall << " " << w->objectName().toStdString();
                    // These kinds size themselves by their text and font: minimumSizeHint is the
                    // least room in which the text is not cut. A translation too long for its
                    // control gives a width below the hint.
                    if (w->inherits("QAbstractButton") || w->inherits("QLabel") || w->inherits("QGroupBox") ||
                        w->inherits("QComboBox") || w->inherits("QLineEdit")) {
                        ++controls;
                        EXPECT_GE(w->width(), w->minimumSizeHint().width())
                            << fall << " " << w->objectName().toStdString();
                        EXPECT_GE(w->height(), w->minimumSizeHint().height())
                            << fall << " " << w->objectName().toStdString();
                    }
                }
                // Guards against an empty pass: had the filters above dropped everything, no check
                // in the loop would have run. At least 16 controls with text must have been
                // measured.
                EXPECT_GT(controls, 15) << fall;
            }
            sheet.Abbrechen();
        }
        resources.FreeLanguageLibrary(1);
    }
}

// Compares the whole record byte by byte after OK. The expected record is the one from before plus
// the other program's two fields and the edits made here, so a field written at a wrong offset
// shows twice: where it is missing and where it landed.
TEST_F(Sheet, OkWritesTheGeneralFieldsAtTheirOffsetsAndNothingElse)
{
    OptionsRecord before = Stored();
    before.SetSeriesOrientation(0);  // a value the special page would change, were it shown
    {
        Optionen_klasse o;
        o.Daten = before;
        o.Setzen();
    }
    OptionenDialog_klasse sheet;
    OptionenAllgemeinDialog_klasse& page = sheet.Allgemein();
    ASSERT_TRUE(page.Initialisiert());
    // The special page turns a stored orientation of 0 into 2 when it is applied. As it has not
    // been shown here, the 0 must still be there after OK, which proves that a page not shown
    // writes nothing.
    EXPECT_FALSE(sheet.Spezial().Initialisiert());
    // Called after the sheet has been built, so that the sheet's own copy of the record is out of
    // date. Writing that copy back whole would undo both fields.
    OtherProgramSaves();
    // The order counts. The language click brings the date format 1031, and the American button
    // then replaces it with 1033; the other way round, offset 2292 would end as 1031.
    Click(page, 4201);  // German; the date format follows
    Click(page, 4207);  // then American
    Click(page, 4211);  // viewing mode off
    Click(page, 4212);
    Click(page, 4228);  // inverted: checked means 0
    Click(page, 4226);  // inverted, checked at the default 0: now unchecked, stores 1
    page.Element<QLineEdit>(4231)->setText("Line one   ");
    // The field has 25 bytes, which is 24 characters and the closing zero. The text is therefore
    // cut after "longer th", while the trailing blanks of the line above are dropped.
    page.Element<QLineEdit>(4234)->setText("A line that is longer than twenty-four");
    EXPECT_TRUE(sheet.Knopf(OptionenDialog_class::kUebernehmen)->isEnabled());
    sheet.Ok();

    const OptionsRecord after = Stored();
    // The expected values go in at raw offsets and not through the named setters. A setter with a
    // wrong offset would otherwise be wrong on both sides and pass.
    OptionsRecord expected = before;
    expected.SetInt32At(2169, 7);  // the other program's fields survive
    // The bound devices are four-byte numbers counted by port from offset 17, so port 3 lies at 17
    // + 3 * 4 = 29.
    expected.SetInt32At(17 + 12, 2);
    expected.SetInt32At(2089, 1031);
    expected.SetInt32At(2292, 1033);
    expected.SetByteAt(2627, 0);
    expected.SetInt32At(2296, 1);
    expected.SetInt32At(2276, 0);
    expected.SetInt32At(2288, 1);
    // The text lines follow each other in steps of 25 bytes from 2380. Box 4231 is the first, and
    // 4234 the fourth at 2380 + 3 * 25 = 2455.
    expected.SetTextAt(2380, 25, "Line one");
    expected.SetTextAt(2455, 25, "A line that is longer th");
    // The four bytes at offsets 9 to 12 are left out of the comparison; every other byte up to
    // kSize has to agree.
    for (int i = 0; i < OptionsRecord::kSize; ++i)
        if (i < 9 || i > 12)
            EXPECT_EQ(after.ByteAt(i), expected.ByteAt(i)) << "offset " << i;
    // The language, the date format and the viewing mode reach the program at once.
    EXPECT_EQ(ProgrammSprache, 1031);
    EXPECT_EQ(ProgrammDatumsformat, 1033);
    EXPECT_EQ(Laufmodi::Programm().NurLesen, 0);
    // OK has changed these two globals of the running program. They go back to English here, since
    // they outlive the sheet and the record.
    ProgrammSprache = 9;
    ProgrammDatumsformat = 9;
}

// Sets each of the eleven boxes on and then off, with a new sheet each time. The record is kept
// between the rounds, so the second round also shows that the box is loaded with the state just
// stored.
TEST_F(Sheet, EachBoxOfTheGeneralPageStoresItsFieldTheInvertedOnesTheOtherWayRound)
{
    const struct {
        int box;
        int offset;
        int width;  // 1 byte or 4
        int whenChecked;
    } cases[] = {
        {4211, 2627, 1, 1}, {4212, 2296, 4, 1}, {4213, 2621, 1, 1}, {4216, 2336, 4, 1},
        {4224, 2586, 1, 1}, {4221, 2284, 4, 1}, {4220, 2300, 4, 1}, {4228, 2276, 4, 0},
        {4227, 2622, 1, 1}, {4226, 2288, 4, 0}, {4225, 2480, 4, 1},
    };
    Laufmodi::Programm().LinkName = "GDT";  // 4225 is offered with a link only
    for (const auto& c : cases)
        for (bool checked : {true, false}) {
            OptionenDialog_klasse sheet;
            auto* box = sheet.Allgemein().Element<QCheckBox>(c.box);
            ASSERT_TRUE(box->isEnabled()) << c.box;
            // click() toggles, so it is used only when the loaded state is not the wanted one.
            // Clicking regardless would store the opposite value whenever the box already stood
            // right.
            if (box->isChecked() != checked)
                box->click();
            sheet.Ok();
            const OptionsRecord stored = Stored();
            // The width has to be respected when reading. Boxes 4213 and 4227 own the neighbouring
            // bytes 2621 and 2622, so a four-byte read at 2621 would mix both values.
            const int value = c.width == 1 ? stored.ByteAt(c.offset) : stored.Int32At(c.offset);
            EXPECT_EQ(value, checked ? c.whenChecked : 1 - c.whenChecked) << c.box << " " << checked;
        }
    Laufmodi::Programm().LinkName = "";
    // A new sheet is needed: the link's name has to be cleared before the page is set up for the
    // box to come up greyed.
    OptionenDialog_klasse sheet;
    EXPECT_FALSE(sheet.Allgemein().Element<QCheckBox>(4225)->isEnabled());
}

// Language code 0 belongs to no button, so the group opens with none marked, and Apply stays off
// because loading is not a change. From there each language click must bring its date format, and
// a repeated click must leave the choice standing.
TEST_F(Sheet, TheLanguageChoosesTheDateFormatAndAnUnknownLanguageChoosesNoButton)
{
    options->Daten.SetLanguageCode(0);
    options->Setzen();
    OptionenDialog_klasse sheet;
    OptionenAllgemeinDialog_klasse& page = sheet.Allgemein();
    for (int id : {4202, 4201, 4203, 4204})
        EXPECT_FALSE(page.Markiert(id));
    EXPECT_FALSE(sheet.Knopf(OptionenDialog_class::kUebernehmen)->isEnabled());
    // Pairs of a language button and the date button it brings. 4201 stands last because the lines
    // below click it a second time and read its code.
    const std::pair<int, int> follows[] = {{4202, 4206}, {4203, 4208}, {4204, 4208}, {4201, 4208}};
    for (const auto& [language, date] : follows) {
        Click(page, language);
        EXPECT_TRUE(page.Markiert(date)) << language;
        EXPECT_TRUE(page.Markiert(language));
    }
    // The chosen button again: no change.
    Click(page, 4201);
    EXPECT_TRUE(page.Markiert(4201));
    EXPECT_EQ(page.GewaehlteSprache(), 1031);
}

// Tries all 16 moves between language buttons and all 16 between date buttons, each on a new
// sheet. Every move is checked three ways: the buttons marked, the state of Apply, and the codes
// stored after OK.
TEST_F(Sheet, EveryPairOfLanguageAndDateButtons)
{
    // The arrays are read in pairs by index, and the first language is English: sprachen[0] is
    // 4202 with code 9, sprachen[1] is 4201 with code 1031. In the same way daten[3] is 4209 with
    // date code 255. A new entry has to go into both arrays of its pair.
    const int sprachen[4] = {4202, 4201, 4203, 4204};
    const int sprachCodes[4] = {9, 1031, 1036, 1040};
    const int daten[4] = {4208, 4206, 4207, 4209};
    const int datumCodes[4] = {1031, 9, 1033, 255};
    // Returns every marked id of a group, not just the first. Comparing the result with a list of
    // one proves both that the expected button is on and that the other three are off.
    auto gewaehlt = [](OptionenSeite_class& page, const int(&gruppe)[4]) {
        std::vector<int> an;
        for (int id : gruppe)
            if (page.Markiert(id))
                an.push_back(id);
        return an;
    };
    // From each language to each: a new one sets its date format (English the English one,
    // the others the German one), the same one leaves the American format chosen before.
    for (int von = 0; von < 4; ++von)
        for (int nach = 0; nach < 4; ++nach) {
            options->Daten.SetLanguageCode(sprachCodes[von]);
            // No language brings 1033 by itself. If 4207 is still marked after the click, the date
            // format was left alone; if not, the click has set it.
            options->Daten.SetDateFormatCode(1033);
            options->Setzen();
            OptionenDialog_klasse sheet;
            OptionenAllgemeinDialog_klasse& page = sheet.Allgemein();
            Click(page, sprachen[nach]);
            const bool gleich = von == nach;
            const std::string fall = std::to_string(sprachen[von]) + " -> " + std::to_string(sprachen[nach]);
            EXPECT_EQ(gewaehlt(page, sprachen), std::vector<int>{sprachen[nach]}) << fall;
            // For example 4201 to 4202 (von 1, nach 0) marks 4206 and stores 9; 4202 to 4203 (von
            // 0, nach 2) marks 4208 and stores 1031; 4203 to 4203 keeps 4207 and 1033.
            const int datum = gleich ? 4207 : (nach == 0 ? 4206 : 4208);
            EXPECT_EQ(gewaehlt(page, daten), std::vector<int>{datum}) << fall;
            EXPECT_EQ(sheet.Knopf(OptionenDialog_class::kUebernehmen)->isEnabled(), !gleich) << fall;
            sheet.Ok();
            EXPECT_EQ(Stored().LanguageCode(), sprachCodes[nach]) << fall;
            EXPECT_EQ(Stored().DateFormatCode(), gleich ? 1033 : (nach == 0 ? 9 : 1031)) << fall;
        }
    // From each date format to each: the click chooses it; the same one changes nothing.
    for (int von = 0; von < 4; ++von)
        for (int nach = 0; nach < 4; ++nach) {
            options->Daten.SetLanguageCode(9);
            options->Daten.SetDateFormatCode(datumCodes[von]);
            options->Setzen();
            OptionenDialog_klasse sheet;
            OptionenAllgemeinDialog_klasse& page = sheet.Allgemein();
            Click(page, daten[nach]);
            const std::string fall = std::to_string(daten[von]) + " -> " + std::to_string(daten[nach]);
            EXPECT_EQ(gewaehlt(page, daten), std::vector<int>{daten[nach]}) << fall;
            // The link between the groups goes one way: a language sets the date format, but no
            // date format changes the language, which stays on 4202.
            EXPECT_EQ(gewaehlt(page, sprachen), std::vector<int>{4202}) << fall;
            EXPECT_EQ(sheet.Knopf(OptionenDialog_class::kUebernehmen)->isEnabled(), von != nach) << fall;
            sheet.Ok();
            EXPECT_EQ(Stored().DateFormatCode(), datumCodes[nach]) << fall;
        }
}

// Apply stores the changes and leaves the sheet open; Cancel afterwards drops only what was
// clicked since then.
TEST_F(Sheet, ApplyThenCancelKeepsTheAppliedValues)
{
    OptionenDialog_klasse sheet;
    // Help follows the page in front.
    const int hilfe[] = {131183, 131184, 131186};
    // Runs backwards so that the general page ends in front, with all three pages shown by then.
    // The Apply below therefore takes in every page and not just the one clicked.
    for (int page = 2; page >= 0; --page) {
        sheet.SeiteWaehlen(page);
        EXPECT_EQ(sheet.HilfeKontext(), hilfe[page]);
    }
    Click(sheet.Allgemein(), 4212);
    sheet.Uebernehmen();
    EXPECT_FALSE(sheet.Knopf(OptionenDialog_class::kUebernehmen)->isEnabled());
    EXPECT_EQ(Stored().LoadLastFile(), 1);
    // Clicked after Apply, so this is the change that Cancel must lose, while the one from 4212
    // stays.
    Click(sheet.Allgemein(), 4220);
    sheet.Abbrechen();
    EXPECT_EQ(Stored().LoadLastFile(), 1);
    EXPECT_EQ(Stored().TwoNormalColours(), 0);
}

TEST_F(Sheet, TheSpecialPageMendsTheOrientationAndAnnouncesAChangeOnce)
{
    // No button stands for orientation 0. The page shows 50151 in its place, and Apply stores the
    // 2 that belongs to it, although nothing was clicked.
    options->Daten.SetSeriesOrientation(0);
    options->Setzen();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(2);
    OptionenSpezialDialog_klasse& page = sheet.Spezial();
    ASSERT_TRUE(page.Initialisiert());
    EXPECT_EQ(page.Serienausrichtung(), 50151);
    EXPECT_FALSE(page.Element<QCheckBox>(4402)->isEnabled());
    // No port bound: the backup folder and its switch are greyed.
    EXPECT_FALSE(page.Element<QLineEdit>(4219)->isEnabled());
    EXPECT_FALSE(page.Element<QCheckBox>(4222)->isEnabled());
    sheet.Uebernehmen();
    // The internal events are posted, not called directly. Without this the check for none below
    // would pass even if one were still on its way.
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored().SeriesOrientation(), 2);
    EXPECT_TRUE(hooks.internal.empty());

    Click(page, 50150);
    sheet.Uebernehmen();
    // The second Apply finds the orientation already stored, so the event must still be there just
    // once.
    sheet.Uebernehmen();
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored().SeriesOrientation(), 1);
    EXPECT_EQ(hooks.internal, (std::vector<std::pair<int, intptr_t>>{{-1009, 1}}));
    Click(page, 4401);
    EXPECT_TRUE(page.Element<QCheckBox>(4402)->isEnabled());
}

TEST_F(Sheet, ThePerimeterGroupWarningBoxAgreesWithTheTrendAndTheReport)
{
    // The field means "no warning": the trend warns and the report says "Yes" while it is 0,
    // so the box is checked while it is 0.
    for (bool checked : {true, false}) {
        // Starts from the opposite of the state wanted, so that one click reaches it. For checked
        // = true the field is 1 and the box loads unchecked; the click checks it, OK stores 0, and
        // the report says "Yes".
        options->Daten.SetNoPerimeterGroupWarning(checked ? 1 : 0);
        options->Setzen();
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(2);
        auto* box = sheet.Spezial().Element<QCheckBox>(4403);
        EXPECT_EQ(box->isChecked(), !checked) << "as loaded";
        box->click();
        EXPECT_EQ(box->isChecked(), checked);
        sheet.Ok();
        const OptionsRecord stored = Stored();
        EXPECT_EQ(stored.NoPerimeterGroupWarning(), checked ? 0 : 1) << checked;
        // A new options object reads what the sheet has stored. The fixture's own copy still holds
        // the value from before the click.
        Optionen_klasse report;
        report.Einlesen();
        ASSERT_EQ(report.EinstellungsberichtSchreiben(), 1);
        std::ifstream file(System_klasse::ExchangeVerzeichnis() + kEinstellungsberichtDatei);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("Warn diff.perimeter groups:\t") + (checked ? "Yes" : "No")),
                  std::string::npos)
            << checked;
    }
}

TEST_F(Sheet, AnUnwritableBackupFolderIsWarnedAboutAndTheOldOneKept)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55067);
    const std::string good = testenv::ShortDir("backup");
    options->Daten.SetBackupFolder(good);
    options->Setzen();
    // A device other than 4 on one of the ports 1 to 6 makes the fake report a configured
    // receiver. That is what opens the backup folder and its switch, which the test before last
    // finds greyed.
    hooks.receivers.bound[5] = 2;
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(2);
    OptionenSpezialDialog_klasse& page = sheet.Spezial();
    EXPECT_TRUE(page.Element<QLineEdit>(4219)->isEnabled());
    EXPECT_TRUE(page.Element<QCheckBox>(4222)->isEnabled());
    // Linux lets nobody create a folder or a file directly under /proc, not even root. A folder
    // with its write permission removed would still take files when the tests run as root.
    const std::string bad = "/proc/velmorin-no-folder";
    page.Element<QLineEdit>(4219)->setText(WindowText(bad));
    sheet.Uebernehmen();
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55067);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(">>     " + bad + "     <<"), std::string::npos);
    // The refusal puts the old folder back in both places, the record and the field. A field still
    // showing the bad folder would be refused again at the next Apply.
    EXPECT_EQ(Stored().BackupFolder(), good);
    EXPECT_EQ(page.Element<QLineEdit>(4219)->text().toStdString(), good);

    // A blank folder is taken without a test.
    testenv::Dialogs().ClearShown();
    // Three blanks are stored as an empty text. They count as having no folder, so there is
    // nothing to try for writing and no warning.
    page.Element<QLineEdit>(4219)->setText("   ");
    sheet.Uebernehmen();
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(Stored().BackupFolder(), "");
}

// A device chosen on the perimeter page is bound before anything is saved. Cancel therefore has to
// do more than close: it must bind again what the record says.
TEST_F(Sheet, ADeviceChosenOnAFilePortBindsAtOnceAndCancelBindsTheStoredOnesAgain)
{
    options->Daten.SetConfiguredDevice(5, 14);
    options->Setzen();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(1);
    OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
    // Opening bound the stored configuration.
    EXPECT_EQ(hooks.receivers.GeraeteTyp(5), 14);
    EXPECT_EQ(Stored().ReceiverActivation(), 1);
    // Forgets the binding made on opening, so that the counts below cover just the choices.
    hooks.receivers.calls.clear();

    // The device lists are numbered by port: 4311 is port 1 and 4316 is port 6, which is why the
    // call expected below is {6, 2}.
    auto* file2 = page.Element<QComboBox>(4316);
    const int octopus = file2->findText(WindowText(String_class::DeviceDisplayName(2)));
    ASSERT_GE(octopus, 0);
    file2->setCurrentIndex(octopus);
    // Qt sends activated for a choice by the user and not for setCurrentIndex. The test has to
    // send it itself, or the page would not hear of the choice.
    emit file2->activated(octopus);
    EXPECT_EQ(hooks.receivers.calls, (std::vector<std::pair<int, int>>{{6, 2}}));
    EXPECT_TRUE(page.Modified());
    // The same device again binds nothing.
    emit file2->activated(octopus);
    EXPECT_EQ(hooks.receivers.calls.size(), 1u);

    hooks.receivers.calls.clear();
    sheet.Abbrechen();
    // Type 4 means no device, which is what the record holds for port 6. Device 2 was bound for
    // the time the sheet was open and never reached the record.
    EXPECT_EQ(hooks.receivers.GeraeteTyp(6), 4);
    EXPECT_EQ(hooks.receivers.GeraeteTyp(5), 14);
    EXPECT_EQ(Stored().ConfiguredDevice(6), 4);
}

TEST_F(Sheet, ASerialPortWhoseDeviceNodeIsMissingIsGreyedAndBindsNothing)
{
    // Under this key the value's name is the device path and its text is the COM name, so each
    // port is one value.
    const std::string key = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    // An empty ordinary file is enough for the port to count as present. COM2 gets a path that
    // does not exist, and that is the one difference between the two ports.
    const std::string present = testenv::FreshDir("ports") + "/ttyUSB0";
    std::ofstream(present) << "";
    const platform::RegistryValue com1{"", platform::RegistryType::String, "COM1"};
    const platform::RegistryValue com2{"", platform::RegistryType::String, "COM2"};
    ASSERT_TRUE(platform::Registry::WriteValue(platform::RegistryHive::LocalMachine, key, present, com1));
    ASSERT_TRUE(platform::Registry::WriteValue(platform::RegistryHive::LocalMachine, key,
                                               "/nonexistent/ttyUSB9", com2));
    {
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(1);
        OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
        EXPECT_TRUE(page.Element<QComboBox>(4311)->isEnabled());
        EXPECT_FALSE(page.Element<QComboBox>(4312)->isEnabled());
        hooks.receivers.calls.clear();
        // The greyed list cannot be worked by a user, so the method behind it is called directly.
        // It returns 0 and binds nothing for the missing node, without a message; port 1 with the
        // same device returns 1.
        EXPECT_EQ(page.PortGeaendert(2, String_class::DeviceDisplayName(2), 0), 0);
        EXPECT_TRUE(hooks.receivers.calls.empty());
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        EXPECT_EQ(page.PortGeaendert(1, String_class::DeviceDisplayName(2), 0), 1);
        sheet.Abbrechen();
    }
    // The two values stay in the registry after the sheet has gone and would go on mapping COM1
    // and COM2.
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, key, present);
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, key, "/nonexistent/ttyUSB9");
}

// Follows one adapter from being offered to being pulled out. The choice is stored by the by-id
// link and not by ttyUSB0, because a node's number can change from one plugging in to the next
// while the link's name stays with the adapter.
TEST_F(Sheet, AUsbAdapterIsOfferedChosenByItsLastingNameAndShownMissingWhenPulled)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55163);
    const std::string dev = testenv::FreshDir("devfolder");
    for (const char* node : {"ttyS0", "ttyUSB0"})
        std::ofstream(dev + "/" + node) << "";
    std::filesystem::create_directories(dev + "/serial/by-id");
    const std::string link = dev + "/serial/by-id/usb-FTDI_FT232R_A9X3-if00-port0";
    // The target is relative to the link's own folder, as udev writes it: two steps up from
    // serial/by-id lead back to the device folder.
    std::filesystem::create_symlink("../../ttyUSB0", link);
    platform::SetDeviceFolder(dev);
    // Gives the word for a missing device a fixed text, so that the labels can be compared whole.
    SetLanguageTexts({{55162, "missing"}});
    options->Daten.SetConfiguredDevice(3, 2);
    options->Setzen();
    {
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(1);
        OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
        auto* nodes = page.findChild<QComboBox*>("portNode3");
        ASSERT_NE(nodes, nullptr);
        // COM3 has no on-board node here: greyed, its list names the missing ttyS2 first.
        EXPECT_FALSE(page.Element<QComboBox>(4313)->isEnabled());
        // Three entries: the port's own node, marked as missing, and the two nodes that are in the
        // folder.
        ASSERT_EQ(nodes->count(), 3);
        EXPECT_EQ(nodes->itemText(0).toStdString(), "(missing)  ttyS2");
        EXPECT_EQ(nodes->itemText(1).toStdString(), "ttyS0");
        EXPECT_EQ(nodes->itemText(2).toStdString(), "ttyUSB0  usb-FTDI_FT232R_A9X3-if00-port0");

        // The adapter chosen: stored by its by-id name, the port enabled and bound at once.
        hooks.receivers.calls.clear();
        nodes->setCurrentIndex(2);
        emit nodes->activated(2);
        EXPECT_EQ(platform::SerialDevicePath(3), link);
        EXPECT_TRUE(page.Element<QComboBox>(4313)->isEnabled());
        EXPECT_EQ(hooks.receivers.calls, (std::vector<std::pair<int, int>>{{3, 2}}));
        // Put in before OK, because the question comes up while OK is running and takes its answer
        // from the script.
        testenv::Dialogs().Answer(7);  // no settings report
        sheet.Ok();
    }

    // Pulled out: udev takes the node and its link away. The port is greyed, its list shows the
    // stored name as missing, and connecting it says why instead of doing nothing.
    std::filesystem::remove(link);
    std::filesystem::remove(dev + "/ttyUSB0");
    {
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(1);
        OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
        auto* nodes = page.findChild<QComboBox*>("portNode3");
        EXPECT_FALSE(page.Element<QComboBox>(4313)->isEnabled());
        EXPECT_TRUE(nodes->isEnabled());
        // The mark first, where the closed list shows it also when the long name is cut.
        EXPECT_EQ(nodes->currentText().toStdString(), "(missing)  usb-FTDI_FT232R_A9X3-if00-port0");
        EXPECT_EQ(nodes->itemData(nodes->currentIndex(), Qt::ToolTipRole).toString().toStdString(), link);
        // The widths below mean something only once the page has been laid out, so the sheet is
        // really shown.
        sheet.show();
        QCoreApplication::processEvents();
        // The style is asked for the part of the closed list that holds the text, without the
        // frame and the arrow. The mark has to be narrower than that field and the whole entry
        // wider; if the entry fitted, the place of the mark would prove nothing.
        QStyleOptionComboBox shown;
        shown.initFrom(nodes);
        const QRect field =
            nodes->style()->subControlRect(QStyle::CC_ComboBox, &shown, QStyle::SC_ComboBoxEditField, nodes);
        EXPECT_LT(nodes->fontMetrics().horizontalAdvance("(missing)"), field.width());
        EXPECT_GT(nodes->fontMetrics().horizontalAdvance(nodes->currentText()), field.width());
        testenv::Dialogs().ClearShown();
        hooks.receivers.calls.clear();
        // The connect button is still usable on a greyed port. Its one message names the stored
        // link, and the fake must not have been called.
        page.Element<QPushButton>(4323)->click();
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55163);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(link), std::string::npos);
        EXPECT_TRUE(hooks.receivers.calls.empty());
        // The stored choice stays until another one is made.
        EXPECT_EQ(platform::SerialDevicePath(3), link);
        sheet.Abbrechen();
    }
    // The device folder and the texts are set for the whole process, and the choice lies in the
    // registry under the link's path. All three are put back.
    platform::SetDeviceFolder("");
    SetLanguageTexts({});
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                                    link);
}

TEST_F(Sheet, ADeviceChoiceThePageRefusesLeavesTheListOnTheStoredDevice)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 32877);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 55181);
    // COM3 keeps a pulled adapter (its list stays open to another choice) while the agent
    // receives, so the page binds nothing.
    const std::string dev = testenv::FreshDir("refused-dev");
    std::ofstream(dev + "/ttyS0") << "";
    platform::SetDeviceFolder(dev);
    // This link is not created on the disk. Assigning it to COM3 is enough for the page to treat
    // the port as having a pulled adapter.
    const std::string link = dev + "/serial/by-id/usb-FTDI_FT232R_B7Q1-if00-port0";
    ASSERT_TRUE(platform::AssignSerialDevice(3, link));
    SetLanguageTexts({{55162, "missing"}});
    hooks.receivers.agent = 1;
    {
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(1);
        OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
        auto* nodes = page.findChild<QComboBox*>("portNode3");
        ASSERT_NE(nodes, nullptr);
        ASSERT_TRUE(nodes->isEnabled());
        const int ttyS0 = nodes->findText("ttyS0");
        ASSERT_GE(ttyS0, 0);
        // Opening the page while the agent receives brings a message of its own (32877). It is
        // dropped here, so that the one counted below belongs to the choice.
        testenv::Dialogs().ClearShown();
        // The list itself has already moved to ttyS0 when the page hears of the choice. Refusing
        // is therefore not enough: the page has to set the list back, or it would show a node that
        // is not stored.
        nodes->setCurrentIndex(ttyS0);
        emit nodes->activated(ttyS0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55181);
        // Refused: stored and shown stay the pulled adapter.
        EXPECT_EQ(platform::SerialDevicePath(3), link);
        EXPECT_EQ(nodes->itemData(nodes->currentIndex()).toString().toStdString(), link);
        EXPECT_EQ(nodes->currentText().toStdString(), "(missing)  usb-FTDI_FT232R_B7Q1-if00-port0");
        EXPECT_TRUE(hooks.receivers.calls.empty());
    }
    platform::SetDeviceFolder("");
    SetLanguageTexts({});
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                                    link);
}

// The report is written first and opened afterwards. When opening it fails, the file is still
// there, and the warning has to name its path so that the user can find it.
TEST_F(Sheet, ASettingsReportThatCannotBeShownIsSaidWithWhereItLies)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55160);
    // A binding: Apply offers the report.
    options->Daten.SetConfiguredDevice(5, 2);
    options->Setzen();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(1);
    // No desktop opener on the search path.
    platform::RecordOpenedDocuments(false);
    // Copied into a string before setenv, which may make the pointer from getenv invalid. An unset
    // PATH is kept as an empty text, since a string must not be built from null.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // A new empty folder as the whole search path: no program can be found in it.
    setenv("PATH", testenv::FreshDir("no-opener").c_str(), 1);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(kDialogYes);
    sheet.Perimeter().Element<QCheckBox>(4336)->click();
    sheet.Uebernehmen();
    // Restored before the first check. A failing ASSERT leaves the test at once, and the process
    // would otherwise go on without its search path.
    setenv("PATH", path.c_str(), 1);
    platform::RecordOpenedDocuments(true);
    const auto& shown = testenv::Dialogs().Shown();
    // Exactly two, in this order: the question whether to show the report, answered with yes, and
    // the warning that it could not be opened.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].textId, 0);  // the question
    EXPECT_EQ(shown[1].textId, 55160);
    const std::string report = System_klasse::ExchangeVerzeichnis() + kEinstellungsberichtDatei;
    EXPECT_NE(shown[1].text.find(report), std::string::npos);
    EXPECT_TRUE(platform::Exists(report));
}

// Collects every text that the page and its messages show in German and looks for English words in
// them. Finds are gathered and printed together at the end, so one run names all the places.
TEST_F(Sheet, InGermanThePerimeterPageAndItsMessagesHaveNoEnglishWord)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 55181);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 55182);
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(1031, "", 0), 1);
    // Words of the English texts the page showed; none is a German word.
    const std::set<std::string> english = {"user",    "file", "not",       "allowed",  "stop",   "device",
                                           "taken",   "out",  "settings",  "selected", "this",   "the",
                                           "missing", "and",  "permanent", "pc",       "yes",    "no",
                                           "cancel",  "help", "apply",     "connect",  "report", "show"};
    std::vector<std::string> texts;
    const auto words = [&](const std::string& where, const QString& text) {
        // Paths (folders, devices) are the machine's names, not the program's wording.
        const QString wording = QString(text).remove(QRegularExpression("/\\S*"));
        // Splits at everything that is not a letter of any alphabet, so that umlauts stay inside
        // their words. Whole words are compared in lower case: "Stop" is reported, "Stopp" is not.
        for (const QString& word : wording.split(QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts))
            if (english.count(word.toLower().toStdString()))
                texts.push_back(where + ": \"" + word.toStdString() + "\" in " + text.toStdString());
    };
    // A device on FILE 1 that fails (taken out on Apply), a binding (the report is offered).
    hooks.receivers.failing.insert(17);
    hooks.receivers.bound[6] = 2;
    options->Daten.SetConfiguredDevice(5, 17);
    options->Daten.SetConfiguredDevice(6, 2);
    options->Setzen();
    {
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(1);
        OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
        for (QWidget* w : page.findChildren<QWidget*>()) {
            const std::string name = w->objectName().toStdString();
            words(name + " tip", w->toolTip());
            if (auto* label = qobject_cast<QLabel*>(w))
                words(name, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                words(name, button->text());
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                words(name, edit->text());
            if (auto* combo = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < combo->count(); ++i)
                    words(name, combo->itemText(i));
        }
        // An empty field has no wrong word either. This makes sure that the text of 4334 was there
        // to be looked at.
        EXPECT_FALSE(page.Element<QLineEdit>(4334)->text().isEmpty());
        // Settings per user (asked, No), the failing device taken out, the report (No).
        Click(page, 4330);
        // Both questions come up during Apply: the settings per user first, the report second.
        // That no answer is left over afterwards proves that both were asked.
        testenv::Dialogs().Answer(kDialogNo);
        testenv::Dialogs().Answer(kDialogNo);
        sheet.Uebernehmen();
        EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
        // While the agent receives, a choice is refused.
        hooks.receivers.agent = 1;
        page.PortGeaendert(5, String_class::DeviceDisplayName(2), 0);
        sheet.Abbrechen();
    }
    // The ids are collected as well, because a message that did not come up would pass the word
    // check unseen.
    std::set<int> ids;
    for (const DialogRequest& shown : testenv::Dialogs().Shown()) {
        ids.insert(shown.textId);
        words("dialog " + std::to_string(shown.textId), WindowText(shown.caption + " " + shown.text));
        for (const std::string& button : shown.buttons)
            words("dialog button", WindowText(button));
    }
    for (int id : {55180, 55182, 55181})
        EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
    resources.FreeLanguageLibrary(1);
}

// Covers the agent receiving at the moment (AgentAktiv of the fake). The lists are greyed, and the
// method behind them refuses too, so a call that gets past the greyed list still binds nothing.
TEST_F(Sheet, WhileTheAgentReceivesThePortsAreGreyedAndNoChoiceBinds)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    hooks.receivers.agent = 1;
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(1);
    OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32877);
    for (int id = 4311; id <= 4316; ++id)
        EXPECT_FALSE(page.Element<QComboBox>(id)->isEnabled()) << id;
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(page.PortGeaendert(5, String_class::DeviceDisplayName(2), 0), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55181);
    // The calls were not cleared in this test, so this also proves that opening the page bound
    // nothing.
    EXPECT_TRUE(hooks.receivers.calls.empty());
}

// Here the agent is chosen in the options record but is not receiving: the fake's switch stays 0.
// That alone must keep the page from binding port 5 on opening, and the activation flag stays 0,
// where opening without the agent stores 1.
TEST_F(Sheet, WithTheAgentSetToReceiveOpeningThePageBindsNothing)
{
    options->Daten.SetConfiguredDevice(5, 14);
    options->Daten.SetAgentUsed(1);
    options->Setzen();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(1);
    EXPECT_TRUE(hooks.receivers.calls.empty());
    EXPECT_EQ(Stored().ReceiverActivation(), 0);
    EXPECT_TRUE(sheet.Perimeter().Markiert(4301));
    EXPECT_TRUE(sheet.Perimeter().Element<QCheckBox>(4302)->isEnabled());
}

TEST_F(Sheet, AFailingDeviceIsTakenOutOfTheSettingsOnApply)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    // Makes PortVerbinden return 0 for device 17 on every port. The fake logs the attempt but
    // leaves the port without a device.
    hooks.receivers.failing.insert(17);
    options->Daten.SetConfiguredDevice(5, 17);
    options->Setzen();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(1);
    OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
    // Opening binds without a word and leaves the stored configuration alone.
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(Stored().ConfiguredDevice(5), 17);
    // Nothing has been chosen yet, but the record names device 17 for port 5 and the binding has
    // failed. The page counts that as changed ports.
    EXPECT_EQ(page.PortsGeaendert(), 1);
    // Choosing it again fails as well: the port shows no device.
    auto* file1 = page.Element<QComboBox>(4315);
    file1->setCurrentIndex(file1->findText(WindowText(String_class::DeviceDisplayName(17))));
    emit file1->activated(file1->currentIndex());
    // The failed choice sets the port to type 4, whose display name stands for no device, and
    // moves the list back to its first entry.
    EXPECT_EQ(page.PortName(5), String_class::DeviceDisplayName(4));
    EXPECT_EQ(file1->currentIndex(), 0);

    // Cancel binds the stored configuration again; its failing device is taken out, with a word.
    page.Element<QCheckBox>(4336)->click();
    sheet.Abbrechen();
    bool told = false;
    // Looks through all the messages, since other notices are allowed too and the place of this
    // one is not fixed. The text has to name the device that was taken out.
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        told |= shown.textId == 55182 &&
                shown.text.find(":  " + String_class::DeviceDisplayName(17)) != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(Stored().ConfiguredDevice(5), 4);
    // The box clicked just before is dropped as Cancel should do, although the same Cancel has
    // written port 5 into the record.
    EXPECT_EQ(Stored().GdtPatientIdWritten(), 0);
}

TEST_F(Sheet, AnOwnExchangeFolderMustTakeAFileElseTheOldOneStaysOrTheSwitchGoesOff)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55067);
    // The folder has to be a short one: the field takes at most 39 characters, and a longer path
    // would be refused for its length before the writing test matters.
    const std::string good = testenv::ShortDir("ownexchange");
    options->Daten.SetUseSpecialFolder(1);
    options->Daten.SetSpecialFolder(good);
    options->Setzen();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(1);
    OptionenPerimeterDialog_klasse& page = sheet.Perimeter();
    auto* edit = page.Element<QLineEdit>(4327);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text().toStdString(), good);

    edit->setText("/proc/velmorin-no-folder");
    testenv::Dialogs().ClearShown();
    sheet.Uebernehmen();
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55067);
    EXPECT_EQ(Stored().SpecialFolder(), good);
    EXPECT_EQ(Stored().UseSpecialFolder(), 1);
    EXPECT_EQ(edit->text().toStdString(), good);

    // The stored folder gone as well: the own folder is switched off.
    std::filesystem::remove_all(good);
    edit->setText("/proc/velmorin-no-folder");
    sheet.Uebernehmen();
    EXPECT_EQ(Stored().UseSpecialFolder(), 0);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(page.Markiert(4328));
}

TEST_F(Sheet, AFolderLongerThanItsFieldIsRefusedWithItsLimitAndNothingIsCut)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
    std::string good = "/tmp/vf-XXXXXX";
    // mkdtemp writes the folder's name over the six X in place, so it needs the string's own
    // buffer. The length stays 14, and the lengths below are reckoned from it.
    ASSERT_NE(mkdtemp(good.data()), nullptr);
    const struct {
        const char* field;
        int page;
        int edit;
        std::size_t limit;
    } cases[] = {{"Backup folder", 2, 4219, 49}, {"Own exchange folder", 1, 4327, 39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Set again in each round, because the round before has stored a longer folder and then
        // deleted it.
        options->Daten.SetBackupFolder(good);
        options->Daten.SetUseSpecialFolder(1);
        options->Daten.SetSpecialFolder(good);
        options->Setzen();
        hooks.receivers.bound[5] = 2;
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(c.page);
        // Choosing the page sets it up, and going back to the general page puts another one in
        // front. The refusal then has to bring the right page forward by itself.
        sheet.SeiteWaehlen(0);
        auto* edit = sheet.Seite(c.page)->Element<QLineEdit>(c.edit);
        // One character over the limit: 14 for the base, 1 for the slash and limit - 14 for the
        // rest give limit + 1. For the backup folder that is 14 + 1 + 35 = 50.
        const std::string tooLong = good + "/" + std::string(c.limit - good.size(), 'x');
        edit->setText(WindowText(tooLong));
        EXPECT_EQ(edit->text().toStdString(), tooLong);  // the field takes it whole
        testenv::Dialogs().ClearShown();
        sheet.Ok();
        // Refused: one warning naming the field, its limit and the folder; the sheet stays open
        // on the page with the folder as typed; nothing of any page is saved.
        EXPECT_EQ(sheet.result(), 0);
        EXPECT_EQ(sheet.AktiveSeite(), c.page);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        const std::string text = testenv::Dialogs().Shown()[0].text;
        EXPECT_NE(text.find("\"" + std::string(c.field) + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("at most " + std::to_string(c.limit) + " characters, this one has " +
                            std::to_string(c.limit + 1)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(">>     " + tooLong + "     <<"), std::string::npos);
        EXPECT_EQ(edit->text().toStdString(), tooLong);
        EXPECT_EQ(Stored().BackupFolder(), good);
        EXPECT_EQ(Stored().SpecialFolder(), good);
        // One character less fits and is saved as it is.
        edit->setText(WindowText(tooLong.substr(0, c.limit)));
        // The folder has to exist before OK, which accepts a folder only if it takes a file.
        std::filesystem::create_directories(tooLong.substr(0, c.limit));
        sheet.Ok();
        EXPECT_EQ(sheet.result(), OptionenDialog_class::kOk);
        const OptionsRecord stored = Stored();
        EXPECT_EQ(c.page == 2 ? stored.BackupFolder() : stored.SpecialFolder(), tooLong.substr(0, c.limit));
        std::filesystem::remove_all(tooLong.substr(0, c.limit));
    }

    // A backup folder stored over its whole field (cut by whoever wrote it) is reported when the
    // page opens and kept as it is, not saved as another folder.
    std::memset(options->Daten.FieldAt(OptionsRecord::Offset::BackupFolder), 'b', 50);
    options->Setzen();
    testenv::Dialogs().ClearShown();
    OptionenDialog_klasse sheet;
    sheet.SeiteWaehlen(2);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text.rfind(
                  "The folder stored in the field \"Backup folder\" fills all its "
                  "50 characters",
                  0),
              0u);
    sheet.Ok();
    EXPECT_EQ(sheet.result(), OptionenDialog_class::kOk);
    // The field must still be full to its last byte. Had OK saved the text shown, it would have
    // been shortened to fit and the mark of the cut would be lost.
    EXPECT_TRUE(Stored().BackupFolderCut());
    std::filesystem::remove_all(good);
    resources.FreeLanguageLibrary(1);
}

TEST_F(Sheet, ALanguageChangeAsksAndRestartsThroughTheInternalEvent)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 539);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    // ExtraOptionen builds and runs the sheet itself, so the test gets at it through this script,
    // which does the clicks and ends with OK.
    OptionenDialog_class::SkriptEingaben = [](OptionenDialog_class& sheet) {
        sheet.Allgemein().Element<QAbstractButton>(4201)->click();
        sheet.Ok();
    };
    testenv::Dialogs().Answer(11);  // restart now
    Menu_klasse menu;
    menu.ExtraOptionen();
    // The restart is posted as an event, so it reaches the hook only once the events have run.
    QCoreApplication::processEvents();
    bool asked = false;
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        asked |= shown.textId == 538;
    EXPECT_TRUE(asked);
    EXPECT_EQ(hooks.log, std::vector<std::string>{"close 1"});
    EXPECT_EQ(hooks.internal, (std::vector<std::pair<int, intptr_t>>{{-1001, 0}}));
    EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
    ProgrammSprache = 9;
    ProgrammDatumsformat = 9;

    // Back to English, restart declined, viewing mode changed too: the windows open again.
    hooks.log.clear();
    // Both logs still hold the entries of the first half, which would hide what the second run
    // does.
    hooks.internal.clear();
    OptionenDialog_class::SkriptEingaben = [](OptionenDialog_class& sheet) {
        sheet.Allgemein().Element<QAbstractButton>(4202)->click();
        sheet.Allgemein().Element<QAbstractButton>(4211)->click();
        sheet.Ok();
    };
    testenv::Dialogs().Answer(12);  // later
    menu.ExtraOptionen();
    QCoreApplication::processEvents();
    // The sheet opened in viewing mode and the click on 4211 turned it off, so the windows open
    // again with 0, for writing. Without that second click a declined restart would have no reason
    // to open them again.
    EXPECT_EQ(hooks.log, std::vector<std::string>{"reopen 0"});
    EXPECT_TRUE(hooks.internal.empty());
    ProgrammSprache = 9;
    ProgrammDatumsformat = 9;
}

TEST_F(Sheet, ViewingModeTurnedOnWhileReceiversAreBoundIsTurnedOffAgain)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4248);
    options->Daten.SetViewingMode(0);
    options->Setzen();
    // The record and the running program have to agree before the sheet opens: both start with
    // viewing mode off, so that the click on 4211 turns it on.
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    hooks.receivers.bound[5] = 2;
    OptionenDialog_class::SkriptEingaben = [](OptionenDialog_class& sheet) {
        sheet.Allgemein().Element<QAbstractButton>(4211)->click();
        sheet.Ok();
    };
    Menu_klasse menu;
    menu.ExtraOptionen();
    // The box stored a 1 when OK was pressed. The command then finds port 5 bound, says so with
    // 4248, and sets both the record and the running program back to 0.
    EXPECT_EQ(Stored().ViewingMode(), 0);
    EXPECT_EQ(Laufmodi::Programm().NurLesen, 0);
    bool told = false;
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        told |= shown.textId == 4248;
    EXPECT_TRUE(told);
    // The byte ended as it was: nothing re-opens.
    EXPECT_TRUE(hooks.log.empty());
}

TEST_F(Sheet, EachPagesToolTipsComeAfterTheShortDelay)
{
    OptionenDialog_klasse sheet;
    // Asks the control's own style, since a style set on one widget does not pass to its children.
    // The delay is in milliseconds.
    auto delay = [](QWidget* w) { return w->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, w); };
    // A control with a tip on each page: general 4202, perimeter 4315, special 4421.
    const std::pair<int, int> controls[] = {{0, 4202}, {1, 4315}, {2, 4421}};
    for (const auto& [seite, id] : controls) {
        // The page is chosen before its control is looked up, because a page is set up when it is
        // first shown.
        sheet.SeiteWaehlen(seite);
        QWidget* w = sheet.Seite(seite)->Element(id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(delay(w), 200) << id;
    }
}
