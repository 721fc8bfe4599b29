/*
 * Tests GFRohdaten_klasse, the object that holds an exam as a flat block, as a structured record
 * or not at all. FormatSetzen() moves it between these forms, so the first tests fix its state
 * table and the way assignment fills and flags the object. The later ones check plausibility,
 * comparison, the composed names and lines, and the catch trial texts, mostly by making one change
 * to the example exam from MusterFuellen(). Several operations change or restore the form as a
 * side effect, so FormOf() is checked along with the results. The line test also sets global texts
 * and the global date format, and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Options.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

using rohtest::Fehlerberichte;
using rohtest::MusterFuellen;

namespace {
// The three states are told apart by the pointers: Kopf() is set for Flat, Block() for Structured
// and neither for Empty.
enum class Form { Empty, Flat, Structured };

// Both pointers set at once breaks the rule that an exam has one form at a time. EXPECT records
// that failure and goes on, and such an object then counts as Flat.
Form FormOf(GFRohdaten_klasse& exam)
{
    EXPECT_FALSE(exam.Kopf() && exam.Block()) << "both forms after a public operation";
    if (exam.Kopf())
        return Form::Flat;
    return exam.Block() ? Form::Structured : Form::Empty;
}

// Empties the object first, so its earlier state has no influence. The flat form is reached
// through the structured example, because flattening an empty object would give a block with
// nothing but a head.
void Bring(GFRohdaten_klasse& exam, Form form)
{
    exam.FormatSetzen(0);
    if (form == Form::Flat) {
        MusterFuellen(exam);
        exam.FormatSetzen(1);
    } else if (form == Form::Structured) {
        MusterFuellen(exam);
    }
}

// The example exam flattened into a block.
GFRohBlock MusterBlock()
{
    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    exam.FormatSetzen(1);
    // Returned by value, since Kopf() points to the block of the local exam.
    return *exam.Kopf();
}
}  // namespace

TEST(RawExam, FormatSetzenFollowsTheStateTable)
{
    struct Case {
        Form from;
        int16_t mode;
        Form to;
        int valid;
    };
    // The last column is DatenGueltig afterwards. It becomes 1 just where existing data are
    // converted from one form into the other. Asking for the form the object already has clears
    // the flag, and so does an unknown mode such as 7, although both leave the form alone.
    const Case cases[] = {
        {Form::Empty, 1, Form::Flat, 0},
        {Form::Empty, 2, Form::Structured, 0},
        {Form::Flat, 2, Form::Structured, 1},
        {Form::Structured, 1, Form::Flat, 1},
        {Form::Flat, 1, Form::Flat, 0},
        {Form::Structured, 2, Form::Structured, 0},
        {Form::Empty, 0, Form::Empty, 0},
        {Form::Flat, 0, Form::Empty, 0},
        {Form::Structured, 0, Form::Empty, 0},
        {Form::Flat, 7, Form::Flat, 0},
        {Form::Structured, 7, Form::Structured, 0},
        {Form::Empty, 7, Form::Empty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.from) << " mode " << c.mode);
        GFRohdaten_klasse exam;
        Bring(exam, c.from);
        *exam.DatenGueltig() = 1;
        // The flag was set to 1 just before, so a 0 afterwards is the work of this call.
        exam.FormatSetzen(c.mode);
        EXPECT_EQ(FormOf(exam), c.to);
        EXPECT_EQ(*exam.DatenGueltig(), c.valid);
    }
    // The forms keep their content where they do not change.
    GFRohdaten_klasse exam;
    Bring(exam, Form::Structured);
    exam.FormatSetzen(2);
    EXPECT_EQ(exam.PatientDaten()->patientName, "Testfall, Anna");
    exam.FormatSetzen(1);
    // Neither the repeated request above nor an unknown mode may rebuild the form, which would
    // lose the patient's name.
    exam.FormatSetzen(7);
    EXPECT_EQ(rohblock::LiesText(exam.Kopf()->data(), rohblock::kPatientName, 64), "Testfall, Anna");
}

TEST(RawExam, EmptyObjectMadeFlatHoldsOnlyTheHeadOfAFreshBlock)
{
    GFRohdaten_klasse exam;
    exam.FormatSetzen(1);
    ASSERT_NE(exam.Kopf(), nullptr);
    const GFRohBlock& b = *exam.Kopf();
    EXPECT_EQ(rohblock::LiesI32(b.data(), 0), 15328);
    EXPECT_EQ(rohblock::LiesI32(b.data(), 4), 32);
    EXPECT_EQ(rohblock::LiesI32(b.data(), 12),
              GFRohdaten_klasse::SpeicherVerwalter().MemoryHandleAusPointer(&b));
    // Starts behind the handle, which occupies bytes 12 to 15.
    for (int k = 16; k < 15328; ++k)
        ASSERT_EQ(b[k], 0) << k;
    // It holds no exam, yet it is not empty: the level-0 check passes.
    EXPECT_NE(exam.Pruefen(0), 0);
    // Level 1 looks at the eye, and 0 is not one of the stored letters. Level 0 asks a block only
    // whether it is entirely zero, and the head alone is enough to pass that.
    EXPECT_EQ(exam.Pruefen(1), 0);
}

TEST(RawExam, AssignmentFromABlockCopiesAllAndRewritesTheHead)
{
    GFRohBlock block = MusterBlock();
    // Puts wrong values into the head to see which of them are replaced. Size, head value and
    // handle must be rewritten for the new block, while the record number 12 is data and is kept.
    rohblock::SchreibI32(block.data(), rohblock::kBlockSize, 1);
    rohblock::SchreibI32(block.data(), rohblock::kHeadValue, 2);
    rohblock::SchreibI32(block.data(), rohblock::kRecordNumber, 12);
    rohblock::SchreibI32(block.data(), rohblock::kBlockHandle, 99999);
    block[30] = 0x5A;  // reserved bytes travel too

    GFRohdaten_klasse exam;
    MusterFuellen(exam);  // structured before: that form goes
    exam = block;
    ASSERT_EQ(FormOf(exam), Form::Flat);
    EXPECT_EQ(*exam.DatenGueltig(), 1);
    const uint8_t* b = exam.Kopf()->data();
    EXPECT_EQ(rohblock::LiesI32(b, 0), 15328);
    EXPECT_EQ(rohblock::LiesI32(b, 4), 32);
    EXPECT_EQ(rohblock::LiesI32(b, 8), 12);
    EXPECT_EQ(rohblock::LiesI32(b, 12),
              GFRohdaten_klasse::SpeicherVerwalter().MemoryHandleAusPointer(exam.Kopf()));
    EXPECT_EQ(b[30], 0x5A);
    // Behind the 16 bytes of the head the copy is exact, including bytes that belong to no field.
    EXPECT_EQ(std::memcmp(b + 16, block.data() + 16, 15328 - 16), 0);
}

// Assigning an object differs from assigning a block: the record number and the file name identify
// the source and stay behind. The exam itself starts at 176, right after the file name (48 + 128),
// and is copied in full from there.
TEST(RawExam, AssignmentFromAnObjectCopiesTheExamButNotTheHeadOrFileName)
{
    GFRohBlock block = MusterBlock();
    rohblock::SchreibI32(block.data(), rohblock::kRecordNumber, 12);
    rohblock::SchreibText(block.data(), rohblock::kFileName, 128, "source.gftemp");
    GFRohdaten_klasse source(block);

    GFRohdaten_klasse target;
    target = source;
    ASSERT_EQ(FormOf(target), Form::Flat);
    EXPECT_EQ(*target.DatenGueltig(), 1);
    const uint8_t* b = target.Kopf()->data();
    EXPECT_EQ(rohblock::LiesI32(b, rohblock::kRecordNumber), 0);
    EXPECT_EQ(rohblock::LiesText(b, rohblock::kFileName, 128), "");
    EXPECT_EQ(std::memcmp(b + 176, source.Kopf()->data() + 176, 15328 - 176), 0);

    // The copy constructor has to give the same result as the assignment.
    GFRohdaten_klasse copy(source);
    ASSERT_EQ(FormOf(copy), Form::Flat);
    EXPECT_EQ(copy.GleicheUntersuchung(source), 1);
    EXPECT_TRUE(Fehlerberichte().empty());
}

// Assignment takes its data from a flat source. A structured one is not converted on the way: the
// error -4 is reported and the target ends up as a block with a head and no exam, so a caller has
// to look at DatenGueltig before using it.
TEST(RawExam, AssignmentFromAStructuredObjectIsReportedAndLeavesTheTargetInvalid)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    GFRohdaten_klasse source;
    MusterFuellen(source);
    GFRohdaten_klasse target;
    target = source;
    EXPECT_EQ(FormOf(target), Form::Flat);
    EXPECT_EQ(*target.DatenGueltig(), 0);
    EXPECT_EQ(rohblock::LiesI16(target.Kopf()->data(), rohblock::kEye), 0);  // head only
    EXPECT_EQ(Fehlerberichte(), std::vector<std::string>{"GfRohDat operator = -4"});
    // The source is left in its own form.
    EXPECT_EQ(FormOf(source), Form::Structured);
}

TEST(RawExam, PruefenChecksTheLevelsOnBlocksAndOnTheStructuredForm)
{
    struct Case {
        const char* what;
        // A plain function pointer; the lambdas in the table capture nothing and therefore convert
        // to it.
        void (*edit)(GFRohdaten_klasse&);  // on the structured example
        int level0, level1, level2;
    };
    // Level 1 adds nothing to level 0 for a structured exam, where a missing eye already fails at
    // level 0. Level 2 also wants a name and plausible dates. The accepted birth years start at
    // 1860, so 1859 and 1860 sit on the two sides of that limit.
    const Case cases[] = {
        {"example", [](GFRohdaten_klasse&) {}, 1, 1, 1},
        {"eye none", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->eye = 0; }, 0, 0, 0},
        {"eye both", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->eye = 3; }, 1, 1, 1},
        {"no name", [](GFRohdaten_klasse& e) { e.PatientDaten()->patientName = ""; }, 1, 1, 0},
        {"birth year 1859", [](GFRohdaten_klasse& e) { e.PatientDaten()->birthDate.Jahr(1859); }, 1, 1, 0},
        {"birth year 1860", [](GFRohdaten_klasse& e) { e.PatientDaten()->birthDate.Jahr(1860); }, 1, 1, 1},
        {"no birth date", [](GFRohdaten_klasse& e) { e.PatientDaten()->birthDate = Datum_klasse(); }, 1, 1,
         0},
        {"exam year 1969", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->examDate.Jahr(1969); }, 1, 1, 0},
        {"exam month 0", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->examDate.Monat(0); }, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GFRohdaten_klasse structured;
        MusterFuellen(structured);
        c.edit(structured);
        const int expected[3] = {c.level0, c.level1, c.level2};
        for (int16_t level = 0; level <= 2; ++level) {
            *structured.DatenGueltig() = 0;
            // Compared as truth values, so the exact number returned does not matter here. The
            // flag was cleared before the call and must follow the result.
            EXPECT_EQ(structured.Pruefen(level) != 0, expected[level] != 0) << "structured, level " << level;
            EXPECT_EQ(*structured.DatenGueltig(), expected[level] != 0 ? 1 : 0);
        }
        // The same exam as a block: the eye is only looked at from level 1 on.
        structured.FormatSetzen(1);
        GFRohdaten_klasse flat(*structured.Kopf());
        // Level 0 passes for every one of these blocks, even without an eye, because it merely
        // rules out a block of zeros.
        const int expectedFlat[3] = {1, c.level1, c.level2};
        for (int16_t level = 0; level <= 2; ++level) {
            EXPECT_EQ(flat.Pruefen(level) != 0, expectedFlat[level] != 0) << "own block, level " << level;
            // Checks a block that belongs to another exam. The result must be the same, but the
            // flag of the object doing the check stays as it was, since its own data were not
            // looked at.
            GFRohdaten_klasse other;
            EXPECT_EQ(other.Pruefen(level, flat.Kopf()) != 0, expectedFlat[level] != 0) << "given block";
            EXPECT_EQ(*other.DatenGueltig(), 0);
        }
    }
}

TEST(RawExam, PruefenRefusesEmptyAndDamagedBlocksWithoutWritingThem)
{
    GFRohBlock zero{};
    GFRohdaten_klasse exam;
    EXPECT_EQ(exam.Pruefen(0, &zero), 0);
    EXPECT_EQ(exam.Pruefen(0), 0);  // neither form

    GFRohBlock damaged;
    damaged.fill(0xFF);
    // A block full of 0xFF is not empty, so level 0 lets it pass; level 1 then stops at the eye.
    EXPECT_NE(exam.Pruefen(0, &damaged), 0);
    EXPECT_EQ(exam.Pruefen(1, &damaged), 0);
    // With a valid eye letter in place, level 2 has to fail because of the dates.
    rohblock::SchreibI16(damaged.data(), rohblock::kEye, 'D');
    EXPECT_EQ(exam.Pruefen(2, &damaged), 0);  // dates of -1

    // A 64-character name is plausible and keeps its last character.
    GFRohBlock block = MusterBlock();
    // Fills the name up to its last byte. A check that puts a terminator into the field to read it
    // would change the block, which the comparison with the copy reveals.
    rohblock::SchreibText(block.data(), rohblock::kPatientName, 64, std::string(64, 'N'));
    const GFRohBlock before = block;
    EXPECT_EQ(exam.Pruefen(2, &block), 1);
    EXPECT_EQ(block, before);
    // The same check on the object's own block, where writing would be possible and must still not
    // happen.
    GFRohdaten_klasse own(block);
    EXPECT_EQ(own.Pruefen(2), 1);
    EXPECT_EQ(rohblock::LiesText(own.Kopf()->data(), rohblock::kPatientName, 64), std::string(64, 'N'));
}

TEST(RawExam, GleicheUntersuchungComparesNameEyeDateTimeAndProgram)
{
    struct Case {
        const char* what;
        void (*edit)(GFRohdaten_klasse&);
        int same;
    };
    // Case and punctuation in the name do not count, so "TESTFALL ANNA" matches "Testfall, Anna",
    // while one different letter does not. Birth date and id are not part of the comparison, nor
    // is the flag for two-digit years. A difference of one second is enough for another exam.
    const Case cases[] = {
        {"identical", [](GFRohdaten_klasse&) {}, 1},
        {"name in other case and punctuation",
         [](GFRohdaten_klasse& e) { e.PatientDaten()->patientName = "TESTFALL ANNA"; }, 1},
        {"other birth date and id",
         [](GFRohdaten_klasse& e) {
             e.PatientDaten()->birthDate.Tag(8);
             e.PatientDaten()->patientId = "1";
         },
         1},
        {"two-digit-year flag",
         [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->examDate.KurzesJahrSetzen(1); }, 1},
        {"one second later", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->examTime.Sekunde(11); }, 0},
        {"other eye", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->eye = 1; }, 0},
        {"other day", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->examDate.Tag(18); }, 0},
        {"other program", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->program.Code = 6; }, 0},
        {"other name", [](GFRohdaten_klasse& e) { e.PatientDaten()->patientName = "Testfall, Anne"; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GFRohdaten_klasse a, b;
        MusterFuellen(a);
        MusterFuellen(b);
        c.edit(b);
        EXPECT_EQ(a.GleicheUntersuchung(b), c.same);
        // Flat and structured objects are compared alike and each gets its form back.
        b.FormatSetzen(1);
        EXPECT_EQ(a.GleicheUntersuchung(b), c.same);
        EXPECT_EQ(FormOf(a), Form::Structured);
        EXPECT_EQ(FormOf(b), Form::Flat);
    }
    GFRohdaten_klasse a, empty;
    MusterFuellen(a);
    EXPECT_EQ(a.GleicheUntersuchung(empty), 0);
    // An empty object has no form to go back to and is left structured by the comparison.
    EXPECT_EQ(FormOf(empty), Form::Structured);
    // Both sides may be the same object.
    EXPECT_EQ(a.GleicheUntersuchung(a), 1);
}

// Compares less than GleicheUntersuchung(): two exams with different eyes belong to the same
// patient if name and birth date agree.
TEST(RawExam, GleicherPatientComparesNameAndBirthDateInEitherForm)
{
    GFRohdaten_klasse a, b;
    MusterFuellen(a);
    MusterFuellen(b);
    b.PatientDaten()->patientName = "testfall anna";
    b.UntersuchungDaten()->eye = 1;  // another exam of the same patient
    EXPECT_EQ(a.GleicherPatient(b), 1);
    b.FormatSetzen(1);
    EXPECT_EQ(a.GleicherPatient(b), 1);
    EXPECT_EQ(b.GleicherPatient(a), 1);
    EXPECT_EQ(FormOf(b), Form::Flat);

    // Back to the structured form, because the fields are edited through PatientDaten().
    b.FormatSetzen(2);
    b.PatientDaten()->birthDate.Tag(8);  // 1950-03-08 against 1950-03-07
    EXPECT_EQ(a.GleicherPatient(b), 0);
    // Restores the birth day, so the name is the one remaining difference.
    b.PatientDaten()->birthDate.Tag(7);
    b.PatientDaten()->patientName = "Testfall, Hanna";
    EXPECT_EQ(a.GleicherPatient(b), 0);

    // An exam without a patient matches nobody, whichever side it stands on.
    GFRohdaten_klasse empty;
    EXPECT_EQ(a.GleicherPatient(empty), 0);
    EXPECT_EQ(empty.GleicherPatient(a), 0);
}

TEST(RawExam, ReportNameComposesTheStorageName)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Case {
        const char* what;
        void (*edit)(GFRohdaten_klasse&);
        const char* name;
    };
    // The id is reduced to its letters and digits, filled with zeros on the left and limited to
    // its first ten characters: "../../etc/4711" becomes etc4711 and then 000etc4711. This also
    // keeps path separators and dots out of the storage name. The patient's name keeps ten letters
    // in capitals, with umlauts and sharp s written out before the cut, so "Gro\xDF, J\xFCrgen"
    // becomes GROSSJUERGEN and then GROSSJUERG.
    const Case cases[] = {
        {"example", [](GFRohdaten_klasse&) {},
         "1950-03-07_ID_0000004711_TESTFALLAN_SORN_OD_2024-05-17_14-32h_30-2"},
        {"empty id", [](GFRohdaten_klasse& e) { e.PatientDaten()->patientId = ""; },
         "1950-03-07_ID_0000000000_TESTFALLAN_SORN_OD_2024-05-17_14-32h_30-2"},
        {"long id", [](GFRohdaten_klasse& e) { e.PatientDaten()->patientId = "  123456789012345 "; },
         "1950-03-07_ID_1234567890_TESTFALLAN_SORN_OD_2024-05-17_14-32h_30-2"},
        {"id with folders", [](GFRohdaten_klasse& e) { e.PatientDaten()->patientId = "../../etc/4711"; },
         "1950-03-07_ID_000etc4711_TESTFALLAN_SORN_OD_2024-05-17_14-32h_30-2"},
        {"id with a drive and backslashes",
         [](GFRohdaten_klasse& e) { e.PatientDaten()->patientId = "C:\\x\\..\\1"; },
         "1950-03-07_ID_0000000Cx1_TESTFALLAN_SORN_OD_2024-05-17_14-32h_30-2"},
        {"umlauts and sharp s",
         [](GFRohdaten_klasse& e) { e.PatientDaten()->patientName = "Gro\xDF, J\xFCrgen"; },
         "1950-03-07_ID_0000004711_GROSSJUERG_SORN_OD_2024-05-17_14-32h_30-2"},
        {"no birth date, left eye, program with blanks",
         [](GFRohdaten_klasse& e) {
             // A missing date is written as zeros and keeps its width. In the program name blanks
             // become underscores, the slash disappears, which leaves two underscores in a row,
             // and the result ends after 20 characters. Without a program name, as in the next
             // case, the code is used: PROG5.
             e.PatientDaten()->birthDate = Datum_klasse();
             e.UntersuchungDaten()->eye = 1;
             e.UntersuchungDaten()->program.Text = "Central 30-2 / Threshold Test";
         },
         "0000-00-00_ID_0000004711_TESTFALLAN_SORN_OS_2024-05-17_14-32h_CENTRAL_30-2__THRESH"},
        {"no program name", [](GFRohdaten_klasse& e) { e.UntersuchungDaten()->program.Text = ""; },
         "1950-03-07_ID_0000004711_TESTFALLAN_SORN_OD_2024-05-17_14-32h_PROG5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GFRohdaten_klasse exam;
        MusterFuellen(exam);
        c.edit(exam);
        EXPECT_EQ(exam.Report_Name(), c.name);
    }
    EXPECT_TRUE(Fehlerberichte().empty());

    // Without an eye no name can be formed: the result is empty and error -1 is reported. This
    // comes after the check that the cases above reported nothing, because the reports add up over
    // the whole test.
    GFRohdaten_klasse noEye;
    MusterFuellen(noEye);
    noEye.UntersuchungDaten()->eye = 0;
    EXPECT_EQ(noEye.Report_Name(), "");
    EXPECT_EQ(Fehlerberichte(), std::vector<std::string>{"GfRohDat Report_Name -1"});
}

TEST(RawExam, ZeitSekundenLoeschenClearsTheSecondOfTheBlock)
{
    GFRohdaten_klasse exam(MusterBlock());
    // Makes sure that there is a second to clear, or the test would pass on a block that had 0
    // from the start.
    ASSERT_EQ(rohblock::LiesI16(exam.Kopf()->data(), rohblock::kExamSecond), 10);
    exam.ZeitSekundenLoeschen();
    EXPECT_EQ(rohblock::LiesI16(exam.Kopf()->data(), rohblock::kExamSecond), 0);
    // The minute lies four bytes before the second and must be left alone.
    EXPECT_EQ(rohblock::LiesI16(exam.Kopf()->data(), rohblock::kExamSecond - 4), 32);
}

TEST(RawExam, ReportZeileDescribesTheWaitingExamInOneLine)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // The eye abbreviations in the lines below come from the first letters of these texts: "Right"
    // and "Eye" give RE, "Left" LE and "Both" BE.
    SetLanguageTexts({{540, "Eye"}, {545, "Left"}, {546, "Right"}, {547, "Both"}});
    const int32_t altesFormat = ProgrammDatumsformat;
    struct Case {
        const char* what;
        int32_t format;
        void (*edit)(GFRohdaten_klasse&);
        const char* line;
    };
    // The name takes 21 columns before the tab: "Testfall, Anna" has 14 characters and gets 7
    // blanks, while a longer name is cut. Format 1033 also switches the clock, so 14:32 becomes
    // 02:32pm. A missing exam date is shown as zeros, and an instrument number without a name as
    // UnknownDevice.
    const Case cases[] = {
        {"German dates", 1031, [](GFRohdaten_klasse&) {},
         "Testfall, Anna       \t-- RE  17.05.24  14:32  HFA1  "},
        {"US dates and a 12-hour clock", 1033, [](GFRohdaten_klasse&) {},
         "Testfall, Anna       \t-- RE  05/17/24  02:32pm  HFA1  "},
        {"ISO dates", 255, [](GFRohdaten_klasse&) {},
         "Testfall, Anna       \t-- RE  24-05-17  14:32  HFA1  "},
        {"English dates", 9, [](GFRohdaten_klasse&) {},
         "Testfall, Anna       \t-- RE  17-05-24  14:32  HFA1  "},
        {"long name, left eye, Octopus, no exam date", 1031,
         [](GFRohdaten_klasse& e) {
             e.PatientDaten()->patientName = "Mustermann-Beispiel, Maximiliane";
             e.UntersuchungDaten()->eye = 1;
             e.UntersuchungDaten()->instrumentType = 1;
             e.UntersuchungDaten()->examDate = Datum_klasse();
         },
         "Mustermann-Beispiel, \t-- LE  00.00.00  14:32  Octopus  "},
        {"both eyes, device without a key word", 1031,
         [](GFRohdaten_klasse& e) {
             e.UntersuchungDaten()->eye = 3;
             e.UntersuchungDaten()->instrumentType = 99;
         },
         "Testfall, Anna       \t-- BE  17.05.24  14:32  UnknownDevice  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A global setting that ReportZeile() reads, so it has to be set before the call and put
        // back after the loop, or later tests would see other dates.
        ProgrammDatumsformat = c.format;
        GFRohdaten_klasse exam;
        MusterFuellen(exam);
        c.edit(exam);
        // The line is asked from a flat exam. Unlike the comparisons, ReportZeile() does not
        // restore the form and leaves the exam structured.
        exam.FormatSetzen(1);
        EXPECT_EQ(exam.ReportZeile(), c.line);
        EXPECT_EQ(FormOf(exam), Form::Structured);
    }
    ProgrammDatumsformat = altesFormat;
    EXPECT_TRUE(Fehlerberichte().empty());

    GFRohdaten_klasse noEye;
    MusterFuellen(noEye);
    noEye.UntersuchungDaten()->eye = 0;
    EXPECT_EQ(noEye.ReportZeile(), "");
    // The failure is reported under Report_Name with code -1 here too, so the report does not tell
    // which of the two calls was made.
    EXPECT_EQ(Fehlerberichte(), std::vector<std::string>{"GfRohDat Report_Name -1"});
    SetLanguageTexts({});
}

TEST(RawExam, CatchTrialTexts)
{
    struct Case {
        int16_t answers, trials, percent;
        const char* percentText;
        const char* fullText;
    };
    // Halves are rounded away from zero: 1/8 is 12.5 and gives 13, and -1/8 gives -13. Without
    // trials there is nothing to divide by, so the percentage is -9999 and both texts are a dash.
    // The full text adds the fraction, except for 100 trials, where it would repeat the
    // percentage.
    const Case cases[] = {
        {1, 8, 13, "13%", "13% (1/8)"},      {3, 100, 3, "3%", "3%"}, {1, 3, 33, "33%", "33% (1/3)"},
        {2, 3, 67, "67%", "67% (2/3)"},      {0, 0, -9999, "-", "-"}, {0, 12, 0, "0%", "0% (0/12)"},
        {-1, 8, -13, "-13%", "-13% (-1/8)"},
    };
    for (const Case& c : cases) {
        FangVersuch_klasse fang;
        fang.Anzahl = c.answers;
        fang.Gesamt = c.trials;
        fang.TexteBilden();
        EXPECT_EQ(fang.Prozent, c.percent) << c.answers << "/" << c.trials;
        EXPECT_EQ(fang.ProzentText, c.percentText);
        EXPECT_EQ(fang.VollText, c.fullText);
    }
}
