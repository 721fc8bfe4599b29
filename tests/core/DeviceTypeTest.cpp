/*
 * Checks how device codes turn into a key word, a display name and a receiver module file name,
 * and how a text is searched for a display name to get the code back. The fixture fills the shared
 * language table with one text, 32812, before each test and empties it afterwards, so no test
 * inherits another's texts. Codes without a display name of their own show that text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/StringClass.h"
#include "ui/LanguageTexts.h"

namespace {

using S = String_class;

class DeviceTypeTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageTexts({{32812, "Unknown perimeter"}}); }
    void TearDown() override { SetLanguageTexts({}); }
};

TEST_F(DeviceTypeTest, KeyWords)
{
    const std::pair<int, const char*> cases[] = {
        {0, "HFA1"},
        {1, "Octopus"},
        {2, "Octo123"},
        {4, "NoDevice"},
        {5, "AnyDevice"},
        {6, "EqualDevice"},
        {9, "Octo500"},
        {18, "Octo311"},
        {30, "HEP"},
        {37, "KOWA"},
        {41, "PTS920"},
        {45, "Rodenst2"},
        {46, "DefinitionOverrun"},
        {3, "UnknownDevice"},
        {10, "UnknownDevice"},
        {14, "UnknownDevice"},
        {34, "UnknownDevice"},
        {42, "UnknownDevice"},
        {-1, "UnknownDevice"},
        {47, "UnknownDevice"},
    };
    for (const auto& [code, key] : cases) {
        // The string starts out filled, so a key that was appended instead of replacing the
        // content would fail.
        S s("previous");
        EXPECT_EQ(s.SetDeviceKey(code), key) << code;
    }
}

TEST_F(DeviceTypeTest, DisplayNames)
{
    for (int code : {39, 40, 41})
        EXPECT_EQ(S::DeviceDisplayName(code), "Optopol PTS 920/925/2000");
    EXPECT_EQ(S::DeviceDisplayName(1), "Octopus 500EZ");
    EXPECT_EQ(S::DeviceDisplayName(14), "Perimeter (PDIF Format)");
    EXPECT_EQ(S::DeviceDisplayName(45), "Rodenst.Perimat2/Peristat2");
    for (int code : {3, 4, 9, 18, 37, 46, -1, 47, 1000})
        EXPECT_EQ(S::DeviceDisplayName(code), "Unknown perimeter") << code;

    SetLanguageTexts({});
    EXPECT_EQ(S::DeviceDisplayName(9), "");  // the bundle lacks the text
    EXPECT_EQ(S("any").DeviceDisplayName(0), "HFA1 (6xx)");
}

TEST_F(DeviceTypeTest, TypeFromText)
{
    // Names are found anywhere inside the text, but only in their exact case: "octopus 101" gives
    // 4, the same result as an empty text.
    const std::pair<const char*, int> cases[] = {
        {"Optopol PTS 920/925/2000", 39},
        {"Perimeter (DICOM-OPV Format)", 34},
        {"HFA1 (6xx)", 0},
        {"", 4},
        {"octopus 101", 4},
        {"HFA1 (6xx) and Octopus 101", 12},  // the code tried later wins
        {"Port 2: Octopus 900 (COM2)", 20},
        {"Unknown perimeter", 4},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(S(text).DeviceTypeFromText(), code) << text;

    // Every code with a name of its own is found back from that name (40 and 41 share 39's).
    for (int code = 0; code <= 46; ++code) {
        // Codes that show the shared text are skipped, since it leads back to 4: code 9, for
        // example, would return as 4.
        const S name = S::DeviceDisplayName(code);
        if (name == "Unknown perimeter")
            continue;
        EXPECT_EQ(name.DeviceTypeFromText(), code == 40 || code == 41 ? 39 : code) << name;
    }
}

TEST_F(DeviceTypeTest, ReceiverModules)
{
    EXPECT_EQ(S::ReceiverModuleFileName(0), "Brisault.so");
    for (int code : {2, 17, 42})
        EXPECT_EQ(S::ReceiverModuleFileName(code), "Kalvenor.so");
    for (int code : {14, 34})
        EXPECT_EQ(S::ReceiverModuleFileName(code), "Semtiva.so");
    for (int code : {1, 4, 13, 20, 46, -1, 99})
        EXPECT_EQ(S::ReceiverModuleFileName(code), "DLL not identified") << code;
}

}  // namespace
