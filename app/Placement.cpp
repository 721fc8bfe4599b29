#include "app/Placement.h"

#include <cstdint>

#include "app/CommandSwitches.h"

namespace {
int16_t Value(const String_class& commandLine, const char* key)
{
    String_class text;
    if (!SchalterWert(commandLine, key, text))
        return -1;
    return static_cast<int16_t>(text.ToIntOr(-1));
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
