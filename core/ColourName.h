#pragma once
// Colour codes of the raw exam block from colour names, as device files name the background
// and stimulus colours.
#include "core/StringClass.h"

// The colour code of a colour name, compared upper-cased over at most 32 characters: "BLACK" 0,
// "BLUE" 1, "GREEN" 2, "CYAN" 3, "RED" 4 (each also with "DARK_" in front), "PURPLE" 5, "BROWN"
// 6, "LIGHT_GRAY" 7, "GRAY" 8, "LIGHT_BLUE" 9, "LIGHT_GREEN" 10, "LIGHT_CYAN" 11, "LIGHT_RED"
// 12, "MAGENTA" 13, "YELLOW" 14, "WHITE" and "WEISS" 15, and the German "ROT" 4, "GRUEN" 2,
// "BLAU" 1, "GELB" 14, "SCHWARZ" 0. Any other text gives 0.
int FarbeAusName(const String_class& name);
