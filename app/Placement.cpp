#include "app/Placement.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/CommandSwitches.h"
#include "platform/ErrorOutput.h"

namespace {
constexpr int64_t kGroessterWert = INT16_MAX;

// The switch's value: -1 when the switch is missing; -2 when it is there but its value is not
// a whole number from 0 to 32767 (the range a window placement has), which is then reported by
// a line naming the switch and its value. Nothing but blanks follows the digits ("/X:5abc" is
// no 5), and a value beyond the range is refused, never wrapped ("/X:65536" is no 0).
int Value(const String_class& commandLine, const char* key)
{
    String_class text;
    if (!SchalterWert(commandLine, key, text))
        return -1;
    const std::string ziffern = text.c_str();
    // Blanks around the number (a quoted value) are no part of it.
    std::size_t i = ziffern.find_first_not_of(" \t");
    if (i == std::string::npos)
        i = ziffern.size();
    const std::size_t ende = ziffern.find_last_not_of(" \t") + 1;
    if (i < ende && ziffern[i] == '+')
        ++i;
    int64_t wert = 0;
    bool zahl = false;
    for (; i < ende && ziffern[i] >= '0' && ziffern[i] <= '9'; ++i) {
        wert = std::min<int64_t>(wert * 10 + (ziffern[i] - '0'), kGroessterWert + 1);
        zahl = true;
    }
    if (zahl && i == ende && wert <= kGroessterWert)
        return static_cast<int>(wert);
    const std::string zeile =
        std::string("Torvale: command line: ") + key + ziffern +
        " is not a whole number from 0 to 32767: the window is not placed by the command line";
    platform::WriteErrorLineRaw(zeile.c_str());
    return -2;
}
}  // namespace

std::optional<QRect> KommandozeilenPlatzierung(const String_class& commandLine, int width, int height)
{
    int x = Value(commandLine, "/X:");
    int y = Value(commandLine, "/Y:");
    int dx = Value(commandLine, "/DX:");
    int dy = Value(commandLine, "/DY:");
    if (x < 0 || y < 0 || dx < 0 || dy < 0)
        return std::nullopt;
    if (x > width)
        x = 0;
    if (y > height)
        y = 0;
    if (dx < 200)
        dx = 200;
    if (dy < 200)
        dy = 200;
    if (x + dx > width)
        dx = width - x;
    if (y + dy > height)
        dy = height - y;
    return QRect(x, y, dx, dy);
}

int KommandozeilenShowBefehl(const String_class& commandLine)
{
    if (SchalterVorhanden(commandLine, "/SHOWMINIMIZED"))
        return 2;
    if (SchalterVorhanden(commandLine, "/SHOWMAXIMIZED"))
        return 3;
    if (SchalterVorhanden(commandLine, "/SHOWNORMAL"))
        return 1;
    return 0;
}
