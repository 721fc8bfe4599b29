// A folder refused for a link of another account is told on screen once for the folder, however
// many names below it are asked for, with the folder's name as the user wrote it (umlauts too).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/RefusalNotices.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/WorkFolders.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"

TEST(RefusalNotices, ARefusedFolderIsToldOnScreenOnceForTheFolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, kTextFolderRefused);
    TellRefusalsOnScreen(true);
    const std::string privat = testenv::FreshDir("private-notice");
    // UTF-8 on disk; the program names it in 1252, as the options hold it.
    const std::string onDisk = testenv::FreshDir("Praxis M\xC3\xBC");
    const std::string w = onDisk.substr(0, onDisk.rfind('/') + 1) + "Praxis M\xFC";
    platform::AddWorkFolder(w);
    ASSERT_EQ(::symlink(privat.c_str(), (onDisk + "/LOG").c_str()), 0);
    ASSERT_EQ(::symlink(privat.c_str(), (onDisk + "/Backup").c_str()), 0);
    for (const char* name : {"/LOG/a.txt", "/LOG/b.txt", "/Backup/c.txt", "/Backup/d.txt"})
        EXPECT_FALSE(platform::Exists(w + name));
    TellRefusalsOnScreen(false);

    const auto& shown = testenv::Dialogs().Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const DialogRequest& r : shown) {
        EXPECT_EQ(r.kind, DialogRequest::Kind::Warning);
        EXPECT_EQ(r.textId, kTextFolderRefused);
        // The program's texts are code page 1252: "ü" is one byte there.
        EXPECT_NE(r.text.find("Praxis M\xFC"), std::string::npos) << r.text;
    }
    EXPECT_NE(shown[0].text.find("/LOG"), std::string::npos);
    EXPECT_NE(shown[1].text.find("/Backup"), std::string::npos);
}

// A named pipe another account put at a name in a shared folder is told on screen once, with its
// own text, however often the program comes across it. The name is whatever that account chose:
// shown on one line (its control characters as visible escapes) and cut in its middle when long,
// so that the notice fits a screen.
TEST(RefusalNotices, APipeInASharedFolderIsToldOnScreenOnce)
{
    struct Fall {
        const char* wie;
        std::string name;
        std::string gezeigt;  // a part of the text shown
    };
    const Fall faelle[] = {
        {"a plain name", "x.pdi", "x.pdi"},
        {"240 line feeds", "a" + std::string(240, '\n') + ".pdi", "a\\n\\n\\n"},
        {"an escape and a tab", "b\x1B[2J\tc.pdi", "b\\x1B[2J\\tc.pdi"},
        {"250 letters", std::string(246, 'd') + ".pdi", "ddd...ddd"},
    };
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, kTextNotAFileRefused);
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.wie);
        testenv::Dialogs().ClearShown();
        TellRefusalsOnScreen(true);
        const std::string w = testenv::FreshDir("pipe-notice");
        platform::AddWorkFolder(w);
        ASSERT_EQ(::mkfifo((w + "/" + fall.name).c_str(), 0666), 0);
        for (int i = 0; i < 3; ++i) {
            std::string bytes;
            EXPECT_FALSE(platform::ReadWholeFile(w + "/" + fall.name, bytes));
        }
        TellRefusalsOnScreen(false);
        const auto& shown = testenv::Dialogs().Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].textId, kTextNotAFileRefused);
        EXPECT_NE(shown[0].text.find(fall.gezeigt), std::string::npos) << shown[0].text;
        EXPECT_LE(std::count(shown[0].text.begin(), shown[0].text.end(), '\n'), 4) << shown[0].text;
        EXPECT_LE(shown[0].text.size(), 600u) << shown[0].text;
        for (const char c : shown[0].text)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << shown[0].text;
    }
}
