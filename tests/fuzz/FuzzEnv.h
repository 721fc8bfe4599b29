#pragma once
// What every fuzz target needs, set up once per process by fuzzenv::Start(): root, home and
// config folders in a fresh temporary folder (removed at exit), an offscreen Qt application,
// C number formats, no document viewer, and scripted dialogs that never wait for a user (a
// dialog that asks gets its default answer). fuzzenv::Next() forgets the dialogs of the last
// input. The working folder is the temporary folder's inputs sub-folder.
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Locale.h"
#include "platform/OpenDocument.h"
#include "tests/support/ProjectFonts.h"
#include "tests/support/TempRoot.h"
#include "ui/DialogScript.h"

namespace fuzzenv {

// The sub-folder of the temporary folder that holds the files made from an input.
inline constexpr const char* kInputs = "inputs";

inline std::string& RootFolder()
{
    static std::string root;
    return root;
}

inline DialogScript& Dialogs()
{
    static DialogScript* script = new DialogScript;  // lives as long as the process
    return *script;
}

inline void Start()
{
    static const bool started = [] {
        const std::string tmpl = testenv::MakeTempRoot("velmorin-fuzz", {kInputs});
        if (tmpl.empty())
            std::abort();
        RootFolder() = tmpl;
        std::filesystem::permissions(std::filesystem::path(tmpl) / "home", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (std::filesystem::path(tmpl) / "home").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        testenv::UseProjectFonts();
        // A relative path in an input names a file in the temporary folder, never one of the tree.
        std::filesystem::current_path(std::filesystem::path(tmpl) / kInputs);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(RootFolder(), ec);
        });
        static int argc = 1;
        static char name[] = "velmorin-fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the process
        platform::UseCNumericLocale();
        platform::RecordOpenedDocuments(true);
        Dialogs().onUnanswered = [](const DialogRequest&) {};
        DialogScript::Install(&Dialogs());
        return true;
    }();
    (void)started;
}

// Call at the start of every input.
inline void Next()
{
    Start();
    Dialogs().ClearShown();
    Dialogs().ClearAnswers();
}

// The folder for the target's files (the inputs sub-folder of the temporary folder), with a
// trailing '/'.
inline std::string WorkFolder()
{
    return (std::filesystem::path(RootFolder()) / kInputs).string() + '/';
}

// Writes the bytes as the file `path` (replacing it).
inline void WriteFile(const std::string& path, const uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzenv
