/*
 * Checks the conversion of Octopus 1-2-3 device files into a GFRohdaten_klasse exam. The whole
 * file goes to Octo123Record_klasse, which finds the record behind the 38 bytes in front of it;
 * the tests add that offset themselves only when they patch a byte. After the conversion they
 * compare fields, points, the error text and the notes about cut point counts. Those notes collect
 * outside the exam and reading them empties them, so the order of the reads matters. The last test
 * takes name and eye straight from the record, without converting it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/Octopus123.h"
#include "formats/OctopusConversion.h"
#include "tests/formats/OctopusFixture.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

namespace {

using octofixture::Datei;
using octofixture::Punkt;
using octofixture::Punkte;

constexpr int kRecord = 38;  // record start in the device file

// The record object lives only for this call, so what a test finds afterwards is in the exam or in
// the shared error text. The result is 0 on success and -1 for a refused record.
int16_t Umwandeln(const std::vector<uint8_t>& datei, GFRohdaten_klasse& exam)
{
    Octo123Record_klasse record;
    record.PufferUebernehmen(datei.data(), static_cast<int32_t>(datei.size()));
    return record.UmwandlungNachGfRohdaten(exam);
}

// Goes through the parts of the exam in turn, then reads some of the same values again from the
// flat block. ASSERT on the result stops the test early, since the field checks mean nothing after
// a refusal.
TEST(Octopus123Test, ConvertsAThresholdExam)
{
    GFRohdaten_klasse exam;
    ASSERT_EQ(Umwandeln(Datei("o123_left_g1.OC1"), exam), 0);
    EXPECT_EQ(OctoUmwandlungsFehlerText(), "??");
    EXPECT_EQ(*exam.Untersuchungsart(), 0);

    GFPatientTeil_klasse& patient = *exam.PatientDaten();
    EXPECT_EQ(patient.patientName, "M ller, J rgen");  // letters above 127 become blanks
    EXPECT_EQ(patient.birthDate.Tag(255), 7);
    EXPECT_EQ(patient.birthDate.Monat(255), 3);
    EXPECT_EQ(patient.birthDate.Jahr(3333), 1950);
    // Three texts of one patient are treated in three ways: the name loses its letters above 127,
    // the number is translated to page 1252, and the second part of the diagnosis keeps its byte.
    EXPECT_EQ(patient.patientId, "\xD6Z-4711");            // Ö from code page 850
    EXPECT_EQ(patient.diagnosis, "GlaukomVerdacht \x84");  // second part as received
    GFTextTeil_klasse& texte = *exam.TextDaten();
    EXPECT_EQ(texte.visualAcuity, "0.8");
    EXPECT_EQ(texte.sphere, "-1.25");
    EXPECT_EQ(texte.cylinder, "+0.50");
    EXPECT_EQ(texte.axis, "90");
    EXPECT_EQ(texte.pupil, "3.5");

    GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    EXPECT_EQ(kennung.eye, 1);
    EXPECT_EQ(kennung.examDate.Tag(255), 17);
    EXPECT_EQ(kennung.examDate.Monat(255), 5);
    EXPECT_EQ(kennung.examDate.Jahr(3333), 2024);
    EXPECT_EQ(kennung.examTime.Stunde(-1), 14);
    EXPECT_EQ(kennung.examTime.Minute(-1), 32);
    EXPECT_EQ(kennung.examTime.Sekunde(-1), 9);
    EXPECT_EQ(kennung.instrumentType, 2);
    EXPECT_EQ(kennung.program.Code, 161);
    EXPECT_EQ(kennung.program.Zahl, 2);
    EXPECT_EQ(kennung.program.Text, "G1X (1,2,3)");

    GFParameterTeil_klasse& parameter = *exam.Parameter();
    EXPECT_EQ(parameter.backgroundLuminance, 31.0f);
    EXPECT_EQ(parameter.backgroundColour, 15);
    EXPECT_EQ(parameter.stimulusColour, 15);
    EXPECT_EQ(parameter.stimulusSize, 3);
    EXPECT_EQ(parameter.stimulusDuration, 0.1f);
    EXPECT_EQ(parameter.decibelShift, 21);
    EXPECT_EQ(parameter.strategyMode, 1);
    EXPECT_EQ(parameter.strategy.strategyCode, 1);
    EXPECT_EQ(parameter.strategy.strategyVariant, 20);
    EXPECT_EQ(parameter.strategy.strategyKind, 3);
    EXPECT_EQ(parameter.strategy.strategyName, "");
    EXPECT_EQ(parameter.fixationTarget, 4);

    GFErgebnisTeil_klasse& ergebnis = *exam.Ergebnisse();
    EXPECT_EQ(ergebnis.duration.Stunde(-1), 0);
    EXPECT_EQ(ergebnis.duration.Minute(-1), 7);
    EXPECT_EQ(ergebnis.duration.Sekunde(-1), 5);
    EXPECT_EQ(ergebnis.blindSpotX, 100);
    EXPECT_EQ(ergebnis.blindSpotY, 100);
    EXPECT_EQ(ergebnis.stimulusCount, 12);
    EXPECT_EQ(ergebnis.fixationLosses.Anzahl, 1);
    EXPECT_EQ(ergebnis.fixationLosses.Gesamt, 12);
    EXPECT_EQ(ergebnis.falsePositives.Anzahl, 2);
    EXPECT_EQ(ergebnis.falsePositives.Gesamt, 10);
    EXPECT_EQ(ergebnis.falseNegatives.Anzahl, 3);
    EXPECT_EQ(ergebnis.falseNegatives.Gesamt, 9);

    // Tenths: 249 -> 25, 5 -> 1, 0 to 4 -> -2, -5 drops the point, -1 -> 105 (no value);
    // positions x 25.6: 15 -> 384, 1 -> 26. Codes: 100 -> 101 (retest dropped), 101 -> 102
    // with a retest of 15 -> the retest.
    const std::vector<Punkt> erwartet = {{384, -384, 25, 105, 105},
                                         {26, 768, 1, -2, 105},
                                         {768, 768, -2, -2, 105},
                                         {1536, -768, 101, 105, 105},
                                         {-1536, -1536, 15, 105, 105}};
    // Number and order of the points count too. Position 768 is 30 tenths x 25.6, and 5 tenths of
    // a result are 0.5, rounded up to 1.
    EXPECT_EQ(Punkte(exam), erwartet);

    // The flat block carries the same exam.
    exam.FormatSetzen(1);
    // The pointer is fetched after the switch to format 1, as the offsets used below belong to the
    // flat block.
    const uint8_t* block = exam.Kopf()->data();
    // The flat block holds the eye as a letter in a 16-bit field: eye 1, the left one, is 'S'.
    EXPECT_EQ(rohblock::LiesI16(block, rohblock::kEye), 'S');
    EXPECT_EQ(rohblock::LiesI16(block, rohblock::kInstrumentType), 2);
    EXPECT_EQ(rohblock::LiesI16(block, rohblock::kPointCount), 5);
    EXPECT_EQ(rohblock::LiesI16(block, rohblock::PointX(0)), 384);
    EXPECT_EQ(rohblock::LiesText(block, rohblock::kProgramName, rohblock::kProgramNameWidth), "G1X (1,2,3)");
}

// The counterpart to the threshold exam, from a file with another program and strategy code 2.
TEST(Octopus123Test, ScreeningProgramMarksMeasuredPoints)
{
    GFRohdaten_klasse exam;
    ASSERT_EQ(Umwandeln(Datei("o123_right_ct_screening.OC1"), exam), 0);
    EXPECT_EQ(exam.PatientDaten()->patientName, "Meier");  // blank first name: no comma
    EXPECT_EQ(exam.UntersuchungDaten()->eye, 2);
    EXPECT_EQ(exam.UntersuchungDaten()->program.Code, 200);
    // The phase text lists the phases one by one and can skip some: here 1 and 3 without 2.
    EXPECT_EQ(exam.UntersuchungDaten()->program.Text, "CT (1,3)");
    EXPECT_EQ(exam.Parameter()->fixationTarget, 1);
    EXPECT_EQ(exam.Parameter()->stimulusSize, 5);
    EXPECT_EQ(exam.Parameter()->stimulusDuration, 0.2f);
    EXPECT_EQ(exam.Parameter()->strategyMode, 2);
    EXPECT_EQ(exam.Parameter()->strategy.strategyCode, 2);
    EXPECT_EQ(exam.Parameter()->strategy.strategyKind, 2);
    EXPECT_EQ(exam.Parameter()->strategy.strategyVariant, 6);  // a point was seen
    // The point with a value gets 111 in front and its 30 behind it. The other one has no value,
    // so its code 101 stands alone with 105 in the remaining places.
    const std::vector<Punkt> erwartet = {{0, 0, 111, 30, 105}, {256, 256, 101, 105, 105}};
    EXPECT_EQ(Punkte(exam), erwartet);
}

TEST(Octopus123Test, ProgramCodes)
{
    const std::pair<int, int> faelle[] = {{14, 161}, {15, 80},  {16, 221}, {17, 0}, {18, 0},
                                          {19, 0},   {20, 200}, {13, 0},   {21, 0}, {255, 0}};
    // Codes 14, 15, 16 and 20 have a program number; the others, including the neighbours 13 and
    // 21 at both ends, give 0.
    for (const auto& [code, nummer] : faelle) {
        std::vector<uint8_t> datei = Datei("o123_left_g1.OC1");
        // The program code is a single byte, at 38 + 160 = 198 in the file; at() throws if the
        // file is shorter.
        datei.at(kRecord + 160) = static_cast<uint8_t>(code);
        GFRohdaten_klasse exam;
        // An unknown program code is no error: the conversion succeeds, and the exam keeps the
        // name from the record with number 0.
        ASSERT_EQ(Umwandeln(datei, exam), 0) << code;
        EXPECT_EQ(exam.UntersuchungDaten()->program.Code, nummer) << code;
        // Only the phase programs get the phase text.
        EXPECT_EQ(exam.UntersuchungDaten()->program.Text, nummer == 0 || nummer == 80 ? "G1X" : "G1X (1,2,3)")
            << code;
    }
}

TEST(Octopus123Test, PointCountsAtAndBeyondTheEntriesHeld)
{
    struct Fall {
        const char* datei;
        int16_t zaehler;  // patched count, or 0x7FFF to keep the file's
        int ergebnis;
        int punkte;
        const char* fehler;
        std::vector<std::string> notizen;  // of a cut count
    };
    const std::vector<std::string> keine;
    // The count is signed here, so -3 means no points and leaves no note. The short file is
    // refused with its own count and with 500 alike, and without a note, so a refusal is not
    // reported as a cut.
    const Fall faelle[] = {
        {"o123_count101.OC1", 0x7FFF, 0, 101, "??", keine},
        {"o123_left_g1.OC1", 0, 0, 0, "??", keine},
        {"o123_left_g1.OC1", -3, 0, 0, "??", keine},
        // A count beyond the entries held converts the 101 entries and leaves a note.
        {"o123_count102.OC1",
         0x7FFF,
         0,
         101,
         "??",
         {"Octopus 1-2-3 record counts 102 points but holds 101: 101 converted"}},
        {"o123_count500.OC1",
         0x7FFF,
         0,
         101,
         "??",
         {"Octopus 1-2-3 record counts 500 points but holds 101: 101 converted"}},
        {"o123_short.OC1", 0x7FFF, -1, 0, "Octopus 1-2-3 record too short: 962 of 1727 bytes", keine},
        {"o123_short.OC1", 500, -1, 0, "Octopus 1-2-3 record too short: 962 of 1727 bytes", keine},
    };
    // Drops notes that earlier conversions left, or the first case would find them.
    octofixture::Kuerzungen();
    for (const Fall& fall : faelle) {
        std::vector<uint8_t> datei = Datei(fall.datei);
        // The count stands at record offset 212. 0x7FFF serves as the mark for "do not patch" and
        // so cannot be tested as a count in this table.
        if (fall.zaehler != 0x7FFF)
            octofixture::I16(datei, kRecord + 212, fall.zaehler);
        GFRohdaten_klasse exam;
        EXPECT_EQ(Umwandeln(datei, exam), fall.ergebnis) << fall.datei << " " << fall.zaehler;
        // A refused exam may hold a negative count, which is taken as 0 here.
        EXPECT_EQ(std::max<int>(*exam.PunktAnzahl(), 0), fall.punkte) << fall.datei;
        EXPECT_EQ(OctoUmwandlungsFehlerText(), fall.fehler) << fall.datei;
        EXPECT_EQ(octofixture::Kuerzungen(), fall.notizen) << fall.datei << " " << fall.zaehler;
    }

    // The cut record carries the same points as the one that counts them right.
    GFRohdaten_klasse gekuerzt, richtig;
    // The cut conversion runs first and leaves a note behind, which is removed after the
    // comparison so that it does not reach another test.
    ASSERT_EQ(Umwandeln(Datei("o123_count500.OC1"), gekuerzt), 0);
    ASSERT_EQ(Umwandeln(Datei("o123_count101.OC1"), richtig), 0);
    EXPECT_EQ(Punkte(gekuerzt), Punkte(richtig));
    octofixture::Kuerzungen();

    GFRohdaten_klasse voll;
    ASSERT_EQ(Umwandeln(Datei("o123_count101.OC1"), voll), 0);
    const std::vector<Punkt> punkte = Punkte(voll);
    EXPECT_EQ(punkte.front(), (Punkt{0, 0, 10, 105, 105}));
    // The last of the 101 points lies at 100 tenths: 100 x 25.6 = 2560.
    EXPECT_EQ(punkte.back(), (Punkt{2560, -2560, 20, 105, 105}));
    EXPECT_EQ(voll.UntersuchungDaten()->program.Text, "G1X (1)");
}

TEST(Octopus123Test, PositionsInTenthsOfADegree)
{
    // x 25.6, rounded; a damaged position far outside the field is held to 16 bits.
    const std::pair<int16_t, int> faelle[] = {{15, 384}, {-15, -384}, {1, 26},       {-1, -26},
                                              {3, 77},   {-3, -77},   {2000, 32767}, {-2000, -32768}};
    // 3 x 25.6 = 76.8 gives 77, and negative values round the same way to -77. 2000 x 25.6 = 51200
    // does not fit into 16 bits and becomes 32767; -2000 becomes -32768.
    for (const auto& [zehntel, wert] : faelle)
        EXPECT_EQ(octopus::ZehntelGradNach256(zehntel), wert) << zehntel;
}

TEST(Octopus123Test, ReadsWhatThePickUpReads)
{
    // The pick-up fills its buffer with '0' and reads the first 1768 bytes of the file.
    const std::vector<uint8_t> datei = Datei("o123_left_g1.OC1");
    // The bytes behind the file's content are the character '0', not zero, so a read beyond the
    // received length would show up as wrong values.
    std::vector<uint8_t> puffer(10000, '0');
    const auto gelesen = std::min<size_t>(datei.size(), Octo123Record_klasse::kDateiLeseLaenge);
    std::memcpy(puffer.data(), datei.data(), gelesen);
    Octo123Record_klasse record;
    // The length handed over is the number of bytes copied, not the 10000 of the buffer. With 1768
    // bytes read, 1730 are left behind the offset of 38, enough for the 1727 the record needs.
    record.PufferUebernehmen(puffer.data(), static_cast<int32_t>(gelesen));
    GFRohdaten_klasse exam;
    ASSERT_EQ(record.UmwandlungNachGfRohdaten(exam), 0);
    EXPECT_EQ(*exam.PunktAnzahl(), 5);
    EXPECT_EQ(exam.Parameter()->strategy.strategyCode, 1);
}

// Sets fields that the device file does not supply, in format 2, and expects them back at 0 after
// the conversion. Left standing, they would attach one patient's number to the next exam.
TEST(Octopus123Test, EachConversionStartsFromAFreshExam)
{
    GFRohdaten_klasse exam;
    exam.FormatSetzen(2);
    exam.PatientDaten()->patientNumber = 77;
    exam.Parameter()->meridianAngle = 9;
    exam.UntersuchungDaten()->testNumber = 5;
    ASSERT_EQ(Umwandeln(Datei("o123_left_g1.OC1"), exam), 0);
    EXPECT_EQ(exam.PatientDaten()->patientNumber, 0);
    EXPECT_EQ(exam.Parameter()->meridianAngle, 0);
    EXPECT_EQ(exam.UntersuchungDaten()->testNumber, 0);

    // A refused record leaves nothing of the exam converted before.
    ASSERT_EQ(Umwandeln(Datei("o123_short.OC1"), exam), -1);
    EXPECT_EQ(exam.PatientDaten()->patientName, "");
    EXPECT_EQ(exam.UntersuchungDaten()->program.Text, "");
}

TEST(Octopus123Test, NameAndEyeForTheErrorReport)
{
    Octo123Record_klasse record;
    std::vector<uint8_t> datei = Datei("o123_left_g1.OC1");
    record.PufferUebernehmen(datei.data(), static_cast<int32_t>(datei.size()));
    // The same file gives blanks for these letters when it is converted; read from the record, the
    // name has them in page 1252.
    EXPECT_EQ(record.PatientenName(), "M\xFCller, J\xFCrgen");
    // The expected text is built by the same call the application's texts go through, so the check
    // does not depend on the language that is loaded.
    EXPECT_EQ(record.Auge(), String_class().SetEyeText(1, 0, 0, 0));

    datei = Datei("o123_right_ct_screening.OC1");
    record.PufferUebernehmen(datei.data(), static_cast<int32_t>(datei.size()));
    // Here the comma stays when the first name is blank, whereas the converted exam has just
    // "Meier".
    EXPECT_EQ(record.PatientenName(), "Meier, ");
    EXPECT_EQ(record.Auge(), String_class().SetEyeText(2, 0, 0, 0));

    // The eye code is the byte at record offset 62. 2 is none of the known codes and gives a
    // question mark.
    datei.at(kRecord + 62) = 2;
    record.PufferUebernehmen(datei.data(), static_cast<int32_t>(datei.size()));
    EXPECT_EQ(record.Auge(), "?");

    // A short file still names what it has, and never reads past it.
    datei = Datei("o123_short.OC1");
    // With 20 bytes received the data ends before the record starts at 38, so both names are empty
    // and only the separator is left.
    record.PufferUebernehmen(datei.data(), 20);
    EXPECT_EQ(record.PatientenName(), ", ");
}

}  // namespace
