#pragma once
// Time-of-day value of the system: exam times, the times in report and file names, and the
// time number written into the receivers' polling stamp.
//
// Hours, minutes, seconds and hundredths live in one packed word (bits 0-7 hundredths, 8-15
// seconds, 16-23 minutes, 24-31 hours), so comparing two packed words as signed 32-bit numbers
// orders times of the same day. `Text` caches the text last made by AlsText; setting a part
// does not change it.
#include <cstdint>
#include <string>

#include "core/StringClass.h"

class Zeit_klasse {
public:
    Zeit_klasse();
    Zeit_klasse(const Zeit_klasse& other) = default;
    Zeit_klasse& operator=(const Zeit_klasse& other) = default;
    ~Zeit_klasse() = default;

    // Hours, minutes and seconds of the local time of now (hundredths stay), then Text as
    // HH:MM:SS. Unchanged when the clock or the local-time conversion fails.
    void Jetzt();

    // Each accessor reads and writes; a negative value only reads.
    // Hundredths: a value of 100 or more stores 0; returns the value before the call.
    int Hundertstel(int wert);
    // Seconds: 60 or more stores 0; returns the seconds after the call.
    int Sekunde(int wert);
    // Minutes: 60 or more stores 0; returns the minutes before the call.
    int Minute(int wert);
    // Hours: the low 8 bits are stored; returns the hours before the call.
    int Stunde(int wert);
    // A time read from a 12-hour clock to the 24-hour clock: with `nachmittags` the hours 1 to
    // 11 move on by 12; without it 12 o'clock becomes 0.
    void AmPmUmrechnen(int nachmittags);

    // Reads "HH:MM:SS", "HHMMSS", "HH-MM" and the like: '.', ':' and '-' are dropped, then each
    // pair of characters is a part; a pair that does not start with a digit reads as 0.
    void AusText(const std::string& text);
    // Text := hours, separator, minutes (and separator, seconds), two digits each; returns it.
    String_class AlsText(int mitSekunden, const std::string& trenner);
    // "HH:MM" on the 24-hour clock, or for format code 1033 on the 12-hour clock followed by
    // "pm" or two blanks. Does not change Text.
    String_class AlsTextKurz(int formatCode) const;
    // The decimal time number: hours * 100 + minutes * 100 / 60 (with seconds: times 100, plus
    // seconds * 100 / 60), e.g. 12:30:45 gives 125075.
    int32_t Zeitnummer(int mitSekunden) const;
    // 1 when hundredths, seconds and minutes are equal and the hours differ by at most one.
    int GleichBisAufStunde(Zeit_klasse andere) const;

    uint32_t Gepackt = 0;
    String_class Text;

private:
    int HundertstelWert() const { return static_cast<int>(Gepackt & 0xFF); }
    int SekundeWert() const { return static_cast<int>((Gepackt >> 8) & 0xFF); }
    int MinuteWert() const { return static_cast<int>((Gepackt >> 16) & 0xFF); }
    int StundeWert() const { return static_cast<int>(Gepackt >> 24); }
    void Feld(int verschiebung, int wert);
};
