#pragma once
// The special page of the options sheet (tab 2): the series orientation, three switches of the
// trend display, two display styles, the backup folder with its switch for received device
// files, and the four favourite output objects (shown only). A changed orientation reaches the
// running displays at once through the internal event -1009. The backup folder and its switch
// are offered while a receiver port is bound. "Warn diff. perimeter groups" (4403) is shown
// inverted: checked while its field ("no warning") is 0.
#include "shell/OptionsSheet.h"

class OptionenSpezialDialog_klasse : public OptionenSeite_class {
public:
    static constexpr int kHilfeKontext = 131186;
    static constexpr int kTitelText = 64114;
    static constexpr int kOrdnerFehlerText = 55067;
    // The backup folder's record field (49 characters and the terminator) and its label.
    static constexpr int kOrdnerFeld = 50;
    static constexpr int kOrdnerFeldText = 64219;

    explicit OptionenSpezialDialog_klasse(OptionenDialog_class* blatt);

    void Initialisieren() override;
    void Laden() override;
    void Speichern() override;
    // A backup folder longer than its field is refused (never cut).
    bool EingabenPruefen() override;

    // 50150 (horizontal) or 50151 (vertical) chosen; the chosen button's id, 0 for none.
    void SerienausrichtungSetzen(int buttonId);
    int Serienausrichtung() const;
    void LieblingsbilderAnzeigen();
    void SicherungsverzeichnisAnzeigen(String_class text);
    String_class SicherungsverzeichnisLesen();
    // A blank folder passes; another must fit its field (else the warning of the field's limit)
    // and take a test file (else warning 55067 naming it).
    int SicherungsverzeichnisPruefen();

private:
    bool PortGebunden() const;
    bool laedt_ = false;
    // The too long folder just warned about when the field was left; OK or Apply right after
    // refuses it without saying so twice.
    String_class zuLangGemeldet_;
    // The orientation as loaded or last applied.
    int32_t ausrichtung_ = 0;
};
