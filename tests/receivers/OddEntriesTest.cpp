// What another account or a device may leave in the receive folder besides plain device files:
// a device file whose name code page 1252 cannot hold ("Łódź", Greek, an emoji, a byte that is no
// UTF-8) is received under a name the program can carry, never left there; a named pipe or a
// socket at a device file's name is refused at once, stays where it is, and the exams beside it
// and after it go in.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/WorkFolders.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/Socket.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {

mode_t KindAt(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
}  // namespace

TEST(OddEntries, OddNamesAreReceivedAndAPipeOrASocketHoldsNothingUp)
{
    SetLanguageTexts({{38, "Import failed."}, {55001, "Open the report?"}});
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    OctoPerimeter_klasse device;
    OctoImport_klasse import{device};
    const std::string in = testenv::ShortDir("odd") + "/";
    EmpfangsVerzeichnisSetzen(in);
    // The exchange folder the program receives in, which other accounts write.
    platform::AddWorkFolder(in);
    // The device's names, as the file system holds them, each with an exam of its own.
    const char* const names[] = {
        "\xc5\x81\xc3\xb3\x64\xc5\xba.OC1",                      // Łódź
        "\xce\xa3\xcf\x80\xcf\x8d\xcf\x81\xce\xbf\xcf\x82.OC1",  // Σπύρος
        "\xf0\x9f\x98\x80.OC1",                                  // an emoji
        "a\xff.OC1",                                             // no UTF-8
        "x\xef\xbc\xbcy.OC1",                                    // a full-width backslash
        "d\\e.OC1",                                              // a backslash
        "plain.OC1",
    };
    int id = 4711;
    for (const char* name : names)
        octodatei::Write(in + name, octodatei::O123(2, std::to_string(id++)));
    ASSERT_EQ(::mkfifo((in + "pipe.OC1").c_str(), 0666), 0);
    ASSERT_TRUE(testenv::MakeSocket(in + "sock.OC1"));

    for (int poll = 0; poll < 2; ++poll)
        import.Abfragen();
    EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 7u);
    EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty());
    EXPECT_EQ(KindAt(in + "pipe.OC1"), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(KindAt(in + "sock.OC1"), static_cast<mode_t>(S_IFSOCK));
    for (const std::string& entry : empfangstest::Files(in)) {
        std::string asProgram;
        EXPECT_TRUE(platform::PathFromFileSystem(entry, asProgram)) << entry;
        EXPECT_NE(entry[0], '^') << entry;
    }
    // No name keeps a backslash, which the program would take for a folder of its own.
    for (const auto& entry : fs::recursive_directory_iterator(in))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();

    // The pipe and the socket still there, a later exam goes in at the next poll.
    octodatei::Write(in + "later.OC1", octodatei::O123(2, "4799"));
    import.Abfragen();
    EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 8u);
    EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty());
    empfangstest::EmpfangZuruecksetzen();
}
