// The ledger of the device files on their way (the folder "Ledger" of the exchange folder) with
// the real programs, where another account of the clinic's group writes too: entries it plants
// before the exams arrive or while they wait for their backup copies, entries a program left behind
// for files long gone and a perimeter that exports the same exams again, and a work name another
// account holds while the backup folder is out of reach. Every exam is in the database once and
// none is removed unfiled; the entries go with their files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include "tests/clinic/ClinicHarness.h"
#include "tests/support/OtherAccount.h"

namespace {

using namespace clinic;
using testenv::OtherAccount;

enum class Fall {
    EntriesPlantedBeforeArrival,       // another account's entries "copied" of the exams to come
    EntriesPlantedWhileTheyWait,       // ... put in place of the program's own, and a new start
    StaleEntriesAndTheSameExamsAgain,  // entries of files removed by hand, the database emptied
    WorkNamesTakenWhileBackupFails,    // another account's links at the "^" work names
};

struct LedgerRow {
    const char* name;
    Fall fall;
    const char* rules;
    int seconds;
};

void PrintTo(const LedgerRow& row, std::ostream* out)
{
    *out << row.name;
}

const LedgerRow kLedgerRows[] = {
    {"EntriesPlantedBeforeArrival", Fall::EntriesPlantedBeforeArrival, "", 4},
    {"EntriesPlantedWhileTheyWait", Fall::EntriesPlantedWhileTheyWait, "all ENOENT {backup}", 10},
    {"StaleEntriesAndTheSameExamsAgain", Fall::StaleEntriesAndTheSameExamsAgain, "remove EIO {exchange}", 8},
    {"WorkNamesTakenWhileBackupFails", Fall::WorkNamesTakenWhileBackupFails, "all ENOENT {backup}", 10},
};

// The file kinds (the serial one's device files are named by its receiver).
constexpr std::size_t kFileKinds = 3;

std::string Hash(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
               .toHex()
               .left(40)
               .toStdString() +
           "-" + std::to_string(bytes.size());
}

// The last write of a file, nanoseconds since 1970.
std::string WriteStamp(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "0";
    return std::to_string(static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
}

// A file of the other account at `path`.
void OthersFile(const std::string& path, const std::string& text)
{
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chown(path.c_str(), OtherAccount::kUid, OtherAccount::kGid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
}

class LedgerClinic : public ClinicFixture, public ::testing::WithParamInterface<LedgerRow> {
protected:
    std::string Exchange(const Clinic& clinic) const
    {
        return clinic.Within([] {
            Optionen_klasse options;
            options.Einlesen();
            return std::string(options.AustauschVerzeichnis());
        });
    }
    // The other account enters "copied" for every device file of the file kinds that stands or is
    // to come, in every form it can: as the older entries were written and headed as the program
    // heads its own, with the file's last write where it stands.
    void PlantEntries(const std::string& exchange)
    {
        fs::create_directories(exchange + "Ledger");
        for (int n = 0; n < kExams; ++n)
            for (std::size_t k = 0; k < kFileKinds; ++k) {
                const std::string name = "exam" + std::to_string(n) + kKinds[k].ending;
                const std::string hash = Hash(kKinds[k].file(n));
                OthersFile(exchange + "Ledger/" + hash, "ledger " + hash + "\r\ncopied " +
                                                            WriteStamp(exchange + name) + " " + name +
                                                            "\r\ncopied " + name + "\r\n");
            }
    }
    // A database without exams in place of the row's (the clinic deleted them).
    void EmptyDatabase(const Clinic& clinic)
    {
        const std::string phf = clinic.Database();
        fs::remove(phf);
        fs::remove(phf.substr(0, phf.size() - 1) + "d");
        ASSERT_TRUE(clinic.Within([&] {
            VelmorinDatenbank_klasse db;
            String_class path = phf;
            const bool made = db.Neu() == 1 && db.Speichern(path, 0) == 1;
            db.Schliessen();
            return made;
        }));
    }
};

TEST_P(LedgerClinic, NoEntryCostsAnExam)
{
    const LedgerRow& row = GetParam();
    if (!OtherAccount::Da() && row.fall != Fall::StaleEntriesAndTheSameExamsAgain)
        GTEST_SKIP() << OtherAccount::kOhneRoot;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const Row trouble{row.name, row.rules, row.seconds, 0};
    Clinic clinic(trouble);
    ASSERT_TRUE(clinic.made);
    const std::string exchange = Exchange(clinic);
    std::vector<std::string> expected;
    for (int n = 0; n < kExams; ++n)
        for (const Kind& kind : kKinds)
            expected.push_back(kind.mark(n));

    clinic.StartMain();
    ASSERT_TRUE(clinic.StartsReceiving()) << "nobody receives";
    if (row.fall == Fall::EntriesPlantedBeforeArrival)
        PlantEntries(exchange);
    const std::string victim = testenv::FreshDir("ledger-victim") + "/victim";
    if (row.fall == Fall::WorkNamesTakenWhileBackupFails) {
        std::ofstream(victim) << "not ours";
        for (int n = 0; n < kExams; ++n)
            for (std::size_t k = 0; k < kFileKinds; ++k)
                ASSERT_TRUE(
                    OtherAccount::Link(exchange + "^exam" + std::to_string(n) + kKinds[k].ending, victim));
    }
    clinic.TroubleStarts();
    for (int n = 0; n < kExams; ++n)
        clinic.Arrives(n);
    EXPECT_TRUE(Sent(clinic)) << "HFA records never sent: no program opened COM1";
    Watch(clinic, row.seconds * 500);

    switch (row.fall) {
        case Fall::EntriesPlantedBeforeArrival:
            break;
        case Fall::EntriesPlantedWhileTheyWait:
            // The exams went in, their device files wait for the backup copies.
            PlantEntries(exchange);
            EXPECT_TRUE(clinic.StopMain()) << "the main program did not end in the middle of the trouble";
            clinic.StartMain();
            break;
        case Fall::StaleEntriesAndTheSameExamsAgain:
            // The delivered device files could not be removed; the program ends, the leftovers are
            // removed by hand and the exams deleted from the database; the perimeter exports them
            // again. The first arrival is filed whole before that: an exam still on its way when
            // the program ends (its record read from the line, its file not yet taken up) is filed
            // at the next start, into the emptied database, beside its second arrival.
            EXPECT_TRUE(
                WatchUntil(clinic, [&] { return EachOnce(clinic.Patients(clinic.Database()), expected); }))
                << "the first arrival was not filed whole; in the database:\n"
                << Joined(clinic.Patients(clinic.Database()));
            EXPECT_TRUE(clinic.StopMain()) << "the main program did not end";
            for (const std::string& name :
                 NamesBelow(exchange, [](const std::string& n) { return n[0] == '^'; }))
                fs::remove(name);
            clinic.TroubleEnds();
            EmptyDatabase(clinic);
            clinic.StartMain();
            for (int n = 0; n < kExams; ++n)
                clinic.Arrives(n);
            EXPECT_TRUE(Sent(clinic)) << "HFA records never sent again";
            break;
        case Fall::WorkNamesTakenWhileBackupFails:
            // The other account takes its links away: the files go into work under their own "^"
            // names from now on.
            for (int n = 0; n < kExams; ++n)
                for (std::size_t k = 0; k < kFileKinds; ++k)
                    fs::remove(exchange + "^exam" + std::to_string(n) + kKinds[k].ending);
            break;
    }
    Watch(clinic, row.seconds * 500);
    clinic.TroubleEnds();

    EXPECT_TRUE(Settle(clinic)) << "exams still wait " << kCeilingSeconds
                                << " seconds after the trouble ended";
    ASSERT_TRUE(clinic.StopMain()) << "the main program did not end";
    // The temporaries whose removal failed while the program ended go by their age, later.
    const bool temporariesStay = row.fall == Fall::StaleEntriesAndTheSameExamsAgain;
    std::vector<std::string> left;
    for (const std::string& name : clinic.Leftovers())
        if (!temporariesStay || !Contains(name, "~velmorin-"))
            left.push_back(name);
    EXPECT_EQ(left, std::vector<std::string>{}) << "left behind:\n" << Joined(left);
    ExpectEachOnce(clinic.Patients(clinic.Database()), expected, "in the database");
    if (row.fall != Fall::StaleEntriesAndTheSameExamsAgain)
        ExpectFiledOnce(clinic, expected, "without a restart");

    // After a restart the entries of files gone are gone too.
    clinic.StartMain();
    // Once it receives again, it has an import tick and more to take up what it should not.
    EXPECT_TRUE(clinic.StartsReceiving()) << "nobody receives after the restart";
    Watch(clinic, 5000);
    EXPECT_TRUE(Settle(clinic)) << "exams still wait " << kCeilingSeconds << " seconds after the restart";
    ASSERT_TRUE(clinic.StopMain()) << "the main program did not end";
    ExpectEachOnce(clinic.Patients(clinic.Database()), expected, "in the database after a restart");
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(exchange + "Ledger", ec))
        if (!temporariesStay || !Contains(entry.path().filename().string(), "~velmorin-"))
            entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{}) << "entries of the ledger left";
    EXPECT_EQ(waitingModals, "") << "modal windows waited for an answer";
}

INSTANTIATE_TEST_SUITE_P(Ledger, LedgerClinic, ::testing::ValuesIn(kLedgerRows),
                         [](const ::testing::TestParamInfo<LedgerRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
