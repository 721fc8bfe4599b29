#pragma once
// The straight lines of a trend: one test point's values over the patient's age at each exam
// (with the age projection of object type 19), one global index over the same ages, and the
// learning-effect rule on the mean deviation of the first two exams.
//
// Point lines take only measured values (100 dB or less); a code (no value, no normal value)
// is left out, and fewer than two values left give no line.
#include <cstdint>
#include <utility>
#include <vector>

struct TrendLinie {
    bool linie = false;         // a line could be fitted
    bool ohneStreuung = false;  // two or more values, all at one age
    double a = 0.0, b = 0.0;    // y = a + b x
    double start = 105.0;       // the plot entry's start and end value (105: no line)
    double ende = 105.0;
    float signifikanz = 0.0f;       // the line's signed significance
    float punktSignifikanz = 0.0f;  // the plot entry's: 0 for a change below 0.5
    float marke = 0.0f;             // 80 for a line significant at 90 % or more
    double r = 0.0, r2 = 0.0;
};

// The line of one point over the exams (ages and values in the trend's walk order; the first
// and the last exam give start and end). Type 19 turns start and end into the projection to the
// age of 100.
TrendLinie PunktTrend(const std::vector<float>& alter, const std::vector<float>& werte, int typ);
// The line of one index; every value enters.
TrendLinie IndexTrend(const std::vector<float>& alter, const std::vector<float>& werte);
// The learning-effect flags of the first and the second exam from their MD and the MD line's
// values at their ages.
std::pair<int, int> LernEffekt(float md1, float md2, double linie1, double linie2);
