#pragma once
// Shared test environment: every test program runs with its root, home and config folders in
// one fresh temporary folder, a Qt application object (offscreen), and the scripted dialog
// answers installed.
#include <QFile>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/QtPath.h"
#include "platform/Root.h"
#include "ui/DialogScript.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"

namespace testenv {
// True in a build with AddressSanitizer (scripts/sanitize.sh), whose allocator ends the process
// itself when an allocation fails.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
// The process-wide scripted dialogs; cleared before every test.
DialogScript& Dialogs();
// The temporary folder that VELMORIN_ROOT, HOME and XDG_CONFIG_HOME point into.
const std::string& TempRoot();
// A fresh, empty folder under the temporary root for one test.
std::string FreshDir(const std::string& name);
// A fresh, empty folder for one test whose path (with a trailing '/') fits the options' folder
// fields (see tests/support/ShortFolder.h) whatever the temporary folder's name; `name` has at
// most 15 characters.
std::string ShortDir(const std::string& name);
// What `step` writes to the error output (file descriptor 2) while it runs.
std::string ErrorOutputOf(const std::function<void()>& step);

// For the life of the object the program folder is a fresh folder of the test's own: a test that
// puts a file beside the program puts it there, never into the program folder that every test
// program shares (and other tests read at the same time).
class OwnProgramFolder {
public:
    explicit OwnProgramFolder(const std::string& name) : folder(FreshDir(name) + "/")
    {
        platform::SetProgramFolderOverride(folder);
    }
    ~OwnProgramFolder() { platform::SetProgramFolderOverride(std::nullopt); }
    OwnProgramFolder(const OwnProgramFolder&) = delete;
    OwnProgramFolder& operator=(const OwnProgramFolder&) = delete;

    const std::string folder;
};

// For the life of the object the texts are those of the English bundle the program ships: a test
// that reads what a notice says reads the shipped wording. Texts given in `also` stand in place of
// the bundle's (a test's own short wording of a text it compares whole).
class EnglishTexts {
public:
    explicit EnglishTexts(std::map<int, std::string> also = {})
    {
        ok = bundle_.LoadLanguageLibrary(9, "", 0) == 1;
        if (also.empty())
            return;
        QFile file(platform::QtPath(BundleResourcePath("texts.txt")));
        std::map<int, std::string> texts;
        if (file.open(QIODevice::ReadOnly))
            texts = ParseLanguageTexts(file.readAll().toStdString());
        for (auto& [id, text] : also)
            texts[id] = std::move(text);
        SetLanguageTexts(std::move(texts));
    }
    ~EnglishTexts() { bundle_.FreeLanguageLibrary(1); }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

    bool ok = false;

private:
    ResourceManager_klasse bundle_;
};
}  // namespace testenv
