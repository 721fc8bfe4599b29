// Pictures of the menus and of the options pages in both languages, drawn in the dialog face at
// 11 pixels without antialiasing. What was checked by eye when they were made:
//   - menu-<language>-<menu>-<n>: each drop-down menu of the main window's menu (128) and of the
//     child windows' menu (131): every item has its text with its mnemonic underlined, the
//     separators stand between the groups, the sort, scale and output-object sub-menus show
//     their arrows; the Window menu lists no windows (none is open);
//   - options-<language>-<page>: the sheet as it opens on the page, at the size its layout asks
//     for (537 x 442 in English, 545 x 442 in German), every control whole and readable, over
//     the defaults of a new options record: on the general page English or Deutsch and the date
//     format of that language chosen, viewing mode, patient name check, no double exams
//     and "Fields at start" checked, "Import > Show App" unchecked (its field is 1),
//     "Additional lines" greyed; on the
//     perimeter page every port on no device, the serial ports shown as their device nodes, the
//     agent boxes unchecked with autostart greyed, the two machine-dependent edits (user and
//     exchange folder) pinned to fixed texts; on the special page vertical orientation, every box
//     unchecked but "Warn diff. perimeter groups" (checked: its no-warning field is 0), the
//     backup folder greyed and empty, the four favourite objects by name. OK,
//     Cancel, Apply (greyed) and Help under the tabs;
//   - firststart-<language>-<n>: the first-start dialogs one after the other, answered as a
//     receiving computer would: 0 the notice that the window is back in its first place (OK),
//     1 the question of settings for each user (Yes, Cancel, No; it says "each user", not a
//     Windows user), 2 whether a perimeter is connected or exams are received here, 3 whether
//     the computer only shows exams (viewing mode), 4 whether it receives and files them, 5 the
//     closing notice (settings saved, where to change them, the perimeter page). All but the
//     first under the heading "- First start -" / "- Erster Start -"; buttons whole, texts
//     unclipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <fstream>
#include <memory>

#include "core/Options.h"
#include "database/RunModes.h"
#include "platform/SerialPorts.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "shell/OptionsSheet.h"
#include "shell/PerimeterPage.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DialogDriver.h"
#include "ui/DialogScript.h"
#include "ui/ResourceManager.h"

namespace {

struct Pictures : ::testing::Test {
    void SetUp() override
    {
        alt = QApplication::font();
        QApplication::setFont(goldenbild::DialogFont());
        options = std::make_unique<Optionen_klasse>();
        options->Standardwerte();
        options->Daten.SetLanguageCode(9);
        options->Daten.SetDateFormatCode(9);
        options->Setzen();
        Laufmodi::Programm().Optionen = options.get();
    }
    void TearDown() override
    {
        Laufmodi::Programm().Optionen = nullptr;
        QApplication::setFont(alt);
    }
    QFont alt;
    std::unique_ptr<Optionen_klasse> options;
};

}  // namespace

TEST_F(Pictures, TheMenusAndTheOptionsPagesInBothLanguages)
{
    for (const auto& [language, name] : {std::pair{uint16_t{9}, "en"}, {uint16_t{1031}, "de"}}) {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(language, "", 0), 1);
        for (int id : {kMainMenuId, kChildMenuId}) {
            std::unique_ptr<QMenu> bar(MenueErstellen(id));
            int n = 0;
            for (QAction* top : bar->actions()) {
                QMenu* menu = top->menu();
                menu->adjustSize();
                goldenbild::Check(
                    VELMORIN_SHELL_GOLDEN,
                    "menu-" + std::string(name) + "-" + std::to_string(id) + "-" + std::to_string(n++),
                    menu->grab().toImage());
            }
        }
        options->Daten.SetLanguageCode(language);
        options->Daten.SetDateFormatCode(language == 9 ? 9 : 1031);
        options->Setzen();
        // The serial ports of a device folder of the test's own, whatever this machine has.
        const std::string dev = testenv::FreshDir(std::string("golden-dev-") + name);
        for (const char* node : {"ttyS0", "ttyS1", "ttyUSB0"})
            std::ofstream(dev + "/" + node) << "";
        platform::SetDeviceFolder(dev);
        const char* pages[] = {"general", "perimeter", "special"};
        for (int page = 0; page < 3; ++page) {
            // The sheet as it opens on the page, at the size its layout asks for.
            OptionenDialog_class sheet(OptionenDialog_klasse::kTitelText, nullptr, page);
            sheet.show();
            QApplication::processEvents();
            if (page == 1) {
                OptionenPerimeterDialog_klasse& perimeter = sheet.Perimeter();
                perimeter.Element<QLineEdit>(4334)->setText("User:  clinic");
                perimeter.Element<QLineEdit>(4327)->setText("/home/clinic/VelmorinExchange/");
                for (int combo = 4311; combo <= 4314; ++combo)
                    perimeter.Element<QComboBox>(combo)->setEnabled(true);
            }
            goldenbild::Check(VELMORIN_SHELL_GOLDEN, "options-" + std::string(name) + "-" + pages[page],
                              sheet.grab().toImage());
            sheet.Abbrechen();
        }
        platform::SetDeviceFolder("");
        resources.FreeLanguageLibrary(1);
    }
}

TEST_F(Pictures, TheFirstStartDialogsInBothLanguages)
{
    for (const auto& [language, name] : {std::pair{uint16_t{9}, "en"}, {uint16_t{1031}, "de"}}) {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(language, "", 0), 1);
        options->Standardwerte();
        options->Setzen();
        DialogScript::Install(nullptr);
        testui::DialogDriver driver;
        int n = 0;
        // The notice, then No (per user), Yes (perimeter here), No (viewing only), Yes (receive).
        for (const char* button : {"button1", "button3", "button1", "button3", "button1", "button1"})
            driver.Then([&n, name = std::string(name), button](QWidget* dialog) {
                goldenbild::Check(VELMORIN_SHELL_GOLDEN, "firststart-" + name + "-" + std::to_string(n++),
                                  dialog->grab().toImage());
                testui::SendClick(dialog, button);
            });
        Menu_klasse menu;
        menu.HilfeHandler(40028);
        DialogScript::Install(&testenv::Dialogs());
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(n, 6);
        EXPECT_EQ(options->Daten.ViewingMode(), 0);
        resources.FreeLanguageLibrary(1);
    }
}
