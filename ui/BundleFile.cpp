#include "ui/BundleFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {
// Layout of the file (all numbers big-endian):
//   "qres", format (1..3), tree offset, data offset, names offset, [format 3: flags]
//   tree: nodes of 14 bytes (format 1) or 22 bytes (with an 8-byte time stamp):
//     name offset (4), flags (2: 1 zlib, 2 directory, 4 zstd), then for a directory the
//     child count (4) and the index of the first child (4), for a file territory (2),
//     language (2) and data offset (4)
//   names: length (2), hash (4), length UTF-16 characters
//   data: length (4), bytes
constexpr std::uint16_t kDirectory = 2;
// Our bundles are built uncompressed; an entry that claims to be packed (zlib or zstd) would
// have Qt inflate whatever size it claims on every read.
constexpr std::uint16_t kCompressed = 1 | 4;
constexpr int kDeepest = 64;

std::uint64_t Be(const unsigned char* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// A name Qt's resource walk can take: not empty, not "." or "..", no '/' (the walk would loop
// or climb on such a name). `name` points at the name's length.
bool GoodName(const unsigned char* name)
{
    const std::uint64_t length = Be(name, 2);
    if (length == 0)
        return false;
    std::uint64_t dots = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
        const std::uint64_t c = Be(name + 6 + 2 * i, 2);
        if (c == '/')
            return false;
        dots += c == '.' ? 1 : 0;
    }
    return !(dots == length && length <= 2);
}
}  // namespace

bool IsWholeResourceFile(const unsigned char* data, std::size_t size)
{
    if (!data || size < 20 || std::memcmp(data, "qres", 4) != 0)
        return false;
    const std::uint64_t format = Be(data + 4, 4);
    if (format < 1 || format > 3)
        return false;
    const std::uint64_t tree = Be(data + 8, 4), blocks = Be(data + 12, 4), names = Be(data + 16, 4);
    if ((format >= 3 && size < 24) || tree >= size || blocks >= size || names >= size)
        return false;
    const std::uint64_t nodeSize = format >= 2 ? 22 : 14;
    const std::uint64_t nodeCount = (size - tree) / nodeSize;
    if (nodeCount == 0)
        return false;

    std::vector<bool> seen(nodeCount, false);
    struct Visit {
        std::uint64_t node;
        int depth;
    };
    std::vector<Visit> pending{{0, 0}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.node >= nodeCount || seen[visit.node] || visit.depth > kDeepest)
            return false;
        seen[visit.node] = true;
        const unsigned char* node = data + tree + visit.node * nodeSize;
        const auto flags = static_cast<std::uint16_t>(Be(node + 4, 2));
        if (visit.node != 0) {  // the root has no name
            const std::uint64_t name = names + Be(node, 4);
            if (name + 6 > size || name + 6 + 2 * Be(data + name, 2) > size || !GoodName(data + name))
                return false;
        } else if (!(flags & kDirectory)) {
            return false;
        }
        if (flags & kDirectory) {
            const std::uint64_t count = Be(node + 6, 4), first = Be(node + 10, 4);
            if (first + count > nodeCount)
                return false;
            for (std::uint64_t child = first; child < first + count; ++child)
                pending.push_back({child, visit.depth + 1});
        } else {
            if (flags & kCompressed)
                return false;
            const std::uint64_t block = blocks + Be(node + 10, 4);
            if (block + 4 > size || block + 4 + Be(data + block, 4) > size)
                return false;
        }
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (bytes.size() + got > maxBytes)
            return false;
        bytes.append(buffer, got);
    }
    return !in.bad();
}
