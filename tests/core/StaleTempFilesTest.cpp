// The clean-up of what killed writers left: every kind of temporary file the program makes goes,
// in the folders swept at start-up and in any folder the program next writes a file into; the
// user's own copies beside the program's files stay, however old and however named.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

void Age(const std::string& path, int seconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    const timeval times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

// The temporary file a writer of each target made and never renamed, as a process killed in the
// middle of its write leaves it (its claim ended with it), two minutes old.
std::vector<std::string> LeftByKilledWriters(const std::vector<std::string>& targets)
{
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        std::vector<platform::FileClaim> claims(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::string temp = platform::CreateTempFileBeside(targets[i], claims[i]) + "\n";
            (void)!write(channel[1], temp.data(), temp.size());
        }
        _exit(0);
    }
    close(channel[1]);
    std::string names;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        names.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    waitpid(writer, nullptr, 0);
    std::vector<std::string> temps;
    for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1)
        temps.push_back(names.substr(at, end - at));
    EXPECT_EQ(temps.size(), targets.size());
    for (const std::string& temp : temps) {
        EXPECT_FALSE(temp.empty());
        Age(temp, 120);
    }
    return temps;
}

std::vector<std::string> Names(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(fs::path(path).filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(StaleTempFiles, EveryKindTheProgramLeftGoesAndNoCopyOfTheUser)
{
    const std::string exchange = testenv::FreshDir("sweep-exchange") + "/";
    const std::string log = testenv::FreshDir("sweep-log") + "/";
    const std::string database = testenv::FreshDir("sweep-database") + "/";
    const std::string pdf = testenv::FreshDir("sweep-pdf") + "/";

    // The options, the polling stamp and the settings report in the exchange folder; the log's
    // copy of the last device file and its notes; a database's two files; a PDF in work.
    const std::vector<std::string> inExchange =
        LeftByKilledWriters({exchange + "Torvale.opt", exchange + "RxDLL_LastPolling.dat",
                             exchange + "SettingsReport.txt", exchange + "TorvaleStandardDatabase.txt"});
    const std::vector<std::string> inLog = LeftByKilledWriters(
        {log + "LastRawdata.OC1.bak", log + "LinkRelabelled.txt", log + "TorvaleLastFile.dat"});
    const std::vector<std::string> inOthers =
        LeftByKilledWriters({database + "Clinic.phd", database + "Clinic.phf", pdf + "Huber.pdf.part"});

    // The user's copies, an hour old.
    const std::vector<std::string> copies = {exchange + "Torvale.opt.backup", exchange + "Torvale.opt.sicher",
                                             log + "LastRawdata.OC1.bak.backup",
                                             database + "Clinic.phd.backup", pdf + "Huber.pdf.part.kopie1"};
    for (const std::string& copy : copies) {
        std::ofstream(copy) << "the user's";
        Age(copy, 3600);
    }

    EXPECT_EQ(Sorted(System_klasse::SchreibresteEntfernen(exchange)), Names(inExchange));
    EXPECT_EQ(Sorted(System_klasse::SchreibresteEntfernen(log)), Names(inLog));

    // Elsewhere the first file the program writes into the folder clears it.
    EXPECT_TRUE(platform::ReplaceFileAtomically(database + "Clinic.phd", "directory"));
    platform::FileClaim claim;
    EXPECT_NE(platform::CreateTempFileBeside(pdf + "Meier.pdf.part", claim), "");
    for (const std::string& temp : inOthers)
        EXPECT_FALSE(fs::exists(temp)) << temp;

    for (const std::string& copy : copies)
        EXPECT_TRUE(fs::exists(copy)) << copy;
}
