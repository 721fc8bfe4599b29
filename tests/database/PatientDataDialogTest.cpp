// The patient-data dialog: the corrections of one raw block, the checks of the entries, and the
// rewrite of the selected exams of a database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "database/PatientDataDialog.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/PairSetUp.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "visualfield/RawBlock.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// Passed to Answer(), this stands for pressing apply, and a plain 2 stands for cancel. DoModal()
// gives 1 once the entries were taken, 2 after a cancel and 3 when the dialog was never shown.
constexpr int kAnwenden = PatientenDatenDialog_class::kAnwenden;

// Today is 10 June 2024 for every test here.
struct FesterTag {
    // The clock is fixed for as long as the object lives. The destructor also runs when an ASSERT
    // leaves the test early, so the fixed day cannot leak into the next test.
    FesterTag() { platform::SetFixedLocalTime({2024, 6, 10, 12, 0, 0, 0}); }
    ~FesterTag() { platform::ClearFixedLocalTime(); }
};

// What the test types into the dialog before each answer: field id -> text.
struct Eingaben {
    explicit Eingaben(std::map<int, std::string> felder)
    {
        // The hook is static, so one Eingaben at a time can be in force, and it must exist before
        // DoModal(). The lambda holds its own copy of the map, because the constructor's parameter
        // is gone by the time the dialog calls it. A dialog that stays open after a refusal gets
        // the same texts again before its next answer.
        PatientenDatenDialog_class::SkriptEingaben = [felder](PatientenDatenDialog_class& dialog) {
            for (const auto& [id, text] : felder)
                dialog.FeldSetzen(id, text);
        };
    }
    ~Eingaben() { PatientenDatenDialog_class::SkriptEingaben = nullptr; }
};

// Filters what was shown since the last ClearShown(). The requests are copied, so the result stays
// usable after the list is cleared.
std::vector<DialogRequest> Gezeigt(DialogRequest::Kind art)
{
    std::vector<DialogRequest> gezeigt;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == art)
            gezeigt.push_back(r);
    return gezeigt;
}

// Exam 0 of a patient with refraction texts and program code 34, as a flat raw block.
GFRohBlock Block(const std::string& name)
{
    auto exam = Exam(name, 0, 2020);
    // The parts are filled in while the exam is in format 2. The change back to format 1 has to
    // come before Kopf() is copied, since the tests hand the dialog a flat block.
    exam->FormatSetzen(2);
    GFTextTeil_klasse& t = *exam->TextDaten();
    t.visualAcuity = "0.8";
    t.axis = "90";
    t.pupil = "4";
    exam->PatientDaten()->diagnosis = "Glaukom";
    exam->UntersuchungDaten()->program.Code = 34;
    exam->FormatSetzen(1);
    return *exam->Kopf();
}

GFRohdaten_klasse Gelesen(const uint8_t* block)
{
    // Works on a copy, so that the change to format 2 cannot touch the bytes under test. The
    // pointer must lead to a whole block, because kopie.size() bytes are read from it.
    GFRohBlock kopie;
    std::memcpy(kopie.data(), block, kopie.size());
    GFRohdaten_klasse exam(kopie);
    exam.FormatSetzen(2);
    return exam;
}

}  // namespace

TEST(PatientDataDialog, RawBlockModeWritesThePatientIntoTheCallersBlock)
{
    FesterTag tag;
    GFRohBlock block = Block("");
    rohblock::SchreibText(block.data(), rohblock::kFileName, rohblock::kFileNameWidth, "/x/a.gfactiv");
    // Everything before the exam part is kept for the comparison at the end; the file name was
    // written first so that a lost or replaced one would show.
    const std::vector<uint8_t> kopf(block.begin(), block.begin() + rohblock::kExamPartStart);

    // 4128 is the program code. It is typed here as 40 although the block holds 34, and the check
    // below expects 34: without a database the field is open but its text is not carried into the
    // block.
    Eingaben eingaben({{4111, "Neu, Nora"}, {4116, "N-17"}, {4128, "40"}, {4129, "1.0"}, {4117, "Keine"}});
    PatientenDatenDialog_klasse dialog(1, nullptr);
    EXPECT_EQ(dialog.RohdatenSetzen(block.data()), 0);
    EXPECT_EQ(dialog.Initialisiert, 1);
    testenv::Dialogs().Answer(kAnwenden);
    EXPECT_EQ(dialog.DoModal(), 1);

    // No database question in this mode, and every field of the exam was enabled.
    EXPECT_TRUE(Gezeigt(DialogRequest::Kind::Question).empty());
    EXPECT_TRUE(Gezeigt(DialogRequest::Kind::Warning).empty());
    EXPECT_TRUE(dialog.Element(4117)->isEnabled());
    // Once the corrections are written the dialog lets go of the caller's block, so it holds no
    // pointer to memory that the caller may free.
    EXPECT_EQ(dialog.FremderBlock, nullptr);

    GFRohdaten_klasse exam = Gelesen(block.data());
    EXPECT_EQ(exam.PatientDaten()->patientName, "Neu, Nora");
    EXPECT_EQ(exam.PatientDaten()->patientId, "N-17");
    EXPECT_EQ(exam.PatientDaten()->diagnosis, "Keine");
    EXPECT_EQ(exam.TextDaten()->visualAcuity, "1.0");
    EXPECT_EQ(exam.UntersuchungDaten()->program.Code, 34);  // shown, never written here
    EXPECT_EQ(exam.UntersuchungDaten()->eye, 1);
    // The caller's head and file name stay its own.
    EXPECT_TRUE(std::equal(kopf.begin(), kopf.end(), block.begin()));
    // The dialog's own copy holds the corrections too.
    dialog.Rohdaten.FormatSetzen(2);
    EXPECT_EQ(dialog.Rohdaten.PatientDaten()->patientName, "Neu, Nora");

    // A second block is not taken once the dialog has one.
    GFRohBlock anderer = Block("Anders");
    // The return value is not looked at here; what counts is that the pointer stays null, so a
    // later step of this dialog could not write into the second block.
    dialog.RohdatenSetzen(anderer.data());
    EXPECT_EQ(dialog.FremderBlock, nullptr);
}

TEST(PatientDataDialog, CancelLeavesTheBlockAsItCame)
{
    GFRohBlock block = Block("");
    // A full copy, because the whole block is compared and not just the name. The new name is
    // already typed when the cancel comes, so this shows that typing alone changes nothing.
    const GFRohBlock vorher = block;
    Eingaben eingaben({{4111, "Neu, Nora"}});
    PatientenDatenDialog_klasse dialog(1, nullptr);
    dialog.RohdatenSetzen(block.data());
    testenv::Dialogs().Answer(2);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(block == vorher);
}

TEST(PatientDataDialog, TheEntriesAreChecked)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    FesterTag tag;
    struct Fall {
        // Fields by id: 4115, 4113 and 4114 are day, month and year of birth, 4122, 4123 and 4124
        // those of the exam. Fields a case does not name keep what the block holds.
        std::map<int, std::string> felder;
        bool gut;
        int text;          // the warning's text id, 0 when accepted
        std::string wert;  // the value the warning names
    };
    // The cases stand in pairs on both sides of a limit. Birth year 1870 is paired with exam year
    // 1970, which makes the age 100, so that only the year limit is tested and not the age limit
    // of 103. Age is the difference of the years: 1900 to 2003 gives 103 and passes, 1900 to 2004
    // gives 104 and is refused. Empty text is refused for the day of birth but accepted in 4132
    // and 4133.
    const Fall faelle[] = {
        {{{4114, "1869"}}, false, 617, ""},
        {{{4114, "1870"}, {4124, "1970"}}, true, 0, ""},
        {{{4115, ""}}, false, 617, ""},
        {{{4124, "1969"}}, false, 617, ""},
        {{{4122, "11"}, {4123, "06"}, {4124, "2024"}}, false, 617, ""},  // tomorrow
        {{{4122, "10"}, {4123, "06"}, {4124, "2024"}}, true, 0, ""},     // today
        {{{4114, "1970"}, {4124, "1973"}}, false, 617, ""},              // age 3
        {{{4114, "1970"}, {4124, "1974"}}, true, 0, ""},                 // age 4
        {{{4114, "1900"}, {4124, "2004"}}, false, 617, ""},              // age 104
        {{{4114, "1900"}, {4124, "2003"}}, true, 0, ""},                 // age 103
        {{{4132, "360"}}, true, 0, ""},
        {{{4132, "361"}}, false, 32983, "361"},
        {{{4132, ""}}, true, 0, ""},
        {{{4133, "9,9"}}, true, 0, ""},
        {{{4133, "9.9"}}, true, 0, ""},
        {{{4133, "10"}}, false, 32978, "10"},
        {{{4133, "-.5"}}, false, 32978, "-.5"},
        {{{4133, ""}}, true, 0, ""},
    };
    for (const Fall& fall : faelle) {
        // The map is ordered by id, so the trace shows the field with the lowest id. Each case
        // needs at least one field, or begin() could not be dereferenced.
        SCOPED_TRACE(fall.felder.begin()->first);
        SCOPED_TRACE(fall.felder.begin()->second);
        GFRohBlock block = Block("Pruef, Paul");
        // Clearing for each case is what lets the count of warnings be exactly one below.
        testenv::Dialogs().ClearShown();
        Eingaben eingaben(fall.felder);
        PatientenDatenDialog_klasse dialog(1, nullptr);
        dialog.RohdatenSetzen(block.data());
        testenv::Dialogs().Answer(kAnwenden);
        if (!fall.gut) {
            testenv::Dialogs().Answer(2);  // after the warning the dialog stayed open: cancel
        }
        EXPECT_EQ(dialog.DoModal(), fall.gut ? 1 : 2);
        const auto warnungen = Gezeigt(DialogRequest::Kind::Warning);
        if (fall.gut) {
            EXPECT_TRUE(warnungen.empty());
            continue;
        }
        ASSERT_EQ(warnungen.size(), 1u);
        // The expected message is text 620, a blank line and the text of the failed check; the two
        // number fields add the entry itself, for example ":  > 361 <". It is searched for within
        // the warning, so other text may stand around it.
        String_class erwartet;
        erwartet.LoadText(620);
        String_class text;
        text.LoadText(fall.text);
        erwartet += "\n\n" + text;
        if (!fall.wert.empty())
            erwartet += ":  > " + fall.wert + " <";
        EXPECT_NE(warnungen[0].text.find(erwartet), std::string::npos) << warnungen[0].text;
        EXPECT_EQ(Gelesen(block.data()).PatientDaten()->patientName, "Pruef, Paul");
    }
}

TEST(PatientDataDialog, AStoredInvalidBirthDateWarnsAsTheDialogOpens)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    auto exam = Exam("Alt, Anna", 0, 2020);
    exam->FormatSetzen(2);
    // The year 1850 lies below the limit of 1870. It is stored in the block instead of typed, and
    // the only answer is a cancel, so the single warning cannot come from applying the entries.
    DatumSetzen(exam->PatientDaten()->birthDate, 1, 1, 1850);
    exam->FormatSetzen(1);
    GFRohBlock block = *exam->Kopf();
    PatientenDatenDialog_klasse dialog(1, nullptr);
    dialog.RohdatenSetzen(block.data());
    testenv::Dialogs().Answer(2);  // after the warning
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(Gezeigt(DialogRequest::Kind::Warning).size(), 1u);
}

TEST(PatientDataDialog, EnterOnlyBeeps)
{
    GFRohBlock block = Block("Taste, Tim");
    PatientenDatenDialog_klasse dialog(1, nullptr);
    dialog.RohdatenSetzen(block.data());
    std::vector<unsigned> beeps;
    // The hook refers to the local vector, so the former hook has to be put back before the vector
    // goes out of scope.
    auto alt = platform::SetBeepHook([&](unsigned typ) { beeps.push_back(typ); });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    platform::SetBeepHook(alt);
    EXPECT_EQ(beeps, std::vector<unsigned>{platform::kBeepAsterisk});
    // 0 is the result a QDialog starts with; an Enter that accepted the dialog would have left 1.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Gelesen(block.data()).PatientDaten()->patientName, "Taste, Tim");
}

namespace {

// What the tests look at in a stored exam.
struct Daten {
    // Dates are kept packed, as year << 16 | month << 8 | day, so that two of them compare as
    // plain numbers.
    std::string name, id, diagnose;
    uint32_t geburt, datum;
    int32_t auge;
    int16_t code;
};

// A product database in a test-list frame: the main window's active child.
struct Datenbankfenster {
    // Creates an empty pair of files, opens it and makes its window the active child of the main
    // window. That last part matters because several tests give the dialog no database and rely on
    // it being found there.
    explicit Datenbankfenster(const std::string& name, int leereRecords = 0)
    {
        ordner = testenv::FreshDir(name);
        basis = ordner + "/db";
        {
            const testenv::PaarAnlegen anlegen(basis);
            PHF_File_klasse phf(nullptr);
            phf.Neu(basis + ".phf", 0);
            phf.Schliessen();
            PHD_File_klasse phd(nullptr);
            phd.Neu(basis + ".phd", 0, 0, 0);
            phd.Schliessen();
        }
        // Lengthens the exam file by empty records of 1280 bytes: 63998 of them make 81,917,440
        // bytes. This must happen after both new files are closed and before the database opens
        // them.
        if (leereRecords > 0)
            fs::resize_file(basis + ".phf", static_cast<uintmax_t>(leereRecords) * 1280);
        db.TestlisteSetzen(&host);
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
        db.Initialisieren();
        haupt.setCentralWidget(flaeche);
        kind = flaeche->addSubWindow(new QWidget);
        kind->show();
        flaeche->setActiveSubWindow(kind);
        db.FensterHinzufuegen(kind);
        app.SetMainWindow(&haupt);
        // Anything shown while opening is dropped, so the tests count only what the dialog causes.
        testenv::Dialogs().ClearShown();
    }
    ~Datenbankfenster() { db.Schliessen(); }

    // Replaces the selection. The keys are the rows in directory order; the value -1 is the same
    // for each row.
    void Auswaehlen(std::initializer_list<int> zeilen)
    {
        host.liste.auswahl.RemoveAll();
        for (int i : zeilen) {
            void* wert = reinterpret_cast<void*>(intptr_t{-1});
            host.liste.auswahl.Add(i, wert);
        }
    }

    // The exams in directory order, as read back.
    std::vector<Daten> Exams()
    {
        std::vector<Daten> exams;
        for (int i = 0; i < db.EintragAnzahl(); ++i) {
            GFRohdaten_klasse exam;
            EXPECT_EQ(db.RohdatenNachIndexLesen(i, exam), 1);
            exam.FormatSetzen(2);
            const GFPatientTeil_klasse& p = *exam.PatientDaten();
            const GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
            exams.push_back({p.patientName, p.patientId, p.diagnosis, p.birthDate.Gepackt, u.examDate.Gepackt,
                             u.eye, u.program.Code});
        }
        return exams;
    }

    std::string ordner;
    std::string basis;
    Application_class app;
    QMainWindow haupt;
    // Belongs to the main window from setCentralWidget() on, which deletes it, so there is no
    // delete here.
    QMdiArea* flaeche = new QMdiArea;
    QMdiSubWindow* kind = nullptr;
    // Declared before the database, and so destroyed after it: the database was given a pointer to
    // this host.
    Host host;
    VelmorinDatenbank_klasse db;
};

// The blocks are taken by value, so the pointers put into the table stay valid until the insert
// returns. A failed ASSERT leaves only this helper, not the test that called it.
void Einfuegen(VelmorinDatenbank_klasse& db, std::vector<GFRohBlock> bloecke)
{
    Table_class tabelle;
    for (std::size_t i = 0; i < bloecke.size(); ++i) {
        void* wert = bloecke[i].data();
        tabelle.Add(static_cast<int32_t>(i), wert);
    }
    ASSERT_EQ(db.RohdatenEinfuegen(&tabelle, 0, 0, 1), static_cast<int>(bloecke.size()));
}

// The number k also sets the program code, 30 + k, so exam 1 has code 31. A different diagnosis
// for each exam lets a test recognise it after its patient was changed.
GFRohBlock Untersuchung(const std::string& name, int k, const std::string& diagnose)
{
    auto exam = Exam(name, k, 2020);
    exam->FormatSetzen(2);
    exam->PatientDaten()->diagnosis = diagnose;
    exam->UntersuchungDaten()->program.Code = static_cast<int16_t>(30 + k);
    exam->FormatSetzen(1);
    return *exam->Kopf();
}

}  // namespace

TEST(PatientDataDialog, SeveralExamsGetThePatientAndKeepTheirExamData)
{
    Datenbankfenster f("mehrere");
    Einfuegen(f.db, {Untersuchung("Meier, Max", 1, "A"), Untersuchung("Meier, Max", 2, "B"),
                     Untersuchung("Meier, Max", 3, "C"), Untersuchung("Zorn, Zora", 4, "Z")});
    // Has to be read before the dialog runs, as it is the only record of the old exam data. The
    // fourth exam, another patient's, stays outside the selection and must not be counted as
    // changed.
    const auto vorher = f.Exams();
    f.Auswaehlen({0, 1, 2});

    Eingaben eingaben({{4111, "Maier, Max"}, {4115, "07"}, {4113, "08"}, {4114, "1951"}, {4116, "M-1"}});
    PatientenDatenDialog_klasse dialog(3, nullptr);
    ASSERT_EQ(dialog.AenderungPruefen(&f.db, 3), 1);
    testenv::Dialogs().Answer(kAnwenden);
    testenv::Dialogs().Answer(11);  // the database question: change
    EXPECT_EQ(dialog.DoModal(), 1);

    // Only the patient fields were open, and the notice line said why.
    EXPECT_FALSE(dialog.Element(4117)->isEnabled());
    EXPECT_FALSE(dialog.Element(4118)->isEnabled());
    EXPECT_FALSE(dialog.Element(4170)->isEnabled());
    EXPECT_TRUE(dialog.Element(4111)->isEnabled());
    String_class mehrere;
    mehrere.LoadText(584);
    EXPECT_EQ(dialog.FeldText(4101), ">>>> " + mehrere + " <<<<");
    const auto fragen = Gezeigt(DialogRequest::Kind::Choice);
    ASSERT_FALSE(fragen.empty());
    String_class frage;
    frage.LoadText(32854);
    frage.Replace("%1", "3", 1, 0);
    EXPECT_EQ(fragen.back().text, frage);

    // Still four: each corrected exam takes the place of its old one in the list. Rows are not
    // compared by number, since a new name may move an exam within the directory.
    const auto danach = f.Exams();
    ASSERT_EQ(danach.size(), 4u);
    int geaendert = 0;
    for (const Daten& exam : danach) {
        if (exam.name == "Zorn, Zora")
            continue;
        ++geaendert;
        EXPECT_EQ(exam.name, "Maier, Max");
        EXPECT_EQ(exam.id, "M-1");
        EXPECT_EQ(exam.geburt, (1951u << 16) | (8u << 8) | 7u);
        // Each keeps its own exam: found among the old ones by its diagnosis.
        const auto alt = std::find_if(vorher.begin(), vorher.end(),
                                      [&](const Daten& v) { return v.diagnose == exam.diagnose; });
        ASSERT_NE(alt, vorher.end());
        EXPECT_EQ(exam.datum, alt->datum);
        EXPECT_EQ(exam.auge, alt->auge);
        EXPECT_EQ(exam.code, alt->code);
    }
    EXPECT_EQ(geaendert, 3);
}

TEST(PatientDataDialog, TheProgramCodeIsChangedOnlyWhenConfirmed)
{
    struct Fall {
        const char* code;
        int antwort;  // of the code question, 0 when none is asked
        int erwartet;
    };
    // Answers are used in order: apply, the database question, then the code question if there is
    // one. Code 35 confirmed with 11 is stored, and refused with 12 leaves 31. For 300 no question
    // comes and 31 stays. The new diagnosis is stored in all three cases, so refusing the code
    // does not stop the rest.
    for (const Fall& fall : {Fall{"35", 11, 35}, Fall{"35", 12, 31}, Fall{"300", 0, 31}}) {
        SCOPED_TRACE(fall.code);
        Datenbankfenster f(std::string("code") + fall.code + std::to_string(fall.antwort));
        Einfuegen(f.db, {Untersuchung("Code, Carl", 1, "D")});
        f.Auswaehlen({0});
        Eingaben eingaben({{4128, fall.code}, {4117, "Neu"}});
        PatientenDatenDialog_klasse dialog(1, nullptr);
        testenv::Dialogs().Answer(kAnwenden);
        testenv::Dialogs().Answer(11);
        if (fall.antwort)
            testenv::Dialogs().Answer(fall.antwort);
        EXPECT_EQ(dialog.DoModal(), 1);
        // Nothing left over proves that the code question was asked when an answer was queued for
        // it.
        EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
        const auto exams = f.Exams();
        ASSERT_EQ(exams.size(), 1u);
        EXPECT_EQ(exams[0].code, fall.erwartet);
        EXPECT_EQ(exams[0].diagnose, "Neu");
    }
}

TEST(PatientDataDialog, RefusingTheQuestionKeepsTheDialogOpenAndTheExams)
{
    Datenbankfenster f("nein");
    Einfuegen(f.db, {Untersuchung("Nein, Nils", 1, "D")});
    f.Auswaehlen({0});
    Eingaben eingaben({{4111, "Ja, Jan"}});
    PatientenDatenDialog_klasse dialog(1, nullptr);
    testenv::Dialogs().Answer(kAnwenden);
    // 12 refuses the change. The dialog then waits for another answer, which is why a cancel must
    // follow.
    testenv::Dialogs().Answer(12);
    testenv::Dialogs().Answer(2);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(f.Exams().at(0).name, "Nein, Nils");
}

TEST(PatientDataDialog, AFullDatabaseKeepsTheOldExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55066);
    // With 63998 empty records the one exam can still be filed, but its correction finds the
    // database full. The corrected exam needs room while the old one still stands, and that order
    // is what keeps the old exam when the filing fails.
    Datenbankfenster f("voll", 63998);
    Einfuegen(f.db, {Untersuchung("Voll, Vera", 1, "D")});
    f.Auswaehlen({0});
    Eingaben eingaben({{4111, "Leer, Lea"}});
    PatientenDatenDialog_klasse dialog(1, nullptr);
    testenv::Dialogs().Answer(kAnwenden);
    testenv::Dialogs().Answer(11);
    testenv::Dialogs().Answer(2);  // after the warning that the database is full
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(Gezeigt(DialogRequest::Kind::Warning).at(0).textId, 55066);
    const auto exams = f.Exams();
    ASSERT_EQ(exams.size(), 1u);
    EXPECT_EQ(exams[0].name, "Voll, Vera");
    // Its reserve records were not deleted here: the close removes none of them, and asks nothing.
}

TEST(PatientDataDialog, WithoutAMatchingSelectionTheDialogIsNotShown)
{
    Datenbankfenster f("ohne");
    Einfuegen(f.db, {Untersuchung("Ohne, Olga", 1, "D"), Untersuchung("Ohne, Olga", 2, "E")});
    f.Auswaehlen({0, 1});
    std::vector<unsigned> beeps;
    auto alt = platform::SetBeepHook([&](unsigned typ) { beeps.push_back(typ); });
    // Made for one exam while two are selected. No answer is queued, because DoModal() has to
    // return 3 with a single beep before anything is shown.
    PatientenDatenDialog_klasse dialog(1, nullptr);
    EXPECT_EQ(dialog.DoModal(), 3);
    platform::SetBeepHook(alt);
    EXPECT_EQ(beeps, std::vector<unsigned>{platform::kBeepExclamation});
}

TEST(PatientDataDialog, LinkModeLocksThePatientAndRefusesSeveralExams)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33000);
    Datenbankfenster f("link");
    Einfuegen(f.db, {Untersuchung("Link, Lars", 1, "D"), Untersuchung("Link, Lars", 2, "E")});
    Datum_klasse geboren;
    DatumSetzen(geboren, 9, 9, 1949);
    // Set after the exams were filed, so the filing itself runs without a linked patient.
    f.db.LinkmodusPatientSetzen("Link, Lars", geboren, "", 0, HandlerLink_class(), HandlerLink_class());

    PatientenDatenDialog_klasse zwei(2, nullptr);
    EXPECT_EQ(zwei.AenderungPruefen(&f.db, 2), 0);
    const auto info = Gezeigt(DialogRequest::Kind::Information);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].textId, 33000);

    f.Auswaehlen({0});
    PatientenDatenDialog_klasse eins(1, nullptr);
    EXPECT_EQ(eins.AenderungPruefen(&f.db, 1), 1);
    // Nothing is typed here: the dialog is applied with the values it shows, and the patient
    // fields are checked to be locked afterwards.
    testenv::Dialogs().Answer(kAnwenden);
    testenv::Dialogs().Answer(11);
    EXPECT_EQ(eins.DoModal(), 1);
    for (int id : {4111, 4115, 4113, 4114, 4116})
        EXPECT_FALSE(eins.Element(id)->isEnabled()) << id;
    EXPECT_TRUE(eins.Element(4117)->isEnabled());
    EXPECT_EQ(eins.FeldText(4114), "1949");
    // The exam is looked for by its packed birth date and not by its row, since the change may
    // have moved it.
    bool gefunden = false;
    for (const Daten& exam : f.Exams())
        if (exam.geburt == ((1949u << 16) | (9u << 8) | 9u))
            gefunden = true;
    EXPECT_TRUE(gefunden);
}
