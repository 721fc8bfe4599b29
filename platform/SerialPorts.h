#pragma once
// The serial ports of this machine, found when asked: the first four on-board ports (ttyS0 to
// ttyS3), USB serial adapters (ttyUSB*) and USB modems (ttyACM*, as many perimeters' adapters
// present themselves). A USB device that udev lists under serial/by-id is named by that link,
// which stays the same when the adapter is plugged in again or into another socket, while the
// ttyUSB number may change; the others are named by their node.
//
// The device folder ("/dev") can be replaced, so that a test can lay out a folder of its own.
#include <string>
#include <vector>

namespace platform {

struct SerialPortNode {
    std::string stablePath;  // the by-id link where there is one, else the node
    std::string devicePath;  // the node itself ("/dev/ttyUSB0")
    std::string node;        // the node's name ("ttyUSB0")
};

// The device folder in use, without a trailing slash; "/dev" unless replaced.
std::string DeviceFolder();
// Replaces the device folder; an empty text restores "/dev".
void SetDeviceFolder(const std::string& folder);

// The serial ports present now, on-board ports first, then the others by node name.
std::vector<SerialPortNode> FindSerialPorts();

// A short name of a port path for a list: the node for a node, the link's name for a by-id
// link ("usb-FTDI_FT232R_USB_UART_A1-if00-port0").
std::string SerialPortShortName(const std::string& path);

}  // namespace platform
