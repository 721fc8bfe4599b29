// The GDT link where two patients or two clients meet, through the real main window (offscreen):
// a database the link let go of reports nothing under the next patient, a refused request leaves
// the link with no patient, a patient asked for again gets his open window back, and a client id
// is a name, never a pattern, when result files are named and old ones cleared away.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/GdtLink.h"
#include "app/InterfaceManager.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Table.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "shell/MainFrame.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ImportFiles.h"
#include "tests/app/LinkFixture.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using austauschtest::GdtZeile;

namespace {

// The request is one GdtZeile per field, number, name, first name and birth date, after the 8000
// line. The birth date is eight digits, day, month, year: "15031945" is the same day that
// importtest::DatumSetzen(..., 15, 3, 1945) puts into an exam, and the two must agree for an exam
// to count as this patient's.
std::string Anfrage(const std::string& nummer, const std::string& name, const std::string& vorname,
                    const std::string& geburt)
{
    return GdtZeile("8000", "6302") + GdtZeile("3000", nummer) + GdtZeile("3101", name) +
           GdtZeile("3102", vorname) + GdtZeile("3103", geburt);
}

// An existing file is replaced, so a test can put the next request under the same name. The
// temporary stream is closed at the end of the statement, so the bytes are in the file before the
// program is told to look.
void Schreiben(const std::string& pfad, const std::string& bytes)
{
    std::ofstream(pfad, std::ios::binary) << bytes;
}

// Read in binary, so line ends come back as written. A file that does not exist gives an empty
// string, and the searches in it then fail with that empty text shown.
std::string Lesen(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every file of the folder, by name.
std::vector<std::string> Dateien(const std::string& ordner)
{
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner))
        namen.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order; sorted, the list can be compared as a whole with an
    // expected one.
    std::sort(namen.begin(), namen.end());
    return namen;
}

// Sets the last write time back by whole days of 24 hours: 3 gives a file written 72 hours ago,
// although the test has just made it.
void Altern(const std::string& pfad, int tage)
{
    fs::last_write_time(pfad, fs::file_time_type::clock::now() - std::chrono::hours(24 * tage));
}

struct LinkSafety : LinkFixture {
    LinkSafety() : LinkFixture("safety") {}
    // Hands the program an outside event as the practice program would, then lets Qt work off what
    // the event queued, so the test sees the finished state. For "GDT_OpenPatient" the request
    // file must already lie in the GDT folder.
    void Ereignis(const char* name)
    {
        ApplicationEvent e;
        e.Ereignisname = name;
        e.Text = "Praxis";
        Skripte().ExternesEreignis(&e);
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(LinkSafety, ADatabaseLetGoByTheNextPatientsRequestReportsNothingUnderHisName)
{
    // Antworten is static and outlives the test, so the old function is kept here and put back at
    // the end; the one set meanwhile swallows the answers.
    const auto vorher = GDT_InterfaceManager_klasse::Antworten;
    GDT_InterfaceManager_klasse::Antworten = [](const std::string&, const std::string&) {};
    const std::string linie = "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten;
    Laufmodi::Programm().Kommandozeile = linie;
    // The request has to be there before LinkEinrichten, which reads it. Its name is "VELM" and
    // the client, "VELMMEDI.GDT"; the result files turn the two round, "MEDIVELM.001".
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("123", "Huber", "Anna", "15031945"));
    ASSERT_EQ(Skripte().LinkEinrichten(linie), 1);
    VelmorinDatenbank_klasse* alte = Manager()->PatientenDatenbank();
    ASSERT_TRUE(alte);

    // The practice program opens the next patient without closing the first.
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("124", "Berger", "Otto", "01021950"));
    Ereignis("GDT_OpenPatient");
    ASSERT_TRUE(Manager()->PatientenDatenbank());
    ASSERT_NE(Manager()->PatientenDatenbank(), alte);
    // Only pointers are compared here: alte may be used further down only if it is still among the
    // open databases, as the link letting go of it must not close it.
    bool offen = false;
    for (Datenbank_klasse* d : Datenbank_klasse::OffeneDatenbanken())
        offen = offen || d == alte;
    ASSERT_TRUE(offen);

    // An exam of the first patient pasted into his database, still open: no result file, and
    // none that names the second patient.
    GFRohdaten_klasse exam;
    importtest::ExamFuellen(exam, 1, "Huber, Anna");
    importtest::DatumSetzen(exam.PatientDaten()->birthDate, 15, 3, 1945);
    // The format has to be set before the next line copies the exam's bytes into the block; set
    // later, it would be missing from what is pasted.
    exam.FormatSetzen(1);
    GFRohBlock block = *reinterpret_cast<const GFRohBlock*>(exam.Kopf());
    Table_class tabelle;
    void* wert = block.data();
    tabelle.Add(1, wert);
    // The exam goes straight into alte, past the exchange folder and ImportRoutine, so this tries
    // what the database itself still does for the link when it receives data.
    alte->RohdatenEinfuegen(&tabelle, 1, 1, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(importtest::Patienten(*alte), std::vector<std::string>{"Huber, Anna"});
    // The folder must be quite empty: besides a result file, a request file that was not taken
    // away would fail here too.
    for (const std::string& name : Dateien(gdt))
        ADD_FAILURE() << "result file " << name << ":\n" << Lesen(gdt + name);

    // The second patient's own exam still goes back under his name.
    Empfangen("berger", 2, "Berger, Otto", 1, 2, 1950);
    Importieren();
    // The counter starts at 0 in SetUp and the first result takes .001. Had the paste above used
    // up a number, this file would be .002.
    ASSERT_EQ(Dateien(gdt), std::vector<std::string>{"MEDIVELM.001"});
    const std::string ergebnis = Lesen(gdt + "MEDIVELM.001");
    // A GDT line is its length, the field's number and the content, so "3000" directly followed by
    // "124" finds the patient number whatever the length in front says.
    EXPECT_NE(ergebnis.find("3000124"), std::string::npos) << ergebnis;
    EXPECT_NE(ergebnis.find("3101Berger"), std::string::npos) << ergebnis;
    GDT_InterfaceManager_klasse::Antworten = vorher;
}

TEST_F(LinkSafety, AClientIdIsANameNeverAPattern)
{
    struct Fall {
        std::string klient;
        std::string anfrage;  // the request file's name
        std::string stamm;    // the result files' stem
        std::string fremd;    // another client's old result file that must stay
    };
    // Each foreign file is one the client id would hit, or nearly hit, if read as a pattern: the
    // dot of "A.BC" would match the X of "AXBCVELM.001", ".." would match "XY", and "(ABC" is not
    // even a valid regular expression. The star becomes "_" in the request's name, and ids shorter
    // than four characters are filled up with "_" in the result's stem, but not in the request's
    // name: ".." gives "VELM...GDT" and "..__VELM".
    const Fall faelle[] = {
        {"A.BC", "VELMA.BC.GDT", "A.BCVELM", "AXBCVELM.001"},
        {"(ABC", "VELM(ABC.GDT", "(ABCVELM", "ABCVELM.001"},
        {"*", "VELM_.GDT", "____VELM", "ABCDVELM.001"},
        {"..", "VELM...GDT", "..__VELM", "XY__VELM.001"},
    };
    for (const Fall& f : faelle) {
        // The rows share both folders. Each asks for patient 123, so a database left in the data
        // folder would bring the previous row's exam along.
        for (const auto& e : fs::directory_iterator(gdt))
            fs::remove_all(e.path());
        for (const auto& e : fs::directory_iterator(daten))
            fs::remove_all(e.path());
        Schreiben(gdt + f.anfrage, Anfrage("123", "Huber", "Anna", "15031945"));
        Schreiben(gdt + f.fremd, "x");
        // Just as old as the client's own .004 below, so age cannot be what spares it, only its
        // name.
        Altern(gdt + f.fremd, 3);
        // The client's own result file of three days ago is cleared away, one of today is not.
        Schreiben(gdt + f.stamm + ".004", "x");
        Altern(gdt + f.stamm + ".004", 3);
        Schreiben(gdt + f.stamm + ".005", "x");
        // The tenth name tried clears the folder first.
        GDT_InterfaceManager_klasse::GdtDateiZaehler = 8;
        testenv::Dialogs().ClearShown();
        ASSERT_EQ(
            Skripte().LinkEinrichten("/MODE:GDT /CLIENT:" + f.klient + " /GDT:" + gdt + " /DATA:" + daten), 1)
            << f.klient;
        Empfangen("mine", 1, "Huber, Anna", 15, 3, 1945);
        Importieren();
        const std::vector<std::string> erwartet = {f.stamm + ".005", f.stamm + ".009", f.fremd};
        // Where the foreign name sorts differs by row: "AXBCVELM.001" comes after "A.BCVELM.009",
        // but "ABCDVELM.001" before "____VELM.005".
        std::vector<std::string> sortiert = erwartet;
        std::sort(sortiert.begin(), sortiert.end());
        EXPECT_EQ(Dateien(gdt), sortiert) << f.klient;
        const std::string ergebnis = Lesen(gdt + f.stamm + ".009");
        EXPECT_NE(ergebnis.find("3000123"), std::string::npos) << f.klient;
        // The link must end before the next row sets one up for another client.
        Skripte().LinkBeenden();
    }
}

TEST_F(LinkSafety, AnEmptyRequestIsError6AndAReserveThatCannotTakeExamsIsTold)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // Short marks in place of the real wording, so that a dialog can be recognised by the number
    // of its text; the empty list at the end takes them away again.
    SetLanguageTexts({{32849, "Link error "}, {55046, "T46"}, {55047, "T47"}, {55056, "T56"}});
    Schreiben(gdt + "VELMMEDI.GDT", "");
    // An empty file is a request without any field: the link is not set up, the user is warned and
    // a report named after the request is left beside it.
    EXPECT_EQ(Skripte().LinkEinrichten("/MODE:GDT /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten), 0);
    ASSERT_FALSE(austauschtest::Warnungen().empty());
    EXPECT_NE(austauschtest::Warnungen().back().find("(GDT error 6)  T46"), std::string::npos)
        << austauschtest::Warnungen().back();
    EXPECT_TRUE(fs::exists(gdt + "Error-VELMMEDI.GDT.txt"));

    // The reserve database cannot be made (a folder stands in its place): the exam of another
    // patient stays refused, and the user is told.
    fs::remove(gdt + "Error-VELMMEDI.GDT.txt");
    fs::create_directories(System_klasse::DokumenteVerzeichnis() + "RESERVE.phf");
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("123", "Huber", "Anna", "15031945"));
    // The link itself still comes up, as the reserve is needed only once an exam of another
    // patient arrives.
    ASSERT_EQ(Skripte().LinkEinrichten("/MODE:GDT /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten), 1);
    // Forgets the dialogs of the empty request, so the search below sees only what the import
    // tells.
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(11);
    Empfangen("other", 2, "Fremd, Otto", 3, 3, 1942);
    Importieren();
    bool gesagt = false;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        gesagt = gesagt || r.text.find("T56") != std::string::npos;
    EXPECT_TRUE(gesagt);
    EXPECT_FALSE(Manager()->Testliste());
    // The exam no longer waits but is not lost: it stays in the folder under a name with
    // "error-gftemp", which the search for ".gftemp" with its dot does not find.
    EXPECT_TRUE(importtest::Mit(exchange, ".gftemp").empty());
    EXPECT_FALSE(importtest::Mit(exchange, "error-gftemp").empty());
    fs::remove_all(System_klasse::DokumenteVerzeichnis() + "RESERVE.phf");
    SetLanguageTexts({});
}

namespace {

// The open product databases of that file.
std::vector<VelmorinDatenbank_klasse*> OffenAls(const std::string& phf)
{
    std::vector<VelmorinDatenbank_klasse*> gefunden;
    // The list holds other kinds of database too, for which dynamic_cast gives null. Paths are
    // compared as plain text, so the caller must spell the path just as the program does.
    for (Datenbank_klasse* d : Datenbank_klasse::OffeneDatenbanken())
        if (auto* p = dynamic_cast<VelmorinDatenbank_klasse*>(d);
            p && p->Geoeffnet && p->Datenbankpfad == phf)
            gefunden.push_back(p);
    return gefunden;
}

}  // namespace

TEST_F(LinkSafety, ARefusedRequestLeavesTheLinkWithNoPatientAndItsExamsGoToTheReserve)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const auto vorher = GDT_InterfaceManager_klasse::Antworten;
    GDT_InterfaceManager_klasse::Antworten = [](const std::string&, const std::string&) {};
    const std::string linie = "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten;
    Laufmodi::Programm().Kommandozeile = linie;
    struct Fall {
        std::string name;
        std::string anfrage;
    };
    // Both requests are refused for one reason each. The second is put together by hand because
    // Anfrage writes the 3103 line even for an empty date.
    const Fall faelle[] = {
        {"a patient number with a dot", Anfrage("124.5", "Berger", "Otto", "01021950")},
        {"no birth date", GdtZeile("8000", "6302") + GdtZeile("3000", "124") + GdtZeile("3101", "Berger") +
                              GdtZeile("3102", "Otto")},
    };
    // The patient's file is his number filled up to eight digits: 123 gives "00000123.phf".
    const std::string huber = daten + "00000123.phf";
    for (const Fall& f : faelle) {
        // Two refusals, each with and without a close before it, make four runs. Without the
        // close, the link still holds Huber's database when the refused request comes in, and must
        // drop it then.
        for (const bool schliessen : {true, false}) {
            const std::string fall = f.name + (schliessen ? ", after a close" : ", without a close");
            for (const std::string& ordner : {gdt, daten})
                for (const auto& e : fs::directory_iterator(ordner))
                    fs::remove_all(e.path());
            Schreiben(gdt + "VELMMEDI.GDT", Anfrage("123", "Huber", "Anna", "15031945"));
            ASSERT_EQ(Skripte().LinkEinrichten(linie), 1) << fall;
            ASSERT_TRUE(Manager()->PatientenDatenbank()) << fall;
            if (schliessen)
                Ereignis("GDT_ClosePatient");

            Schreiben(gdt + "VELMMEDI.GDT", f.anfrage);
            Ereignis("GDT_OpenPatient");
            // The manager outlives the refusal: the link stays up for the next request, only its
            // patient is gone, with his database, path, number and the name in the window title.
            ASSERT_TRUE(Manager()) << fall;
            EXPECT_TRUE(fs::exists(gdt + "Error-VELMMEDI.GDT.txt")) << fall;
            EXPECT_FALSE(Manager()->PatientenDatenbank()) << fall;
            EXPECT_EQ(std::string(Manager()->DatenbankPfad()), "") << fall;
            EXPECT_EQ(std::string(Manager()->Patient().PatientenNummer), "") << fall;
            EXPECT_EQ(app->Hauptfenster()->windowTitle().toStdString().find("Huber"), std::string::npos)
                << fall << ": " << app->Hauptfenster()->windowTitle().toStdString();

            // Huber's exam and the next patient's arrive: both wait in the reserve, nothing is
            // filed for Huber and nothing is reported to the practice program.
            Empfangen("huber", 1, "Huber, Anna", 15, 3, 1945);
            Empfangen("berger", 2, "Berger, Otto", 1, 2, 1950);
            Importieren();
            // Just the refusal's report: neither a result file nor the refused request itself may
            // be left.
            EXPECT_EQ(Dateien(gdt), std::vector<std::string>{"Error-VELMMEDI.GDT.txt"}) << fall;
            // A close takes Huber's window away; without one it stays open for the user, but empty
            // and with no handler that would send data to the link.
            EXPECT_EQ(OffenAls(huber).size(), schliessen ? 0u : 1u) << fall;
            for (VelmorinDatenbank_klasse* offen : OffenAls(huber)) {
                EXPECT_EQ(offen->EintragAnzahl(), 0) << fall;
                EXPECT_FALSE(offen->DatenSendenHandler.IsSet()) << fall;
            }
            EXPECT_FALSE(Manager()->PatientenDatenbank()) << fall;
            ASSERT_TRUE(Manager()->Testliste()) << fall;
            EXPECT_EQ(importtest::Patienten(*Manager()->Testliste()),
                      (std::vector<std::string>{"Berger, Otto", "Huber, Anna"}))
                << fall;
            // Without the dot the search also covers exams put aside as "error-gftemp", so both
            // exams were really taken, not refused.
            EXPECT_TRUE(importtest::Mit(exchange, "gftemp").empty()) << fall;
            EXPECT_TRUE(importtest::Mit(exchange, "gfactiv").empty()) << fall;
            Skripte().LinkBeenden();
            QCoreApplication::processEvents();
            // The next run must begin with no reserve; otherwise the list of patients checked
            // above would also hold the two exams of this run.
            fs::remove(System_klasse::DokumenteVerzeichnis() + "RESERVE.phf");
            fs::remove(System_klasse::DokumenteVerzeichnis() + "RESERVE.phd");
        }
    }
    GDT_InterfaceManager_klasse::Antworten = vorher;
}

TEST_F(LinkSafety, APatientAskedForAgainGetsHisOpenWindowBoundAgainNeverASecondCopy)
{
    const auto vorher = GDT_InterfaceManager_klasse::Antworten;
    GDT_InterfaceManager_klasse::Antworten = [](const std::string&, const std::string&) {};
    const std::string linie = "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten;
    Laufmodi::Programm().Kommandozeile = linie;
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("123", "Huber", "Anna", "15031945"));
    ASSERT_EQ(Skripte().LinkEinrichten(linie), 1);
    VelmorinDatenbank_klasse* huber = Manager()->PatientenDatenbank();
    ASSERT_TRUE(huber);
    // The same patient twice in a row: his window stays his.
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("123", "Huber", "Anna", "15031945"));
    Ereignis("GDT_OpenPatient");
    // The same pointer, not just the same file: the window is kept, its handler is still set and
    // the file is open exactly once.
    EXPECT_EQ(Manager()->PatientenDatenbank(), huber);
    EXPECT_TRUE(huber->DatenSendenHandler.IsSet());
    EXPECT_EQ(OffenAls(daten + "00000123.phf"), std::vector<VelmorinDatenbank_klasse*>{huber});

    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("124", "Berger", "Otto", "01021950"));
    Ereignis("GDT_OpenPatient");
    VelmorinDatenbank_klasse* berger = Manager()->PatientenDatenbank();
    ASSERT_TRUE(berger);
    ASSERT_NE(berger, huber);

    // Huber again, his window still open: that window is his link database again, in front.
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("123", "Huber", "Anna", "15031945"));
    Ereignis("GDT_OpenPatient");
    EXPECT_EQ(Manager()->PatientenDatenbank(), huber);
    EXPECT_EQ(OffenAls(daten + "00000123.phf"), std::vector<VelmorinDatenbank_klasse*>{huber});
    // Bound again, the window must still be able to take exams, which a write-protected database
    // could not.
    EXPECT_FALSE(huber->IstSchreibgeschuetzt());
    EXPECT_EQ(app->Hauptfenster()->Client()->activeSubWindow(), huber->Rahmen);
    // Binding Huber again lets go of Berger in the same step, so data added to Berger's open
    // window is not reported under Huber's number.
    EXPECT_FALSE(berger->DatenSendenHandler.IsSet());

    // His exam is filed into his window's database and reported under his number.
    Empfangen("huber", 1, "Huber, Anna", 15, 3, 1945);
    Importieren();
    EXPECT_EQ(importtest::Patienten(*huber), std::vector<std::string>{"Huber, Anna"});
    EXPECT_EQ(berger->EintragAnzahl(), 0);
    EXPECT_TRUE(importtest::Mit(exchange, "gfactiv").empty());
    // Still .001: switching between the patients three times wrote no result and used no number.
    ASSERT_EQ(Dateien(gdt), std::vector<std::string>{"MEDIVELM.001"});
    const std::string ergebnis = Lesen(gdt + "MEDIVELM.001");
    EXPECT_NE(ergebnis.find("3000123"), std::string::npos) << ergebnis;
    EXPECT_NE(ergebnis.find("3101Huber"), std::string::npos) << ergebnis;
    GDT_InterfaceManager_klasse::Antworten = vorher;
}
