#pragma once
// The trend form view: template 163 with the exam picture list box (control 207) on the left,
// its scroll bar 202 beside it (203 stays hidden), the main picture windows 206 (A) and 209 (B)
// on one place to the right, only one of them shown, the summary picture 208 (C) below them, the
// picture area 201 and tool bar 205 in a strip 36 pixels high across the top.
//
// Mouse: the picture windows and the list box take their own clicks; a right button released on
// the list box or on the background goes to the display's MausKlick, which decides by the
// element under the press.
#include "displays/base/ModuleForm.h"

class AusgabeListbox_klasse;
class ScrollBar_class;

class TrendModulForm_class : public ModulForm_class {
public:
    TrendModulForm_class();

    AusgabeListbox_klasse* Liste() const { return liste_; }
    // The list box as a widget, for hit tests and placing.
    QWidget* ListenFenster() const;
    // 2: bar 202 beside the list box; any other number: bar 203.
    ScrollBar_class* ScrollBar(int which) override;
    // The distances of picture B from the template's edges (left, top, right, bottom), pixels.
    const Rechteck_klasse& AbstaendeB() const { return abstaendeB_; }

protected:
    void PopupMenuFuellen(QMenu* menu) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    AusgabeListbox_klasse* liste_ = nullptr;
    ScrollBar_class* balken202_ = nullptr;
    ScrollBar_class* balken203_ = nullptr;
    Rechteck_klasse abstaendeB_;
};
