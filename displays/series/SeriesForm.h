#pragma once
// The series form view: template 160 with the exam picture list box (control 207), the two
// scroll bars (203 along the bottom, 202 on the right), the picture area 201 and tool bar 227
// in a strip 36 pixels high across the top. A form narrower than its tool bar keeps the bar whole
// and scrolls it sideways: the strip then grows by its scroll bar. The list box is the only mouse target: a
// button released outside it goes to the display's MausKlick, a double click outside it nowhere.
#include "displays/base/ModuleForm.h"

class AusgabeListbox_klasse;
class QScrollArea;
class ScrollBar_class;

class SerieModulForm_class : public ModulForm_class {
public:
    SerieModulForm_class();

    AusgabeListbox_klasse* Liste() const { return liste_; }
    // 1: the bar along the bottom (203); 2: the bar on the right (202); else null.
    ScrollBar_class* ScrollBar(int which) override;
    // The strip right of the list (template right edge minus bar 202's left edge) and the one
    // below it (template bottom minus bar 203's bottom), in pixels.
    int RechterStreifen() const { return rechterStreifen_; }
    int UntererStreifen() const { return untererStreifen_; }
    // Places the tool bar's strip across the top at the form's width, the bar at its whole width
    // inside; the strip's height while the bar is shown, else 0.
    int ToolBarStreifenSetzen();
    QScrollArea* ToolBarStreifen() const { return streifen_; }

protected:
    void PopupMenuFuellen(QMenu* menu) override;
    // The series' own names of the choices that show something else here than in the single
    // display (exam data, numbers and grey scales; SeriesSurface.cpp maps what each shows).
    int KnopfTextId(int befehl) const override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    AusgabeListbox_klasse* liste_ = nullptr;
    ScrollBar_class* balken203_ = nullptr;
    ScrollBar_class* balken202_ = nullptr;
    QScrollArea* streifen_ = nullptr;
    int rechterStreifen_ = 0;
    int untererStreifen_ = 0;
};
