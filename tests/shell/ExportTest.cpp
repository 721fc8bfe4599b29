// The CSV export as the File menu runs it: what it writes for a database it can read, and that a
// database it cannot read now (its share away) or an export it could not finish leaves no file that
// looks like the whole list (the earlier export stays as it was, no temporary file beside), and is
// told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "database/ProductDatabase.h"
#include "platform/FileFaults.h"
#include "shell/MenuHooks.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/FileDialog.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"

namespace fs = std::filesystem;
using namespace dbtest;

TEST(CsvExport, WritesNothingThatLooksFinishedForADatabaseItCannotRead)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    ResourceManager_klasse sprache;
    ASSERT_EQ(sprache.LoadLanguageLibrary(9, "", 0), 1);
    enum class Stoerung { Keine, ShareWeg, OrdnerGesperrt, ExamUnlesbar, PlatteVoll };
    const struct {
        const char* name;
        Stoerung stoerung;
        bool dateiDialog;    // the file dialog was shown
        std::size_t zeilen;  // the lines of the file written (0: the earlier one stays)
        const char* gesagt;  // a part of the warning ("" none)
        int warnungen;       // the warnings shown
    } faelle[] = {
        {"a database it can read", Stoerung::Keine, true, 3, "", 0},
        {"its share away", Stoerung::ShareWeg, false, 0, "cannot be read now: its folder or the share", 1},
        {"its folder closed to this account", Stoerung::OrdnerGesperrt, false, 0,
         "cannot be read now: this account may not enter its folder", 1},
        // The reader names the exams it could not read.
        {"an exam that cannot be read", Stoerung::ExamUnlesbar, true, 0, "could not be finished", 2},
        // Told once as what it is: no serious error, no offer to end the program.
        {"a full disk", Stoerung::PlatteVoll, true, 0, "could not be written: the disk is full", 1},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string share = testenv::FreshDir("export-share");
        const std::string ziel = testenv::FreshDir("export-target") + "/export.csv";
        const std::string basis = share + "/clinic";
        const std::string frueher = "NAME ; \r\nAlt, Anna ; \r\n";
        std::ofstream(ziel, std::ios::binary) << frueher;
        PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}});
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        if (f.stoerung == Stoerung::ShareWeg) {
            fs::rename(share, share + "-away");
        } else if (f.stoerung == Stoerung::OrdnerGesperrt) {
            ASSERT_TRUE(platform::SetFileFaults("open EACCES " + share));
        } else if (f.stoerung == Stoerung::PlatteVoll) {
            ASSERT_TRUE(platform::SetFileFaults("write ENOSPC " + fs::path(ziel).parent_path().string()));
        } else if (f.stoerung == Stoerung::ExamUnlesbar) {
            // The last exam record no longer shows the patient of its entry.
            std::fstream phf(basis + ".phf", std::ios::in | std::ios::out | std::ios::binary);
            phf.seekp(static_cast<std::streamoff>(fs::file_size(basis + ".phf") - 1280 + 8));
            phf << std::string(200, 'X');
        }
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().AnswerText(FileDialog_class::kOk, ziel);
        CsvExportAusfuehren(db, String_class(ziel));
        testenv::Dialogs().ClearAnswers();
        platform::ClearFileFaults();

        bool dialog = false;
        std::string gewarnt;
        int warnungen = 0;
        for (const DialogRequest& r : testenv::Dialogs().Shown()) {
            dialog = dialog || r.kind == DialogRequest::Kind::FileDialog;
            EXPECT_NE(r.kind, DialogRequest::Kind::SeriousError) << r.text;
            if (r.kind == DialogRequest::Kind::Warning) {
                gewarnt += r.text + "\n";
                ++warnungen;
            }
        }
        EXPECT_EQ(warnungen, f.warnungen) << gewarnt;
        EXPECT_EQ(dialog, f.dateiDialog);
        if (*f.gesagt) {
            EXPECT_NE(gewarnt.find(f.gesagt), std::string::npos) << gewarnt;
            EXPECT_NE(gewarnt.find("clinic.phf"), std::string::npos) << gewarnt;
        }
        if (f.zeilen == 0) {
            std::ifstream in(ziel, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), frueher)
                << "an export that was not finished stands";
        } else {
            std::ifstream in(ziel);
            std::size_t zeilen = 0;
            for (std::string z; std::getline(in, z);)
                ++zeilen;
            EXPECT_EQ(zeilen, f.zeilen);
        }
        EXPECT_EQ(
            std::distance(fs::directory_iterator(fs::path(ziel).parent_path()), fs::directory_iterator()), 1)
            << "a temporary file was left beside";
        db.Schliessen();
        if (f.stoerung == Stoerung::ShareWeg)
            fs::rename(share + "-away", share);
        MessageDialog_class::CloseStanding();
    }
}
