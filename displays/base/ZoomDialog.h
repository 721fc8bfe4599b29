#pragma once
// The zoom dialog: the radius in degrees the plots of a display show (10, 30, 60, 90, the
// exam's own extent, or any value from 1 to 90).
//
// The caller sets MassStab (the scale in force), Auswahl (the exam's extent) and Position (the
// dialog's top-left on the screen; 0, 0 leaves it where the platform puts it), runs the dialog
// and reads MassStab afterwards: OK takes the edit's value (an empty edit the extent), Cancel
// restores the scale the dialog opened with. A value outside 1..90 in the edit is replaced by
// the nearest bound and the dialog stays open. The form is displays/forms/ZoomDialog.ui
// (template 132). GUI thread only.
#include <QDialog>
#include <QPoint>
#include <cstdint>

#include "ui/CommonWindow.h"

class Button_class;
class QLineEdit;
class QRadioButton;
class SpinButton_class;

class ZoomDialog_class : public QDialog {
public:
    static constexpr int kTemplateId = 132;
    static constexpr int kHelpId = 131204;
    static constexpr int kUnten = 1;
    static constexpr int kOben = 90;

    explicit ZoomDialog_class(QWidget* parent);
    // Called by the dialog's initialisation.
    virtual void Initialisieren() {}

    int exec() override;

protected:
    Button_class* ok_ = nullptr;
    Button_class* abbrechen_ = nullptr;
    QRadioButton* radio_[5] = {};  // 229, 228, 227, 226, 225
    SpinButton_class* spin_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

class ZoomDialog_klasse : public ZoomDialog_class, public CommonWindow_class {
public:
    explicit ZoomDialog_klasse(QWidget* parent);

    int16_t* MassStab() { return &massStab_; }
    int16_t* Auswahl() { return &auswahl_; }
    QPoint* Position() { return &position_; }
    // Sets Auswahl and the title "<title> (<value>°)" ("(?)" outside 1..90); the previous value.
    int16_t AuswahlSetzen(int16_t wert);

    void Initialisieren() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Esc and the close box cancel as the Cancel button does: the opening scale comes back.
    void reject() override;

private:
    int OkGeklickt(void* sender);
    int AbbrechenGeklickt(void* sender);
    int RadioGeklickt(void* sender);
    int RadioDoppelklick(void* sender);
    int SpinHoch(void* sender);
    int SpinRunter(void* sender);
    void RadiosPassend();
    void EditZeigen(int wert);

    int16_t massStab_ = 0;
    int16_t anfang_ = -1;
    int16_t auswahl_ = -1;
    QPoint position_;
};

// Replaces every byte `von` by `nach` in the first `laenge` bytes of `puffer`; returns `puffer`.
char* ZeichenErsetzen(char* puffer, char von, char nach, int laenge);
