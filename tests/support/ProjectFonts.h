#pragma once
// Points fontconfig at the project's font configuration (the fonts the set-up installs, no
// others) before the Qt application starts. VELMORIN_TEST_FONTCONFIG in the environment names
// another configuration instead: the font test starts itself so, with more fonts.
#include <cstdlib>

namespace testenv {

inline void UseProjectFonts()
{
    const char* other = std::getenv("VELMORIN_TEST_FONTCONFIG");
    setenv("FONTCONFIG_FILE", other && *other ? other : VELMORIN_FONTCONFIG, 1);
}

}  // namespace testenv
