/*
 * Checks searching, listing, deleting, protecting and reading versions of files, plus the daily
 * search for misplaced files. Each test works in a fresh folder on real files, and name patterns
 * match without regard to case although the file system keeps the spelling. Tests that depend on
 * the system's root redirect it through an environment variable for their duration. Questions to
 * the user are answered in advance and read back from the record of shown dialogs, which grows
 * within a test, so the expected counts are running totals.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Datum.h"
#include "core/System.h"
#include "platform/FileVersion.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {
void Schreiben(const std::string& pfad, const std::string& bytes = "x")
{
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(pfad, std::ios::binary) << bytes;
}

// Gives the file the last-write time of noon, `tage` days from today (by the system's calendar).
void AenderzeitSetzen(const std::string& pfad, int tage)
{
    Datum_klasse datum;
    datum.Heute();
    datum.TageAddieren(tage);
    std::tm zeit{};
    zeit.tm_year = datum.Jahr(Datum_klasse::kJahrNurLesen) - 1900;
    zeit.tm_mon = datum.Monat(Datum_klasse::kNurLesen) - 1;
    zeit.tm_mday = datum.Tag(Datum_klasse::kNurLesen);
    zeit.tm_hour = 12;
    // A value of -1 lets mktime work out whether daylight saving applies on that day; a fixed
    // value could shift the time by an hour.
    zeit.tm_isdst = -1;
    // The first entry is the access time, the second the last-write time.
    const timespec zeiten[2] = {{std::mktime(&zeit), 0}, {std::mktime(&zeit), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, pfad.c_str(), zeiten, 0), 0);
}

// The list hands out untyped entries, so this may only be used on lists that hold String_class
// objects.
std::vector<std::string> Pfade(List_class& liste)
{
    std::vector<std::string> pfade;
    for (auto pos = liste.GetHeadPosition(); pos;)
        pfade.push_back(*static_cast<String_class*>(liste.GetNext(pos)));
    return pfade;
}

// Points the system's root at a fresh folder for one test.
class RootGuard {
public:
    // The root ends in a slash because paths are formed by appending names directly. The old value
    // is kept so that the destructor can restore it; the environment belongs to the whole process
    // and would otherwise affect later tests.
    explicit RootGuard(const std::string& name) : root_(testenv::FreshDir(name) + "/")
    {
        old_ = std::getenv("VELMORIN_ROOT");
        setenv("VELMORIN_ROOT", root_.c_str(), 1);
        fs::create_directories(root_ + "VelmorinExchange");
    }
    ~RootGuard() { setenv("VELMORIN_ROOT", old_.c_str(), 1); }
    const std::string& Root() const { return root_; }
    std::string Exchange() const { return root_ + "VelmorinExchange/"; }

private:
    std::string root_;
    std::string old_;
};
}  // namespace

TEST(FileSearch, FirstMatchOnly)
{
    const std::string dir = testenv::FreshDir("search-first") + "/";
    // Ignoring case, this folder sorts before both files, so a pattern that matches all three
    // meets it first. The search then gives up instead of going on to b.pdi.
    fs::create_directory(dir + "A.pdi");
    Schreiben(dir + "b.pdi");
    Schreiben(dir + "C.PDI");

    EXPECT_EQ(System_klasse::DateiSuchen(nullptr), "");
    EXPECT_EQ(System_klasse::DateiSuchen((dir + "*.pdi").c_str()), "");  // the first match is a folder
    EXPECT_EQ(System_klasse::DateiSuchen((dir + "?.PDI").c_str()), "");
    // The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(System_klasse::DateiSuchen((dir + "c.pdi").c_str()), dir + "C.PDI");
    // Brackets are ordinary characters here, not a set of letters, so neither b.pdi nor C.PDI
    // matches.
    EXPECT_EQ(System_klasse::DateiSuchen((dir + "[bc].pdi").c_str()), "");
    EXPECT_EQ(System_klasse::DateiVorhanden((dir + "B.*").c_str()), 1);
    EXPECT_EQ(System_klasse::DateiVorhanden((dir + "A.pdi").c_str()), 0);

    // Old content shows that a failed search clears the name.
    String_class pfad = "stale";
    EXPECT_EQ(System_klasse::DateiVorhandenName((dir + "*.PDI").c_str(), pfad), 0);
    EXPECT_EQ(pfad, "");
    EXPECT_EQ(System_klasse::DateiVorhandenName((dir + "b*").c_str(), pfad), 1);
    EXPECT_EQ(pfad, dir + "b.pdi");

    // A bare name is looked up in the current folder and comes back bare.
    const fs::path vorher = fs::current_path();
    // The current folder applies to the whole process, so it is put back after the check.
    fs::current_path(dir);
    EXPECT_EQ(System_klasse::DateiSuchen("b.pdi"), "b.pdi");
    fs::current_path(vorher);
}

TEST(FileSearch, DebugMarker)
{
    RootGuard root("search-debug");
    EXPECT_EQ(System_klasse::DebugModus(), 0);
    Schreiben(root.Exchange() + "Debug.dat");
    EXPECT_EQ(System_klasse::DebugModus(), 1);
}

TEST(FileSearch, FileListHoldsTheFilesInOrder)
{
    const std::string dir = testenv::FreshDir("search-list") + "/";
    Schreiben(dir + "NONAME2.PHD");
    Schreiben(dir + "noname1.phd");
    Schreiben(dir + "NONAME3.PHF");
    fs::create_directory(dir + "NONAME4.PHD");

    System_klasse system;
    List_class& liste = system.DateiListeErstellen((dir + "NONAME*.PHD").c_str());
    // The order ignores case, otherwise "NONAME2" would come before "noname1". The .PHF file does
    // not match, and the folder is left out although its name does.
    EXPECT_EQ(Pfade(liste), (std::vector<std::string>{dir + "noname1.phd", dir + "NONAME2.PHD"}));
    EXPECT_EQ(liste.Next(), liste.GetHead());  // positioned on the first entry

    // Entries a caller removes from the file list are still freed through the second list.
    liste.RemoveAt(liste.GetHeadPosition());
    // Three files match *.* because the folder is skipped again. A null pattern then leaves both
    // lists empty.
    EXPECT_EQ(system.DateiListeErstellen((dir + "*.*").c_str()).GetCount(), 3);
    EXPECT_EQ(system.DateiListeErstellen(nullptr).GetCount(), 0);
    EXPECT_EQ(system.DateiListe2.GetCount(), 0);
}

TEST(FileSearch, OldFilesAreDeletedUpToTheLimit)
{
    const std::string dir = testenv::FreshDir("search-old") + "/";
    Schreiben(dir + "ERROR_1.pdi_");
    Schreiben(dir + "ERROR_2.pdi_");
    Schreiben(dir + "ERROR_3.pdi_");
    AenderzeitSetzen(dir + "ERROR_1.pdi_", -29);
    AenderzeitSetzen(dir + "ERROR_2.pdi_", -30);
    AenderzeitSetzen(dir + "ERROR_3.pdi_", -31);

    System_klasse system;
    // Answers are used in the order of the questions: No for ERROR_2, Yes for ERROR_3.
    testenv::Dialogs().Answer(kDialogNo);
    testenv::Dialogs().Answer(kDialogYes);
    // The limit includes its own day: with -30, the files 30 and 31 days old qualify and the one
    // of 29 days does not. The last argument turns the questions on, and the result counts deleted
    // files only, so the refusal leaves 1.
    EXPECT_EQ(system.AlteDateienLoeschen(dir + "ERROR*.*_", -30, 1), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("Delete   " + dir + "ERROR_2.pdi_ ?"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir + "ERROR_1.pdi_"));
    EXPECT_TRUE(fs::exists(dir + "ERROR_2.pdi_"));  // refused
    EXPECT_FALSE(fs::exists(dir + "ERROR_3.pdi_"));

    // Offset 0 takes every file not dated in the future; a write-protected one is not counted.
    ::chmod((dir + "ERROR_1.pdi_").c_str(), 0444);
    // Without questions, ERROR_2 goes at once and the dialog total stays at 2.
    EXPECT_EQ(system.AlteDateienLoeschen(dir + "ERROR*.*_", 0, 0), 1);
    EXPECT_TRUE(fs::exists(dir + "ERROR_1.pdi_"));
    EXPECT_FALSE(fs::exists(dir + "ERROR_2.pdi_"));
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 2u);
}

TEST(FileSearch, FileVersions)
{
    const std::string dir = testenv::FreshDir("search-version") + "/";
    // The mark is joined from two pieces so that no single literal in this test holds it whole;
    // the running program is itself searched for a version further down.
    const std::string mark = std::string("\x7FVLM-FILE") + "VERSION:";
    struct Fall {
        const char* text;
        // A text of two numbers fills the first and last places, so "4, 9" becomes 4, 0, 0, 9.
        // Commas and dots both separate.
        uint16_t nummern[4];
    } faelle[] = {
        {"4, 9", {4, 0, 0, 9}},
        {"4.9.2.0", {4, 9, 2, 0}},
        {"4, 9, 2, 0", {4, 9, 2, 0}},
        {"3.6", {3, 0, 0, 6}},
    };
    for (const Fall& fall : faelle) {
        Schreiben(dir + "Kalvenor.so", "ELF..." + mark + fall.text + "\x7F...");
        // Starting from 9 shows that places absent from the text are really set to 0.
        uint16_t n[4] = {9, 9, 9, 9};
        String_class text;
        EXPECT_EQ(System_klasse::DateiVersionLesen(dir + "kalvenor.SO", n[0], n[1], n[2], n[3], text), 1);
        EXPECT_EQ(text, fall.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(n[i], fall.nummern[i]) << fall.text << " number " << i;
    }

    Schreiben(dir + "plain.txt", "no version here");
    uint16_t n[4] = {9, 9, 9, 9};
    String_class text = "stale";
    EXPECT_EQ(System_klasse::DateiVersionLesen(dir + "plain.txt", n[0], n[1], n[2], n[3], text), 0);
    // The numbers are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(System_klasse::DateiVersionLesen(dir + "missing.so", n[0], n[1], n[2], n[3], text), 0);

    // The running program carries the version it was built with.
    EXPECT_EQ(System_klasse::DateiVersionLesen(platform::ProgramPath(), n[0], n[1], n[2], n[3], text), 1);
    EXPECT_EQ(text, platform::OwnFileVersion());
}

TEST(FileSearch, WriteProtection)
{
    const std::string dir = testenv::FreshDir("search-protect") + "/";
    const std::string pfad = dir + "Backup.phd";
    // A missing file gives 0, while protecting a file that is already protected counts as success
    // and gives 1.
    EXPECT_EQ(System_klasse::SchreibschutzSetzen(pfad.c_str()), 0);
    Schreiben(pfad);
    EXPECT_NE(System_klasse::SchreibschutzSetzen(pfad.c_str()), 0);
    EXPECT_EQ(fs::status(pfad).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(System_klasse::SchreibschutzSetzen(pfad.c_str()), 1);
}

TEST(FileSearch, WrongFilesAreReportedOnceADay)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 609);
    RootGuard root("search-wrong");
    const std::string marker = testenv::FreshDir("search-wrong-marker") + "/";
    // This file holds the date of the last search as text. A search with the argument 1 does
    // nothing while that date is today's, so removing the file allows another search on the same
    // day.
    const std::string stempel = root.Exchange() + "LOG/LastWrongFilesSearch.dat";

    // Nothing found: no message, but the day counts as searched.
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 1), 0);
    Datum_klasse heute;
    heute.Heute();
    EXPECT_EQ(System_klasse::ErsteZeileLesen(stempel), heute.AlsText(255, 2, 0, 0, 1));
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    fs::remove(stempel);
    // An .xml file lying in the exchange folder is enough to count as a wrong file and bring up
    // message 609.
    Schreiben(root.Exchange() + "scan.xml");
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 1), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 609);
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 1), 0);  // same day
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 0), 1);  // asked to search anyway
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 2u);

    // Debug mode searches every time and leaves the stamp alone.
    fs::remove(stempel);
    Schreiben(root.Exchange() + "Debug.dat");
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 1), 1);
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 1), 1);
    EXPECT_FALSE(fs::exists(stempel));

    // The marker file switches the search off.
    Schreiben(marker + "NoWrongFilesSearch.txt");
    // The marker file wins even over debug mode, still on here, and over the request to search
    // anyway. The total of 4 is one message from the first find, one from the forced search and
    // two from debug mode.
    EXPECT_EQ(System_klasse::FalscheDateienSuchen(marker, 0), 0);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 4u);
}
