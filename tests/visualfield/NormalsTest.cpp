// The normal values of an exam: age model, choice of the source by instrument and stimulus, the
// ".NOR" grid files (on small files made here, and the installed ones), delivered values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/System.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "ui/LanguageTexts.h"
#include "visualfield/ExamData.h"
#include "visualfield/NormalTables.h"
#include "visualfield/Normals.h"
#include "visualfield/RawExam.h"

using normtabellen::LinearTabelle;
using normtabellen::ZweiAlterTabelle;

namespace {

// Stands for "no delivered value" in the raw exam. A point that no source writes to is expected to
// read this number again after the computation, so the tests use it to tell "left alone" from
// "computed as 0 or -1".
constexpr float kKeinWert = 105.0f;

// Rounds to the nearest 1/256 degree: 20.9 becomes 5350, -10.7 becomes -2739. The result must fit
// 16 bits, so inputs have to stay below 128 degrees (128 x 256 = 32768); the largest used here is
// 95.
int16_t Grad256(double grad)
{
    return static_cast<int16_t>(std::lround(grad * 256.0));
}

// The case tables fill this by position, so the field order is part of every table row: type,
// size, colour, duration, background, strategy. A field added in the middle would shift the
// meaning of the later numbers without a compile error wherever the types convert.
struct Stimulus {
    int typ = 0;
    int groesse = 3;
    int farbe = 15;
    // In seconds: 0.2 is the 200 ms stimulus, 0.1 the 100 ms one.
    float dauer = 0.2f;
    float hintergrund = 10.0f;
    int strategie = 0;
};

// One exam: the structured raw exam, its exam data object, and the folder its grid files are
// read from.
struct Untersuchung {
    // Declared before the exam data object, which is constructed from it, so that it also outlives
    // that object on destruction.
    GFRohdaten_klasse roh;
    std::unique_ptr<GFDaten_klasse> daten;

    // Eye code 2 is the right eye, for which coordinates are used unmirrored. Points and delivered
    // values are matched by index; the list of delivered values may be shorter than the list of
    // points.
    Untersuchung(const Stimulus& s, const std::vector<std::pair<double, double>>& punkte, int auge = 2,
                 const std::vector<float>& geliefert = {})
    {
        // The pattern comes first because the assignments below replace single fields in it: eye,
        // instrument, stimulus, strategy and points.
        rohtest::MusterFuellen(roh);
        GFUntersuchungsTeil_klasse& k = *roh.UntersuchungDaten();
        k.eye = auge;
        k.instrumentType = s.typ;
        GFParameterTeil_klasse& p = *roh.Parameter();
        p.stimulusSize = static_cast<int16_t>(s.groesse);
        p.stimulusColour = s.farbe;
        p.stimulusDuration = s.dauer;
        p.backgroundLuminance = s.hintergrund;
        p.strategy.strategyVariant = s.strategie;
        *roh.PunktAnzahl() = static_cast<int16_t>(punkte.size());
        for (std::size_t i = 0; i < punkte.size(); ++i) {
            const auto n = static_cast<int16_t>(i);
            *roh.PunktLage(n) = {Grad256(punkte[i].first), Grad256(punkte[i].second)};
            // Points beyond the end of the delivered list get 105, so with the default empty list
            // no point has a delivered value.
            roh.PunktErgebnis(n)->normalValue = i < geliefert.size() ? geliefert[i] : kKeinWert;
        }
        // Built last, when the raw exam already holds its final eye, stimulus and points.
        daten = std::make_unique<GFDaten_klasse>(roh);
    }

    GFNorm_klasse& Norm() { return *daten->Normwerte(); }
    // Computes at the given age (the exam data object's own age computation is not used).
    int16_t Berechnen(float alter, const std::string& ordner = std::string())
    {
        // Set on each call, so one exam can be computed several times at different ages, as the
        // test of repeated computations does with 50 and then 2 years.
        daten->UntersuchungsTeil()->age = alter;
        // An empty name leaves the folder as it is: the object's own default, or the one given in
        // an earlier call on the same exam.
        if (!ordner.empty())
            Norm().NormdateiOrdner = ordner;
        return Norm().Berechnen(*daten, roh);
    }
    float Normwert(int i) { return daten->PunktNormwert(static_cast<int16_t>(i))->Normwert; }
    int Vorhanden() { return daten->ParameterTeil()->NormwerteVorhanden; }
    // Order: fixation losses, false positives, false negatives. The expected triples in the tests,
    // such as 33, 20, 40, follow it.
    std::vector<int> Grenzwerte()
    {
        const GFErgebnisTeil_klasse& e = *daten->ErgebnisTeil();
        return {e.fixationLosses.Grenzwert, e.falsePositives.Grenzwert, e.falseNegatives.Grenzwert};
    }
    // The band now in the exam: which of the built-in ones, or null.
    const normdaten::Band* Band()
    {
        // Both curves must agree with a built-in band at every step, by exact float comparison. A
        // band that was only partly written or reset matches none and gives null, which fails the
        // pointer comparisons in the tests.
        for (const normdaten::Band* b : {&normdaten::BandLeer, &normdaten::BandHfa, &normdaten::BandOctopus,
                                         &normdaten::BandBlauGelb, &normdaten::BandOculus}) {
            bool gleich = true;
            for (int k = 0; k < normdaten::kBandStufen; ++k)
                gleich = gleich && daten->KurveUntergrenze()[k] == b->Unten[k] &&
                         daten->KurveObergrenze()[k] == b->Oben[k];
            if (gleich)
                return b;
        }
        return nullptr;
    }
};

// Writes a grid file of `saetze` records; `byte(k, zentral, a, b)` gives byte 31 a + b of the
// central or peripheral grid of record k.
void NorSchreiben(const std::string& pfad, int saetze, const std::function<int(int, bool, int, int)>& byte,
                  std::size_t kuerzen = 0)
{
    // Layout of a record: the central grid, then the peripheral one, each 31 x 31 = 961 bytes with
    // b running fastest, so 1922 bytes per record and 19220 for ten.
    std::string daten;
    for (int k = 0; k < saetze; ++k)
        for (const bool zentral : {true, false})
            for (int a = 0; a < 31; ++a)
                for (int b = 0; b < 31; ++b)
                    daten.push_back(static_cast<char>(byte(k, zentral, a, b)));
    // Cuts bytes off the end to make an incomplete last record. The cut must not exceed the data
    // written, since the subtraction is unsigned and would wrap to a huge size.
    daten.resize(daten.size() - kuerzen);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // computation reads it. Opening it also empties an existing file, which lets a test rewrite
    // the same path in a loop.
    std::ofstream(pfad, std::ios::binary) << daten;
}

// A folder with the three grid files: "HFA3" record k all 100 + 5 k (20 + k dB), "OCTOP3" all
// 150 (30 dB), "OCTO123" all 125 (25 dB).
std::string GleichfoermigeDateien(const std::string& name)
{
    // The trailing slash belongs to the folder name: the expected warning texts show the file name
    // joined directly to it.
    const std::string ordner = testenv::FreshDir(name) + "/";
    // A byte holds five times the value in dB. At 50 years records 4 and 5 give 120 / 5 = 24 and
    // 125 / 5 = 25, hence the 24.5 dB behind many expected values below.
    NorSchreiben(ordner + "HFA3.NOR", 10, [](int k, bool, int, int) { return 100 + 5 * k; });
    NorSchreiben(ordner + "OCTOP3.NOR", 1, [](int, bool, int, int) { return 150; });
    NorSchreiben(ordner + "OCTO123.NOR", 1, [](int, bool, int, int) { return 125; });
    return ordner;
}

// Copies everything shown so far, whatever its kind, so an unexpected dialog of another kind also
// upsets the counts. The list keeps growing until ClearShown is called; a test that counts per
// computation has to clear it in between.
std::vector<DialogRequest> Warnungen()
{
    std::vector<DialogRequest> w;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        w.push_back(r);
    return w;
}

}  // namespace

// --- Age model ------------------------------------------------------------------------------------

TEST(Normals, AgeRecordsAndWeights)
{
    // Expected state of the norm object after the preparation: the age after limiting, the two
    // records to blend and the weight of the upper one.
    struct Fall {
        float alter;
        int typ;
        float alterBenutzt;
        int unten, oben;
        float gewichtOben;
    };
    // Record k stands for the age 10 k + 5. At 30 years that is records 2 (25) and 3 (35) with an
    // upper weight of (30 - 25) / 10 = 0.5; at 97 years it is (97 - 95) / 10 = 0.2, with the upper
    // record held at 9, the last one. Ages are first limited to 5 to 99, so 4.5 counts as 5 and
    // 103 as 99. Types 1 and 17 use record 0 twice, though the weights are still formed.
    const Fall faelle[] = {
        {4.5f, 0, 5.0f, 0, 1, 0.0f},    {4.0f, 0, 5.0f, 0, 1, 0.0f},   {25.0f, 0, 25.0f, 2, 3, 0.0f},
        {30.0f, 0, 30.0f, 2, 3, 0.5f},  {97.0f, 0, 97.0f, 9, 9, 0.2f}, {99.5f, 0, 99.0f, 9, 9, 0.4f},
        {103.0f, 0, 99.0f, 9, 9, 0.4f}, {50.0f, 1, 50.0f, 0, 0, 0.5f}, {50.0f, 17, 50.0f, 0, 0, 0.5f},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "age " << f.alter << " type " << f.typ);
        Stimulus s;
        s.typ = f.typ;
        s.groesse = 0;  // no source fits: only the preparation runs
        Untersuchung u(s, {{3, 3}});
        // Code 1 says that no source fits. The age itself is usable, which is why the "can be
        // computed" flag is 1 while the "present" flag stays 0.
        EXPECT_EQ(u.Berechnen(f.alter), 1);
        EXPECT_EQ(u.daten->ParameterTeil()->NormwerteBerechenbar, 1);
        EXPECT_EQ(u.Vorhanden(), 0);
        GFNorm_klasse& n = u.Norm();
        EXPECT_FLOAT_EQ(n.Alter, f.alterBenutzt);
        EXPECT_EQ(n.DekadeUnten, f.unten);
        EXPECT_EQ(n.DekadeOben, f.oben);
        EXPECT_NEAR(n.GewichtOben, f.gewichtOben, 1e-5);
        // The two weights must add up to 1, or a blend of two equal records would change their
        // value.
        EXPECT_FLOAT_EQ(n.GewichtUnten, 1.0f - n.GewichtOben);
    }
}

TEST(Normals, AnAgeOutsideFourTo103YearsGivesNoNormalValues)
{
    for (const float alter : {3.9f, 103.5f, -1.0f}) {
        SCOPED_TRACE(alter);
        Untersuchung u(Stimulus{}, {{3, 3}});
        // The flag, one limit and one step of the lower band are given odd values beforehand.
        // Without them a reset could not be told from a field that was never touched.
        u.daten->ParameterTeil()->NormwerteVorhanden = 1;
        u.daten->ErgebnisTeil()->fixationLosses.Grenzwert = 7;
        u.daten->KurveUntergrenze()[3] = 1.0f;
        EXPECT_EQ(u.Berechnen(alter), 1);
        EXPECT_EQ(u.Vorhanden(), 0);
        EXPECT_EQ(u.daten->ParameterTeil()->NormwerteBerechenbar, 0);
        EXPECT_EQ(u.Band(), &normdaten::BandLeer);
        // The 7 set above survives: an age out of range ends the computation before limits are
        // assigned, and the other two keep their initial 0.
        EXPECT_EQ(u.Grenzwerte(), (std::vector<int>{7, 0, 0}));
        EXPECT_EQ(u.Normwert(0), kKeinWert);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
}

// --- Choice of the source -------------------------------------------------------------------------

TEST(Normals, SourceByInstrumentAndStimulus)
{
    // All three grid files exist for every case, so no case can fail for want of a file and a
    // dialog would mean a wrong choice.
    const std::string ordner = GleichfoermigeDateien("normals-choice");
    using P = std::vector<std::pair<double, double>>;
    const P probe{{2, 0}};
    const float alter = 50.0f;  // records 4 and 5, weighted 0.5 each; Octopus age term -1.95
    // Limits go with the instrument type, not with the source found: cases where no stimulus fits
    // still expect them. Types without any source get 100, 100, 100.
    const std::vector<int> hfa{33, 20, 40}, octopus{20, 20, 40}, kowa{20, 20, 33}, keine{100, 100, 100};
    const auto* leer = &normdaten::BandLeer;
    // Expected table values come from the look-up functions themselves, at the probe point and
    // age. This test therefore checks which table is chosen; the numbers in the tables are checked
    // by the tests of the look-ups.
    auto linear = [&](LinearTabelle t) { return normtabellen::LinearWert(t, 2, 0, alter).dB; };
    auto zweiAlter = [&](ZweiAlterTabelle t) { return normtabellen::ZweiAlterWert(t, 2, 0, alter).dB; };
    struct Fall {
        const char* name;
        Stimulus s;
        P punkte;
        std::vector<float> geliefert;
        // Return code of the computation. 0 does not promise normal values: types 20 and 21 and
        // the instruments with delivered values can return 0 with the next field 0, while other
        // types return 1 when no source fits.
        int16_t code;
        int vorhanden;
        const normdaten::Band* band;
        std::vector<int> grenzen;
        float normwert;  // of point 0
    };
    // Grid file values at 50 years: HFA 24.5 - 2 = 22.5 dB. Octopus type 1 takes 150 / 5 = 30 and
    // rounds the age term -1.95 to -2, giving 28; type 12 keeps the fraction, 28.05; type 2 has
    // 125 / 5 - 1.95 = 23.05. The point (20.9, 20.9) truncates to (20, 20), 28.3 degrees out, and
    // so still allows the table; a point at 29 degrees moves the whole exam to the grid file.
    const Fall faelle[] = {
        {"HFA standard",
         {0, 3, 15, 0.2f, 10, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIIIStandard)},
        {"HFA strategy 1",
         {13, 3, 15, 0.2f, 10, 1},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIIIStandard)},
        {"HFA 14",
         {13, 3, 15, 0.2f, 10, 14},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIII14)},
        {"HFA 17",
         {33, 3, 15, 0.2f, 10, 17},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIII17)},
        {"HFA 18",
         {0, 3, 15, 0.2f, 10, 18},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIII18)},
        {"HFA 42",
         {33, 3, 15, 0.2f, 10, 42},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIII42)},
        {"HFA 28.3 degrees",
         {0, 3, 15, 0.2f, 10, 0},
         {{2, 0}, {20.9, 20.9}},
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         linear(LinearTabelle::HfaIIIStandard)},
        {"HFA 29 degrees: grid file",
         {0, 3, 15, 0.2f, 10, 0},
         {{2, 0}, {29, 0}},
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         22.5f},
        {"HFA other strategy: grid file",
         {0, 3, 15, 0.2f, 10, 5},
         probe,
         {},
         0,
         1,
         &normdaten::BandHfa,
         hfa,
         22.5f},
        {"HFA size V", {0, 5, 15, 0.2f, 10, 0}, probe, {}, 0, 1, leer, hfa, linear(LinearTabelle::HfaV)},
        {"HFA3 strategy 6: delivered", {33, 3, 15, 0.2f, 10, 6}, probe, {31.5f}, 0, 1, leer, hfa, 31.5f},
        {"HFA 100 ms: nothing fits", {0, 3, 15, 0.1f, 10, 0}, probe, {}, 1, 0, leer, hfa, kKeinWert},
        {"HFA damaged duration", {0, 3, 15, 1e30f, 10, 0}, probe, {}, 1, 0, leer, hfa, kKeinWert},
        {"Octopus duration not a number", {1, 3, 15, NAN, NAN, 0}, probe, {}, 1, 0, leer, octopus, kKeinWert},
        {"Octopus OCTOP3",
         {1, 3, 15, 0.1f, 1.27f, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandOctopus,
         octopus,
         28.0f},
        {"Octopus 101: peripheral, fraction",
         {12, 3, 15, 0.1f, 1.0f, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandOctopus,
         octopus,
         28.05f},
        {"Octopus 200 ms", {1, 3, 15, 0.2f, 1.27f, 0}, probe, {}, 1, 0, leer, octopus, kKeinWert},
        {"Octopus bright background", {9, 3, 15, 0.1f, 10.0f, 0}, probe, {}, 1, 0, leer, octopus, kKeinWert},
        {"Octopus 123", {2, 3, 2, 0.5f, 3.0f, 0}, probe, {}, 0, 1, &normdaten::BandOctopus, octopus, 23.05f},
        {"Octopus blue-yellow",
         {7, 5, 1, 0.2f, 100.0f, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandBlauGelb,
         octopus,
         normtabellen::BlauGelbWert(2, 0, alter).dB},
        {"900 size 10",
         {20, 10, 15, 0.5f, 10, 0},
         probe,
         {},
         0,
         1,
         leer,
         octopus,
         zweiAlter(ZweiAlterTabelle::Groesse10)},
        {"900 blue-yellow",
         {20, 5, 1, 0.2f, 10, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandBlauGelb,
         octopus,
         normtabellen::BlauGelbWert(2, 0, alter).dB},
        {"600 central",
         {21, 3, 15, 0.1f, 10, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandOctopus,
         octopus,
         zweiAlter(ZweiAlterTabelle::Zentral2Grad)},
        {"900 bright",
         {20, 3, 15, 0.1f, 10.0f, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandOctopus,
         octopus,
         zweiAlter(ZweiAlterTabelle::VollfeldHell)},
        {"900 dark",
         {20, 3, 15, 0.1f, 1.27f, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandOctopus,
         octopus,
         zweiAlter(ZweiAlterTabelle::VollfeldDunkel)},
        {"900 10.2",
         {20, 3, 15, 0.1f, 10.2f, 0},
         probe,
         {},
         0,
         1,
         &normdaten::BandOctopus,
         octopus,
         zweiAlter(ZweiAlterTabelle::VollfeldHell) + 4.0f},
        {"900 other background", {20, 3, 15, 0.1f, 3.0f, 0}, probe, {}, 0, 0, leer, octopus, kKeinWert},
        {"900 duration not exactly 0.1",
         {20, 3, 15, 0.1000001f, 10.0f, 0},
         probe,
         {},
         0,
         0,
         leer,
         octopus,
         kKeinWert},
        {"Peristat", {11, 3, 15, 0.2f, 10, 0}, {{0, 0}}, {}, 0, 1, leer, hfa, 38.0f},
        {"Oculus delivered",
         {15, 3, 15, 0.2f, 10, 0},
         probe,
         {30.5f},
         0,
         1,
         &normdaten::BandOculus,
         hfa,
         30.5f},
        {"Oculus none delivered", {36, 3, 15, 0.2f, 10, 0}, probe, {}, 0, 0, leer, hfa, kKeinWert},
        {"M700 delivered", {19, 3, 15, 0.2f, 10, 0}, probe, {29.0f}, 0, 1, leer, hfa, 29.0f},
        {"M700 damaged", {19, 3, 15, 0.2f, 10, 0}, probe, {-6.49e32f}, 0, 0, leer, hfa, kKeinWert},
        {"Tomey delivered", {44, 3, 15, 0.2f, 10, 0}, probe, {28.0f}, 0, 1, leer, hfa, 28.0f},
        {"KOWA delivered", {37, 3, 15, 0.2f, 10, 0}, probe, {27.0f}, 0, 1, leer, kowa, 27.0f},
        {"type 3: no source", {3, 3, 15, 0.2f, 10, 0}, probe, {30.0f}, 0, 0, leer, keine, kKeinWert},
        {"type 46: no source", {46, 3, 15, 0.2f, 10, 0}, probe, {30.0f}, 0, 0, leer, keine, kKeinWert},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // A right eye, so the probe point is looked up unmirrored and agrees with the expected
        // values computed at (2, 0).
        Untersuchung u(f.s, f.punkte, 2, f.geliefert);
        EXPECT_EQ(u.Berechnen(alter, ordner), f.code);
        EXPECT_EQ(u.Vorhanden(), f.vorhanden);
        EXPECT_EQ(u.Band(), f.band);
        EXPECT_EQ(u.Grenzwerte(), f.grenzen);
        // A small tolerance, because the blend and the age term are formed in single precision.
        EXPECT_NEAR(u.Normwert(0), f.normwert, 1e-4);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
}

// The 4 dB must not reach a point whose value is 0. There 0 means "nothing known", and 4 dB would
// look like a real normal value in later comparisons.
TEST(Normals, FullFieldWithBackground10_2AddsFourDecibelsToValuesAboveZero)
{
    // Fixation (a value), a point outside the grid (0), a point the data do not cover (0).
    const std::vector<std::pair<double, double>> punkte{{0, 0}, {-70, 0}, {40, 0}};
    // The two exams differ only in the background, so any difference between their values comes
    // from the extra step for 10.2.
    Untersuchung zehn({20, 3, 15, 0.1f, 10.0f, 0}, punkte);
    Untersuchung zehnZwei({20, 3, 15, 0.1f, 10.2f, 0}, punkte);
    EXPECT_EQ(zehn.Berechnen(40.0f), 0);
    EXPECT_EQ(zehnZwei.Berechnen(40.0f), 0);
    EXPECT_FLOAT_EQ(zehnZwei.Normwert(0), zehn.Normwert(0) + 4.0f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(zehn.Normwert(i), 0.0f);
        EXPECT_EQ(zehnZwei.Normwert(i), 0.0f);
    }
}

// One point with data is enough for the exam to count as having normal values. Only when every
// point falls on cells without data are the flag and the band taken back.
TEST(Normals, AnExamWhoseTableHasNoDataForAnyPointHasNoNormalValues)
{
    struct Fall {
        const char* name;
        Stimulus s;
        std::vector<std::pair<double, double>> punkte;
        int vorhanden;
    };
    const Fall faelle[] = {
        {"size 10 off the meridian", {20, 10, 15, 0.5f, 10, 0}, {{2, 2}, {-6, 8}}, 0},
        {"size 10, one point on it", {20, 10, 15, 0.5f, 10, 0}, {{2, 2}, {-6, 0}}, 1},
        {"blue-yellow beyond the known rows", {1, 5, 1, 0.2f, 10, 0}, {{12, 12}, {0, -30}}, 0},
        // Points outside the grid are no lack of data: the table ran.
        {"blue-yellow outside the grid", {1, 5, 1, 0.2f, 10, 0}, {{95, 0}}, 1},
        {"Peristat off the catalogue", {11, 3, 15, 0.2f, 10, 0}, {{5, 5}, {10, -3}}, 0},
        {"Peristat at fixation", {11, 3, 15, 0.2f, 10, 0}, {{5, 5}, {0, 0}}, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Untersuchung u(f.s, f.punkte);
        // The source was found and ran, so the code is 0 even where the flag ends up 0. Callers
        // have to look at the flag as well.
        EXPECT_EQ(u.Berechnen(50.0f), 0);
        EXPECT_EQ(u.Vorhanden(), f.vorhanden);
        if (!f.vorhanden) {
            EXPECT_EQ(u.Band(), &normdaten::BandLeer);
            // The table look-up may have overwritten the 105 with 0, so the check asks only that
            // nothing above 0 is left, not that the point is untouched.
            for (std::size_t i = 0; i < f.punkte.size(); ++i)
                EXPECT_LE(u.Normwert(static_cast<int>(i)), 0.0f) << "no usable value at point " << i;
        }
    }
}

// Values from 105 up mean "none delivered", values below count. The pairs sit close to that
// border: 105.0 and 105.9 leave the exam without normal values, while 104.5 beside a 105.0 is
// enough to set the flag and the band. The numbers themselves are passed on unchanged in both
// exams.
TEST(Normals, DeliveredValuesAreCopiedAsTheyStand)
{
    Untersuchung keine({15, 3, 15, 0.2f, 10, 0}, {{3, 3}, {9, 9}}, 2, {105.0f, 105.9f});
    EXPECT_EQ(keine.Berechnen(50.0f), 0);
    EXPECT_EQ(keine.Vorhanden(), 0);
    EXPECT_EQ(keine.Band(), &normdaten::BandLeer);
    EXPECT_EQ(keine.Normwert(0), 105.0f);
    EXPECT_EQ(keine.Normwert(1), 105.9f);

    Untersuchung eine({16, 3, 15, 0.2f, 10, 0}, {{3, 3}, {9, 9}}, 2, {105.0f, 104.5f});
    EXPECT_EQ(eine.Berechnen(50.0f), 0);
    EXPECT_EQ(eine.Vorhanden(), 1);
    EXPECT_EQ(eine.Band(), &normdaten::BandOculus);
    EXPECT_EQ(eine.Normwert(0), 105.0f);
    EXPECT_EQ(eine.Normwert(1), 104.5f);
}

TEST(Normals, EachComputationStartsAfresh)
{
    Untersuchung u({0, 3, 15, 0.2f, 10, 0}, {{3, 3}});
    EXPECT_EQ(u.Berechnen(50.0f), 0);
    EXPECT_EQ(u.Band(), &normdaten::BandHfa);
    // A second run at the same age must end in the same state; the reset at its start may not
    // leave the band empty.
    EXPECT_EQ(u.Berechnen(50.0f), 0);
    EXPECT_EQ(u.Band(), &normdaten::BandHfa);
    // Remembered because the run at 2 years must leave this number in place although it withdraws
    // the flag that makes it valid.
    const float erster = u.Normwert(0);
    // The same exam at an invalid age: flags and band reset, point values and limits kept.
    EXPECT_EQ(u.Berechnen(2.0f), 1);
    EXPECT_EQ(u.Vorhanden(), 0);
    EXPECT_EQ(u.Band(), &normdaten::BandLeer);
    EXPECT_EQ(u.Normwert(0), erster);
    // These limits stem from the earlier runs; the refused age neither sets nor clears them.
    EXPECT_EQ(u.Grenzwerte(), (std::vector<int>{33, 20, 40}));
}

// --- Grid files -----------------------------------------------------------------------------------

TEST(NormalGridFiles, StrategyCorrectionsAndTheFovea)
{
    const std::string ordner = GleichfoermigeDateien("normals-corrections");
    // Age 50: 0.5 x 24 + 0.5 x 25 = 24.5 dB; size III 200 ms: minus 2 dB, plus the correction; a
    // point stored at (0, 0) gets the foveal value, without the 2 dB.
    struct Fall {
        int typ, strategie;
        // The date matters only for type 0 with strategy 15 or 16: up to 26 May 1995 the
        // correction is 1.5 dB, from 27 May 1995 on it is 0.5. The rows for types 13 and 33 carry
        // dates on either side to show that they always get 0.5.
        int tag, monat, jahr;
        float dauer;
        float korrektur;
        // Whether the duration counts as 200 ms after truncation, which brings the 2 dB reduction
        // and the strategy correction.
        bool standard;
    };
    const Fall faelle[] = {
        {0, 15, 26, 5, 1995, 0.2f, 1.5f, true},
        {0, 15, 27, 5, 1995, 0.2f, 0.5f, true},
        {0, 16, 1, 1, 2000, 0.2f, 0.5f, true},
        {0, 16, 31, 12, 1990, 0.2f, 1.5f, true},
        {13, 15, 1, 1, 1990, 0.2f, 0.5f, true},
        {33, 16, 1, 1, 2020, 0.2f, 0.5f, true},
        {0, 14, 1, 1, 2020, 0.2f, 0.5f, true},
        {13, 17, 1, 1, 2020, 0.2f, 1.5f, true},
        {33, 18, 1, 1, 2020, 0.2f, 1.5f, true},
        {33, 42, 1, 1, 2020, 0.2f, 1.2f, true},
        {13, 42, 1, 1, 2020, 0.2f, 0.0f, true},
        {0, 0, 1, 1, 2020, 0.2f, 0.0f, true},
        // 199.99 ms: rounds to 200 (the file applies) but truncates to 199 (no 2 dB, no correction).
        {0, 17, 1, 1, 2020, 0.19999f, 0.0f, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "type " << f.typ << " strategy " << f.strategie << " " << f.tag
                                        << "." << f.monat << "." << f.jahr);
        // The point at 29 degrees forces the grid file even for strategies that have a table of
        // their own. The second point takes the foveal value, the third is an ordinary one near
        // the centre.
        Untersuchung u({f.typ, 3, 15, f.dauer, 10, f.strategie}, {{29, 0}, {0, 0}, {3, -3}});
        // Has to be set before the computation, which reads the date to pick the correction.
        rohtest::DatumSetzen(u.daten->UntersuchungsTeil()->examDate, f.tag, f.monat, f.jahr);
        EXPECT_EQ(u.Berechnen(50.0f, ordner), 0);
        // Example, strategy 15 on 26 May 1995: ordinary points 24.5 - 2 + 1.5 = 24.0 dB, the fovea
        // 24.5 + 1.5 = 26.0 dB.
        const float grund = f.standard ? 22.5f : 24.5f;
        EXPECT_NEAR(u.Normwert(0), grund + f.korrektur, 1e-5);
        EXPECT_NEAR(u.Normwert(2), grund + f.korrektur, 1e-5);
        EXPECT_NEAR(u.daten->ErgebnisTeil()->FovealerNormwert, 24.5f + f.korrektur, 1e-5);
        EXPECT_NEAR(u.Normwert(1), 24.5f + f.korrektur, 1e-5);
    }
}

TEST(NormalGridFiles, InterpolationMirroringAndGrids)
{
    // Bytes rise with x: central 100 + 2 a, peripheral 50 + a, in every record.
    const std::string ordner = testenv::FreshDir("normals-gradient") + "/";
    // The byte depends neither on the record nor on b, so blending by age and moving in y change
    // nothing. What remains visible is the column, the choice of grid and the mirroring.
    auto gefaelle = [](int, bool zentral, int a, int) { return zentral ? 100 + 2 * a : 50 + a; };
    NorSchreiben(ordner + "HFA3.NOR", 10, gefaelle);
    NorSchreiben(ordner + "OCTOP3.NOR", 1, gefaelle);
    // In order: on a grid node, halfway between two columns, outside the central grid, and left of
    // fixation with a fraction to truncate.
    const std::vector<std::pair<double, double>> punkte{{10, 0}, {11, 5}, {36, 0}, {-10.7, 3}};
    struct Fall {
        int typ;
        int auge;
        std::vector<float> soll;
    };
    // The column is 15 + x / 2 in the central grid and 15 + x / 6 in the peripheral one. Mirrored,
    // (11, 5) is looked up at x = -11: a = 9.5, 119 / 5 = 23.8, less 2 dB gives 21.8. (36, 0)
    // becomes x = -36: a = 9, 59 / 5 = 11.8, giving 9.8.
    const Fall faelle[] = {
        // HFA, size III strategy 0 (grid because of the 36-degree point), 2 dB subtracted.
        // (10, 0): a = 20, 140 / 5 = 28; (11, 5): a = 20.5, 141 / 5; (36, 0): peripheral
        // a = 21, 71 / 5; (-10.7, 3) counts as (-10, 3): a = 10, 120 / 5.
        {0, 2, {26.0f, 26.2f, 12.2f, 22.0f}},
        // Every eye code other than right is mirrored here.
        {0, 1, {22.0f, 21.8f, 9.8f, 26.0f}},
        {0, 3, {22.0f, 21.8f, 9.8f, 26.0f}},
        {0, 0, {22.0f, 21.8f, 9.8f, 26.0f}},
        // Octopus type 1 at 20 years: rounded to whole dB.
        {1, 2, {28.0f, 28.0f, 14.0f, 24.0f}},
        // Type 12 always reads the peripheral grid and keeps the fraction: (10, 0): a = 16.667.
        {12, 2, {(50 + 15 + 10 / 6.0f) / 5, (50 + 15 + 11 / 6.0f) / 5, 14.2f, (50 + 15 - 10 / 6.0f) / 5}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "type " << f.typ << " eye " << f.auge);
        // Each family gets the duration its grid file requires: 200 ms for the HFA, 100 ms for the
        // Octopus types.
        const float dauer = f.typ == 0 ? 0.2f : 0.1f;
        Untersuchung u({f.typ, 3, 15, dauer, 1.0f, 0}, punkte, f.auge);
        // At 20 years the Octopus age term is 0, so the expected values come from the grid alone.
        EXPECT_EQ(u.Berechnen(20.0f, ordner), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(u.Normwert(i), f.soll[static_cast<std::size_t>(i)], 1e-4) << "point " << i;
    }
}

TEST(NormalGridFiles, OctopusAgeTermFoveaAndTheLowerBound)
{
    const std::string ordner = testenv::FreshDir("normals-octopus") + "/";
    // Fovea byte 153 (30 whole dB), all else 0.
    NorSchreiben(ordner + "OCTOP3.NOR", 1,
                 [](int, bool zentral, int a, int b) { return zentral && a == 15 && b == 15 ? 153 : 0; });
    NorSchreiben(ordner + "HFA3.NOR", 10, [](int, bool, int, int) { return 0; });
    struct Fall {
        int typ;
        float alter;
        float fovea;
        float punkt;
        float alterDanach;
    };
    // The age term is -0.065 dB for each year above 20: at 60 years 40 x 0.065 = 2.6. The foveal
    // value keeps that fraction for type 1 too, 30 - 2.6 = 27.4, although the type's other points
    // are rounded.
    const Fall faelle[] = {
        {12, 15.0f, 30.0f, 0.0f, 20.0f},   // the age term is 0 below 20 years
        {12, 60.0f, 27.4f, -1.0f, 60.0f},  // -2.6 dB, bounded at -1
        {1, 60.0f, 27.4f, -1.0f, 60.0f},   // rounded to -3, bounded at -1
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "type " << f.typ << " age " << f.alter);
        Untersuchung u({f.typ, 3, 15, 0.1f, 1.0f, 0}, {{10, 10}});
        EXPECT_EQ(u.Berechnen(f.alter, ordner), 0);
        EXPECT_NEAR(u.daten->ErgebnisTeil()->FovealerNormwert, f.fovea, 1e-5);
        EXPECT_NEAR(u.Normwert(0), f.punkt, 1e-5);
        // The age is raised to 20 in the object itself, not just in the formula, so it reads 20
        // after a computation at 15.
        EXPECT_EQ(u.Norm().Alter, f.alterDanach);
    }
    // HFA: 0 - 2 dB is bounded at -1 as well.
    Untersuchung hfa({0, 3, 15, 0.2f, 10, 5}, {{10, 10}});
    // Strategy 5 has no table, so the grid file is used even for a point near the centre.
    EXPECT_EQ(hfa.Berechnen(50.0f, ordner), 0);
    EXPECT_EQ(hfa.Normwert(0), -1.0f);
}

TEST(NormalGridFiles, GridLookUp)
{
    // A grid byte sits at 31 a + b, with x = 0 at a = 15 and y = 0 at b = 15. The filler 100
    // stands for 20 dB.
    std::vector<uint8_t> raster(961, 100);
    raster[31 * 16 + 16] = 255;  // (a 16, b 16): x = +2, y = +2 at 2 degrees
    raster[31 * 30 + 15] = 40;   // the right edge at y = 0
    struct Fall {
        int16_t abstand;
        float x, y;
        // 0 is a marker in this table: it asks for exactly -1, the answer for "no value".
        float soll;
    };
    // A byte of 255 enters the average as -5. At (1, 1) the point lies midway between four nodes,
    // one of them 255: (300 - 5) / 4 = 73.75, and 73.75 / 5 = 14.75. At x = 31 the column is 30.5;
    // there is no column 31 to blend with, so the last one counts alone, 40 / 5 = 8. At x = 32 the
    // column is 31 and the point is outside.
    const Fall faelle[] = {
        {2, 0, 0, 20.0f},     {2, 1, 1, 14.75f},  // (100 + 100 + 100 - 5) / 4 / 5: one byte without value
        {2, 2, 2, 0.0f},                          // on the byte without value: -5 / 5 -> -1
        {2, 30, 0, 8.0f},                         // the last column: the byte alone
        {2, 31, 0, 8.0f},                         // beyond it within the grid's last cell
        {2, 32, 0, -1.0f},                        // outside the grid
        {2, -31, 0, -1.0f},   {2, 0, 61, -1.0f}, {6, 100, 0, -1.0f},  // beyond 90 degrees
        {6, -90, -90, 20.0f},                                         // the corner
        {0, 0, 0, -1.0f},                                             // no spacing
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.abstand << " (" << f.x << ", " << f.y << ")");
        const float wert = GFNorm_klasse::RasterWert(f.abstand, f.x, f.y, raster.data());
        if (f.soll == 0.0f)
            EXPECT_EQ(wert, -1.0f);
        else
            EXPECT_NEAR(wert, f.soll, 1e-5);
    }
    std::vector<uint8_t> leer(961, 255);
    // With four neighbours all without value the average is -5, so the result is -5 / 5 = -1 and
    // no blend of missing bytes can pass for a reading.
    EXPECT_EQ(GFNorm_klasse::RasterWert(2, 1.5f, -3.5f, leer.data()), -1.0f);
    // A coordinate that is not a number must be caught before it is turned into an index; the null
    // grid in the next line must be caught before any read.
    EXPECT_EQ(GFNorm_klasse::RasterWert(2, NAN, 0.0f, raster.data()), -1.0f);
    EXPECT_EQ(GFNorm_klasse::RasterWert(2, 0.0f, 0.0f, nullptr), -1.0f);
}

TEST(NormalGridFiles, AMissingFileIsShownOnceAndGivesNoNormalValues)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // Which missing files have been told is remembered across exams for the whole run. Cleared
    // here so that the first warning appears no matter which tests ran before.
    GFNorm_klasse::FehlendeVergessen();
    const std::string ordner = testenv::FreshDir("normals-missing") + "/";
    // Known texts make the wording checkable. %1 is replaced by the full path of the file; each of
    // the three grid files has its own text number.
    SetLanguageTexts({{55411, "HFA file %1 missing: no deviations without it."},
                      {55412, "Octopus file %1 missing."},
                      {55410, "Octopus 1-2-3 file %1 missing: not installed with the program."}});
    Untersuchung u({0, 3, 15, 0.2f, 10, 0}, {{29, 0}, {3, 3}, {-9, 9}, {0, 0}});
    // Code 100 reports a needed grid file that is missing or, as the next test shows, damaged.
    EXPECT_EQ(u.Berechnen(50.0f, ordner), 100);
    ASSERT_EQ(Warnungen().size(), 1u);
    EXPECT_EQ(Warnungen()[0].kind, DialogRequest::Kind::Warning);
    EXPECT_EQ(Warnungen()[0].text, "HFA file " + ordner + "HFA3.NOR missing: no deviations without it.");
    EXPECT_EQ(u.Vorhanden(), 0);
    EXPECT_EQ(u.Band(), &normdaten::BandLeer);
    EXPECT_EQ(u.Normwert(1), kKeinWert);
    // Every later computation looks for it again and gets no normal values, but the file is told
    // once in the run, whatever the exam; another missing file is told on its own.
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(u.Berechnen(50.0f, ordner), 100);
    // Another exam object with the other eye: the memory of told files does not hang on the exam,
    // so no second warning follows.
    Untersuchung zweite({0, 3, 15, 0.2f, 10, 0}, {{29, 0}, {3, 3}, {-9, 9}, {0, 0}}, 1);
    EXPECT_EQ(zweite.Berechnen(50.0f, ordner), 100);
    EXPECT_EQ(zweite.Vorhanden(), 0);
    EXPECT_TRUE(Warnungen().empty());
    Untersuchung octopus({1, 3, 15, 0.1f, 1.0f, 0}, {{3, 3}});
    EXPECT_EQ(octopus.Berechnen(50.0f, ordner), 100);
    ASSERT_EQ(Warnungen().size(), 1u);
    EXPECT_EQ(Warnungen()[0].text, "Octopus file " + ordner + "OCTOP3.NOR missing.");
    // The Octopus 1-2-3 file says that it is not shipped.
    testenv::Dialogs().ClearShown();
    Untersuchung octo123({2, 3, 15, 0.1f, 10.0f, 0}, {{3, 3}});
    EXPECT_EQ(octo123.Berechnen(50.0f, ordner), 100);
    ASSERT_EQ(Warnungen().size(), 1u);
    EXPECT_EQ(Warnungen()[0].text,
              "Octopus 1-2-3 file " + ordner + "OCTO123.NOR missing: not installed with the program.");
    // The texts are global, so they are emptied again before other tests run.
    SetLanguageTexts({});
    // Put there, it is read at the next computation.
    NorSchreiben(ordner + "HFA3.NOR", 10, [](int k, bool, int, int) { return 100 + 5 * k; });
    // The remembered miss silences only the warning, not the search, so the same exam finds the
    // new file without any reset.
    EXPECT_EQ(u.Berechnen(50.0f, ordner), 0);
    EXPECT_EQ(u.Vorhanden(), 1);
}

TEST(NormalGridFiles, AFileWithoutTheNeededRecordsIsDamaged)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55009);
    const std::string ordner = testenv::FreshDir("normals-short") + "/";
    struct Fall {
        int saetze;
        std::size_t kuerzen;
        float alter;
        int16_t code;
    };
    // Both records are required even if one has weight 0: at 25 years record 3 contributes
    // nothing, yet three records (0 to 2) are not enough. At 20 years records 1 and 2 suffice.
    // With six records cut by 100 bytes, the end of record 5 is gone, which 50 years needs.
    const Fall faelle[] = {
        {10, 0, 50.0f, 0},     // complete
        {3, 0, 20.0f, 0},      // records 1 and 2 are there
        {3, 0, 25.0f, 100},    // record 3 is missing
        {3, 0, 50.0f, 100},    // records 4 and 5 are missing
        {6, 100, 50.0f, 100},  // record 5 is cut short
        {0, 0, 50.0f, 100},    // an empty file
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.saetze << " records, age " << f.alter);
        testenv::Dialogs().ClearShown();
        // Overwrites the same file for every case, so each computation has to read it anew.
        NorSchreiben(
            ordner + "HFA3.NOR", f.saetze, [](int k, bool, int, int) { return 100 + k; }, f.kuerzen);
        Untersuchung u({0, 3, 15, 0.2f, 10, 5}, {{3, 3}, {9, 9}});
        EXPECT_EQ(u.Berechnen(f.alter, ordner), f.code);
        if (f.code == 0) {
            EXPECT_EQ(u.Vorhanden(), 1);
            EXPECT_TRUE(Warnungen().empty());
            continue;
        }
        EXPECT_EQ(u.Vorhanden(), 0);
        EXPECT_EQ(u.Band(), &normdaten::BandLeer);
        EXPECT_EQ(u.Normwert(0), kKeinWert);
        // Exactly one warning in every failing case, without clearing the memory of missing files
        // in between: a damaged file is reported at each computation, unlike a missing one.
        ASSERT_EQ(Warnungen().size(), 1u);
        EXPECT_EQ(Warnungen()[0].textId, 55009);
        EXPECT_NE(Warnungen()[0].text.find(ordner + "HFA3.NOR"), std::string::npos);
        // Both record buffers must be all zero after a failure, even when the lower record could
        // be read. Otherwise half-loaded data could be taken for normal values later.
        for (int i = 0; i < GFNorm_klasse::kSatzLaenge; ++i) {
            ASSERT_EQ(u.Norm().SatzUnten[static_cast<std::size_t>(i)], 0);
            ASSERT_EQ(u.Norm().SatzOben[static_cast<std::size_t>(i)], 0);
        }
    }
    // A one-record Octopus file serves every age.
    NorSchreiben(ordner + "OCTOP3.NOR", 1, [](int, bool, int, int) { return 150; });
    // Octopus types use record 0 for both halves of the blend, so one record is enough at 80
    // years.
    Untersuchung octopus({1, 3, 15, 0.1f, 1.0f, 0}, {{3, 3}});
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(octopus.Berechnen(80.0f, ordner), 0);
    EXPECT_EQ(octopus.Vorhanden(), 1);
    EXPECT_TRUE(Warnungen().empty());
}

TEST(NormalGridFiles, AFovealByteWithoutValueIsNoValue)
{
    const std::string ordner = testenv::FreshDir("normals-fovea") + "/";
    NorSchreiben(ordner + "HFA3.NOR", 10,
                 [](int, bool zentral, int a, int b) { return zentral && a == 15 && b == 15 ? 255 : 150; });
    Untersuchung u({0, 3, 15, 0.2f, 10, 17}, {{0, 0}, {29, 0}});
    // Strategy 17 would add 1.5 dB here. A foveal byte of 255 must stay at exactly -1, without the
    // correction, or a missing value would turn into 0.5 dB.
    EXPECT_EQ(u.Berechnen(50.0f, ordner), 0);
    EXPECT_EQ(u.daten->ErgebnisTeil()->FovealerNormwert, -1.0f);
    EXPECT_EQ(u.Normwert(0), -1.0f);
}

// --- The installed grid files ---------------------------------------------------------------------

namespace {

// The grid file as its text source describes it (resources/normals/nor/<name>.txt).
std::string NorAusText(const std::string& name)
{
    // Derived from the path the compiler saw, so the source tree has to be present where the test
    // runs.
    std::string quelle = __FILE__;
    quelle = quelle.substr(0, quelle.rfind("tests/visualfield/")) + "resources/normals/nor/" + name + ".txt";
    std::ifstream text(quelle);
    EXPECT_TRUE(text.good()) << quelle;
    std::string inhalt;
    std::string zeile;
    std::vector<std::vector<int>> block;
    std::string datei;
    auto blockAbschliessen = [&](bool zentral) {
        // The first heading has no block before it and must not add an empty grid.
        if (block.empty())
            return;
        std::string raster(961, '\0');
        for (int zeileNr = 0; zeileNr < 31; ++zeileNr)
            for (int a = 0; a < 31; ++a)
                raster[static_cast<std::size_t>(31 * a + 30 - zeileNr)] =
                    static_cast<char>(block[static_cast<std::size_t>(zeileNr)][static_cast<std::size_t>(a)]);
        datei += raster;
        (void)zentral;
        block.clear();
    };
    bool zentral = true;
    while (std::getline(text, zeile)) {
        if (zeile.empty() || zeile[0] == '#')
            continue;
        // A heading closes the grid collected so far; its own numbers follow on the next lines.
        if (zeile[0] == '@') {
            blockAbschliessen(zentral);
            zentral = zeile.find("central") != std::string::npos;
            continue;
        }
        std::istringstream werte(zeile);
        block.emplace_back();
        for (int v; werte >> v;)
            block.back().push_back(v);
    }
    // No heading follows the last grid, so it is closed here; otherwise the result would be 961
    // bytes short.
    blockAbschliessen(zentral);
    return datei;
}

// Read in binary mode, so no byte is altered as a line ending. A file that cannot be opened gives
// an empty string, which the size check of the caller then reports.
std::string DateiInhalt(const std::string& pfad)
{
    std::ifstream datei(pfad, std::ios::binary);
    std::ostringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
}

}  // namespace

TEST(NormalGridFiles, InstalledFilesLieInTheProgramFolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string programm = System_klasse::ApplikationVerzeichnis();
    // Ten records of 1922 bytes for the first file, a single one for the second, which serves
    // every age.
    for (const auto& [name, laenge] : {std::pair{"HFA3", 19220u}, std::pair{"OCTOP3", 1922u}}) {
        SCOPED_TRACE(name);
        const std::string inhalt = DateiInhalt(programm + name + ".NOR");
        ASSERT_EQ(inhalt.size(), laenge);
        EXPECT_TRUE(inhalt == NorAusText(name)) << "the file holds its text grids, y ascending";
    }
    // An HFA exam that needs the grid file finds it without a warning.
    Untersuchung hfa({0, 3, 15, 0.2f, 10, 17}, {{29, 0}, {3, 3}});
    // No folder is passed, so this checks the default one. The point at 29 degrees makes the grid
    // file necessary despite strategy 17 having a table.
    EXPECT_EQ(hfa.Berechnen(50.0f), 0);
    EXPECT_EQ(hfa.Vorhanden(), 1);
    EXPECT_GT(hfa.Normwert(1), 20.0f);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    // No "OCTO123" data exist: such an exam says so once and has no normal values.
    GFNorm_klasse::FehlendeVergessen();
    Untersuchung octo123({2, 3, 15, 0.2f, 10, 0}, {{3, 3}});
    EXPECT_EQ(octo123.Berechnen(50.0f), 100);
    EXPECT_EQ(octo123.Vorhanden(), 0);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
}

TEST(Normals, RankComparison)
{
    // Only the second number decides: the larger one comes first, so sorting with this gives
    // descending order. a and c differ in the first number but tie at 5, hence 0; a null argument
    // on either side also counts as a tie.
    const int16_t a[2] = {0, 5}, b[2] = {1, 3}, c[2] = {2, 5};
    EXPECT_EQ(RangVergleich(a, b), -1);
    EXPECT_EQ(RangVergleich(b, a), 1);
    EXPECT_EQ(RangVergleich(a, c), 0);
    EXPECT_EQ(RangVergleich(nullptr, a), 0);
    EXPECT_EQ(RangVergleich(a, nullptr), 0);
}
