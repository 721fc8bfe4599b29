#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/System.h"
#include "formats/ImportLog.h"
#include "formats/PdifRecord.h"
#include "tests/formats/OctopusFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;

namespace {
// The PDIF files of fixtures/make_pdif.py.
std::vector<uint8_t> Pdi(const std::string& name)
{
    return octofixture::Datei("pdif/" + name);
}

struct Umwandlung {
    int ergebnis = 0;
    GFRohdaten_klasse roh;
};

void Umwandeln(PdifRohdaten_klasse& pdif, const std::string& name, Umwandlung& u,
               const std::string& quelle = "")
{
    const std::vector<uint8_t> daten = Pdi(name);
    ASSERT_FALSE(daten.empty()) << name;
    pdif.SatzUebernehmen(daten.data(), static_cast<int64_t>(daten.size()));
    u.ergebnis = pdif.UmwandlungNachGfRohdaten(u.roh, quelle.empty() ? "/in/^" + name : quelle);
}

std::vector<std::string> Zeilen(const std::string& pfad)
{
    std::ifstream in(pfad);
    std::vector<std::string> zeilen;
    for (std::string z; std::getline(in, z);) {
        if (!z.empty() && z.back() == '\r')
            z.pop_back();
        zeilen.push_back(z);
    }
    return zeilen;
}

bool Enthaelt(const std::vector<std::string>& zeilen, const std::string& zeile)
{
    for (const std::string& z : zeilen)
        if (z == zeile)
            return true;
    return false;
}

class PdifRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        exchange = System_klasse::ExchangeVerzeichnis();
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(exchange);
        fs::create_directories(log);
        fs::remove(exchange + "MakeImportLog.dat");
        fs::remove(exchange + "MakeImportLogPlus.dat");
        for (const auto& e : fs::directory_iterator(log))
            if (e.path().extension() == ".log")
                fs::remove(e.path());
    }
    void Marker(const char* name) { std::ofstream(exchange + name) << "1"; }

    std::string exchange, log;
};
}  // namespace

// A right-eye record: every header field lands where the exam keeps it.
TEST_F(PdifRecord, RightEyeHeader)
{
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "right.pdi", u);
    ASSERT_EQ(u.ergebnis, 0);
    const GFRohdatenSatz_klasse& s = *u.roh.Block();
    EXPECT_EQ(s.Kennung.eye, 2);  // lower-case "r"
    EXPECT_EQ(s.Patient.patientName, "Testfall, Anna");
    EXPECT_EQ(s.Patient.birthDate.Text, "07.03.1950");
    EXPECT_EQ(s.Patient.patientId, "ID4711");
    EXPECT_EQ(s.Patient.diagnosis, "Glaucoma suspect OD");
    EXPECT_EQ(s.Texte.visualAcuity, "0.80");
    EXPECT_EQ(s.Texte.sphere, "-1.50");
    EXPECT_EQ(s.Texte.cylinder, "-0.75");
    EXPECT_EQ(s.Texte.axis, "90");
    EXPECT_EQ(s.Texte.pupil, "3.5");
    EXPECT_EQ(s.Kennung.testNumber, 12);
    EXPECT_EQ(s.Kennung.examDate.Text, "17.05.2024");
    EXPECT_EQ(Zeit_klasse(s.Kennung.examTime).AlsText(1, ":"), "14:32:10");
    EXPECT_EQ(s.Kennung.instrumentType, 0);
    EXPECT_EQ(s.Kennung.program.Text, "30-2");
    EXPECT_EQ(s.Kennung.program.Code, 3);
    EXPECT_EQ(s.Parameter.strategy.strategyName, "Full Threshold");
    EXPECT_EQ(s.Parameter.strategy.strategyCode, 5);
    EXPECT_EQ(s.Parameter.strategy.strategyVariant, 13);  // 1003 with step size 0.0
    EXPECT_EQ(s.Parameter.strategy.strategyKind, 2);
    EXPECT_EQ(s.Parameter.strategyMode, 2);
    EXPECT_FLOAT_EQ(s.Parameter.backgroundLuminance, 10.0f);
    EXPECT_EQ(s.Parameter.backgroundColour, 15);
    EXPECT_EQ(s.Parameter.stimulusSize, 3);  // 0.43 degree
    EXPECT_EQ(s.Parameter.stimulusColour, 15);
    EXPECT_FLOAT_EQ(s.Parameter.stimulusDuration, 0.2f);
    EXPECT_EQ(s.Parameter.fixationTarget, 2);  // international code 3
    EXPECT_EQ(Zeit_klasse(s.Ergebnis.duration).AlsText(1, ":"), "00:07:05");
    EXPECT_EQ(s.Ergebnis.stimulusCount, 30);  // 10 + 20; the 100 checks are left out
    EXPECT_EQ(s.Ergebnis.blindSpotX, -14);    // -3712 / 256 toward zero
    EXPECT_EQ(s.Ergebnis.blindSpotY, 3);
    EXPECT_EQ(s.Ergebnis.fixationLosses.Gesamt, 20);
    EXPECT_EQ(s.Ergebnis.fixationLosses.Anzahl, 2);
    EXPECT_EQ(s.Ergebnis.falsePositives.Gesamt, 10);
    EXPECT_EQ(s.Ergebnis.falsePositives.Anzahl, 1);
    EXPECT_EQ(s.Ergebnis.falseNegatives.Gesamt, 100);
    EXPECT_EQ(s.Ergebnis.falseNegatives.Anzahl, 3);
    EXPECT_FLOAT_EQ(s.Ergebnis.referenceLevel, 30.0f);
    EXPECT_EQ(ImportFehlerText(), "??");
}

// Left eye with the rules that replace or override values.
TEST_F(PdifRecord, LeftEyeOverrides)
{
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "left_fast.pdi", u);
    ASSERT_EQ(u.ergebnis, 0);
    const GFRohdatenSatz_klasse& s = *u.roh.Block();
    EXPECT_EQ(s.Kennung.eye, 1);
    EXPECT_EQ(s.Patient.patientName, "Testfall");  // blank first name: no ", "
    EXPECT_EQ(s.Patient.birthDate.Text, "07.03.2010");
    EXPECT_EQ(s.Patient.diagnosis, "Normal OS");
    EXPECT_EQ(s.Texte.pupil, "10.");                      // 10.5 does not fit width 3
    EXPECT_EQ(s.Kennung.instrumentType, 11);              // "peristat 433" in the name
    EXPECT_EQ(s.Ergebnis.fixationLosses.Gesamt, 100);     // Peristat
    EXPECT_EQ(s.Kennung.program.Text, "");                // "unknown"
    EXPECT_EQ(s.Parameter.strategy.strategyVariant, 23);  // 1003, step 2.0, "Fast"
}

TEST_F(PdifRecord, CodeTables)
{
    struct Fall {
        int code;
        float schritt;
        int programm;
        int art;
    };
    for (const Fall& f : {Fall{1003, 0.0f, 13, 2}, Fall{1003, 2.0f, 0, 2}, Fall{1001, 0.0f, 13, 3},
                          Fall{1021, 1.0f, 31, 2}, Fall{1034, 1.0f, 54, 2}, Fall{2011, 0.0f, 2, 3},
                          Fall{2004, 0.0f, 5, 3}, Fall{5001, 0.0f, 25, 3}, Fall{9999, 0.0f, 0, 2}}) {
        EXPECT_EQ(PdifRohdaten_klasse::ProgrammCodeUmsetzen(f.code, f.schritt), f.programm) << f.code;
        EXPECT_EQ(PdifRohdaten_klasse::StrategieArtAusCode(f.code), f.art) << f.code;
    }
    for (const auto& [code, typ] : std::vector<std::pair<int, int>>{
             {1, 0}, {2, 4}, {3, 2}, {9, 8}, {13, 15}, {22, 19}, {34, 36}, {37, 37}, {38, 4}})
        EXPECT_EQ(PdifRohdaten_klasse::GeraeteTypAusCode(code), typ) << code;
}

// Both eyes, the result-code table: every measured code 99 and above, and a normal value of 99
// or more means none.
TEST_F(PdifRecord, ResultCodes)
{
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "both_codes.pdi", u);
    ASSERT_EQ(u.ergebnis, 0);
    const GFRohdatenSatz_klasse& s = *u.roh.Block();
    EXPECT_EQ(s.Kennung.eye, 3);
    EXPECT_EQ(s.Patient.diagnosis, "");
    EXPECT_EQ(s.Kennung.program.Text, "Unknown");
    EXPECT_EQ(s.Parameter.strategy.strategyVariant, 2);
    EXPECT_EQ(s.Parameter.strategyMode, 1);
    struct Code {
        int wert, erster, zweiter;
    };
    const std::vector<Code> tabelle = {{99, 105, 105},  {100, 103, 103}, {101, 101, 101}, {102, 102, 102},
                                       {103, 106, 106}, {104, 105, 105}, {105, 105, 105}, {106, 105, 105},
                                       {107, 105, 105}, {108, 105, 105}, {109, 105, 105}, {110, 103, 105},
                                       {111, 102, 105}, {112, 106, 105}, {113, 107, 105}, {114, 109, 105},
                                       {115, 110, 105}, {116, 101, 105}, {117, 105, 105}, {-2, -2, -2}};
    ASSERT_EQ(s.pointCount, static_cast<int16_t>(tabelle.size()));
    for (std::size_t i = 0; i < tabelle.size(); ++i) {
        EXPECT_EQ(s.punktErgebnis[i].value1, tabelle[i].erster) << tabelle[i].wert;
        EXPECT_EQ(s.punktErgebnis[i].value2, tabelle[i].zweiter) << tabelle[i].wert;
        EXPECT_EQ(s.punktErgebnis[i].value3, 105);
        EXPECT_FLOAT_EQ(s.punktErgebnis[i].normalValue, tabelle[i].wert == 99 ? 105.0f : 31.0f);
        EXPECT_EQ(s.punktLage[i].x, static_cast<int16_t>(256 * i));
    }
}

// Content texts MEAS1, NORM, "": the first byte is the value, the second the normal value; the
// point list ends at an x whose high byte is 99.
TEST_F(PdifRecord, PointsAndListEnd)
{
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "right.pdi", u);
    ASSERT_EQ(u.ergebnis, 0);
    EXPECT_EQ(octofixture::Punkte(u.roh),
              (std::vector<octofixture::Punkt>{
                  {-6912, 768, 25, 105, 105}, {-3072, 1536, 101, 105, 105}, {768, -768, 20, 105, 105}}));
    EXPECT_FLOAT_EQ(u.roh.PunktErgebnis(0)->normalValue, 30.0f);
    EXPECT_FLOAT_EQ(u.roh.PunktErgebnis(1)->normalValue, 28.0f);
    EXPECT_FLOAT_EQ(u.roh.PunktErgebnis(2)->normalValue, 105.0f);

    Umwandlung ende;
    Umwandeln(pdif, "end_marker.pdi", ende);
    ASSERT_EQ(ende.ergebnis, 0);
    EXPECT_EQ(*ende.roh.PunktAnzahl(), 1);
}

// Refused records: result, error text, and what the import error report gets.
TEST_F(PdifRecord, RefusedRecords)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Fall {
        const char* datei;
        int ergebnis;
        const char* fehler;
        int warnungen;
    };
    for (const Fall& f :
         {Fall{"eye_x.pdi", 1, "??", 0}, Fall{"instrument_2.pdi", 2, "Wrong Instrument Code", 1},
          Fall{"no_points.pdi", 1, "??", 0}, Fall{"short.pdi", 1, "File too short", 0}}) {
        testenv::Dialogs().ClearShown();
        PdifRohdaten_klasse pdif;
        Umwandlung u;
        Umwandeln(pdif, f.datei, u);
        EXPECT_EQ(u.ergebnis, f.ergebnis) << f.datei;
        EXPECT_EQ(ImportFehlerText(), f.fehler) << f.datei;
        EXPECT_EQ(testenv::Dialogs().Shown().size(), static_cast<std::size_t>(f.warnungen)) << f.datei;
    }
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "eye_x.pdi", u);
    EXPECT_EQ(u.roh.Block()->Kennung.eye, 0);
    EXPECT_EQ(pdif.AugeText(), "?");
    EXPECT_EQ(pdif.PatientenName(), "Testfall" + std::string(18, ' ') + ", Anna" + std::string(22, ' '));
}

// A short file never converts from what an earlier, longer file left in the buffer.
TEST_F(PdifRecord, ShortFileAfterValidOne)
{
    std::vector<uint8_t> puffer = Pdi("right.pdi");
    PdifRohdaten_klasse pdif;
    pdif.SatzUebernehmen(puffer.data(), 100);
    GFRohdaten_klasse roh;
    EXPECT_EQ(pdif.UmwandlungNachGfRohdaten(roh, "x.pdi"), 1);
    EXPECT_EQ(ImportFehlerText(), "File too short");
}

// Length bytes above their maximum keep the first n characters, terminated.
TEST_F(PdifRecord, OverlongTexts)
{
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "long_texts.pdi", u);
    ASSERT_EQ(u.ergebnis, 0);
    EXPECT_EQ(u.roh.Block()->Patient.patientName, std::string(25, 'A') + ", Anna");
    EXPECT_EQ(u.roh.Block()->Patient.patientId, std::string(10, 'Z'));
}

// "MakeImportLogPlus.dat": per-file logs named after the source, field lines with the colon in
// one column, one points-log line per point.
TEST_F(PdifRecord, PlusLogs)
{
    Marker("MakeImportLogPlus.dat");
    PdifRohdaten_klasse pdif;
    Umwandlung u;
    Umwandeln(pdif, "right.pdi", u, "/in/^exam1.pdi");
    ASSERT_EQ(u.ergebnis, 0);
    const std::vector<std::string> haupt = Zeilen(log + "exam1_PDI.log");
    ASSERT_GE(haupt.size(), 6u);
    EXPECT_EQ(haupt[0], std::string(73, '*'));
    EXPECT_EQ(haupt[1].rfind("Velmorin Import Log - PDIF Format - Date: ", 0), 0u);
    EXPECT_EQ(haupt[3], "Source File: /in/^exam1.pdi");
    EXPECT_EQ(haupt[5], "****** BEGIN OF LOG ******");
    EXPECT_EQ(haupt[6], "Eye" + std::string(47, ' ') + ":  r");
    EXPECT_TRUE(Enthaelt(haupt, "Instrument.Geraet.Name" + std::string(25, ' ') + "** :  Humphrey 750"));
    EXPECT_TRUE(Enthaelt(haupt, "CurrentPatientData.Sphere" + std::string(25, ' ') + ":  -1.50"));
    EXPECT_TRUE(Enthaelt(haupt, "TestResult.BlindSpotCoordinateX.Integer" + std::string(11, ' ') + ":  -15"));
    EXPECT_TRUE(
        Enthaelt(haupt, "TestResult.BlindSpotCoordinateX.Decimals" + std::string(10, ' ') + ":  128"));
    EXPECT_EQ(haupt.back(), "****** END OF LOG ******");

    const std::vector<std::string> punkte = Zeilen(log + "exam1_PDI_Points.log");
    ASSERT_EQ(punkte.size(), 4u + 3u);
    EXPECT_EQ(punkte[1].rfind("Velmorin POINTS Import Log - PDIF Format - Date: ", 0), 0u);
    EXPECT_EQ(punkte[4], "X; -27,0; Y;   3,0; DB1; 25,0; DB2; 105,; NORM; 30,0; DEVCALC;  -5,0; ");
    EXPECT_EQ(punkte[5].substr(0, 25), "X; -12,0; Y;   6,0; DB1; ");
    EXPECT_EQ(punkte[6], "X;   3,0; Y;  -3,0; DB1; 20,0; DB2; 105,; NORM; 99,0; DEVCALC;      ; ");

    // A failed header conversion writes no points log, and the import log ends after the eye.
    Umwandlung x;
    Umwandeln(pdif, "eye_x.pdi", x, "/in/exam2.pdi");
    EXPECT_FALSE(fs::exists(log + "exam2_PDI_Points.log"));
    const std::vector<std::string> zwei = Zeilen(log + "exam2_PDI.log");
    ASSERT_EQ(zwei.size(), 8u);
    EXPECT_EQ(zwei[6], "Eye" + std::string(47, ' ') + ":  X");
}

// "MakeImportLog.dat" only: one log, rewritten by every conversion; no points log.
TEST_F(PdifRecord, SingleLog)
{
    Marker("MakeImportLog.dat");
    PdifRohdaten_klasse pdif;
    for (const char* datei : {"right.pdi", "both_codes.pdi", "left_fast.pdi"}) {
        Umwandlung u;
        Umwandeln(pdif, datei, u, std::string("/in/") + datei);
    }
    const std::vector<std::string> zeilen = Zeilen(log + "PDI_Import.log");
    ASSERT_GE(zeilen.size(), 4u);
    EXPECT_EQ(zeilen[3], "Source File: /in/left_fast.pdi");
    EXPECT_TRUE(Enthaelt(zeilen, "TestMethod.Program.Name" + std::string(27, ' ') + ":  unknown"));
    EXPECT_TRUE(Enthaelt(zeilen, "**value replaced by blank**" + std::string(23, ' ') + ":  "));
    int anfaenge = 0;
    for (const std::string& z : zeilen)
        anfaenge += z == "****** BEGIN OF LOG ******" ? 1 : 0;
    EXPECT_EQ(anfaenge, 1);
    for (const auto& e : fs::directory_iterator(log))
        EXPECT_EQ(e.path().filename().string().find("Points"), std::string::npos);
}
