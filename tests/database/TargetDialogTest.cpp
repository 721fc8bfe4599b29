// The target-database dialog: which open databases are candidates, what the dialog says of the
// incoming exams, the three answers and the 10-second silence after a cancel or a standing target.
#include <gtest/gtest.h>

#include "core/Timer.h"
#include "database/TargetDialog.h"
#include "platform/Beep.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/PairSetUp.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

using namespace dbtest;

namespace {

struct Offen {
    explicit Offen(const std::string& name, bool schreibgeschuetzt = false)
    {
        const std::string basis = testenv::FreshDir(name) + "/" + name;
        {
            const testenv::PaarAnlegen anlegen(basis);
            PHF_File_klasse phf(nullptr);
            phf.Neu(basis + ".phf", 0);
            PHD_File_klasse phd(nullptr);
            phd.Neu(basis + ".phd", 0, 0, 0);
        }
        Laufmodi::Programm().NurLesen = schreibgeschuetzt ? 1 : 0;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
        Laufmodi::Programm().NurLesen = 0;
        db.Status.Linkmodus = schreibgeschuetzt ? 1 : 0;
    }
    VelmorinDatenbank_klasse db;
};

// Ends a silence as its 10 seconds would.
void StilleAbwarten()
{
    Timer_class& timer = ZielDateiDialog_klasse::AbfrageTimer();
    if (timer.Active())
        timer.Handler().Call(&timer);
}

}  // namespace

TEST(TargetDialog, CandidatesAreTheOpenWritableProductDatabases)
{
    StilleAbwarten();
    Offen a("zielA");
    Offen b("zielB");
    Offen c("zielC");
    Offen gesperrt("zielGesperrt", true);
    Datenbank_klasse fremd;  // a database of another kind is never a candidate
    ZielDateiDialog_klasse dialog;
    EXPECT_EQ(dialog.ZieldatenbankenSammeln(Datenbank_klasse::OffeneDatenbanken()), 3);
    EXPECT_EQ(dialog.GewaehlteDatenbank(), &c.db);

    ExamTabelle eine;
    eine.Dazu(Exam("Muster, Erika", 4));
    const String_class zusammen = dialog.Initialisieren(eine.tabelle);
    EXPECT_EQ(zusammen.find("Muster, Erika  --  OS  05-05-2020  12:04  HFA1  "), 0u) << zusammen;
    testenv::Dialogs().Answer(2);
    EXPECT_EQ(dialog.DoModal(), 2);
    const DialogRequest& gezeigt = testenv::Dialogs().Shown().back();
    EXPECT_EQ(gezeigt.textId, 109);
    EXPECT_EQ(gezeigt.text.find("Muster, Erika\nOS  "), 0u) << gezeigt.text;
    // One line a candidate, by base path, in the order of the candidate table.
    std::string zeilen;
    Table_class::Pos pos = ZielDateiDialog_klasse::Zieldatenbanken().GetStartPosition();
    while (pos) {
        int32_t nummer = 0;
        void* wert = nullptr;
        ZielDateiDialog_klasse::Zieldatenbanken().GetNextAssoc(pos, nummer, wert);
        zeilen += "\n" + static_cast<VelmorinDatenbank_klasse*>(wert)->Basispfad;
    }
    EXPECT_EQ(gezeigt.text.substr(gezeigt.text.size() - zeilen.size()), zeilen);
    for (const Offen* o : {&a, &b, &c})
        EXPECT_NE(zeilen.find(o->db.Basispfad), std::string::npos);
    EXPECT_EQ(gezeigt.text.find("zielGesperrt"), std::string::npos);

    // Several exams: the two lines say so instead of naming one.
    SetLanguageTexts({{32841, "Different patients"}, {32840, "Several exams"}});
    ExamTabelle drei;
    for (int k = 0; k < 3; ++k)
        drei.Dazu(Exam("Patient " + std::to_string(k), k));
    ZielDateiDialog_klasse zweiter;
    zweiter.Initialisieren(drei.tabelle);
    EXPECT_EQ(zweiter.Texte[2], "Different patients");
    EXPECT_EQ(zweiter.Texte[3], "Several exams");
    StilleAbwarten();
}

TEST(TargetDialog, TheAnswersAndTheSilenceAfterACancel)
{
    StilleAbwarten();
    Offen a("antwortA");
    Offen b("antwortB");
    std::vector<unsigned> beeps;
    auto alt = platform::SetBeepHook([&](unsigned typ) { beeps.push_back(typ); });
    {
        // Take without a line: a beep and the dialog stays; then line 1.
        ZielDateiDialog_klasse dialog;
        ASSERT_EQ(dialog.ZieldatenbankenSammeln(Datenbank_klasse::OffeneDatenbanken()), 2);
        for (int antwort : {6, -1, 6, 1})
            testenv::Dialogs().Answer(antwort);
        EXPECT_EQ(dialog.DoModal(), 6);
        EXPECT_EQ(beeps, std::vector<unsigned>{platform::kBeepExclamation});
        VelmorinDatenbank_klasse* zweite = &a.db;
        Table_class::Pos pos = ZielDateiDialog_klasse::Zieldatenbanken().GetStartPosition();
        int32_t nummer = 0;
        void* wert = nullptr;
        for (int i = 0; i < 2 && pos; ++i)
            ZielDateiDialog_klasse::Zieldatenbanken().GetNextAssoc(pos, nummer, wert);
        zweite = static_cast<VelmorinDatenbank_klasse*>(wert);
        EXPECT_EQ(dialog.GewaehlteDatenbank(), zweite);
        EXPECT_EQ(zweite->StandardImportZiel, 0);
        EXPECT_FALSE(ZielDateiDialog_klasse::AbfrageTimer().Active());  // a plain take: no silence
    }
    {
        // Cancel: silent for 10 seconds, every run meanwhile answers 2 without a dialog.
        ZielDateiDialog_klasse dialog;
        dialog.ZieldatenbankenSammeln(Datenbank_klasse::OffeneDatenbanken());
        testenv::Dialogs().Answer(2);
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(ZielDateiDialog_klasse::AbfrageTimer().Active());
        EXPECT_EQ(ZielDateiDialog_klasse::AbfrageTimer().Interval(), 10000);
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
    StilleAbwarten();
    {
        // The standing target: marked, and silence follows as after a cancel.
        ZielDateiDialog_klasse dialog;
        dialog.ZieldatenbankenSammeln(Datenbank_klasse::OffeneDatenbanken());
        testenv::Dialogs().Answer(1045);
        testenv::Dialogs().Answer(0);
        EXPECT_EQ(dialog.DoModal(), 1045);
        EXPECT_EQ(dialog.GewaehlteDatenbank()->StandardImportZiel, 1);
        EXPECT_EQ(a.db.StandardImportZiel + b.db.StandardImportZiel, 1);
        EXPECT_TRUE(ZielDateiDialog_klasse::AbfrageTimer().Active());
    }
    platform::SetBeepHook(alt);
    StilleAbwarten();
    ZielDateiDialog_klasse shell;
    EXPECT_EQ(shell.SymbolSetzen(32512), 0);
    EXPECT_EQ(shell.SymbolSetzen(32516), 1);
    EXPECT_EQ(shell.SymbolId(), 32516);
}
