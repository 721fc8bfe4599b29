/*
 * Checks the program's information box: where it is placed, what ends its modal loop, how the
 * version line reads and what is painted with and without a picture. ShowModal blocks in an event
 * loop, so RunModal queues a step with a timer; the step runs inside that loop, feeds it keys or
 * clicks or grabs the window, and ends it. The painting tests then examine the grabs pixel by
 * pixel. The picture path, the module record and InfoFenster are shared by the whole process, so
 * the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "tests/support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/Controls.h"
#include "ui/InfoWindow.h"
#include "ui/ResourceManager.h"

namespace {
constexpr int kFrame = 3;  // the window's frame around its client area

class InfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner_.resize(1024, 768);
        ResourceManager_class::SetOwnModuleRecord(ResourceManager_class::ModuleRecord{
            "/opt/velmorin/Torvale", "4, 9, 2, 0", "Velmorin", "4, 9, 2, 0"});
    }
    void TearDown() override
    {
        StartInfo_class::SetPicturePath("");
        ResourceManager_class::SetOwnModuleRecord(std::nullopt);
        InfoFenster = nullptr;
    }

    // Runs the box's modal loop with `step` run inside it; a loop still running after 5 s is
    // ended with Esc and counts as a failure.
    static int RunModal(StartInfo_class& info, const std::function<void()>& step)
    {
        // Both timers are tied to guard. It is destroyed when RunModal returns, which cancels a
        // timer that has not fired yet; otherwise the 5 s timer could run later with dangling
        // references to info and timedOut.
        QObject guard;
        bool timedOut = false;
        // A zero timer fires when an event loop next runs, here the one inside ShowModal, so step
        // finds the window and its button already made.
        QTimer::singleShot(0, &guard, step);
        QTimer::singleShot(5000, &guard, [&] {
            timedOut = true;
            info.HandleKey(nullptr, 27, 1, 0);
        });
        const int result = info.ShowModal();
        EXPECT_FALSE(timedOut) << "the modal loop did not end";
        return result;
    }

    // The client area of a grab of the window.
    static QImage Client(const QImage& shot)
    {
        return shot.copy(kFrame, kFrame, shot.width() - 2 * kFrame, shot.height() - 2 * kFrame);
    }

    QWidget owner_;
};

// Calls test for every pixel of area, row by row, and counts those it accepts. QRect's bottom and
// right are inclusive, hence <=: QRect(220, 98, 140, 17) covers x 220 to 359 and y 98 to 114. The
// area must lie inside the image.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb, QPoint)>& test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y), QPoint(x, y)))
                ++count;
    return count;
}
}  // namespace

// The box is centred, then raised by a fifth of its top distance, and negative results are held at
// 0. For 800 x 600 the left is (800 - 499) / 2 = 150; the top is (600 - 312) / 2 = 144, less 144 /
// 5 = 28, which gives 116.
TEST_F(InfoWindowTest, CentredOnItsOwnerAFifthHigher)
{
    struct Case {
        int width;
        int height;
        QPoint topLeft;
    } const cases[] = {
        {1024, 768, {262, 183}},  // top 228 - 45
        {800, 600, {150, 116}},
        {499, 312, {0, 0}},
        {400, 300, {0, 0}},  // smaller than the window
    };
    for (const Case& c : cases) {
        QWidget owner;
        owner.resize(c.width, c.height);
        StartInfo_class info(&owner);
        ASSERT_EQ(info.CreateInfoWindow(), 1);
        EXPECT_EQ(info.InfoWindow()->geometry(), QRect(c.topLeft, QSize(499, 312)))
            << c.width << "x" << c.height;
        EXPECT_EQ(info.InfoWindow()->parentWidget(), &owner);
        ASSERT_NE(info.OkButton(), nullptr);
        // The button's position counts from the window's outer edge, so the frame is added: left 3
        // + 201 = 204, top 3 + 306 - 40 = 269.
        EXPECT_EQ(info.OkButton()->geometry(), QRect(kFrame + (493 - 90) / 2, kFrame + 306 - 40, 90, 30));
        EXPECT_EQ(info.OkButton()->text(), "Ok");
    }
}

// ShowOnTop returns without waiting for input. It centres on the primary screen without the upward
// shift and makes no Ok button, so here Close takes the box down.
TEST_F(InfoWindowTest, OverTheDesktopTopmostWithoutAButton)
{
    StartInfo_class info(&owner_);
    info.ShowOnTop();
    ASSERT_NE(info.InfoWindow(), nullptr);
    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(info.InfoWindow()->geometry(), QRect(std::max((desktop.width() - 499) / 2, 0),
                                                   std::max((desktop.height() - 312) / 2, 0), 499, 312));
    EXPECT_TRUE(info.InfoWindow()->isWindow());
    EXPECT_TRUE(info.InfoWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(info.InfoWindow()->isVisible());
    EXPECT_EQ(info.OkButton(), nullptr);
    EXPECT_EQ(info.DesktopMode(), 1);
    EXPECT_EQ(info.Close(), 1);
    EXPECT_EQ(info.InfoWindow(), nullptr) << "a closed window is gone";
}

// Each case gets its own box and must end the loop itself, or RunModal's timer reports a failure.
// The handlers return 1 for input they took and 0 for input they left alone.
TEST_F(InfoWindowTest, TheModalLoopEndsWithOkByMouseEnterOrEsc)
{
    owner_.show();
    struct Case {
        const char* what;
        std::function<void(StartInfo_class&)> step;
    } const cases[] = {
        {"click on Ok", [](StartInfo_class& info) { info.OkButton()->click(); }},
        {"Enter offered", [](StartInfo_class& info) { EXPECT_EQ(info.HandleKey(nullptr, 13, 1, 0), 1); }},
        {"Esc offered", [](StartInfo_class& info) { EXPECT_EQ(info.HandleKey(nullptr, 27, 1, 0), 1); }},
        {"Enter typed into the window",
         [](StartInfo_class& info) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(info.InfoWindow(), &press);
         }},
        {"press and release on Ok",
         [](StartInfo_class& info) {
             Button_class* ok = info.OkButton();
             // 45, 15 is the middle of the 90 x 30 button, in the button's own coordinates. The
             // press merely holds it down; the release inside it is the click that ends the loop.
             EXPECT_EQ(info.HandleMouseButton(ok, 1, 45, 15, 1), 1);
             EXPECT_TRUE(ok->isDown());
             EXPECT_EQ(info.HandleMouseButton(ok, 0, 45, 15, 0), 1);
         }},
        {"press on Ok, release elsewhere, then Esc",
         [](StartInfo_class& info) {
             Button_class* ok = info.OkButton();
             EXPECT_EQ(info.HandleMouseButton(ok, 1, 45, 15, 1), 1);
             EXPECT_EQ(info.HandleMouseButton(ok, 0, 200, 15, 0), 1);
             EXPECT_FALSE(ok->isDown());
             EXPECT_TRUE(info.InModalLoop()) << "a release outside the button does not end the loop";
             EXPECT_EQ(info.HandleKey(nullptr, 'A', 1, 0), 0);
             EXPECT_EQ(info.HandleMouseButton(info.InfoWindow(), 1, 5, 5, 1), 0)
                 << "a press beside the button";
             EXPECT_EQ(info.HandleMouseButton(ok, 1 | 4, 45, 15, 1), 0) << "a press with Shift held";
             EXPECT_TRUE(info.InModalLoop());
             info.HandleKey(nullptr, 27, 1, 0);
         }},
    };
    for (const Case& c : cases) {
        StartInfo_class info(&owner_);
        EXPECT_EQ(RunModal(info, [&] { c.step(info); }), 1) << c.what;
        EXPECT_FALSE(info.InModalLoop()) << c.what;
    }
}

TEST_F(InfoWindowTest, DestroyWindowEndsTheLoopAndClearsTheProgramWidePointer)
{
    owner_.show();
    auto* box = new StartInfo_klasse(&owner_);
    InfoFenster = box;
    QObject guard;
    QTimer::singleShot(0, &guard, [box] { box->DestroyWindow(); });
    bool ended = false;
    QTimer::singleShot(5000, &guard, [&] {
        // Goes through InfoFenster, which is null once DestroyWindow has done its work, so a late
        // call does nothing.
        if (!ended && InfoFenster)
            InfoFenster->HandleKey(nullptr, 27, 1, 0);
    });
    EXPECT_EQ(box->ShowModal(), 1);
    ended = true;
    EXPECT_EQ(InfoFenster, nullptr);
}

TEST_F(InfoWindowTest, AnzeigenOnAVisibleBoxReturnsAtOnce)
{
    StartInfo_klasse box(&owner_);
    box.ShowOnTop();
    ASSERT_TRUE(box.InfoWindow()->isVisible());
    // Only a call that waited in an event loop of its own would reach the key.
    QObject guard;
    bool keyed = false;
    // If Anzeigen waited in a loop, this timer would fire there, set keyed and close the box, so
    // the test would fail instead of hanging.
    QTimer::singleShot(2000, &guard, [&box, &keyed] {
        keyed = true;
        box.HandleKey(nullptr, 27, 1, 0);
    });
    box.Anzeigen();
    EXPECT_FALSE(keyed) << "returned only after the key closed the box";
}

TEST_F(InfoWindowTest, TheAboutBoxVersionLine)
{
    EXPECT_EQ(StartInfo_klasse::VersionZeile(1), "Version No: 4.9.2.0");
    EXPECT_EQ(StartInfo_klasse::VersionZeile(0), "Version No: 4.9.2.0 ");
    // In German the line speaks German.
    ResourceManager_class bundles;
    // VersionZeile is static yet follows the library loaded through bundles, so the language is
    // shared state. It is freed at the end, or later tests would see German texts.
    ASSERT_EQ(bundles.LoadLanguageLibrary(0x407, "", 0), 1);
    EXPECT_EQ(StartInfo_klasse::VersionZeile(1), "Versionsnummer: 4.9.2.0");
    EXPECT_EQ(StartInfo_klasse::VersionZeile(0), "Versionsnummer: 4.9.2.0 ");
    bundles.FreeLanguageLibrary(1);
}

TEST_F(InfoWindowTest, ScreenshotWithThePictureShowsTheVersionInBlack)
{
    owner_.show();
    StartInfo_klasse box(&owner_);
    ASSERT_TRUE(box.HasPicture()) << "Torvale.dib in the program folder";
    QImage shot;
    EXPECT_EQ(RunModal(box,
                       [&] {
                           // The grab is taken inside the loop, while the window is up. RGB32
                           // gives the pixels one fixed alpha, so whole values can be compared
                           // with the background.
                           shot = box.InfoWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                           box.HandleKey(nullptr, 13, 1, 0);
                       }),
              1);
    ASSERT_EQ(shot.size(), QSize(499, 312));
    const std::string png = testenv::FreshDir("info-window") + "/info.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(png), "PNG"));
    EXPECT_GT(std::ifstream(png, std::ios::binary | std::ios::ate).tellg(), 1000);

    std::set<QRgb> colours;
    CountPixels(shot, shot.rect(), [&](QRgb pixel, QPoint) {
        colours.insert(pixel);
        return false;
    });
    EXPECT_GT(colours.size(), 50u) << "the picture, not a blank window";

    // The version's text: dark grey pixels above and right of (220, 115) that the picture lacks.
    const QImage client = Client(shot);
    // The expected window without text: the picture stretched over the client area. Text pixels
    // are those more than 80 grey levels darker than it at the same place, so over a grey of 200
    // they must be below 120.
    QImage background(client.size(), QImage::Format_RGB32);
    {
        QPainter painter(&background);
        QImage picture;
        ASSERT_TRUE(picture.load(
            QString::fromStdString(std::string(QCoreApplication::applicationDirPath().toStdString()) +
                                   "/Torvale.dib"),
            "BMP"));
        painter.drawImage(background.rect(), picture, picture.rect());
    }
    // (The light font's thin strokes are blended with the picture.)
    EXPECT_GT(
        CountPixels(client, QRect(220, 98, 140, 17),
                    [&](QRgb pixel, QPoint at) { return qGray(pixel) + 80 < qGray(background.pixel(at)); }),
        10);
    EXPECT_EQ(CountPixels(client, QRect(0, 0, 200, 90),
                          [&](QRgb pixel, QPoint at) { return pixel != background.pixel(at); }),
              0)
        << "nothing else is painted over the picture";
}

TEST_F(InfoWindowTest, WithoutAPictureThePlainBoxShowsTheVersionInWhite)
{
    const std::string folder = testenv::FreshDir("info-no-picture");
    // The file starts with a bitmap's BM signature but holds no image, so opening it works and
    // reading the picture has to fail.
    std::ofstream(folder + "/damaged.dib", std::ios::binary) << "BM\x10\x00\x00\x00 not a bitmap";
    for (const std::string& path : {folder + "/missing.dib", folder + "/damaged.dib"}) {
        StartInfo_class::SetPicturePath(path);
        owner_.show();
        StartInfo_klasse box(&owner_);
        EXPECT_FALSE(box.HasPicture()) << path;
        QImage shot;
        EXPECT_EQ(RunModal(box,
                           [&] {
                               shot =
                                   box.InfoWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                               box.HandleKey(nullptr, 27, 1, 0);
                           }),
                  1);
        ASSERT_EQ(shot.size(), QSize(499, 312));
        const QImage client = Client(shot);
        // Smoothed text has few pixels at the full 255, so anything above 220 in red, green and
        // blue counts as white.
        const auto white = [](QRgb p, QPoint) { return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220; };
        EXPECT_GT(CountPixels(client, QRect(30, 255, 200, 20), white), 10) << "the version line at (30, 255)";
        EXPECT_EQ(CountPixels(client, QRect(30, 200, 400, 50), white), 0);
    }
}
