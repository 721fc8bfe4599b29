#pragma once
// The general page of the options sheet (tab 0): the user-interface language, the date format,
// eleven switches of the program and the four additional text lines. It applies by writing
// its fields into the options record (and saving it) and publishing the language, the date
// format and the viewing mode to the program. "Import > Show App" (4228) and "Fields at start"
// (4226) are shown inverted: checked while their field is 0.
#include "shell/OptionsSheet.h"

class OptionenAllgemeinDialog_klasse : public OptionenSeite_class {
public:
    static constexpr int kHilfeKontext = 131183;
    static constexpr int kTitelText = 64111;

    explicit OptionenAllgemeinDialog_klasse(OptionenDialog_class* blatt);

    void Initialisieren() override;
    void Laden() override;
    void Speichern() override;

    // 9 selects 4202, 1031 4201, 1036 4203, 1040 4204; any other code leaves the selection.
    void SpracheSetzen(int code);
    // 1031, 1036 and 1040 select 4208, 9 4206, 1033 4207, 255 4209; others leave it.
    void DatumsformatSetzen(int code);
    // The chosen codes; the system language when no button is chosen.
    int GewaehlteSprache() const;
    int GewaehltesDatumsformat() const;
    // The date format follows a newly chosen language; choosing the language or date format
    // already chosen changes nothing.
    void SpracheGewechselt(int code);
    // Additional line n (1..4): at most 24 characters shown; read without trailing blanks.
    void ZusatzzeileSetzen(int n, const String_class& text);
    String_class ZusatzzeileLesen(int n) const;

private:
    void RadioWaehlen(const int (&gruppe)[4], int index);
    int RadioIndex(const int (&gruppe)[4]) const;

    bool laedt_ = false;
    // The chosen button of each group (index into it), -1 for none. A click toggles its button
    // before the page hears of it, so the choice is kept here, not read from the buttons.
    int sprache_ = -1;
    int datum_ = -1;
};
