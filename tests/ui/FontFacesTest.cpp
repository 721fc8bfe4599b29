// The Windows faces the program asks for resolve to the fonts of the set-up, and to the same
// ones on a machine with more fonts whose configuration claims those faces for itself.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/TestEnv.h"
#include "ui/DrawingObjects.h"
#include "ui/FormTexts.h"

namespace {

struct Face {
    const char* face;
    uint8_t pitchAndFamily;
    const char* family;
};
// The faces the pictures and windows ask for; an empty face takes its Windows family's stand-in.
constexpr Face kFaces[] = {
    {"Arial", 0, "Liberation Sans"},
    {"ARIAL", 0, "Liberation Sans"},
    {"Symbol", 0, "DejaVu Sans"},
    {"MS Sans Serif", 0, "Liberation Sans"},
    {"Small Fonts", 0, "Liberation Sans"},
    {"Times New Roman", 0, "Liberation Serif"},
    {"Courier New", 0, "Liberation Mono"},
    {"", 0x22, "Liberation Sans"},
    {"", 0x12, "Liberation Serif"},
    {"", 0x31, "Liberation Mono"},
    {"No Such Face", 0x02, "Liberation Sans"},
};

// The scale label of the grey map (Symbol) and a heading (Arial), as the pictures draw them.
QImage Sample()
{
    QImage image(320, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Font_class symbol(String_class("Symbol"));
    symbol.SetSize(QSize(0, 22));
    painter.setFont(symbol.QtFont());
    painter.drawText(QPoint(4, 30), WindowText("<<  30\xB0 >>"));
    Font_class arial(String_class("Arial"));
    arial.SetSize(QSize(0, 18));
    arial.SetBold(1);
    painter.setFont(arial.QtFont());
    painter.drawText(QPoint(4, 70), WindowText("Grey scale (absolute) \xC4\xD6\xDC"));
    return image;
}

std::string ResolvedFamilies()
{
    std::string text;
    for (const Face& f : kFaces)
        text += QFontInfo(FontOfFace(f.face, f.pitchAndFamily)).family().toStdString() + "\n";
    // What fontconfig alone answers for the two faces: shows which configuration is in effect.
    text += QFontInfo(QFont(QStringLiteral("Symbol"))).family().toStdString() + "\n";
    text += QFontInfo(QFont(QStringLiteral("Arial"))).family().toStdString() + "\n";
    return text;
}

}  // namespace

TEST(FontFaces, WindowsFacesResolveToTheSetUpsFonts)
{
    for (const Face& f : kFaces) {
        EXPECT_EQ(QFontInfo(FontOfFace(f.face, f.pitchAndFamily)).family().toStdString(), f.family) << f.face;
        if (*f.face)
            EXPECT_EQ(QFontInfo(Font_class(String_class(f.face)).QtFont()).family().toStdString(), f.family)
                << f.face;
    }
    // The default font and the windows' font.
    EXPECT_EQ(QFontInfo(Font_class().QtFont()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), "Liberation Sans");
}

// Run by the test below in a second process with more fonts: writes what it resolved.
TEST(FontFacesProbe, WritesWhatItResolved)
{
    const char* out = std::getenv("VELMORIN_FONT_PROBE");
    if (!out)
        GTEST_SKIP() << "started by FontFaces.SameFacesWithMoreSystemFonts";
    std::ofstream(std::string(out) + "/families.txt") << ResolvedFamilies();
    ASSERT_TRUE(Sample().save(QString::fromStdString(std::string(out) + "/sample.png")));
}

TEST(FontFaces, SameFacesWithMoreSystemFonts)
{
    // A machine whose configuration has every system font and claims "Arial", "Symbol" and the
    // generic faces for another family, as packages such as fonts-urw-base35 do for their own.
    const std::string dir = testenv::FreshDir("fontprobe");
    const std::string conf = dir + "/fonts.conf";
    std::ofstream(conf) << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/fonts</dir>
  <cachedir>)" << dir << R"(/cache</cachedir>
  <match target="pattern">
    <test name="family"><string>Symbol</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Arial</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>
)";
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORIN_TEST_FONTCONFIG", QString::fromStdString(conf));
    env.insert("VELMORIN_FONT_PROBE", QString::fromStdString(dir));
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FontFacesProbe.*"});
    ASSERT_TRUE(probe.waitForFinished(60000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardOutput().toStdString();

    std::ifstream in(dir + "/families.txt");
    std::string line;
    for (const Face& f : kFaces) {
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, f.family) << f.face;
    }
    // The other configuration was in effect: a bare request for the faces went elsewhere there.
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line, "DejaVu Sans");
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line, "Liberation Sans");

    // And the pictures' texts come out pixel for pixel the same.
    const QImage there(QString::fromStdString(dir + "/sample.png"));
    const QImage here = Sample();
    ASSERT_EQ(there.size(), here.size());
    int differing = 0;
    for (int y = 0; y < here.height(); ++y)
        for (int x = 0; x < here.width(); ++x)
            differing += (there.pixel(x, y) | 0xFF000000u) != (here.pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(differing, 0);
}
