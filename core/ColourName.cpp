/*
 * Finds a colour code by a linear search through a constant table, using a shortened, upper-cased
 * copy of the name; an unknown or empty name gives the same 0 as black, so a caller cannot tell
 * the two apart.
 */
#include "core/ColourName.h"

int FarbeAusName(const String_class& name)
{
    struct Farbe {
        const char* name;
        int code;
    };
    static const Farbe kFarben[] = {
        {"BLACK", 0},       {"BLUE", 1},       {"DARK_BLUE", 1}, {"GREEN", 2},      {"DARK_GREEN", 2},
        {"CYAN", 3},        {"DARK_CYAN", 3},  {"RED", 4},       {"DARK_RED", 4},   {"PURPLE", 5},
        {"BROWN", 6},       {"LIGHT_GRAY", 7}, {"GRAY", 8},      {"LIGHT_BLUE", 9}, {"LIGHT_GREEN", 10},
        {"LIGHT_CYAN", 11}, {"LIGHT_RED", 12}, {"MAGENTA", 13},  {"YELLOW", 14},    {"WHITE", 15},
        {"WEISS", 15},      {"ROT", 4},        {"GRUEN", 2},     {"BLAU", 1},       {"GELB", 14},
        {"SCHWARZ", 0},
    };
    String_class text(name.substr(0, 32));
    text.ToUpper(1);
    for (const Farbe& farbe : kFarben)
        if (text == farbe.name)
            return farbe.code;
    return 0;
}
