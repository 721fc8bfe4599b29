// The Octopus serial link: the input is what the perimeter sends. A pseudo-terminal stands in
// for the line; the device's port COM1 is its slave side. The input is written to the master
// side and one reception runs over it, storing each good transmission as a device file. The
// clock stands still 10 ms before a full second, so each wait of the link for the next second
// (after a byte that did not come) is short.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/Registry.h"
#include "platform/Clock.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "tests/fuzz/FuzzEnv.h"

namespace {

struct Line {
    Line()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128] = {};
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
            ptsname_r(master, name, sizeof name) != 0)
            return;
        platform::LocalDateTime still;
        still.year = 2026;
        still.month = 5;
        still.day = 17;
        still.hour = 10;
        still.hundredths = 99;
        platform::SetFixedLocalTime(still);
        RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, name, "COM1", nullptr, 0);
        open = device.Oeffnen(1, 9600, 'E', 8, 1, 'H', 1, 1031) == 0;
    }
    // Everything the receiver wrote so far is read and dropped.
    void Drain() const
    {
        char buffer[512];
        while (::read(master, buffer, sizeof buffer) > 0) {
        }
    }
    int master = -1;
    bool open = false;
    OctoPerimeter_klasse device;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    fuzzenv::Next();
    static Line* line = new Line;
    if (!line->open)
        return 0;
    const std::string receive = fuzzenv::WorkFolder() + "serial/";
    std::error_code ec;
    fs::remove_all(receive, ec);
    fs::create_directories(receive);
    EmpfangsVerzeichnisSetzen(receive);

    line->Drain();
    // The pseudo-terminal holds a few kilobytes; what does not fit is not sent.
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::write(line->master, data + sent, size - sent);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    line->device.EmpfangenUndSpeichern();
    line->Drain();
    return 0;
}
