/*
 * Checks that WindowText and TextOfWindow convert between Windows-1252 byte strings and Qt's
 * Unicode strings, and that the way there and back loses no byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/FormTexts.h"

TEST(FormTextsTest, Cp1252ToUnicodeMapsTheHighControlRowAsWindowsDoes)
{
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x96, 0x2013}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const QString text = WindowText(std::string(1, static_cast<char>(c.byte)));
        ASSERT_EQ(text.size(), 1) << int(c.byte);
        EXPECT_EQ(text.at(0).unicode(), c.unicode) << int(c.byte);
    }
}

TEST(FormTextsTest, EveryByteSurvivesTheRoundTripAndForeignCharactersBecomeQuestionMarks)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(TextOfWindow(WindowText(all)), all);
    // U+0100 and U+4E2D have no Windows-1252 byte and become question marks, while the euro sign
    // U+20AC goes back to 0x80.
    EXPECT_EQ(TextOfWindow(QString(QChar(0x0100)) + QChar(0x20AC) + QChar(0x4E2D)), "?\x80?");
}
