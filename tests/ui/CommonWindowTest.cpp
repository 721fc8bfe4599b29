/*
 * Runs the window mixin against real Qt widgets and checks what its geometry, centring, show
 * state, text, palette and picture calls return and do. PaintWindow is both the widget and the
 * mixin, and its draw callback lets a test call the mixin in the middle of a paint event, where
 * grab() then captures the result. TestDevice supplies the source picture for those drawings. The
 * last test registers a form built from Qt widgets and reads it back as the byte header of a
 * dialog template.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>

#include "core/Utilities.h"
#include "tests/support/TestEnv.h"
#include "ui/CommonWindow.h"
#include "ui/DrawingObjects.h"
#include "ui/VirtualDeviceView.h"
#include "ui/WindowUtilities.h"

namespace {
// A window that counts its paint events and draws what the test asks for.
class PaintWindow : public QWidget, public CommonWindow_class {
public:
    // QWidget is listed first among the bases, so it is fully constructed when the mixin receives
    // this as its window.
    explicit PaintWindow(QWidget* parent = nullptr) : QWidget(parent), CommonWindow_class(this) {}
    // Counts every paint event, also those with an empty draw, so a test can compare the count
    // before and after a call.
    int paints = 0;
    // Runs inside paintEvent; while it is empty the window paints nothing of its own.
    std::function<void()> draw;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        if (draw)
            draw();
    }
};

// Puts a picture straight into the device's section image. Until SetImage is called the device has
// no picture, which the drawing test uses as a case of its own.
class TestDevice : public VirtualDeviceView_class {
public:
    void SetImage(const QImage& image) { sectionImage_ = image; }
};

// A 4 x 4 picture of four 2 x 2 squares: red, green / blue, white.
QImage Quadrants()
{
    QImage image(4, 4, QImage::Format_RGB32);
    // The row chooses the pair and the column the colour within it: (3, 0) is green and (0, 3) is
    // blue. Four different colours make a shifted or mirrored copy visible.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y,
                           y < 2 ? (x < 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                 : (x < 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

// Joins two bytes with the low one first, so 0x40 0x01 gives 0x0140, which is 320. Reading byte by
// byte needs no alignment of the header.
uint16_t U16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
// Reads the same two bytes as a signed number: 0xFFFF becomes -1.
int16_t I16(const unsigned char* at)
{
    return static_cast<int16_t>(U16(at));
}
}  // namespace

TEST(CommonWindowTest, WithoutAWindowEveryOperationGivesItsDefault)
{
    // The widget dies before the first call, so the mixin attached to it has to notice this and
    // answer like the one that had no window from the start.
    auto* gone = new QWidget;
    CommonWindow_class forgotten(gone);
    delete gone;
    CommonWindow_class none(nullptr);
    for (CommonWindow_class* mixin : {&none, &forgotten}) {
        EXPECT_EQ(mixin->FensterHolen(), nullptr);
        // The two size defaults differ: the client area falls back to 300 x 300, the whole window
        // to 0 x 0.
        EXPECT_EQ(mixin->ClientGroesseErmitteln(), QSize(300, 300));
        EXPECT_EQ(mixin->PositionErmitteln(), QPoint(0, 0));
        EXPECT_EQ(mixin->GroesseErmitteln(), QSize(0, 0));
        // With no window there is no earlier value to return, so the setters hand back their
        // argument. With a window they return the value from before the call, as the next test
        // shows.
        EXPECT_EQ(mixin->PositionSetzen(QPoint(7, 8)), QPoint(7, 8));
        EXPECT_EQ(mixin->GroesseSetzen(QSize(70, 80)), QSize(70, 80));
        EXPECT_EQ(mixin->ClientGroesseSetzen(QSize(71, 81)), QSize(71, 81));
        // Both questions are answered with 0, so without a window neither may be taken as the
        // negation of the other.
        EXPECT_EQ(mixin->IstSichtbar(), 0);
        EXPECT_EQ(mixin->IstUnsichtbar(), 0);
        EXPECT_EQ(mixin->PunktImFenster(0, 0, 0), 0);
        EXPECT_EQ(mixin->TextErmitteln(), "");
        // These three have no result to compare; they only have to return without touching a
        // window.
        mixin->Minimieren();
        mixin->Zentrieren();
        mixin->FarbenAktualisieren(nullptr, 1);
        Rechteck_klasse rechteck;
        rechteck.SetzenAusGroesse(*mixin);
        // The rectangle is filled from the client default, hence 300 for both edges and a ratio of
        // 300 / 300 = 1.
        EXPECT_EQ(rechteck.Rechts, 300);
        EXPECT_EQ(rechteck.Unten, 300);
        EXPECT_FLOAT_EQ(rechteck.Verhaeltnis, 1.0f);
    }
}

TEST(CommonWindowTest, ChildGeometryIsInParentCoordinatesAndTakesPointAndSize)
{
    QWidget parent;
    parent.resize(400, 300);
    PaintWindow child(&parent);
    child.RechteckSetzen(QPoint(10, 10), QSize(100, 50));
    EXPECT_EQ(child.geometry(), QRect(10, 10, 100, 50));
    EXPECT_EQ(child.PositionErmitteln(), QPoint(10, 10));
    EXPECT_EQ(child.GroesseErmitteln(), QSize(100, 50));

    // Each setter returns the old value and leaves the other half of the geometry alone: moving
    // keeps 100 x 50, resizing keeps (20, 30).
    EXPECT_EQ(child.PositionSetzen(QPoint(20, 30)), QPoint(10, 10));
    EXPECT_EQ(child.geometry(), QRect(20, 30, 100, 50));
    EXPECT_EQ(child.GroesseSetzen(QSize(60, 40)), QSize(100, 50));
    EXPECT_EQ(child.geometry(), QRect(20, 30, 60, 40));
    // The child has no frame, so its client size and its whole size agree and the old value is
    // again 60 x 40.
    EXPECT_EQ(child.ClientGroesseSetzen(QSize(64, 48)), QSize(60, 40));
    EXPECT_EQ(child.ClientGroesseErmitteln(), QSize(64, 48));

    Rechteck_klasse rechteck;
    rechteck.Links = 5;
    rechteck.Oben = 6;
    rechteck.Rechts = 55;
    rechteck.Unten = 46;
    // The call also fills in the width and height of the rectangle it is given. Right and bottom
    // are exclusive: 55 - 5 = 50 and 46 - 6 = 40.
    child.RechteckUebernehmen(rechteck);
    EXPECT_EQ(rechteck.Breite, 50);
    EXPECT_EQ(rechteck.Hoehe, 40);
    EXPECT_EQ(child.geometry(), QRect(5, 6, 50, 40));

    Rechteck_klasse ausFenster;
    ausFenster.SetzenAusFenster(child);
    EXPECT_EQ(ausFenster.Links, 5);
    EXPECT_EQ(ausFenster.Oben, 6);
    EXPECT_EQ(ausFenster.Rechts, 55);
    EXPECT_EQ(ausFenster.Unten, 46);
    // The ratio is height by width: 40 / 50 = 0.8.
    EXPECT_FLOAT_EQ(ausFenster.Verhaeltnis, 0.8f);
    // Built from the size alone, the rectangle starts at 0 and ignores that the child sits at (5,
    // 6).
    Rechteck_klasse ausGroesse;
    ausGroesse.SetzenAusGroesse(child);
    EXPECT_EQ(ausGroesse.Links, 0);
    EXPECT_EQ(ausGroesse.Rechts, 50);
    EXPECT_EQ(ausGroesse.Unten, 40);
}

// Horizontally half of the free space goes to the left, vertically four ninths go above. For a 200
// x 100 window over the 300 x 200 reference at (100, 50) that is 100 + 100 / 2 = 150 and 50 + 100
// * 4 / 9 = 94.
TEST(CommonWindowTest, CentringPutsTheWindowInTheMiddleAndFourNinthsDown)
{
    struct Case {
        QSize own;
        QPoint expected;
    };
    QWidget reference;
    reference.setGeometry(100, 50, 300, 200);
    // The second window is larger than its reference, so the free space is negative and the
    // division rounds toward zero: 100 + (-5) / 2 = 98 and 50 + (-40) / 9 = 46. Rounding down
    // would give 97 and 45. The third window fits exactly and lands on the reference itself.
    for (const Case& c :
         {Case{{200, 100}, {150, 94}}, Case{{305, 210}, {98, 46}}, Case{{300, 200}, {100, 50}}}) {
        SCOPED_TRACE(c.own.width());
        PaintWindow window;
        window.resize(c.own);
        window.Zentrieren(&reference);
        EXPECT_EQ(window.BildschirmPositionErmitteln(), c.expected);
    }

    // A child is placed over its reference in its parent's coordinates.
    PaintWindow child(&reference);
    child.resize(100, 50);
    child.Zentrieren(&reference);
    // The reference is also the parent, so its own screen position drops out: (300 - 100) / 2 =
    // 100 and (200 - 50) * 4 / 9 = 66.
    EXPECT_EQ(child.pos(), QPoint(100, 66));

    // Without a reference: the desktop.
    Rechteck_klasse desktop;
    DesktopRechteck(desktop);
    // The desktop is the full screen geometry, not the part left free by task bars.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(desktop.Links, screen.left());
    EXPECT_EQ(desktop.Breite, screen.width());
    EXPECT_EQ(desktop.Hoehe, screen.height());
    PaintWindow window;
    window.resize(100, 60);
    window.Zentrieren();
    // The factor 4 is applied before the division by 9; dividing first would lose up to several
    // pixels to rounding.
    EXPECT_EQ(window.BildschirmPositionErmitteln(), QPoint(desktop.Links + (desktop.Breite - 100) / 2,
                                                           desktop.Oben + ((desktop.Hoehe - 60) * 4) / 9));
}

TEST(CommonWindowTest, ShowStatesChangeOnlyWhenTheyDiffer)
{
    PaintWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // The first paints have been processed by now, so a repaint caused by restoring a window that
    // is already in its normal state would raise the count.
    const int before = window.paints;
    window.Wiederherstellen();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.paints, before);
    EXPECT_EQ(window.IstMaximiert(), 0);

    window.Maximieren();
    EXPECT_EQ(window.IstMaximiert(), 1);
    window.Wiederherstellen();
    EXPECT_EQ(window.IstMaximiert(), 0);
    EXPECT_EQ(window.IstSichtbar(), 1);
    window.Minimieren();
    EXPECT_EQ(window.IstMinimiert(), 1);
    window.Wiederherstellen();
    EXPECT_EQ(window.IstMinimiert(), 0);
    window.Verstecken();
    EXPECT_EQ(window.IstUnsichtbar(), 1);
    EXPECT_EQ(window.IstSichtbar(), 0);
    // Bringing a hidden window to the front also shows it.
    window.NachVorneBringen(1);
    EXPECT_EQ(window.IstSichtbar(), 1);
}

TEST(CommonWindowTest, HitTestWindowTextAndSameWindow)
{
    QWidget top;
    top.setGeometry(200, 100, 300, 200);
    PaintWindow child(&top);
    child.setGeometry(10, 10, 100, 50);
    // The points are screen coordinates. The child starts at (210, 110) and is 100 wide, so 209
    // lies just left of it and 310 is the first column past its right edge. The inner point is hit
    // with either value of the last argument.
    EXPECT_EQ(child.PunktImFenster(215, 115, 1), 1);
    EXPECT_EQ(child.PunktImFenster(215, 115, 0), 1);
    EXPECT_EQ(child.PunktImFenster(209, 115, 1), 0);
    EXPECT_EQ(child.PunktImFenster(310, 115, 0), 0);
    EXPECT_EQ(child.IstGleichesFenster(&child), 1);
    EXPECT_EQ(child.IstGleichesFenster(&top), 0);
    EXPECT_EQ(child.IstGleichesFenster(nullptr), 0);

    QPushButton button;
    QLabel label;
    CommonWindow_class onButton(&button);
    CommonWindow_class onLabel(&label);
    // The literal is split because the e after \xDF would be read as another hex digit of the
    // escape.
    onButton.TextSetzen(
        "Schlie\xDF"
        "en");
    onLabel.TextSetzen("\xC4rger \x80");
    EXPECT_EQ(button.text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(onButton.TextErmitteln(),
              "Schlie\xDF"
              "en");
    // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so the
    // round trip shows which of the two the conversion follows.
    EXPECT_EQ(onLabel.TextErmitteln(), "\xC4rger \x80");
    // A widget that is neither button nor label takes the text as its window title.
    child.TextSetzen("Titel");
    EXPECT_EQ(child.windowTitle(), QStringLiteral("Titel"));
}

TEST(CommonWindowTest, APaletteWithoutColoursIsReportedWhenRealised)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    PaintWindow window;
    std::unique_ptr<Palette_class> program = Palette_class::CreateProgramPalette();
    // A palette with colours and a null palette both pass without a report, so the single report
    // counted below must come from the empty palette.
    window.FarbenAktualisieren(program.get(), 1);
    window.FarbenAktualisieren(nullptr, 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    Palette_class empty;
    window.FarbenAktualisieren(&empty, 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const DialogRequest& shown = testenv::Dialogs().Shown().back();
    EXPECT_EQ(shown.kind, DialogRequest::Kind::SeriousError);
    EXPECT_EQ(shown.message, "FarbenAktualisieren");
    EXPECT_EQ(shown.file, "ComWnd");
    // Line and code travel as text, and the test fixes their exact values along with the message
    // and file name.
    EXPECT_EQ(shown.line, "948");
    EXPECT_EQ(shown.code, "-1");
}

TEST(CommonWindowTest, BitmapCopiesStretchesGreysAndClipsToTheClientArea)
{
    TestDevice device;
    device.SetImage(Quadrants());
    PaintWindow window;
    window.resize(20, 20);
    window.setAutoFillBackground(false);
    // Paints the window black, then runs the drawing inside the same paint event and returns the
    // picture. The background painter is ended first because Qt allows one active painter per
    // widget at a time.
    auto grabWith = [&](std::function<void()> draw) {
        window.draw = [&window, draw] {
            QPainter background(&window);
            background.fillRect(window.rect(), Qt::black);
            background.end();
            draw();
        };
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    // Pixel for pixel at (3, 5).
    QImage shot = grabWith([&] { window.BitmapZeichnen(3, 5, 4, 4, 0, 0, 4, 4, device, 0); });
    // The arguments are target position and size, then source position and size. Green starts two
    // columns in at x = 5, (6, 8) is the last pixel copied, and x = 2 and x = 7 are the first ones
    // outside.
    EXPECT_EQ(shot.pixel(3, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(6, 8), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(7, 5), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(2, 5), qRgb(0, 0, 0));

    // A part of the source stretched to twice its size.
    shot = grabWith([&] { window.BitmapZeichnen(0, 0, 8, 8, 2, 0, 2, 4, device, 0); });
    // The source is the right half, 2 x 4 pixels, so each pixel becomes 4 wide and 2 high: rows 0
    // to 3 are green, rows 4 to 7 white.
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(7, 3), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(7, 4), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(8, 0), qRgb(0, 0, 0));

    // Greyed: every other pixel ANDed with middle grey.
    TestDevice flat;
    QImage orange(4, 4, QImage::Format_RGB32);
    orange.fill(qRgb(200, 100, 50));
    flat.SetImage(orange);
    shot = grabWith([&] { window.BitmapZeichnen(2, 2, 4, 4, 0, 0, 4, 4, flat, 1); });
    // Pixels with an even x + y keep their colour, the others are masked with 128 per channel: 200
    // & 128 = 128, while 100 and 50 lack that bit and become 0.
    EXPECT_EQ(shot.pixel(2, 2), qRgb(200, 100, 50));
    EXPECT_EQ(shot.pixel(3, 2), qRgb(128, 0, 0));
    EXPECT_EQ(shot.pixel(3, 3), qRgb(200, 100, 50));

    // Beyond the client area nothing is drawn and nothing breaks; a device without its
    // picture draws nothing; the caller's own painter is used when given.
    shot = grabWith([&] { window.BitmapZeichnen(18, 18, 40, 40, 0, 0, 4, 4, device, 0); });
    // Each source pixel covers 10 x 10 here, so the 2 x 2 corner left inside the window shows only
    // red.
    EXPECT_EQ(shot.pixel(19, 19), qRgb(255, 0, 0));
    TestDevice empty;
    shot = grabWith([&] { window.BitmapZeichnen(0, 0, 4, 4, 0, 0, 4, 4, empty, 0); });
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    window.draw = [&] {
        QPainter painter(&window);
        painter.fillRect(window.rect(), Qt::black);
        // The painter is still active during this call, so the drawing has to go through it
        // instead of opening a second one.
        window.BitmapZeichnen(0, 0, 4, 4, 0, 0, 4, 4, device, 0, &painter);
    };
    shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));

    // Outside a paint event it only asks for a repaint.
    window.draw = nullptr;
    window.BitmapZeichnen(0, 0, 4, 4, 0, 0, 4, 4, device, 0);
}

TEST(CommonWindowTest, DialogTemplateReadersGiveTheFormsDesignGeometry)
{
    // The builder makes two controls with ids, the second nested in a group box; the group and the
    // last label carry no id.
    RegisterDialogForm(4711, [] {
        auto* form = new QWidget;
        form->resize(320, 200);
        auto* ok = new QPushButton(form);
        ok->setGeometry(10, 20, 80, 30);
        ok->setProperty(kControlIdProperty, 1001);
        auto* group = new QGroupBox(form);
        group->setGeometry(50, 60, 200, 100);
        auto* label = new QLabel(group);
        label->setGeometry(5, 15, 40, 10);
        label->setProperty(kControlIdProperty, 1002);
        new QLabel(form);  // no id: not a control of the template
        return form;
    });

    unsigned char header[18];
    // The filler makes a field the reader leaves unwritten show up as 0xABAB instead of passing as
    // 0.
    std::memset(header, 0xAB, sizeof(header));
    ASSERT_EQ(DialogVorlageLesen(4711, header), 1);
    // The offsets follow the Win32 DLGTEMPLATE structure: control count at 8, position from 10,
    // size from 14. Only the two controls with an id are counted.
    EXPECT_EQ(U16(header + 8), 2);
    EXPECT_EQ(I16(header + 10), 0);
    EXPECT_EQ(I16(header + 14), 320);
    EXPECT_EQ(I16(header + 16), 200);

    struct Case {
        int id;
        QRect rect;
    };
    // Positions are relative to the form, not to the direct parent: the label at (5, 15) in the
    // group at (50, 60) is reported at (55, 75).
    for (const Case& c : {Case{1001, {10, 20, 80, 30}}, Case{1002, {55, 75, 40, 10}}}) {
        SCOPED_TRACE(c.id);
        std::memset(header, 0xAB, sizeof(header));
        ASSERT_EQ(DialogElementVorlageLesen(4711, c.id, header), 1);
        EXPECT_EQ(U16(header), 0);
        EXPECT_EQ(I16(header + 8), c.rect.x());
        EXPECT_EQ(I16(header + 10), c.rect.y());
        EXPECT_EQ(I16(header + 12), c.rect.width());
        EXPECT_EQ(I16(header + 14), c.rect.height());
        EXPECT_EQ(U16(header + 16), c.id);
    }

    const unsigned char zeros[18] = {};
    std::memset(header, 0xAB, sizeof(header));
    // For an unknown control or form the reader returns 0 and clears all 18 bytes, so the caller
    // does not go on with old contents.
    EXPECT_EQ(DialogElementVorlageLesen(4711, 999, header), 0);
    EXPECT_EQ(std::memcmp(header, zeros, sizeof(header)), 0);
    std::memset(header, 0xAB, sizeof(header));
    EXPECT_EQ(DialogVorlageLesen(4712, header), 0);
    EXPECT_EQ(std::memcmp(header, zeros, sizeof(header)), 0);
}
