/*
 * Runs File_klasse against real files and checks copy, rename, delete, the folder test and the
 * extension test. The usual path is to write files with Schreiben, give the object a name with
 * NameSetzen, call one operation, and then compare its return value, the object's name and open
 * handle, and the bytes left on disk. Warnings are collected in testenv::Dialogs(), which the
 * tests share, so a test that provokes several calls ClearShown between them; EineMeldung insists
 * on exactly one message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/File.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next call looks at the file. An existing file is truncated first.
void Schreiben(const std::string& pfad, const std::string& bytes)
{
    std::ofstream(pfad, std::ios::binary) << bytes;
}

// Gives "" for a missing file as well as for an empty one, so a comparison with "" does not prove
// that the file exists.
std::string Lesen(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    std::stringstream inhalt;
    inhalt << in.rdbuf();
    return inhalt.str();
}

// Counts the direct entries only, a subfolder as one. The iterator throws if the folder does not
// exist.
int Eintraege(const std::string& ordner)
{
    return static_cast<int>(std::distance(fs::directory_iterator(ordner), fs::directory_iterator()));
}

// The one message shown since the test began: its id and whether its text holds `teil`.
void EineMeldung(int id, const std::string& teil)
{
    const auto& gezeigt = testenv::Dialogs().Shown();
    // ASSERT leaves only this helper, not the calling test; it keeps gezeigt[0] from being read on
    // an empty list.
    ASSERT_EQ(gezeigt.size(), 1u);
    EXPECT_EQ(gezeigt[0].textId, id);
    EXPECT_NE(gezeigt[0].text.find(teil), std::string::npos) << gezeigt[0].text;
}
}  // namespace

TEST(SystemFiles, CopyClosedFile)
{
    const std::string dir = testenv::FreshDir("copy-closed") + "/";
    // The length 9 is needed because of the zero byte: 3 + 1 + 3 + 2 characters. Without it the
    // string would end after "rec", and the test would not notice a copy that stops at a zero.
    Schreiben(dir + "a.phd", std::string("rec\0ord\r\n", 9));
    File_klasse datei;
    datei.NameSetzen(dir + "a.phd");
    // After a successful copy the object names the copy, no longer the source. It was closed
    // before, so it stays closed.
    EXPECT_EQ(datei.Kopieren(dir + "b.phd", 0), 1);
    EXPECT_EQ(datei.DateiName(), dir + "b.phd");
    EXPECT_EQ(datei.Datei(), nullptr);
    EXPECT_EQ(Lesen(dir + "b.phd"), std::string("rec\0ord\r\n", 9));

    // Without the flag an existing target is replaced; an empty source gives an empty target.
    Schreiben(dir + "empty.phd", "");
    // The name has to be set again: since the last copy the object stands for b.phd, the target
    // used below.
    datei.NameSetzen(dir + "empty.phd");
    EXPECT_EQ(datei.Kopieren(dir + "b.phd", 0), 1);
    EXPECT_EQ(Lesen(dir + "b.phd"), "");
    // a.phd, b.phd and empty.phd. A leftover helper file would make it 4, a missing target 2.
    EXPECT_EQ(Eintraege(dir), 3);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST(SystemFiles, CopyOpenFileLeavesTheCopyOpen)
{
    const std::string dir = testenv::FreshDir("copy-open") + "/";
    Schreiben(dir + "a.dat", "0123456789");
    File_klasse datei;
    datei.NameSetzen(dir + "a.dat");
    // Oeffnen reports success with 0, whereas Kopieren and Umbenennen report it with 1.
    ASSERT_EQ(datei.Oeffnen("r+b"), 0);
    EXPECT_EQ(datei.Kopieren(dir + "b.dat", 1), 1);
    EXPECT_EQ(datei.DateiName(), dir + "b.dat");
    ASSERT_NE(datei.Datei(), nullptr);
    // The source was opened with "r+b", yet the mode afterwards is "rb", while NurLesen still
    // gives 0.
    EXPECT_EQ(datei.Modus(), "rb");
    EXPECT_EQ(datei.NurLesen(), 0);
    EXPECT_EQ(Lesen(dir + "b.dat"), "0123456789");
}

TEST(SystemFiles, CopyRefusals)
{
    // 55010 is for a target that cannot be written, 55011 for an existing target when the flag is
    // 1, and 55013 for a source that is missing.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55010);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55011);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55013);
    const std::string dir = testenv::FreshDir("copy-refused") + "/";
    Schreiben(dir + "a.dat", "source");
    Schreiben(dir + "b.dat", "target");
    File_klasse datei;
    datei.NameSetzen(dir + "a.dat");

    // Names are compared without regard to case, so this is refused even where the file system
    // would treat A.DAT as a second file. The refusal is silent.
    EXPECT_EQ(datei.Kopieren(dir + "A.DAT", 0), 0);  // the same file
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    EXPECT_EQ(datei.Kopieren(dir + "b.dat", 1), 0);
    EineMeldung(55011, dir + "b.dat");
    EXPECT_EQ(datei.Fehler().Art, kFileErrorExists);
    EXPECT_EQ(Lesen(dir + "a.dat"), "source");
    EXPECT_EQ(Lesen(dir + "b.dat"), "target");
    // A refused copy leaves the name alone, which is why the cases below can go on copying a.dat
    // without setting it again.
    EXPECT_EQ(datei.DateiName(), dir + "a.dat");
    testenv::Dialogs().ClearShown();

    // The copy does not create a missing folder; the entry count further down would show it.
    EXPECT_EQ(datei.Kopieren(dir + "missing/c.dat", 0), 0);
    EineMeldung(55010, dir + "missing/c.dat");
    EXPECT_EQ(datei.Datei(), nullptr);
    testenv::Dialogs().ClearShown();

    ::chmod((dir + "b.dat").c_str(), 0444);
    EXPECT_EQ(datei.Kopieren(dir + "b.dat", 0), 0);
    EineMeldung(55010, dir + "b.dat");
    EXPECT_EQ(Lesen(dir + "b.dat"), "target");
    testenv::Dialogs().ClearShown();

    // A second object, so that the missing source does not disturb the name held by datei.
    File_klasse fehlt;
    fehlt.NameSetzen(dir + "none.dat");
    EXPECT_EQ(fehlt.Kopieren(dir + "c.dat", 0), 0);
    EineMeldung(55013, dir + "none.dat");
    EXPECT_EQ(Eintraege(dir), 2);  // nothing half-made is left
    testenv::Dialogs().ClearShown();

    // FehlerAnzeigen returns a reference to the switch. At 0 the message is dropped, but the
    // result is still 0.
    fehlt.FehlerAnzeigen() = 0;
    EXPECT_EQ(fehlt.Kopieren(dir + "c.dat", 0), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST(SystemFiles, Rename)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55005);
    const std::string dir = testenv::FreshDir("rename") + "/";
    Schreiben(dir + "a.gftemp", "exam");
    Schreiben(dir + "b.gfactiv", "other");
    File_klasse datei;
    datei.NameSetzen(dir + "a.gftemp");

    // Unlike Kopieren, which gives 0 for a name differing only in case, a rename to the same name
    // counts as done.
    EXPECT_EQ(datei.Umbenennen(dir + "A.GFTEMP", 1), 1);  // the same name
    EXPECT_EQ(datei.Umbenennen(dir + "b.gfactiv", 1), 0);
    EineMeldung(55005, "RENAME - FILE DOES ALREADY EXIST");
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(dir + "b.gfactiv"), std::string::npos);
    EXPECT_EQ(Lesen(dir + "b.gfactiv"), "other");
    testenv::Dialogs().ClearShown();

    // Without the flag the file of the new name is replaced; an open file is open again.
    ASSERT_EQ(datei.Oeffnen("r+b"), 0);
    EXPECT_EQ(datei.Umbenennen(dir + "b.gfactiv", 0), 1);
    EXPECT_EQ(datei.DateiName(), dir + "b.gfactiv");
    ASSERT_NE(datei.Datei(), nullptr);
    EXPECT_EQ(datei.Modus(), "rb");
    EXPECT_EQ(Lesen(dir + "b.gfactiv"), "exam");
    EXPECT_FALSE(fs::exists(dir + "a.gftemp"));
    datei.Schliessen();

    // A write-protected file of the new name is not replaced, and nothing is lost.
    Schreiben(dir + "c.dat", "protected");
    ::chmod((dir + "c.dat").c_str(), 0444);
    // On POSIX, replacing a name needs write permission on the folder, not on the file, so this
    // refusal depends on Umbenennen looking at the target's own protection. With the flag at 0 it
    // brings no message.
    EXPECT_EQ(datei.Umbenennen(dir + "c.dat", 0), 0);
    EXPECT_EQ(datei.DateiName(), dir + "b.gfactiv");
    EXPECT_EQ(Lesen(dir + "b.gfactiv"), "exam");
    EXPECT_EQ(Lesen(dir + "c.dat"), "protected");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST(SystemFiles, Delete)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55005);
    const std::string dir = testenv::FreshDir("delete") + "/";
    File_klasse datei;
    datei.NameSetzen(dir + "missing.dat");
    // A file that is already gone counts as deleted, without a message even when the argument is
    // 1.
    EXPECT_EQ(datei.Loeschen(1), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    Schreiben(dir + "open.dat", "x");
    datei.NameSetzen(dir + "open.dat");
    ASSERT_EQ(datei.Oeffnen("r+b"), 0);
    // The open file is closed as part of deleting, so the object holds no handle afterwards.
    EXPECT_NE(datei.Loeschen(1), 0);
    EXPECT_EQ(datei.Datei(), nullptr);
    EXPECT_FALSE(fs::exists(dir + "open.dat"));

    Schreiben(dir + "protected.dat", "x");
    ::chmod((dir + "protected.dat").c_str(), 0444);
    datei.NameSetzen(dir + "protected.dat");
    // The argument decides only about the message: both calls refuse, 0 silently and 1 with the
    // warning. As with the rename, POSIX itself would allow the removal in a writable folder.
    EXPECT_EQ(datei.Loeschen(0), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(datei.Loeschen(1), 0);
    EineMeldung(55005, "DELETE - FILE IS WRITE PROTECTED \n\n" + dir + "protected.dat");
    EXPECT_TRUE(fs::exists(dir + "protected.dat"));
}

TEST(SystemFiles, FolderTest)
{
    const std::string dir = testenv::FreshDir("folder-test") + "/";
    File_klasse datei;
    datei.NameSetzen("bare.txt");
    // A name without a folder part gives 0, whatever the argument.
    EXPECT_EQ(datei.VerzeichnisPruefen(1), 0);
    datei.NameSetzen(dir + "file.txt");
    EXPECT_EQ(datei.VerzeichnisPruefen(0), 1);  // an empty folder exists too

    datei.NameSetzen(dir + "sub/file.txt");
    EXPECT_EQ(datei.VerzeichnisPruefen(0), 0);
    EXPECT_FALSE(fs::exists(dir + "sub"));
    // With 1 a missing folder is created and the result is not 0; with 0, as above, the call only
    // looks.
    EXPECT_NE(datei.VerzeichnisPruefen(1), 0);
    EXPECT_TRUE(fs::is_directory(dir + "sub"));

    datei.NameSetzen(dir + "x/y/file.txt");  // only the last level is made
    EXPECT_EQ(datei.VerzeichnisPruefen(1), 0);
    EXPECT_FALSE(fs::exists(dir + "x"));
}

TEST(SystemFiles, ExtensionTest)
{
    // The extension is given without its dot and must match as a whole, in any case. A dot that
    // begins the file name starts no extension, and a dot in a folder name does not count, as in
    // "/dir.gdt/x".
    struct Fall {
        const char* name;
        const char* endung;
        int ergebnis;
    } faelle[] = {
        {"/data/x.gdt", "GDT", 1}, {"/data/X.GDT", "gdt", 1},  {"x.Gdt", "gDt", 1},
        {"/data/.gdt", "gdt", 0},  {".gdt", "gdt", 0},         {"/data/x.gdtx", "gdt", 0},
        {"/data/x.gdt", "gd", 0},  {"/data/x.gdt", ".gdt", 0}, {"/data/x.bdt", "gdt", 0},
        {"/dir.gdt/x", "gdt", 0},
    };
    for (const Fall& fall : faelle) {
        File_klasse datei;
        datei.NameSetzen(fall.name);
        EXPECT_EQ(datei.EndungPruefen(fall.endung), fall.ergebnis) << fall.name << " / " << fall.endung;
    }
}
