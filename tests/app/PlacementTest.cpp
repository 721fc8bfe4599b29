// The command line's window placement refuses a value that is not a whole number from 0 to
// 32767, and says so: one line on the error output naming the switch and its value, nothing for
// a value it takes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/Placement.h"

TEST(Placement, AValueThatIsNoWholeNumberInRangeIsRefusedByALineNamingIt)
{
    const struct {
        const char* line;
        std::optional<QRect> rect;
        const char* refused;  // the switch and value the line names; null: no line
    } cases[] = {
        {"T /X:5abc /Y:0 /DX:300 /DY:300", std::nullopt, "/X:5abc"},
        {"T /X:5 /Y:0 /DX:300x /DY:300", std::nullopt, "/DX:300x"},
        {"T /X:0 /Y:7.5 /DX:300 /DY:300", std::nullopt, "/Y:7.5"},
        {"T /X:65536 /Y:0 /DX:300 /DY:300", std::nullopt, "/X:65536"},
        {"T /X:0 /Y:0 /DX:300 /DY:32768", std::nullopt, "/DY:32768"},
        {"T /X:-5 /Y:10 /DX:300 /DY:300", std::nullopt, "/X:-5"},
        {"T /X: /Y:10 /DX:300 /DY:300", std::nullopt, "/X:"},
        // Taken: digits alone, a plus sign, blanks around a quoted value; a missing switch
        // places nothing but is no fault.
        {"T /X:5 /Y:+6 /DX:\" 300 \" /DY:32767", QRect(5, 6, 300, 734), nullptr},
        {"T /X:5 /Y:6 /DX:300", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const std::optional<QRect> rect = KommandozeilenPlatzierung(String_class(c.line), 1024, 740);
        const std::string fehler = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rect, c.rect) << c.line;
        if (!c.refused) {
            EXPECT_EQ(fehler, "") << c.line;
            continue;
        }
        EXPECT_EQ(fehler, "Torvale: command line: " + std::string(c.refused) +
                              " is not a whole number from 0 to 32767: the window is not placed by "
                              "the command line\n")
            << c.line;
    }
}
