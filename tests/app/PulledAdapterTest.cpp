// A USB serial adapter pulled out, as a clinic meets it with the program's own Octopus plug-in
// on COM1, the adapter named by its by-id link to a pseudo terminal: a start says once which
// device of which port is missing; opening the perimeter page says nothing more, leaves no
// stamp of this program behind (it would be taken for the agent) and keeps the device in the
// settings; plugged in again, the page binds it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include "app/DatabaseServices.h"
#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/TorvaleApplication.h"
#include "core/Options.h"
#include "core/Registry.h"
#include "core/System.h"
#include "platform/CommandLine.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/SerialPorts.h"
#include "shell/OptionsSheet.h"
#include "shell/PerimeterPage.h"
#include "tests/app/ImportFiles.h"
#include "tests/platform/PtyPeer.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

constexpr int kGeraetFehltText = 55187;

class PulledAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ok());
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        fs::remove(Stamp());
        plugins = PluginAttrappen("pulled-plugins");
        ReceiverInstanz_klasse::Pluginordner().clear();
        const std::string dev = testenv::FreshDir("pulled-dev");
        fs::create_directories(dev + "/serial/by-id");
        link = dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X3-if00-port0";
        platform::SetDeviceFolder(dev);
        ASSERT_TRUE(platform::AssignSerialDevice(1, link));
        EmpfangEinstellen({{1, 2}}, 0);
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetStartCommandFlag(0);  // no first-start questions
        options.Daten.SetViewingMode(0);
        options.Setzen();
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetDatabaseServices(nullptr);
        platform::ClearCommandLineOverride();
        platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey, link);
        platform::SetDeviceFolder("");
        Aufraeumen(exchange);
    }
    bool Start()
    {
        platform::SetCommandLineOverride("/opt/velmorin/Torvale /__MULTI__");
        app = std::make_unique<TorvaleApplikation_klasse>();
        app->PluginOrdner = plugins;
        return app->InitInstance();
    }
    void PlugIn() { fs::create_symlink(peer.SlavePath(), link); }
    void PullOut() { fs::remove(link); }
    std::string Stamp() const { return exchange + "RxDLL_LastPolling.dat"; }
    // The perimeter page opened, then closed with Cancel (which binds the stored ports again).
    void PerimeterPageOpenedAndCancelled()
    {
        OptionenDialog_klasse sheet;
        sheet.SeiteWaehlen(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(app->Empfaenger()->AgentAktiv(), 0);
        sheet.Abbrechen();
    }
    std::string Shown() const
    {
        std::string all;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            all += std::to_string(r.textId) + ": " + r.text + "\n";
        return all;
    }

    PtyPeer peer;
    std::string exchange;
    std::string plugins;
    std::string link;
    std::unique_ptr<TorvaleApplikation_klasse> app;
};

}  // namespace

TEST_F(PulledAdapter, AStartNamesTheMissingDeviceAndItsPortOnceAndThePerimeterPageAddsNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55187);
    ASSERT_TRUE(Start());
    const auto& shown = testenv::Dialogs().Shown();
    ASSERT_EQ(shown.size(), 1u) << Shown();
    EXPECT_EQ(shown[0].textId, kGeraetFehltText);
    EXPECT_NE(shown[0].text.find("COM1:  " + link), std::string::npos) << shown[0].text;
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(1), 4);

    PerimeterPageOpenedAndCancelled();
    EXPECT_EQ(shown.size(), 1u) << Shown();
    EXPECT_FALSE(fs::exists(Stamp()));
    EXPECT_EQ(app->Empfaenger()->TitelZusatz().find("Lumdrake"), std::string::npos);
    // The device keeps its place in the settings, for when the adapter is back.
    Optionen_klasse stored;
    stored.Einlesen();
    EXPECT_EQ(stored.Daten.ConfiguredDevice(1), 2);
}

TEST_F(PulledAdapter, PulledOutWhileBoundThePerimeterPageSaysSoOnceAndNoAgentIsSeen)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55187);
    PlugIn();
    ASSERT_TRUE(Start());
    const auto& shown = testenv::Dialogs().Shown();
    EXPECT_TRUE(shown.empty()) << Shown();
    ASSERT_EQ(app->Empfaenger()->GeraeteTyp(1), 2);
    ASSERT_TRUE(fs::exists(Stamp()));

    // Opening the page binds the ports again: the missing device is named once, and with the
    // only binding gone this program's stamp goes too.
    PullOut();
    PerimeterPageOpenedAndCancelled();
    ASSERT_EQ(shown.size(), 1u) << Shown();
    EXPECT_EQ(shown[0].textId, kGeraetFehltText);
    EXPECT_NE(shown[0].text.find("COM1:  " + link), std::string::npos) << shown[0].text;
    EXPECT_FALSE(fs::exists(Stamp()));
    EXPECT_EQ(app->Empfaenger()->AgentAktiv(), 0);
    EXPECT_EQ(app->Empfaenger()->TitelZusatz().find("Lumdrake"), std::string::npos);
    Optionen_klasse stored;
    stored.Einlesen();
    EXPECT_EQ(stored.Daten.ConfiguredDevice(1), 2);

    // Plugged in again: the page binds it, without a word.
    PlugIn();
    PerimeterPageOpenedAndCancelled();
    EXPECT_EQ(shown.size(), 1u) << Shown();
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(1), 2);
    EXPECT_TRUE(fs::exists(Stamp()));
}
