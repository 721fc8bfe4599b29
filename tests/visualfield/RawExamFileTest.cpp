/*
 * Writes exams to real files with Schreiben() and reads them back with Lesen(), each test in a
 * fresh folder. Schreiben() stores an exam as one flat block of 15328 bytes, leaves the exam
 * structured and picks another name if the wanted one is taken. Lesen() accepts a file of exactly
 * that size and otherwise leaves the object as it was. The tests look at the folder as well as at
 * the return values, because a failed write must leave nothing behind. The last one runs the
 * writer against a helper that keeps swapping its part files for links.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/LinkSwapper.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using rohtest::MusterFuellen;

namespace {
// Returns an empty string for a file that cannot be opened, so callers compare the content or the
// size and do not rely on an error.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file that exists. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the function returns.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted, because a directory iterator gives the names in no fixed order. A forgotten part file
// shows up here as an extra name.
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
    // 0.2 has no exact binary form. The exact comparison after reading still holds, because the
    // four bytes of the float are stored as they are.
    exam.Parameter()->stimulusDuration = 0.2f;

    GfRohdatFile_klasse file;
    String_class written;
    ASSERT_EQ(file.Schreiben(exam, path, &written), 0);
    EXPECT_EQ(written, path);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"exam.gftemp"});  // no part file left
    const std::string bytes = Bytes(path);
    ASSERT_EQ(bytes.size(), 15328u);
    EXPECT_EQ(rohblock::LiesI32(reinterpret_cast<const uint8_t*>(bytes.data()), 0), 15328);
    // Eye 2 of the example is stored as the letter 'D'.
    EXPECT_EQ(rohblock::LiesI16(reinterpret_cast<const uint8_t*>(bytes.data()), rohblock::kEye), 'D');
    EXPECT_NE(exam.Block(), nullptr);  // structured again

    GFRohdaten_klasse read;
    ASSERT_EQ(file.Lesen(read, path), 0);
    ASSERT_NE(read.Block(), nullptr);
    EXPECT_EQ(*read.DatenGueltig(), 1);
    // This comparison covers name, eye, date, time and program and nothing else, so the id, the
    // stimulus duration and a point value are checked separately below.
    EXPECT_EQ(read.GleicheUntersuchung(exam), 1);
    EXPECT_EQ(read.PatientDaten()->patientId, "4711");
    EXPECT_EQ(read.Parameter()->stimulusDuration, 0.2f);
    EXPECT_EQ(read.PunktErgebnis(1)->normalValue, 29.25f);

    // A flat exam is written as it stands and is structured afterwards.
    GFRohdaten_klasse flat;
    MusterFuellen(flat);
    flat.FormatSetzen(1);
    // A copy and not a reference: Schreiben() turns the exam into the structured form, and the
    // flat block is gone by the time the file is compared.
    const GFRohBlock before = *flat.Kopf();
    ASSERT_EQ(file.Schreiben(flat, dir + "/flat.gftemp"), 0);
    EXPECT_EQ(Bytes(dir + "/flat.gftemp"), std::string(before.begin(), before.end()));
    EXPECT_NE(flat.Block(), nullptr);
}

TEST(RawExamFile, NameTakenAlreadyGetsTheNextNumberAndTheOldFileStays)
{
    const std::string dir = testenv::FreshDir("gftemp-taken");
    // Any content will do, as the name alone makes the writer move on. The text is checked again
    // at the end to prove that the old file was not touched.
    WriteBytes(dir + "/exam.gftemp", "older exam");
    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    GfRohdatFile_klasse file;

    String_class written;
    ASSERT_EQ(file.Schreiben(exam, dir + "/exam.gftemp", &written), 0);
    // The number goes in front of the extension and starts at 2. The next write finds exam and
    // exam_2 taken and ends up at exam_3.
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
    // An empty object has to be refused before it is flattened, since FormatSetzen(1) would give
    // it a block with a fresh head that could be written like an exam. The checks below show that
    // it still has neither form.
    EXPECT_EQ(file.Schreiben(empty, dir + "/empty.gftemp"), -1);
    EXPECT_TRUE(Entries(dir).empty());
    EXPECT_EQ(empty.Kopf(), nullptr);
    EXPECT_EQ(empty.Block(), nullptr);

    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    // The parent folder does not exist and must not be created by the writer.
    EXPECT_NE(file.Schreiben(exam, dir + "/missing-folder/exam.gftemp"), 0);
    EXPECT_TRUE(Entries(dir).empty());
    // The exam is still there, and structured, after the failed write, so a caller can try again
    // with another path.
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
    // One byte too few here and one too many below: both sides of the exact size check.
    WriteBytes(dir + "/short.gftemp", good.substr(0, 15327));
    WriteBytes(dir + "/long.gftemp", good + "x");
    WriteBytes(dir + "/empty.gftemp", "");

    for (const char* name : {"short.gftemp", "long.gftemp", "empty.gftemp", "missing.gftemp"}) {
        SCOPED_TRACE(name);
        GFRohdaten_klasse exam;
        MusterFuellen(exam);
        // A name that differs from the one in the files, so content taken over from a refused file
        // would show.
        exam.PatientDaten()->patientName = "Kept, Exam";
        EXPECT_NE(file.Lesen(exam, dir + "/" + name), 0);
        ASSERT_NE(exam.Block(), nullptr);
        EXPECT_EQ(exam.PatientDaten()->patientName, "Kept, Exam");

        // An object without an exam must stay without one; a block made for reading must not
        // remain in it.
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
    // A new exam with just a name and an eye. Whatever else the target shows after reading must be
    // an initial value and not a remainder of its previous exam.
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
    // The previous exam had the id 4711. An empty field in the file has to overwrite it.
    EXPECT_EQ(exam.PatientDaten()->patientId, "");
    EXPECT_EQ(exam.UntersuchungDaten()->patientNameCopy, "");
    EXPECT_EQ(exam.Parameter()->NormwerteVorhanden, 0);
    EXPECT_EQ(*exam.PunktAnzahl(), -1);
    // The first point of the previous exam was at x = 768.
    EXPECT_EQ(exam.PunktLage(0)->x, 0);
}

// Another user of the shared exchange folder swaps every new part file for a link to a file of
// the user while exams are written: nothing is written through the link, every write either
// files its own complete exam or fails, and no link is left under the name of an exam.
TEST(RawExamFile, APartFileSwappedForALinkIsNeverWrittenThroughNorFiled)
{
    // Ends with a slash, because the paths below are put together by adding the file name
    // directly.
    const std::string dir = testenv::FreshDir("raw-swapped") + "/";
    const std::string victim = testenv::FreshDir("raw-swapped-victim") + "/victim.txt";
    WriteBytes(victim, "the victim's own");
    // Sets known permissions, so that a change of mode made through a link would be noticed at the
    // end as well as changed content.
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    GFRohdaten_klasse exam;
    MusterFuellen(exam);
    {
        // The name must be longer than the five characters of the ending, so a file called just
        // ".part" does not count as a part file.
        const auto isPart = [](const std::string& name) {
            return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        };
        // Lives in this inner scope, so it is gone before the victim and the folder are examined.
        testenv::LinkSwapper swapper({dir}, victim, isPart);
        ASSERT_TRUE(swapper.Watching());
        // The swap races with the write, so many attempts are needed to hit the moments that
        // matter.
        for (int i = 0; i < 200; ++i) {
            GfRohdatFile_klasse file;
            String_class written;
            const int result = file.Schreiben(exam, dir + "exam" + std::to_string(i) + ".gftemp", &written);
            // A write that fails because of a swap is a correct outcome; one that reports success
            // must have filed a complete exam.
            if (result == 0) {
                struct stat info {};
                // lstat looks at the entry itself. stat would follow a link and report the regular
                // file behind it.
                ASSERT_EQ(::lstat(std::string(written).c_str(), &info), 0);
                EXPECT_TRUE(S_ISREG(info.st_mode)) << written;
                EXPECT_EQ(info.st_size, static_cast<off_t>(rohblock::kGroesse)) << written;
            }
        }
        // Without a single swap the loop would have proved nothing.
        EXPECT_GT(swapper.Swapped(), 0);
    }
    EXPECT_EQ(Bytes(victim), "the victim's own");
    struct stat info {};
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    // The mask removes the file type and leaves the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A link under a part file's name may be the swapper's last move, made after the write had
    // given that name up; under an exam's name there is none.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".part") != 0)
            EXPECT_FALSE(fs::is_symlink(entry.symlink_status())) << entry.path() << " is a link";
    }
}
