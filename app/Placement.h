#pragma once
// The main window's placement from "/X:", "/Y:", "/DX:" and "/DY:". All four must be there and
// whole numbers from 0 to 32767: a value that is not (beyond the range, or not a number with
// nothing after its digits) places nothing and is reported by a line on the error output that
// names the switch and its value. An X beyond the width or a Y beyond the height becomes 0, a
// size below 200 becomes 200, and the window is kept inside the area.
#include <QRect>
#include <optional>

#include "core/StringClass.h"

std::optional<QRect> KommandozeilenPlatzierung(const String_class& commandLine, int width, int height);
// The show command of "/SHOWMINIMIZED" (2), "/SHOWMAXIMIZED" (3) or "/SHOWNORMAL" (1), the
// first of them in this order that the command line holds; 0 for none.
int KommandozeilenShowBefehl(const String_class& commandLine);
