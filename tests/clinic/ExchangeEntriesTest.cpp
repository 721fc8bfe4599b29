// What else stands in the exchange folder with the real programs running: a named pipe or a
// socket another account of the group put there under a device file's name, device files whose
// names code page 1252 cannot hold ("Łódź", Greek, an emoji, a byte that is no UTF-8). The main
// program receives every exam beside them once, never waits on the pipe or the socket (it ends
// within seconds when the session ends it, the pipe still standing), tells the pipe on screen,
// and leaves no device file in the exchange folder. A device file of 2 GiB (a valid exam
// stretched by truncate: sparse, it costs no disk) is refused unread: it leaves the exchange
// folder for the log folder's ErrorFiles, is told, gets no copy, and the program starts again.
//
// A row is one line of kRows; each row's exams are one of each file kind for kRowExams exams.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/System.h"
#include "tests/clinic/ClinicHarness.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/Socket.h"

namespace {

using namespace clinic;

constexpr int kRowExams = 2;

enum class Planted { Nothing, Pipe, Socket, Huge };

struct EntryRow {
    const char* name;
    Planted planted;
    bool oddNames;  // the device files have names 1252 cannot hold
};

void PrintTo(const EntryRow& row, std::ostream* out)
{
    *out << row.name;
}

const EntryRow kRows[] = {
    {"APipeOfAnotherAccount", Planted::Pipe, false},
    {"ASocketOfAnotherAccount", Planted::Socket, false},
    {"NamesWithout1252Form", Planted::Nothing, true},
    {"ADeviceFileOfTwoGiB", Planted::Huge, false},
};

// Names (the file system's bytes) the program cannot carry as they are: 1252 cannot hold them or they hold a
// backslash.
const char* const kOddStems[] = {
    "\xc5\x81\xc3\xb3\x64\xc5\xba",                      // Łódź
    "\xce\xa3\xcf\x80\xcf\x8d\xcf\x81\xce\xbf\xcf\x82",  // Σπύρος
    "\xf0\x9f\x98\x80",                                  // an emoji
    "a\xff",                                             // no UTF-8
    "x\xef\xbc\xbcy",                                    // a full-width backslash
    "d\\e",                                              // a backslash, a folder separator to the program
};

// Puts what another account of the group leaves at `path`: a named pipe or a socket nobody serves.
bool Plant(Planted what, const std::string& path)
{
    if (what == Planted::Huge) {
        const std::string part = path + ".part";
        std::ofstream(part, std::ios::binary) << kKinds[1].file(kRowExams);
        if (::truncate(part.c_str(), off_t{2} << 30) != 0 || ::rename(part.c_str(), path.c_str()) != 0)
            return false;
    } else if (what == Planted::Pipe) {
        if (::mkfifo(path.c_str(), 0666) != 0)
            return false;
    } else if (!testenv::MakeSocket(path)) {
        return false;
    }
    // Without root the user's own stands for it: the program opens no such thing of anybody's.
    return !testenv::OtherAccount::Da() ||
           ::lchown(path.c_str(), testenv::OtherAccount::kUid, testenv::OtherAccount::kGid) == 0;
}

class EntryRowTest : public ClinicFixture, public ::testing::WithParamInterface<EntryRow> {};

TEST_P(EntryRowTest, EveryExamOnceAndTheProgramEndsWhenAsked)
{
    const EntryRow& entry = GetParam();
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    static const Row kInstallation = {"ExchangeEntries", "", 0, 0};
    Clinic clinic(kInstallation);
    ASSERT_TRUE(clinic.made);
    const std::string exchange = clinic.Within([] {
        Optionen_klasse options;
        options.Einlesen();
        return std::string(options.AustauschVerzeichnis());
    });
    clinic.StartMain();
    ASSERT_TRUE(clinic.StartsReceiving()) << "nobody receives";

    std::string planted;
    if (entry.planted != Planted::Nothing) {
        planted = exchange + "x.pdi";
        ASSERT_TRUE(Plant(entry.planted, planted));
    }
    std::vector<std::string> expected;
    int odd = 0;
    for (int n = 0; n < kRowExams; ++n) {
        for (const Kind& kind : kKinds) {
            if (kind.serial)
                continue;
            const std::string stem = entry.oddNames
                                         ? kOddStems[odd++ % std::size(kOddStems)] + std::to_string(n)
                                         : "exam" + std::to_string(n);
            std::ofstream(exchange + stem + ".part", std::ios::binary) << kind.file(n);
            fs::rename(exchange + stem + ".part", exchange + stem + kind.ending);
            expected.push_back(kind.mark(n));
        }
    }
    // Every exam filed: no device file, no exam file waits (the planted entry stays).
    const auto plainWaiting = [&] {
        std::vector<std::string> names;
        for (const std::string& path : NamesBelow(exchange, Waiting))
            if (fs::is_regular_file(fs::symlink_status(path)))
                names.push_back(path);
        return names;
    };
    EXPECT_TRUE(WatchUntil(clinic, [&] { return plainWaiting().empty(); })) << "exams still wait:\n"
                                                                            << Joined(plainWaiting());
    if (!planted.empty()) {
        EXPECT_TRUE(Told(clinic)) << "the planted " << entry.name << " is not told; on the screen:\n"
                                  << clinic.Screen();
    }
    if (entry.planted == Planted::Huge) {
        // Gone from the exchange folder into ErrorFiles, never copied: no copy in the backup and
        // no device file there beyond the bound of its kind.
        const std::string log = clinic.Within([] { return std::string(System_klasse::LogVerzeichnis()); });
        EXPECT_FALSE(fs::exists(fs::symlink_status(planted))) << "the huge file stays in the exchange folder";
        EXPECT_TRUE(fs::exists(log + "ErrorFiles/TOOLARGE_x.pdixx")) << "not in ErrorFiles";
        for (const std::string& copy : clinic.BackupDeviceFileNames())
            EXPECT_LE(fs::file_size(copy), 5000000u) << copy;
        ASSERT_TRUE(clinic.StopMain()) << "the main program did not end within ten seconds";
        // It starts again and receives.
        clinic.StartMain();
        ASSERT_TRUE(QTest::qWaitFor([&] { return clinic.Receiving(); }, 20000))
            << "nobody receives after a restart";
        planted.clear();
    }
    // Ended as a session ends it, whatever still stands in the folder.
    ASSERT_TRUE(clinic.StopMain()) << "the main program did not end within ten seconds";
    if (!planted.empty()) {
        struct stat info {};
        EXPECT_EQ(::lstat(planted.c_str(), &info), 0) << "the planted entry was taken away or renamed";
        fs::remove(planted);
    }
    ExpectFiledOnce(clinic, expected, "after the session ended");
    EXPECT_EQ(waitingModals, "") << "modal windows waited for an answer";
}

INSTANTIATE_TEST_SUITE_P(ExchangeEntries, EntryRowTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EntryRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
