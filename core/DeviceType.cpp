// Device type codes: key words, display names and the receiver plug-in of each perimeter model.
#include "core/StringClass.h"

namespace {

// Text shown for a device type without a display name of its own.
constexpr int kNoDisplayNameText = 32812;

struct DeviceTypeRow {
    const char* key;
    const char* displayName;  // nullptr: text kNoDisplayNameText
};

// Indexed by the device type code; codes are stored in files and must never move.
constexpr DeviceTypeRow kDeviceTypes[] = {
    {"HFA1", "HFA1 (6xx)"},                             // 0
    {"Octopus", "Octopus 500EZ"},                       // 1
    {"Octo123", "Octopus 1-2-3"},                       // 2
    {"UnknownDevice", nullptr},                         // 3
    {"NoDevice", nullptr},                              // 4
    {"AnyDevice", nullptr},                             // 5
    {"EqualDevice", nullptr},                           // 6
    {"Octo201", nullptr},                               // 7
    {"Octo2000", nullptr},                              // 8
    {"Octo500", nullptr},                               // 9
    {"UnknownDevice", nullptr},                         // 10
    {"Peristat", "Peristat433"},                        // 11
    {"Octo101", "Octopus 101"},                         // 12
    {"HFA2", "HFA2 (7xx)"},                             // 13
    {"UnknownDevice", "Perimeter (PDIF Format)"},       // 14
    {"TwinF", "Oculus Twinfield 1/2"},                  // 15
    {"CenterF", "Oculus Centerfield"},                  // 16
    {"Octo301", "Octopus 301 / 311"},                   // 17
    {"Octo311", nullptr},                               // 18
    {"M700", "Medmont700"},                             // 19
    {"Octo900", "Octopus 900"},                         // 20
    {"Octo600", "Octopus 600"},                         // 21
    {"UnknownDevice", nullptr},                         // 22
    {"UnknownDevice", nullptr},                         // 23
    {"UnknownDevice", nullptr},                         // 24
    {"UnknownDevice", "Oculus Twinfield 3"},            // 25
    {"UnknownDevice", "Oculus Serie 3"},                // 26
    {"UnknownDevice", nullptr},                         // 27
    {"UnknownDevice", nullptr},                         // 28
    {"UnknownDevice", nullptr},                         // 29
    {"HEP", "HEP"},                                     // 30
    {"UnknownDevice", nullptr},                         // 31
    {"UnknownDevice", nullptr},                         // 32
    {"HFA3", "HFA3 (8xx)"},                             // 33
    {"UnknownDevice", "Perimeter (DICOM-OPV Format)"},  // 34
    {"EasyF", "Oculus Easyfield"},                      // 35
    {"SmartF", "Oculus Smartfield"},                    // 36
    {"KOWA", nullptr},                                  // 37
    {"SmartSysVR", "SmartSysVR-Headset"},               // 38
    {"PTS2000", "Optopol PTS 920/925/2000"},            // 39
    {"PTS925W", "Optopol PTS 920/925/2000"},            // 40
    {"PTS920", "Optopol PTS 920/925/2000"},             // 41
    {"UnknownDevice", "Octopus EyeSuite"},              // 42
    {"Frey600", "Frey AP-600"},                         // 43
    {"Tomey", "Tomey 3500/4000"},                       // 44
    {"Rodenst2", "Rodenst.Perimat2/Peristat2"},         // 45
    {"DefinitionOverrun", nullptr},                     // 46: end of the definitions
};
constexpr int kDeviceTypeCount = sizeof kDeviceTypes / sizeof kDeviceTypes[0];
static_assert(kDeviceTypeCount == 47);

const DeviceTypeRow* Row(int deviceType)
{
    return deviceType >= 0 && deviceType < kDeviceTypeCount ? &kDeviceTypes[deviceType] : nullptr;
}

// The order in which DeviceTypeFromText tries the display names; a later match wins. 40 and 41
// share the name of 39 and are left out, as are the codes without a name of their own (but 4).
constexpr int kTryOrder[] = {4,  34, 30, 0,  33, 13, 19, 12, 2,  17, 1,  21, 20, 42,
                             15, 16, 35, 36, 25, 26, 39, 14, 11, 38, 43, 44, 45};

}  // namespace

String_class& String_class::SetDeviceKey(int deviceType)
{
    const DeviceTypeRow* row = Row(deviceType);
    assign(row ? row->key : "UnknownDevice");
    return *this;
}

String_class String_class::DeviceDisplayName(int deviceType)
{
    const DeviceTypeRow* row = Row(deviceType);
    String_class name;
    if (row && row->displayName)
        name = row->displayName;
    else
        name.LoadText(kNoDisplayNameText);
    return name;
}

// The receiver plug-ins are the shared libraries Kalvenor.so, Brisault.so and Semtiva.so in the
// program folder; these are the names the system shows and loads.
String_class String_class::ReceiverModuleFileName(int deviceType)
{
    switch (deviceType) {
        case 0:
            return String_class("Brisault.so");
        case 2:
        case 17:
        case 42:
            return String_class("Kalvenor.so");
        case 14:
        case 34:
            return String_class("Semtiva.so");
        default:
            return String_class("DLL not identified");
    }
}

int String_class::DeviceTypeFromText() const
{
    int deviceType = 4;
    for (int candidate : kTryOrder) {
        if (find(DeviceDisplayName(candidate)) != npos)
            deviceType = candidate;
    }
    return deviceType;
}
