// The linked patient of a database: a birth date after today counts as none, and an exam that
// takes the linked patient without the name check leaves a line in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Options.h"
#include "core/System.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"

using namespace dbtest;

// Sets a linked patient on a database that has no files open and looks at what the link methods
// make of him. One test reads back the stored birth date, the other passes a table of exams
// straight to the patient check and reads the log it writes.
TEST(LinkPatient, ABirthDateAfterTodayIsNone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Datum_klasse morgen;
    morgen.Heute();
    morgen.Jahr(morgen.Jahr(Datum_klasse::kJahrNurLesen) + 1);
    Datum_klasse gestern;
    gestern.Heute();
    gestern.Jahr(gestern.Jahr(Datum_klasse::kJahrNurLesen) - 40);
    const struct {
        Datum_klasse geburt;
        bool bleibt;
    } faelle[] = {{morgen, false}, {gestern, true}};
    for (const auto& f : faelle) {
        VelmorinDatenbank_klasse db;
        db.LinkmodusPatientSetzen("Link, Lea", f.geburt, "ID7", 0, HandlerLink_class(), HandlerLink_class());
        db.LinkmodusPatientAuswaehlen(0, 0);
        // Compares the packed dates: next year's must not survive, the one 40 years back must.
        // What replaces the dropped date is left open.
        EXPECT_EQ(db.LinkGeburtsdatum.Gepackt == f.geburt.Gepackt, f.bleibt);
    }
}

TEST(LinkPatient, ARelabelWithoutTheNameCheckIsLogged)
{
    Optionen_klasse optionen;
    optionen.Daten.SetByteAt(OptionsRecord::Offset::PatientNameCheck, 0);
    Laufmodi::Programm().Optionen = &optionen;
    const String_class log = System_klasse::LogVerzeichnis() + "LinkRelabelled.txt";
    // A log left by an earlier run would spoil the line count at the end.
    std::filesystem::remove(std::string(log));
    VelmorinDatenbank_klasse db;
    Datum_klasse geburt;
    DatumSetzen(geburt, 3, 4, 1950);  // the birth date of the exams
    db.LinkmodusPatientSetzen("Link, Lea", geburt, "ID7", 0, HandlerLink_class(), HandlerLink_class());
    ExamTabelle exams;
    exams.Dazu(Exam("Fremd, Fritz", 1));
    exams.Dazu(Exam("Link, Lea", 2));
    db.LinkmodusRohdatenPatientPruefen(exams.tabelle);
    // Cleared before the assertions, since a failing ASSERT leaves the test while the pointer
    // would still name a local.
    Laufmodi::Programm().Optionen = nullptr;
    EXPECT_EQ(exams.tabelle.GetCount(), 2);
    std::ifstream in{std::string(log)};
    std::string zeile;
    ASSERT_TRUE(std::getline(in, zeile));
    EXPECT_NE(zeile.find("Fremd, Fritz"), std::string::npos) << zeile;
    EXPECT_NE(zeile.find("Link, Lea"), std::string::npos) << zeile;
    // The second exam already bears the linked name, so one line is expected; an empty line or a
    // lone carriage return after it is tolerated.
    EXPECT_FALSE(std::getline(in, zeile) && !zeile.empty() && zeile != "\r");
}
