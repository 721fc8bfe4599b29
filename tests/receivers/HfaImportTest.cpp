// The pick-up of HFA device files: conversion into "gftemp" exams (fixtures written by
// fixtures/make_hfa.py from the HFA record layout), copies, failures and the start-up clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/System.h"
#include "formats/HfaRecord.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/hfa/HfaImport.h"
#include "receivers/hfa/HfaLink.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using empfangstest::BackupSetzen;
using empfangstest::EmpfangZuruecksetzen;
using empfangstest::ImportSpurenLoeschen;
using empfangstest::kLaengsteWarteSekunden;
using empfangstest::Names;
using empfangstest::TextOf;
using empfangstest::UhrVorstellen;

namespace {
const std::string kFixtures = HFA_FIXTURES;

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The fixture with the patient id bytes replaced.
std::string MitPatientenId(const std::string& fixture, const std::string& id)
{
    std::array<uint8_t, 3000> record{};
    int laenge = static_cast<int>(fixture.size());
    int anzahl = 0;
    HfaRohdaten_klasse::HexTextDekodieren(fixture.data(), laenge, record.data(), anzahl);
    std::fill(record.begin() + 70, record.begin() + 80, 0);
    std::copy(id.begin(), id.end(), record.begin() + 70);
    std::string text;
    char pair[3];
    for (int i = 0; i < anzahl; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", record[static_cast<std::size_t>(i)]);
        text += pair;
    }
    return text;
}

class HfaImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{35, "HFA import failed."}, {55001, "Open the report?"}, {55074, "Cannot delete"}});
        receive = testenv::FreshDir("hfa-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        log = System_klasse::LogVerzeichnis();
        ImportSpurenLoeschen(log, {"hfa"});
        BackupSetzen(0, "");
        ImportFehlerAnzahl() = 0;
        device.Einstellungen().datumsFormat = 1031;
    }
    void TearDown() override { EmpfangZuruecksetzen(); }

    std::vector<std::string> Exams() { return Names(receive, ".gftemp"); }

    HfaPerimeter_klasse device;
    HfaImport_klasse import{device};
    std::string receive, log;
};
}  // namespace

// Both received-date formats: the fields of the exam are those the fixture's bytes stand for.
TEST_F(HfaImport, ConvertsTransmissionFiles)
{
    struct Case {
        const char* file;
        int dateFormat;
        int eye;
        int instrument;
        const char* acuity;
        float pupil;
    };
    const Case cases[] = {
        {"hfa_1031_right.hfa", 1031, 2, 13, "1.0", 4.0f},
        {"hfa_1033_left.hfa", 1033, 1, 0, "0.25", 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(receive);
        fs::create_directories(receive);
        device.Einstellungen().datumsFormat = c.dateFormat;
        const std::string fixture = TextOf(kFixtures + "/" + c.file);
        ASSERT_FALSE(fixture.empty());
        Write(receive + "0010407.COM2.hfa", fixture);

        EXPECT_EQ(import.Abfragen(), 1);
        EXPECT_TRUE(Names(receive, ".hfa").empty());
        ASSERT_EQ(Exams().size(), 1u);
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Lesen(exam, receive + Exams()[0]), 0);
        exam.FormatSetzen(2);

        // Text fields keep their width, zero bytes as blanks.
        EXPECT_EQ(exam.PatientDaten()->patientName, "MUSTERMANN ANNA        ");
        EXPECT_EQ(exam.PatientDaten()->patientId, "4711      ");
        Datum_klasse& geburt = exam.PatientDaten()->birthDate;
        EXPECT_EQ(geburt.Tag(255) * 10000 + geburt.Monat(255) * 100 + geburt.Jahr(3333) % 100, 70352);
        EXPECT_EQ(geburt.Jahr(3333), 1952);
        Datum_klasse& datum = exam.UntersuchungDaten()->examDate;
        EXPECT_EQ(datum.Tag(255), 17);
        EXPECT_EQ(datum.Monat(255), 5);
        EXPECT_EQ(datum.Jahr(3333), 2024);
        Zeit_klasse& zeit = exam.UntersuchungDaten()->examTime;
        EXPECT_EQ(zeit.Stunde(-1) * 10000 + zeit.Minute(-1) * 100 + zeit.Sekunde(-1), 143210);
        Zeit_klasse& dauer = exam.Ergebnisse()->duration;
        EXPECT_EQ(dauer.Stunde(-1) * 10000 + dauer.Minute(-1) * 100 + dauer.Sekunde(-1), 735);
        EXPECT_EQ(exam.UntersuchungDaten()->eye, c.eye);
        EXPECT_EQ(exam.UntersuchungDaten()->instrumentType, c.instrument);
        EXPECT_EQ(exam.UntersuchungDaten()->program.Text, "Central 30-2");
        String_class visus = exam.TextDaten()->visualAcuity;
        EXPECT_EQ(visus.Trim(), c.acuity);
        EXPECT_EQ(exam.TextDaten()->sphere, "+1.25");
        EXPECT_EQ(exam.TextDaten()->cylinder, "-0.50");
        EXPECT_FLOAT_EQ(std::stof(exam.TextDaten()->pupil), c.pupil);
        EXPECT_EQ(exam.Parameter()->stimulusSize, 3);
        EXPECT_FLOAT_EQ(exam.Parameter()->backgroundLuminance, 10.0f);
        EXPECT_EQ(exam.Ergebnisse()->stimulusCount, 350);
        EXPECT_EQ(exam.Ergebnisse()->blindSpotX, 15);
        EXPECT_EQ(exam.Ergebnisse()->blindSpotY, -3);

        // Five points: the empty slot and the section ends are gone.
        ASSERT_EQ(*exam.PunktAnzahl(), 5);
        const int xs[] = {-9, -3, 3, 9, 3}, ys[] = {3, 3, 3, 3, -3};
        for (int16_t i = 0; i < 5; ++i) {
            EXPECT_EQ(exam.PunktLage(i)->x, xs[i] * 256) << i;
            EXPECT_EQ(exam.PunktLage(i)->y, ys[i] * 256) << i;
        }
        EXPECT_EQ(TextOf(log + "LastRawdata.hfa.bak"), fixture);
        EXPECT_TRUE(fs::exists(receive + "RxDLL_LastPolling.dat"));
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
}

// The backup copy under the report name; a device file whose backup could not be made stays and
// goes in at the next poll once the backup takes it.
// Two exams of the same report name both arrive.
TEST_F(HfaImport, BackupsAndRepeatedExams)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55010);
    const std::string fixture = TextOf(kFixtures + "/hfa_1031_right.hfa");
    const std::string backup = testenv::ShortDir("hfa-backup") + "/";
    BackupSetzen(1, backup);
    Write(receive + "0010407.COM2.hfa", fixture);
    Write(receive + "0020408.COM2.hfa", fixture);
    import.Abfragen();
    const std::vector<std::string> exams = Exams();
    ASSERT_EQ(exams.size(), 2u);
    EXPECT_TRUE(Names(receive, ".hfa").empty());
    const std::vector<std::string> copies = Names(backup);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(TextOf(backup + copies[0]), fixture);
    EXPECT_EQ(copies[0].substr(0, copies[0].size() - 4), exams[0].substr(0, exams[0].size() - 7));

    BackupSetzen(1, "/proc/no-such-folder/");
    Write(receive + "0030409.COM2.hfa", fixture);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    import.Abfragen();
    EXPECT_EQ(Names(receive, ".hfa"), std::vector<std::string>{"0030409.COM2.hfa"});
    EXPECT_EQ(Exams().size(), 3u);
    BackupSetzen(1, backup);
    UhrVorstellen(kLaengsteWarteSekunden);
    import.Abfragen();
    EXPECT_TRUE(Names(receive, ".hfa").empty());
    EXPECT_EQ(Exams().size(), 3u);
    EXPECT_EQ(Names(backup).size(), 3u);
}

// A patient id with separators never adds a folder to the exam's name.
TEST_F(HfaImport, PatientIdCannotLeaveTheFolder)
{
    const std::string fixture = TextOf(kFixtures + "/hfa_1031_right.hfa");
    Write(receive + "0010407.COM2.hfa", MitPatientenId(fixture, "../../x/y"));
    import.Abfragen();
    ASSERT_EQ(Exams().size(), 1u);
    EXPECT_EQ(Exams()[0].find('/'), std::string::npos);
}

// A file that cannot be converted: the question; "yes" moves it into ErrorFiles with a report
// entry, "no" keeps it under its "^" name, never offered again until the start-up clean-up.
TEST_F(HfaImport, FailedFiles)
{
    const std::string fixture = TextOf(kFixtures + "/hfa_1031_right.hfa");
    std::string binaer;
    for (int i = 0; i < 7000; ++i)
        binaer += static_cast<char>((i * 37) & 0xFF);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"line noise", "\x13\x11zz!!<<>>"},
        {"binary garbage", binaer},
        {"cut short", fixture.substr(0, 300)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::remove_all(log + "ErrorFiles");
        fs::remove(log + "IMPORT-ERROR-REPORT.txt");
        testenv::Dialogs().ClearShown();
        Write(receive + "bad.COM2.hfa", c.file);
        testenv::Dialogs().Answer(kDialogYes);  // delete it
        testenv::Dialogs().Answer(kDialogNo);   // do not open the report
        import.Abfragen();
        EXPECT_TRUE(Exams().empty());
        EXPECT_TRUE(Names(receive, ".hfa").empty());
        const std::vector<std::string> kept = Names(log + "ErrorFiles");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(TextOf(log + "ErrorFiles/" + kept[0]), c.file);
        ASSERT_GE(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(
                      "Severious error when converting the file\n\n" + receive +
                      "bad.COM2.hfa\n\nDelete the file that made the trouble ?"),
                  std::string::npos);
        EXPECT_NE(TextOf(log + "IMPORT-ERROR-REPORT.txt"), "");
    }

    // Kept: no question at the next polls; the start-up clean-up gives the name back.
    testenv::Dialogs().ClearShown();
    Write(receive + "bad.COM2.hfa", "0A0B");
    testenv::Dialogs().Answer(kDialogNo);
    import.Abfragen();
    EXPECT_EQ(Names(receive, ".hfa"), std::vector<std::string>{"^bad.COM2.hfa"});
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
    import.Abfragen();
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
    import.DateienUmbenennen();
    EXPECT_EQ(Names(receive, ".hfa"), std::vector<std::string>{"bad.COM2.hfa"});
}

// Octopus device files left in the default exchange folder are moved into the receive folder,
// where the Octopus plug-in of the same options picks them up; they are not converted here.
TEST_F(HfaImport, MovesOctopusFilesOfTheExchangeFolderIn)
{
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Write(exchange + "octo.OC1", "octopus bytes");
    Write(receive + "octo.OC1", "waiting");
    import.Abfragen();
    EXPECT_FALSE(fs::exists(exchange + "octo.OC1"));
    EXPECT_EQ(Names(receive, ".OC1"), (std::vector<std::string>{"octo.OC1", "octo_2.OC1"}));
    EXPECT_EQ(TextOf(receive + "octo_2.OC1"), "octopus bytes");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
