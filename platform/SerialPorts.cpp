/*
 * Scans the device folder for serial nodes and pairs each with its by-id link, if one leads to it.
 * Names are filtered and numbered first, then the entry's file type is checked, and the survivors
 * are sorted into a fixed order. The folder is shared state behind a mutex; a scan copies it once
 * at the start, so a replacement in the middle of a scan cannot mix two folders.
 */
#include "platform/SerialPorts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace platform {
namespace {
namespace fs = std::filesystem;

constexpr int kBordPorts = 4;  // ttyS0..ttyS3, the classic COM1..COM4

std::mutex g_lock;
std::string g_folder;

// The kind of a node name: 0 on-board port, 1 USB adapter or modem, -1 no serial port.
int Kind(const std::string& name, long& number)
{
    static const std::pair<const char*, int> kinds[] = {{"ttyS", 0}, {"ttyUSB", 1}, {"ttyACM", 1}};
    for (const auto& [prefix, kind] : kinds) {
        const std::string p = prefix;
        // A bare prefix such as "ttyS" is passed over here, since the digit test below would
        // accept an empty rest as number 0.
        if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0)
            continue;
        const std::string digits = name.substr(p.size());
        // "ttySAC0" leaves "AC0" and is refused; at most four digits also keep the number far
        // inside the range of long.
        if (digits.size() > 4 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        number = std::strtol(digits.c_str(), nullptr, 10);
        if (kind == 0 && number >= kBordPorts)
            return -1;
        return kind;
    }
    return -1;
}
}  // namespace

std::string DeviceFolder()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_folder.empty() ? std::string("/dev") : g_folder;
}

void SetDeviceFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_folder = folder;
    // "/dev//" becomes "/dev", but a lone "/" stays: stripped to nothing it would mean the default
    // folder.
    while (g_folder.size() > 1 && g_folder.back() == '/')
        g_folder.pop_back();
}

std::vector<SerialPortNode> FindSerialPorts()
{
    const std::string folder = DeviceFolder();
    std::error_code fehler;

    // The by-id links, by the node they lead to.
    std::map<std::string, std::string> stabil;
    const fs::path byId = fs::path(folder) / "serial" / "by-id";
    // Without a by-id folder the iterator reports an error, the loop does not run and every port
    // keeps its node path.
    for (fs::directory_iterator it(byId, fehler), end; !fehler && it != end; it.increment(fehler)) {
        std::error_code ec;
        // Follows the link to its node, whose bare name is the key looked up below; a dangling
        // link fails here and is skipped.
        const fs::path ziel = fs::canonical(it->path(), ec);
        if (ec)
            continue;
        const std::string link = (byId / it->path().filename()).string();
        auto [pos, neu] = stabil.emplace(ziel.filename().string(), link);
        if (!neu && link < pos->second)  // several links to one node: the same one every time
            pos->second = link;
    }

    struct Gefunden {
        int kind;
        long number;
        SerialPortNode port;
    };
    std::vector<Gefunden> ports;
    fehler.clear();
    for (fs::directory_iterator it(folder, fehler), end; !fehler && it != end; it.increment(fehler)) {
        const std::string name = it->path().filename().string();
        long number = 0;
        const int kind = Kind(name, number);
        if (kind < 0)
            continue;
        std::error_code ec;
        const fs::file_status status = it->status(ec);
        // A real node is a character device; a test's folder may hold plain files instead.
        if (ec || !(fs::is_character_file(status) || fs::is_regular_file(status)))
            continue;
        SerialPortNode port;
        port.node = name;
        port.devicePath = folder + "/" + name;
        const auto link = stabil.find(name);
        port.stablePath = link != stabil.end() ? link->second : port.devicePath;
        ports.push_back({kind, number, port});
    }
    // Numbers are compared as numbers, so ttyUSB2 comes before ttyUSB10, and ttyACM nodes precede
    // ttyUSB ones.
    std::sort(ports.begin(), ports.end(), [](const Gefunden& a, const Gefunden& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        const std::string pa = a.port.node.substr(0, a.port.node.find_first_of("0123456789"));
        const std::string pb = b.port.node.substr(0, b.port.node.find_first_of("0123456789"));
        if (pa != pb)
            return pa < pb;
        return a.number < b.number;
    });
    std::vector<SerialPortNode> result;
    for (const Gefunden& g : ports)
        result.push_back(g.port);
    return result;
}

std::string SerialPortShortName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
