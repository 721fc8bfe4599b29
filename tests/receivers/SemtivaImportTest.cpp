#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/System.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "receivers/framework/DeliveryLedger.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/pdif_dicom/PdifPerimeter.h"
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
using empfangstest::ShownKinds;
using empfangstest::TextOf;
using empfangstest::UhrVorstellen;

namespace {
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "formats" / "fixtures";

void Ablegen(const std::string& fixtur, const std::string& ziel)
{
    fs::copy_file(kFixtures / fixtur, ziel, fs::copy_options::overwrite_existing);
}

// The pick-up with its own receive folder; the watched folders and the log folder emptied of
// what earlier tests left.
class SemtivaImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{44, "Import failed."},
                          {55001, "Open the report?"},
                          {55074, "Cannot delete the file"},
                          {55077, "Not importable."},
                          {55078, "Other class."},
                          {55079, "A PDF."},
                          {55080, "Raw."}});
        receive = testenv::FreshDir("semtiva-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        exchange = System_klasse::ExchangeVerzeichnis();
        windowsData = System_klasse::WindowsDatenVerzeichnis();
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(windowsData);
        fs::create_directories(log);
        for (const std::string& dir : {exchange, windowsData})
            for (const char* ending : {".pdi", ".dcm", ".dat"})
                for (const std::string& name : Names(dir, ending))
                    fs::remove(dir + name);
        ImportSpurenLoeschen(log, {"pdi", "dcm"});
        BackupSetzen(0, "");
        PdifFehlerAnzahl() = DicomFehlerAnzahl() = 0;
        perimeter = std::make_unique<PdifPerimeter_klasse>();
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        perimeter.reset();
        EmpfangZuruecksetzen();
    }

    std::string receive, exchange, windowsData, log;
    std::unique_ptr<PdifPerimeter_klasse> perimeter;
};
}  // namespace

// A valid PDIF and a valid DICOM file: both become "gftemp" files, the device files go, their
// backups and "LastRawdata" copies are made, and the polling stamp is written.
TEST_F(SemtivaImport, ConvertsAndKeepsCopies)
{
    const std::string backup = testenv::ShortDir("semtiva-backup") + "/";
    BackupSetzen(1, backup);
    Ablegen("pdif/right.pdi", exchange + "exam.pdi");
    Ablegen("dicom/opv_threshold.dcm", exchange + "exam.dcm");
    perimeter->Abfragen();

    const std::vector<std::string> written = Names(receive, ".gftemp");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(Names(receive, ".pdi").empty());
    EXPECT_TRUE(Names(receive, ".dcm").empty());
    EXPECT_TRUE(Names(exchange, ".pdi").empty());
    EXPECT_TRUE(Names(exchange, ".dcm").empty());
    EXPECT_EQ(Names(backup, ".pdi").size(), 1u);
    EXPECT_EQ(Names(backup, ".dcm").size(), 1u);
    EXPECT_EQ(TextOf(log + "LastRawdata.pdi.bak"), TextOf((kFixtures / "pdif/right.pdi").string()));
    EXPECT_EQ(TextOf(log + "LastRawdata.dcm.bak"), TextOf((kFixtures / "dicom/opv_threshold.dcm").string()));
    EXPECT_TRUE(fs::exists(receive + "RxDLL_LastPolling.dat"));
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    for (const std::string& name : written) {
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Lesen(exam, receive + name), 0);
        exam.FormatSetzen(2);
        EXPECT_EQ(exam.Block()->Patient.patientName.substr(0, 8), "Testfall") << name;
    }
}

// All PDIF files of a poll are converted before the first DICOM file: the PDIF batch's report
// prompt comes before the DICOM file's warning, although "a.dcm" sorts before "b.pdi". Failed
// files end in "ErrorFiles" with their report entries on top of the report.
TEST_F(SemtivaImport, PdifBeforeDicomAndErrorFiles)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Ablegen("dicom/epdf.dcm", receive + "a.dcm");
    Ablegen("pdif/eye_x.pdi", receive + "b.pdi");
    for (int i = 0; i < 2; ++i)  // the PDIF and the DICOM report prompt (the warning takes none)
        testenv::Dialogs().Answer(kDialogNo);
    perimeter->Abfragen();

    EXPECT_EQ(ShownKinds(),
              (std::vector<DialogRequest::Kind>{DialogRequest::Kind::Question, DialogRequest::Kind::Warning,
                                                DialogRequest::Kind::Question}));
    EXPECT_TRUE(Names(receive, ".gftemp").empty());
    EXPECT_TRUE(Names(receive, ".pdi").empty());
    EXPECT_TRUE(Names(receive, ".dcm").empty());
    EXPECT_EQ(Names(log + "ErrorFiles").size(), 2u);
    EXPECT_EQ(PdifFehlerAnzahl(), 0);  // the prompts were offered
    EXPECT_EQ(DicomFehlerAnzahl(), 0);

    const std::string report = TextOf(log + "IMPORT-ERROR-REPORT.txt");
    const std::size_t dicom =
        report.find("Wrong data format (SOP-Class): 1.2.840.10008.5.1.4.1.1.104.1 (EPDF)");
    const std::size_t pdif = report.find("Testfall");
    ASSERT_NE(dicom, std::string::npos) << report;
    ASSERT_NE(pdif, std::string::npos) << report;
    EXPECT_LT(dicom, pdif);  // the later file's block stands on top
}

// Damaged and hostile files fail with their error lines and are kept in "ErrorFiles"; nothing
// crashes and nothing is converted.
TEST_F(SemtivaImport, DamagedFiles)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (const char* fixtur : {"dicom/short_100.dcm", "dicom/zero.dcm", "dicom/undefined_no_delimiter.dcm",
                               "dicom/length_beyond_end.dcm", "pdif/short.pdi"})
        Ablegen(fixtur, receive + fs::path(fixtur).filename().string());
    std::ofstream(receive + "random.dcm", std::ios::binary) << std::string(5000, '\x7F');
    for (int i = 0; i < 2; ++i)  // the PDIF and the DICOM report prompt (the warnings take none)
        testenv::Dialogs().Answer(kDialogNo);
    perimeter->Abfragen();
    EXPECT_TRUE(Names(receive, ".gftemp").empty());
    EXPECT_EQ(Names(log + "ErrorFiles").size(), 6u);
    EXPECT_TRUE(Names(receive, ".dcm").empty());
    const std::string report = TextOf(log + "IMPORT-ERROR-REPORT.txt");
    EXPECT_NE(report.find("File too short"), std::string::npos);
    EXPECT_NE(report.find("Header string DICM missing"), std::string::npos);
    // Refused before their eye was read, the DICOM files still name an eye: the unknown one.
    std::istringstream zeilen(report);
    int augen = 0;
    for (std::string zeile; std::getline(zeilen, zeile);) {
        const std::size_t auge = zeile.find("   EYE:");
        if (auge == std::string::npos || zeile.find(".dcm") == std::string::npos)
            continue;
        ++augen;
        EXPECT_EQ(zeile.substr(auge + 7, 1), "?") << zeile;
    }
    EXPECT_EQ(augen, 5);
}

// Every file of a batch starts from a fresh exam: a both-eyes exam after a right-eye exam of
// the same batch carries no diagnosis over. A patient id with separators cannot move the
// "gftemp" file out of the receive folder.
TEST_F(SemtivaImport, FreshExamPerFileAndSafeNames)
{
    Ablegen("pdif/right.pdi", receive + "a.pdi");
    Ablegen("pdif/both_codes.pdi", receive + "b.pdi");
    Ablegen("dicom/opv_hostile_id.dcm", receive + "c.dcm");
    perimeter->DateienImportieren(receive);
    const std::vector<std::string> written = Names(receive, ".gftemp");
    ASSERT_EQ(written.size(), 3u);
    int beideAugen = 0;
    for (const std::string& name : written) {
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Lesen(exam, receive + name), 0);
        exam.FormatSetzen(2);
        if (exam.Block()->Kennung.eye == 3) {
            ++beideAugen;
            EXPECT_EQ(exam.Block()->Patient.diagnosis, "") << name;
        }
    }
    EXPECT_EQ(beideAugen, 1);
    // The id's separators are gone: its file lies in the receive folder, nowhere else.
    for (const auto& entry : fs::recursive_directory_iterator(testenv::TempRoot()))
        if (entry.path().filename().string().find("evil") != std::string::npos)
            EXPECT_EQ(entry.path().parent_path().string() + "/", receive) << entry.path();
    EXPECT_EQ(
        std::count_if(written.begin(), written.end(),
                      [](const std::string& n) { return n.find("_ID_00000evilx_") != std::string::npos; }),
        1);
}

// Collecting: ".pdi" files come from the Windows data folder and the exchange folder, ".dcm"
// files only from the exchange folder; a waiting file of the same name is never replaced.
TEST_F(SemtivaImport, CollectsFromTheWatchedFolders)
{
    Ablegen("pdif/right.pdi", windowsData + "w.pdi");
    Ablegen("dicom/opv_threshold.dcm", windowsData + "w.dcm");
    Ablegen("pdif/left_fast.pdi", exchange + "same.pdi");
    Ablegen("pdif/right.pdi", receive + "^same.pdi");  // in work: never picked up
    perimeter->DateienSammeln(windowsData, receive, "pdi");
    perimeter->DateienSammeln(exchange, receive, "pdi");
    perimeter->DateienSammeln(exchange, receive, "dcm");
    EXPECT_EQ(Names(receive), (std::vector<std::string>{"^same.pdi", "same.pdi", "w.pdi"}));
    EXPECT_TRUE(fs::exists(windowsData + "w.dcm"));

    Ablegen("pdif/right.pdi", exchange + "same.pdi");
    perimeter->DateienSammeln(exchange, receive, "pdi");
    EXPECT_TRUE(fs::exists(receive + "same_2.pdi"));

    // The work name of "same.pdi" is taken by the file left in work, which is never replaced:
    // "same.pdi" goes into work under the first free name after it, without a word.
    testenv::Dialogs().ClearShown();
    perimeter->DateienImportieren(receive);
    perimeter->DateienImportieren(receive);
    EXPECT_EQ(Names(receive, ".pdi"), (std::vector<std::string>{"^same.pdi"}));
    EXPECT_EQ(Names(receive, ".gftemp").size(), 3u);  // two files of one exam share a name: _2
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A source that cannot be deleted is told once; from then on files are copied only.
TEST_F(SemtivaImport, UndeletableSourceStopsTheDeleting)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55074);
    Ablegen("pdif/right.pdi", exchange + "locked.pdi");
    ASSERT_TRUE(platform::SetReadOnly(exchange + "locked.pdi"));
    perimeter->Abfragen();
    EXPECT_EQ(perimeter->LoeschFehlerGemeldet(), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55074);

    Ablegen("dicom/opv_threshold.dcm", exchange + "free.dcm");
    perimeter->Abfragen();
    EXPECT_TRUE(fs::exists(exchange + "free.dcm"));
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
    platform::SetWritable(exchange + "locked.pdi");
    fs::remove(exchange + "locked.pdi");
    fs::remove(exchange + "free.dcm");
}

// A device file whose removal failed (a share that refused it for a moment) is told; once a later
// poll removed it, the notice goes, and its exam is written once. So also where it was refused at the
// name the file was moved aside to for its removal: it waits under its work name again.
TEST_F(SemtivaImport, AFileThatCouldNotBeDeletedIsToldUntilALaterPollRemovesIt)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55074);
    for (const bool beiseite : {false, true}) {
        SCOPED_TRACE(beiseite ? "refused aside" : "refused at its work name");
        bool verweigert = true;
        SchreibFehlerSetzen([&](const char* s) {
            return !beiseite && verweigert && std::string(s) == "device file removal";
        });
        if (beiseite)
            ASSERT_TRUE(
                platform::SetFileFaults("remove EIO " + fs::weakly_canonical(receive).string() + "/^~"));
        struct Ende {
            ~Ende()
            {
                SchreibFehlerSetzen(nullptr);
                platform::ClearFileFaults();
            }
        } ende;
        Ablegen("pdif/right.pdi", receive + "exam42.pdi");
        perimeter->DateienImportieren(receive);
        ASSERT_EQ(Names(receive, ".pdi"), (std::vector<std::string>{"^exam42.pdi"}));
        EXPECT_TRUE(MessageKleinerDialog_class::NoticeStands(55074, "\n\n" + receive + "^exam42.pdi"));
        verweigert = false;
        platform::ClearFileFaults();
        perimeter->DateienImportieren(receive);
        EXPECT_TRUE(Names(receive, ".pdi").empty());
        EXPECT_FALSE(MessageKleinerDialog_class::NoticeStands(55074, "\n\n" + receive + "^exam42.pdi"))
            << "the notice stands after the file went";
        EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
        for (const std::string& name : Names(receive, ".gftemp"))
            fs::remove(receive + name);
    }
}

// The start-up clean-up gives "^" files their names back, one "^" at a time, without replacing
// a file; the next poll imports them.
TEST_F(SemtivaImport, StartupCleanupRestoresNames)
{
    Ablegen("pdif/right.pdi", receive + "^^a.pdi");
    Ablegen("dicom/opv_threshold.dcm", receive + "^b.dcm");
    Ablegen("dicom/opv_both_eyes.dcm", receive + "b.dcm");
    perimeter->DateienUmbenennen();
    EXPECT_EQ(Names(receive), (std::vector<std::string>{"a.pdi", "b.dcm", "xb.dcm"}));
    perimeter->DateienImportieren(receive);
    EXPECT_EQ(Names(receive, ".gftemp").size(), 3u);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A share through smbnetfs cannot give a device file its name back (no rename flags, no hard links):
// a file left in work by a program killed at any step of its taking up, or put back for a failed
// backup copy, waits under its work name for the pass of its own kind, whichever pass runs first,
// and goes to that pass's converter alone. No file is set aside as damaged, no exam is written
// twice (one filed before the kill is not written again), and every device file goes.
TEST_F(SemtivaImport, AFileThatCannotGetItsNameBackWaitsForItsOwnConverter)
{
    enum class Schritt { Umbenannt, Abgeliefert, Kopiert, SicherungFehlt };
    const struct {
        const char* name;
        Schritt schritt;
        std::size_t examdateien;  // exam files written at these polls
    } rows[] = {
        {"killed after its renaming", Schritt::Umbenannt, 2},
        {"killed with its exam written", Schritt::Abgeliefert, 0},
        {"killed with its copies made", Schritt::Kopiert, 0},
        {"put back for its backup copy", Schritt::SicherungFehlt, 2},
    };
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);  // the backup copy's trouble
    const std::string backup = testenv::ShortDir("sem-bak2") + "/";
    for (const auto& row : rows)
        for (const bool dicomZuerst : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (dicomZuerst ? ", the DICOM pass first" : ""));
            EmpfangsStoerungenVergessen();
            fs::remove_all(receive);
            fs::create_directories(receive);
            ImportSpurenLoeschen(log, {"pdi", "dcm"});
            BackupSetzen(1, backup);
            testenv::Dialogs().ClearShown();
            const bool imWerk = row.schritt != Schritt::SicherungFehlt;
            const std::string pdi = receive + (imWerk ? "^a.pdi" : "a.pdi");
            const std::string dcm = receive + (imWerk ? "^b.dcm" : "b.dcm");
            Ablegen("pdif/right.pdi", pdi);
            Ablegen("dicom/opv_threshold.dcm", dcm);
            if (row.schritt == Schritt::Abgeliefert || row.schritt == Schritt::Kopiert) {
                // What the killed program entered before it died (its exam files filed since).
                const lieferbuch::Stand stand = row.schritt == Schritt::Kopiert
                                                    ? lieferbuch::Stand::Kopiert
                                                    : lieferbuch::Stand::Abgeliefert;
                ASSERT_TRUE(lieferbuch::Schreiben(receive, lieferbuch::Kennung(pdi), "a.pdi", stand));
                ASSERT_TRUE(lieferbuch::Schreiben(receive, lieferbuch::Kennung(dcm), "b.dcm", stand));
            }
            platform::SimulateFileSystem({0, EPERM, EINVAL, 0, EBUSY});
            SchreibFehlerSetzen([&](const char* s) {
                return row.schritt == Schritt::SicherungFehlt && std::string(s) == "backup copy";
            });
            const auto poll = [&] {
                if (dicomZuerst)
                    perimeter->DicomDateiImportieren(receive + "*.dcm");
                perimeter->PdifDateiImportieren(receive + "*.pdi");
                if (!dicomZuerst)
                    perimeter->DicomDateiImportieren(receive + "*.dcm");
            };
            perimeter->DateienUmbenennen();  // the start-up after the kill
            poll();
            SchreibFehlerSetzen(nullptr);
            for (int i = 0; i < 2; ++i) {
                UhrVorstellen(kLaengsteWarteSekunden);
                poll();
            }
            platform::SimulateFileSystem({});
            EXPECT_EQ(Names(receive, ".pdi"), std::vector<std::string>{});
            EXPECT_EQ(Names(receive, ".dcm"), std::vector<std::string>{});
            EXPECT_EQ(Names(receive, ".gftemp").size(), row.examdateien);
            EXPECT_EQ(Names(log + "ErrorFiles"), std::vector<std::string>{}) << "set aside as damaged";
            EXPECT_FALSE(fs::exists(log + "IMPORT-ERROR-REPORT.txt"));
            for (const DialogRequest& shown : testenv::Dialogs().Shown())
                EXPECT_NE(shown.kind, DialogRequest::Kind::Question) << shown.text;
            EXPECT_EQ(Names(backup, ".pdi").size() + Names(backup, ".dcm").size(),
                      row.schritt == Schritt::Kopiert ? 0u : 2u);
            fs::remove_all(backup);
            fs::create_directories(backup);
        }
    EmpfangsStoerungenVergessen();
    MessageDialog_class::CloseStanding();
}

// The plug-in as a host loads it: its exports, and a tick that converts a dropped file.
TEST(SemtivaPlugin, LoadAndConvert)
{
    void* library = dlopen(SEMTIVA_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Init = int32_t (*)(int32_t);
    using Exit = int32_t (*)(int32_t);
    using Reset = int32_t (*)(int32_t, int32_t);
    const auto init = reinterpret_cast<Init>(dlsym(library, "InitSpecialInstance"));
    const auto exit = reinterpret_cast<Exit>(dlsym(library, "ExitSpecialInstance"));
    const auto reset = reinterpret_cast<Reset>(dlsym(library, "Reset"));
    ASSERT_TRUE(init && exit && reset);

    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    for (const auto& entry : fs::directory_iterator(exchange))
        if (entry.path().extension() == ".gftemp" || entry.path().extension() == ".dcm")
            fs::remove(entry.path());

    const int32_t handle = init(0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(reset(handle, 0), 1);
    Ablegen("dicom/opv_threshold.dcm", exchange + "dropped.dcm");
    const auto start = std::chrono::steady_clock::now();
    bool converted = false;
    while (!converted && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        converted = !Names(exchange, ".gftemp").empty();
    }
    EXPECT_TRUE(converted);
    EXPECT_FALSE(fs::exists(exchange + "dropped.dcm"));
    EXPECT_EQ(exit(handle), 1);
    for (const auto& name : Names(exchange, ".gftemp"))
        fs::remove(exchange + name);
    dlclose(library);
}
