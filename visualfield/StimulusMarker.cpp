// The marker of a stimulus that differs from the instrument's standard. A member of the string
// class, built here because it needs the instrument tables of this library.
#include "core/StringClass.h"
#include "visualfield/Instrument.h"

String_class String_class::NonStandardStimulusMarker(int instrumentType, int8_t size, int kind)
{
    String_class marker;
    // The standard size is asked only for a size that is set (an undefined instrument warns).
    if (size != 0 && size != StandardStimulusGroesse(instrumentType)) {
        if (size == 10)
            marker = "Zideva";
        else if (size == 13)
            marker = "Flicker";
        else
            marker = String_class(static_cast<int>(size));
    }
    if (kind != StandardStimulusFarbe(instrumentType)) {
        String_class kindText;
        if (kind == 7)
            kindText = "FDF";
        else
            kindText.SetStimulusTypeText(kind);
        marker += kindText;
    }
    if (marker.HasText())
        marker = "<" + marker + "> ";
    return marker;
}
