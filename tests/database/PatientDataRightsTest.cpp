// Patient data the database leaves outside itself, and the search dialog's help: the log of
// exams relabelled to the linked patient (names and birth dates) is the user's alone, and the
// search dialog names a help topic that has a page in both languages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/Options.h"
#include "core/System.h"
#include "database/SearchDialog.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogHelp.h"

using namespace dbtest;

TEST(PatientDataRights, TheRelabelLogIsTheUsersAlone)
{
    Optionen_klasse optionen;
    optionen.Daten.SetByteAt(OptionsRecord::Offset::PatientNameCheck, 0);
    Laufmodi::Programm().Optionen = &optionen;
    const String_class log = System_klasse::LogVerzeichnis() + "LinkRelabelled.txt";
    std::filesystem::remove(std::string(log));
    const mode_t vorher = ::umask(022);
    VelmorinDatenbank_klasse db;
    Datum_klasse geburt;
    DatumSetzen(geburt, 3, 4, 1950);
    db.LinkmodusPatientSetzen("Link, Lea", geburt, "ID7", 0, HandlerLink_class(), HandlerLink_class());
    ExamTabelle exams;
    exams.Dazu(Exam("Fremd, Fritz", 1));
    db.LinkmodusRohdatenPatientPruefen(exams.tabelle);
    ::umask(vorher);
    Laufmodi::Programm().Optionen = nullptr;
    struct stat info {};
    ASSERT_EQ(::stat(std::string(log).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PatientDataRights, TheSearchDialogsHelpTopicHasAPageInBothLanguages)
{
    SuchenDialog_klasse dialog(nullptr);
    EXPECT_EQ(dialog.property(DialogHelp_class::kContextHelpProperty).toInt(), 131194);
    for (const char* sprache : {"en", "de"})
        EXPECT_TRUE(platform::Exists(platform::ProgramFolder() + "help/" + sprache + "/131194.html"))
            << sprache;
}
