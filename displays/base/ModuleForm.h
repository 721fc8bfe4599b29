#pragma once
// The module form views of the displays: the widget of a display window, built from its form
// (displays/forms/SingleForm.ui, template 161; RightLeftForm.ui, template 162). A form view owns
// the display's picture windows, the five buttons of the three-dimensional view, its tool bar
// and pop-up menu; it reads its design rectangles from the form, lays the tool bar out and turns
// Qt's events into calls of the CommonFormView_class interface, which the display window of the
// same object implements.
//
// Mouse: a left click pressed and released on the same picture window goes to that window's
// MausKlick; pressed on one picture and released on another to the display's MausKlick; on the
// background nowhere. A right click with an end on the background goes to the display; on one
// picture to the picture; on two pictures nowhere. A double click goes to the picture under it,
// else to the display.
//
// Keys go to the display control (AnzeigeSteuerung_class), which hands them to the display as a
// TastenEreignis; so do the application events the display posts. GUI thread only.
#include <QPoint>
#include <QWidget>
#include <vector>

#include "core/Utilities.h"
#include "displays/base/CommonFormView.h"

class BildFenster_klasse;
class Button_class;
class QKeyEvent;
class QMenu;
class ScrollBar_class;
class ToolBar_class;

// What a form view needs of the display control that hosts it.
class AnzeigeSteuerung_class {
public:
    virtual ~AnzeigeSteuerung_class() = default;
    virtual void PostApplicationEvent(const displays::ApplicationEvent& ereignis) = 0;
    virtual void TasteGedrueckt(const TastenEreignis& taste) = 0;
    // The widget that takes the focus when a button goes down in the display; null for none.
    virtual QWidget* FokusFenster() { return nullptr; }
};

// The key record of a Qt key press: the Windows virtual-key code (numeric pad keys as such),
// Shift, Ctrl and Alt, the repeat count. Shift and Ctrl alone give key 0.
TastenEreignis TastenEreignisAusQt(const QKeyEvent& e);

class ModulForm_class : public QWidget, public virtual CommonFormView_class {
public:
    // Tool-bar strip height.
    static constexpr int kToolBarHoehe = 36;

    ModulForm_class(int templateId, int toolBarId);
    ~ModulForm_class() override;

    AnzeigeSteuerung_class* Control = nullptr;
    QPoint LinksStart;
    QPoint RechtsStart;

    // The picture window of a control id; null when the form has none.
    BildFenster_klasse* BildFensterMitId(int controlId) const;
    Button_class* KnopfMitId(int controlId) const;
    const std::vector<BildFenster_klasse*>& BildFensterListe() const { return bilder_; }
    const std::vector<Button_class*>& Knoepfe() const { return knoepfe_; }
    // Places the five 3-D buttons in the picture rectangle `bild`: 231 and 230 on the right
    // edge's middle, 232 and 233 on the bottom edge's middle, 234 in the bottom right corner.
    // Nothing while the form lacks button 230 or 234.
    void DreiDKnoepfeAnordnen(const QRect& bild);
    // The width at the lower right of the 3-D picture that its caption leaves to the reset button.
    int DreiDEckeBreite() const;
    // Shows or hides the five 3-D buttons.
    void DreiDKnoepfeZeigen(bool sichtbar);

    // The first initial update (once): button icons, rectangles, FensterRechteckeHolen.
    void ErstesUpdate();
    // The tool bar of the form's tool-bar resource; before this the form has none.
    void ToolBarErzeugen();
    // The picture window under a point (client coordinates), in the form's hit-test order.
    BildFenster_klasse* BildFensterAnPunkt(QPoint punkt) const;
    // Redraws one picture window (the form's redraw request for a control id).
    void BildFensterNeuZeichnen(int controlId);

    Rechteck_klasse* FormRechteck() override { return &formRechteck_; }
    Rechteck_klasse* BildRechteck() override;
    ToolBar_class* ToolBar() override { return toolBar_; }
    QMenu* PopupMenu() override { return popup_; }
    void PostApplicationEvent(const displays::ApplicationEvent& ereignis) override;

    int TemplateId() const { return templateId_; }

protected:
    // Binds the picture windows (in hit-test order) and the buttons of the form.
    void Binden(const std::vector<int>& bildIds, const std::vector<int>& knopfIds);
    // The form's rectangles: the whole form, the picture area (0: none), the tool-bar strip.
    void FormRechteckeLesen(int bildFlaecheId);
    // Fills the pop-up menu; the kinds add their items.
    virtual void PopupMenuFuellen(QMenu* menu);
    // The language text of a tool-bar button (label and tooltip): its command id's unless a
    // display names the same command differently.
    virtual int KnopfTextId(int befehl) const { return befehl; }
    // The form's scroll bar of a control id; null when there is none.
    ScrollBar_class* BalkenMitId(int controlId) const;
    // An event on the exam list box `liste`: a right button released on it goes to the display
    // as a right click at that point (the box keeps its own clicks).
    void ListenRechtsKlick(QWidget* liste, QEvent* e);

    // Every event of the form runs as a call of its window (ui/WindowCall.h): a close of the
    // display, or of its database window, while a handler waits in a notice or a dialog is put
    // off until the handler has returned.
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    Rechteck_klasse formRechteck_;
    Rechteck_klasse bildRechteck_;
    Rechteck_klasse toolBarRechteck_;
    int hatBildRechteck_ = 0;

private:
    MausEreignis Ereignis(QPoint start, QPoint ende, Qt::KeyboardModifiers modifiers) const;

    int templateId_;
    int toolBarId_;
    std::vector<BildFenster_klasse*> bilder_;
    std::vector<Button_class*> knoepfe_;
    ToolBar_class* toolBar_ = nullptr;
    QMenu* popup_ = nullptr;
};

// Single exam: template 161, seven picture windows, the five 3-D buttons, tool bar 228.
class EinzelModulForm_class : public ModulForm_class {
public:
    EinzelModulForm_class();

protected:
    void PopupMenuFuellen(QMenu* menu) override;
};

// Right and left eye: template 162, six picture windows, the five 3-D buttons, tool bar 200;
// no picture area, but the two halves 211 and 208 (TeilRechteck).
class RechtsLinksModulForm_class : public ModulForm_class {
public:
    RechtsLinksModulForm_class();
    Rechteck_klasse* TeilRechteck(int controlId) override;

protected:
    void PopupMenuFuellen(QMenu* menu) override;

private:
    Rechteck_klasse links211_;
    Rechteck_klasse rechts208_;
};

// The commands of a tool-bar resource (0 a separator), and the pop-up menu items of a display.
const std::vector<int>& ToolBarBefehle(int toolBarId);
// The item text of a command in a pop-up menu (the part of its text after the tool tip's line).
QString PopupMenuText(int id);
