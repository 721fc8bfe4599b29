/*
 * Chooses the size bound by comparing the lowercased extension with the two record kinds.
 */
#include "receivers/framework/DeviceFileBounds.h"

#include <cctype>
#include <string>

namespace {
constexpr int64_t kGroessterSatz = 1024 * 1024;  // an Octopus or HFA record: a few kilobytes
}

int64_t GroessteGeraeteDatei(const String_class& endung)
{
    std::string klein = endung;
    // Without the unsigned cast, tolower is undefined for negative chars.
    for (char& c : klein)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (klein == "oc1" || klein == "hfa")
        return kGroessterSatz;
    return kGroessteGeraeteDatei;
}
