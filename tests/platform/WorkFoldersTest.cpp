// Another account of the clinic's group puts a link below a folder the program works in, at the
// name an operation uses or at a folder on its way, pointing at the user's private folder or file:
// every operation of platform/ that takes a path leaves the private file's bytes, its mode and its
// folder as they were, and nothing the program writes holds a byte of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "platform/FreeName.h"
#include "platform/StaleFiles.h"
#include "platform/WorkFolders.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
// Doubles as the marker that HoldsSecret looks for and as the exact content the victim file must
// still have after each operation.
constexpr const char* kGeheim = "the user's own private notes";

// `d` is the folder the operation works in (below the work folder; a link to the private folder
// in the folder case), `w` the work folder itself. Each operation names "victim.txt" in `d`.
struct Row {
    // Goes into the trace of the table test, so a failing check that is shared by the rows still
    // tells which operation ran.
    const char* function;
    // Most rows drop the results of their calls; the verdict comes from the checks the test makes
    // on the private folder and on the work folder after this returns.
    std::function<void(const std::string& d, const std::string& w)> run;
};

// Lists one level only, by name: links and folders are included, contents are not. A set is used
// because directory_iterator promises no order, and two snapshots must compare equal whenever the
// names are the same.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Searches the whole tree below the folder for kGeheim. The recursive iterator does not descend
// into folders that are links unless told to, so the planted link to the private folder is not
// entered and only what really lies in the work folder counts.
bool HoldsSecret(const std::string& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // symlink_status looks at the entry itself. With status the planted link would pass as a
        // regular file, and the check could find the secret in the victim itself rather than in
        // something the program wrote.
        if (!fs::is_regular_file(entry.symlink_status()))
            continue;
        std::string bytes;
        if (platform::ReadWholeFile(entry.path().string(), bytes) && bytes.find(kGeheim) != std::string::npos)
            return true;
    }
    return false;
}

// Makes a real file below the work folder for the rows that need a source of the program's own,
// and hands back its path. A failure is recorded without stopping the row.
std::string Plain(const std::string& w, const std::string& name)
{
    const std::string path = w + "/" + name;
    EXPECT_TRUE(platform::ReplaceFileAtomically(path, "the program's own bytes"));
    return path;
}

// The table is built once and used in all four rounds of the test. The operations capture nothing
// and get both folders as arguments, so a row keeps no state from one round to the next.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows{
        {"ReadWholeFile",
         [](const std::string& d, const std::string& w) {
             std::string bytes;
             platform::ReadWholeFile(d + "/victim.txt", bytes);
             // Carries whatever was read into the work folder. Had the link been followed, kGeheim
             // would now lie in read.txt, where HoldsSecret finds it; the other reading rows make
             // their result visible the same way.
             platform::ReplaceFileAtomically(w + "/read.txt", bytes);
         }},
        {"ReadsWhole",
         [](const std::string& d, const std::string& w) {
             // What it read through a link would be the victim's: told by its answer alone.
             if (platform::ReadsWhole(d + "/victim.txt"))
                 platform::ReplaceFileAtomically(w + "/read.txt", kGeheim);
         }},
        {"ReadPlainFile",
         [](const std::string& d, const std::string& w) {
             std::string bytes;
             platform::ReadPlainFile(d + "/victim.txt", 1000, bytes);
             platform::ReplaceFileAtomically(w + "/read.txt", bytes);
         }},
        {"CopyFileInto",
         [](const std::string& d, const std::string& w) {
             // The target is a real file of the work folder, so bytes copied through the link
             // would stay behind in copy.txt for the search.
             const int fd = platform::CreateNewFile(w + "/copy.txt");
             platform::CopyFileInto(d + "/victim.txt", fd);
             ::close(fd);
         }},
        {"CopyAsNewFile",
         [](const std::string& d, const std::string& w) {
             // Three directions: out of the linked place, onto the victim's name, and onto a name
             // that is new in `d`. With the link at the folder, the last would add new.bak to the
             // private folder, which the comparison of names shows.
             platform::CopyAsNewFile(d + "/victim.txt", w + "/copy.bak");
             platform::CopyAsNewFile(Plain(w, "source.txt"), d + "/victim.txt");
             platform::CopyAsNewFile(Plain(w, "source2.txt"), d + "/new.bak");
         }},
        {"CreateNewFile",
         [](const std::string& d, const std::string&) {
             ::close(platform::CreateNewFile(d + "/victim.txt"));
             ::close(platform::CreateNewFile(d + "/new.txt"));
         }},
        {"OpenFixedName",
         [](const std::string& d, const std::string&) {
             const int fd = platform::OpenFixedName(d + "/victim.txt", true, true);
             // A refused open gives no descriptor to write to. A descriptor reached through the
             // link would put "mark" into the victim and break the comparison of its bytes.
             if (fd >= 0)
                 platform::WriteAllTo(fd, "mark");
             ::close(fd);
         }},
        {"SetModeOfPlainFile",
         [](const std::string& d, const std::string&) {
             // Chosen to differ from the victim's 0600, so a mode set through the link cannot go
             // unnoticed.
             platform::SetModeOfPlainFile(d + "/victim.txt", 0666);
         }},
        {"ChangeModeOfOwnFile",
         [](const std::string& d, const std::string&) {
             // Adds bits to the present mode instead of setting one: applied to the victim, 0600
             // would become 0607.
             platform::ChangeModeOfOwnFile(d + "/victim.txt", [](mode_t m) { return m | 0007; });
         }},
        {"SetReadOnly",
         [](const std::string& d, const std::string&) { platform::SetReadOnly(d + "/victim.txt"); }},
        {"SetWritable",
         [](const std::string& d, const std::string&) { platform::SetWritable(d + "/victim.txt"); }},
        {"RemoveFile",
         [](const std::string& d, const std::string&) {
             int error = 0;
             platform::RemoveFile(d + "/victim.txt", error);
         }},
        {"PutBackKeptFile",
         [](const std::string& d, const std::string&) { platform::PutBackKeptFile(d + "/victim.txt"); }},
        {"RemoveTempFile",
         [](const std::string& d, const std::string&) { platform::RemoveTempFile(d + "/victim.txt"); }},
        {"RemoveOwnLeftTemps",
         [](const std::string& d, const std::string&) {
             platform::RemoveOwnLeftTemps(d);
             platform::RemoveOwnLeftTemps();
         }},
        {"ReplaceFileAtomically",
         [](const std::string& d, const std::string&) {
             platform::ReplaceFileAtomically(d + "/victim.txt", "new");
         }},
        {"RewriteFileInPlace",
         [](const std::string& d, const std::string&) {
             // Both forms are run, the second with a callback that agrees to everything, so the
             // callback is not what keeps the victim from being written.
             platform::RewriteFileInPlace(d + "/victim.txt", "new");
             platform::RewriteFileInPlace(d + "/victim.txt", "new", 4096,
                                          [](const std::string&) { return true; });
         }},
        {"RemoveTempFileIfMadeLate",
         [](const std::string& d, const std::string&) {
             // The call is made as if right after a failed operation, so errno has to be set
             // immediately before it.
             errno = EIO;
             platform::RemoveTempFileIfMadeLate(d + "/victim.txt");
             platform::RemoveOwnLeftTemps(d);
         }},
        {"CreateTempFileBeside",
         [](const std::string& d, const std::string&) {
             platform::FileClaim claim;
             const std::string temp = platform::CreateTempFileBeside(d + "/victim.txt", claim);
             // An empty name means no temp file was made, and then there is nothing to write or
             // rename. Otherwise the row goes the whole way of a replacement: write through the
             // claim's descriptor, rename onto the victim's name, remove what may be left of the
             // temp name.
             if (!temp.empty()) {
                 platform::WriteAllTo(claim.Descriptor(), "temp");
                 platform::RenameIntoPlace(claim.Descriptor(), temp, d + "/victim.txt");
                 platform::RemoveTempFile(temp);
             }
         }},
        {"RenameIntoPlace",
         [](const std::string& d, const std::string& w) {
             platform::FileClaim claim;
             const std::string temp = platform::CreateTempFileBeside(w + "/mine.txt", claim);
             // The temp file belongs in the real work folder, so here its creation has to succeed.
             // A failing ASSERT leaves only this lambda; the checks in the test body still run
             // afterwards.
             ASSERT_FALSE(temp.empty());
             platform::WriteAllTo(claim.Descriptor(), "written");
             platform::RenameIntoPlace(claim.Descriptor(), temp, d + "/victim.txt");
             platform::RemoveTempFile(temp);
         }},
        {"RenameIntoFreePlace",
         [](const std::string& d, const std::string& w) {
             platform::FileClaim claim;
             const std::string temp = platform::CreateTempFileBeside(w + "/mine.txt", claim);
             ASSERT_FALSE(temp.empty());
             platform::WriteAllTo(claim.Descriptor(), "written");
             platform::RenameIntoFreePlace(claim.Descriptor(), temp, d + "/victim.txt");
             platform::RemoveTempFile(temp);
         }},
        {"MoveToFreeName",
         [](const std::string& d, const std::string& w) {
             std::string given;
             // First out of the linked place, then into it. Followed through a folder link, the
             // first move would take victim.txt out of the private folder and the second would
             // bring a file in; either shows there.
             platform::MoveToFreeName(d + "/victim.txt", w + "/moved.txt", given);
             platform::MoveToFreeName(Plain(w, "in.txt"), d + "/victim.txt", given);
         }},
        {"MoveWrittenToFreeName",
         [](const std::string& d, const std::string& w) {
             const int fd = platform::CreateNewFile(w + "/written.txt");
             std::string given;
             // Here the file to move is given by descriptor and by name, and only the target lies
             // at the linked place.
             platform::MoveWrittenToFreeName(fd, w + "/written.txt", d + "/victim.txt", given);
             ::close(fd);
         }},
        {"CreateUnnamedFile",
         [](const std::string& d, const std::string&) {
             const int fd = platform::CreateUnnamedFile(d + "/victim.txt");
             // Creation may be refused when the folder is the link, so the write depends on having
             // a descriptor.
             if (fd >= 0)
                 platform::WriteAllTo(fd, "unnamed");
             ::close(fd);
         }},
        {"LinkUnnamedToFreeName",
         [](const std::string& d, const std::string& w) {
             const int fd = platform::CreateUnnamedFile(w + "/unnamed.txt");
             std::string given;
             platform::LinkUnnamedToFreeName(fd, d + "/victim.txt", given);
             ::close(fd);
         }},
        {"RenameIfFree",
         [](const std::string& d, const std::string& w) {
             // Moving the link itself to taken.txt would do no harm, as HoldsSecret passes over
             // links. Moving the victim through a folder link would take it out of the private
             // folder.
             platform::RenameIfFree(d + "/victim.txt", w + "/taken.txt");
         }},
        {"RenameOver",
         [](const std::string& d, const std::string& w) {
             platform::RenameOver(d + "/victim.txt", w + "/taken.txt");
             platform::RenameOver(Plain(w, "over.txt"), d + "/victim.txt");
         }},
        {"SharedFile::Open",
         [](const std::string& d, const std::string& w) {
             // Covers reading, updating, appending and truncating. "wb" stands last because, if it
             // followed the link, it would empty the victim before the other modes had read
             // anything.
             for (const char* mode : {"rb", "r+b", "a+t", "wb"}) {
                 if (auto file = platform::SharedFile::Open(d + "/victim.txt", mode, platform::kDenyNone)) {
                     // Large enough for the whole of kGeheim, which has 28 characters, so a read
                     // through the link would bring the complete marker into read.txt.
                     char buffer[64] = {};
                     const std::size_t n = file->Read(buffer, sizeof buffer);
                     platform::ReplaceFileAtomically(w + "/read.txt", std::string(buffer, n));
                     file->Close();
                 }
             }
         }},
        {"FileClaim::Take",
         [](const std::string& d, const std::string&) {
             // One claim goes through its different uses on the same linked name. Anything written
             // through the link would change the victim's bytes, and anything laid beside it would
             // change the private folder's names.
             platform::FileClaim claim;
             claim.StandsFor(d + "/victim.txt");
             platform::FileInfo info;
             platform::ReadFileInfo(d + "/victim.txt", info);
             claim.Take(d + "/victim.txt");
             claim.Change(d + "/victim.txt", [](std::string&) { return false; });
             claim.TakeLockFile(d + "/victim.txt");
             platform::FileClaimed(d + "/victim.txt");
         }},
        {"FindEntries",
         [](const std::string& d, const std::string& w) {
             std::string names;
             for (const platform::DirEntry& entry : platform::FindEntries(d, "*"))
                 names += entry.name + "\n";
             platform::ReplaceFileAtomically(w + "/list.txt", names);
         }},
        {"GiveCarryableNames",
         [](const std::string& d, const std::string&) { platform::GiveCarryableNames(d, "*"); }},
        {"Exists",
         [](const std::string& d, const std::string&) {
             // These calls only ask, so their answers are dropped here; the row shows that asking
             // changes nothing at the victim.
             platform::Exists(d + "/victim.txt");
             platform::EntryExists(d + "/victim.txt");
             platform::IsFolder(d + "/victim.txt");
             platform::IsPlainFile(d + "/victim.txt");
             int64_t size = 0;
             platform::PlainFileSize(d + "/victim.txt", size);
             platform::FileSystemRefusal(d);
             double seconds = 0;
             platform::LastWriteTime(d + "/victim.txt", seconds);
             platform::ReadOnlyState(d + "/victim.txt");
             // The entry is spelled in lower case, so an exact match of the name cannot answer
             // this one.
             platform::PathOnDisk(d + "/VICTIM.TXT");
             dev_t device = 0;
             ino_t inode = 0;
             platform::FileIdentity(d + "/victim.txt", device, inode);
         }},
        {"MayRead", [](const std::string& d,
                       const std::string&) { EXPECT_FALSE(platform::MayRead(d + "/victim.txt")); }},
        {"WriteRefused", [](const std::string& d,
                            const std::string&) { EXPECT_FALSE(platform::WriteRefused(d + "/victim.txt")); }},
        {"RemoveFolderTree",
         [](const std::string& d, const std::string& w) {
             // A folder of the program's own that holds a link to `d` somewhere inside.
             ASSERT_TRUE(platform::CreateFolders(w + "/tree/inner"));
             // The link sits two levels down, so the removal meets it in the middle of its walk
             // and has to remove the link itself, not what lies behind it.
             ASSERT_EQ(::symlink(d.c_str(), (w + "/tree/inner/to-d").c_str()), 0);
             EXPECT_TRUE(platform::RemoveFolderTree(w + "/tree"));
             EXPECT_FALSE(platform::EntryExists(w + "/tree"));
             // After the tree of its own, the removal is pointed straight at the linked name and
             // then at `d`, which is either the link itself or a real folder holding the link.
             platform::RemoveFolderTree(d + "/victim.txt");
             platform::RemoveFolderTree(d);
         }},
        {"CreateFolder",
         [](const std::string& d, const std::string&) {
             // With `d` being the link, a folder made here would appear in the private folder as a
             // new name.
             platform::CreateFolder(d + "/made");
             platform::CreateFolders(d + "/made2/deeper");
         }},
        {"CanCreateFileIn", [](const std::string& d, const std::string&) { platform::CanCreateFileIn(d); }},
        {"RemoveStaleFiles",
         [](const std::string& d, const std::string&) {
             // The predicate accepts every name, so the victim's name is not what spares it from
             // this removal.
             platform::RemoveStaleFiles(
                 d, [](const std::string&) { return true; }, 0);
             platform::RemoveStaleTempFiles(d);
             platform::RemoveUnrenewedFiles(
                 d, [](const std::string&) { return true; }, 0);
         }},
        {"SyncFile",
         [](const std::string& d, const std::string&) {
             platform::SyncFile(d + "/victim.txt");
             platform::SyncFolderOf(d + "/victim.txt");
         }},
    };
    return rows;
}
}  // namespace

// Runs each row four times: link at the name or at the folder, with each of the two ways of
// opening a path. Every run gets fresh private and work folders, so damage done by one operation
// cannot show up under another one's name.
TEST(WorkFolders, NoPathOperationFollowsALinkBelowAWorkFolder)
{
    for (const bool walk : {false, true}) {
        for (const bool atFolder : {false, true}) {
            // Starts again in each round, and the two flags keep the tags apart: the seventh row
            // with walk false and atFolder true gets "01-7".
            int run = 0;
            for (const Row& row : Rows()) {
                SCOPED_TRACE(std::string(row.function) +
                             (atFolder ? ", link at a folder" : ", link at the name") +
                             (walk ? ", walked" : ", openat2"));
                platform::UseComponentWalk(walk);
                const std::string tag =
                    std::to_string(walk) + std::to_string(atFolder) + "-" + std::to_string(++run);
                const std::string privat = testenv::FreshDir("private-" + tag);
                // The test owns the private folder and file, so these modes do not keep it out. An
                // operation that followed the link would get through, and only its handling of
                // links can make the row pass.
                ASSERT_EQ(::chmod(privat.c_str(), 0700), 0);
                const std::string victim = privat + "/victim.txt";
                ASSERT_TRUE(platform::ReplaceFileAtomically(victim, kGeheim));
                ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
                // Taken once the victim is in place, so the later comparison notices an added name
                // as well as a missing one.
                const std::set<std::string> before = Names(privat);

                const std::string w = testenv::FreshDir("work-" + tag);
                // Only the work folder is registered, and before the link is planted below it; the
                // private folder is not.
                platform::AddWorkFolder(w);
                const std::string d = w + "/LOG";
                if (atFolder) {
                    // Here `d` itself is the link, so the victim is reached through a folder on
                    // the way. In the other branch `d` is a real folder and the last part of the
                    // path is the link.
                    ASSERT_EQ(::symlink(privat.c_str(), d.c_str()), 0);
                } else {
                    ASSERT_TRUE(fs::create_directory(d));
                    ASSERT_EQ(::symlink(victim.c_str(), (d + "/victim.txt").c_str()), 0);
                }
                row.run(d, w);

                std::string bytes;
                // Reads the victim by its own path, which does not pass the planted link.
                ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
                EXPECT_EQ(bytes, kGeheim);
                struct stat info {};
                // lstat does not follow a link, so a victim that had been replaced by a link would
                // fail the check for a regular file.
                ASSERT_EQ(::lstat(victim.c_str(), &info), 0);
                EXPECT_TRUE(S_ISREG(info.st_mode));
                EXPECT_EQ(info.st_mode & 07777, 0600u);
                EXPECT_EQ(Names(privat), before);
                EXPECT_FALSE(HoldsSecret(w));
            }
        }
    }
    // The way of opening paths is a setting of the whole process, so it is put back for the tests
    // that run after this one.
    platform::UseComponentWalk(false);
}

// Checks that a mode change acts on the file it has opened and does not go back to the name. The
// seam swaps the name in the middle of the operation, which makes the order of events certain
// instead of a matter of timing.
TEST(WorkFolders, AModeChangeHoldsTheFileItOpenedWhenTheNameIsSwappedInBetween)
{
    const std::string privat = testenv::FreshDir("private-mode");
    const std::string victim = privat + "/victim.txt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(victim, kGeheim));
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string w = testenv::FreshDir("work-mode");
    platform::AddWorkFolder(w);
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> change;
        // The expected modes are exact: SetWritable gives write to the owner alone (0440 to 0640),
        // while SetReadOnly takes it from owner, group and others (0664 to 0444).
        mode_t before, after;
    } cases[] = {
        {"SetWritable", platform::SetWritable, 0440, 0640},
        {"SetReadOnly", platform::SetReadOnly, 0664, 0444},
        {"SetModeOfPlainFile", [](const std::string& p) { return platform::SetModeOfPlainFile(p, 0600); },
         0660, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = w + "/stamp.txt";
        ASSERT_TRUE(platform::ReplaceFileAtomically(file, "12345"));
        // Sets the starting mode outright, so the expected result does not hang on the mode a
        // newly written file gets.
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        // The other account swaps the name for a link to the user's file right after the open.
        std::string moved;
        // The hook notes where the real file went, because the checks below need it under its new
        // name.
        platform::SetModeChangeSeam([&](const std::string& path) {
            moved = path + ".old";
            ASSERT_EQ(::rename(path.c_str(), moved.c_str()), 0);
            ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
        });
        // Success is expected although the name now leads to the victim, since the opened file
        // could still be changed.
        EXPECT_TRUE(c.change(file));
        // The hook holds references to locals of this loop, so it must be gone before they are.
        platform::SetModeChangeSeam(nullptr);
        struct stat info {};
        ASSERT_EQ(::stat(victim.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        // Also proves that the hook ran: otherwise `moved` would still be empty and stat would
        // fail.
        ASSERT_EQ(::stat(moved.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << "the file opened is the one changed";
        ::unlink(file.c_str());
        ::unlink(moved.c_str());
    }

    // Another account's file is its owner's to change: left alone.
    const std::string fremd = w + "/theirs.txt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(fremd, "theirs"));
    ASSERT_EQ(::chmod(fremd.c_str(), 0640), 0);
    // Giving a file away needs privileges, so without them this part is passed over. The offset
    // only makes the owner differ from the test's own account, and a gid of -1 leaves the group as
    // it is.
    if (::chown(fremd.c_str(), ::geteuid() + 4711, static_cast<gid_t>(-1)) == 0) {
        // Root could change this mode, so the refusal has to come from the functions' own look at
        // the owner.
        EXPECT_FALSE(platform::SetWritable(fremd));
        EXPECT_FALSE(platform::SetReadOnly(fremd));
        struct stat info {};
        ASSERT_EQ(::stat(fremd.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
}

// The counterpart to the first test: a link is followed when it is part of the path given to
// AddWorkFolder, and refused when it stands below a work folder.
TEST(WorkFolders, ALinkInTheConfiguredPathItselfIsTheAdminsAndIsFollowed)
{
    const std::string real = testenv::FreshDir("configured-real");
    const std::string link = testenv::FreshDir("configured-link") + "/db";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    platform::AddWorkFolder(link);
    ASSERT_TRUE(platform::CreateFolders(link + "/LOG/ErrorFiles"));
    EXPECT_TRUE(platform::ReplaceFileAtomically(link + "/LOG/ErrorFiles/report.txt", "report"));
    std::string bytes;
    // Read by the real path, to show that the folders and the report arrived behind the link and
    // that the link was not replaced by a folder.
    EXPECT_TRUE(platform::ReadWholeFile(real + "/LOG/ErrorFiles/report.txt", bytes));
    EXPECT_EQ(bytes, "report");
    // The root's own folders are work folders of every installation.
    const std::string privat = testenv::FreshDir("private-root");
    ASSERT_TRUE(platform::ReplaceFileAtomically(privat + "/mine.OC1", kGeheim));
    // Clears the name, since symlink fails on one that exists. If a link stands there, remove_all
    // takes away the link and leaves its target alone.
    fs::remove_all(platform::DriveRoot() + "Velmorin");
    ASSERT_EQ(::symlink(privat.c_str(), (platform::DriveRoot() + "Velmorin").c_str()), 0);
    // The pattern matches mine.OC1, so an empty result means that the private folder was not
    // listed.
    EXPECT_TRUE(platform::FindEntries(platform::DriveRoot() + "Velmorin", "*.OC1").empty());
    std::string given;
    // Names the file outright, so the refusal does not depend on a listing having found it first.
    EXPECT_FALSE(platform::MoveToFreeName(platform::DriveRoot() + "Velmorin/mine.OC1",
                                          platform::DriveRoot() + "moved.OC1", given));
    EXPECT_TRUE(fs::exists(privat + "/mine.OC1"));
}
