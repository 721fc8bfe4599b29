// The life of a product database document: names, new, open (with the directory check), save
// under another name, close, write protection and changes from outside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/System.h"
#include "core/Timer.h"
#include "formats/WriteSteps.h"
#include "platform/Clock.h"
#include "platform/FileFaults.h"
#include "platform/ShareClaim.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/FileDialog.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// A database of `anzahl` exams saved as <ordner>/<titel>.phf/.phd, closed again.
std::string DatenbankAnlegen(const std::string& ordner, const std::string& titel, int anzahl)
{
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Neu(), 1);
    ExamTabelle exams;
    for (int k = 0; k < anzahl; ++k)
        exams.Dazu(Exam("Patient " + std::to_string(k % 3) + ", Anna", k));
    if (anzahl > 0)
        EXPECT_EQ(db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 1), anzahl);
    String_class pfad = ordner + "/" + titel + ".phf";
    EXPECT_EQ(db.Speichern(pfad, 0), 1);
    db.Schliessen();
    testenv::Dialogs().ClearShown();
    return ordner + "/" + titel;
}

void NonameAufraeumen()
{
    const std::string ordner = System_klasse::DokumenteVerzeichnis();
    for (const auto& e : fs::directory_iterator(ordner))
        fs::remove(e.path());
}

}  // namespace

TEST(Lifecycle, EitherFileOfThePairNamesTheDatabase)
{
    struct Fall {
        const char* pfad;
        int ergebnis;
        const char* danach;
    } faelle[] = {
        {"/db/EXAMS.PHD", 1, "/db/EXAMS.phf"}, {"/db/x.PhF", 1, "/db/x.PhF"},
        {"/db/x.txt", 0, "/db/x.txt"},         {"/db/x", 0, "/db/x"},
        {"/db.phd/x", 0, "/db.phd/x"},
    };
    VelmorinDatenbank_klasse db;
    for (const Fall& f : faelle) {
        String_class pfad = f.pfad;
        EXPECT_EQ(db.DateiNamePruefen(pfad), f.ergebnis) << f.pfad;
        EXPECT_EQ(pfad, f.danach) << f.pfad;
    }
}

TEST(Lifecycle, NewTakesTheFirstFreeNonameNumberByTheExamFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 4246);
    NonameAufraeumen();
    const std::string ordner = System_klasse::DokumenteVerzeichnis();
    std::ofstream(ordner + "NONAME1.phf") << "";
    std::ofstream(ordner + "NONAME2.phf") << "";
    std::ofstream(ordner + "NONAME4.phd") << "";
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Neu(), 1);
        EXPECT_EQ(db.Datenbankpfad, ordner + "NONAME3.phf");
        EXPECT_TRUE(Vorhanden(ordner + "NONAME3.phd"));
        EXPECT_EQ(db.NeueDatenbank, 1);
        EXPECT_EQ(db.Geoeffnet, 1);
        EXPECT_EQ(db.InZuletztBenutzt(), 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 625);
        // Closing a new database without exams drops its files without asking.
        db.Schliessen();
    }
    EXPECT_FALSE(Vorhanden(ordner + "NONAME3.phf"));
    EXPECT_FALSE(Vorhanden(ordner + "NONAME3.phd"));
    EXPECT_TRUE(Vorhanden(ordner + "NONAME1.phf"));

    // In read-only mode nothing is created.
    Laufmodi::Programm().NurLesen = 1;
    VelmorinDatenbank_klasse gesperrt;
    EXPECT_EQ(gesperrt.Neu(), 0);
    Laufmodi::Programm().NurLesen = 0;
    EXPECT_EQ(testenv::Dialogs().Shown().back().textId, 4246);
    NonameAufraeumen();
}

TEST(Lifecycle, OpeningNamesItsMessages)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55005);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55064);
    const std::string ordner = testenv::FreshDir("meldungen");
    const std::string lang(300, 'a');
    struct Fall {
        std::string pfad;
        int textId;
        std::string text;
    } faelle[] = {
        {ordner + "/notes.txt", 55005, "\n\nFile extension does not fit\n\n" + ordner + "/notes.txt"},
        {"/" + lang + ".phf", 55064,
         "\n\n/" + lang.substr(0, 79) + "\n" + lang.substr(79, 80) + "\n" + lang.substr(159, 80)},
    };
    for (const Fall& f : faelle) {
        testenv::Dialogs().ClearShown();
        VelmorinDatenbank_klasse db;
        EXPECT_FALSE(db.OnOpenDocument(f.pfad)) << f.pfad;
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << f.pfad;
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, f.textId) << f.pfad;
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(f.text), std::string::npos) << f.pfad;
    }
}

TEST(Lifecycle, DeviceFilesGoToTheExchangeFolderByTheirNameAlone)
{
    const std::string ordner = testenv::FreshDir("geraete");
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(austausch);
    std::ofstream(ordner + "/scan.dcm") << "first";
    std::ofstream(ordner + "/field.pdi") << "pdif";
    fs::permissions(ordner + "/field.pdi", fs::perms::owner_read, fs::perm_options::replace);

    VelmorinDatenbank_klasse db;
    EXPECT_FALSE(db.OnOpenDocument(ordner + "/scan.dcm"));
    EXPECT_EQ(DateiInhalt(austausch + "scan.dcm"), "first");
    // A second file of that name waits behind the first: nothing is replaced.
    std::ofstream(ordner + "/scan.dcm") << "second";
    EXPECT_FALSE(db.OnOpenDocument(ordner + "/scan.dcm"));
    EXPECT_EQ(DateiInhalt(austausch + "scan.dcm"), "first");
    // Lower-case extensions count; a read-only source gives a writable copy.
    EXPECT_FALSE(db.OnOpenDocument(ordner + "/field.pdi"));
    ASSERT_TRUE(Vorhanden(austausch + "field.pdi"));
    EXPECT_NE(fs::status(austausch + "field.pdi").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    // A name that would climb out of the folder is not handed over.
    EXPECT_FALSE(Document_class::GeraeteDateiUebergeben(ordner + "/.."));
    fs::remove(austausch + "scan.dcm");
    fs::remove(austausch + "field.pdi");
}

TEST(Lifecycle, OpeningChecksTheDirectoryAgainstTheExamFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string ordner = testenv::FreshDir("oeffnen");
    const std::string basis = DatenbankAnlegen(ordner, "exams", 5);
    const std::string vorher = DateiInhalt(basis + ".phd");

    enum class Schaden { Keiner, EintragMehr, RecordMehr, PhdFehlt, PhdFremd };
    struct Fall {
        Schaden schaden;
        bool neuAufgebaut;
        int eintraege;
        const char* gemeldet;  // the counts the user is told of a rebuilt directory, or none
    } faelle[] = {
        {Schaden::Keiner, false, 5, nullptr},
        {Schaden::EintragMehr, true, 5, "5 of the 6"},  // more entries than exam records: rebuilt
        {Schaden::RecordMehr, false, 5, nullptr},       // a reserve record: the normal state
        {Schaden::PhdFehlt, true, 5, nullptr},          // nothing was held: nothing to tell
        {Schaden::PhdFremd, true, 5, "0 of the 2"},
    };
    SetLanguageTexts({{55111, "Rebuilt: "}, {55115, "%1 of the %2 entries were readable. Kept as:"}});
    for (const Fall& f : faelle) {
        std::ofstream(basis + ".phd", std::ios::binary) << vorher;
        std::string phf = DateiInhalt(basis + ".phf");
        const std::string phfVorher = phf;
        switch (f.schaden) {
            case Schaden::Keiner:
                break;
            case Schaden::EintragMehr:
                std::ofstream(basis + ".phd", std::ios::binary) << vorher << vorher.substr(57, 57);
                break;
            case Schaden::RecordMehr:
                std::ofstream(basis + ".phf", std::ios::binary) << phf << phf.substr(0, 1280);
                break;
            case Schaden::PhdFehlt:
                fs::remove(basis + ".phd");
                break;
            case Schaden::PhdFremd:
                std::ofstream(basis + ".phd", std::ios::binary) << std::string(57 * 3, 'x');
                break;
        }
        testenv::Dialogs().ClearShown();
        VelmorinDatenbank_klasse db;
        ASSERT_TRUE(db.OnOpenDocument(basis + ".PHD")) << static_cast<int>(f.schaden);
        const auto& gezeigt = testenv::Dialogs().Shown();
        if (f.gemeldet) {
            // The old directory stays beside the rebuilt one, and the warning names it.
            ASSERT_EQ(gezeigt.size(), 1u);
            EXPECT_EQ(gezeigt[0].textId, 55111);
            EXPECT_NE(gezeigt[0].text.find(f.gemeldet), std::string::npos) << gezeigt[0].text;
            EXPECT_NE(gezeigt[0].text.find(basis + ".phd.bak"), std::string::npos) << gezeigt[0].text;
            EXPECT_TRUE(Vorhanden(basis + ".phd.bak"));
            fs::remove(basis + ".phd.bak");
        } else {
            EXPECT_TRUE(gezeigt.empty()) << static_cast<int>(f.schaden);
        }
        EXPECT_EQ(db.EintragAnzahl(), f.eintraege) << static_cast<int>(f.schaden);
        EXPECT_EQ(db.Datenbankpfad, basis + ".phf");
        EXPECT_EQ(db.NeueDatenbank, 0);
        EXPECT_EQ(DateiInhalt(basis + ".phd") != vorher, f.neuAufgebaut) << static_cast<int>(f.schaden);
        db.Schliessen();
        std::ofstream(basis + ".phf", std::ios::binary) << phfVorher;
    }
    testenv::Dialogs().ClearShown();

    // A missing exam file: the open-failure warning names the base path; nothing is written.
    fs::rename(basis + ".phf", basis + ".keep");
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(basis + ".phd"), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(
        testenv::Dialogs().Shown()[0].text.find("The database \n\n" + basis + "\n\ncould not be opened."),
        std::string::npos);
    EXPECT_FALSE(Vorhanden(basis + ".phf"));
}

TEST(Lifecycle, SavingUnderAnotherName)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    NonameAufraeumen();
    const std::string ordner = testenv::FreshDir("speichern");
    const std::string dokumente = System_klasse::DokumenteVerzeichnis();
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    ExamTabelle exams;
    exams.Dazu(Exam("Meier, Eva", 1));
    ASSERT_EQ(db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    testenv::Dialogs().ClearShown();

    // A title of a generated name is refused in any letter case.
    String_class pfad = ordner + "/noName7.phf";
    EXPECT_EQ(db.Speichern(pfad, 0), 0);
    EXPECT_TRUE(pfad.empty());
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text.rfind("NONAME...  ", 0), 0u);
    EXPECT_TRUE(Vorhanden(dokumente + "NONAME1.phf"));

    // A name that is taken, with fail-if-exists: nothing changes, the old pair is open again.
    std::ofstream(ordner + "/taken.phf") << "keep";
    pfad = ordner + "/taken.phf";
    EXPECT_EQ(db.Speichern(pfad, 1), 0);
    EXPECT_EQ(DateiInhalt(ordner + "/taken.phf"), "keep");
    EXPECT_FALSE(Vorhanden(ordner + "/taken.phd"));
    EXPECT_EQ(db.Datenbankpfad, dokumente + "NONAME1.phf");
    EXPECT_EQ(db.EintragAnzahl(), 1);

    // The new pair opens, then the generated pair goes.
    pfad = ordner + "/Clinic.PHD";
    ASSERT_EQ(db.Speichern(pfad, 0), 1);
    EXPECT_EQ(db.Datenbankpfad, ordner + "/Clinic.phf");
    EXPECT_EQ(db.PathName(), ordner + "/Clinic.phf");
    EXPECT_EQ(db.InZuletztBenutzt(), 1);
    EXPECT_EQ(db.NeueDatenbank, 0);
    EXPECT_EQ(db.EintragAnzahl(), 1);
    EXPECT_FALSE(Vorhanden(dokumente + "NONAME1.phf"));
    EXPECT_FALSE(Vorhanden(dokumente + "NONAME1.phd"));
    // Beside the pair only the writer claim of the open database.
    for (const auto& e : fs::directory_iterator(ordner))
        EXPECT_TRUE(e.path().extension() == ".phf" || e.path().extension() == ".phd" ||
                    e.path() == fs::path(ordner + "/Clinic.phd.writer"))
            << e.path();

    // Saving to its own name copies nothing.
    const auto zeit = fs::last_write_time(ordner + "/Clinic.phf");
    pfad = ordner + "/CLINIC.phf";
    EXPECT_EQ(db.Speichern(pfad, 0), 1);
    EXPECT_EQ(fs::last_write_time(ordner + "/Clinic.phf"), zeit);
    EXPECT_EQ(db.EintragAnzahl(), 1);
    db.Schliessen();
}

TEST(Lifecycle, ClosingANewDatabaseWithExamsAsksForANameUntilGivenUp)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    NonameAufraeumen();
    const std::string dokumente = System_klasse::DokumenteVerzeichnis();
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    ExamTabelle exams;
    exams.Dazu(Exam("Meier, Eva", 1));
    ASSERT_EQ(db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    // The file dialog is cancelled once, then saving is given up.
    testenv::Dialogs().Answer(2);
    testenv::Dialogs().Answer(12);
    EXPECT_EQ(db.Schliessen(), 1);
    EXPECT_EQ(db.Geoeffnet, 0);
    EXPECT_FALSE(Vorhanden(dokumente + "NONAME1.phf"));
    EXPECT_FALSE(Vorhanden(dokumente + "NONAME1.phd"));
}

// The question before a new database that holds exams is given up says what it holds and that
// giving it up deletes those exams for good; after a cancelled name it does not say that the save
// failed, after a failed save it does. Its default (Enter, and Esc too) saves again.
TEST(Lifecycle, TheQuestionBeforeANewDatabaseWithExamsIsGivenUpTellsWhatGoesAndSavesAgainByDefault)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Texte {
        Texte()
        {
            EXPECT_TRUE(LoadLanguageTextFile(std::string(VELMORIN_TEST_SOURCE) +
                                             "/../../resources/lang/V_ENGLIS/texts.txt"));
        }
        ~Texte() { SetLanguageTexts({}); }
    } texte;
    NonameAufraeumen();
    const std::string ordner = testenv::FreshDir("neu-fragen");
    const std::string noname = System_klasse::DokumenteVerzeichnis() + "NONAME1.phf";
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    ExamTabelle exams;
    exams.Dazu(Exam("Meier, Eva", 1));
    exams.Dazu(Exam("Roth, Ida", 2));
    ASSERT_EQ(db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 2);
    testenv::Dialogs().ClearShown();
    // The name cancelled; Esc. A name in a folder that is not there (the save fails); Enter. A
    // name that saves.
    testenv::Dialogs().Answer(FileDialog_class::kCancel);
    testenv::Dialogs().Answer(kDialogCancel);
    testenv::Dialogs().AnswerText(FileDialog_class::kOk, ordner + "/missing/clinic.phf");
    testenv::Dialogs().Answer(MessageDialogBase::kButton1);
    testenv::Dialogs().AnswerText(FileDialog_class::kOk, ordner + "/clinic.phf");
    EXPECT_EQ(db.Schliessen(), 1);

    std::vector<DialogRequest> fragen;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.text.find("give it up?") != std::string::npos)
            fragen.push_back(r);
    ASSERT_EQ(fragen.size(), 2u);
    const struct {
        const char* sagt;
        const char* sagtNicht;
        const char* knopf;
    } erwartet[] = {
        {"has no name of your own yet", "could not be saved", "Choose a name"},
        {"could not be saved", "has no name of your own yet", "Save again"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const DialogRequest& frage = fragen[i];
        SCOPED_TRACE(frage.text);
        EXPECT_NE(frage.text.find(noname), std::string::npos);
        EXPECT_NE(frage.text.find("Exams in it: 2."), std::string::npos);
        EXPECT_NE(frage.text.find("deleted for good"), std::string::npos);
        EXPECT_NE(frage.text.find(erwartet[i].sagt), std::string::npos);
        EXPECT_EQ(frage.text.find(erwartet[i].sagtNicht), std::string::npos);
        ASSERT_EQ(frage.buttons.size(), 2u);
        EXPECT_EQ(frage.buttons[0], erwartet[i].knopf);
        EXPECT_EQ(frage.buttons[1], "Delete the database");
        EXPECT_EQ(frage.defaultButton, 1);
    }
    EXPECT_FALSE(Vorhanden(noname));
    VelmorinDatenbank_klasse gespeichert;
    ASSERT_EQ(gespeichert.Oeffnen(ordner + "/clinic.phf"), 1);
    EXPECT_EQ(gespeichert.EintragAnzahl(), 2);
    gespeichert.Schliessen();
}

// Where nobody can answer that question (the session ends), a new database that holds exams is
// kept without asking under a free name of its own in the data folder, never over a file there;
// the next start tells where, once. One without exams goes, as ever.
TEST(Lifecycle, ANewDatabaseWithExamsClosedAtTheEndOfTheSessionIsKeptAndToldOnceAtTheNextStart)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    NonameAufraeumen();
    SetLanguageTexts({{32810, "Kept in\n\n%1\n\nOpen it."}, {32811, "New database"}});
    platform::SetFixedLocalTime({2026, 3, 2, 8, 15, 0, 0});
    const std::string dokumente = System_klasse::DokumenteVerzeichnis();
    // Another file has the name the first would get.
    std::ofstream(dokumente + "New database 2026-03-02 08-15.phd") << "not ours";
    struct Ende {
        Ende() { ModalDialogsSperren(true); }
        ~Ende()
        {
            ModalDialogsSperren(false);
            SetLanguageTexts({});
        }
    } ende;
    for (const int anzahl : {2, 0}) {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Neu(), 1);
        ExamTabelle exams;
        for (int k = 0; k < anzahl; ++k)
            exams.Dazu(Exam("Meier, Eva", k));
        if (anzahl > 0) {
            ASSERT_EQ(db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), anzahl);
        }
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(db.Schliessen(), 1);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty()) << testenv::Dialogs().Shown()[0].text;
    }
    ModalDialogsSperren(false);
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(dokumente))
        namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    const std::string behalten = dokumente + "New database 2026-03-02 08-15 (2).phf";
    EXPECT_EQ(namen, (std::vector<std::string>{
                         "New database 2026-03-02 08-15 (2).phd", "New database 2026-03-02 08-15 (2).phf",
                         "New database 2026-03-02 08-15.phd", "TorvaleKeptDatabases.dat"}));
    EXPECT_EQ(DateiInhalt(dokumente + "New database 2026-03-02 08-15.phd"), "not ours");
    VelmorinDatenbank_klasse gespeichert;
    ASSERT_EQ(gespeichert.Oeffnen(behalten), 1);
    EXPECT_EQ(gespeichert.EintragAnzahl(), 2);
    EXPECT_EQ(gespeichert.NeueDatenbank, 0);
    gespeichert.Schliessen();

    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    for (int start = 0; start < 2; ++start) {
        testenv::Dialogs().ClearShown();
        VelmorinDatenbank_klasse::BehalteneNeueMelden();
        const std::vector<DialogRequest>& gezeigt = testenv::Dialogs().Shown();
        if (start == 0) {
            ASSERT_EQ(gezeigt.size(), 1u);
            EXPECT_EQ(gezeigt[0].text, "Kept in\n\n" + behalten + "\n\nOpen it.");
        } else {
            EXPECT_TRUE(gezeigt.empty()) << "told again";
        }
    }
    MessageDialog_class::CloseStanding();
    NonameAufraeumen();
}

TEST(Lifecycle, ADatabaseHeldForWritingOpensWriteProtectedAndWatchesForChanges)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32003);
    const std::string ordner = testenv::FreshDir("geschuetzt");
    const std::string basis = DatenbankAnlegen(ordner, "shared", 3);

    VelmorinDatenbank_klasse schreiber;
    ASSERT_EQ(schreiber.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(schreiber.IstSchreibgeschuetzt(), 0);

    Host host;
    VelmorinDatenbank_klasse leser;
    leser.TestlisteSetzen(&host);
    ASSERT_EQ(leser.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(leser.Schreibgeschuetzt, 1);
    leser.Initialisieren();
    ASSERT_NE(leser.LeerlaufTimer(), nullptr);
    EXPECT_EQ(leser.LeerlaufTimer()->Interval(), Datenbank_klasse::kLeerlaufMs);
    EXPECT_EQ(host.datenbank, &leser);

    // The writable one never looks for outside changes; a protected one refuses changes.
    EXPECT_EQ(schreiber.AenderungVonAussenPruefen(), 0);
    ExamTabelle exams;
    exams.Dazu(Exam("Neu, Nina", 9));
    EXPECT_EQ(leser.RohdatenEinfuegen(&exams.tabelle, 1, 0, 0), 0);

    // Nothing changed: the idle check finds nothing.
    leser.Leerlauf(leser.LeerlaufTimer());
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // The writer adds an exam: while another window is in front the list follows quietly; where
    // the user works with the list (or the link selects) the change is told and the list comes
    // to the front.
    ASSERT_EQ(schreiber.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    host.aktiv = 0;
    const int vorne = host.nachVorne;
    leser.Leerlauf(leser.LeerlaufTimer());
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(leser.Status.Eintraege, 4);
    EXPECT_EQ(host.nachVorne, vorne);
    ExamTabelle weitere;
    weitere.Dazu(Exam("Neu, Nora", 10));
    ASSERT_EQ(schreiber.RohdatenEinfuegen(&weitere.tabelle, 0, 0, 0), 1);
    leser.LinkAuswahlLaeuft = 1;
    leser.Leerlauf(leser.LeerlaufTimer());
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32003);
    EXPECT_EQ(leser.Status.Eintraege, 5);
    EXPECT_GT(host.nachVorne, vorne);
    EXPECT_EQ(leser.LeerlaufTimer()->Active(), 1);
    // Taken in: the next check is quiet again.
    leser.Leerlauf(leser.LeerlaufTimer());
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
    leser.Schliessen();
    schreiber.Schliessen();
}

// Two computers on one share: the writer claim beside the directory decides, which a lock of
// another computer's mount never could. The other computer is a claim of another computer's name.
TEST(Lifecycle, ADatabaseAnotherComputerWritesOpensReadOnlyUntilItsClaimIsFree)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string ordner = testenv::FreshDir("anderswo");
    const std::string basis = DatenbankAnlegen(ordner, "clinic", 3);
    const std::string anspruch = basis + ".phd.writer";
    const auto bytes = [](const std::string& pfad) {
        std::ifstream in(pfad, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    platform::ShareClaim anderer("EXAMROOM");
    ASSERT_EQ(anderer.Take(anspruch, "Torvale"), platform::ShareClaim::Result::Taken);
    const std::string phfVorher = bytes(basis + ".phf");
    const std::string phdVorher = bytes(basis + ".phd");
    {
        VelmorinDatenbank_klasse leser;
        ASSERT_EQ(leser.Oeffnen(basis + ".phf"), 1);
        EXPECT_EQ(leser.Schreibgeschuetzt, 1);
        EXPECT_EQ(leser.PhfDatei.NurLesen(), 1);
        EXPECT_EQ(leser.IstSchreibgeschuetzt(), 1);
        EXPECT_EQ(leser.FremderSchreiber(), "EXAMROOM");
        EXPECT_EQ(leser.PhdDatei.EintragAnzahl(), 3);
        ExamTabelle exams;
        exams.Dazu(Exam("Neu, Nina", 9));
        EXPECT_EQ(leser.RohdatenEinfuegen(&exams.tabelle, 1, 0, 0), 0);
        // Still the other's claim: nothing to open anew.
        EXPECT_FALSE(leser.SchreiberPruefen());
        leser.Schliessen();
    }
    EXPECT_EQ(bytes(basis + ".phf"), phfVorher);
    EXPECT_EQ(bytes(basis + ".phd"), phdVorher);
    EXPECT_TRUE(anderer.Held()) << "the reader took or removed the writer's claim";

    // Given up while the database is open here: the next check opens it for writing.
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    ASSERT_EQ(db.IstSchreibgeschuetzt(), 1);
    anderer.Release();
    EXPECT_TRUE(db.SchreiberPruefen());
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
    EXPECT_EQ(db.Schreibgeschuetzt, 0);
    EXPECT_EQ(db.FremderSchreiber(), "");
    ExamTabelle exams;
    exams.Dazu(Exam("Neu, Nina", 9));
    EXPECT_EQ(db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    EXPECT_EQ(db.PhdDatei.EintragAnzahl(), 4);
    // Held by this program now: another computer opens it read-only.
    EXPECT_EQ(anderer.Take(anspruch, "Torvale"), platform::ShareClaim::Result::Held);
    db.Schliessen();
    EXPECT_FALSE(fs::exists(anspruch)) << "the claim outlived the close";
}

TEST(Lifecycle, ADeadComputersWriterClaimGivesWay)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string ordner = testenv::FreshDir("tot");
    const std::string basis = DatenbankAnlegen(ordner, "clinic", 2);
    const std::string anspruch = basis + ".phd.writer";
    std::ofstream(anspruch, std::ios::binary) << "EXAMROOM\nTorvale\n4711\nabcdef\n";
    // Written last longer ago than the limit, in the share's time.
    fs::last_write_time(anspruch, fs::last_write_time(anspruch) -
                                      std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 30));
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
    platform::ShareClaim::Holder halter;
    ASSERT_TRUE(platform::ShareClaim::LiveHolder(anspruch, halter, "EXAMROOM"));
    EXPECT_EQ(halter.pid, static_cast<long>(::getpid()));
    db.Schliessen();
}

TEST(Lifecycle, AChangeOfExactlyOneHourIsNoChange)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string ordner = testenv::FreshDir("stunde");
    const std::string basis = DatenbankAnlegen(ordner, "hour", 1);
    // A stamp in the morning, so that one hour later is the same day.
    const std::time_t jetzt = std::time(nullptr);
    std::tm lokal{};
    localtime_r(&jetzt, &lokal);
    fs::last_write_time(basis + ".phd", fs::last_write_time(basis + ".phd") -
                                            std::chrono::hours(lokal.tm_hour) + std::chrono::hours(9));
    VelmorinDatenbank_klasse schreiber;
    ASSERT_EQ(schreiber.Oeffnen(basis + ".phf"), 1);
    Host host;
    VelmorinDatenbank_klasse leser;
    leser.TestlisteSetzen(&host);
    ASSERT_EQ(leser.Oeffnen(basis + ".phf"), 1);
    leser.Initialisieren();
    fs::last_write_time(basis + ".phd", fs::last_write_time(basis + ".phd") + std::chrono::hours(1));
    EXPECT_EQ(leser.AenderungVonAussenPruefen(), 0);
    leser.Schliessen();
    schreiber.Schliessen();
}

TEST(Lifecycle, TheFilterListHoldsTenAndReportsTheEleventh)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    SetLanguageTexts({{130, "x\nx\nx\nProduct databases\n.phf"}});
    VelmorinDatenbank_klasse db;
    for (int i = 0; i < 11; ++i)
        db.DatenbankFilterText(130);
    EXPECT_EQ(db.FilterAnzahl(), 10);
    EXPECT_EQ(db.FilterMuster(9), "*.phf");
    EXPECT_EQ(db.FilterTexte(0), "Product databases");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::SeriousError);
    db.DatenbankFilterText(0);
    EXPECT_EQ(db.FilterAnzahl(), 0);
    EXPECT_TRUE(db.FilterMuster(9).empty());
}

TEST(Lifecycle, OnlyTheDocumentsOwnFrameMayCloseIt)
{
    VelmorinDatenbank_klasse db;
    QWidget eigener;
    QWidget fremder;
    db.Rahmen = &eigener;
    EXPECT_TRUE(db.CanCloseFrame(&eigener, true));
    EXPECT_FALSE(db.CanCloseFrame(&fremder, true));
    EXPECT_FALSE(db.CanCloseFrame(&eigener, false));
    EXPECT_FALSE(db.CanCloseFrame(nullptr, true));
    db.SchliessenErlaubt = 1;
    EXPECT_TRUE(db.CanCloseFrame(nullptr, false));
    // Every database is in the list of open ones while it lives.
    EXPECT_NE(std::find(Datenbank_klasse::OffeneDatenbanken().begin(),
                        Datenbank_klasse::OffeneDatenbanken().end(), &db),
              Datenbank_klasse::OffeneDatenbanken().end());
}

// What only informs stands without a modal run, from the idle check's timer as from an open on the
// way of the exams: the database changed by another program, a directory rebuilt, a database
// opened write-protected. Nothing waits for it (the import pauses only for a modal run).
TEST(Lifecycle, NoticesThatOnlyInformStandAndHoldUpNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    SetLanguageTexts({{32003, "The database has been changed by another program."},
                      {55111, "Rebuilt: "},
                      {55115, "%1 of the %2 entries were readable. Kept as:"}});
    const std::string ordner = testenv::FreshDir("informieren");
    const std::string basis = DatenbankAnlegen(ordner, "shared", 3);

    // Changed by another program, found by the idle check twice: one notice, told once (not counted
    // up for every exam that program files).
    VelmorinDatenbank_klasse schreiber;
    ASSERT_EQ(schreiber.Oeffnen(basis + ".phf"), 1);
    Host host;
    VelmorinDatenbank_klasse leser;
    leser.TestlisteSetzen(&host);
    ASSERT_EQ(leser.Oeffnen(basis + ".phf"), 1);
    leser.Initialisieren();
    leser.LinkAuswahlLaeuft = 1;
    for (int n = 0; n < 2; ++n) {
        ExamTabelle exams;
        exams.Dazu(Exam("Neu, Nina", 9 + n));
        ASSERT_EQ(schreiber.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
        fs::last_write_time(basis + ".phd",
                            fs::last_write_time(basis + ".phd") + std::chrono::seconds(3 * (n + 1)));
        leser.Leerlauf(leser.LeerlaufTimer());
    }
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("The database has been changed"), 1);
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 1);
    leser.Schliessen();
    schreiber.Schliessen();

    // An open that rebuilds the directory tells so in a notice that stands.
    MessageDialog_class::CloseStanding();
    const std::string phd = DateiInhalt(basis + ".phd");
    std::ofstream(basis + ".phd", std::ios::binary) << phd << phd.substr(57, 57);
    {
        VelmorinDatenbank_klasse db;
        ASSERT_TRUE(db.OnOpenDocument(basis + ".phf"));
        EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Rebuilt: "), 1);
    }
    MessageDialog_class::CloseStanding();
}

// A pair that comes back from its share (its descriptors went with the client) is opened again;
// one that holds fewer exams than the program had filed into it (a mount's write cache lost with
// its client: the server kept an older pair) is told with the counts, one that holds them all is
// taken up without a word.
TEST(Lifecycle, APairThatComesBackFromItsShareWithFewerExamsIsTold)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55291);
    struct Fall {
        const char* name;
        bool aelter;  // the server holds the pair from before the last two exams
    };
    for (const Fall& fall :
         {Fall{"the server kept an older pair", true}, Fall{"the pair came back whole", false}}) {
        SCOPED_TRACE(fall.name);
        const std::string ordner = testenv::FreshDir("share-back");
        const std::string basis = ordner + "/db";
        const std::string alt = ordner + "/alt";
        PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}});
        for (const char* endung : {".phf", ".phd"})
            fs::copy_file(basis + endung, alt + endung);
        Host host;
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        ExamTabelle neue;
        neue.Dazu(Exam("Chen, C", 2));
        neue.Dazu(Exam("Dorn, D", 3));
        ASSERT_EQ(db.RohdatenEinfuegen(&neue.tabelle, 0, 0, 1), 2);
        ASSERT_EQ(db.PhdDatei.EintragAnzahl(), 4);
        testenv::Dialogs().ClearShown();

        // The client goes: the descriptors answer no more, and the server's pair is there again.
        if (fall.aelter)
            for (const char* endung : {".phf", ".phd"})
                fs::rename(alt + endung, basis + endung);
        ::close(db.PhfDatei.Datei()->Descriptor());
        ::close(db.PhdDatei.Datei()->Descriptor());
        EXPECT_TRUE(db.DateienWiederAnbinden());
        EXPECT_EQ(db.PhdDatei.EintragAnzahl(), fall.aelter ? 2 : 4);
        std::vector<DialogRequest> gesagt;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            if (r.textId == 55291)
                gesagt.push_back(r);
        ASSERT_EQ(gesagt.size(), fall.aelter ? 1u : 0u);
        if (fall.aelter) {
            EXPECT_NE(gesagt[0].text.find("4 -> 2"), std::string::npos) << gesagt[0].text;
            EXPECT_NE(gesagt[0].text.find(basis), std::string::npos) << gesagt[0].text;
        }
        db.Schliessen();
        MessageDialog_class::CloseStanding();
    }
}

namespace {

// The step at which the files of the pair are put anew at their names (a share mounted again
// while the batch runs): copied as they stand and renamed over the names.
std::string g_ersetzenBasis;
void PaarNeuHinstellen(const std::string& basis)
{
    for (const char* endung : {".phf", ".phd"}) {
        fs::copy_file(basis + endung, basis + endung + ".neu");
        fs::rename(basis + endung + ".neu", basis + endung);
    }
}
void BeimEntfernen(const char* schritt)
{
    if (std::string(schritt) == "journal-entfernen" && !g_ersetzenBasis.empty()) {
        PaarNeuHinstellen(g_ersetzenBasis);
        g_ersetzenBasis.clear();
    }
}

}  // namespace

// A read that fails (a share away, an I/O error) is no evidence of damage, and the only directory
// of a pair goes only once a whole copy of it stands beside it: the open or the repair changes
// nothing then and says why; once the files read again, the open goes on as ever.
TEST(Lifecycle, AReadThatFailsIsNoDamageAndTheOnlyDirectoryStays)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const testenv::EnglishTexts texte({{55111, "Rebuilt: "},
                                       {55112, "Rebuilt for reading: "},
                                       {55400, "The database %1 cannot be read now: %2 %3"},
                                       {55403, "its files could not be opened."},
                                       {55455, "The directory of the database %1 is not rebuilt. %2"}});
    enum class Weg { Oeffnen, Reparieren };
    struct Fall {
        const char* name;
        bool beschaedigt;   // the directory holds an entry more than exam records
        const char* regel;  // the rule, "{}" the folder
        Weg weg;
        bool geoeffnet;  // opened all the same (write-protected, rebuilt in a scratch folder)
        const char* gesagt;
    } faelle[] = {
        {"the directory's header cannot be read", false, "read EIO {}/db.phd", Weg::Oeffnen, false,
         "cannot be read now"},
        {"the exam file of a damaged directory cannot be read", true, "read EIO {}/db.phf", Weg::Oeffnen,
         false, "cannot be read now"},
        {"the directory cannot be read at a repair", false, "read EIO {}/db.phd", Weg::Reparieren, false,
         "cannot be read now"},
        {"no copy of a damaged directory can be kept", true, "create EIO {}/db.phd.bak", Weg::Oeffnen, true,
         "Rebuilt for reading"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string ordner = testenv::FreshDir("unlesbar");
        const std::string basis = ordner + "/db";
        PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}});
        if (f.beschaedigt) {
            const std::string phd = DateiInhalt(basis + ".phd");
            std::ofstream(basis + ".phd", std::ios::binary) << phd << phd.substr(57, 57);
        }
        const std::string vorher = DateiInhalt(basis + ".phd");
        std::string regel = f.regel;
        regel.replace(regel.find("{}"), 2, fs::canonical(ordner).string());
        testenv::Dialogs().ClearShown();
        {
            VelmorinDatenbank_klasse db;
            if (f.weg == Weg::Reparieren) {
                ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
                ASSERT_TRUE(platform::SetFileFaults(regel));
                EXPECT_EQ(db.Reparieren(0), -1);
            } else {
                ASSERT_TRUE(platform::SetFileFaults(regel));
                EXPECT_EQ(db.Oeffnen(basis + ".phf"), f.geoeffnet ? 1 : 0);
                EXPECT_EQ(db.IstSchreibgeschuetzt() != 0, f.geoeffnet);
            }
            platform::ClearFileFaults();
        }
        EXPECT_EQ(DateiInhalt(basis + ".phd"), vorher);
        EXPECT_FALSE(Vorhanden(basis + ".phd.bak"));
        std::string gezeigt;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            gezeigt += r.text + "\n";
        EXPECT_NE(gezeigt.find(f.gesagt), std::string::npos) << gezeigt;
        MessageDialog_class::CloseStanding();

        // Readable again: opened, a damaged directory rebuilt with its copy beside.
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
        EXPECT_EQ(db.EintragAnzahl(), 2);
        EXPECT_EQ(Vorhanden(basis + ".phd.bak"), f.beschaedigt);
        db.Schliessen();
        MessageDialog_class::CloseStanding();
    }
}

// Every write of a batch goes to the files the database's names lead to now. Files put anew at
// the names (a share unmounted lazily keeps serving the old descriptors while it is mounted again)
// take no batch through the old descriptors: the batch waits until the files are opened again by
// their names; files put anew while a batch runs make it count as not filed (its journal undoes
// it there), and it is filed once after.
TEST(Lifecycle, FilesPutAnewAtTheirNamesAreOpenedAgainBeforeABatch)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    for (const bool waehrend : {false, true}) {
        SCOPED_TRACE(waehrend ? "while the batch runs" : "before the batch");
        const std::string ordner = testenv::FreshDir("neu-hingestellt");
        const std::string basis = ordner + "/db";
        PaarMitExams(basis, {{"Adam, A", 0}});
        Host host;
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        // The old files stay reachable under names of their own.
        for (const char* endung : {".phf", ".phd"})
            fs::create_hard_link(basis + endung, ordner + "/alt" + endung);
        const std::string altPhf = DateiInhalt(ordner + "/alt.phf");
        const std::string altPhd = DateiInhalt(ordner + "/alt.phd");
        ExamTabelle neue;
        neue.Dazu(Exam("Berg, B", 1));
        if (waehrend) {
            g_ersetzenBasis = basis;
            formats::SchreibSchrittHakenSetzen(&BeimEntfernen);
            db.RohdatenEinfuegen(&neue.tabelle, 1, 0, 1);
            formats::SchreibSchrittHakenSetzen(nullptr);
            EXPECT_TRUE(g_ersetzenBasis.empty());
            // Not kept: the table holds no exam the database took.
            EXPECT_EQ(neue.tabelle.GetCount(), 0);
        } else {
            PaarNeuHinstellen(basis);
            EXPECT_EQ(db.RohdatenEinfuegen(&neue.tabelle, 1, 0, 1), 0);
            EXPECT_EQ(DateiInhalt(ordner + "/alt.phf"), altPhf);
            EXPECT_EQ(DateiInhalt(ordner + "/alt.phd"), altPhd);
        }
        // The exams wait meanwhile.
        EXPECT_TRUE(db.IstSchreibgeschuetzt());
        EXPECT_TRUE(db.DateienWiederAnbinden());
        EXPECT_TRUE(db.DateienAmPfad());
        ExamTabelle nochmal;
        nochmal.Dazu(Exam("Berg, B", 1));
        EXPECT_EQ(db.RohdatenEinfuegen(&nochmal.tabelle, 1, 0, 1), 1);
        EXPECT_EQ(Namen(db), (std::vector<std::string>{"Adam, A", "Berg, B"}));
        db.Schliessen();
        VelmorinDatenbank_klasse frisch;
        ASSERT_EQ(frisch.Oeffnen(basis + ".phf"), 1);
        EXPECT_EQ(Namen(frisch), (std::vector<std::string>{"Adam, A", "Berg, B"}));
        frisch.Schliessen();
        MessageDialog_class::CloseStanding();
    }
}
