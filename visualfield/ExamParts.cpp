/*
 * Turns the counts of one catch-trial record into a rounded percentage and its two display texts.
 */
#include "visualfield/ExamParts.h"

void FangVersuch_klasse::TexteBilden()
{
    if (Gesamt == 0) {
        Prozent = -9999;
        ProzentText = "-";
        VollText = "-";
        return;
    }
    const float p = static_cast<float>(Anzahl) / static_cast<float>(Gesamt) * 100.0f;
    // The cast below truncates, so half is added first: 1 of 8 gives 12.5, then 13.0, then 13.
    const float gerundet = p > 0.0f ? p + 0.5f : p - 0.5f;
    // |p| is at most 3276800, so the truncation stays inside int32.
    Prozent = static_cast<int16_t>(static_cast<int32_t>(gerundet));
    ProzentText = String_class(static_cast<int>(Prozent)) + "%";
    VollText = ProzentText + " (" + String_class(static_cast<int>(Anzahl)) + "/" +
               String_class(static_cast<int>(Gesamt)) + ")";
    if (Gesamt == 100)
        VollText = ProzentText;
}
