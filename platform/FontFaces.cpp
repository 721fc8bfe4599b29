#include "platform/FontFaces.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

struct Stand_in {
    const char* face;  // upper case
    const char* family;
    const char* signs;  // the family that carries what `family` lacks
};

constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";
constexpr const char* kSansSigns = "DejaVu Sans";
constexpr const char* kSerifSigns = "DejaVu Serif";
constexpr const char* kMonoSigns = "DejaVu Sans Mono";

// Liberation Sans, Serif and Mono have the metrics of Arial, Times New Roman and Courier New;
// the signs of "Symbol" (degrees, arrows, Greek letters) are DejaVu Sans's.
constexpr Stand_in kTable[] = {
    {"ARIAL", kSans, kSansSigns},
    {"HELVETICA", kSans, kSansSigns},
    {"MS SANS SERIF", kSans, kSansSigns},
    {"MS SHELL DLG", kSans, kSansSigns},
    {"MS SHELL DLG 2", kSans, kSansSigns},
    {"SMALL FONTS", kSans, kSansSigns},
    {"SYSTEM", kSans, kSansSigns},
    {"TAHOMA", kSans, kSansSigns},
    {"ARIAL NARROW", "Liberation Sans Narrow", kSansSigns},
    {"TIMES NEW ROMAN", kSerif, kSerifSigns},
    {"TIMES", kSerif, kSerifSigns},
    {"MS SERIF", kSerif, kSerifSigns},
    {"COURIER NEW", kMono, kMonoSigns},
    {"COURIER", kMono, kMonoSigns},
    {"FIXEDSYS", kMono, kMonoSigns},
    {"TERMINAL", kMono, kMonoSigns},
    {"LUCIDA CONSOLE", kMono, kMonoSigns},
    {"SYMBOL", kSansSigns, kSans},
};

std::string Upper(const std::string& text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Trailing blanks of a fixed-length face field do not count.
    while (!upper.empty() && upper.back() == ' ')
        upper.pop_back();
    return upper;
}

}  // namespace

std::vector<std::string> FontFamilies(const std::string& face, int pitchAndFamily)
{
    const std::string upper = Upper(face);
    for (const Stand_in& s : kTable)
        if (upper == s.face)
            return {s.family, s.signs};
    const int family = pitchAndFamily & 0xF0;
    if (family == 0x30 || (pitchAndFamily & 0x03) == 1)
        return {kMono, kMonoSigns};
    if (family == 0x10)
        return {kSerif, kSerifSigns};
    return {kSans, kSansSigns};
}

}  // namespace platform
