#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using rohtest::MusterFuellen;

namespace {
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(RawExamFile, WrittenExamIsOneBlockAndReadsBackAsTheSameExam)
{
    const std::string dir = testenv::FreshDir("gftemp-roundtrip");
    const std::string path = dir + "/exam.gftemp";
    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    exam.Parameter()->stimulusDuration = 0.2f;

    GfRohdatFile_klasse file;
    String_class written;
    ASSERT_EQ(file.Schreiben(exam, path, &written), 0);
    EXPECT_EQ(written, path);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"exam.gftemp"});  // no part file left
    const std::string bytes = Bytes(path);
    ASSERT_EQ(bytes.size(), 15328u);
    EXPECT_EQ(rohblock::LiesI32(reinterpret_cast<const uint8_t*>(bytes.data()), 0), 15328);
    EXPECT_EQ(rohblock::LiesI16(reinterpret_cast<const uint8_t*>(bytes.data()), rohblock::kEye), 'D');
    EXPECT_NE(exam.Block(), nullptr);  // structured again

    GFRohdaten_klasse read;
    ASSERT_EQ(file.Lesen(read, path), 0);
    ASSERT_NE(read.Block(), nullptr);
    EXPECT_EQ(*read.DatenGueltig(), 1);
    EXPECT_EQ(read.GleicheUntersuchung(exam), 1);
    EXPECT_EQ(read.PatientDaten()->patientId, "4711");
    EXPECT_EQ(read.Parameter()->stimulusDuration, 0.2f);
    EXPECT_EQ(read.PunktErgebnis(1)->normalValue, 29.25f);

    // A flat exam is written as it stands and is structured afterwards.
    GFRohdaten_klasse flat;
    MusterFuellen(flat);
    flat.FormatSetzen(1);
    const GFRohBlock before = *flat.Kopf();
    ASSERT_EQ(file.Schreiben(flat, dir + "/flat.gftemp"), 0);
    EXPECT_EQ(Bytes(dir + "/flat.gftemp"), std::string(before.begin(), before.end()));
    EXPECT_NE(flat.Block(), nullptr);
}

TEST(RawExamFile, NameTakenAlreadyGetsTheNextNumberAndTheOldFileStays)
{
    const std::string dir = testenv::FreshDir("gftemp-taken");
    WriteBytes(dir + "/exam.gftemp", "older exam");
    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    GfRohdatFile_klasse file;

    String_class written;
    ASSERT_EQ(file.Schreiben(exam, dir + "/exam.gftemp", &written), 0);
    EXPECT_EQ(written, dir + "/exam_2.gftemp");
    ASSERT_EQ(file.Schreiben(exam, dir + "/exam.gftemp", &written), 0);
    EXPECT_EQ(written, dir + "/exam_3.gftemp");
    EXPECT_EQ(Bytes(dir + "/exam.gftemp"), "older exam");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"exam.gftemp", "exam_2.gftemp", "exam_3.gftemp"}));
    EXPECT_EQ(Bytes(dir + "/exam_3.gftemp").size(), 15328u);
}

TEST(RawExamFile, NothingIsLeftBehindWhenThereIsNoExamOrTheFileCannotBeMade)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55006);
    const std::string dir = testenv::FreshDir("gftemp-nothing");
    GfRohdatFile_klasse file;
    GFRohdaten_klasse empty;
    EXPECT_EQ(file.Schreiben(empty, dir + "/empty.gftemp"), -1);
    EXPECT_TRUE(Entries(dir).empty());
    EXPECT_EQ(empty.Kopf(), nullptr);
    EXPECT_EQ(empty.Block(), nullptr);

    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    EXPECT_NE(file.Schreiben(exam, dir + "/missing-folder/exam.gftemp"), 0);
    EXPECT_TRUE(Entries(dir).empty());
    EXPECT_NE(exam.Block(), nullptr);
}

TEST(RawExamFile, FilesOfTheWrongSizeOrMissingAreRefusedAndTheObjectKeepsItsExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);
    const std::string dir = testenv::FreshDir("gftemp-refused");
    GFRohdaten_klasse source;
    MusterFuellen(source);
    GfRohdatFile_klasse file;
    ASSERT_EQ(file.Schreiben(source, dir + "/good.gftemp"), 0);
    const std::string good = Bytes(dir + "/good.gftemp");
    WriteBytes(dir + "/short.gftemp", good.substr(0, 15327));
    WriteBytes(dir + "/long.gftemp", good + "x");
    WriteBytes(dir + "/empty.gftemp", "");

    for (const char* name : {"short.gftemp", "long.gftemp", "empty.gftemp", "missing.gftemp"}) {
        SCOPED_TRACE(name);
        GFRohdaten_klasse exam;
        MusterFuellen(exam);
        exam.PatientDaten()->patientName = "Kept, Exam";
        EXPECT_NE(file.Lesen(exam, dir + "/" + name), 0);
        ASSERT_NE(exam.Block(), nullptr);
        EXPECT_EQ(exam.PatientDaten()->patientName, "Kept, Exam");

        GFRohdaten_klasse empty;
        EXPECT_NE(file.Lesen(empty, dir + "/" + name), 0);
        EXPECT_EQ(empty.Kopf(), nullptr);
        EXPECT_EQ(empty.Block(), nullptr);
    }
}

TEST(RawExamFile, ReadingReplacesEverythingTheObjectHeldBefore)
{
    const std::string dir = testenv::FreshDir("gftemp-fresh");
    GFRohdaten_klasse source;
    source.FormatSetzen(2);
    source.PatientDaten()->patientName = "Zweiter, Paul";
    source.UntersuchungDaten()->eye = 1;
    GfRohdatFile_klasse file;
    ASSERT_EQ(file.Schreiben(source, dir + "/second.gftemp"), 0);

    GFRohdaten_klasse exam;
    MusterFuellen(exam);  // the previous exam of a batch
    exam.UntersuchungDaten()->patientNameCopy = "Testfall, Anna";
    exam.Parameter()->NormwerteVorhanden = 1;
    ASSERT_EQ(file.Lesen(exam, dir + "/second.gftemp"), 0);
    EXPECT_EQ(exam.PatientDaten()->patientName, "Zweiter, Paul");
    EXPECT_EQ(exam.PatientDaten()->patientId, "");
    EXPECT_EQ(exam.UntersuchungDaten()->patientNameCopy, "");
    EXPECT_EQ(exam.Parameter()->NormwerteVorhanden, 0);
    EXPECT_EQ(*exam.PunktAnzahl(), -1);
    EXPECT_EQ(exam.PunktLage(0)->x, 0);
}
