/*
 * Checks the folder lookups, folder creation, write test and language choice of System_klasse.
 * Their results depend on environment variables, so EnvGuard sets VELMORIN_ROOT, HOME or the
 * locale variables for the length of a scope, and the static calls are made while the guard lives.
 * Some lookups create folders, which is why the tests point them at fresh ones.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/System.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
// Sets an environment variable for the life of the object and restores it afterwards.
class EnvGuard {
public:
    // Only the pointer to the name is kept, so the name must outlive the guard, as a literal does.
    // The value is copied by setenv.
    EnvGuard(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied because a later setenv may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set at all, which is different from set to "" and is
    // restored with unsetenv.
    std::optional<std::string> old_;
};
}  // namespace

TEST(SystemFolders, LayoutUnderTheRoot)
{
    const std::string root = testenv::FreshDir("folders-root") + "/";
    EnvGuard guard("VELMORIN_ROOT", root);

    EXPECT_EQ(System_klasse::SystemLaufwerk(), root);
    EXPECT_EQ(System_klasse::WindowsVerzeichnis(), root);
    EXPECT_EQ(System_klasse::WindowsDatenVerzeichnis(), root + "Velmorin/");
    EXPECT_EQ(System_klasse::ExchangeVerzeichnis(), root + "VelmorinExchange/");
    EXPECT_EQ(System_klasse::Gdt2PerimeterVerzeichnis(), root + "VelmorinExchange/Gdt2Perimeter/");
    // Only asking for the log folder creates anything: the log folder and the exchange folder.
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_EQ(System_klasse::LogVerzeichnis(), root + "VelmorinExchange/LOG/");
    EXPECT_TRUE(fs::is_directory(root + "VelmorinExchange/LOG"));
    EXPECT_FALSE(fs::exists(root + "VelmorinExchange/Gdt2Perimeter"));
    EXPECT_FALSE(fs::exists(root + "Velmorin"));
}

TEST(SystemFolders, ProgramModuleAndDataFolders)
{
    const String_class app = System_klasse::ApplikationVerzeichnis();
    EXPECT_EQ(app, platform::ProgramFolder());
    // No such library is loaded: the program stands in for it.
    EXPECT_EQ(System_klasse::ModulVerzeichnis("ODOS.DLL"), app);
    EXPECT_EQ(System_klasse::ModulVerzeichnis("/some/folder/SERIES.DLL"), app);

    const std::string home = testenv::FreshDir("folders-home");
    EnvGuard guard("HOME", home);
    // Asking for this folder creates it, two levels deep: Documents and Velmorin below the fresh
    // home. The guard keeps this out of the real home folder.
    const String_class data = System_klasse::DokumenteVerzeichnis();
    EXPECT_EQ(data, home + "/Documents/Velmorin/");
    EXPECT_TRUE(fs::is_directory(std::string(data)));
}

TEST(SystemFolders, CreatingAFolderMakesOneLevel)
{
    const std::string dir = testenv::FreshDir("folders-create") + "/";
    // 0 stands both for a folder that could not be made and for one that already exists, as the
    // repeated call for "a/" shows. "a/b" succeeds once "a" is there, with or without a trailing
    // '/'.
    EXPECT_EQ(System_klasse::VerzeichnisAnlegen(dir + "a/b/"), 0);
    EXPECT_FALSE(fs::exists(dir + "a"));
    EXPECT_NE(System_klasse::VerzeichnisAnlegen(dir + "a/"), 0);
    EXPECT_EQ(System_klasse::VerzeichnisAnlegen(dir + "a/"), 0);
    EXPECT_NE(System_klasse::VerzeichnisAnlegen(dir + "a/b"), 0);
}

TEST(SystemFolders, WriteTest)
{
    const std::string dir = testenv::FreshDir("folders-write");
    // Blanks around the path are dropped, so a path of blanks alone is empty and gives 0.
    EXPECT_EQ(System_klasse::VerzeichnisBeschreibbar("   "), 0);
    EXPECT_EQ(System_klasse::VerzeichnisBeschreibbar(dir), 1);  // no trailing '/'
    EXPECT_EQ(System_klasse::VerzeichnisBeschreibbar(" " + dir + "/ "), 1);
    // The check leaves no file of its own behind.
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(System_klasse::VerzeichnisBeschreibbar(dir + "/missing"), 0);
    EXPECT_FALSE(fs::exists(dir + "/missing"));

    // A file of the old fixed test name belongs to someone else and stays.
    const std::string old = dir + "/TestTestTest.dat";
    std::FILE* f = std::fopen(old.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
    EXPECT_EQ(System_klasse::VerzeichnisBeschreibbar(dir), 1);
    EXPECT_EQ(fs::file_size(old), 4u);

    // Root may write in spite of mode 0555, so the last check would fail there. GTEST_SKIP returns
    // from the test, so it has to follow the checks that hold for everybody.
    if (geteuid() == 0)
        GTEST_SKIP() << "write protection of a folder does not hold for root";
    const std::string locked = testenv::FreshDir("folders-locked");
    ::chmod(locked.c_str(), 0555);
    EXPECT_EQ(System_klasse::VerzeichnisBeschreibbar(locked), 0);
    ::chmod(locked.c_str(), 0755);
}

TEST(SystemFolders, LanguageIsGermanOnlyForGermany)
{
    // Country and language must both fit: only de_DE gives 1031, while de_CH and de_AT get 9 like
    // the rest.
    struct Case {
        const char* locale;
        int sprache;
    } cases[] = {
        {"de_DE.UTF-8", 1031}, {"de_CH.UTF-8", 9}, {"de_AT.UTF-8", 9}, {"en_US.UTF-8", 9}, {"C", 9},
    };
    for (const Case& c : cases) {
        // LC_ALL outranks the other locale variables, so the settings of the machine do not matter
        // here.
        EnvGuard guard("LC_ALL", c.locale);
        EXPECT_EQ(System_klasse::SystemSprache(), c.sprache) << c.locale;
    }
    // An empty LC_ALL counts as not set. LC_MESSAGES comes next and wins over LANG, hence 1031 and
    // not 9.
    EnvGuard noAll("LC_ALL", "");
    EnvGuard messages("LC_MESSAGES", "de_DE.UTF-8");
    EnvGuard lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(System_klasse::SystemSprache(), 1031);
}
