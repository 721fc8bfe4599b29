#pragma once
// The common window mixin: the second base of nearly every window class of the program
// (frames, form views, dialogs, picture windows, list controls and the control wrappers).
//
//     class PictureWindow : public QWidget, public CommonWindow_class {
//     public:
//         explicit PictureWindow(QWidget* parent) : QWidget(parent), CommonWindow_class(this) {}
//     };
//
// The mixin is given its widget at construction and never owns, creates or destroys it. While
// it has no widget (given none, or the widget is gone) every operation is a harmless no-op and
// returns the value stated with it.
//
// Coordinates are pixels. "Parent-client coordinates" are the coordinates of the widget's
// parent; a top-level window reports its position in its own client coordinates (the frame's
// top-left relative to the client area) but is moved in screen coordinates. The "outer size"
// of a top-level window includes its frame; for a child widget it is the widget's size. The
// client area is the widget's own rectangle.
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class QPainter;
class QWidget;
class Palette_class;
class Rechteck_klasse;
class VirtualDeviceView_class;

class CommonWindow_class : public VelmorinLink_klasse {
public:
    // Show commands of the placement record.
    enum : uint32_t {
        kShowHide = 0,
        kShowNormal = 1,
        kShowMinimized = 2,
        kShowMaximized = 3,
        kShowMinimize = 6
    };
    // The pattern bitmap of the greyed picture (BitmapZeichnen).
    static constexpr int kGreyPatternId = 234;

    explicit CommonWindow_class(QWidget* window);
    ~CommonWindow_class() override;
    CommonWindow_class(const CommonWindow_class&) = delete;
    CommonWindow_class& operator=(const CommonWindow_class&) = delete;

    QWidget* FensterHolen() const;

    // Moves the window's top-left to the point, keeping its outer size; returns the previous
    // top-left in parent-client coordinates (the point given without a window).
    QPoint PositionSetzen(QPoint punkt);
    // Top-left in parent-client coordinates; (0, 0) without a window.
    QPoint PositionErmitteln() const;
    // Sets the outer size keeping the top-left; returns the previous outer size (the size given
    // without a window).
    QSize GroesseSetzen(QSize groesse);
    // Outer size; (0, 0) without a window.
    QSize GroesseErmitteln() const;
    // PositionSetzen(left, top); then the record's Breite and Hoehe become right - left and
    // bottom - top and GroesseSetzen(Breite, Hoehe).
    void RechteckUebernehmen(Rechteck_klasse& rechteck);
    // Moves and resizes in one step: top-left (parent-client coordinates) and outer size.
    void RechteckSetzen(QPoint punkt, QSize groesse);
    // Gives the client area the size (the frame kept); returns the previous client size (the
    // size given without a window).
    QSize ClientGroesseSetzen(QSize groesse);
    // Client size; 300 x 300 without a window.
    QSize ClientGroesseErmitteln() const;

    // Show states; each repaints the window at once when it changes the state.
    void Minimieren();
    void Maximieren();
    // Back to normal only from minimised or maximised; otherwise nothing.
    void Wiederherstellen();
    void Verstecken();
    // 0 without a window.
    int IstMinimiert() const;
    int IstMaximiert() const;
    int IstSichtbar() const;
    // 1 when the window exists and is not visible.
    int IstUnsichtbar() const;
    // 1 when this window exists and `other` is the same window.
    int IstGleichesFenster(const QWidget* other) const;
    // 1 when the screen point lies in the client area (client set) or in the window rectangle.
    int PunktImFenster(int x, int y, int client) const;

    // The window text (a button's caption, a label's text, a group box's title, an edit's
    // text, else the window title); empty without a window.
    String_class TextErmitteln() const;
    // Sets the window text and repaints the window.
    void TextSetzen(const String_class& text);
    // Top-left of the window rectangle in screen coordinates; (0, 0) without a window.
    QPoint BildschirmPositionErmitteln() const;
    // Places the window horizontally in the middle of the reference window (the desktop when
    // none) and four ninths of the free height down; size and stacking are kept.
    void Zentrieren(QWidget* referenz = nullptr);
    // Raises the window, repaints it and shows it (normal state when `normal` is set).
    void NachVorneBringen(int normal);
    void FokusSetzen();
    // Realises the palette in the window (true colour: nothing to map) and repaints it. A
    // palette without colours cannot be realised and is reported as error -1.
    void FarbenAktualisieren(Palette_class* palette, int select);
    // Copies the device's section image (source rectangle) into the window (destination
    // rectangle), clipped to the client area: pixel for pixel when the sizes are equal, else
    // stretched. With `greyed` the picture is ANDed with the grey pattern 234.
    //
    // The toolkit draws on a window only while it paints. Called from the window's paint event,
    // this draws with `painter` (the caller's painter on this window) or with a painter of its
    // own when none is given. Called at any other time it draws nothing and asks the window to
    // repaint the destination rectangle. A device without a section image draws nothing.
    void BitmapZeichnen(int zielX, int zielY, int zielBreite, int zielHoehe, int quelleX, int quelleY,
                        int quelleBreite, int quelleHoehe, const VirtualDeviceView_class& device, int greyed,
                        QPainter* painter = nullptr);

protected:
    // The window-placement record the show-state operations use.
    struct Placement {
        uint32_t length = 44;
        uint32_t showCmd = kShowNormal;
    };
    Placement placement_;

private:
    QWidget* Window() const;
    uint32_t CurrentShowCommand() const;
    void SetShowCommand(uint32_t command);

    QPointer<QWidget> window_;
};

// Window text helpers of the toolkit (code page 1252 on our side).
String_class WindowTextOf(const QWidget* widget);
void SetWindowTextOf(QWidget* widget, const String_class& text);
