// The practice-software links through the real main window (offscreen): GDT requests good and
// bad, the patient's database opened in link mode, received exams filed for the patient and
// reported back as GDT result files or message files, exams of another patient kept in the
// reserve database and handed over later, and the link in the title.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/GdtLink.h"
#include "app/InterfaceManager.h"
#include "app/MessageLink.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ImportFiles.h"
#include "tests/app/LinkFixture.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/PythonCheck.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;
using austauschtest::GdtZeile;
using austauschtest::Warnungen;

namespace {

// A request of record kind `art` for patient 123, Müller, Jörg, born 15.03.1945, code page 850.
std::string Anfrage(const std::string& art = "6302", const std::string& nummer = "123",
                    const std::string& geburt = "15031945")
{
    // GdtZeile builds one GDT line per field, and the record kind in 8000 comes first. The umlauts
    // are single code page 850 bytes, 0x81 for ü and 0x94 for ö; the tests find the same name
    // later as 0xFC and 0xF6 in the database and as UTF-8 in the window title.
    return GdtZeile("8000", art) + GdtZeile("9206", "2") + GdtZeile("3000", nummer) +
           GdtZeile("3101", "M\x81ller") + GdtZeile("3102", "J\x94rg") + GdtZeile("3103", geburt);
}

// Replaces whatever the file held. Binary mode keeps the bytes and the CR LF of a GDT line exactly
// as given.
void Schreiben(const std::string& pfad, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // link can read the whole file on the next line of a test.
    std::ofstream(pfad, std::ios::binary) << bytes;
}

// The permission bits of a file. The zeroed struct makes a missing file come out as 0, so a
// comparison with 0600 also proves that the file exists.
unsigned Rechte(const std::string& pfad)
{
    struct stat info {};
    ::stat(pfad.c_str(), &info);
    // The mask drops the file type bits and keeps the nine for owner, group and others.
    return info.st_mode & 0777;
}

// Starts a GDT link for the client MEDI on the fixture's folders. The tests put the request file
// into the GDT folder first, because the start itself reads and consumes it.
struct Link : LinkFixture {
    Link() : LinkFixture("link") {}
    int GdtStarten(const std::string& zusatz = "")
    {
        return Skripte().LinkEinrichten("/MODE:gdt /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten + zusatz);
    }
    // The names of the GDT folder's result files ("MEDIVELM.*"), sorted.
    std::vector<std::string> ErgebnisDateien() const
    {
        std::vector<std::string> namen;
        // rfind with start position 0 can match only at the beginning, so this is a prefix test
        // and takes any extension, "MEDIVELM.TXT" included.
        for (const auto& e : fs::directory_iterator(gdt))
            if (e.path().filename().string().rfind("MEDIVELM.", 0) == 0)
                namen.push_back(e.path().filename().string());
        // A directory iterator promises no order; without the sort the comparisons with fixed
        // lists would depend on the file system.
        std::sort(namen.begin(), namen.end());
        return namen;
    }
};

}  // namespace

// Follows one request all the way: the request file opens the patient's database, two exams arrive
// in the exchange folder, the import separates them, and only the linked patient's exam comes back
// as a GDT file.
TEST_F(Link, AGdtRequestOpensThePatientsDatabaseAndReceivedExamsGoBackAsResultFiles)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 621);
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage());
    ASSERT_EQ(GdtStarten(), 1) << (Warnungen().empty() ? "" : Warnungen().front());
    ASSERT_TRUE(Manager());
    VelmorinDatenbank_klasse* patient = Manager()->PatientenDatenbank();
    ASSERT_TRUE(patient);
    // The patient number is padded with zeros to eight digits for the file name: 123 becomes
    // 00000123.phf. LinkPatientenID keeps it as the request gave it.
    EXPECT_EQ(patient->Datenbankpfad, daten + "00000123.phf");
    EXPECT_EQ(patient->LinkName, "M\xFCller, J\xF6rg");
    EXPECT_EQ(patient->LinkPatientenID, "123");
    // The request is consumed; its copy in the log folder is the user's alone.
    EXPECT_FALSE(fs::exists(gdt + "VELMMEDI.GDT"));
    // 0600 is read and write for the owner and nothing for anybody else.
    EXPECT_EQ(Rechte(System_klasse::LogVerzeichnis() + "LetzteGDTdatei.txt"), 0600u);
    EXPECT_EQ(Rechte(System_klasse::LogVerzeichnis() + "TorvaleLastCall.dat"), 0600u);
    EXPECT_NE(app->Hauptfenster()->windowTitle().toStdString().find("M\xC3\xBCller, J\xC3\xB6rg *** MEDI"),
              std::string::npos)
        << app->Hauptfenster()->windowTitle().toStdString();
    // The tool bar: the hand-over from the reserve on, new, open and the CSV export off.
    app->Hauptfenster()->ToolbarZustandAktualisieren();
    ToolBar_class* leiste = app->Hauptfenster()->Toolbar();
    EXPECT_EQ(leiste->GetButtonState(40020), 4);
    for (int befehl : {57600, 57601, 40022})
        EXPECT_EQ(leiste->GetButtonState(befehl), 16) << befehl;

    // An exam of the patient (named a little differently by the perimeter) and one of another
    // patient, which the user does not file for the linked patient.
    testenv::Dialogs().Answer(11);
    // Name and birth date agree with the request, where 15031945 is 15 March 1945. The second exam
    // differs in both.
    Empfangen("mine", 1, "M\xFCller, J\xF6rg", 15, 3, 1945);
    Empfangen("other", 2, "Fremd, Otto", 3, 3, 1942);
    Importieren();

    EXPECT_EQ(importtest::Patienten(*patient), std::vector<std::string>{"M\xFCller, J\xF6rg"});
    ASSERT_TRUE(Manager()->Testliste());
    // The exam that was not filed for the linked patient is not lost: it lands in the reserve,
    // which Testliste returns.
    EXPECT_EQ(importtest::Patienten(*Manager()->Testliste()), std::vector<std::string>{"Fremd, Otto"});
    EXPECT_TRUE(importtest::Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(importtest::Mit(exchange, "gftemp").empty());

    // One result file, valid GDT, in the request's code page, for the request's patient.
    ASSERT_EQ(importtest::Mit(gdt, ".001"), std::vector<std::string>{"MEDIVELM.001"});
    EXPECT_TRUE(importtest::Mit(gdt, ".002").empty());
    // A separate Python script parses the result file and prints each field as number, tab and
    // value, so the format is not judged by the code that wrote it.
    const pythoncheck::Ergebnis check =
        pythoncheck::Ausfuehren("tests/formats/gdt_lines.py", {gdt + "MEDIVELM.001"});
    ASSERT_EQ(check.exitCode, 0) << check.fehler;
    // 6310 is the record kind of a result, 8315 carries the client's name from the command line,
    // and the name is back in code page 850: 0xFC in the database is 0x81 here.
    for (const char* feld : {"8000\t6310\n", "9206\t2\n", "8315\tMEDI\n", "3000\t123\n", "3101\tM\x81ller\n",
                             "3103\t15031945\n"})
        EXPECT_NE(check.ausgabe.find(feld), std::string::npos) << feld << check.ausgabe;
    EXPECT_EQ(Rechte(System_klasse::LogVerzeichnis() + "LetzteGDTgesendet.txt"), 0600u);
}

// Works in two links. Under patient 123 an exam of Fremd, Otto goes to the reserve; then a request
// for that same person, now with number 456, offers it to his own database.
TEST_F(Link, TheReserveHandsTheLinkedPatientsExamsOverInMemory)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage());
    ASSERT_EQ(GdtStarten(), 1);
    testenv::Dialogs().Answer(11);
    Empfangen("other", 2, "Fremd, Otto", 3, 3, 1942);
    Importieren();
    ASSERT_TRUE(Manager()->Testliste());

    // The practice program asks for that patient now: the reserve holds his exam, and the user
    // hands it over.
    Schreiben(gdt + "VELMMEDI.GDT", GdtZeile("8000", "6302") + GdtZeile("3000", "456") +
                                        GdtZeile("3101", "Fremd") + GdtZeile("3102", "Otto") +
                                        GdtZeile("3103", "03031942"));
    // The answer is queued before the start, so that it is ready when the question comes up.
    testenv::Dialogs().Answer(6);
    ASSERT_EQ(GdtStarten(), 1);
    // Queued events run only when the event loop turns, so the test turns it by hand before it
    // looks at the databases.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Asked for anew after the second start, because the link now belongs to another patient with
    // another database.
    VelmorinDatenbank_klasse* patient = Manager()->PatientenDatenbank();
    ASSERT_TRUE(patient);
    EXPECT_EQ(importtest::Patienten(*patient), std::vector<std::string>{"Fremd, Otto"});
    // Zero entries in the reserve show that the exam was moved, not copied.
    EXPECT_EQ(importtest::Eintraege(System_klasse::DokumenteVerzeichnis() + "RESERVE.phf"), 0);
}

// Each case must end the same way: result 0, no manager, one final link error, the request file
// gone from its name and nothing written to the data folder.
TEST_F(Link, BadRequestsAreRefusedWithTheirErrorAndRenamed)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // Short marker texts make the messages predictable. The text id is 55040 plus the error
    // number, so error 7 shows 55047, "T47". Text 32849 is the beginning of the message, and the
    // client's name follows it.
    SetLanguageTexts({{32849, "Link error "},
                      {55040, "T40"},
                      {55043, "T43"},
                      {55044, "T44"},
                      {55045, "T45"},
                      {55046, "T46"},
                      {55047, "T47"},
                      {55048, "T48"},
                      {55049, "T49"}});
    // One refused start. A non-empty zusatz takes the place of the whole /DATA: part, and
    // umbenannt tells whether an Error- copy of the request must remain.
    struct Fall {
        std::string name;
        std::string datei;  // empty: no request file
        std::string zusatz;
        std::string fehler;
        bool umbenannt;
    };
    // The empty file holds one blank, because an empty string here means no file at all. The kinds
    // 6301 and 6311 get past the record check, since they fail with the birth date's errors 9 and
    // 8, not with 7. The number "../../x" would lead out of the data folder as a file name and is
    // refused like a missing one.
    const Fall faelle[] = {
        {"record 6310", Anfrage("6310"), "", "\n\n(GDT error 7)  T47", true},
        {"empty file", " ", "", "\n\n(GDT error 7)  T47", true},
        {"birth 1860", Anfrage("6301", "123", "01011860"), "", "\n\n(GDT error 9)  T49", true},
        {"born after today", Anfrage("6311", "123", "01012049"), "", "\n\n(GDT error 8)  T48", true},
        {"no patient number",
         GdtZeile("8000", "6302") + GdtZeile("3101", "A") + GdtZeile("3102", "B") +
             GdtZeile("3103", "01011950"),
         "", "\n\n(GDT error 8)  T48", true},
        {"a climbing patient number", Anfrage("6302", "../../x"), "", "\n\n(GDT error 8)  T48", true},
        {"no request", "", "", "\n\n(GDT error 5)  T45", false},
        {"a data folder without a backslash", Anfrage(), " /DATA:C:data", "\n\n(GDT error 4)  T44", true},
    };
    for (const Fall& f : faelle) {
        // Clears the Error- file of the case before; otherwise it would still be there for the
        // case that expects no renamed request.
        for (const auto& e : fs::directory_iterator(gdt))
            fs::remove(e.path());
        if (!f.datei.empty())
            Schreiben(gdt + "VELMMEDI.GDT", f.datei);
        testenv::Dialogs().ClearShown();
        const std::string zeile = f.zusatz.empty() ? "/MODE:GDT /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten
                                                   : "/MODE:GDT /CLIENT:MEDI /GDT:" + gdt + f.zusatz;
        EXPECT_EQ(Skripte().LinkEinrichten(zeile), 0) << f.name;
        EXPECT_FALSE(Manager()) << f.name;
        // An ASSERT, because back() on an empty list is undefined and the next checks use it.
        ASSERT_FALSE(Warnungen().empty()) << f.name;
        // The link's error comes last (after the request's own warnings).
        EXPECT_EQ(Warnungen().back().substr(0, 11 + 4), "Link error MEDI") << f.name;
        EXPECT_NE(Warnungen().back().find(f.fehler), std::string::npos)
            << f.name << ": " << Warnungen().back();
        EXPECT_EQ(fs::exists(gdt + "Error-VELMMEDI.GDT.txt"), f.umbenannt) << f.name;
        EXPECT_FALSE(fs::exists(gdt + "VELMMEDI.GDT")) << f.name;
        // Any entry in the data folder is a failure of its own, so the output names every file
        // that a refused request created.
        for (const auto& e : fs::directory_iterator(daten))
            ADD_FAILURE() << f.name << " wrote " << e.path();
    }
    // No client: the general text.
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(Skripte().LinkEinrichten("/MODE:GDT /CLIENT:M /GDT:" + gdt + "missing /DATA:" + daten), 0);
    EXPECT_NE(Warnungen().back().find("\n\n(GDT error 3)  T43"), std::string::npos);
    // Takes the marker texts away again, so that they do not reach a later test in this process.
    SetLanguageTexts({});
}

// Covers the life of a message file link: the start creates the database and the marker PATACTIV,
// a received exam becomes a .mes file, and the close event swaps the marker for PATINACT.
TEST_F(Link, TheMessageFileLinkMarksItsPatientAndWritesOneFilePerExam)
{
    const std::string ordner = testenv::FreshDir("onepat");
    const std::string linie =
        "/MODE:onepat /CLIENT:PRAX /NAME:Doe /FIRSTNAME:Jo /BORN:19450315 /FILE:" + ordner + "/12345.phf";
    ASSERT_EQ(Skripte().LinkEinrichten(linie), 1);
    EXPECT_TRUE(fs::exists(ordner + "/12345.phf"));
    EXPECT_TRUE(fs::exists(ordner + "/PATACTIV"));
    EXPECT_FALSE(fs::exists(ordner + "/PATINACT"));
    // No argument gives the patient number; it is the database's file name without folder and
    // extension, so 12345.phf gives 12345.
    EXPECT_EQ(Manager()->Patient().PatientenNummer, "12345");

    Empfangen("doe", 1, "Doe, Jo", 15, 3, 1945);
    Importieren();
    ASSERT_TRUE(fs::exists(ordner + "/SORN0001.mes"));
    std::ifstream in(ordner + "/SORN0001.mes", std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the whole file is read, with its
    // CR LF pairs unchanged.
    const std::string inhalt((std::istreambuf_iterator<char>(in)), {});
    // The four lines have 19, 11, 15 and 18 characters with their CR LF, 63 together. The birth
    // date goes in as 19450315 and comes out as 1945-03-15.
    EXPECT_EQ(inhalt.substr(0, 63),
              "/PROGRAM:VELMORIN\r\n/NAME:Doe\r\n/FIRSTNAME:Jo\r\n/BORN:1945-03-15\r\n");
    EXPECT_NE(inhalt.find("/FILE:12345\r\n"), std::string::npos) << inhalt;

    ApplicationEvent schliessen;
    schliessen.Ereignisname = "MSG_CLOSE_PAT";
    Skripte().ExternesEreignis(&schliessen);
    // Closing the patient ends this link altogether. In the GDT message mode the manager stays and
    // only its patient database goes.
    EXPECT_FALSE(Manager());
    EXPECT_TRUE(fs::exists(ordner + "/PATINACT"));
    EXPECT_FALSE(fs::exists(ordner + "/PATACTIV"));
}

TEST_F(Link, MessageFileLinkErrorsHaveTheirExactTexts)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    SetLanguageTexts({{32849, "E "},
                      {55023, "First name"},
                      {55024, "Name"},
                      {55025, "Birth"},
                      {55027, "File"},
                      {55020, "General"}});
    struct Fall {
        std::string zeile;
        std::string fehler;
    };
    const std::string datei = " /FILE:" + testenv::FreshDir("onepat-errors") + "/p.phf";
    // Each line spoils one argument, and the error number tells which: 3 first name, 4 name, 5
    // birth date, 7 file. The year 1870 is itself refused already, and a birth date must have all
    // eight digits.
    const Fall faelle[] = {
        {"/MODE:ONEPAT /CLIENT:X /NAME:Doe /FIRSTNAME:Jo /BORN:18700101" + datei,
         "    (ONEPAT error 5)\n\nBirth\n\n  >>>   YEAR < 1870   <<<"},
        {"/MODE:ONEPAT /CLIENT:X /NAME:Doe /FIRSTNAME:Jo /BORN:1945" + datei,
         "    (ONEPAT error 5)\n\nBirth\n\n  >>>   Format: YYYYMMDD   <<<"},
        {"/MODE:ONEPAT /CLIENT:X /NAME:Doe /FIRSTNAME:Jo /BORN:29990101" + datei,
         "    (ONEPAT error 5)\n\nBirth\n\n  >>>   YEAR > TODAY   <<<"},
        {"/MODE:ONEPAT /CLIENT:X /NAME:Doe /FIRSTNAME:Jo /BORN:19450230 /FILE:",
         "    (ONEPAT error 7)\n\nFile"},
        {"/MODE:ONEPAT /CLIENT:X /NAME:Doe /BORN:19450315" + datei, "    (ONEPAT error 3)\n\nFirst name"},
        {"/MODE:ONEPAT /CLIENT:X /FIRSTNAME:Jo /BORN:19450315" + datei, "    (ONEPAT error 4)\n\nName"},
    };
    for (const Fall& f : faelle) {
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(Skripte().LinkEinrichten(f.zeile), 0) << f.zeile;
        ASSERT_FALSE(Warnungen().empty()) << f.zeile;
        // The message begins with text 32849 ("E ") and the client X, three characters, followed
        // by the error. Only this beginning is compared.
        EXPECT_EQ(Warnungen().front().substr(0, 3 + f.fehler.size()), "E X" + f.fehler) << f.zeile;
    }
    SetLanguageTexts({});
}

// The two errors a running program's command line does not reach: no client (the link is never
// made for one, so the manager is asked directly) and a file without a folder (the program's
// working folder is gone, so a relative name stays one). Neither leaves the link a patient.
TEST_F(Link, MessageFileLinkErrorsTwoAndFourteenLeaveNoPatient)
{
    SetLanguageTexts({{55020, "General"}, {55034, "Folder"}});
    const std::string ordner = testenv::FreshDir("onepat-2-14");
    {
        // Its own block, so that this manager is destroyed before the working folder changes.
        MSG_InterfaceManager_klasse link;
        EXPECT_EQ(link.KommandozeileAuswerten(
                      "/MODE:ONEPAT /NAME:Doe /FIRSTNAME:Jo /BORN:19450315 /FILE:" + ordner + "/12345.phf"),
                  0);
        EXPECT_EQ(std::string(link.Fehlermeldung()), "    (ONEPAT error 2)\n\nGeneral");
        EXPECT_EQ(std::string(link.DatenbankPfad()), "");
    }
    // Remembered first, because the current path can no longer be determined once the folder has
    // been removed.
    const fs::path arbeitsordner = fs::current_path();
    const std::string weg = testenv::FreshDir("onepat-gone");
    fs::current_path(weg);
    // Linux lets a process remove the folder it stands in. After that a relative name such as
    // 12345.phf cannot be completed to a full path, which brings error 14.
    fs::remove(weg);
    // Starts at -1, so that the 0 checked at the end can only come from the call.
    int ergebnis = -1;
    {
        MSG_InterfaceManager_klasse link;
        ergebnis = link.KommandozeileAuswerten(
            "/MODE:ONEPAT /CLIENT:X /NAME:Doe /FIRSTNAME:Jo /BORN:19450315 /FILE:12345.phf");
        // Back to a real folder before the checks and the destructor run, since they should not
        // depend on the removed one.
        fs::current_path(arbeitsordner);
        EXPECT_EQ(std::string(link.Fehlermeldung()), "    (ONEPAT error 14)\n\nFolder\n\n  >>>       <<<");
        EXPECT_EQ(std::string(link.DatenbankPfad()), "");
        EXPECT_EQ(std::string(link.Patient().PatientenNummer), "");
        EXPECT_FALSE(link.PatientenDatenbank());
    }
    fs::current_path(arbeitsordner);
    EXPECT_EQ(ergebnis, 0);
    // Neither refused link may leave a database open in the program's list.
    EXPECT_TRUE(Datenbank_klasse::OffeneDatenbanken().empty());
    SetLanguageTexts({});
}

// The counter is raised before it is used and returns to 0 after 9998, so SORN9999.mes is never
// written.
TEST_F(Link, TheMessageFilesCountToNineThousandNineHundredNinetyEightAndBeginAgainAtZero)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string ordner = testenv::FreshDir("onepat-count");
    ASSERT_EQ(
        Skripte().LinkEinrichten("/MODE:onepat /CLIENT:PRAX /NAME:Doe /FIRSTNAME:Jo /BORN:19450315 /FILE:" +
                                 ordner + "/12345.phf"),
        1);
    // From 9997 the first exam gets 9998 and the second gets 0000. The list below is sorted by
    // name, not by time of writing.
    MSG_InterfaceManager_klasse::MeldungsZaehler = 9997;
    for (int n = 1; n <= 2; ++n) {
        Empfangen("doe" + std::to_string(n), n, "Doe, Jo", 15, 3, 1945);
        Importieren();
    }
    EXPECT_EQ(importtest::Mit(ordner, ".mes"), (std::vector<std::string>{"SORN0000.mes", "SORN9998.mes"}));

    // Every name the link tries is taken: error 15, and no file is overwritten.
    for (int n = 1; n <= 60; ++n) {
        // "/SORN0001.mes" has 13 characters and the closing zero, so 16 bytes are enough.
        char name[16];
        std::snprintf(name, sizeof name, "/SORN%04d.mes", n);
        Schreiben(ordner + name, "taken");
    }
    // With the counter at 0 the next name is SORN0001.mes, the first of the sixty that are taken.
    MSG_InterfaceManager_klasse::MeldungsZaehler = 0;
    testenv::Dialogs().ClearShown();
    Empfangen("doe3", 3, "Doe, Jo", 15, 3, 1945);
    Importieren();
    ASSERT_FALSE(Warnungen().empty());
    EXPECT_NE(Warnungen().back().find("(ONEPAT error 15)"), std::string::npos) << Warnungen().back();
    // The two files from the wrap and the sixty placed here make 62; the third exam has added
    // none.
    EXPECT_EQ(importtest::Mit(ordner, ".mes").size(), 62u);
}

// The same wrap with three digits, since the number is the file's extension: 997 leads to .998,
// then to .000, and .999 is left out.
TEST_F(Link, TheResultFilesCountToNineHundredNinetyEightAndBeginAgainAtZero)
{
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage());
    ASSERT_EQ(GdtStarten(), 1);
    GDT_InterfaceManager_klasse::GdtDateiZaehler = 997;
    for (int n = 1; n <= 2; ++n) {
        Empfangen("mine" + std::to_string(n), n, "M\xFCller, J\xF6rg", 15, 3, 1945);
        Importieren();
    }
    EXPECT_EQ(ErgebnisDateien(), (std::vector<std::string>{"MEDIVELM.000", "MEDIVELM.998"}));
}

TEST_F(Link, EachLinkClearsItsFilesOlderThanTwoDaysWhenItsCounterEndsInNine)
{
    // 49 and 47 hours lie one hour on either side of the two-day limit, so a slow test run does
    // not move a file across it.
    const auto alt = fs::file_time_type::clock::now() - std::chrono::hours(49);
    const auto frisch = fs::file_time_type::clock::now() - std::chrono::hours(47);
    // The time is set after the writing, which would otherwise stamp the file with the present.
    auto anlegen = [&](const std::string& pfad, fs::file_time_type zeit) {
        Schreiben(pfad, "old");
        fs::last_write_time(pfad, zeit);
    };
    // The message link: its own files of two days and more go, younger ones and others stay.
    const std::string ordner = testenv::FreshDir("onepat-clean") + "/";
    ASSERT_EQ(
        Skripte().LinkEinrichten(
            "/MODE:onepat /CLIENT:PRAX /NAME:Doe /FIRSTNAME:Jo /BORN:19450315 /FILE:" + ordner + "12345.phf"),
        1);
    anlegen(ordner + "SORN0100.mes", alt);
    anlegen(ordner + "SORN0101.mes", frisch);
    anlegen(ordner + "OTHER.mes", alt);
    // The exam raises the counter from 8 to 9, and a number ending in nine is what sets off the
    // clearing.
    MSG_InterfaceManager_klasse::MeldungsZaehler = 8;
    Empfangen("doe", 1, "Doe, Jo", 15, 3, 1945);
    Importieren();
    // SORN0100 was old and is gone, SORN0101 is too young, OTHER.mes is old but does not have the
    // link's name pattern, and SORN0009 is the file just written.
    EXPECT_EQ(importtest::Mit(ordner, ".mes"),
              (std::vector<std::string>{"OTHER.mes", "SORN0009.mes", "SORN0101.mes"}));

    // The GDT link: the same with its result files.
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage());
    ASSERT_EQ(GdtStarten(), 1);
    anlegen(gdt + "MEDIVELM.100", alt);
    anlegen(gdt + "MEDIVELM.101", frisch);
    anlegen(gdt + "MEDIVELM.TXT", alt);
    GDT_InterfaceManager_klasse::GdtDateiZaehler = 8;
    Empfangen("mine", 1, "M\xFCller, J\xF6rg", 15, 3, 1945);
    Importieren();
    // MEDIVELM.TXT is old and has the right beginning, yet it stays: only names with a number as
    // extension count as result files.
    EXPECT_EQ(ErgebnisDateien(), (std::vector<std::string>{"MEDIVELM.009", "MEDIVELM.101", "MEDIVELM.TXT"}));
}

// Replaces the function that sends replies with one that records them, then plays the practice
// program by sending events. A reply is expected only for what that program did not ask for itself
// or is waiting for, such as new data.
TEST_F(Link, InMessageModeRepliesGoToThePracticeProgramsWindowAndAreNotEchoed)
{
    // Static, because the lambda below captures nothing and could not reach a local variable. It
    // is cleared on entry, since it outlives a single run of the test.
    static std::vector<std::string> antworten;
    antworten.clear();
    const auto vorher = GDT_InterfaceManager_klasse::Antworten;
    GDT_InterfaceManager_klasse::Antworten = [](const std::string& fenster, const std::string& ereignis) {
        antworten.push_back(fenster + ": " + ereignis);
    };
    const std::string linie = "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten;
    Laufmodi::Programm().Kommandozeile = linie;
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage());
    ASSERT_EQ(Skripte().LinkEinrichten(linie), 1);
    Empfangen("mine", 1, "M\xFCller, J\xF6rg", 15, 3, 1945);
    Importieren();
    EXPECT_TRUE(antworten.empty());  // the window is not known yet

    // Text carries the name of the practice program's window, which is how the link learns where
    // replies go. The event loop is turned so that queued work is done before the checks.
    auto ereignis = [this](const char* name) {
        ApplicationEvent e;
        e.Ereignisname = name;
        e.Text = "Praxis";
        Skripte().ExternesEreignis(&e);
        QCoreApplication::processEvents();
    };
    ereignis("GDT_SendAllData");
    EXPECT_EQ(antworten, std::vector<std::string>{"Praxis: GDT_NewData"});
    // The request to send all data writes the exam once more under the next number and announces
    // it with one GDT_NewData.
    EXPECT_EQ(importtest::Mit(gdt, ".002"), std::vector<std::string>{"MEDIVELM.002"});

    // Closed on the practice program's word: nothing goes back.
    ereignis("GDT_ClosePatient");
    EXPECT_FALSE(Manager()->PatientenDatenbank());
    EXPECT_EQ(antworten.size(), 1u);

    // The next request, then the user closes the patient's list: the practice program hears it.
    Schreiben(gdt + "VELMMEDI.GDT", Anfrage("6302", "124"));
    ereignis("GDT_OpenPatient");
    ASSERT_TRUE(Manager()->PatientenDatenbank());
    EXPECT_EQ(Manager()->PatientenDatenbank()->Datenbankpfad, daten + "00000124.phf");
    // Here the user closes the list, so GDT_ClosePatient is sent. Closing by the practice
    // program's own event above sent nothing, and opening patient 124 added no reply either.
    Manager()->PatientenDatenbank()->DokumentSchliessen();
    QCoreApplication::processEvents();
    EXPECT_EQ(antworten, (std::vector<std::string>{"Praxis: GDT_NewData", "Praxis: GDT_ClosePatient"}));
    // The sender is shared by all GDT links of the process and must be put back for later tests.
    GDT_InterfaceManager_klasse::Antworten = vorher;
}

TEST_F(Link, AGdtSearchLooksForTheRequestsPatientAndConsumesOnlyARequest)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    auto* frame = DatenbankRahmen_klasse::Oeffnen(String_class());
    ASSERT_TRUE(frame);
    VelmorinDatenbank_klasse* db = frame->Datenbank();
    db->Sortieren(0);
    db->Sortierung = 0;
    const std::string anfrage = gdt + "search.gdt";
    // The underscores in both names become blanks in the search text: Mc_Gee and Anna_Lena are
    // looked for as "Mc Gee, Anna Lena".
    Schreiben(anfrage, GdtZeile("8000", "6301") + GdtZeile("3000", "9") + GdtZeile("3101", "Mc_Gee") +
                           GdtZeile("3102", "Anna_Lena") + GdtZeile("3103", "01021950"));
    EXPECT_EQ(Skripte().GdtSuche(anfrage, db), 1);
    EXPECT_EQ(Laufmodi::Programm().Suchtext, "Mc Gee, Anna Lena");
    EXPECT_FALSE(fs::exists(anfrage));

    const std::string fremd = gdt + "notes.txt";
    Schreiben(fremd, "just some text\r\n");
    // The text file has no GDT fields, so it is not taken for a request and must still exist
    // afterwards; a file that was a request is deleted once it is read.
    Skripte().GdtSuche(fremd, db);
    EXPECT_TRUE(fs::exists(fremd));
}
