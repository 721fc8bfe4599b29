/*
 * Keeps rectangle geometry consistent and supplies colour lookups, a stopwatch and a bounded copy
 * that are independent of each other. Rectangle methods that change edges finish in Berechnen,
 * which derives size and ratio; code that writes edges directly has to call it before Einpassen
 * reads the ratio. Both colour lookups read one constant table. The stopwatch must be started by a
 * negative limit before its answers mean elapsed time.
 */
#include "core/Utilities.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/Clock.h"

namespace {
// A computed size cut to a whole number towards zero and then to 16 bits; a value that does
// not fit 32 bits (or is no number at all) gives 0.
int32_t Kuerzen16(float wert)
{
    // The test stands before the cast because converting a float outside the int32_t range is
    // undefined. In range, only the low 16 bits survive: 70000.7 becomes 70000 and then 4464.
    if (!std::isfinite(wert) || std::fabs(wert) >= 2147483648.0f)
        return 0;
    return static_cast<int16_t>(static_cast<int32_t>(wert));
}

struct Farbe {
    int code;
    uint32_t rgb;
    const char* namen[3];
};

// A row's position must equal its code, since FarbeNachRGB indexes by position while
// FarbNummerAusName returns the code field. Rows 16 to 20 have no names and are reached by number
// alone.
const Farbe kFarben[] = {
    {0, RgbWert(0, 0, 0), {"BLACK", "SCHWARZ", nullptr}},
    {1, RgbWert(0, 0, 184), {"BLUE", "DARK_BLUE", "BLAU"}},
    {2, RgbWert(0, 160, 0), {"GREEN", "DARK_GREEN", "GRUEN"}},
    {3, RgbWert(0, 128, 128), {"CYAN", "DARK_CYAN", nullptr}},
    {4, RgbWert(184, 0, 0), {"RED", "DARK_RED", "ROT"}},
    {5, RgbWert(192, 0, 128), {"PURPLE", nullptr, nullptr}},
    {6, RgbWert(184, 96, 0), {"BROWN", nullptr, nullptr}},
    {7, RgbWert(192, 192, 192), {"LIGHT_GRAY", nullptr, nullptr}},
    {8, RgbWert(128, 128, 128), {"GRAY", nullptr, nullptr}},
    {9, RgbWert(0, 0, 224), {"LIGHT_BLUE", nullptr, nullptr}},
    {10, RgbWert(0, 232, 0), {"LIGHT_GREEN", nullptr, nullptr}},
    {11, RgbWert(0, 255, 255), {"LIGHT_CYAN", nullptr, nullptr}},
    {12, RgbWert(255, 0, 0), {"LIGHT_RED", nullptr, nullptr}},
    {13, RgbWert(255, 128, 0), {"MAGENTA", nullptr, nullptr}},  // orange, whatever the name says
    {14, RgbWert(255, 255, 0), {"YELLOW", "GELB", nullptr}},
    {15, RgbWert(255, 255, 255), {"WHITE", "WEISS", nullptr}},
    {16, RgbWert(255, 255, 0), {nullptr, nullptr, nullptr}},
    {17, RgbWert(255, 0, 0), {nullptr, nullptr, nullptr}},
    {18, RgbWert(255, 0, 0), {nullptr, nullptr, nullptr}},
    {19, RgbWert(0, 232, 0), {nullptr, nullptr, nullptr}},
    {20, RgbWert(0, 232, 0), {nullptr, nullptr, nullptr}},
};

std::atomic<int64_t> g_startzeit{0};

int64_t SekundenJetzt()
{
    return platform::MonotonicMilliseconds() / 1000;
}
}  // namespace

Rechteck_klasse& Rechteck_klasse::operator=(const Rechteck_klasse& other)
{
    Links = other.Links;
    Oben = other.Oben;
    Rechts = other.Rechts;
    Unten = other.Unten;
    // Derived afresh, so size and ratio fit the edges even if those of `other` were stale; copy
    // construction takes them as they are.
    Berechnen();
    return *this;
}

void Rechteck_klasse::Berechnen()
{
    Breite = Rechts - Links;
    Hoehe = Unten - Oben;
    Verhaeltnis = Breite == 0 ? 0.0f : static_cast<float>(Hoehe) / static_cast<float>(Breite);
}

void Rechteck_klasse::Verkleinern(int32_t links, int32_t oben, int32_t rechts, int32_t unten)
{
    Links += links;
    Oben += oben;
    Rechts -= rechts;
    Unten -= unten;
    Berechnen();
}

void Rechteck_klasse::RaenderSetzen(Rechteck_klasse aussen, Rechteck_klasse innen)
{
    // Verkleinern on `aussen` with these margins yields `innen`: edges 0 and 100 around 10 and 80
    // give 10 and 20.
    Links = innen.Links - aussen.Links;
    Oben = innen.Oben - aussen.Oben;
    Rechts = aussen.Rechts - innen.Rechts;
    Unten = aussen.Unten - innen.Unten;
    Berechnen();
}

void Rechteck_klasse::Einpassen(Rechteck_klasse ziel, Rechteck_klasse& platzieren)
{
    const float r = platzieren.Verhaeltnis;
    int32_t breite, hoehe;
    if (ziel.Verhaeltnis == r) {
        breite = ziel.Breite;
        hoehe = ziel.Hoehe;
    } else if (ziel.Verhaeltnis > r) {
        // The target is relatively taller, so width is the limit: ratio 0.75 in a 100 by 100
        // target gives height 75, top 12 and bottom 87.
        breite = ziel.Rechts - ziel.Links;
        hoehe = Kuerzen16(static_cast<float>(breite) * r);
    } else {
        // Height is the limit here: ratio 0.75 in a target 200 wide and 100 high gives width 133,
        // left 33 and right 166.
        hoehe = ziel.Unten - ziel.Oben;
        breite = Kuerzen16(static_cast<float>(hoehe) / r);
    }
    platzieren.Oben = ziel.Oben + ((ziel.Unten - ziel.Oben) - hoehe) / 2;
    platzieren.Unten = platzieren.Oben + hoehe;
    platzieren.Links = ziel.Links + ((ziel.Rechts - ziel.Links) - breite) / 2;
    platzieren.Rechts = platzieren.Links + breite;
    platzieren.Berechnen();
}

uint32_t FarbeNachRGB(int farbcode)
{
    if (farbcode < 0 || farbcode >= static_cast<int>(std::size(kFarben)))
        return RgbWert(0, 0, 0);
    return kFarben[farbcode].rgb;
}

int FarbNummerAusName(const std::string& name)
{
    if (name.empty() || name.size() >= 32)
        return 0;
    std::string gross = name;
    for (char& c : gross)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const Farbe& farbe : kFarben)
        for (const char* n : farbe.namen)
            if (n && gross == n)
                return farbe.code;
    return 0;
}

int ZeitAbgelaufen(int grenzeSekunden, int64_t* start)
{
    const int64_t jetzt = SekundenJetzt();
    if (grenzeSekunden < 0) {
        if (start)
            *start = jetzt;
        else
            g_startzeit = jetzt;
        return 0;
    }
    const int64_t beginn = start ? *start : g_startzeit.load();
    // Started in second 10 with limit 5, second 15 still gives 0 and second 16 gives 1.
    return jetzt - beginn > grenzeSekunden ? 1 : 0;
}

char* BegrenztKopieren(char* ziel, const char* quelle, int laenge)
{
    if (!ziel || laenge <= 0)
        return ziel;
    // Clearing comes before reading, so `quelle` must not overlap `ziel`, or its text would be
    // gone.
    std::memset(ziel, 0, static_cast<std::size_t>(laenge));
    if (!quelle)
        return ziel;
    for (int i = 0; i < laenge && quelle[i] != '\0'; ++i)
        ziel[i] = quelle[i];
    return ziel;
}
