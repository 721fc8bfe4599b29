/*
 * Shows an information window with a picture and text, either within its owner with an Ok button
 * or on top of the desktop without one. StartInfo_class holds the state, and InfoWindowWidget
 * passes painting, closing and keys on to it. The window is laid out on the first ShowWindow, and
 * ShowModal then waits in an event loop until EndModalLoop ends it. A close undoes the layout but
 * keeps the widget. As the object can be deleted while its loop runs, alive_ tells code that
 * outlives it whether it still exists.
 */
#include "ui/InfoWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/QtPath.h"
#include "ui/Application.h"
#include "ui/CaptureHolder.h"
#include "ui/Controls.h"
#include "ui/FormTexts.h"
#include "ui/ModalRun.h"
#include "ui/WindowSupport.h"

StartInfo_class* InfoFenster = nullptr;

namespace {
String_class g_picturePath;  // test seam; empty: the application folder's picture

constexpr const char* kPictureName = "Torvale.dib";
constexpr int kFrameWidth = 3;  // the dialog frame around the client area
const QColor kPlainBackground(24, 40, 72);
}  // namespace

// The window itself: a frame with the picture, the text of its object and the Ok button.
class InfoWindowWidget : public QFrame {
public:
    InfoWindowWidget(StartInfo_class& info, QWidget* parent) : QFrame(parent), info_(info)
    {
        setObjectName(QStringLiteral("infoWindow"));
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(kFrameWidth);
        // A plain frame takes no keyboard focus by default, and without focus keyPressEvent would
        // not be called.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect client = contentsRect();
        painter.setClipRect(client);
        // Paint works with 0,0 as the corner of the client area. The frame is 3 wide, so the
        // painter moves by 3,3 and the update rectangle is moved back by the same amount.
        painter.translate(client.topLeft());
        info_.Paint(painter, QRect(QPoint(0, 0), client.size()), event->rect().translated(-client.topLeft()));
    }

    void showEvent(QShowEvent* event) override
    {
        // While the flag is set, ShowWindow and Hide leave the visibility alone, so calls made
        // from within the show event do not show or hide the window again.
        info_.insideShow_ = 1;
        QFrame::showEvent(event);
        info_.insideShow_ = 0;
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        info_.OnCloseMessage();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Keys the object does not handle go on to the base class, so they can still reach the
        // parent.
        if (!info_.HandleKey(this, StartInfo_class::KeyOf(event), event->isAutoRepeat() ? 2 : 1, 0))
            QFrame::keyPressEvent(event);
    }

private:
    // The object has to outlive the widget; its destructor deletes the widget for that reason.
    StartInfo_class& info_;
};

StartInfo_class::StartInfo_class(QWidget* owner)
    : owner_(owner), font_(String_class("DEFAULTFONT")), alive_(std::make_shared<bool>(true))
{
    font_.SetItalic(1);
    font_.SetSize(QSize(0, 14));
    font_.SetTextAlign(kAlignRight | kAlignBottom);

    const String_class path =
        g_picturePath.empty() ? System_klasse::ApplikationVerzeichnis() + kPictureName : g_picturePath;
    const std::string onDisk = platform::PathOnDisk(path);
    QImage picture;
    // The format is named because the file ends in .dib. If the picture is missing or cannot be
    // read, picture_ stays empty and Paint fills a plain background.
    if (platform::Exists(onDisk) && picture.load(platform::QtPath(onDisk), "BMP"))
        picture_ = picture;

    // Without a window system widget_ stays null, CreateInfoWindow returns 0 and ShowModal returns
    // without waiting.
    if (HasWindowSystem()) {
        widget_ = new InfoWindowWidget(*this, owner_);
        widget_->hide();
    }
}

StartInfo_class::~StartInfo_class()
{
    // A ShowModal still waiting is released first; the flag then tells it, and the button's
    // handler, not to touch this object any more.
    EndModalLoop(1);
    *alive_ = false;
    delete widget_.data();  // a child of the owner, unless the owner went first
}

void StartInfo_class::SetPicturePath(const String_class& path)
{
    g_picturePath = path;
}

QWidget* StartInfo_class::InfoWindow() const
{
    // Null until the window has been laid out and again after a close, while InfoWidget gives the
    // widget from construction on.
    return created_ ? widget_.data() : nullptr;
}

QWidget* StartInfo_class::InfoWidget() const
{
    return widget_;
}

Button_class* StartInfo_class::OkButton() const
{
    return ok_;
}

int StartInfo_class::CreateInfoWindow()
{
    if (created_)
        return 1;
    if (!widget_)
        return 0;
    QWidget* reference = desktopMode_ ? nullptr : owner_;
    QSize outer;
    if (reference) {
        outer = reference->isWindow() ? reference->frameGeometry().size() : reference->size();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        outer = screen->geometry().size();
    }
    // The window is centred, and a reference smaller than the window gives 0 instead of a negative
    // position. With neither owner nor screen the size is -1 x -1, which also ends at 0.
    const int left = std::max((outer.width() - kWidth) / 2, 0);
    int top = std::max((outer.height() - kHeight) / 2, 0);
    if (!desktopMode_)
        top -= top / 5;

    if (reference)
        widget_->setParent(reference, Qt::Widget);
    else
        widget_->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget_->setWindowTitle(QString());
    widget_->setGeometry(left, top, kWidth, kHeight);
    created_ = 1;

    if (!desktopMode_ && !ok_) {
        auto* ok = new Button_class(widget_);
        ok->setText(QStringLiteral("Ok"));
        ok->setObjectName(QStringLiteral("okButton"));
        ok->setProperty("controlId", kOkId);
        const QRect client = widget_->contentsRect();
        ok->setGeometry(client.left() + (client.width() - kOkWidth) / 2, client.top() + client.height() - 40,
                        kOkWidth, kOkHeight);
        ok->show();
        // The connection names no receiver object that would end it, so the handler checks for
        // itself that this object still exists.
        QObject::connect(ok, &QPushButton::clicked, [this, guard = std::weak_ptr<bool>(alive_)] {
            if (auto alive = guard.lock(); alive && *alive)
                OnCommand(kOkId, 0);
        });
        ok_ = ok;
    }
    return 1;
}

void StartInfo_class::ShowWindow(int desktopMode)
{
    // The mode has to be set before CreateInfoWindow, which chooses parent, position and button by
    // it. A window already laid out keeps its form.
    desktopMode_ = desktopMode;
    if (!created_)
        CreateInfoWindow();
    if (created_) {
        if (!insideShow_)
            widget_->show();
        widget_->raise();
    }
    shown_ = 1;
    if (Application_class* application = Application_class::Instance())
        ClearActiveView(application->MainWindow());
}

void StartInfo_class::ShowOnTop()
{
    ShowWindow(1);
}

int StartInfo_class::ShowModal()
{
    ShowWindow(0);
    // Without the button neither mouse nor keys could end the loop, so there is no waiting.
    if (!ok_)
        return 0;
    ok_->setFocus();

    if (CaptureHolder_class* holder = CaptureHolder_class::Instance())
        holder->Capture();
    // This copy keeps the flag alive if the object is deleted during the loop; after the loop
    // members may be touched only when it is still true.
    const std::shared_ptr<bool> alive = alive_;
    QEventLoop loop;
    loop_ = &loop;
    const int result = ModalSchleifeLaufen(loop, "start information", 0);
    if (*alive)
        loop_ = nullptr;
    if (CaptureHolder_class* holder = CaptureHolder_class::Instance())
        holder->Release();
    return result;
}

void StartInfo_class::Hide()
{
    if (created_ && !insideShow_)
        widget_->hide();
}

int StartInfo_class::Close()
{
    if (created_ && !closeRequested_)
        widget_->close();
    return 1;
}

// Draws no text here. Paint calls it with font and alignment set, so TextAusgeben can be used
// inside it.
void StartInfo_class::PaintText(const QRect&) {}

int StartInfo_class::DestroyWindow()
{
    EndModalLoop(1);
    if (created_)
        widget_->close();
    // The object deletes itself, so it must have been made with new and the caller may not use it
    // afterwards.
    delete this;
    return 1;
}

int StartInfo_class::OnCommand(int id, intptr_t parameter)
{
    // Ok only ends the waiting; the window stays visible until it is hidden, closed or destroyed.
    if (id == kOkId)
        EndModalLoop(1);
    if (parameter == -1)
        return 0;
    return 1;
}

int StartInfo_class::HandleMouseButton(QWidget* window, int buttonFlags, int x, int y, int down)
{
    if (!ok_)
        return 0;
    // Both the point and the button are compared in screen coordinates, so the click may come from
    // another window; without a window x and y count as screen coordinates already.
    const QPoint point = window ? window->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    const QRect button(ok_->mapToGlobal(QPoint(0, 0)), ok_->size());
    if (down) {
        // The flags must be exactly the left button; with any further flag set the press is not
        // taken.
        if (button.contains(point) && buttonFlags == kLeftButtonFlag) {
            ok_->setDown(true);
            return 1;
        }
        return 0;
    }
    if (ok_->isDown()) {
        // The command runs only if the release is over the button and no flag is left. A release
        // elsewhere just lifts the button, so the user can still change their mind.
        if (button.contains(point) && buttonFlags == 0)
            OnCommand(kOkId, -1);
        if (ok_)
            ok_->setDown(false);
    }
    return 1;
}

int StartInfo_class::KeyOf(const QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Both Enter keys become 13 and Escape 27, the character codes HandleKey tests for;
            // other keys keep Qt's number.
            return 13;
        case Qt::Key_Escape:
            return 27;
        default:
            return event->key();
    }
}

int StartInfo_class::HandleKey(QWidget*, int key, int, int)
{
    if (!ok_ || (key != 13 && key != 27))
        return 0;
    // setDown changes only the look and sends no clicked signal, so the command is called directly
    // below.
    ok_->setDown(true);
    ok_->setDown(false);
    OnCommand(kOkId, -1);
    return 1;
}

void StartInfo_class::TextAusgeben(int x, int y, const String_class& text)
{
    // There is a painter only while Paint runs; calls at any other time draw nothing.
    if (!paintContext_)
        return;
    const QString shown = WindowText(text);
    const QFontMetrics metrics(paintContext_->font());
    int left = x;
    if (textAlign_ & kAlignRight)
        left = x - metrics.horizontalAdvance(shown);
    // drawText wants the baseline, so the alignment is converted: with y 100, a descent of 3 gives
    // 97 for bottom alignment, and an ascent of 11 gives 111 for top. Likewise a text 60 wide,
    // right-aligned at x 200, starts at 140.
    const int baseline = (textAlign_ & kAlignBottom) ? y - metrics.descent() : y + metrics.ascent();
    paintContext_->drawText(QPoint(left, baseline), shown);
}

void StartInfo_class::Paint(QPainter& painter, const QRect& clientRect, const QRect& updateRect)
{
    // Background: the picture stretched over the client area, or a plain one.
    if (HasPicture())
        painter.drawImage(clientRect, picture_, picture_.rect());
    else
        painter.fillRect(clientRect, kPlainBackground);

    paintContext_ = &painter;
    painter.save();
    if (HasPicture()) {
        painter.setFont(font_.QtFont());
        textAlign_ = static_cast<int>(font_.TextAlign());
    } else {
        painter.setFont(QApplication::font());
        textAlign_ = kAlignLeft | kAlignTop;
    }
    if (shown_)
        PaintText(updateRect);
    painter.restore();
    // The painter belongs to the caller's paint event, so the pointer may not outlive this call.
    paintContext_ = nullptr;
}

void StartInfo_class::OnCloseMessage()
{
    // Set before Close(), which would otherwise close the widget again from within its own close
    // event.
    closeRequested_ = 1;
    if (!Close() || !created_)
        return;
    // The window is gone after its close, its button with it; a later show makes them anew.
    widget_->hide();
    delete ok_.data();
    // Clearing created_ together with the button lets CreateInfoWindow run in full at the next
    // show.
    created_ = 0;
}

void StartInfo_class::EndModalLoop(int result)
{
    if (loop_) {
        loop_->exit(result);
        // Clearing the pointer makes further calls harmless: DestroyWindow ends the loop, and the
        // destructor's call then finds nothing to do.
        loop_ = nullptr;
    }
}
