// Filling the calculation record from the exam data object, and the operations on its points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Table.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/CalculationFixture.h"
#include "visualfield/CalculationFill.h"

namespace {

using rechentest::Exam;
using rechentest::ExamArt;
using rechentest::Fest;
using rechentest::TestPunkt;

// A point well away from the blind spot and the centre.
constexpr double kX = -9.0;
constexpr double kY = 9.0;

// Header fill, then the deviation fill (option off).
void Abweichungen(GFDaten_klasse& daten, GFBerechnung_klasse& rec, int option = 0)
{
    // The header fill comes first because it sets the valid flag to 1, the error code to 0 and the
    // point count that the point fill then works with. The tests below rely on these starting
    // values when they check what a stopped fill leaves behind.
    fill_calculation_header(daten, rec);
    fill_points_kind2(daten, rec, option);
}

// --- Header fill -----------------------------------------------------------------------------

TEST(HeaderFill, CopiesTheExamPartsAndSetsTheFlags)
{
    // Each point is given as x, y, first phase, second phase and normal value. 105 in a phase
    // means that it was not measured.
    auto daten = Exam({{3, 3, 28, 105, 30.0f}, {-3, 3, 27, 105, 30.0f}}, {.auge = 1, .instrumentType = 13});
    daten->PatientTeil()->patientName = "Testfall, Anna";
    daten->ParameterTeil()->stimulusSize = 5;
    daten->ErgebnisTeil()->falsePositives.Anzahl = 1;
    daten->ErgebnisTeil()->falsePositives.Gesamt = 8;
    daten->KurveUntergrenze()[20] = -6.5f;
    daten->KurveObergrenze()[0] = 2.5f;
    *daten->Status() = 77;

    GFBerechnung_klasse rec;
    fill_calculation_header(*daten, rec);

    EXPECT_EQ(*rec.BerechnetFlag(), 1);
    EXPECT_EQ(*rec.GueltigFlag(), 1);
    EXPECT_EQ(*rec.Fehlercode(), 0);
    EXPECT_EQ(*rec.PunktAnzahl(), 2);
    EXPECT_EQ(*rec.DatenArt(), 0);
    EXPECT_EQ(*rec.Untersuchungsstatus(), 77);
    const GFKopfdaten_klasse& kopf = *rec.Untersuchung();
    EXPECT_EQ(kopf.Auge, 1);
    EXPECT_EQ(kopf.Kennung.instrumentType, 13);
    EXPECT_EQ(kopf.Patient.patientName, "Testfall, Anna");
    EXPECT_EQ(kopf.Parameter.stimulusSize, 5);
    EXPECT_EQ(kopf.Parameter.NormwerteVorhanden, 1);
    EXPECT_EQ(kopf.KurveUntergrenze[20], -6.5f);
    EXPECT_EQ(kopf.KurveObergrenze[0], 2.5f);
    // Only entry 0 of the upper curve was changed above, so its neighbour still has to carry -9.9.
    // A copy that spread one value over the whole curve would fail here.
    EXPECT_EQ(kopf.KurveObergrenze[1], -9.9f);
    // 1 of 8 is 12.5 per cent, which the text gives rounded up to a whole number. The fixation
    // losses got no counts in this test, and their text is a dash.
    EXPECT_EQ(kopf.Ergebnis.falsePositives.ProzentText, "13%");
    EXPECT_EQ(kopf.Ergebnis.fixationLosses.ProzentText, "-");
}

TEST(HeaderFill, ClearsTextsThatSayNothing)
{
    struct Fall {
        const char *sphere, *cylinder, *axis, *pupil;
        const char *sphereNach, *cylinderNach, *axisNach, *pupilNach;
    };
    // The result depends on the spelling, not on the number: a sphere of 0 or 0.00 is cleared but
    // 0.0 stays, and a pupil of 0.0 is cleared only with its leading blank. An axis of 0 is
    // cleared when the cylinder says nothing; beside a cylinder of -0.50 it is a real direction
    // and stays.
    const Fall faelle[] = {
        {"0.00", "0", "0", " 0.0", "", "", "", ""},
        {"0", "0.00", "0", "0.0", "", "", "", "0.0"},
        {"+1.25", "-0.50", "0", " 3.5", "+1.25", "-0.50", "0", " 3.5"},
        {"0.0", "", "90", " 0.0", "0.0", "", "90", ""},
        {"", "", "0", "", "", "", "", ""},
    };
    for (const Fall& f : faelle) {
        auto daten = Exam({});
        daten->TextTeil()->visualAcuity = "0";
        daten->TextTeil()->sphere = f.sphere;
        daten->TextTeil()->cylinder = f.cylinder;
        daten->TextTeil()->axis = f.axis;
        daten->TextTeil()->pupil = f.pupil;
        GFBerechnung_klasse rec;
        fill_calculation_header(*daten, rec);
        const GFTextTeil_klasse& t = rec.Untersuchung()->Texte;
        EXPECT_EQ(t.sphere, f.sphereNach) << f.sphere;
        EXPECT_EQ(t.cylinder, f.cylinderNach) << f.cylinder;
        EXPECT_EQ(t.axis, f.axisNach) << f.cylinder << " " << f.axis;
        EXPECT_EQ(t.pupil, f.pupilNach) << "'" << f.pupil << "'";
        // The visual acuity has to survive the clearing in each row, although its text 0 is one
        // that the sphere and the cylinder lose.
        EXPECT_EQ(t.visualAcuity, "0");
    }
}

// --- Point counts and the 90-degree limit -----------------------------------------------------

TEST(PointFills, AnExamWithoutPointsIsReported)
{
    auto daten = Exam({});
    struct Fall {
        const char* name;
        void (*fuellen)(GFDaten_klasse&, GFBerechnung_klasse&);
        int fehlercode;
    };
    // One pointer type drives all five fills although their signatures differ. A lambda without
    // captures converts to a plain function pointer, so the lambdas can fix the option at 0 or
    // drop the exam, which the kind6 fill does not take. The error code for an empty exam is 4 for
    // the first three fills and 5 for the other two.
    const Fall faelle[] = {
        {"kind1", fill_points_kind1, 4},
        {"kind2", [](GFDaten_klasse& d, GFBerechnung_klasse& r) { fill_points_kind2(d, r, 0); }, 4},
        {"kind2_plain", fill_points_kind2_plain, 4},
        {"kind5", fill_points_kind5, 5},
        {"kind6", [](GFDaten_klasse&, GFBerechnung_klasse& r) { fill_points_kind6(r); }, 5},
    };
    for (const Fall& f : faelle) {
        // The record is new in each round, so an error code left by one fill cannot satisfy the
        // expectation for the next one.
        GFBerechnung_klasse rec;
        fill_calculation_header(*daten, rec);
        f.fuellen(*daten, rec);
        EXPECT_EQ(*rec.GueltigFlag(), 0) << f.name;
        EXPECT_EQ(*rec.Fehlercode(), f.fehlercode) << f.name;
    }
}

TEST(PointFills, APointAt90DegreesIsAcceptedAndOneBeyondStopsTheFill)
{
    for (double aussen : {90.0, 90.5}) {
        // The outer point stands between two ordinary ones, so there is a point before the stop
        // and one after it.
        auto daten = Exam({{3, 3, 28, 105, 30.0f}, {0, aussen, 28, 105, 30.0f}, {-3, 3, 27, 105, 30.0f}});
        struct Fall {
            const char* name;
            void (*fuellen)(GFDaten_klasse&, GFBerechnung_klasse&);
        };
        const Fall faelle[] = {
            {"kind1", fill_points_kind1},
            {"kind2", [](GFDaten_klasse& d, GFBerechnung_klasse& r) { fill_points_kind2(d, r, 0); }},
            {"kind2_plain", fill_points_kind2_plain},
            {"kind5", fill_points_kind5},
            {"kind6",
             [](GFDaten_klasse& d, GFBerechnung_klasse& r) {
                 // The kind6 fill gets no exam and can only take the positions from the record.
                 // They are copied here by hand; without them point 1 would not lie at the limit
                 // and the case would test nothing.
                 for (int16_t i = 0; i < 3; ++i) {
                     r.Punkt(i)->X = d.PunktLage(i)->x;
                     r.Punkt(i)->Y = d.PunktLage(i)->y;
                 }
                 fill_points_kind6(r);
             }},
        };
        for (const Fall& f : faelle) {
            GFBerechnung_klasse rec;
            fill_calculation_header(*daten, rec);
            f.fuellen(*daten, rec);
            const bool drin = aussen == 90.0;
            // The limit itself belongs to the accepted range. Beyond it the fill clears the valid
            // flag and sets the error code 5 but leaves the point count at 3, so the count alone
            // does not say how many points were filled.
            EXPECT_EQ(*rec.GueltigFlag(), drin ? 1 : 0) << f.name << " " << aussen;
            EXPECT_EQ(*rec.Fehlercode(), drin ? 0 : 5) << f.name << " " << aussen;
            EXPECT_EQ(*rec.PunktAnzahl(), 3) << f.name;
            if (!drin) {  // the stopped fill leaves the later points
                EXPECT_EQ(rec.Punkt(2)->Wert, 105.0f) << f.name;
            }
        }
    }
}

// --- Measured values --------------------------------------------------------------------------

TEST(RawFill, MeanOfThePhasesAndAbsoluteDefects)
{
    // HFA: limit 0. Octopus (type 1): limit 0. M700 (type 19): limit -3.
    auto daten = Exam({{kX, kY, 25, 28, 30.0f},
                       {kX, -kY, 0, 105, 30.0f},
                       {-kX, kY, 0, 4, 30.0f},
                       {-kX, -kY, 107, 20, 30.0f},
                       {3, -9, 30, 111, 30.0f}});
    GFBerechnung_klasse rec;
    fill_calculation_header(*daten, rec);
    fill_points_kind1(*daten, rec);

    EXPECT_EQ(*rec.DatenArt(), 1);
    EXPECT_EQ(*rec.GueltigFlag(), 1);
    EXPECT_EQ(*rec.Fehlercode(), 0);
    // Both phases are measured, so the value is their mean: (25 + 28) / 2 = 26.5.
    EXPECT_EQ(rec.Punkt(0)->Wert, 26.5f);
    EXPECT_EQ(rec.Punkt(0)->Gemessen, 1);
    EXPECT_EQ(rec.Punkt(0)->Absolutdefekt, 0);
    // The measured 0 reaches the limit 0 and is stored as -2. The second phase is missing, so -2
    // is also the mean and the point is an absolute defect.
    EXPECT_EQ(rec.Punkt(1)->Wert, -2.0f);
    EXPECT_EQ(rec.Punkt(1)->Messwerte[0], -2.0f);
    EXPECT_EQ(rec.Punkt(1)->Absolutdefekt, 1);
    EXPECT_EQ(rec.Punkt(2)->Wert, 1.0f);  // (-2 + 4) / 2
    // One phase at the limit is not enough for an absolute defect: the second phase saw the
    // stimulus at 4, and the mean 1 lies above the limit.
    EXPECT_EQ(rec.Punkt(2)->Absolutdefekt, 0);
    EXPECT_EQ(rec.Punkt(3)->Wert, 107.0f);  // the received code
    // A code in the first phase makes the whole point unmeasured, even though the second phase
    // holds the ordinary value 20.
    EXPECT_EQ(rec.Punkt(3)->Gemessen, 0);
    EXPECT_EQ(rec.Punkt(4)->Wert, 30.0f);  // a code phase does not count
    // The code is left out of the mean but stays readable in its phase entry.
    EXPECT_EQ(rec.Punkt(4)->Messwerte[1], 111.0f);
}

// --- Deviations -------------------------------------------------------------------------------

TEST(DeviationFill, MeasuredPointBecomesItsDeviation)
{
    auto daten = Exam({{kX, kY, 25, 27, 30.0f}});
    GFBerechnung_klasse rec;
    Abweichungen(*daten, rec);

    const GFBerechnungsPunkt& p = *rec.Punkt(0);
    EXPECT_EQ(*rec.DatenArt(), 2);
    EXPECT_EQ(*rec.Fehlercode(), 0);
    // The normal value is subtracted from the mean and from each measured phase: 26 - 30 = -4, 25
    // - 30 = -5 and 27 - 30 = -3. The third phase was not measured and stays 105, and Messmittel
    // keeps the mean from before the subtraction.
    EXPECT_EQ(p.Wert, -4.0f);
    EXPECT_EQ(p.Messwerte[0], -5.0f);
    EXPECT_EQ(p.Messwerte[1], -3.0f);
    EXPECT_EQ(p.Messwerte[2], 105.0f);
    EXPECT_EQ(p.Messmittel, 26.0f);
    EXPECT_EQ(p.Normwert, 30.0f);
    // The weight is exp(-4 / 6) - 1 = 0.5134 - 1 = -0.4866.
    EXPECT_NEAR(p.Gewicht, -0.4866f, 5e-5);
    EXPECT_EQ(p.Gemessen, 1);
    EXPECT_EQ(p.Absolutdefekt, 0);
}

TEST(DeviationFill, AbsoluteDefectsTakeTheInstrumentsDefectValue)
{
    struct Fall {
        int typ;
        int16_t v1, v2;
        float defektwert;
    };
    // HFA: limit 0, stored -2. Octopus: limit 0, stored 0. Oculus: -2 / -2. M700: -3 / -3.
    const Fall faelle[] = {
        {0, 0, 0, -2.0f}, {0, -1, 0, -2.0f}, {1, 0, 0, 0.0f}, {15, -2, -5, -2.0f}, {19, -3, -3, -3.0f}};
    for (const Fall& f : faelle) {
        auto daten = Exam({{kX, kY, f.v1, f.v2, 30.0f}}, {.instrumentType = f.typ});
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);
        const GFBerechnungsPunkt& p = *rec.Punkt(0);
        EXPECT_EQ(p.Absolutdefekt, 1) << f.typ;
        EXPECT_EQ(p.Messmittel, -2.0f) << f.typ;
        // The deviation of an absolute defect starts from the instrument's defect value and not
        // from the measured mean. For type 19 this gives -3 - 30 = -33, for type 1 it gives 0 - 30
        // = -30, while Messmittel is -2 in both cases.
        EXPECT_EQ(p.Wert, f.defektwert - 30.0f) << f.typ;
        // Both phases were -2.0 before the normal value was subtracted from them.
        EXPECT_EQ(p.Messwerte[0], -32.0f) << f.typ;
        EXPECT_EQ(p.Messwerte[1], -32.0f) << f.typ;
        // The weight is set by the absolute defect, not by the depth. For type 1 the deviation is
        // exactly -30, which would otherwise give exp(-5) - 1 = -0.9933.
        EXPECT_EQ(p.Gewicht, -1.0f) << f.typ;
    }
}

TEST(DeviationFill, MissingNormalValue)
{
    // Outside the blind spot: 104 without an absolute defect, normal 28 with one. In the blind
    // spot (right eye, 15 degrees) an absolute defect without a normal value stays 104.
    auto daten = Exam(
        {{kX, kY, 25, 27, 105.0f}, {kX, -kY, 0, 0, 105.0f}, {15, -2, 0, 0, 105.0f}, {kX, 3, 25, 105, 0.5f}});
    GFBerechnung_klasse rec;
    Abweichungen(*daten, rec);

    const GFBerechnungsPunkt& ohne = *rec.Punkt(0);
    // 104 marks a point that was measured but has no normal value to compare with, whereas 105
    // means no value at all. Both lie above 100, so the global indices leave them out.
    EXPECT_EQ(ohne.Wert, 104.0f);
    EXPECT_EQ(ohne.Messwerte[0], 104.0f);
    EXPECT_EQ(ohne.Messwerte[1], 104.0f);
    // Without a normal value even the unmeasured third phase becomes 104; with one it stays 105,
    // as the first deviation test shows.
    EXPECT_EQ(ohne.Messwerte[2], 104.0f);
    EXPECT_EQ(ohne.Gewicht, 1.0f);  // a value above 100 leaves the weight

    const GFBerechnungsPunkt& defekt = *rec.Punkt(1);
    EXPECT_EQ(defekt.Normwert, 28.0f);
    // The result is -30, a depth that keeps its exp weight in an ordinary point. The weight -1
    // expected next comes from the absolute defect.
    EXPECT_EQ(defekt.Wert, -2.0f - 28.0f);
    EXPECT_EQ(defekt.Gewicht, -1.0f);

    const GFBerechnungsPunkt& blind = *rec.Punkt(2);
    // This point has the same phases and the same missing normal value as point 1. Only its
    // position differs, and that alone keeps the substitute 28 away.
    EXPECT_EQ(blind.ImBlindfleck, 1);
    EXPECT_EQ(blind.Normwert, 105.0f);
    EXPECT_EQ(blind.Wert, 104.0f);

    EXPECT_EQ(rec.Punkt(3)->Wert, 104.0f);  // a normal value below 1 is no normal value
}

TEST(DeviationFill, ANormalValueNoExamHoldsIsNoValue)
{
    // Damaged files deliver anything in the float fields; such a value never reaches an integer.
    const float faelle[] = {std::nanf(""), INFINITY, -INFINITY, -6.49e32f, 6.49e32f, 1001.0f, -3.0e9f};
    // NaN makes every ordered comparison false, so a check that only rejects values below one
    // bound or above another lets it through. Converting a float to an integer type that cannot
    // hold it is undefined behaviour in C++, so the range has to be checked before any conversion.
    for (float normwert : faelle) {
        auto daten = Exam({{kX, kY, 25, 27, normwert}, {kX, -kY, 0, 0, normwert}});
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);
        const GFBerechnungsPunkt& p = *rec.Punkt(0);
        // The impossible value is replaced by 105 in the record itself. A value that is merely too
        // small is treated differently: the centre test below expects 0.5 to stay in Normwert.
        EXPECT_EQ(p.Normwert, 105.0f) << normwert;
        EXPECT_EQ(p.Wert, 104.0f) << normwert;
        EXPECT_EQ(p.Messwerte[0], 104.0f) << normwert;
        // An absolute defect without a normal value takes the defect normal value.
        EXPECT_EQ(rec.Punkt(1)->Normwert, 28.0f) << normwert;
    }
}

TEST(DeviationFill, FirstPhaseMissing)
{
    struct Fall {
        int typ;
        int variante;
        int vorhanden;
        float wert;
        int fehlercode;
    };
    const Fall faelle[] = {
        {0, 0, 1, -5.0f, 0},   // HFA: the second value minus the normal value
        {15, 0, 1, 20.0f, 0},  // Oculus family: the value as measured
        {0, 0, 0, 20.0f, 0},   // no normal values: no subtraction (and no measured point stops it)
        {33, 6, 0, 20.0f, 1},  // HFA3 with delivered normal values that are missing: stops
    };
    for (const Fall& f : faelle) {
        auto daten =
            Exam({{kX, kY, 111, 20, 25.0f}, {-kX, kY, 111, 22, 25.0f}},
                 {.instrumentType = f.typ, .strategyVariant = f.variante, .normwerteVorhanden = f.vorhanden});
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);
        const GFBerechnungsPunkt& p = *rec.Punkt(0);
        // The second phase moves into the empty first entry and leaves 105 behind. This entry
        // keeps the measured 20 in each case, also where the point's value becomes 20 - 25 = -5.
        EXPECT_EQ(p.Messwerte[0], 20.0f) << f.typ;
        EXPECT_EQ(p.Messwerte[1], 105.0f) << f.typ;
        EXPECT_EQ(p.Wert, f.wert) << f.typ;
        EXPECT_EQ(*rec.Fehlercode(), f.fehlercode) << f.typ;
        // The valid flag stays 1 even in the case that stops with error code 1. Code that needs a
        // complete fill therefore has to look at the error code as well.
        EXPECT_EQ(*rec.GueltigFlag(), 1) << f.typ;
        EXPECT_EQ(*rec.DatenArt(), 2) << f.typ;
        // The second point measures 22, two more than the first, so where the fill goes on its
        // value is two higher: 22 - 25 = -3 against -5. Where the fill stops at the first point,
        // this one still has its initial 105.
        EXPECT_EQ(rec.Punkt(1)->Wert, f.fehlercode ? 105.0f : f.wert + 2.0f) << f.typ;
    }
}

TEST(DeviationFill, ReceivedCodes)
{
    struct Fall {
        int typ;
        int programm;
        int variante;
        int option;
        int16_t code;
        float normwert;
        float wert;
    };
    const Fall faelle[] = {
        // Strategy variant 24 turns codes into classes.
        {0, 5, 24, 0, 102, 30.0f, 201.0f},
        {0, 5, 24, 0, 106, 30.0f, 202.0f},
        {0, 5, 24, 0, 107, 30.0f, 203.0f},
        {0, 5, 24, 0, 108, 30.0f, 108.0f},
        {0, 5, 24, 0, 109, 30.0f, 204.0f},
        {0, 5, 24, 0, 110, 30.0f, 205.0f},
        {0, 5, 0, 0, 107, 30.0f, 107.0f},
        {0, 5, 0, 0, 105, 30.0f, 105.0f},
        // The codes as deviations: program 84 on types 12 and 20 only.
        {12, 84, 0, 1, 103, 30.0f, 0.0f},
        {12, 84, 0, 1, 101, 30.0f, -30.0f},
        {12, 84, 0, 1, 102, 30.0f, 105.0f},
        {20, 84, 0, 1, 101, 26.5f, -26.5f},
        {12, 84, 0, 1, 103, 105.0f, 105.0f},
        {12, 84, 24, 1, 107, 30.0f, 105.0f},
        {13, 84, 0, 1, 103, 30.0f, 103.0f},
        {12, 83, 0, 1, 101, 30.0f, 101.0f},
        {12, 84, 0, 0, 101, 30.0f, 101.0f},
    };
    // With the option on, code 103 becomes the deviation 0, code 101 the loss of the whole normal
    // value (30 gives -30) and code 102 the value 105. Without a normal value the result is 105
    // too. The row with program 84, variant 24 and code 107 expects 105 and not the class 203, so
    // the rule for deviations goes before the one for classes.
    for (const Fall& f : faelle) {
        auto daten =
            Exam({{kX, kY, f.code, 105, f.normwert}},
                 {.instrumentType = f.typ, .programCode = f.programm, .strategyVariant = f.variante});
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec, f.option);
        const GFBerechnungsPunkt& p = *rec.Punkt(0);
        EXPECT_EQ(p.Wert, f.wert) << f.typ << " " << f.programm << " " << f.code;
        EXPECT_EQ(p.Gemessen, 0);
        // Codes and classes lie above 100 and get no weight from their value. In this table the
        // check applies to the results 0, -30 and -26.5.
        if (p.Wert <= 100.0f) {
            EXPECT_FLOAT_EQ(p.Gewicht, static_cast<float>(std::exp(p.Wert / 6.0) - 1.0));
        }
    }
}

TEST(DeviationFill, WeightOfDeepValues)
{
    // A deviation below -30 has the weight -1; -30 itself keeps its exp weight.
    auto daten = Exam({{kX, kY, 3, 105, 34.0f}, {-kX, kY, 4, 105, 34.0f}});
    // 3 - 34 = -31 and 4 - 34 = -30 lie on either side of the bound. Both measurements are above
    // the defect limit 0, so the weight depends on the depth alone.
    GFBerechnung_klasse rec;
    Abweichungen(*daten, rec);
    EXPECT_EQ(rec.Punkt(0)->Wert, -31.0f);
    EXPECT_EQ(rec.Punkt(0)->Gewicht, -1.0f);
    EXPECT_EQ(rec.Punkt(1)->Wert, -30.0f);
    EXPECT_FLOAT_EQ(rec.Punkt(1)->Gewicht, static_cast<float>(std::exp(-5.0) - 1.0));
}

TEST(DeviationFill, NormalValuesMissingOrNotComputable)
{
    {
        auto daten = Exam({{kX, kY, 25, 27, 30.0f}}, {.normwerteBerechenbar = 0});
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);
        // Normal values that cannot be computed stop the fill before it touches a point: the kind
        // stays 0 and the value below stays 105.
        EXPECT_EQ(*rec.DatenArt(), 0);
        EXPECT_EQ(*rec.Fehlercode(), 3);
        EXPECT_EQ(*rec.GueltigFlag(), 1);  // as the header fill left it
        EXPECT_EQ(rec.Punkt(0)->Wert, 105.0f);
    }
    {
        auto daten = Exam({{kX, kY, 107, 105, 30.0f}, {-kX, kY, 25, 27, 30.0f}}, {.normwerteVorhanden = 0});
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);
        EXPECT_EQ(*rec.DatenArt(), 0);
        // The missing normal values are noticed only at the first measured point. Point 0 holds a
        // code, which needs no normal value, and is already written as 107. Point 1 is marked as
        // measured, but its value stays 105.
        EXPECT_EQ(*rec.Fehlercode(), 2);
        EXPECT_EQ(*rec.GueltigFlag(), 1);
        EXPECT_EQ(rec.Punkt(0)->Wert, 107.0f);
        EXPECT_EQ(rec.Punkt(1)->Gemessen, 1);
        EXPECT_EQ(rec.Punkt(1)->Wert, 105.0f);
    }
}

// Four or more usable normal values in the wider blind-spot area give the blind-spot points
// without one their mean; three are not enough.
TEST(DeviationFill, BlindSpotNormalValueFromItsSurroundings)
{
    for (int umgebung : {3, 4}) {
        // Both points lie in the blind spot and have no normal value. The first is measured and
        // the second holds a code, so the two show what a late normal value changes in each kind
        // of point.
        std::vector<TestPunkt> punkte = {{15, -2, 20, 105, 105.0f}, {15, 1, 108, 105, 105.0f}};
        const float normwerte[] = {20.0f, 22.0f, 24.0f, 26.0f};
        for (int k = 0; k < umgebung; ++k)
            punkte.push_back({9, -9.0 + 3 * k, 20, 105, normwerte[k]});
        auto daten = Exam(punkte);
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);

        const GFBerechnungsPunkt& gemessen = *rec.Punkt(0);
        const GFBerechnungsPunkt& code = *rec.Punkt(1);
        if (umgebung == 4) {
            // The mean of the surroundings is (20 + 22 + 24 + 26) / 4 = 23, and the measured point
            // then becomes 20 - 23 = -3. Its 104 from the first pass has to be replaced by this
            // deviation.
            EXPECT_EQ(gemessen.Normwert, 23.0f);
            EXPECT_EQ(gemessen.Wert, -3.0f);
            EXPECT_EQ(code.Normwert, 23.0f);
            EXPECT_EQ(code.Wert, 108.0f);  // not measured: keeps its code
        } else {
            EXPECT_EQ(gemessen.Normwert, 105.0f);
            EXPECT_EQ(gemessen.Wert, 104.0f);
            EXPECT_EQ(code.Normwert, 105.0f);
        }
        EXPECT_EQ(gemessen.Gewicht, 1.0f);  // the weight is not recomputed
    }
}

TEST(DeviationFill, CentreNormalValueFromTheCentralArea)
{
    for (int umgebung : {3, 4}) {
        // The centre point: an absolute defect with an unusable normal value; its neighbour at
        // whole degrees (-1, 0) is not the centre. Neither enters the central sum.
        std::vector<TestPunkt> punkte = {{0.5, 0.5, 0, 0, 0.5f}, {-0.5, 0.5, 107, 105, 30.0f}};
        const double lagen[][2] = {{3, 3}, {-3, 3}, {3, -3}, {-3, -3}};
        // With three surrounding points the neighbour at the centre decides the test: if its
        // normal value 30 were counted, there would be four values and the centre point would get
        // a mean. With four surrounding points it would pull the mean from 31.5 down to 31.2.
        for (int k = 0; k < umgebung; ++k)
            punkte.push_back({lagen[k][0], lagen[k][1], 28, 105, 30.0f + k});
        auto daten = Exam(punkte);
        GFBerechnung_klasse rec;
        Abweichungen(*daten, rec);

        const GFBerechnungsPunkt& mitte = *rec.Punkt(0);
        const GFBerechnungsPunkt& links = *rec.Punkt(1);
        EXPECT_EQ(links.Normwert, 30.0f);
        EXPECT_EQ(links.Wert, 107.0f);
        EXPECT_EQ(mitte.Absolutdefekt, 1);
        if (umgebung == 4) {
            // Mean 31.5 plus 1; the value is taken from the measured mean -2.
            EXPECT_EQ(mitte.Normwert, 32.5f);
            EXPECT_EQ(mitte.Wert, -2.0f - 32.5f);
        } else {
            // The defect normal value 28 is not used here although the point is an absolute
            // defect. It replaces a missing normal value, while 0.5 is present but unusable, so it
            // stays and the value becomes 104.
            EXPECT_EQ(mitte.Normwert, 0.5f);
            EXPECT_EQ(mitte.Wert, 104.0f);
        }
    }
}

TEST(DeviationFill, UndefinedInstrumentWarnsOncePerFill)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    std::vector<TestPunkt> punkte;
    // Twenty measured points would give twenty warnings if each point asked for the defect limit
    // by itself.
    for (int k = 0; k < 20; ++k)
        punkte.push_back({-27.0 + 3 * k, 21, static_cast<int16_t>(k), 25, 30.0f});
    auto daten = Exam(punkte, {.instrumentType = 46});

    GFBerechnung_klasse rec;
    fill_calculation_header(*daten, rec);
    fill_points_kind2(*daten, rec, 0);
    EXPECT_EQ(rechentest::Warnungen(), 1);
    // The limit is -1: the value 0 is no absolute defect.
    EXPECT_EQ(rec.Punkt(0)->Wert, 12.5f - 30.0f);
    fill_points_kind1(*daten, rec);
    // The counter runs on over the fills, so the second fill adds one warning of its own. Point 1
    // then has the plain mean (1 + 25) / 2 = 13 with nothing subtracted.
    EXPECT_EQ(rechentest::Warnungen(), 2);
    EXPECT_EQ(rec.Punkt(1)->Wert, 13.0f);

    // An exam without a measured point asks for no limit.
    auto codes = Exam({{kX, kY, 107, 105, 30.0f}}, {.instrumentType = 46});
    fill_points_kind2(*codes, rec, 0);
    EXPECT_EQ(rechentest::Warnungen(), 2);
}

// --- The other fills ----------------------------------------------------------------------

TEST(OtherFills, NormalValuesCoordinatesAndRegions)
{
    auto daten = Exam({{15, -2, 25, 27, 30.5f}, {-4.5, 1.25, 105, 105, 105.0f}});
    GFBerechnung_klasse rec;
    fill_calculation_header(*daten, rec);

    // The three fills run on the same record, and each overwrites the kind and the values of the
    // one before. The order of the blocks therefore matters for what is checked after them.
    fill_points_kind2_plain(*daten, rec);
    EXPECT_EQ(*rec.DatenArt(), 2);
    EXPECT_EQ(rec.Punkt(0)->Wert, 30.5f);
    EXPECT_EQ(rec.Punkt(0)->Messwerte[0], 30.5f);
    EXPECT_EQ(rec.Punkt(0)->Messwerte[1], 105.0f);
    // The position is in the blind spot of the right eye, but this fill does not set the mark. The
    // deviation fill does so for the same position.
    EXPECT_EQ(rec.Punkt(0)->ImBlindfleck, 0);
    EXPECT_EQ(rec.Punkt(1)->Wert, 105.0f);

    fill_points_kind5(*daten, rec);
    EXPECT_EQ(*rec.DatenArt(), 5);
    EXPECT_EQ(rec.Punkt(1)->Wert, 105.0f);
    // This fill puts the coordinates into the phase entries in degrees, x first and y second, and
    // leaves the value itself at 105.
    EXPECT_EQ(rec.Punkt(1)->Messwerte[0], -4.5f);
    EXPECT_EQ(rec.Punkt(1)->Messwerte[1], 1.25f);
    EXPECT_EQ(rec.Punkt(1)->Messwerte[2], 105.0f);

    *rec.RegionKarteName() = "GLAUCOMA";
    // Region 7 becomes the value 7, while -1 stands for a point without a region and becomes 105.
    // The map's name goes to the text output.
    rec.Punkt(0)->Region = 7;
    rec.Punkt(1)->Region = -1;
    fill_points_kind6(rec);
    EXPECT_EQ(*rec.DatenArt(), 6);
    EXPECT_EQ(rec.TextAusgabe()->Text, "GLAUCOMA");
    EXPECT_EQ(rec.TextAusgabe()->Schrifthoehe, 3.0f);
    EXPECT_EQ(rec.Punkt(0)->Wert, 7.0f);
    EXPECT_EQ(rec.Punkt(0)->Messwerte[0], 7.0f);
    EXPECT_EQ(rec.Punkt(1)->Wert, 105.0f);
    EXPECT_EQ(rec.Punkt(1)->Messwerte[1], 105.0f);
}

TEST(PointOperations, ReplaceByCode101)
{
    GFBerechnung_klasse rec;
    *rec.PunktAnzahl() = 3;
    rec.Punkt(0)->Wert = -4.0f;
    rec.Punkt(2)->Wert = 104.0f;
    rec.Punkt(3)->Wert = -1.0f;  // beyond the count
    replace_point_values_101(rec);
    EXPECT_EQ(rec.Punkt(0)->Wert, 101.0f);
    // Point 1 was never written and still has its initial 105, which the operation leaves alone. A
    // 104 is replaced like a real deviation.
    EXPECT_EQ(rec.Punkt(1)->Wert, 105.0f);
    EXPECT_EQ(rec.Punkt(2)->Wert, 101.0f);
    EXPECT_EQ(rec.Punkt(3)->Wert, -1.0f);
}

TEST(PointOperations, RemoveBlindSpotPointsKeepsTheOthersWholeAndInOrder)
{
    GFBerechnung_klasse rec;
    *rec.GueltigFlag() = 1;
    *rec.PunktAnzahl() = 10;
    // Each field gets a number derived from the index, so a point that is moved only in part shows
    // up as a mismatch between its fields.
    for (int16_t i = 0; i < 10; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        p.X = static_cast<int16_t>(100 * i);
        p.Wert = -static_cast<float>(i);
        p.Rang = i;
        p.Normwert = 20.0f + i;
        p.ImBlindfleck = (i == 3 || i == 7) ? 1 : 0;
    }
    GFBerechnung_klasse unberuehrt = rec;
    *unberuehrt.GueltigFlag() = 0;
    // The operation leaves a record alone when its valid flag is 0, even though points 3 and 7 are
    // marked in it.
    remove_excluded_points(unberuehrt);
    EXPECT_EQ(*unberuehrt.PunktAnzahl(), 10);

    remove_excluded_points(rec);
    ASSERT_EQ(*rec.PunktAnzahl(), 8);
    const int16_t behalten[] = {0, 1, 2, 4, 5, 6, 8, 9};
    for (int16_t k = 0; k < 8; ++k) {
        EXPECT_EQ(rec.Punkt(k)->X, 100 * behalten[k]);
        EXPECT_EQ(rec.Punkt(k)->Rang, behalten[k]);
        EXPECT_EQ(rec.Punkt(k)->Normwert, 20.0f + behalten[k]);
        EXPECT_EQ(rec.Punkt(k)->ImBlindfleck, 0);
    }
    EXPECT_EQ(rec.Punkt(9)->X, 900);  // beyond the new count: as before
}

TEST(PointOperations, MirrorNegatesXOfAValidRecordWithAnEye)
{
    for (int auge : {0, 1, 2, 3, 4}) {
        for (int gueltig : {0, 1}) {
            GFBerechnung_klasse rec;
            *rec.GueltigFlag() = gueltig;
            rec.Untersuchung()->Auge = auge;
            *rec.PunktAnzahl() = 2;
            rec.Punkt(0)->X = 768;
            rec.Punkt(1)->X = -100;
            rec.Punkt(2)->X = 5;
            mirror_x_coordinates(rec);
            // Both conditions must hold: the valid flag is 1 and the eye lies between 1 and 3. The
            // values 0 and 4 test the outside of that range, and the point after the count must
            // not change in any case.
            const bool gespiegelt = gueltig == 1 && auge >= 1 && auge <= 3;
            EXPECT_EQ(rec.Punkt(0)->X, gespiegelt ? -768 : 768) << auge << gueltig;
            EXPECT_EQ(rec.Punkt(1)->X, gespiegelt ? 100 : -100) << auge << gueltig;
            EXPECT_EQ(rec.Punkt(2)->X, 5);
        }
    }
}

TEST(SeriesOperations, ClampDeepDefects)
{
    GFBerechnung_klasse a, b;
    *a.PunktAnzahl() = 4;
    a.Punkt(0)->Wert = -31.5f;
    a.Punkt(1)->Wert = -30.0f;
    a.Punkt(2)->Wert = -12.0f;
    a.Punkt(2)->Absolutdefekt = 1;
    a.Punkt(3)->Wert = 104.0f;
    *b.PunktAnzahl() = 1;
    b.Punkt(0)->Wert = -40.0f;
    b.Punkt(1)->Wert = -40.0f;  // beyond the count
    Table_class tabelle;
    // The table gets the addresses of the two records, and the test keeps owning them. The
    // clamping works in place, so the results can be read from a and b directly.
    void* wert = &a;
    tabelle.Add(0, wert);
    wert = &b;
    tabelle.Add(16, wert);

    clamp_deep_defects(tabelle);

    EXPECT_EQ(a.Punkt(0)->Wert, -30.0f);
    // A value below -30 is raised to -30 and also becomes an absolute defect, while a value of
    // exactly -30 stays without the mark.
    EXPECT_EQ(a.Punkt(0)->Absolutdefekt, 1);
    EXPECT_EQ(a.Punkt(1)->Wert, -30.0f);
    EXPECT_EQ(a.Punkt(1)->Absolutdefekt, 0);
    // Here it works the other way round: the point was already an absolute defect, so its -12 is
    // lowered to -30. The 104 of the next point is no deviation and stays.
    EXPECT_EQ(a.Punkt(2)->Wert, -30.0f);
    EXPECT_EQ(a.Punkt(3)->Wert, 104.0f);
    EXPECT_EQ(b.Punkt(0)->Wert, -30.0f);
    EXPECT_EQ(b.Punkt(1)->Wert, -40.0f);
}

// One point of the first exam at (0, 0) against the second exam's points; the first record
// in the table's walk order (key 0, bucket 0) is the reference.
struct Serie {
    // The table is given the addresses of these two members, so a Serie has to stay where it was
    // built for as long as its table is used.
    GFBerechnung_klasse erste, zweite;
    Table_class tabelle;

    explicit Serie(std::vector<TestPunkt> zweitePunkte, float ersterWert = 20.0f)
    {
        *erste.PunktAnzahl() = 1;
        erste.Punkt(0)->Messwerte[0] = ersterWert;
        erste.Punkt(0)->Wert = -3.0f;
        *zweite.PunktAnzahl() = static_cast<int16_t>(zweitePunkte.size());
        for (std::size_t j = 0; j < zweitePunkte.size(); ++j) {
            GFBerechnungsPunkt& p = *zweite.Punkt(static_cast<int16_t>(j));
            p.X = Fest(zweitePunkte[j].x);
            p.Y = Fest(zweitePunkte[j].y);
            // The reference point has its measurement in the first phase entry, the points of the
            // second exam have theirs in the second, so the matching has to look at both phases.
            p.Messwerte[1] = zweitePunkte[j].v1;
            // The value holds the original index, so a matched point can still be recognised after
            // it has moved to the front.
            p.Wert = static_cast<float>(j);
        }
        void* wert = &erste;
        tabelle.Add(0, wert);
        wert = &zweite;
        tabelle.Add(16, wert);
    }
};

TEST(SeriesOperations, CommonPointsMatchAtTheClosestTolerance)
{
    struct Fall {
        double dx;
        int16_t gemeinsam;
    };
    const Fall faelle[] = {{0.0, 1}, {0.5, 1}, {-0.75, 1}, {1.0, 1}, {1.25, 0}, {2.0, 0}};
    // A distance of exactly 1.0 still matches and the sign does not matter. At 1.25 nothing
    // matches, and both records shrink to zero points.
    for (const Fall& f : faelle) {
        Serie s({{f.dx, 0.0, 25, 0, 0.0f}});
        EXPECT_EQ(reduce_to_common_points(s.tabelle), f.gemeinsam) << f.dx;
        EXPECT_EQ(*s.erste.PunktAnzahl(), f.gemeinsam);
        EXPECT_EQ(*s.zweite.PunktAnzahl(), f.gemeinsam);
    }

    // Of a point 0.75 degrees away (tolerance 1.0) and one 0.5 degrees away (0.5), the closer
    // one matches, though it comes later.
    Serie s({{0.75, 0.0, 25, 0, 0.0f}, {0.5, 0.0, 25, 0, 0.0f}, {0.0, 0.0, 105, 0, 0.0f}});
    // The third point lies exactly on the reference position, but its 105 makes it unmeasured, so
    // it must not win over the point half a degree away.
    ASSERT_EQ(reduce_to_common_points(s.tabelle), 1);
    // 128 is half a degree in the record's units, which have 256 steps to a degree.
    EXPECT_EQ(s.zweite.Punkt(0)->X, 128);
    EXPECT_EQ(s.zweite.Punkt(0)->Wert, 1.0f);
    EXPECT_EQ(s.erste.Punkt(0)->Wert, -3.0f);
    EXPECT_EQ(*s.zweite.Vergleichspunkt(), 1);
    // Everything beyond the common points is zero.
    EXPECT_EQ(s.zweite.Punkt(1)->X, 0);
    // The cleared points hold 0 and not the 105 of a new record, and 0 would pass for a real
    // deviation. Loops over a reduced record must therefore stop at the count.
    EXPECT_EQ(s.zweite.Punkt(1)->Wert, 0.0f);
    EXPECT_EQ(s.zweite.Punkt(2)->Messwerte[1], 0.0f);
    EXPECT_EQ(s.zweite.Punkt(1)->Rang, 0);
}

TEST(SeriesOperations, AnUnmeasuredReferencePointIsDropped)
{
    // The positions agree exactly, so only the 105 in the reference point can prevent the match.
    // Its old value -3 is cleared as well.
    Serie s({{0.0, 0.0, 25, 0, 0.0f}}, 105.0f);
    EXPECT_EQ(reduce_to_common_points(s.tabelle), 0);
    EXPECT_EQ(s.erste.Punkt(0)->Wert, 0.0f);

    Table_class leer;
    EXPECT_EQ(reduce_to_common_points(leer), 0);
}

}  // namespace
