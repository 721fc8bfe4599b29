// A clinic's exchange and backup folders named with letters of its language ("Praxis Mü"), held
// by the options in code page 1252 as the options dialog writes them, on a file system that
// names them in UTF-8: every exam arriving there is filed and backed up, and the backup copy's
// name, made from the patient's data, is UTF-8 on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/WorkFolders.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "receivers/pdif_dicom/PdifPerimeter.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {
struct Row {
    const char* folder1252;  // as the options hold it
    const char* folderUtf8;  // as the file system names it
    const char* deviceFile;  // as the device writes it (UTF-8)
    const char* id850;       // the patient ID in the device record (code page 850)
    const char* idOnDisk;    // what the backup copy's name holds of it (UTF-8)
};
}  // namespace

TEST(UmlautFolders, ExamsArrivingUnderFoldersWithUmlautsAreFiledAndBackedUpUnderUtf8Names)
{
    SetLanguageTexts({{38, "Import failed."}, {55001, "Open the report?"}});
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const Row rows[] = {
        {"Praxis M\xfc", "Praxis M\xc3\xbc", "a.OC1",
         "\x99"
         "711",
         "\xc3\x96"
         "711"},
        {"\xe4\xf6\xfc\xdf", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", "\xc3\xa4rger.OC1", "4711", "4711"},
        {"\x80 Kasse", "\xe2\x82\xac Kasse", "\xc3\x9f.OC1",
         "\x8e"
         "4",
         "\xc3\x84"
         "4"},
    };
    OctoPerimeter_klasse device;
    OctoImport_klasse import{device};
    int run = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folderUtf8);
        const std::string tag = std::to_string(++run);
        const std::string receiveBase = testenv::ShortDir("u" + tag) + "/";
        const std::string backupBase = testenv::ShortDir("v" + tag) + "/";
        fs::create_directories(receiveBase + row.folderUtf8);
        fs::create_directories(backupBase + row.folderUtf8);
        EmpfangsVerzeichnisSetzen(receiveBase + row.folder1252 + "/");
        empfangstest::BackupSetzen(1, backupBase + row.folder1252 + "/");
        const std::string in = receiveBase + row.folderUtf8 + "/";
        octodatei::Write(in + row.deviceFile, octodatei::O123(2, row.id850));

        import.Abfragen();

        EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 1u);
        EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty());
        const std::vector<std::string> copies = empfangstest::Names(backupBase + row.folderUtf8);
        ASSERT_EQ(copies.size(), 1u);
        std::string asProgram;
        EXPECT_TRUE(platform::PathFromFileSystem(copies[0], asProgram)) << copies[0];
        EXPECT_NE(copies[0].find(row.idOnDisk), std::string::npos) << copies[0];
    }
    empfangstest::EmpfangZuruecksetzen();
}

// A PDIF and a DICOM exam arriving for a clinic whose receive and backup folders lie under
// "Praxis Mü": both are filed there and backed up.
TEST(UmlautFolders, PdifAndDicomExamsAreFiledAndBackedUpUnderAFolderWithAnUmlaut)
{
    SetLanguageTexts({{44, "Import failed."}, {55001, "Open the report?"}});
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const fs::path fixtures = fs::path(__FILE__).parent_path().parent_path() / "formats" / "fixtures";
    const std::string receiveBase = testenv::ShortDir("u") + "/";
    const std::string backupBase = testenv::ShortDir("v") + "/";
    fs::create_directories(receiveBase + "Praxis M\xc3\xbc");
    fs::create_directories(backupBase + "Praxis M\xc3\xbc");
    EmpfangsVerzeichnisSetzen(receiveBase + "Praxis M\xfc/");
    empfangstest::BackupSetzen(1, backupBase + "Praxis M\xfc/");
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    for (const char* ending : {".pdi", ".dcm"})
        for (const std::string& name : empfangstest::Names(exchange, ending))
            fs::remove(exchange + name);
    fs::copy_file(fixtures / "pdif/right.pdi", exchange + "\xc3\xa4.pdi",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fixtures / "dicom/opv_threshold.dcm", exchange + "\xe2\x82\xac.dcm",
                  fs::copy_options::overwrite_existing);
    {
        PdifPerimeter_klasse perimeter;
        perimeter.Abfragen();
    }
    EXPECT_EQ(empfangstest::Names(receiveBase + "Praxis M\xc3\xbc/", ".gftemp").size(), 2u);
    EXPECT_TRUE(empfangstest::Names(exchange, ".pdi").empty());
    EXPECT_TRUE(empfangstest::Names(exchange, ".dcm").empty());
    EXPECT_EQ(empfangstest::Names(backupBase + "Praxis M\xc3\xbc/", ".pdi").size(), 1u);
    EXPECT_EQ(empfangstest::Names(backupBase + "Praxis M\xc3\xbc/", ".dcm").size(), 1u);
    empfangstest::EmpfangZuruecksetzen();
}
