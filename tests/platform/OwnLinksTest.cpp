// The clinic's own links below the folders the program works in: the root's folders moved to
// another disk and linked back, a subfolder that is a link to the clinic's share, a database file
// that is a link to a pair elsewhere, a link whose text climbs out with "..", a link to a link.
// A link of the user's own (or of root) is followed at every place; the same link owned by
// another account is refused and what it points at stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FreeName.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kOld = "what stood there before";
constexpr const char* kNew = "the program's new bytes";
constexpr uid_t kAnotherAccount = 65534;

// One place of a link: `make` puts the link (returning the link's own path) and names the file
// the program writes (`written`) and where its bytes land when the link is followed (`lands`).
struct Place {
    const char* name;
    std::function<std::string(const std::string& w, const std::string& elsewhere, std::string& written,
                              std::string& lands)>
        make;
};

std::vector<Place> Places()
{
    return {
        {"the root's exchange folder, moved and linked back",
         [](const std::string&, const std::string& e, std::string& written, std::string& lands) {
             const std::string link = platform::DriveRoot() + "VelmorinExchange";
             fs::remove_all(link);
             EXPECT_EQ(::symlink(e.c_str(), link.c_str()), 0);
             written = link + "/Torvale.opt";
             lands = e + "/Torvale.opt";
             return link;
         }},
        {"a subfolder linked to the clinic's share",
         [](const std::string& w, const std::string& e, std::string& written, std::string& lands) {
             EXPECT_EQ(::symlink(e.c_str(), (w + "/shared").c_str()), 0);
             written = w + "/shared/clinic.phf";
             lands = e + "/clinic.phf";
             return w + "/shared";
         }},
        {"a subfolder linked with a relative text that climbs out",
         [](const std::string& w, const std::string& e, std::string& written, std::string& lands) {
             const std::string text = "../" + fs::path(e).filename().string();
             EXPECT_EQ(::symlink(text.c_str(), (w + "/share").c_str()), 0);
             written = w + "/share/export.csv";
             lands = e + "/export.csv";
             return w + "/share";
         }},
        {"the database file, a link to a pair elsewhere",
         [](const std::string& w, const std::string& e, std::string& written, std::string& lands) {
             EXPECT_EQ(::symlink((e + "/Demo.phf").c_str(), (w + "/Demo.phf").c_str()), 0);
             written = w + "/Demo.phf";
             lands = e + "/Demo.phf";
             return w + "/Demo.phf";
         }},
        {"a link to a link of the user's own",
         [](const std::string& w, const std::string& e, std::string& written, std::string& lands) {
             // Beside the fresh folder, so a run before (a repeated test) may have left it.
             fs::remove(e + "-link");
             EXPECT_EQ(::symlink(e.c_str(), (e + "-link").c_str()), 0);
             EXPECT_EQ(::symlink((e + "-link").c_str(), (w + "/via").c_str()), 0);
             written = w + "/via/backup.phd";
             lands = e + "/backup.phd";
             return w + "/via";
         }},
    };
}

enum class Owner { User, AnotherAccount, TakenAsStranger };
}  // namespace

TEST(OwnLinks, TheUsersLinksAreFollowedAndAnotherAccountsAreRefused)
{
    const bool root = ::geteuid() == 0;
    if (!root)
        std::cout << "[  SKIPPED ] another account's link: the test runs without root and cannot give a link "
                     "away\n";
    for (const bool walk : {false, true}) {
        for (const Owner owner : {Owner::User, Owner::AnotherAccount, Owner::TakenAsStranger}) {
            if (owner == Owner::AnotherAccount && !root)
                continue;
            int run = 0;
            for (const Place& place : Places()) {
                SCOPED_TRACE(std::string(place.name) + (walk ? ", walked" : ", openat2") +
                             (owner == Owner::User             ? ", the user's link"
                              : owner == Owner::AnotherAccount ? ", another account's link"
                                                               : ", a link taken as a stranger's"));
                const std::string tag = std::to_string(walk) + std::to_string(static_cast<int>(owner)) + "-" +
                                        std::to_string(++run);
                platform::UseComponentWalk(walk);
                platform::TakeOwnLinksAsStrangers(owner == Owner::TakenAsStranger);
                const std::string w = testenv::FreshDir("work-" + tag);
                const std::string elsewhere = testenv::FreshDir("elsewhere-" + tag);
                platform::AddWorkFolder(w);
                std::string written, lands;
                const std::string link = place.make(w, elsewhere, written, lands);
                ASSERT_TRUE(platform::ReplaceFileAtomically(lands, kOld));
                if (owner == Owner::AnotherAccount)
                    ASSERT_EQ(::lchown(link.c_str(), kAnotherAccount, kAnotherAccount), 0);

                const bool followed = owner == Owner::User;
                // A stranger's link at the name itself is replaced as an entry, never looked
                // through; one at a folder on the way refuses the write.
                const bool atName = link == written;
                EXPECT_EQ(platform::ReplaceFileAtomically(written, kNew), followed || atName);
                std::string bytes;
                ASSERT_TRUE(platform::ReadWholeFile(lands, bytes));
                EXPECT_EQ(bytes, followed ? kNew : kOld);
                EXPECT_EQ(platform::ReadWholeFile(written, bytes), followed || atName);
                EXPECT_EQ(platform::IsPlainFile(written), followed || atName);
                if (atName && !followed)
                    continue;
                // A file moved to the name takes a free one beside it and never replaces what
                // stands there; the link itself stays a link.
                const std::string incoming = w + "/incoming.tmp";
                ASSERT_TRUE(platform::ReplaceFileAtomically(incoming, "moved"));
                std::string given;
                if (platform::MoveToFreeName(incoming, written, given)) {
                    EXPECT_EQ(given, platform::NameWithNumber(written, 2));
                    EXPECT_TRUE(platform::ReadWholeFile(given, bytes));
                    EXPECT_EQ(bytes, "moved");
                } else {
                    EXPECT_FALSE(followed);
                }
                ASSERT_TRUE(platform::ReadWholeFile(lands, bytes));
                EXPECT_EQ(bytes, followed ? kNew : kOld);
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
            }
        }
    }
    platform::UseComponentWalk(false);
}

// The user's link at a file's name leads to another file system (a pair on another disk): the
// file is replaced there, its temporary written beside it, and the link stays.
TEST(OwnLinks, AFileLinkedToAnotherFileSystemIsReplacedWhereItIs)
{
    const std::string disk = testenv::FreshDir("other-disk");
    if (::geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=1m tmpfs " + disk + " 2>/dev/null").c_str()) != 0) {
        std::cout << "[  SKIPPED ] no second file system here (mounting one needs root)\n";
        return;
    }
    platform::TakeOwnLinksAsStrangers(false);
    const std::string w = testenv::FreshDir("work-disk");
    platform::AddWorkFolder(w);
    ASSERT_TRUE(platform::ReplaceFileAtomically(disk + "/Demo.phf", kOld));
    ASSERT_EQ(::symlink((disk + "/Demo.phf").c_str(), (w + "/Demo.phf").c_str()), 0);
    EXPECT_TRUE(platform::ReplaceFileAtomically(w + "/Demo.phf", kNew));
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(disk + "/Demo.phf", bytes));
    EXPECT_EQ(bytes, kNew);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(w + "/Demo.phf")));
    std::system(("umount " + disk).c_str());
}
