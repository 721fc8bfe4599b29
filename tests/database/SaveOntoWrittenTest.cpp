// Save As onto a database that another computer writes: that computer (a child process of the
// test with a computer name of its own) opens the database and starts a batch in the very moment
// the Save As here writes (the first write step of the save), and stands at one write step of
// its batch after the other while the save goes on. Whatever the save does, the other computer's
// batch is never undone behind its back: every exam it reports filed is in the database once,
// beside the exams that were there; or the save replaced the database before that computer
// could write, and it reports nothing filed.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/WriteSteps.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

using namespace dbtest;

namespace {

// The other computer's line to the test while its hook holds it at a step.
const testenv::ForkedChild::Lines*& LineOfTheOther()
{
    static const testenv::ForkedChild::Lines* line = nullptr;
    return line;
}
int& StepToStandAt()
{
    static int step = 0;
    return step;
}
// The other computer stands at its n-th write step: it says so and waits for the test's word.
void StandAtTheStep(const char*)
{
    static int steps = 0;
    if (++steps != StepToStandAt())
        return;
    const char standing = 'S';
    char go = 0;
    LineOfTheOther()->Report(&standing, 1);
    LineOfTheOther()->Await(&go, 1);
}

// The test's side: at the save's first write step the other computer begins, and the save goes
// on once it stands at its step or finished its batch.
testenv::ForkedChild*& TheOther()
{
    static testenv::ForkedChild* other = nullptr;
    return other;
}
char& WhatTheOtherDid()
{
    static char did = 0;
    return did;
}
void BeginTheOther(const char*)
{
    if (!TheOther() || WhatTheOtherDid() != 0)
        return;
    const char begin = 'B';
    TheOther()->Send(&begin, 1);
    if (!TheOther()->Read(&WhatTheOtherDid(), 1))
        WhatTheOtherDid() = '?';
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SaveOntoWritten, AnotherComputersBatchKeepsEveryExamItReportsFiled)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a computer name of its own for the other computer needs root (a UTS namespace)";
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::vector<std::string> there = {"Alt, Anna", "Berg, Bert", "Cohn, Carl"};
    const std::vector<std::string> batch = {"Neu, Nora", "Neu, Olga", "Neu, Paul"};
    const std::vector<std::string> saved = {"Dorn, Dora"};
    bool finished = false;
    for (int step = 1; step < 60 && !finished; ++step) {
        SCOPED_TRACE("the other computer stands at its write step " + std::to_string(step));
        const std::string folder = testenv::FreshDir("onto-written-" + std::to_string(step));
        PaarMitExams(folder + "/Clinic", {{there[0], 1}, {there[1], 2}, {there[2], 3}});
        PaarMitExams(folder + "/Other", {{saved[0], 4}});

        testenv::ForkedChild other([&](const testenv::ForkedChild::Lines& line) {
            if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname("EXAMROOM", 8) != 0)
                return 3;
            char begin = 0;
            if (!line.Await(&begin, 1))
                return 4;
            LineOfTheOther() = &line;
            StepToStandAt() = step;
            formats::SchreibSchrittHakenSetzen(&StandAtTheStep);
            VelmorinDatenbank_klasse db;
            db.Oeffnen(folder + "/Clinic.phf");
            ExamTabelle exams;
            for (std::size_t k = 0; k < batch.size(); ++k)
                exams.Dazu(Exam(batch[k], 5 + static_cast<int>(k)));
            const char filed =
                static_cast<char>('0' + std::max(0, db.RohdatenEinfuegen(&exams.tabelle, 1, 0, 1)));
            formats::SchreibSchrittHakenSetzen(nullptr);
            // Finished: said once it stood at no step; then its count of exams filed.
            if (line.Report("F", 1) && line.Report(&filed, 1))
                testenv::ForkedChild::Lines::WaitToBeKilled();
            return 0;
        });
        ASSERT_TRUE(other.Started());

        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(folder + "/Other.phf"), 1);
        TheOther() = &other;
        WhatTheOtherDid() = 0;
        formats::SchreibSchrittHakenSetzen(&BeginTheOther);
        testenv::Dialogs().Answer(6);
        String_class path = folder + "/Clinic.phf";
        const int result = db.Speichern(path, Document_class::kVorhandenFragen);
        formats::SchreibSchrittHakenSetzen(nullptr);
        TheOther() = nullptr;
        testenv::Dialogs().ClearAnswers();
        db.Schliessen();
        ASSERT_TRUE(WhatTheOtherDid() == 'S' || WhatTheOtherDid() == 'F')
            << "the other computer did not begin at the save's first write step (" << WhatTheOtherDid()
            << ")";
        finished = WhatTheOtherDid() == 'F';
        if (!finished) {
            const char go = 'G';
            ASSERT_TRUE(other.Send(&go, 1));
            char done = 0;
            ASSERT_TRUE(other.Read(&done, 1));
            ASSERT_EQ(done, 'F');
        }
        char filed = 0;
        ASSERT_TRUE(other.Read(&filed, 1));
        other.Kill();

        VelmorinDatenbank_klasse after;
        ASSERT_EQ(after.Oeffnen(folder + "/Clinic.phf"), 1);
        const std::vector<std::string> names = Sorted(Namen(after));
        after.Schliessen();
        if (result == 1) {
            EXPECT_EQ(filed, '0') << "the save replaced a database another computer filed into";
            EXPECT_EQ(names, saved);
        } else {
            std::vector<std::string> expected = there;
            if (filed == '0' + static_cast<int>(batch.size()))
                expected.insert(expected.end(), batch.begin(), batch.end());
            else
                EXPECT_EQ(filed, '0') << "a batch filed in part";
            EXPECT_EQ(names, Sorted(expected)) << "the other computer reported " << filed << " filed";
        }
    }
    EXPECT_TRUE(finished) << "the other computer's batch did not end within the steps tried";
}
