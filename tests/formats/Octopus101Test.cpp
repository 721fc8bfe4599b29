/*
 * Checks the conversion of Octopus 101 records from device files into a GFRohdaten_klasse exam. A
 * test loads a file, patches single fields where it needs another code, hands the record to
 * Octo101Record_klasse and compares the exam's fields and points after UmwandlungNachGfRohdaten.
 * The error text, the notes about cut point counts and the recorded dialogs live outside the
 * record and the exam, so notes and dialogs are emptied before a test counts them. Kinetic
 * detection and the program number lookup are checked without a conversion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/Octopus101.h"
#include "formats/OctopusConversion.h"
#include "tests/formats/OctopusFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

namespace {

using octofixture::Datei;
using octofixture::Punkt;
using octofixture::Punkte;

constexpr int kRecord = 5;  // record start in a "PER" device file

// Decodes the record of a "PER" device file as the pick-up does (2218 bytes from offset 5).
void Lesen(Octo101Record_klasse& record, const std::vector<uint8_t>& datei)
{
    // The length handed over is what the file really holds behind the offset, up to 2218: a file
    // of 400 bytes gives 395. The conversion can refuse a short record only because the true
    // length reaches it.
    const auto laenge = std::min<int32_t>(static_cast<int32_t>(datei.size()) - kRecord, 2218);
    record.PufferUebernehmen(datei.data() + kRecord, laenge);
}

// Runs one conversion with a fresh record and a fresh exam, which the caller then owns. Without a
// result pointer the conversion is expected to succeed and a failure is reported here; a test that
// expects a refusal passes a pointer and checks the code itself.
std::unique_ptr<GFRohdaten_klasse> Umwandeln(const std::vector<uint8_t>& datei, int16_t* ergebnis = nullptr)
{
    Octo101Record_klasse record;
    Lesen(record, datei);
    auto exam = std::make_unique<GFRohdaten_klasse>();
    const int16_t e = record.UmwandlungNachGfRohdaten(*exam);
    if (ergebnis)
        *ergebnis = e;
    else
        EXPECT_EQ(e, 0);
    return exam;
}

// Returns a changed copy of a device file. The offset counts from the start of the record, so
// offset 93 writes the two bytes 98 and 99 of the file.
std::vector<uint8_t> Gepatcht(const char* name, int offset, int16_t wert)
{
    std::vector<uint8_t> datei = Datei(name);
    octofixture::I16(datei, kRecord + offset, wert);
    return datei;
}

TEST(Octopus101Test, ConvertsAnOctopus101Exam)
{
    Octo101Record_klasse record;
    // In code page 850 the byte E1 is the sharp s, which is DF in page 1252; the name checked
    // below therefore ends in DF. The page belongs to the record object and is set here before the
    // bytes are handed over.
    record.Codepage() = 850;  // as a database file of that page sets it
    Lesen(record, Datei("per_octo101_g2.OC1"));
    GFRohdaten_klasse exam;
    ASSERT_EQ(record.UmwandlungNachGfRohdaten(exam), 0);
    EXPECT_EQ(OctoUmwandlungsFehlerText(), "??");
    EXPECT_EQ(record.FormatZustand(), 2);
    EXPECT_EQ(*exam.Untersuchungsart(), 0);

    GFPatientTeil_klasse& patient = *exam.PatientDaten();
    EXPECT_EQ(patient.patientName, "Wei\xDF, Eva");
    EXPECT_EQ(patient.birthDate.Tag(255), 9);
    EXPECT_EQ(patient.birthDate.Monat(255), 9);
    EXPECT_EQ(patient.birthDate.Jahr(3333), 1949);
    EXPECT_EQ(patient.patientId, "X1");
    EXPECT_EQ(patient.diagnosis, "OHT");
    GFTextTeil_klasse& texte = *exam.TextDaten();
    EXPECT_EQ(texte.visualAcuity, "0,8");
    EXPECT_EQ(texte.sphere, "+1.0");
    EXPECT_EQ(texte.cylinder, "-0.5");
    EXPECT_EQ(texte.axis, "180");
    EXPECT_EQ(texte.pupil, "3");

    GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    EXPECT_EQ(kennung.eye, 2);
    EXPECT_EQ(kennung.instrumentType, 12);
    EXPECT_EQ(kennung.program.Code, 161);
    EXPECT_EQ(kennung.program.Zahl, 2);
    EXPECT_EQ(kennung.program.Text, "G2 (1,2,3)");  // no name in the record: looked up
    EXPECT_EQ(kennung.examDate.Tag(255), 2);
    EXPECT_EQ(kennung.examDate.Monat(255), 1);
    EXPECT_EQ(kennung.examDate.Jahr(3333), 2022);
    EXPECT_EQ(kennung.examTime.Stunde(-1), 8);
    EXPECT_EQ(kennung.examTime.Minute(-1), 15);
    EXPECT_EQ(kennung.examTime.Sekunde(-1), 0);

    GFParameterTeil_klasse& parameter = *exam.Parameter();
    EXPECT_EQ(parameter.stimulusColour, 4);
    EXPECT_EQ(parameter.backgroundColour, 15);
    // The expected value is a float literal: 1.27 has no exact binary form, so a float compared
    // with the double 1.27 would differ.
    EXPECT_EQ(parameter.backgroundLuminance, 1.27f);
    EXPECT_EQ(parameter.decibelShift, 24);
    EXPECT_EQ(parameter.stimulusDuration, 0.1f);
    EXPECT_EQ(parameter.stimulusSize, 3);
    EXPECT_EQ(parameter.strategyMode, 1);
    EXPECT_EQ(parameter.strategy.strategyCode, 1);
    EXPECT_EQ(parameter.strategy.strategyVariant, 20);
    EXPECT_EQ(parameter.strategy.strategyKind, 3);
    EXPECT_EQ(parameter.fixationTarget, 7);

    GFErgebnisTeil_klasse& ergebnis = *exam.Ergebnisse();
    EXPECT_EQ(ergebnis.duration.Stunde(-1), 0);
    EXPECT_EQ(ergebnis.duration.Minute(-1), 5);
    EXPECT_EQ(ergebnis.duration.Sekunde(-1), 30);
    EXPECT_EQ(ergebnis.blindSpotY, 100);
    EXPECT_EQ(ergebnis.stimulusCount, 30);
    EXPECT_EQ(ergebnis.fixationLosses.Anzahl, 3);
    EXPECT_EQ(ergebnis.fixationLosses.Gesamt, 30);
    EXPECT_EQ(ergebnis.falsePositives.Anzahl, 0);
    EXPECT_EQ(ergebnis.falsePositives.Gesamt, 11);
    EXPECT_EQ(ergebnis.falseNegatives.Anzahl, 1);
    EXPECT_EQ(ergebnis.falseNegatives.Gesamt, 10);

    // 101 with a retest of 20 ends as 20; -1 x 25.6 rounds to -26; -1 tenths drop the point.
    const std::vector<Punkt> erwartet = {{384, 384, 25, 105, 105}, {-26, 0, 20, 105, 105}};
    // Position 384 is 15 tenths of a degree x 25.6. The three numbers behind the position are the
    // results of the point, with 105 where there is no value.
    EXPECT_EQ(Punkte(exam), erwartet);
}

TEST(Octopus101Test, TextsStayInTheirPageUnlessTold)
{
    // The pick-up leaves the code page at 1252: the bytes come through as they are.
    EXPECT_EQ(Umwandeln(Datei("per_octo101_g2.OC1"))->PatientDaten()->patientName, "Wei\xE1, Eva");
}

TEST(Octopus101Test, EyeSuiteExportOfAHumphreyExam)
{
    // The conversion shows a warning for this file. The kind is allowed beforehand, and the list
    // is emptied so that the count of one below belongs to this conversion alone.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().ClearShown();
    const auto exam = Umwandeln(Datei("per_hfa_eyesuite.OC1"));
    EXPECT_EQ(exam->PatientDaten()->patientName, "Smith");  // blank first name: no comma
    EXPECT_EQ(exam->UntersuchungDaten()->instrumentType, 0);
    EXPECT_EQ(exam->UntersuchungDaten()->program.Code, 24);
    EXPECT_EQ(exam->UntersuchungDaten()->program.Text, "24-2 (EYESUITE IMPORT)");
    EXPECT_EQ(exam->Parameter()->stimulusSize, 10);  // 500 ms
    EXPECT_EQ(exam->Parameter()->backgroundLuminance, 10.0f);
    EXPECT_EQ(exam->Parameter()->decibelShift, 21);
    // Method code 7 is undefined: a warning, then white on white.
    EXPECT_EQ(exam->Parameter()->stimulusColour, 15);
    EXPECT_EQ(exam->Parameter()->backgroundColour, 15);
    const auto& gezeigt = testenv::Dialogs().Shown();
    // ASSERT, because the lines below index the first entry and must not run on an empty list.
    ASSERT_EQ(gezeigt.size(), 1u);
    EXPECT_EQ(gezeigt[0].kind, DialogRequest::Kind::Warning);
    EXPECT_NE(gezeigt[0].text.find("Undefined Code for ExmDat.Method:  7"), std::string::npos)
        << gezeigt[0].text;
    // Strategy 5 (internal 12) without any point below 50 becomes a screening.
    EXPECT_EQ(exam->Parameter()->strategy.strategyCode, 5);
    EXPECT_EQ(exam->Parameter()->strategy.strategyKind, 2);
    EXPECT_EQ(exam->Parameter()->strategy.strategyVariant, 4);
    EXPECT_EQ(*exam->PunktAnzahl(), 0);

    std::vector<uint8_t> ohneName = Datei("per_hfa_eyesuite.OC1");
    // The five bytes from record offset 76 hold the program name. With them zeroed only the suffix
    // is left, including its leading blank.
    std::fill_n(ohneName.begin() + kRecord + 76, 5, 0);
    EXPECT_EQ(Umwandeln(ohneName)->UntersuchungDaten()->program.Text, " (EYESUITE IMPORT)");
    // The second conversion met method code 7 as well; the list is emptied so that no later test
    // counts its dialogs.
    testenv::Dialogs().ClearShown();
}

// Each table patches its field in a new copy of the same base file, so a wrong result points to
// that one code. The offsets are 93 for the background, 97 for the method, 81 for the fixation
// target, 85 and 83 for stimulus duration and size, and 91 for the eye.
TEST(Octopus101Test, ParameterCodes)
{
    const char* basis = "per_octo101_g2.OC1";
    struct Hintergrund {
        int16_t code;
        float leuchtdichte;
        int verschiebung;
    };
    // Of these codes only 20 and 21 bring a decibel shift, 21 and 24; the others must leave it at
    // 0.
    const Hintergrund hintergruende[] = {{20, 10.0f, 21}, {21, 1.27f, 24}, {19, 0.99f, 0},  {22, 0.0f, 0},
                                         {23, 100.0f, 0}, {24, 125.0f, 0}, {25, 150.0f, 0}, {26, 10.2f, 0}};
    for (const Hintergrund& h : hintergruende) {
        const auto exam = Umwandeln(Gepatcht(basis, 93, h.code));
        EXPECT_EQ(exam->Parameter()->backgroundLuminance, h.leuchtdichte) << h.code;
        EXPECT_EQ(exam->Parameter()->decibelShift, h.verschiebung) << h.code;
    }
    // Each row is method code, stimulus colour, background colour: code 1 gives 1 on 14. The extra
    // pair of braces belongs to the array nested inside std::array.
    const std::array<std::array<int, 3>, 6> methoden = {
        {{0, 15, 15}, {1, 1, 14}, {2, 4, 15}, {3, 1, 15}, {4, 4, 14}, {5, 15, 14}}};
    for (const auto& [code, stimulus, hintergrund] : methoden) {
        const auto exam = Umwandeln(Gepatcht(basis, 97, static_cast<int16_t>(code)));
        EXPECT_EQ(exam->Parameter()->stimulusColour, stimulus) << code;
        EXPECT_EQ(exam->Parameter()->backgroundColour, hintergrund) << code;
    }
    // Codes outside 1 to 3, here 0 and 4, give target 0.
    const std::pair<int16_t, int> fixationen[] = {{1, 1}, {2, 7}, {3, 6}, {0, 0}, {4, 0}};
    for (const auto& [code, ziel] : fixationen)
        EXPECT_EQ(Umwandeln(Gepatcht(basis, 81, code))->Parameter()->fixationTarget, ziel) << code;
    struct Stimulus {
        int16_t dauer, groesse;
        int erwartet;
    };
    // Duration and size decide together. Size 3 at 1000 ms becomes 13 but stays 3 at 200 ms, while
    // size 5 becomes 10 at 500 ms and stays 5 at 1000 ms.
    const Stimulus stimuli[] = {{500, 5, 10}, {1000, 3, 13}, {1000, 5, 5}, {200, 3, 3}};
    for (const Stimulus& s : stimuli) {
        std::vector<uint8_t> datei = Gepatcht(basis, 85, s.dauer);
        octofixture::I16(datei, kRecord + 83, s.groesse);
        EXPECT_EQ(Umwandeln(datei)->Parameter()->stimulusSize, s.erwartet) << s.dauer << " " << s.groesse;
    }
    // The record counts the eyes differently from the exam: 0 becomes 2, 1 stays 1, 2 becomes 3,
    // and the unknown code 3 gives 0.
    const std::pair<int16_t, int> augen[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}};
    for (const auto& [code, auge] : augen)
        EXPECT_EQ(Umwandeln(Gepatcht(basis, 91, code))->UntersuchungDaten()->eye, auge) << code;
}

// Changes only the strategy field at offset 95 of the file used for the threshold test, so the
// differences in kind, variant, program text and points all come from that code.
TEST(Octopus101Test, ScreeningMarksMeasuredPoints)
{
    const auto exam = Umwandeln(Gepatcht("per_octo101_g2.OC1", 95, 2));
    EXPECT_EQ(exam->Parameter()->strategyMode, 2);
    EXPECT_EQ(exam->Parameter()->strategy.strategyKind, 2);
    EXPECT_EQ(exam->Parameter()->strategy.strategyVariant, 6);
    EXPECT_EQ(exam->UntersuchungDaten()->program.Text, "G2");  // no phases on a screening
    // The measured value moves one place back and 111 takes the first: the point that read 25,
    // 105, 105 as a threshold exam now reads 111, 25, 105.
    const std::vector<Punkt> erwartet = {{384, 384, 111, 25, 105}, {-26, 0, 111, 20, 105}};
    EXPECT_EQ(Punkte(*exam), erwartet);
}

// In this table an exam is kinetic when the last non-blank character of its name is k in either
// case and the instrument code is 0, 7 or 99. A leading k as in "k10", an empty name, and the
// codes 1 and 100 are not.
TEST(Octopus101Test, KineticExams)
{
    struct Fall {
        const char* name;
        int16_t geraet;
        int kinetisch;
    };
    const Fall faelle[] = {{"T1k", 0, 1}, {"T1K ", 7, 1}, {" k  ", 99, 1}, {"T1k", 1, 0},
                           {"k10", 0, 0}, {"", 0, 0},     {"T1k", 100, 0}};
    for (const Fall& fall : faelle) {
        std::vector<uint8_t> datei = Gepatcht("per_octo101_g2.OC1", 68, fall.geraet);
        std::fill_n(datei.begin() + kRecord + 76, 5, 0);
        // Copies the name without its terminator. The zeros filled in above end it, as the longest
        // name here has 4 of the 5 bytes.
        std::memcpy(datei.data() + kRecord + 76, fall.name, std::strlen(fall.name));
        Octo101Record_klasse record;
        Lesen(record, datei);
        EXPECT_EQ(record.IstKinetisch(), fall.kinetisch) << fall.name << " " << fall.geraet;
        // The answer must be the same after the record has been switched to format 2.
        record.FormatSetzen(2);
        EXPECT_EQ(record.IstKinetisch(), fall.kinetisch) << fall.name << " " << fall.geraet;
    }
}

TEST(Octopus101Test, ProgramNumbers)
{
    // The array stands for 17 bytes of the record. Index 10 is record byte 109, so index 0 is byte
    // 99.
    std::array<uint8_t, 17> ohne{};
    std::array<uint8_t, 17> g1 = ohne;  // record bytes 109, 110, 111 = 21, 23, 25
    g1[10] = 21;
    g1[11] = 23;
    g1[12] = 25;
    // Differs from g1 in one byte, 20 instead of 21.
    std::array<uint8_t, 17> st = g1;
    st[10] = 20;
    struct Fall {
        int typ;
        uint16_t code;
        const std::array<uint8_t, 17>* detail;
        int nummer;
    };
    // The same code means different programs by instrument type. Types 9, 8 and 7 take the program
    // number on top of 1000, 2000 and 3000: 1024 gives 24 for type 9 but 0 for type 8. Codes from
    // 10000 work alike for types 0 and 13, while type 33 turns 10024 into 31. Code 28 of type 12
    // depends on the detail bytes: 161 with g1, 200 with zeros.
    const Fall faelle[] = {
        {12, 14, &ohne, 161},  {12, 17, &ohne, 7},     {12, 55, &ohne, 80},   {12, 10010, &ohne, 192},
        {12, 99, &ohne, 0},    {12, 28, &g1, 161},     {12, 40, &st, 80},     {12, 28, &ohne, 200},
        {2, 28, &g1, 161},     {9, 28, &g1, 0},        {9, 1024, &ohne, 24},  {9, 2024, &ohne, 0},
        {8, 2161, &ohne, 161}, {8, 1024, &ohne, 0},    {7, 3155, &ohne, 155}, {7, 3221, &ohne, 221},
        {7, 14, &ohne, 161},   {33, 10024, &ohne, 31}, {0, 10024, &ohne, 24}, {13, 10030, &ohne, 30},
        {0, 14, &ohne, 0},     {13, 10300, &ohne, 0},
    };
    for (const Fall& fall : faelle)
        EXPECT_EQ(Octo101Record_klasse::ProgrammNummerErmitteln(fall.typ, fall.code, *fall.detail),
                  fall.nummer)
            << fall.typ << " " << fall.code;
}

TEST(Octopus101Test, PointCountsAtAndBeyondTheEntriesHeld)
{
    const auto voll = Umwandeln(Datei("per_count150.OC1"));
    const std::vector<Punkt> punkte = Punkte(*voll);
    // front() and back() are undefined on an empty vector, so the test stops here if the points
    // are missing.
    ASSERT_EQ(punkte.size(), 150u);
    EXPECT_EQ(punkte.front(), (Punkt{0, 0, 10, 105, 105}));
    // The last position is 149 tenths: 149 x 25.6 = 3814.4, rounded to 3814.
    EXPECT_EQ(punkte.back(), (Punkt{3814, -3814, 25, 105, 105}));
    EXPECT_EQ(voll->UntersuchungDaten()->program.Text, "G2 (1)");

    // A count beyond the entries held converts the 150 entries and leaves a note.
    octofixture::Kuerzungen();
    // The count is an unsigned 16-bit field: the bytes of -1 are read as 65535, and the note must
    // name that number.
    for (const int16_t zaehler : {151, 160, 400, -1}) {
        const auto gekuerzt = Umwandeln(Gepatcht("per_count150.OC1", 225, zaehler));
        EXPECT_EQ(OctoUmwandlungsFehlerText(), "??");
        EXPECT_EQ(Punkte(*gekuerzt), punkte) << zaehler;
        const int gezaehlt = static_cast<uint16_t>(zaehler);
        // Reading the notes also empties them, so each pass sees the single note of its own
        // conversion.
        EXPECT_EQ(octofixture::Kuerzungen(),
                  (std::vector<std::string>{"Octopus 101 record counts " + std::to_string(gezaehlt) +
                                            " points but holds 150: 150 converted"}));
    }

    struct Fall {
        const char* datei;
        const char* fehler;
    };
    const Fall faelle[] = {
        {"per_short.OC1", "Octopus 101 record too short: 395 of 450 bytes"},
    };
    for (const Fall& fall : faelle) {
        // The result is fetched through the pointer because this conversion must be refused with
        // -1.
        int16_t ergebnis = 0;
        const auto exam = Umwandeln(Datei(fall.datei), &ergebnis);
        EXPECT_EQ(ergebnis, -1) << fall.datei;
        EXPECT_EQ(OctoUmwandlungsFehlerText(), fall.fehler);
        // After a refusal the count may be 0 or negative; both mean no points.
        EXPECT_LE(*exam->PunktAnzahl(), 0);
        EXPECT_EQ(exam->PatientDaten()->patientName, "");
    }
}

// Uses one record object and one exam for two conversions in a row, which is what can carry a
// value over.
TEST(Octopus101Test, NothingCarriesOverFromThePreviousExam)
{
    Octo101Record_klasse record;
    GFRohdaten_klasse exam;
    Lesen(record, Datei("per_octo101_g2.OC1"));
    ASSERT_EQ(record.UmwandlungNachGfRohdaten(exam), 0);
    EXPECT_EQ(exam.Parameter()->decibelShift, 24);
    // Background code 19 sets no shift: the previous exam's 24 must not stay.
    Lesen(record, Gepatcht("per_octo101_g2.OC1", 93, 19));
    ASSERT_EQ(record.UmwandlungNachGfRohdaten(exam), 0);
    EXPECT_EQ(exam.Parameter()->decibelShift, 0);
}

}  // namespace
