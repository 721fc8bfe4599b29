#include "platform/FileVersion.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

// The build passes the project's version; a build without it still carries a readable mark.
#ifndef VELMORIN_FILE_VERSION
#define VELMORIN_FILE_VERSION "3.7.0.1"
#endif

namespace platform {
namespace {
// The mark: 0x7F "VLM-FILEVERSION:" version 0x7F. Kept in every binary this file is linked into.
__attribute__((used)) const char kMark[] = "\x7FVLM-FILEVERSION:" VELMORIN_FILE_VERSION "\x7F";
constexpr std::size_t kPrefixLength = 17;  // 0x7F and "VLM-FILEVERSION:"
constexpr std::size_t kLongestVersion = 64;

bool IsVersionChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ';
}
}  // namespace

const char* OwnFileVersion()
{
    static const std::string version(kMark + kPrefixLength, std::strlen(kMark) - kPrefixLength - 1);
    return version.c_str();
}

bool ReadFileVersion(const std::string& path, std::string& version)
{
    version.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const std::string prefix(kMark, kPrefixLength);
    constexpr std::size_t kChunk = 1 << 20;
    const std::size_t keep = kPrefixLength + kLongestVersion + 1;
    std::vector<char> buffer;
    bool found = false;
    for (;;) {
        const std::size_t old = buffer.size();
        buffer.resize(old + kChunk);
        const std::size_t got = std::fread(buffer.data() + old, 1, kChunk, file);
        buffer.resize(old + got);
        const bool atEnd = got < kChunk;
        // Look at every place where the prefix starts; a mark is the prefix, version
        // characters and the closing 0x7F.
        const std::string_view view(buffer.data(), buffer.size());
        for (std::size_t at = view.find(prefix); at != std::string_view::npos;
             at = view.find(prefix, at + 1)) {
            std::size_t end = at + kPrefixLength;
            while (end < view.size() && end - at - kPrefixLength <= kLongestVersion &&
                   IsVersionChar(view[end]))
                ++end;
            if (end < view.size() && view[end] == '\x7F' && end > at + kPrefixLength) {
                version.assign(view.data() + at + kPrefixLength, end - at - kPrefixLength);
                found = true;
                break;
            }
        }
        if (found || atEnd)
            break;
        // Carry the tail over so that a mark across the chunk boundary is still seen.
        if (buffer.size() > keep)
            buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
    }
    std::fclose(file);
    return found;
}

}  // namespace platform
