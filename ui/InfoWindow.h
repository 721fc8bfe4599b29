#pragma once
// The information window: a fixed 499 x 312 window showing the picture "Torvale.dib" of the
// application folder, text painted over it by a derived class (the about box,
// ui/AboutBox.h), and an "Ok" button.
//
// Two modes: over its owner, run in a modal loop until Ok (ShowModal, the about box's mode),
// and over the whole desktop, topmost and without a button (ShowOnTop). The window is not a
// dialog: while the start-up window (ui/MessageCapture.h) holds the busy lock during the modal
// loop, the start-up window offers every left click and every key to the window the program-wide
// pointer InfoFenster names (HandleMouseButton, HandleKey), so Ok still works by mouse, Enter
// and Esc.
//
// The object exists before its window: the constructor reads the picture, the first show makes
// the window (places it and gives it its button); a closed window is gone until the next show.
// A missing or unreadable picture leaves a plain dark background. GUI thread only; without a
// widget application no window is made (ShowModal answers 0).
#include <QImage>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <memory>

#include "core/StringClass.h"
#include "ui/DrawingObjects.h"

class Button_class;
class QEventLoop;
class QKeyEvent;
class QPainter;
class QWidget;
class InfoWindowWidget;

class StartInfo_class {
public:
    static constexpr int kWidth = 499;
    static constexpr int kHeight = 312;
    static constexpr int kOkId = 1;
    static constexpr int kOkWidth = 90;
    static constexpr int kOkHeight = 30;
    // Text alignments (the numeric values of the platform's TA_ flags).
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignRight = 2;
    static constexpr int kAlignTop = 0;
    static constexpr int kAlignBottom = 8;
    // Button flags of a mouse message: the left button (MK_LBUTTON).
    static constexpr int kLeftButtonFlag = 1;

    // Reads the picture (application folder + "Torvale.dib"); makes no window yet.
    explicit StartInfo_class(QWidget* owner);
    // Ends a running modal loop with 1; the window goes with the object.
    virtual ~StartInfo_class();
    StartInfo_class(const StartInfo_class&) = delete;
    StartInfo_class& operator=(const StartInfo_class&) = delete;

    // Makes the window: centred on its reference (the desktop in desktop mode, else the owner;
    // in owner mode a fifth of the top offset higher), as a child of the owner in owner mode with
    // the Ok button (90 x 30, centred, 40 above the bottom of the client area). 1 when made.
    int CreateInfoWindow();
    // Desktop mode: shows the window topmost over the desktop.
    virtual void ShowOnTop();
    // Owner mode: shows the window and runs the modal loop until Ok; 1 after Ok, 0 when there
    // is no Ok button (no window). The start-up window holds the busy lock during the loop.
    int ShowModal();
    // Hides the window (not while it handles its own show).
    virtual void Hide();
    // Asks the window to close (once); returns 1.
    virtual int Close();
    // Paints the text over the picture (PaintContext is set); nothing in this class.
    virtual void PaintText(const QRect& updateRect);
    // Ends a running modal loop with 1, closes the window and deletes the object. Not from the
    // window's own handlers.
    virtual int DestroyWindow();
    // Command 1 ends the modal loop with 1; a parameter of -1 marks a command the window sent
    // itself, which is consumed (0). Other commands: nothing (1).
    virtual int OnCommand(int id, intptr_t parameter);

    // A mouse button message offered by the start-up window: (x, y) in `window`'s client
    // coordinates, `buttonFlags` the message's button and key flags, `down` 1 for a press. 1 for
    // a left press exactly on the Ok button (it shows pressed) and for every release (a release
    // over the pressed button with no flags ends the loop); 0 otherwise and without a button.
    int HandleMouseButton(QWidget* window, int buttonFlags, int x, int y, int down);
    // A key offered by the start-up window: Enter (13) or Esc (27) presses and releases Ok and
    // ends the loop (1); any other key 0.
    int HandleKey(QWidget* window, int key, int repeatCount, int keyFlags);
    // The key HandleKey takes for a toolkit key event: 13 for Return or Enter, 27 for Esc,
    // the toolkit's own code for any other key.
    static int KeyOf(const QKeyEvent* event);

    // The window (null until made and after its close), its Ok button (null in desktop mode).
    QWidget* InfoWindow() const;
    Button_class* OkButton() const;
    bool HasPicture() const { return !picture_.isNull(); }
    int DesktopMode() const { return desktopMode_; }
    int Shown() const { return shown_; }
    // True while ShowModal runs its loop.
    bool InModalLoop() const { return loop_ != nullptr; }

    // Test seam: reads the picture from `path` instead of the application folder's file ("":
    // the application folder's again).
    static void SetPicturePath(const String_class& path);

protected:
    // The widget that becomes the window, from construction on (null without a window system);
    // for the window mixin of a derived class.
    QWidget* InfoWidget() const;
    // The painter of the paint in progress (null outside painting), in client coordinates.
    QPainter* PaintContext() const { return paintContext_; }
    // Draws a text at (x, y) with the text alignment set (kAlign... flags), in the painter's
    // font and pen, as the platform's text output does.
    void TextAusgeben(int x, int y, const String_class& text);
    void SetTextAlign(int align) { textAlign_ = align; }

private:
    friend class InfoWindowWidget;

    // The window's paint: background, then the text.
    void Paint(QPainter& painter, const QRect& clientRect, const QRect& updateRect);
    // Makes the window if need be, shows it on top and takes the focus from the active view.
    void ShowWindow(int desktopMode);
    void OnCloseMessage();
    void EndModalLoop(int result);

    QWidget* owner_;
    QPainter* paintContext_ = nullptr;
    int desktopMode_ = 0;
    int insideShow_ = 0;
    int closeRequested_ = 0;
    int shown_ = 0;
    int created_ = 0;
    QImage picture_;
    Font_class font_;
    int textAlign_ = kAlignRight | kAlignBottom;
    QPointer<InfoWindowWidget> widget_;
    QPointer<Button_class> ok_;
    QEventLoop* loop_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// The program-wide information window: set by the About command to the box it opens, cleared by
// the box's destructor and at start-up. The start-up window forwards input to it.
extern StartInfo_class* InfoFenster;
