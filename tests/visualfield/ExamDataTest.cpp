/*
 * Builds exam objects from raw exams and checks what the constructor copies, translates or
 * refuses, then what the finished object derives: report name, age and normal values. The raw
 * exams are filled from a shared pattern and adjusted before the exam object is constructed from
 * them. Serious errors collect in one shared dialog list; tests that expect one allow that kind
 * first, and the loops that expect reports clear the list for each case, because the checks
 * compare the whole list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/ExamData.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

using rohtest::DatumSetzen;
using rohtest::Fehlerberichte;
using rohtest::MusterFuellen;
using rohtest::ZeitSetzen;

namespace {
// Compared as whole lists, so a surplus report fails a test just as a missing one does.
const std::vector<std::string> kKeinBericht;
const std::vector<std::string> kEinBericht{"GfDaten GFDaten_klasse -1"};
}  // namespace

TEST(ExamData, CopiesEveryPartOfTheStructuredExam)
{
    GFRohdaten_klasse roh;
    MusterFuellen(roh);
    GFRohdatenSatz_klasse& satz = *roh.Block();
    satz.recordNumber = 12;
    satz.Patient.diagnosis = "Glaukom";
    satz.Texte.pupil = "3 mm";
    satz.Kennung.testNumber = 77;
    satz.Kennung.age = 74.5f;
    satz.Parameter.stimulusSize = 3;
    satz.Parameter.strategy.strategyVariant = 14;
    satz.Parameter.strategy.strategyName = "SITA";
    satz.Parameter.NormwerteVorhanden = 1;
    satz.Parameter.NormwerteBerechenbar = 1;
    satz.Ergebnis.blindSpotX = 15;
    satz.Ergebnis.falsePositives = {2, 16, 13, 20, "13%", "13% (2/16)"};
    satz.Ergebnis.referenceLevel = 30.0f;
    satz.Ergebnis.FovealerNormwert = 35.5f;
    satz.Ergebnis.Reserviert = 9;
    // Beyond the count: not part of the exam.
    *roh.PunktLage(2) = {100, 200};
    *roh.PunktErgebnis(2) = {5, 5, 5, 5.0f};

    GFDaten_klasse daten(roh);

    EXPECT_EQ(*daten.SatzNummer(), 12);
    EXPECT_EQ(*daten.Status(), 0);
    EXPECT_EQ(daten.PatientTeil()->patientName, "Testfall, Anna");
    EXPECT_EQ(daten.PatientTeil()->diagnosis, "Glaukom");
    EXPECT_EQ(daten.PatientTeil()->birthDate.Gepackt, satz.Patient.birthDate.Gepackt);
    EXPECT_EQ(daten.TextTeil()->pupil, "3 mm");
    const GFUntersuchungsTeil_klasse& kennung = *daten.UntersuchungsTeil();
    EXPECT_EQ(kennung.testNumber, 77);
    EXPECT_EQ(kennung.age, 74.5f);
    EXPECT_EQ(kennung.program.Text, "30-2");
    EXPECT_EQ(kennung.examTime.Gepackt, satz.Kennung.examTime.Gepackt);
    const GFParameterTeil_klasse& parameter = *daten.ParameterTeil();
    EXPECT_EQ(parameter.stimulusSize, 3);
    EXPECT_EQ(parameter.backgroundColour, -1);
    EXPECT_EQ(parameter.strategy.strategyVariant, 14);
    EXPECT_EQ(parameter.strategy.strategyName, "SITA");
    EXPECT_EQ(parameter.NormwerteVorhanden, 1);
    EXPECT_EQ(parameter.NormwerteBerechenbar, 1);
    const GFErgebnisTeil_klasse& ergebnis = *daten.ErgebnisTeil();
    EXPECT_EQ(ergebnis.blindSpotX, 15);
    EXPECT_EQ(ergebnis.blindSpotY, 100);
    EXPECT_EQ(ergebnis.falsePositives.Gesamt, 16);
    EXPECT_EQ(ergebnis.falsePositives.Grenzwert, 20);
    EXPECT_EQ(ergebnis.falsePositives.VollText, "13% (2/16)");
    EXPECT_EQ(ergebnis.referenceLevel, 30.0f);
    EXPECT_EQ(ergebnis.FovealerNormwert, 35.5f);
    EXPECT_EQ(ergebnis.Reserviert, 9);

    ASSERT_EQ(*daten.PunktAnzahl(), 2);
    // 768 is 3 degrees, counted in steps of 1/256 degree.
    EXPECT_EQ(daten.PunktLage(0)->x, 768);
    EXPECT_EQ(daten.PunktLage(1)->y, 768);
    EXPECT_EQ(daten.PunktErgebnis(1)->value1, 31);
    EXPECT_EQ(daten.PunktErgebnis(1)->normalValue, 29.25f);
    // The raw exam holds (100, 200) and 5 in its third point, but its count is 2, so this slot
    // keeps its zeros.
    EXPECT_EQ(daten.PunktLage(2)->x, 0);
    EXPECT_EQ(daten.PunktErgebnis(2)->value1, 0);

    // Room for the normal values: nothing there yet.
    for (int k = 0; k < GFDaten_klasse::kKurvenStufen; ++k) {
        EXPECT_EQ(daten.KurveUntergrenze()[k], -9.9f);
        EXPECT_EQ(daten.KurveObergrenze()[k], -9.9f);
    }
    EXPECT_EQ(daten.PunktNormwert(0)->Normwert, 105.0f);
    EXPECT_EQ(daten.PunktNormwert(399)->Normwert, 105.0f);
    EXPECT_EQ(daten.PunktLage(400), nullptr);
    EXPECT_EQ(daten.PunktNormwert(-1), nullptr);
    EXPECT_EQ(Fehlerberichte(), kKeinBericht);
}

// The eye is kept in two places that differ for an unknown code. Auge() falls back to 0, while the
// eye in UntersuchungsTeil() keeps what came in: 4 gives 0 and 4 with one report. Letters are
// case-sensitive, so 'D' becomes 2 but 'd' is unknown.
TEST(ExamData, EyeLettersAndCodesBecomeTheEyeCode)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Case {
        int rawEye;
        int auge;
        int kennungEye;
        bool reported;
    };
    const Case cases[] = {
        {'D', 2, 2, false}, {'S', 1, 1, false}, {'B', 3, 3, false},  {'N', 0, 0, false},
        {0, 0, 0, false},   {1, 1, 1, false},   {2, 2, 2, false},    {3, 3, 3, false},
        {4, 0, 4, true},    {-1, 0, -1, true},  {'d', 0, 'd', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawEye);
        testenv::Dialogs().ClearShown();
        GFRohdaten_klasse roh;
        MusterFuellen(roh);
        roh.UntersuchungDaten()->eye = c.rawEye;
        GFDaten_klasse daten(roh);
        EXPECT_EQ(*daten.Auge(), c.auge);
        EXPECT_EQ(daten.UntersuchungsTeil()->eye, c.kennungEye);
        EXPECT_EQ(Fehlerberichte(), c.reported ? kEinBericht : kKeinBericht);
        // The object stays usable.
        EXPECT_EQ(*daten.PunktAnzahl(), 2);
    }

    // A left eye that travelled through the block.
    GFRohdaten_klasse roh;
    MusterFuellen(roh);
    // The letter is written into the header bytes while the exam is in block form, format 1.
    // Switching back to format 2 afterwards reads it into the structured parts, so the write has
    // to stand between the two calls.
    roh.FormatSetzen(1);
    rohblock::SchreibI16(roh.Kopf()->data(), rohblock::kEye, 'S');
    roh.FormatSetzen(2);
    GFDaten_klasse daten(roh);
    EXPECT_EQ(*daten.Auge(), 1);
    EXPECT_EQ(daten.UntersuchungsTeil()->eye, 1);
}

// The arrays hold 400 points. A larger count is cut to 400 and reported, whereas a negative one is
// kept as it is, copies nothing and is not reported.
TEST(ExamData, PointCountsOutsideTheArraysCopyWhatFits)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Case {
        int16_t count;
        int16_t held;
        int copied;
        bool reported;
    };
    const Case cases[] = {
        {-1, -1, 0, false},     {-5, -5, 0, false},    {0, 0, 0, false},        {3, 3, 3, false},
        {400, 400, 400, false}, {401, 400, 400, true}, {32767, 400, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        testenv::Dialogs().ClearShown();
        GFRohdaten_klasse roh;
        MusterFuellen(roh);
        // Each value is its index plus 1 and so never 0, the value of a slot that was not copied.
        // With a count of 3 the values 1, 2 and 3 match, while slot 3 holds 0 instead of 4.
        for (int16_t i = 0; i < 400; ++i)
            *roh.PunktErgebnis(i) = {static_cast<int16_t>(i + 1), 0, 0, 0.0f};
        *roh.PunktAnzahl() = c.count;

        GFDaten_klasse daten(roh);
        EXPECT_EQ(*daten.PunktAnzahl(), c.held);
        int copied = 0;
        for (int16_t i = 0; i < 400; ++i)
            copied += daten.PunktErgebnis(i)->value1 == i + 1 ? 1 : 0;
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(Fehlerberichte(), c.reported ? kEinBericht : kKeinBericht);
    }
}

TEST(ExamData, ARawExamThatIsNotStructuredIsReportedAndGivesAnEmptyExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    GFRohdaten_klasse roh;
    MusterFuellen(roh);
    roh.FormatSetzen(1);
    GFDaten_klasse daten(roh);
    // The constructor reports the wrong format but still yields an object that can be queried. Its
    // count of -1 tells it from a structured exam with 0 points, and the raw exam stays in its
    // block form.
    EXPECT_EQ(Fehlerberichte(), kEinBericht);
    EXPECT_EQ(*daten.Auge(), 0);
    EXPECT_EQ(*daten.PunktAnzahl(), -1);
    EXPECT_EQ(daten.UntersuchungsTeil()->instrumentType, 4);
    EXPECT_EQ(daten.PatientTeil()->patientName, "");
    EXPECT_NE(roh.Kopf(), nullptr);
}

// Art 0 and 3 take the eye from the exam, so an argument of 1 still gives OD. Art 2 takes it from
// the argument and drops the prefix for 0. An Art with no ending of its own, such as 9, leaves
// just the common beginning.
TEST(ExamData, ReportNameNamesTheDisplay)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Case {
        int32_t art;
        int32_t auge;
        const char* ende;
    };
    const std::string anfang = "1950-03-07_ID_0000004711_TESTFALLAN_SORN_";
    const Case cases[] = {
        {0, 0, "OD_2024-05-17_1432_30-2"},
        {0, 1, "OD_2024-05-17_1432_30-2"},
        {1, 1, "LEFTRIGHT"},
        {2, 1, "OS_SERIES"},
        {2, 0, "SERIES"},
        {2, 3, "OU_SERIES"},
        {3, 1, "OD_TREND"},
        {9, 1, ""},
    };
    GFRohdaten_klasse roh;
    MusterFuellen(roh);
    GFDaten_klasse daten(roh);
    for (const Case& c : cases)
        EXPECT_EQ(daten.Report_Name(c.art, c.auge), anfang + c.ende) << c.art << "/" << c.auge;

    // Art 1 ignores the exam's eye; the program's display name keeps its blanks but loses what
    // may not stand in a file name, and so does the id.
    GFRohdaten_klasse links;
    MusterFuellen(links);
    links.UntersuchungDaten()->eye = 1;
    // The leading blanks, the slash and the colon go, the inner blanks stay, and the text is cut
    // at 20 characters: "MACULA 102", two blanks and "SPEZIAL-". The id "../47" shrinks to 47 and
    // is padded with zeros to ten digits.
    links.UntersuchungDaten()->program.Text = "  Macula 10/2:  Spezial-Programm lang";
    links.PatientDaten()->patientId = "../47";
    GFDaten_klasse linksDaten(links);
    EXPECT_EQ(linksDaten.Report_Name(1, 0), "1950-03-07_ID_0000000047_TESTFALLAN_SORN_LEFTRIGHT");
    EXPECT_EQ(linksDaten.Report_Name(0, 0),
              "1950-03-07_ID_0000000047_TESTFALLAN_SORN_OS_2024-05-17_1432_MACULA 102  SPEZIAL-");
    EXPECT_EQ(Fehlerberichte(), kKeinBericht);

    GFRohdaten_klasse ohneAuge;
    MusterFuellen(ohneAuge);
    ohneAuge.UntersuchungDaten()->eye = 0;
    GFDaten_klasse ohneAugeDaten(ohneAuge);
    // With eye 0 in the exam even Art 1 gives no name, and the argument 2 does not stand in for
    // the missing eye. The report list was still empty just before, so the one entry comes from
    // here.
    EXPECT_EQ(ohneAugeDaten.Report_Name(1, 2), "");
    EXPECT_EQ(Fehlerberichte(), std::vector<std::string>{"GfDaten Report_Name -1"});
}

// The age is counted in years of 12 months with 31 days each: a day is 1/372, an hour 1/8928 and a
// minute 1/535680. From the 7th to the 17th adds 10/372. Without a birth date the exam date itself
// is the reference, so the date parts cancel out and 14:32 leaves about 0.0016.
TEST(ExamData, AlterBerechnenTakesTheAgeFromBirthDateToExamDateAndTime)
{
    struct Case {
        int geburtTag, geburtMonat, geburtJahr;
        int stunde, minute;
        double alter;
    };
    const Case cases[] = {
        // 2024 + 5/12 + 17/372 - (1950 + 3/12 + 7/372)
        {7, 3, 1950, 0, 0, 74.0 + 2.0 / 12.0 + 10.0 / 372.0},
        {7, 3, 1950, 12, 0, 74.0 + 2.0 / 12.0 + 10.0 / 372.0 + 12.0 / 8928.0},
        // Without a birth date only the time of day counts.
        {0, 0, 0, 14, 32, 14.0 / 8928.0 + 32.0 / 535680.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.geburtJahr << " " << c.stunde << ":" << c.minute);
        GFRohdaten_klasse roh;
        MusterFuellen(roh);
        DatumSetzen(roh.PatientDaten()->birthDate, c.geburtTag, c.geburtMonat, c.geburtJahr);
        ZeitSetzen(roh.UntersuchungDaten()->examTime, c.stunde, c.minute, 0);
        GFDaten_klasse daten(roh);
        daten.AlterBerechnen();
        const GFUntersuchungsTeil_klasse& kennung = *daten.UntersuchungsTeil();
        // Single precision of a year number near 2024: about 1e-4.
        EXPECT_NEAR(kennung.age, c.alter, 2e-4);
        EXPECT_EQ(kennung.patientNameCopy, "Testfall, Anna");
        const uint32_t referenz =
            c.geburtJahr ? daten.PatientTeil()->birthDate.Gepackt : kennung.examDate.Gepackt;
        EXPECT_EQ(kennung.ageReferenceDate.Gepackt, referenz);
    }
}

TEST(ExamData, NormwerteBerechnenRecomputesTheAgeEachTime)
{
    // Without a birth date the age is the time of day alone: too young for normal values, so
    // no normal-value source is looked for.
    GFRohdaten_klasse roh;
    MusterFuellen(roh);
    roh.PatientDaten()->birthDate = Datum_klasse();
    GFDaten_klasse daten(roh);
    ASSERT_NE(daten.Normwerte(), nullptr);
    // The result is 1 although NormwerteVorhanden stays 0, so callers cannot take it as a sign
    // that normal values exist.
    EXPECT_EQ(daten.NormwerteBerechnen(roh), 1);
    EXPECT_NEAR(daten.UntersuchungsTeil()->age, 14.0 / 8928.0 + 32.0 / 535680.0, 2e-4);
    // The time is changed in the exam object alone, while the raw exam still says 14:32. An age of
    // 0 after the second call shows that it is computed anew from the object's own fields; the old
    // 0.0016 would miss the tolerance of 0.0002.
    ZeitSetzen(daten.UntersuchungsTeil()->examTime, 0, 0, 0);
    EXPECT_EQ(daten.NormwerteBerechnen(roh), 1);
    EXPECT_NEAR(daten.UntersuchungsTeil()->age, 0.0, 2e-4);
    EXPECT_EQ(daten.ParameterTeil()->NormwerteVorhanden, 0);
    EXPECT_EQ(Fehlerberichte(), kKeinBericht);
}
