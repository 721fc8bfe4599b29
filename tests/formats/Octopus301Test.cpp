/*
 * Checks the conversion of Octopus 301 device files into a GFRohdaten_klasse exam.
 * Octo301Record_klasse receives the file from its first byte together with a length, which the
 * tests shorten to imitate an incomplete transfer. Two whole exams are compared field by field;
 * the code tables are then tried one value at a time by patching a copy of the first. The limits
 * for the point count look at three things together: the result, the shared error text and the
 * notes about cut counts, which are emptied by reading them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/Octopus301.h"
#include "formats/OctopusConversion.h"
#include "tests/formats/OctopusFixture.h"
#include "visualfield/RawExam.h"

namespace {

using octofixture::Datei;
using octofixture::Punkt;
using octofixture::Punkte;

constexpr int kRecord = 38;  // record start in the device file

// A negative length stands for the whole file, while 0 is a real length and means that nothing was
// received. The length includes the 38 bytes in front of the record.
int16_t Umwandeln(const std::vector<uint8_t>& datei, GFRohdaten_klasse& exam, int32_t laenge = -1)
{
    Octo301Record_klasse record;
    record.PufferUebernehmen(datei.data(), laenge < 0 ? static_cast<int32_t>(datei.size()) : laenge);
    return record.UmwandlungNachGfRohdaten(exam);
}

// Takes a file whose name has a letter outside ASCII, whose point list has entries to skip, and
// whose program name is shorter than its field.
TEST(Octopus301Test, ConvertsAnOctopus311Exam)
{
    GFRohdaten_klasse exam;
    ASSERT_EQ(Umwandeln(Datei("o301_311_both.OC1"), exam), 0);
    EXPECT_EQ(OctoUmwandlungsFehlerText(), "??");
    EXPECT_EQ(*exam.Untersuchungsart(), 0);

    GFPatientTeil_klasse& patient = *exam.PatientDaten();
    EXPECT_EQ(patient.patientName, "Sch\xF6n, Anna");  // the low byte of each character
    EXPECT_EQ(patient.birthDate.Tag(255), 1);
    EXPECT_EQ(patient.birthDate.Monat(255), 2);
    EXPECT_EQ(patient.birthDate.Jahr(3333), 1960);
    EXPECT_EQ(patient.patientId, "A-17");
    EXPECT_EQ(patient.diagnosis, "Normal");
    GFTextTeil_klasse& texte = *exam.TextDaten();
    EXPECT_EQ(texte.visualAcuity, "1.0");
    EXPECT_EQ(texte.sphere, "-2.00");
    EXPECT_EQ(texte.cylinder, "0");
    EXPECT_EQ(texte.axis, "0");
    EXPECT_EQ(texte.pupil, "4");

    GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    EXPECT_EQ(kennung.eye, 3);
    EXPECT_EQ(kennung.examDate.Tag(255), 3);
    EXPECT_EQ(kennung.examDate.Monat(255), 4);
    EXPECT_EQ(kennung.examDate.Jahr(3333), 2023);
    EXPECT_EQ(kennung.examTime.Stunde(-1), 9);
    EXPECT_EQ(kennung.examTime.Minute(-1), 5);
    EXPECT_EQ(kennung.examTime.Sekunde(-1), 7);
    EXPECT_EQ(kennung.instrumentType, 18);
    EXPECT_EQ(kennung.program.Code, 80);
    EXPECT_EQ(kennung.program.Zahl, 0);
    EXPECT_EQ(kennung.program.Text, "ST      ");  // all 8 characters

    GFParameterTeil_klasse& parameter = *exam.Parameter();
    EXPECT_EQ(parameter.backgroundLuminance, 10.0f);
    EXPECT_EQ(parameter.backgroundColour, 14);
    EXPECT_EQ(parameter.stimulusSize, 3);
    EXPECT_EQ(parameter.stimulusColour, 1);
    EXPECT_EQ(parameter.stimulusDuration, 0.2f);
    EXPECT_EQ(parameter.decibelShift, 0);
    EXPECT_EQ(parameter.strategyMode, 2);
    EXPECT_EQ(parameter.strategy.strategyCode, 0);
    EXPECT_EQ(parameter.strategy.strategyVariant, 20);
    EXPECT_EQ(parameter.strategy.strategyKind, 3);
    EXPECT_EQ(parameter.fixationTarget, 6);

    GFErgebnisTeil_klasse& ergebnis = *exam.Ergebnisse();
    EXPECT_EQ(ergebnis.duration.Stunde(-1), 0);
    EXPECT_EQ(ergebnis.duration.Minute(-1), 6);
    EXPECT_EQ(ergebnis.duration.Sekunde(-1), 30);
    EXPECT_EQ(ergebnis.blindSpotX, 100);
    EXPECT_EQ(ergebnis.stimulusCount, 20);
    EXPECT_EQ(ergebnis.fixationLosses.Anzahl, 2);
    EXPECT_EQ(ergebnis.fixationLosses.Gesamt, 20);
    EXPECT_EQ(ergebnis.falsePositives.Anzahl, 1);
    EXPECT_EQ(ergebnis.falsePositives.Gesamt, 15);
    EXPECT_EQ(ergebnis.falseNegatives.Anzahl, 0);
    EXPECT_EQ(ergebnis.falseNegatives.Gesamt, 14);

    // The entry without a point takes no place, the unmeasured point is dropped, 0 tenths
    // become -2.
    const std::vector<Punkt> erwartet = {{768, 768, 28, 105, 105}, {384, -384, -2, -2, 105}};
    EXPECT_EQ(Punkte(exam), erwartet);
}

TEST(Octopus301Test, OtherInstrumentAndUnknownCodes)
{
    GFRohdaten_klasse exam;
    ASSERT_EQ(Umwandeln(Datei("o301_other_g1.OC1"), exam), 0);
    EXPECT_EQ(exam.PatientDaten()->patientName, "Lind, ");   // a blank first name keeps the comma
    EXPECT_EQ(exam.UntersuchungDaten()->instrumentType, 4);  // code 7 sets nothing
    EXPECT_EQ(exam.UntersuchungDaten()->eye, 0);
    EXPECT_EQ(exam.UntersuchungDaten()->program.Code, 161);
    // The name keeps its full width of 8 characters, "G1" and six blanks; the phase text follows
    // with a blank of its own.
    EXPECT_EQ(exam.UntersuchungDaten()->program.Text, "G1       (1,2)");
    // A colour code that is not in the table gives -1 rather than a default colour.
    EXPECT_EQ(exam.Parameter()->stimulusColour, -1);
    EXPECT_EQ(exam.Parameter()->backgroundColour, -1);
    EXPECT_EQ(exam.Parameter()->strategyMode, 2);
    EXPECT_EQ(exam.Parameter()->strategy.strategyVariant, 21);
    EXPECT_EQ(exam.Parameter()->strategy.strategyKind, 3);
    // This point has two values, 10 and 8, and keeps both; only the third place is 105.
    EXPECT_EQ(Punkte(exam), (std::vector<Punkt>{{0, 0, 10, 8, 105}}));
}

TEST(Octopus301Test, CodeTables)
{
    // Converts the exam with the 16-bit field at the record offset patched.
    auto umwandeln = [](int offset, int16_t code) {
        // A new copy for every call, so no patch remains for the next code.
        std::vector<uint8_t> datei = Datei("o301_311_both.OC1");
        octofixture::I16(datei, kRecord + offset, code);
        octofixture::I16(datei, kRecord + 496, 0);  // no points: the strategy stays as mapped
        auto exam = std::make_unique<GFRohdaten_klasse>();
        // EXPECT rather than ASSERT, because the lambda returns the exam. The offset and code in
        // the message tell which table entry failed.
        EXPECT_EQ(Umwandeln(datei, *exam), 0) << offset << " " << code;
        return exam;
    };
    const std::pair<int16_t, int> augen[] = {{0, 2}, {1, 1}, {2, 3}, {-1, 0}, {3, 0}};
    for (const auto& [code, auge] : augen)
        EXPECT_EQ(umwandeln(224, code)->UntersuchungDaten()->eye, auge) << code;
    // The codes differ from those of the 1-2-3: 17 and 18 have a program here, and 200 belongs to
    // code 40 instead of 20. 19, 0 and 41 give 0.
    const std::pair<int16_t, int> programme[] = {{14, 161}, {15, 80},  {16, 221}, {17, 32}, {18, 171},
                                                 {19, 0},   {40, 200}, {0, 0},    {41, 0}};
    for (const auto& [code, nummer] : programme)
        EXPECT_EQ(umwandeln(402, code)->UntersuchungDaten()->program.Code, nummer) << code;
    // Stimulus at offset 432 and background at 436 use the same table. Codes on both sides of it,
    // -1 and 5, give -1.
    const std::pair<int16_t, int> farben[] = {{0, 15}, {1, 1}, {2, 14}, {3, 4}, {4, 2}, {5, -1}, {-1, -1}};
    for (const auto& [code, farbe] : farben) {
        EXPECT_EQ(umwandeln(432, code)->Parameter()->stimulusColour, farbe) << code;
        EXPECT_EQ(umwandeln(436, code)->Parameter()->backgroundColour, farbe) << code;
    }
    struct Strategie {
        int16_t code;
        int modus, variante, art;
    };
    // Codes 1 and 3 give mode 2, the others mode 1. Codes 2 and 4 are the ones that lead to kind
    // 2. Codes without an entry, here 7, 0, -1 and 11, fall back to mode 1, variant 0, kind 3.
    const Strategie strategien[] = {{1, 2, 20, 3}, {5, 1, 20, 3}, {2, 1, 4, 2},   {3, 2, 21, 3},
                                    {4, 1, 3, 2},  {6, 1, 22, 3}, {10, 1, 23, 3}, {7, 1, 0, 3},
                                    {0, 1, 0, 3},  {-1, 1, 0, 3}, {11, 1, 0, 3}};
    for (const Strategie& s : strategien) {
        const auto exam = umwandeln(438, s.code);
        EXPECT_EQ(exam->Parameter()->strategyMode, s.modus) << s.code;
        EXPECT_EQ(exam->Parameter()->strategy.strategyVariant, s.variante) << s.code;
        EXPECT_EQ(exam->Parameter()->strategy.strategyKind, s.art) << s.code;
        // The strategy code stays 0 whatever the record says; the choice shows in variant and
        // kind.
        EXPECT_EQ(exam->Parameter()->strategy.strategyCode, 0) << s.code;
    }
    // The luminance is stored in hundredths: 127 becomes 1.27.
    EXPECT_EQ(umwandeln(434, 127)->Parameter()->backgroundLuminance, 1.27f);
    EXPECT_EQ(umwandeln(422, 2)->Parameter()->fixationTarget, 3);
    EXPECT_EQ(umwandeln(422, 4)->Parameter()->fixationTarget, 0);
    EXPECT_EQ(umwandeln(32, 5)->UntersuchungDaten()->instrumentType, 17);
}

TEST(Octopus301Test, PointCountsAtAndBeyondTheEntriesHeld)
{
    // The pick-up reads 4384 bytes: the record's last two bytes are not among them, and the
    // conversion does not need them.
    GFRohdaten_klasse voll;
    // 4384 bytes less the 38 in front leave 4346 of the record, more than the 4324 that 101 points
    // need.
    ASSERT_EQ(Umwandeln(Datei("o301_count101.OC1"), voll, Octo301Record_klasse::kDateiLeseLaenge), 0);
    const std::vector<Punkt> punkte = Punkte(voll);
    ASSERT_EQ(punkte.size(), 101u);
    EXPECT_EQ(punkte.front(), (Punkt{0, 0, 10, 105, 105}));
    EXPECT_EQ(punkte.back(), (Punkt{2560, -2560, 20, 105, 105}));

    // A count beyond the entries held converts the 101 entries and leaves a note.
    octofixture::Kuerzungen();
    for (const int16_t zaehler : {102, 150, 32767}) {
        std::vector<uint8_t> datei = Datei("o301_count101.OC1");
        octofixture::I16(datei, kRecord + 496, zaehler);
        GFRohdaten_klasse gekuerzt;
        ASSERT_EQ(Umwandeln(datei, gekuerzt, Octo301Record_klasse::kDateiLeseLaenge), 0) << zaehler;
        EXPECT_EQ(OctoUmwandlungsFehlerText(), "??");
        EXPECT_EQ(Punkte(gekuerzt), punkte) << zaehler;
        EXPECT_EQ(octofixture::Kuerzungen(),
                  (std::vector<std::string>{"Octopus 301 record counts " + std::to_string(zaehler) +
                                            " points but holds 101: 101 converted"}));
    }

    struct Fall {
        const char* datei;
        int32_t laenge;  // bytes received, -1 for the whole file
        const char* fehler;
    };
    // The messages show two limits. The first 510 bytes must be there at all; then the length must
    // reach the last counted entry. The short file with 562 bytes passes the first and fails the
    // second, which is 832 for its count.
    const Fall faelle[] = {
        // Cut to the 101 entries held, the record must still hold their bytes.
        {"o301_count102.OC1", kRecord + 4323, "Octopus 301 record too short: 4323 of 4324 bytes"},
        {"o301_short.OC1", -1, "Octopus 301 record too short: 562 of 832 bytes"},
        {"o301_count101.OC1", kRecord + 4323, "Octopus 301 record too short: 4323 of 4324 bytes"},
        {"o301_count101.OC1", kRecord + 300, "Octopus 301 record too short: 300 of 510 bytes"},
        {"o301_count101.OC1", 0, "Octopus 301 record too short: 0 of 510 bytes"},
    };
    for (const Fall& fall : faelle) {
        GFRohdaten_klasse exam;
        EXPECT_EQ(Umwandeln(Datei(fall.datei), exam, fall.laenge), -1) << fall.datei << " " << fall.laenge;
        EXPECT_EQ(OctoUmwandlungsFehlerText(), fall.fehler);
        // A refused exam may have a count of 0 or below, and its patient name must be empty.
        EXPECT_LE(*exam.PunktAnzahl(), 0);
        EXPECT_EQ(exam.PatientDaten()->patientName, "");
    }
    EXPECT_TRUE(octofixture::Kuerzungen().empty());  // a refused record leaves no note
    GFRohdaten_klasse genau;
    // 4324 record bytes are just enough; the cases above with 4323 are refused.
    EXPECT_EQ(Umwandeln(Datei("o301_count101.OC1"), genau, kRecord + 4324), 0);
}

TEST(Octopus301Test, NothingCarriesOverFromThePreviousExam)
{
    GFRohdaten_klasse exam;
    ASSERT_EQ(Umwandeln(Datei("o301_311_both.OC1"), exam), 0);
    EXPECT_EQ(exam.UntersuchungDaten()->instrumentType, 18);
    // The shift is 0 after this conversion, so it is set by hand to have something that could stay
    // behind.
    exam.Parameter()->decibelShift = 21;
    ASSERT_EQ(Umwandeln(Datei("o301_other_g1.OC1"), exam), 0);
    EXPECT_EQ(exam.UntersuchungDaten()->instrumentType, 4);
    EXPECT_EQ(exam.Parameter()->decibelShift, 0);
    // The first exam had the diagnosis "Normal"; the second record has none, and the old text must
    // be gone.
    EXPECT_EQ(exam.PatientDaten()->diagnosis, "");
}

}  // namespace
