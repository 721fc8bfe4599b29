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
//     perimeter page every port on no device, the serial ports shown as their device nodes
//     (COM3's missing ttyS2 and COM4's pulled USB adapter with the missing mark in front, so that
//     the cut by-id name still shows it), the file interfaces as FILE 1/2 or DATEI 1/2, the
//     agent boxes unchecked with autostart greyed, the two machine-dependent edits (user, after
//     the bundle's "User:"/"Benutzer:", and exchange folder) pinned to fixed texts; on the special page
//     vertical orientation, every box unchecked but "Warn diff. perimeter groups" (checked: its no-warning
//     field is 0), the backup folder greyed and empty, the four favourite objects by name. OK, Cancel, Apply
//     (greyed) and Help under the tabs;
//   - firststart-<language>-<n>: the first-start dialogs one after the other, answered as a
//     receiving computer would: 0 the notice that the window is back in its first place (OK),
//     1 the question of settings for each user (Yes, Cancel, No; it says "each user", not a
//     Windows user), 2 whether a perimeter is connected or exams are received here, 3 whether
//     the computer only shows exams (viewing mode), 4 whether it receives and files them, 5 the
//     closing notice (settings saved, where to change them, the perimeter page). All but the
//     first under the heading "- First start -" / "- Erster Start -"; buttons whole, texts
//     unclipped;
//   - perimeter-<language>-<n>: the messages of the perimeter page and of binding its ports:
//     0 the question before the settings are kept per user (Yes, No; that it is permanent),
//     1 a choice refused while Lumdrake receives, 2 a device taken out of the settings, naming
//     the file interface ("FILE 1" / "DATEI 1") and the device, 3 the warning that a serial
//     port's device is missing, naming COM1 and the whole by-id name of the pulled adapter.
//     Each in the language's words only, the texts unclipped, the buttons whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <fstream>
#include <memory>

#include "core/Options.h"
#include "core/Registry.h"
#include "database/RunModes.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/SerialPorts.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "shell/OptionsSheet.h"
#include "shell/PerimeterPage.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DialogDriver.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/WindowText.h"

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
        // COM4's adapter, chosen by its by-id name, is pulled out.
        const std::string pulled = dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X3-if00-port0";
        platform::AssignSerialDevice(4, pulled);
        const char* pages[] = {"general", "perimeter", "special"};
        for (int page = 0; page < 3; ++page) {
            // The sheet as it opens on the page, at the size its layout asks for.
            OptionenDialog_class sheet(OptionenDialog_klasse::kTitelText, nullptr, page);
            sheet.show();
            QApplication::processEvents();
            if (page == 1) {
                OptionenPerimeterDialog_klasse& perimeter = sheet.Perimeter();
                String_class benutzer;
                benutzer.LoadText(55183);
                perimeter.Element<QLineEdit>(4334)->setText(WindowText(benutzer + "  clinic"));
                perimeter.Element<QLineEdit>(4327)->setText("/home/clinic/VelmorinExchange/");
                for (int combo = 4311; combo <= 4314; ++combo)
                    perimeter.Element<QComboBox>(combo)->setEnabled(true);
            }
            goldenbild::Check(VELMORIN_SHELL_GOLDEN, "options-" + std::string(name) + "-" + pages[page],
                              sheet.grab().toImage());
            sheet.Abbrechen();
        }
        platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey, pulled);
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

TEST_F(Pictures, ThePerimeterMessagesInBothLanguages)
{
    for (const auto& [language, name] : {std::pair{uint16_t{9}, "en"}, {uint16_t{1031}, "de"}}) {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(language, "", 0), 1);
        options->Standardwerte();
        options->Daten.SetLanguageCode(language);
        options->Setzen();
        DialogScript::Install(nullptr);
        testui::DialogDriver driver;
        int n = 0;
        for (const char* button : {"button2", "button1", "button1", "button1"})
            driver.Then([&n, name = std::string(name), button](QWidget* dialog) {
                goldenbild::Check(VELMORIN_SHELL_GOLDEN, "perimeter-" + name + "-" + std::to_string(n++),
                                  dialog->grab().toImage());
                testui::SendClick(dialog, button);
            });
        {
            // Settings per user, asked as Apply keeps them (and answered No).
            OptionenDialog_class sheet(OptionenDialog_klasse::kTitelText, nullptr, 1);
            sheet.Perimeter().Element<QAbstractButton>(4330)->click();
            sheet.Uebernehmen();
            sheet.Abbrechen();
        }
        // As the page and the binding of the ports say them.
        String_class datei;
        datei.LoadText(55185);
        MessageDialog_class::Information(55181, "", 0, "", 0, 0);
        MessageDialog_class::Information(55182, "\n\n" + datei + ":  " + String_class::DeviceDisplayName(17),
                                         0, "", 0, 0);
        MessageDialog_class::Warning(
            55187, "\n\nCOM1:  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X3-if00-port0", 0, "", 0, 0);
        DialogScript::Install(&testenv::Dialogs());
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(n, 4);
        resources.FreeLanguageLibrary(1);
    }
}
