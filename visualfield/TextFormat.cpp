/*
 * Turns numbers, codes, dates and durations into the short strings that the text functions join
 * into lines. Most helpers fill a local string through the string class and return it, so they
 * share no state. Dates and times are formatted from copies, which leaves the caller's record as
 * it was.
 */
#include "visualfield/TextFormat.h"

#include <cmath>
#include <cstdio>

#include "core/Options.h"
#include "visualfield/Calculation.h"
#include "visualfield/TextOutput.h"

namespace textformat {

String_class ZahlUngetrimmt(double wert, int breite, int stellen)
{
    if (!std::isfinite(wert))
        return String_class("--");
    String_class s;
    s.FormatFloat(static_cast<float>(wert), static_cast<int16_t>(breite), static_cast<int16_t>(stellen), 0, 0,
                  0);
    return s;
}

String_class Zahl(double wert, int breite, int stellen, int plus)
{
    // Only NaN and infinity are caught here. The finite code -9999.0 would be printed as a number,
    // so callers test availability first.
    if (!std::isfinite(wert))
        return String_class("--");
    String_class s;
    s.FormatFloat(static_cast<float>(wert), static_cast<int16_t>(breite), static_cast<int16_t>(stellen), 0, 1,
                  plus);
    return s.Trim();
}

String_class LoadText(int id)
{
    String_class s;
    return s.LoadText(id);
}

String_class Einheit(const GFBerechnung_klasse& rec)
{
    // The cast is needed to call the accessor on a const record; the stimulus size is only read.
    auto& r = const_cast<GFBerechnung_klasse&>(rec);
    return String_class(r.Untersuchung()->Parameter.stimulusSize == 10 ? " src" : " dB");
}

String_class Groesse(int groesse)
{
    if (groesse == 10)
        return String_class("ZIDEVA");
    if (groesse == 13)
        return String_class("FLICKER III");
    String_class s;
    // The range check comes before the narrowing, where 256 would otherwise wrap to size 0.
    if (groesse >= 0 && groesse <= 255)
        s.SetStimulusSizeText(static_cast<uint8_t>(groesse));
    return s;
}

String_class Farbe(int farbe)
{
    if (farbe == 7)
        return String_class("FDF");
    String_class s;
    return s.SetStimulusTypeText(farbe);
}

int Millisekunden(float sekunden)
{
    const double ms = static_cast<double>(sekunden) * 1000.0;
    if (!std::isfinite(ms))
        return 0;
    // Adding half and then truncating turns 2.5 into 3 and -2.5 into -3.
    const double gerundet = ms > 0 ? ms + 0.5 : ms - 0.5;
    // The limits apply before the conversion, because a floating value outside the integer range
    // has no defined result: 40 s gives 32767, not 40000.
    return static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, std::trunc(gerundet))));
}

String_class Datum(const Datum_klasse& datum, int jahresStellen, int monatsnamen, int fragezeichen)
{
    Datum_klasse kopie = datum;
    return kopie.AlsText(ProgrammDatumsformat, jahresStellen, monatsnamen, fragezeichen, 1);
}

String_class Testdauer(const Zeit_klasse& dauer)
{
    Zeit_klasse kopie = dauer;
    return TestdauerText(kopie.Stunde(-1), kopie.Minute(-1), kopie.Sekunde(-1));
}

String_class Geraet(int instrumentType)
{
    String_class s;
    return s.SetDeviceKey(instrumentType);
}
}  // namespace textformat

String_class TestdauerText(int stunden, int minuten, int sekunden)
{
    char puffer[32];
    // Hours are folded into the minutes, so 1 h 5 min 32 s becomes "65:32". Seconds are printed as
    // given, without a carry.
    std::snprintf(puffer, sizeof puffer, "%02d:%02d", stunden * 60 + minuten, sekunden);
    return String_class(puffer);
}
