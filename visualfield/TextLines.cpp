/*
 * Returns the text and its layout switches to their defaults.
 */
#include "visualfield/TextLines.h"

void TextAusgabe_klasse::Zuruecksetzen()
{
    Text = "";
    Schrifthoehe = 50.0f;
    Tabulatoren = 0;
    TabInProzent = 0;
}
