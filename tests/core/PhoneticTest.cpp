#include <gtest/gtest.h>

#include "core/StringClass.h"

namespace {

using S = String_class;

TEST(PhoneticTest, Keys)
{
    const std::pair<const char*, const char*> cases[] = {
        {"M\xFCller", "MUELER"},
        {"Mueller", "MUELER"},
        {"Meyer", "MEIR"},
        {"Maier", "MEIR"},
        {"Meier", "MEIR"},
        {"Schmidt", "SCHMIT"},
        {"Schmitt", "SCHMIT"},
        {"Meierhofer", "MEIROFER"},
        {"Gro\xDF", "KROS"},  // 'ß' spelled out, G to K, runs collapsed
        {"\xC4"
         "b\xE4",
         "AEP"},  // only the first 'Ä' is spelled out
        {"Kathy", "CATI"},
        {"Hugh", "HUK"},  // GH -> KH -> K
        {"O'Neil-Smith, Jr.", "ONEILSMITJR"},
        {"---", ""},
        {"", ""},
    };
    for (const auto& [name, key] : cases) {
        S s(name);
        EXPECT_EQ(s.PhoneticKey(), key) << name;
    }
}

TEST(PhoneticTest, NamesMatch)
{
    struct Case {
        const char* a;
        const char* b;
        int match;
    };
    const Case cases[] = {
        {"m\xFCller", "M\xDCLLER", 1},
        {"Meyer", "Maier", 1},
        {"Meier", "Meierhofer", 1},  // the shorter key begins the longer
        {"Meier", "M\xFCller", 0},
        {"Stra\xDF"
         "e",
         "STRASSE", 1},
        {"", "", 1},
        {"---", "...", 1},
        // A name whose key is empty tells nothing about the person: no match with a real name.
        {"", "M\xFCller", 0},
        {"---", "Meier", 0},
        {"Meier", "", 0},
    };
    for (const Case& c : cases) {
        const S a(c.a);
        EXPECT_EQ(a.NamesMatch(c.b), c.match) << c.a << " / " << c.b;
        EXPECT_EQ(S(c.b).NamesMatch(a), c.match) << c.b << " / " << c.a;
        EXPECT_EQ(a, c.a);  // neither name is changed
    }
}

TEST(PhoneticTest, CommonPrefixLength)
{
    S s("ABC");
    EXPECT_EQ(s.CommonPrefixLength("ABD", 1), 2);
    s = "abc";
    EXPECT_EQ(s.CommonPrefixLength("ABC", 1), 0);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.CommonPrefixLength("ABC", 0), 3);
    EXPECT_EQ(s, "ABC");  // left upper-cased
    s = "AB";
    EXPECT_EQ(s.CommonPrefixLength("ABC", 1), 2);
    s = "";
    EXPECT_EQ(s.CommonPrefixLength("", 0), 0);
    s = "stra\xDF"
        "e";
    EXPECT_EQ(s.CommonPrefixLength("STRASSE", 0), 7);
    EXPECT_EQ(s, "STRASSE");
}

}  // namespace
