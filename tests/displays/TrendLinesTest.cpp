// The trend's lines against figures computed independently (reference/trend.py wrote
// reference/trend.txt from the same numbers with its own fit and its own Student t quantiles).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "displays/trend/TrendLines.h"

namespace {

// Splits the text at semicolons and reads each piece as a float: "61.5;62;63.25" gives three
// values, an empty text gives none. std::stof throws on a piece that is no number, also on an
// empty one between two semicolons, so a damaged series fails the test instead of coming out
// shorter.
std::vector<float> Werte(const std::string& text)
{
    std::vector<float> werte;
    std::stringstream in(text);
    for (std::string teil; std::getline(in, teil, ';');)
        werte.push_back(std::stof(teil));
    return werte;
}

std::ifstream Referenz()
{
    // parent_path() drops the last part of the macro's path, so the reference folder is looked up
    // beside the folder the macro names.
    return std::ifstream(std::filesystem::path(VELMORIN_DISPLAYS_GOLDEN).parent_path() / "reference" /
                         "trend.txt");
}

}  // namespace

TEST(TrendLines, PointLinesMatchTheReference)
{
    std::ifstream in = Referenz();
    ASSERT_TRUE(in.good());
    int geprueft = 0;
    for (std::string zeile; std::getline(in, zeile);) {
        std::istringstream f(zeile);
        std::string art, name, alter, werte;
        f >> art >> name;
        // Both tests read the same file, and the first word of a line decides which of them uses
        // it.
        if (art != "point")
            continue;
        int typ = 0, linie = 0, streuung = 0;
        double start = 0, ende = 0, sig = 0, punktSig = 0, marke = 0;
        // The order must be that of the columns in the file. Each series is read as one word, so
        // it may hold no blanks.
        f >> typ >> linie >> streuung >> start >> ende >> sig >> punktSig >> marke >> alter >> werte;
        SCOPED_TRACE(name);
        const TrendLinie l = PunktTrend(Werte(alter), Werte(werte), typ);
        EXPECT_EQ(l.linie, linie != 0);
        EXPECT_EQ(l.ohneStreuung, streuung != 0);
        EXPECT_NEAR(l.start, start, 1e-5);
        EXPECT_NEAR(l.ende, ende, 1e-5);
        // Start and end are compared for every point line, the significances and the mark only
        // where the reference has a line.
        if (linie) {
            EXPECT_FLOAT_EQ(l.signifikanz, static_cast<float>(sig));
            EXPECT_FLOAT_EQ(l.punktSignifikanz, static_cast<float>(punktSig));
            EXPECT_FLOAT_EQ(l.marke, static_cast<float>(marke));
        }
        ++geprueft;
    }
    EXPECT_GT(geprueft, 0);
}

TEST(TrendLines, IndexLinesAndLearningEffectMatchTheReference)
{
    std::ifstream in = Referenz();
    ASSERT_TRUE(in.good());
    int geprueft = 0;
    for (std::string zeile; std::getline(in, zeile);) {
        std::istringstream f(zeile);
        std::string art, name, alter, werte;
        f >> art >> name;
        SCOPED_TRACE(name);
        if (art == "index") {
            int linie = 0;
            double start = 0, ende = 0, r = 0, r2 = 0, sig = 0;
            f >> linie >> start >> ende >> r >> r2 >> sig >> alter >> werte;
            const TrendLinie l = IndexTrend(Werte(alter), Werte(werte));
            EXPECT_EQ(l.linie, linie != 0);
            if (linie) {
                EXPECT_NEAR(l.start, start, 1e-5);
                EXPECT_NEAR(l.ende, ende, 1e-5);
                EXPECT_NEAR(l.r, r, 1e-5);
                EXPECT_NEAR(l.r2, r2, 1e-5);
                EXPECT_FLOAT_EQ(l.signifikanz, static_cast<float>(sig));
            }
            ++geprueft;
        } else if (art == "learn") {
            int l1 = 0, l2 = 0;
            f >> l1 >> l2 >> alter >> werte;
            const std::vector<float> a = Werte(alter), md = Werte(werte);
            const TrendLinie l = IndexTrend(a, md);
            // The fit's l.a and l.b are used below, so a series without a line has to stop here.
            ASSERT_TRUE(l.linie);
            // Hands over the first two values and the fitted line's values at the same two ages.
            // With l.a = 40, l.b = -0.2 and ages 50 and 55 the line gives 30 and 29. Both series
            // need at least two entries.
            const auto flags = LernEffekt(md[0], md[1], l.a + l.b * a[0], l.a + l.b * a[1]);
            EXPECT_EQ(flags.first, l1);
            EXPECT_EQ(flags.second, l2);
            ++geprueft;
        }
    }
    EXPECT_GT(geprueft, 0);
}
