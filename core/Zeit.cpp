/*
 * Stores a time of day as four bytes of one word and converts it from the clock, from text and
 * into text or numbers. The setters limit their values and write through Feld; Jetzt and AusText
 * go through the setters. Text is a separate cache that AlsText refreshes, so after AusText or a
 * setter it still shows the earlier time.
 */
#include "core/Zeit.h"

#include <cstdlib>

#include "platform/Clock.h"

namespace {
// Gives at least two digits: 7 becomes "07", while an hour byte of 105 becomes "105".
std::string Zweistellig(int wert)
{
    std::string s;
    if (wert < 10)
        s += '0';
    if (wert >= 100)
        s += static_cast<char>('0' + wert / 100);
    if (wert >= 10)
        s += static_cast<char>('0' + (wert / 10) % 10);
    s += static_cast<char>('0' + wert % 10);
    return s;
}

// The two characters at `pos` as an unsigned decimal number; 0 when they do not start with a
// digit or lie beyond the text.
int PaarLesen(const std::string& text, std::size_t pos)
{
    int wert = 0;
    for (std::size_t i = pos; i < pos + 2 && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            break;
        wert = wert * 10 + (c - '0');
    }
    return wert;
}
}  // namespace

Zeit_klasse::Zeit_klasse() : Text("00:00:00,00") {}

void Zeit_klasse::Feld(int verschiebung, int wert)
{
    // Clears the byte at `verschiebung` before filling it, so the other three parts stay; 300 is
    // stored as its low 8 bits, 44.
    Gepackt = (Gepackt & ~(0xFFu << verschiebung)) | (static_cast<uint32_t>(wert & 0xFF) << verschiebung);
}

void Zeit_klasse::Jetzt()
{
    platform::LocalDateTime jetzt;
    if (platform::LocalNow(jetzt) != platform::kClockOk)
        return;
    Sekunde(jetzt.second);
    Minute(jetzt.minute);
    Stunde(jetzt.hour);
    AlsText(1, ":");
}

int Zeit_klasse::Hundertstel(int wert)
{
    const int vorher = HundertstelWert();
    if (wert >= 0)
        Feld(0, wert < 100 ? wert : 0);
    return vorher;
}

int Zeit_klasse::Sekunde(int wert)
{
    if (wert >= 0)
        Feld(8, wert < 60 ? wert : 0);
    return SekundeWert();
}

int Zeit_klasse::Minute(int wert)
{
    const int vorher = MinuteWert();
    if (wert >= 0)
        Feld(16, wert < 60 ? wert : 0);
    return vorher;
}

int Zeit_klasse::Stunde(int wert)
{
    const int vorher = StundeWert();
    if (wert >= 0)
        Feld(24, wert);
    return vorher;
}

void Zeit_klasse::AmPmUmrechnen(int nachmittags)
{
    // Hours 13 to 23 stay as they are, so repeating the call changes nothing: 3 in the afternoon
    // becomes 15 and stays 15.
    const int stunde = StundeWert();
    if (nachmittags && stunde >= 1 && stunde <= 11)
        Feld(24, stunde + 12);
    else if (!nachmittags && stunde == 12)
        Feld(24, 0);
}

void Zeit_klasse::AusText(const std::string& text)
{
    std::string rein;
    for (char c : std::string(text.c_str()))
        if (c != '.' && c != ':' && c != '-')
            rein += c;
    // Parts sit at fixed places, so each needs two digits: "09:30" reads as 9 and 30, but "9:30"
    // as hour 93 and minute 0. PaarLesen never returns a negative value, so a missing part is set
    // to 0 rather than left alone.
    Stunde(PaarLesen(rein, 0));
    Minute(PaarLesen(rein, 2));
    Sekunde(PaarLesen(rein, 4));
    Hundertstel(PaarLesen(rein, 6));
}

String_class Zeit_klasse::AlsText(int mitSekunden, const std::string& trenner)
{
    std::string s = Zweistellig(StundeWert()) + trenner + Zweistellig(MinuteWert());
    if (mitSekunden)
        s += trenner + Zweistellig(SekundeWert());
    Text = s;
    return Text;
}

String_class Zeit_klasse::AlsTextKurz(int formatCode) const
{
    int stunde = StundeWert();
    std::string zusatz;
    if (formatCode == 1033) {
        zusatz = "  ";
        if (stunde == 0) {
            stunde = 12;
        } else if (stunde == 12) {
            zusatz = "pm";
        } else if (stunde >= 13 && stunde <= 23) {
            stunde -= 12;
            zusatz = "pm";
        }
    }
    return String_class(Zweistellig(stunde) + ":" + Zweistellig(MinuteWert()) + zusatz);
}

int32_t Zeit_klasse::Zeitnummer(int mitSekunden) const
{
    // Multiplying before dividing keeps the fraction: minute 59 gives 98, so the minute part stays
    // below 100.
    int32_t n = StundeWert() * 100 + (MinuteWert() * 100) / 60;
    if (mitSekunden)
        n = n * 100 + (SekundeWert() * 100) / 60;
    return n;
}

int Zeit_klasse::GleichBisAufStunde(Zeit_klasse andere) const
{
    if (HundertstelWert() != andere.HundertstelWert() || SekundeWert() != andere.SekundeWert() ||
        MinuteWert() != andere.MinuteWert())
        return 0;
    // There is no wrap at midnight: 23:10 and 00:10 are 23 hours apart and give 0.
    return std::abs(StundeWert() - andere.StundeWert()) <= 1 ? 1 : 0;
}
