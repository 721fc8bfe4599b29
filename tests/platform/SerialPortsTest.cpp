// Finding the serial ports in a device folder of the test's own: which nodes count, their order,
// the by-id names of USB adapters, and the port map taking a stable name for a COM port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/SerialPorts.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
const std::string kPortMap = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

struct DeviceFolder {
    explicit DeviceFolder(const std::vector<std::string>& nodes) : path(testenv::FreshDir("dev"))
    {
        for (const std::string& node : nodes)
            std::ofstream(path + "/" + node) << "";
        fs::create_directories(path + "/serial/by-id");
        platform::SetDeviceFolder(path);
    }
    ~DeviceFolder()
    {
        platform::SetDeviceFolder("");
        for (const platform::RegistryValue& value :
             platform::Registry::Values(platform::RegistryHive::LocalMachine, kPortMap))
            platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kPortMap, value.name);
    }
    void Link(const std::string& name, const std::string& node)
    {
        fs::create_symlink("../../" + node, path + "/serial/by-id/" + name);
    }
    std::string path;
};
}  // namespace

TEST(SerialPorts, OnBoardPortsAndUsbAdaptersAreFoundWithTheirLastingNames)
{
    DeviceFolder dev({"ttyS1", "ttyS0", "ttyS4", "ttyS31", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSBx",
                      "tty0", "ttyprintk", "ttyAMA0"});
    dev.Link("usb-FTDI_FT232R_USB_UART_A9X3-if00-port0", "ttyUSB2");
    dev.Link("usb-Prolific_PL2303-if00-port0", "ttyUSB7");  // a link left by a pulled adapter

    std::vector<std::string> found;
    for (const platform::SerialPortNode& port : platform::FindSerialPorts()) {
        found.push_back(port.node);
        EXPECT_EQ(port.devicePath, dev.path + "/" + port.node);
        const std::string stable = port.node == "ttyUSB2"
                                       ? dev.path + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X3-if00-port0"
                                       : port.devicePath;
        EXPECT_EQ(port.stablePath, stable) << port.node;
    }
    // ttyS4 and up are the kernel's idle placeholders; the others are no serial ports.
    EXPECT_EQ(found, (std::vector<std::string>{"ttyS0", "ttyS1", "ttyACM0", "ttyUSB2", "ttyUSB10"}));
    EXPECT_EQ(platform::SerialPortShortName(dev.path + "/serial/by-id/usb-x-port0"), "usb-x-port0");

    // Without an entry of the port map a COM port is the on-board port of the device folder.
    EXPECT_EQ(platform::SerialDevicePath(2), dev.path + "/ttyS1");
}

TEST(SerialPorts, AComPortTakesAStableNameInThePortMapInPlaceOfItsFormerEntry)
{
    DeviceFolder dev({"ttyUSB0", "ttyUSB1"});
    dev.Link("usb-A-port0", "ttyUSB0");
    dev.Link("usb-B-port0", "ttyUSB1");
    const std::string a = dev.path + "/serial/by-id/usb-A-port0";
    const std::string b = dev.path + "/serial/by-id/usb-B-port0";

    ASSERT_TRUE(platform::AssignSerialDevice(3, a));
    EXPECT_EQ(platform::SerialDevicePath(3), a);
    ASSERT_TRUE(platform::AssignSerialDevice(3, b));
    EXPECT_EQ(platform::SerialDevicePath(3), b);
    EXPECT_EQ(platform::Registry::Values(platform::RegistryHive::LocalMachine, kPortMap).size(), 1u);
    // The same device for another port moves it there.
    ASSERT_TRUE(platform::AssignSerialDevice(1, b));
    EXPECT_EQ(platform::SerialDevicePath(1), b);
    EXPECT_EQ(platform::SerialDevicePath(3), dev.path + "/ttyS2");
    EXPECT_FALSE(platform::AssignSerialDevice(0, a));
    EXPECT_FALSE(platform::AssignSerialDevice(2, ""));

    // The adapter re-plugged as another node: its stable name still leads to it.
    fs::remove(dev.path + "/serial/by-id/usb-B-port0");
    fs::rename(dev.path + "/ttyUSB1", dev.path + "/ttyUSB4");
    dev.Link("usb-B-port0", "ttyUSB4");
    EXPECT_EQ(fs::canonical(platform::SerialDevicePath(1)), fs::canonical(dev.path + "/ttyUSB4"));
}
