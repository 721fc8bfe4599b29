/*
 * Checks the texts built for exam settings: flags, stimulus, fixation monitor, strategy, eye and
 * display type. The fixture loads a shared language table in which most texts are simply their own
 * id in brackets, so a result such as "[32905]" proves which id was looked up. The methods under
 * test combine such looked-up texts with fixed ones, and each table of cases also covers codes
 * outside the known range. The table is emptied after each test because it outlives the string
 * objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/StringClass.h"
#include "ui/LanguageTexts.h"

namespace {

using S = String_class;

std::string Id(int id)
{
    return "[" + std::to_string(id) + "]";
}

// A small text table: eye words with distinct letters, every other id as "[id]".
class ExamTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::map<int, std::string> texts = {
            {540, "Eye"},   {543, "lt"},   {544, "rt"},    {545, "Left"},
            {546, "Right"}, {547, "Both"}, {500, Id(500)},
        };
        // Both id ranges are filled without gaps, so an empty result in a test comes from the code
        // under test and not from a text the table lacks.
        for (int id = 32880; id <= 32932; ++id)
            texts[id] = Id(id);
        for (int id = 50100; id <= 50131; ++id)
            texts[id] = Id(id);
        SetLanguageTexts(std::move(texts));
    }
    void TearDown() override { SetLanguageTexts({}); }
};

TEST_F(ExamTextsTest, YesNoSizesPhasesAndInterfaces)
{
    EXPECT_EQ(S("x").SetYesNo(0), "No");
    for (int flag : {1, -1, 2})
        EXPECT_EQ(S("x").SetYesNo(flag), "Yes");

    const std::pair<int, const char*> sizes[] = {{0, ""},  {1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"},
                                                 {5, "V"}, {6, ""},  {10, ""},  {255, ""}};
    for (const auto& [size, text] : sizes)
        EXPECT_EQ(S("x").SetStimulusSizeText(static_cast<uint8_t>(size)), text) << size;

    // Codes 8 to 11 are a plain list of combinations, not a rising count: 10 gives "1,2,3" but 11
    // gives "1,3". Codes on either side give an empty text.
    const std::pair<int, const char*> phases[] = {{7, ""},       {8, "1"},    {9, "1,2"},
                                                  {10, "1,2,3"}, {11, "1,3"}, {12, ""}};
    for (const auto& [code, text] : phases)
        EXPECT_EQ(S("x").SetPhasesText(code), text) << code;

    struct Interface {
        int number, word;
        const char* text;
    };
    // A nonzero word adds " interface" to a known name only; number 7 gives the same fallback text
    // with or without it.
    const Interface interfaces[] = {
        {1, 0, "COM1"},
        {4, 0, "COM4"},
        {2, 1, "COM2 interface"},
        {5, 0, "FILE"},
        {6, 1, "FILE interface"},
        {0, 0, "UNKNOWN INTERFACE NO."},
        {0, 1, "UNKNOWN INTERFACE NO."},
        {7, 1, "UNKNOWN INTERFACE NO."},
        {-1, 0, "UNKNOWN INTERFACE NO."},
    };
    for (const Interface& i : interfaces)
        EXPECT_EQ(S("x").InterfaceName(static_cast<int16_t>(i.number), i.word), i.text) << i.number;
}

TEST_F(ExamTextsTest, StimulusKindAndFixationMonitor)
{
    // Kinds 0 to 15 map to 32880 plus the kind, so 7 gives 32887; a kind outside that range falls
    // back to text 500.
    const std::pair<int, int> kinds[] = {{0, 32880}, {7, 32887}, {15, 32895}, {16, 500}, {-1, 500}};
    for (const auto& [kind, id] : kinds)
        EXPECT_EQ(S("x").SetStimulusTypeText(kind), Id(id)) << kind;

    // The fallback 32930 lies in the middle of the ids, so a fixed offset does not hold
    // throughout: monitor 5 gives 32925 + 4 = 32929, but 6 gives 32931.
    const std::pair<int, int> monitors[] = {{1, 32925}, {5, 32929}, {6, 32931}, {7, 32932},
                                            {0, 32930}, {8, 32930}, {-1, 32930}};
    for (const auto& [code, id] : monitors)
        EXPECT_EQ(S("x").SetFixationMonitorText(code), Id(id)) << code;
}

TEST_F(ExamTextsTest, StrategyNames)
{
    // Strategy codes and text ids run in different orders, so no offset can replace the mapping: 2
    // leads to 32908 but 3 to 32901. Codes 55 to 57 reuse the texts of 32901 to 32903 and add a
    // suffix, and unassigned codes between the groups give "?".
    const std::pair<int, std::string> cases[] = {
        {0, Id(32905)},
        {1, Id(32907)},
        {2, Id(32908)},
        {3, Id(32901)},
        {6, Id(32904)},
        {7, Id(32900)},
        {8, Id(32910)},
        {11, Id(32913)},
        {12, Id(32909)},
        {13, Id(32906)},
        {14, Id(32914)},
        {19, Id(32919)},
        {20, Id(32921)},
        {21, "Low Vision"},
        {22, "TOP"},
        {23, Id(32923)},
        {24, Id(32920)},
        {25, "CLIP"},
        {26, "ASTA Standard"},
        {28, "ASTA FollowUp"},
        {29, "?"},
        {30, "?"},
        {31, "SPARK Training"},
        {33, "SPARK Precision"},
        {34, "SPARKN Training"},
        {36, "SPARKN Precision"},
        {37, "?"},
        {40, "?"},
        {41, "Screening P95"},
        {42, Id(32922)},
        {43, "?"},
        {50, "?"},
        {51, "Quick1"},
        {54, "SuperQuick"},
        {55, Id(32901) + " P-value"},
        {56, Id(32902) + " P-value"},
        {57, Id(32903) + " P-value"},
        {58, "S-ZEST"},
        {59, "?"},
        {60, "ZETA"},
        {62, "ZETA Faster"},
        {63, "TOP+"},
        {64, "Advanced"},
        {65, "BSV"},
        {66, "TIA Fast"},
        {68, "TIA Standard"},
        {69, "?"},
        {100, "?"},
        {101, "?"},
        {-1, "?"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(S("x").StrategyName(code), text) << code;

    // A text the bundle lacks is empty; fixed texts and the suffix stay.
    SetLanguageTexts({});
    EXPECT_EQ(S("x").StrategyName(3), "");
    EXPECT_EQ(S("x").StrategyName(56), " P-value");
    EXPECT_EQ(S("x").StrategyName(65), "BSV");
}

TEST_F(ExamTextsTest, EyeTexts)
{
    struct Case {
        int eye, width, longForm, latin;
        const char* text;
    };
    // Padding depends on the eye. Left gets width spaces in front and right gets them behind,
    // while 0 and 3 get half the width, rounded down, in dashes on both sides: 5 gives two each.
    // Width 20 gives eight dashes a side, not ten, and eyes outside 0 to 3 get none. The case of a
    // letter shows its source: "l" comes from "lt", the "L" of "LE" from "Left".
    const Case cases[] = {
        // Latin ignores width and form.
        {1, 0, 0, 1, "OS"},
        {2, 5, 1, 1, "OD"},
        {2, -1, 0, 1, "OD"},
        {3, 0, 0, 1, "OU"},
        {0, 0, 0, 1, "??"},
        {4, 0, 0, 1, "??"},
        // Whole words for a negative width.
        {1, -1, 0, 0, "lt"},
        {2, -1, 0, 0, "rt"},
        {1, -1, 1, 0, "Left Eye"},
        {2, -1, 1, 0, "Right Eye"},
        {3, -1, 0, 0, "Both"},
        {3, -1, 1, 0, "Both Eye"},
        {0, -1, 0, 0, "??"},
        {0, -1, 1, 0, "?? Eye"},
        // One letter (two in long form) for a width of 0 or more.
        {1, 0, 0, 0, "l"},
        {1, 0, 1, 0, "LE"},
        {2, 0, 0, 0, "r"},
        {3, 0, 1, 0, "BE"},
        // Padding.
        {1, 2, 0, 0, "  l"},
        {2, 3, 1, 0, "RE   "},
        {0, 20, 0, 0, "--------?--------"},
        {0, 4, 0, 0, "--?--"},
        {3, 5, 1, 0, "--BE--"},
        {0, 1, 0, 0, "?"},
        {4, 6, 0, 0, "?"},
        {-1, 6, 1, 0, "?E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S("x").SetEyeText(c.eye, static_cast<int16_t>(c.width), c.longForm, c.latin), c.text)
            << c.eye << "/" << c.width << "/" << c.longForm << "/" << c.latin;
    }
}

TEST_F(ExamTextsTest, DisplayTypeNames)
{
    // Up to 50026 the text id is the display id plus 100, but 50029 leads to 50127. Gaps such as
    // 50012 stay empty even though the table holds a text for 50112. The extreme ids guard the
    // range check: INT32_MIN + 49999 minus 50000 would already overflow a 32-bit int, so the id
    // must be compared before any such subtraction.
    const std::pair<int, std::string> cases[] = {
        {50000, Id(50100)},
        {50011, Id(50111)},
        {50012, ""},
        {50013, Id(50113)},
        {50021, Id(50121)},
        {50022, ""},
        {50023, Id(50123)},
        {50026, Id(50126)},
        {50027, ""},
        {50028, "Velmorin 6-in-1"},
        {50029, Id(50127)},
        {50030, ""},
        {50031, "Traditional 6-in-1"},
        {50032, ""},
        {49999, ""},
        {0, ""},
        // Ids an options file may hold, far outside the range.
        {INT32_MIN, ""},
        {INT32_MIN + 49999, ""},
        {INT32_MAX, ""},
        {-50000, ""},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(S::DisplayTypeName(id), text) << id;
    EXPECT_EQ(S("object is not used").DisplayTypeName(50028), "Velmorin 6-in-1");
}

}  // namespace
