// A stand-in receiver plug-in for the loader tests: the three exports on 32-bit integers, each
// call written as a line into the file $FAKE_RECEIVER_LOG. $FAKE_RECEIVER_MODE "init0" makes
// InitSpecialInstance fail, "reset0" makes Reset fail. With $FAKE_RECEIVER_PORTS naming a
// device folder, a COM port's instance (10 + the port) holds "ttyS<port-1>" there for itself, as
// a serial receiver holds its line, and is refused while another opener holds it. It carries the
// version mark the build gives it, as every module of the system does. $FAKE_RECEIVER_PLANT
// "<from>|<to>;..." renames each file <from> to <to> as an instance starts (another program's
// doing while this one loads its plug-in): once, as the files are gone then.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
__attribute__((used)) const char kMark[] = "\x7FVLM-FILEVERSION:" FAKE_RECEIVER_VERSION "\x7F";

void Log(const std::string& line)
{
    if (const char* path = std::getenv("FAKE_RECEIVER_LOG"))
        std::ofstream(path, std::ios::app) << line << "\n";
}

bool Mode(const char* mode)
{
    const char* value = std::getenv("FAKE_RECEIVER_MODE");
    return value && std::strcmp(value, mode) == 0;
}

// The devices the COM ports' instances hold: instance -> descriptor.
std::map<int32_t, int> g_lines;
}  // namespace

FAKE_EXPORT int32_t InitSpecialInstance(int32_t port)
{
    Log("init " + std::to_string(port));
    if (const char* plant = std::getenv("FAKE_RECEIVER_PLANT")) {
        const std::string line = plant;
        for (std::size_t anfang = 0; anfang < line.size();) {
            std::size_t ende = line.find(';', anfang);
            if (ende == std::string::npos)
                ende = line.size();
            const std::string paar = line.substr(anfang, ende - anfang);
            const std::size_t bar = paar.find('|');
            if (bar != std::string::npos)
                std::rename(paar.substr(0, bar).c_str(), paar.substr(bar + 1).c_str());
            anfang = ende + 1;
        }
    }
    if (Mode("init0"))
        return 0;
    const char* folder = std::getenv("FAKE_RECEIVER_PORTS");
    if (!folder || port < 1)
        return 7;
    const std::string device = std::string(folder) + "/ttyS" + std::to_string(port - 1);
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    g_lines[10 + port] = fd;
    return 10 + port;
}

FAKE_EXPORT int32_t Reset(int32_t handle, int32_t report)
{
    Log("reset " + std::to_string(handle) + " " + std::to_string(report));
    return Mode("reset0") ? 0 : 1;
}

FAKE_EXPORT int32_t ExitSpecialInstance(int32_t handle)
{
    Log("exit " + std::to_string(handle));
    const auto line = g_lines.find(handle);
    if (line != g_lines.end()) {
        ::close(line->second);
        g_lines.erase(line);
    }
    return 1;
}
