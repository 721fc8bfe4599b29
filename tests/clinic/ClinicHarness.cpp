#include "tests/clinic/ClinicHarness.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace clinic {

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Two letters of n's own.
std::string Letters(int n)
{
    return {static_cast<char>('A' + n / 26 % 26), static_cast<char>('A' + n % 26)};
}

namespace {

// Exam n: the Octopus 1-2-3 record of the receiver tests with a first name and an exam minute
// and second of n's own.
std::string OctopusExam(int n)
{
    const octodatei::Bytes frame = octodatei::O123();
    octodatei::Bytes data(frame.begin() + 2, frame.end() - 2);
    constexpr int kRecord = 36;
    const std::string first = "ERIKA" + Letters(n);
    std::copy(first.begin(), first.end(), data.begin() + kRecord + 25);
    data[kRecord + 186] = static_cast<uint8_t>(n / 60 % 60);
    data[kRecord + 187] = static_cast<uint8_t>(n % 60);
    const octodatei::Bytes file = octodatei::Frame(data);
    return std::string(file.begin(), file.end());
}

const fs::path kFormatFixtures = fs::path(__FILE__).parent_path().parent_path() / "formats" / "fixtures";

// A fixture of the formats' tests with the first occurrence of `from` replaced by `to` (as long).
std::string Fixture(const char* name, const std::string& from, const std::string& to)
{
    std::ostringstream all;
    all << std::ifstream(kFormatFixtures / name, std::ios::binary).rdbuf();
    std::string bytes = all.str();
    if (const std::size_t at = bytes.find(from); at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

// Exam n as an HFA perimeter sends it (the hex text of the receiver tests' record, without the
// EOT): a patient name, exam minute and second of n's own, an exam date that reads the same day
// first and month first.
std::string HfaExam(int n)
{
    std::ostringstream all;
    all << std::ifstream(fs::path(HFA_FIXTURES) / "hfa_1031_right.hfa", std::ios::binary).rdbuf();
    const std::string text = all.str();
    std::array<uint8_t, HfaRohdaten_klasse::kRecordGroesse> record{};
    int length = static_cast<int>(text.size());
    int count = 0;
    HfaRohdaten_klasse::HexTextDekodieren(text.data(), length, record.data(), count);
    const std::string name = "MUSTERMANN Y" + Letters(n) + "H";
    std::fill(record.begin() + 46, record.begin() + 46 + 23, 0);
    std::copy(name.begin(), name.end(), record.begin() + 46);
    const std::string date = "05-05-24";
    std::copy(date.begin(), date.end(), record.begin() + 17);
    const int digits[] = {29, n / 60 % 60, 32, n % 60};
    for (int i = 0; i < 4; i += 2) {
        record[static_cast<std::size_t>(digits[i])] = static_cast<uint8_t>(digits[i + 1] / 10);
        record[static_cast<std::size_t>(digits[i] + 1)] = static_cast<uint8_t>(digits[i + 1] % 10);
    }
    std::string hex;
    char pair[3];
    for (int i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", record[static_cast<std::size_t>(i)]);
        hex += pair;
    }
    return hex;
}

}  // namespace

const std::array<Kind, 4> kKinds = {{
    {".OC1", 2, OctopusExam, [](int n) { return "ERIKA" + Letters(n); }},
    {".pdi", 14,
     [](int n) {
         return Fixture("pdif/right.pdi",
                        "\x04"
                        "Anna",
                        "\x04Q" + Letters(n) + "p");
     },
     [](int n) { return "Q" + Letters(n) + "P"; }},
    {".dcm", 14,
     [](int n) {
         return Fixture("dicom/opv_threshold.dcm", "Testfall^Anna", "Testfall^Z" + Letters(n) + "d");
     },
     [](int n) { return "Z" + Letters(n) + "D"; }},
    {".hfa", 0, HfaExam, [](int n) { return "Y" + Letters(n) + "H"; }, true},
}};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool DeviceFile(const std::string& name)
{
    for (const Kind& kind : kKinds)
        if (EndsWith(name, kind.ending))
            return true;
    return false;
}

// A file of an exam on its way: a device file, a converted exam, one being filed.
bool Waiting(const std::string& name)
{
    return DeviceFile(name) || Contains(name, "gftemp") || Contains(name, ".gfactiv");
}

// Work of a step that did not finish (a device file kept in the backup folder is none).
bool Leftover(const std::string& name)
{
    return Contains(name, "gftemp") || Contains(name, ".gfactiv") || name[0] == '^' ||
           Contains(name, "TestTestTest-") || Contains(name, ".recovered") || Contains(name, "~velmorin-") ||
           EndsWith(name, ".batch") || EndsWith(name, ".commit") || EndsWith(name, ".new") ||
           EndsWith(name, "-journal") || (Contains(name, "-journal-") && !Contains(name, ".aside-"));
}

std::vector<std::string> NamesBelow(const std::string& folder, bool (*which)(const std::string&))
{
    // A share's client that is reconnecting refuses a listing for a moment: it is tried again,
    // and a folder that cannot be listed then is named among the names, never taken for an empty
    // one. A listing that failed after a long wait (a server that does not answer) is not tried
    // again. A folder of another account that cannot be read is passed.
    for (int attempt = 1;; ++attempt) {
        const auto began = std::chrono::steady_clock::now();
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             last;
             !ec && it != last; it.increment(ec))
            if (which(it->path().filename().string()))
                names.push_back(it->path().string());
        if (!ec || ec == std::errc::no_such_file_or_directory) {
            std::sort(names.begin(), names.end());
            return names;
        }
        if (attempt == 3 || std::chrono::steady_clock::now() - began > std::chrono::seconds(1))
            return {"(" + folder + " cannot be listed: " + ec.message() + ")"};
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "  " + line + "\n";
    return all;
}

std::string TextOf(const std::string& path)
{
    std::ostringstream all;
    all << std::ifstream(path, std::ios::binary).rdbuf();
    return all.str();
}

void ClinicFixture::RunRow(const Row& row)
{
    // Databases made for the row say so.
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    Clinic clinic(row);
    if ((row.flags & kSmallDisk) && !clinic.mounted)
        GTEST_SKIP() << "a disk of its own for the data folder needs root (mount)";
    if (!clinic.shareUnavailable.empty())
        GTEST_SKIP() << "no Samba share through " << ClientName(row.share) << ": " << clinic.shareUnavailable;
    if (clinic.share) {
        ASSERT_TRUE(clinic.share->Ok()) << clinic.share->problem;
    }
    ASSERT_TRUE(clinic.made);
    std::vector<std::string> expected;
    for (int n = 0; n < kExams; ++n)
        for (const Kind& kind : kKinds)
            expected.push_back(kind.mark(n));

    // The programs run and receive; then the trouble starts and the exams arrive.
    const bool agentFirst = row.flags & kAgentFirst;
    if (agentFirst) {
        clinic.StartAgent();
        ASSERT_TRUE(clinic.StartsReceiving()) << "the agent never received";
    }
    clinic.StartMain();
    ASSERT_TRUE(clinic.StartsReceiving()) << "nobody receives";
    // With the agent receiving, the main program's start (its look whether another program
    // receives, in the exchange folder of the options) is through once its window shows.
    if (agentFirst) {
        ASSERT_TRUE(WatchUntil(clinic, [&] { return clinic.MainUp(); }))
            << "the main program's window never showed; on the screen:\n"
            << clinic.Screen();
    }
    if (row.flags & (kShareHangs | kWindowAsked)) {
        // The start is over (the database of its command line open) once the window answers.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return clinic.WindowAnswerMs(kAnswerCeilingMs) < kAnswerCeilingMs; },
                            20000 * VELMORIN_TEST_TIME_FACTOR))
            << "the window never answered";
    }
    clinic.TroubleStarts();
    const int firstPart = agentFirst ? kExams / 2 : kExams;
    for (int n = 0; n < firstPart; ++n)
        clinic.Arrives(n);
    EXPECT_TRUE(Sent(clinic)) << "HFA records never sent: no program opened COM1";

    // The trouble lasts; in its middle the main program restarts or the agent leaves.
    Watch(clinic, row.seconds * 500);
    if (row.flags & kRestart) {
        EXPECT_TRUE(clinic.StopMain()) << "the main program did not end in the middle of the trouble";
        clinic.StartMain();
    }
    if (agentFirst) {
        EXPECT_TRUE(clinic.StopAgent()) << "the agent did not end";
        for (int n = firstPart; n < kExams; ++n)
            clinic.Arrives(n);
        EXPECT_TRUE(Sent(clinic)) << "HFA records never sent: the main program did not open COM1";
    }
    Watch(clinic, row.seconds * 500);
    if (row.flags & kTold) {
        EXPECT_TRUE(Told(clinic)) << "the trouble is not told while it lasts; on the screen:\n"
                                  << clinic.Screen();
    }
    if (row.flags & (kShareHangs | kWindowAsked)) {
        EXPECT_LT(slowestAnswerMs, kAnswerCeilingMs)
            << "the window did not answer while the share hung (slowest answer " << slowestAnswerMs << " ms)";
    }
    clinic.TroubleEnds();

    // Without a restart.
    EXPECT_TRUE(Settle(clinic)) << "exams still wait " << kCeilingSeconds
                                << " seconds after the trouble ended";
    // A database journal whose removal failed goes at the program's next try: the open
    // database's at the import's next pass, the backup's within 10 seconds after that (the README
    // states the bound); what still stands then is told by the checks below.
    WaitForNoLeftovers(clinic, kLeftoverBoundSeconds);
    // Every exam is copied into the backup folder again: what told it could not be is over.
    EXPECT_TRUE(NoticesGone(clinic)) << "notices of the trouble stand after it ended:\n"
                                     << Joined(clinic.NoticesOfTheTrouble());
    ASSERT_TRUE(clinic.StopMain()) << "the main program did not end";
    // Removals that fail, or a share that takes the backup and the data folder away at once: an
    // exam waits as its device file (for its backup copy) and as its exam (for the database), two
    // files (neither multiplies). With the exchange folder on a share that goes away, every exam
    // waits there at once when it comes back, and each one is both for a moment as it is taken up.
    // Two programs receiving in turns while the backup copies fail: the other program's import may
    // take an exam file in the moment between its write and the mark that leaves its backup copy
    // to the device file; it files the exam and keeps that copy waiting itself, beside the device
    // file that waits for its own.
    const bool shareAway = (row.flags & (kShareAway | kClientEnds | kShareHangs | kShareAwayLazily)) != 0;
    const bool backupAndDataAway = shareAway && (row.onShare & kDataFolder) && (row.onShare & kBackupFolder);
    const bool exchangeAway = shareAway && (row.onShare & kExchangeFolder);
    const bool turnsWhileBackupFails =
        (row.flags & kAgentFirst) && std::string(row.rules).find("{backup}") != std::string::npos;
    const int perExam =
        (row.flags & kRemovalsFail) || backupAndDataAway || exchangeAway || turnsWhileBackupFails ? 2 : 1;
    EXPECT_LE(mostWaiting, perExam * kExams * static_cast<int>(std::size(kKinds)))
        << "waiting files in the exchange folder, for six seconds (times the build's time factor):\n"
        << Joined(mostWaitingNames);
    ExpectFiledOnce(clinic, expected, "without a restart");

    // After one.
    clinic.StartMain();
    // Once it receives again, it has an import tick and more to take up what it should not.
    EXPECT_TRUE(clinic.StartsReceiving()) << "nobody receives after the restart";
    Watch(clinic, 5000);
    EXPECT_TRUE(Settle(clinic)) << "exams still wait " << kCeilingSeconds << " seconds after the restart";
    ASSERT_TRUE(clinic.StopMain()) << "the main program did not end";
    ExpectFiledOnce(clinic, expected, "after a restart");
    EXPECT_EQ(waitingModals, "") << "modal windows waited for an answer";
}

}  // namespace clinic
