// The file-call seam: a rule fails the calls it names below its folder with its error, for a count
// of calls or a time of the program's clock, and leaves every other call and folder alone; a rule
// text it cannot read sets no rule.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FreeName.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Holds a rule text for one scope. The destructor clears the rules even when a failed ASSERT
// leaves the test early, so no rule reaches the next case or test.
struct RulesSet {
    explicit RulesSet(const std::string& rules) { ok = platform::SetFileFaults(rules); }
    ~RulesSet() { platform::ClearFileFaults(); }
    bool ok = false;
};

// A call of the platform layer in folder `dir`: true when it succeeded, errno as it left it.
using Step = std::function<bool(const std::string& dir)>;

// One replacement goes through creating, writing, syncing and renaming, so the table can fail the
// same step at each of these calls.
bool Replace(const std::string& dir)
{
    return platform::ReplaceFileAtomically(dir + "/file", "bytes");
}

bool Remove(const std::string& dir)
{
    // The result is not checked: a rule naming only remove leaves this call alone, so the file is
    // there for the removal that should fail.
    platform::ReplaceFileAtomically(dir + "/gone", "x");
    int error = 0;
    const bool removed = platform::RemoveFile(dir + "/gone", error);
    // RemoveFile hands its error back through the parameter. Copying it to errno lets the table
    // check each step in the same way.
    errno = error;
    return removed;
}

bool Move(const std::string& dir)
{
    platform::ReplaceFileAtomically(dir + "/from", "x");
    std::string given;
    return platform::MoveToFreeName(dir + "/from", dir + "/to", given);
}

bool MakeFolder(const std::string& dir)
{
    // Clears a folder left at the name, so that CreateFolder has one to make; with nothing there
    // this does nothing.
    fs::remove(dir + "/sub");
    return platform::CreateFolder(dir + "/sub");
}

struct Case {
    const char* name;
    const char* rule;  // {dir} is the folder
    Step step;
    int error;  // 0: the step succeeds
};

}  // namespace

TEST(FileFaults, ARuleFailsTheCallsItNamesBelowItsFolderOnly)
{
    const Case cases[] = {
        {"create below the folder", "create ENOSPC {dir}", Replace, ENOSPC},
        {"write below the folder", "write EIO {dir}", Replace, EIO},
        {"rename below the folder", "rename EACCES {dir}", Replace, EACCES},
        {"sync below the folder", "sync EIO {dir}", Replace, EIO},
        {"remove below the folder", "remove EIO {dir}", Remove, EIO},
        {"remove refused, create not", "remove EACCES {dir}", Replace, 0},
        {"moving to a free name", "rename,link EPERM {dir}", Move, EPERM},
        {"mkdir below the folder", "mkdir EROFS {dir}", MakeFolder, EROFS},
        {"a folder gone", "all ENOENT {dir}", Replace, ENOENT},
        {"another folder", "all ENOSPC {dir}-other", Replace, 0},
        {"an errno by number", "create 28 {dir}", Replace, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Links in the path are resolved once, and both the rule and the step use this one
        // spelling of the folder.
        const std::string dir = fs::weakly_canonical(testenv::FreshDir("faults")).string();
        std::string rule = c.rule;
        // The 5 is the length of "{dir}". With the folder /t/faults, the "another folder" row
        // becomes "all ENOSPC /t/faults-other": a name that merely begins alike must not count as
        // below it.
        rule.replace(rule.find("{dir}"), 5, dir);
        const RulesSet set(rule);
        ASSERT_TRUE(set.ok);
        // Cleared so that an error left by an earlier call cannot pass for this one; after a
        // success errno is not looked at.
        errno = 0;
        EXPECT_EQ(c.step(dir), c.error == 0);
        if (c.error) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(FileFaults, ACountOrATimeOfTheClockEndsARule)
{
    const std::string dir = fs::weakly_canonical(testenv::FreshDir("faults-end")).string();
    {
        // The comment line and the empty line are skipped. Each failed replacement uses up one of
        // the two counts, so the third succeeds.
        const RulesSet set("# the first two creates fail\n\ncreate ENOSPC count=2 " + dir + "\n");
        EXPECT_FALSE(Replace(dir));
        EXPECT_FALSE(Replace(dir));
        EXPECT_TRUE(Replace(dir));
    }
    // The clock is fixed before the rule is set, so its time runs from a known moment.
    platform::SetFixedLocalTime({2026, 3, 2, 10, 0, 0, 0});
    {
        const RulesSet set("all EIO ms=60000 " + dir);
        EXPECT_FALSE(Replace(dir));
        platform::SetFixedLocalTime({2026, 3, 2, 10, 0, 59, 0});
        EXPECT_FALSE(Replace(dir));
        // Exactly 60000 ms after 10:00:00 the rule is over, while at 59 seconds it still held: the
        // end itself no longer belongs to it.
        platform::SetFixedLocalTime({2026, 3, 2, 10, 1, 0, 0});
        EXPECT_TRUE(Replace(dir));
    }
    platform::ClearFixedLocalTime();
    EXPECT_TRUE(Replace(dir));
}

TEST(FileFaults, ARuleTextItCannotReadSetsNoRule)
{
    const std::string dir = fs::weakly_canonical(testenv::FreshDir("faults-bad")).string();
    // In turn: no folder, an unknown call, an unknown error, an unknown option, and a good rule
    // followed by a broken line. The last shows that one bad line discards the good ones too.
    for (const std::string& text :
         std::vector<std::string>{"create ENOSPC", "creat ENOSPC " + dir, "create ENOWHAT " + dir,
                                  "create ENOSPC often=2 " + dir, "create ENOSPC " + dir + "\nbroken"}) {
        SCOPED_TRACE(text);
        const RulesSet set(text);
        EXPECT_FALSE(set.ok);
        EXPECT_TRUE(Replace(dir));
    }
}
