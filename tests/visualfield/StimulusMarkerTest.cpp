/*
 * Checks the marker text that names a stimulus whose size or colour departs from the standard of
 * the instrument type. The fixture fills the shared language texts with three colour words before
 * each test and empties them afterwards. The table test expects no dialog at all, while the second
 * test permits a warning and then checks the marker and the message.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/StringClass.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace {

using S = String_class;

class StimulusMarkerTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageTexts({{32882, "blue"}, {32895, "white"}, {500, "other"}}); }
    void TearDown() override { SetLanguageTexts({}); }
};

TEST_F(StimulusMarkerTest, NamesWhatDiffersFromTheStandard)
{
    struct Case {
        int type, size, kind;
        const char* marker;
    };
    // Size 0 counts as not set, so type 0 with size 0 and kind 2 yields the colour alone, while
    // size 5 with kind 7 joins both in "<5FDF> ".
    const Case cases[] = {
        {0, 10, 15, "<Zideva> "},  // HFA: size 3, white
        {0, 13, 15, "<Flicker> "}, {0, 5, 7, "<5FDF> "}, {0, 0, 15, ""},        {0, 3, 15, ""},
        {0, 0, 2, "<blue> "},      {0, -1, 15, "<-1> "},  // the size is a signed byte
        {0, 3, 16, "<other> "},    {11, 3, 2, ""},        // Peristat: blue is its standard
        {11, 3, 15, "<white> "},   {41, 3, 2, ""},       {40, 3, 2, "<blue> "}, {12, 10, 7, "<ZidevaFDF> "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S::NonStandardStimulusMarker(c.type, static_cast<int8_t>(c.size), c.kind), c.marker)
            << c.type << "/" << c.size << "/" << c.kind;
    }
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(StimulusMarkerTest, UndefinedInstrumentWarnsOnlyWhenTheSizeIsSet)
{
    // Permission has to be given before the call with size 3, which raises the warning.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    EXPECT_EQ(S::NonStandardStimulusMarker(4, 0, 15), "");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // The standard size of an undefined type is 0, so any size set differs.
    EXPECT_EQ(S::NonStandardStimulusMarker(4, 3, 15), "<3> ");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text,
              "Error: Standard stimulus size\n\n undefined instrument type");
}

}  // namespace
