// Pictures of the menus and of the options pages in both languages, drawn in the dialog face at
// 11 pixels without antialiasing. What was checked by eye when they were made:
//   - menu-<language>-<menu>-<n>: each drop-down menu of the main window's menu (128) and of the
//     child windows' menu (131): every item has its text with its mnemonic underlined, the
//     separators stand between the groups, the sort, scale and output-object sub-menus show
//     their arrows; the Window menu lists no windows (none is open);
//   - options-<language>-<page>: the sheet (520 x 470) with the page's tab in front over the
//     defaults of a new options record: on the general page English or Deutsch and the date
//     format of that language chosen, viewing mode, patient name check, no double exams
//     and "Fields at start" checked, "Import > Show App" unchecked (its field is 1),
//     "Additional lines" greyed; on the
//     perimeter page every port on no device, the serial ports shown as their device nodes, the
//     agent boxes unchecked with autostart greyed, the two machine-dependent edits (user and
//     exchange folder) pinned to fixed texts; on the special page vertical orientation, every box
//     unchecked, the backup folder greyed and empty, the four favourite objects by name. OK,
//     Cancel, Apply (greyed) and Help under the tabs.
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
#include "shell/MenuResources.h"
#include "shell/OptionsSheet.h"
#include "shell/PerimeterPage.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"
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
        OptionenDialog_klasse sheet;
        sheet.resize(520, 470);
        const char* pages[] = {"general", "perimeter", "special"};
        for (int page = 0; page < 3; ++page) {
            sheet.SeiteWaehlen(page);
            if (page == 1) {
                OptionenPerimeterDialog_klasse& perimeter = sheet.Perimeter();
                perimeter.Element<QLineEdit>(4334)->setText("User:  clinic");
                perimeter.Element<QLineEdit>(4327)->setText("/home/clinic/VelmorinExchange/");
                for (int combo = 4311; combo <= 4314; ++combo)
                    perimeter.Element<QComboBox>(combo)->setEnabled(true);
            }
            goldenbild::Check(VELMORIN_SHELL_GOLDEN, "options-" + std::string(name) + "-" + pages[page],
                              sheet.grab().toImage());
        }
        sheet.Abbrechen();
        platform::SetDeviceFolder("");
        resources.FreeLanguageLibrary(1);
    }
}
