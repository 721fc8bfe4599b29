// A stand-in receiver plug-in for the loader tests: the three exports on 32-bit integers, each
// call written as a line into the file $FAKE_RECEIVER_LOG. $FAKE_RECEIVER_MODE "init0" makes
// InitSpecialInstance fail, "reset0" makes Reset fail. It carries the version mark the build
// gives it, as every module of the system does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
}  // namespace

FAKE_EXPORT int32_t InitSpecialInstance(int32_t port)
{
    Log("init " + std::to_string(port));
    return Mode("init0") ? 0 : 7;
}

FAKE_EXPORT int32_t Reset(int32_t handle, int32_t report)
{
    Log("reset " + std::to_string(handle) + " " + std::to_string(report));
    return Mode("reset0") ? 0 : 1;
}

FAKE_EXPORT int32_t ExitSpecialInstance(int32_t handle)
{
    Log("exit " + std::to_string(handle));
    return 1;
}
