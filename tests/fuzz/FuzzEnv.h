#pragma once
// What every fuzz target needs, set up once per process by fuzzenv::Start(): root, home and
// config folders in a fresh temporary folder (removed at exit), an offscreen Qt application,
// C number formats, no document viewer, and scripted dialogs that never wait for a user (a
// dialog that asks gets its default answer). fuzzenv::Next() forgets the dialogs of the last
// input. The working folder is the temporary folder's "work".
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Locale.h"
#include "platform/OpenDocument.h"
#include "ui/DialogScript.h"

namespace fuzzenv {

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
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmorin-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        RootFolder() = tmpl;
        for (const char* sub : {"root", "home", "config", "work"})
            std::filesystem::create_directories(std::filesystem::path(tmpl) / sub);
        std::filesystem::permissions(std::filesystem::path(tmpl) / "home", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("VELMORIN_ROOT", (std::filesystem::path(tmpl) / "root").c_str(), 1);
        setenv("HOME", (std::filesystem::path(tmpl) / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (std::filesystem::path(tmpl) / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (std::filesystem::path(tmpl) / "home").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A relative path in an input names a file in the temporary folder, never one of the tree.
        std::filesystem::current_path(std::filesystem::path(tmpl) / "work");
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
    while (Dialogs().Pending() > 0)
        Dialogs().Take(DialogRequest{}, 0, false);
    Dialogs().ClearShown();
}

// A folder for the target's files: "<temporary folder>/work/", with a trailing '/'.
inline std::string WorkFolder()
{
    return RootFolder() + "/work/";
}

// Writes the bytes as the file `path` (replacing it).
inline void WriteFile(const std::string& path, const uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzenv
