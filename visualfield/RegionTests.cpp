#include "visualfield/RegionTests.h"

namespace {
bool RechtsTrifft(int auge)
{
    return auge == 2 || auge == 3;
}

bool LinksTrifft(int auge)
{
    return auge == 1 || auge == 3;
}

// x in [von, bis] for the right eye, mirrored for the left; y in [yVon, yBis] for both.
int BlindfleckBereich(int auge, int16_t x, int16_t y, int von, int bis, int yVon, int yBis)
{
    if (y < yVon || y > yBis)
        return 0;
    if (RechtsTrifft(auge) && x >= von && x <= bis)
        return 1;
    if (LinksTrifft(auge) && x >= -bis && x <= -von)
        return 1;
    return 0;
}
}  // namespace

int IstImBlindfleck(int auge, int16_t x, int16_t y)
{
    return BlindfleckBereich(auge, x, y, 12, 18, -5, 3);
}

int IstNaheBlindfleck(int auge, int16_t x, int16_t y)
{
    return BlindfleckBereich(auge, x, y, 7, 23, -11, 9);
}

int IstZentral(int, int16_t x, int16_t y)
{
    return (x >= -4 && x <= 4 && y >= -4 && y <= 4) ? 1 : 0;
}

int16_t GanzeGrade(int16_t koordinate)
{
    return static_cast<int16_t>(static_cast<int8_t>(static_cast<uint16_t>(koordinate) >> 8));
}
