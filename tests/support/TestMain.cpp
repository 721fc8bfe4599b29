#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ReceivingScope.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/OpenDocument.h"
#include "platform/WorkFolders.h"
#include "tests/support/ProcessState.h"
#include "tests/support/ProjectFonts.h"
#include "tests/support/ShortFolder.h"
#include "tests/support/TempRoot.h"
#include "tests/support/TestEnv.h"
#include "ui/ToolkitServices.h"

namespace fs = std::filesystem;

namespace {
std::string g_root;
std::string g_short;  // the folder of ShortDir's folders, made when first asked for
DialogScript* g_dialogs = nullptr;

// Every test starts with no dialog answers or allowances of another, and leaves the process's
// state (tests/support/ProcessState.h) as it found it.
class DialogReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        testenv::NoteProcessState();
        platform::ClearFixedLocalTime();
        g_dialogs->ClearShown();
        g_dialogs->ClearAnswers();
        g_dialogs->ClearAllowed();
        g_dialogs->ClearHeld();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (info.result()->Passed() && g_dialogs->Pending() > 0)
            ADD_FAILURE() << g_dialogs->Pending() << " scripted dialog answer(s) were never used";
        testenv::RestoreProcessState();
    }
};
}  // namespace

namespace testenv {
DialogScript& Dialogs()
{
    return *g_dialogs;
}
const std::string& TempRoot()
{
    return g_root;
}
std::string FreshDir(const std::string& name)
{
    const fs::path dir = fs::path(g_root) / "t" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}
std::string ErrorOutputOf(const std::function<void()>& step)
{
    const std::string file = FreshDir("error-output") + "/stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    step();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}
std::string ShortDir(const std::string& name)
{
    constexpr std::size_t kLaengsterName = 15;
    if (name.size() > kLaengsterName) {
        ADD_FAILURE() << "ShortDir: the name " << name << " is too long";
        return FreshDir(name);
    }
    if (g_short.empty())
        g_short = MakeShortFolder(g_root, "o", kLaengsterName + 1);
    if (g_short.empty()) {
        ADD_FAILURE() << "no folder of a short path could be made";
        return FreshDir(name);
    }
    const fs::path dir = fs::path(g_short) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}
}  // namespace testenv

int main(int argc, char** argv)
{
    g_root = testenv::MakeTempRoot("velmorin-test");
    if (g_root.empty())
        return 2;
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testenv::UseProjectFonts();

    QApplication app(argc, argv);
    InstallToolkitServices();  // core's messages and texts, the desktop: the toolkit's own
    platform::UseCNumericLocale();
    platform::RecordOpenedDocuments(true);  // never start a viewer from a test
    // The links a test plants stand for another account's; a test of the clinic's own links
    // says so.
    platform::TakeOwnLinksAsStrangers(true);
    ::testing::InitGoogleTest(&argc, argv);

    DialogScript dialogs;
    // Every dialog a test shows is foreseen: answered by the test, or allowed beforehand.
    dialogs.onUnanswered = [](const DialogRequest& r) {
        ADD_FAILURE() << "a dialog asked for an answer that no test queued: " << DialogScript::Describe(r);
    };
    dialogs.onUnexpected = [](const DialogRequest& r) {
        ADD_FAILURE() << "a dialog that the test did not expect: " << DialogScript::Describe(r)
                      << " (testenv::Dialogs().Allow or AnswerSeriousError declares it)";
    };
    DialogScript::Install(&dialogs);
    g_dialogs = &dialogs;
    // The receiving waits for nobody: a modal run inside it fails the test that started it.
    ReceivingScope_klasse::ModalImEmpfang = [](const std::string& was, const std::string& eingang) {
        ADD_FAILURE() << "a dialog waited for the user while receiving (" << eingang << "): " << was;
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialogReset);
    testenv::NoteStartingFiles(g_root);

    const int rc = RUN_ALL_TESTS();
    DialogScript::Install(nullptr);
    g_dialogs = nullptr;
    std::error_code ec;
    if (!g_short.empty())
        fs::remove_all(g_short, ec);
    fs::remove_all(g_root, ec);
    return rc;
}
