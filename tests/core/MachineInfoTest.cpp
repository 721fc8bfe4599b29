/*
 * Checks the static machine queries of System_klasse: text measuring, screen data, names, language
 * and shutdown. Text sizes are compared with sums taken from Qt's own font metrics; screen values,
 * which vary by machine, are held to plausible ranges. The language test changes the process
 * environment and puts it back.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/System.h"
#include "tests/support/TestEnv.h"

namespace {
// A size in pixels keeps the metrics independent of the screen's resolution.
QFont TestFont()
{
    QFont font("Liberation Sans");
    font.setPixelSize(16);
    return font;
}
}  // namespace

TEST(MachineInfo, TextSizeSumsTheAdvanceWidthsOfTheCodePage1252Characters)
{
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    const int height = metrics.ascent() + metrics.descent();
    auto advance = [&](char16_t c) { return metrics.horizontalAdvance(QChar(c)); };

    // An empty text measures one average character width, not 0. Other texts are the plain sum of
    // the single advances, with bytes read as code page 1252: 0x80 becomes U+20AC and 0x96 becomes
    // U+2013.
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"", metrics.averageCharWidth()},
        {"ab", advance(u'a') + advance(u'b')},
        {"a\xE4\xDF", advance(u'a') + advance(u'\u00E4') + advance(u'\u00DF')},  // aäß
        {"\x80\x96", advance(u'\u20AC') + advance(u'\u2013')},                   // € and en dash
    };
    for (const Case& c : cases) {
        const System_klasse::Groesse size = System_klasse::TextGroesse(font, c.text);
        EXPECT_EQ(size.cx, c.width) << '"' << c.text << '"';
        EXPECT_EQ(size.cy, height) << '"' << c.text << '"';
    }
    // The euro sign is measured as itself, not as the control character of the same byte.
    EXPECT_GT(System_klasse::TextGroesse(font, "\x80").cx, 0);
}

TEST(MachineInfo, DesktopAnswers)
{
    const System_klasse::Groesse screen = System_klasse::Bildschirmgroesse();
    EXPECT_GT(screen.cx, 0);
    EXPECT_GT(screen.cy, 0);
    const float shape = System_klasse::PixelSeitenverhaeltnis();
    EXPECT_TRUE(std::isfinite(shape) && shape > 0.0f) << shape;
}

TEST(MachineInfo, NamesLanguageAndFixedAnswers)
{
    EXPECT_FALSE(System_klasse::Computername().empty());
    EXPECT_FALSE(System_klasse::BenutzerName().empty());
    EXPECT_EQ(System_klasse::Prozessor(), "Unknown CPU");
    EXPECT_EQ(System_klasse::WindowsVersionsNummer(), 1000);
    EXPECT_EQ(System_klasse::WindowsVersionsText(), "10.0");
#if defined(__x86_64__) || defined(__aarch64__)
    EXPECT_EQ(System_klasse::Windows64Bit(), 1);
#endif

    const char* before = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer from getenv.
    const std::string saved = before ? before : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(System_klasse::SystemSprachKennung(), 1031);
    // The region counts too: 1031 is 0x0407 and 2055 is 0x0807, the same language with another
    // sublanguage.
    setenv("LC_ALL", "de_CH.UTF-8", 1);
    EXPECT_EQ(System_klasse::SystemSprachKennung(), 2055);
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(MachineInfo, ShutdownAsksNothing)
{
    EXPECT_EQ(System_klasse::WindowsBeenden(), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
