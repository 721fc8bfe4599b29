// The trend regression and the point statistics against figures computed independently with
// numpy (reference/statistics.py wrote reference/statistics.txt from the same numbers).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "visualfield/Calculation.h"
#include "visualfield/Statistics.h"

namespace {

// Reads piece by piece with getline, so empty text gives no parts, an empty piece between two
// separators is kept, and a separator at the very end adds nothing: "1,2;3,4;" split at ';' gives
// "1,2" and "3,4".
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

// A file that can't be opened yields a stream in a failed state rather than an exception, so both
// tests assert good() before reading.
std::ifstream Reference()
{
    return std::ifstream(std::filesystem::path(VELMORIN_DRAWING_TESTS) / "reference" / "statistics.txt");
}

}  // namespace

TEST(RegressionReference, FitsMatchNumpy)
{
    std::ifstream in = Reference();
    ASSERT_TRUE(in.good());
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name, data;
        double a, b, r, s, seB;
        fields >> kind >> name;
        // The file mixes line kinds; each test takes its own and skips the rest.
        if (kind != "fit")
            continue;
        // The data must contain no blanks, since >> stops at the first one: "1,2;3,4" arrives
        // whole as two x,y pairs.
        fields >> a >> b >> r >> s >> seB >> data;
        Regression_klasse reg;
        RegressionLoeschen(reg);
        for (const std::string& pair : Split(data, ';')) {
            const auto xy = Split(pair, ',');
            RegressionPunktHinzufuegen(reg, std::stof(xy[0]), std::stof(xy[1]));
        }
        // Fatal on failure, because the comparisons below need a completed fit.
        ASSERT_EQ(RegressionBerechnen(reg), 0) << name;
        EXPECT_NEAR(reg.AchsenabschnittY, a, 1e-5) << name;
        EXPECT_NEAR(reg.SteigungY, b, 1e-5) << name;
        EXPECT_NEAR(reg.Korrelation, r, 1e-5) << name;  // fewer than eight pairs: the plain r
        EXPECT_NEAR(reg.Standardfehler, s, 1e-5) << name;
        EXPECT_NEAR(reg.FehlerSteigung, seB, 1e-5) << name;
        ++checked;
    }
    // Without this, a file with no "fit" lines would pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(RegressionReference, MeanAndSpreadMatchNumpy)
{
    std::ifstream in = Reference();
    ASSERT_TRUE(in.good());
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name, data;
        double mean, sd;
        fields >> kind >> name;
        if (kind != "mean")
            continue;
        fields >> mean >> sd >> data;
        std::vector<GFBerechnungsPunkt> points;
        for (const std::string& v : Split(data, ';')) {
            GFBerechnungsPunkt p{};
            // The other members stay zero from the braces; only the value varies.
            p.Wert = std::stof(v);
            points.push_back(p);
        }
        GFBerechnungsPunkt code{};
        code.Wert = 105.0f;  // a code: left out
        points.push_back(code);
        float m = 0, spread = 0, weight = 0;
        int16_t used = 0;
        MittelwertStreuungBerechnen(points.data(), int16_t(points.size()), m, spread, used, weight);
        // Five reference values plus the appended code make six points, of which five must count.
        EXPECT_EQ(used, int16_t(points.size() - 1)) << name;
        EXPECT_NEAR(m, mean, 1e-4) << name;
        EXPECT_NEAR(spread, sd, 1e-4) << name;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
