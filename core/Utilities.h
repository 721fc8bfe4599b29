#pragma once
// Small helpers several subsystems share: the rectangle that fits pictures into windows, the
// colour codes of the test list, a whole-second stopwatch and the bounded copy of fixed-width
// text fields.
#include <cstdint>
#include <string>

class CommonWindow_class;

// A rectangle that knows its size and aspect ratio. Breite and Hoehe are right minus left and
// bottom minus top after every operation; Verhaeltnis is height / width (0 for width 0).
class Rechteck_klasse {
public:
    Rechteck_klasse() = default;
    Rechteck_klasse(const Rechteck_klasse& other) = default;
    // Copies the four edges and recomputes.
    Rechteck_klasse& operator=(const Rechteck_klasse& other);

    void Berechnen();
    // Left and top 0, width and height from the window's client size (ui/, CommonWindow_class).
    void SetzenAusGroesse(const CommonWindow_class& fenster);
    // Left and top from the window's position in its parent's client coordinates, width and
    // height from its client size (ui/).
    void SetzenAusFenster(const CommonWindow_class& fenster);
    // Moves the edges inwards by the four amounts and recomputes.
    void Verkleinern(int32_t links, int32_t oben, int32_t rechts, int32_t unten);
    // The four edges become the margins between the outer and the inner rectangle.
    void RaenderSetzen(Rechteck_klasse aussen, Rechteck_klasse innen);
    // Gives `platzieren` the largest size of its own ratio that fits into `ziel`, centred in it.
    static void Einpassen(Rechteck_klasse ziel, Rechteck_klasse& platzieren);

    int32_t Links = 0;
    int32_t Oben = 0;
    int32_t Rechts = 0;
    int32_t Unten = 0;
    int32_t Breite = 0;
    int32_t Hoehe = 0;
    float Verhaeltnis = 0.0f;
};

// A colour value laid out as red in the low byte, then green, then blue.
constexpr uint32_t RgbWert(int rot, int gruen, int blau)
{
    return static_cast<uint32_t>(rot & 0xFF) | (static_cast<uint32_t>(gruen & 0xFF) << 8) |
           (static_cast<uint32_t>(blau & 0xFF) << 16);
}
// The colour of a colour code 0-20; black for any other code.
uint32_t FarbeNachRGB(int farbcode);
// The colour code of a colour name ("RED", "Rot", ...); 0 (black) for an empty or unknown
// name and for a name of 32 characters or more.
int FarbNummerAusName(const std::string& name);

// Stopwatch in whole seconds. A negative limit starts it: stores the current time in `start`
// (or in one process-wide start time when none is given) and returns 0. Otherwise returns 1
// when more than `grenzeSekunden` whole seconds have passed since the stored time, else 0.
int ZeitAbgelaufen(int grenzeSekunden, int64_t* start = nullptr);

// Fills `laenge` bytes of `ziel` with zeros, then copies `quelle` up to its first zero byte but
// never more than `laenge` bytes (no terminator when the source fills them all). A null source
// leaves the destination zeroed. Returns `ziel`.
char* BegrenztKopieren(char* ziel, const char* quelle, int laenge);
