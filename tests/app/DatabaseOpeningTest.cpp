// Databases as the program opens and saves them: an Octopus 101 exam file in its own kind of
// test-list window (listing the records, offering only select all and copy, never written); a
// database saved under a name of the user's in the recent files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Utilities.h"
#include "database/Octo101Database.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "tests/app/AppFixture.h"
#include "ui/Controls.h"

namespace fs = std::filesystem;

namespace {

// A ".pvd" file: the 5-byte head and the record of the Octopus 101 device-file fixture, twice.
std::string Pvd(const std::string& ordner)
{
    const auto quelle =
        fs::path(__FILE__).parent_path().parent_path() / "formats" / "fixtures" / "per_octo101_g2.OC1";
    std::ifstream in(quelle, std::ios::binary);
    const std::string datei{std::istreambuf_iterator<char>(in), {}};
    std::string satz = datei.substr(5, 2218);
    satz.resize(2218, '\0');
    const std::string pfad = ordner + "/perimeter.PVD";
    std::ofstream(pfad, std::ios::binary) << datei.substr(0, 5) << satz << satz;
    return pfad;
}

}  // namespace

TEST_F(WithDatabases, AnOctopus101FileOpensReadOnlyInATestList)
{
    ASSERT_TRUE(Start(""));
    const std::string pfad = Pvd(testenv::FreshDir("octo101"));
    std::ifstream in(pfad, std::ios::binary);
    const std::string vorher{std::istreambuf_iterator<char>(in), {}};
    testenv::Dialogs().ClearShown();
    ASSERT_EQ(app->OpenDocumentFile(pfad), 1);
    const std::vector<DatenbankRahmen_klasse*> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    auto* db = dynamic_cast<Octo101Datenbank_klasse*>(frames[0]->Dokument());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(frames[0]->Datenbank(), nullptr);  // no product database
    EXPECT_EQ(db->Status.Eintraege, 2);
    EXPECT_EQ(db->IstSchreibgeschuetzt(), 1);
    // The show and search buttons are gone: nothing of this database reaches the displays.
    EXPECT_TRUE(frames[0]->Testliste()->Knopf(4005)->isHidden());
    EXPECT_TRUE(frames[0]->Testliste()->Knopf(4007)->isHidden());
    // Its list stands on green, the product databases' on dark cyan.
    EXPECT_EQ(frames[0]->Testliste()->Liste()->Hintergrundfarbe(), FarbeNachRGB(2));
    frames[0]->Close();
    std::ifstream nachher(pfad, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(nachher), {}), vorher);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(WithDatabases, ADatabaseSavedUnderANewNameJoinsTheRecentFiles)
{
    ASSERT_TRUE(Start(""));
    Laufmodi::Programm().NurLesen = 0;  // the options of a fresh start ask for the viewing mode
    const std::string ordner = testenv::FreshDir("gespeichert");
    ASSERT_EQ(app->OpenDocumentFile(DemoCopy(ordner, "demo")), 1);
    const std::vector<DatenbankRahmen_klasse*> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    String_class pfad = ordner + "/Praxis.phf";
    ASSERT_EQ(frames[0]->Datenbank()->Speichern(pfad, 0), 1)
        << (testenv::Dialogs().Shown().empty() ? "" : testenv::Dialogs().Shown().back().text);
    EXPECT_EQ(app->ZuletztGeoeffneteDatei(0, 1), pfad);
    frames[0]->Close();
}

TEST_F(WithDatabases, EachNewDatabaseWindowOpensBelowTheOneBefore)
{
    ASSERT_TRUE(Start(""));
    const std::string ordner = testenv::FreshDir("stufen");
    ASSERT_EQ(app->OpenDocumentFile(DemoCopy(ordner, "erste")), 1);
    ASSERT_EQ(app->OpenDocumentFile(DemoCopy(ordner, "zweite")), 1);
    const std::vector<DatenbankRahmen_klasse*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->Testliste()->Liste()->Hintergrundfarbe(), FarbeNachRGB(3));
    const QPoint schritt = frames[1]->pos() - frames[0]->pos();
    EXPECT_GT(schritt.x(), 0);
    EXPECT_EQ(schritt.x(), schritt.y());
    for (DatenbankRahmen_klasse* frame : frames)
        frame->Close();
}
