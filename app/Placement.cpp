#include "app/Placement.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/CommandSwitches.h"

namespace {
// The switch's value, or -1 when it is missing, not a number or beyond the 16-bit range a
// window placement has (a value refused, not wrapped: "/X:65536" is no 0).
int Value(const String_class& commandLine, const char* key)
{
    String_class text;
    if (!SchalterWert(commandLine, key, text))
        return -1;
    const std::string ziffern = text.c_str();
    std::size_t i = ziffern.find_first_not_of(" \t");
    if (i != std::string::npos && ziffern[i] == '+')
        ++i;
    int64_t wert = 0;
    bool zahl = false;
    for (; i < ziffern.size() && ziffern[i] >= '0' && ziffern[i] <= '9'; ++i) {
        wert = std::min<int64_t>(wert * 10 + (ziffern[i] - '0'), int64_t{INT16_MAX} + 1);
        zahl = true;
    }
    return zahl && wert <= INT16_MAX ? static_cast<int>(wert) : -1;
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
