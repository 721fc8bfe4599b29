// The Octopus 101 exam file (".pvd") shown as a read-only database: its lines page by page, the
// copy of selected exams as raw exams (kinetic ones left out with a warning), and the notices
// of every command that would change it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "database/Octo101Database.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

constexpr int kKopf = 5;
constexpr int kSatz = 2218;

// The record of the Octopus 101 device-file fixture (a "PER" file: the same 5-byte head, then
// one record), with another last name and, when asked, a kinetic program name.
std::string Satz(const std::string& nachname, bool kinetisch = false)
{
    const auto pfad =
        fs::path(__FILE__).parent_path().parent_path() / "formats" / "fixtures" / "per_octo101_g2.OC1";
    std::ifstream in(pfad, std::ios::binary);
    std::string datei{std::istreambuf_iterator<char>(in), {}};
    std::string satz = datei.substr(kKopf, kSatz);
    satz.resize(kSatz, '\0');
    std::fill_n(satz.begin() + 11, 18, '\0');
    std::memcpy(satz.data() + 11, nachname.data(), std::min<std::size_t>(nachname.size(), 17));
    if (kinetisch) {
        std::fill_n(satz.begin() + 76, 5, '\0');
        std::memcpy(satz.data() + 76, "T1k", 3);
        satz[68] = 0;  // an Octopus 101
        satz[69] = 0;
    }
    return satz;
}

// A ".pvd" file of records; its path.
std::string Pvd(const std::string& name, const std::vector<std::string>& saetze)
{
    const std::string pfad = testenv::FreshDir(name) + "/" + name + ".pvd";
    std::ofstream out(pfad, std::ios::binary);
    out << std::string("PVD01", kKopf);
    for (const std::string& s : saetze)
        out << s;
    return pfad;
}

struct Offen {
    explicit Offen(const std::string& pfad)
    {
        db.TestlisteSetzen(&host);
        EXPECT_EQ(db.Oeffnen(pfad), 1);
        EXPECT_EQ(db.Initialisieren(), 1);
        testenv::Dialogs().ClearShown();
    }
    Host host;
    Octo101Datenbank_klasse db;
};

}  // namespace

TEST(Octo101Database, PagesOfLinesByRecordNumber)
{
    std::vector<std::string> saetze;
    for (int i = 0; i < 40; ++i)
        saetze.push_back(Satz("Name" + std::to_string(i)));
    saetze.back().resize(100);  // the last record is cut short: no record
    Offen o(Pvd("seiten", saetze));
    EXPECT_EQ(o.db.EintragAnzahl(), 39);
    EXPECT_EQ(o.db.IstSchreibgeschuetzt(), 1);
    EXPECT_EQ(o.db.Sortierung, 3);

    struct Fall {
        int seite;
        int ergebnis;
        int erste;
        int letzte;
    } faelle[] = {{0, 24, 0, 24}, {1, 14, 25, 38}, {2, 0, -1, -1}};
    for (const Fall& f : faelle) {
        o.host.liste.Leeren();
        o.host.liste.info.ZeilenProSeite = 25;
        o.host.liste.seite = f.seite;
        EXPECT_EQ(o.db.ZeilenPufferLaden(nullptr), f.ergebnis) << f.seite;
        if (f.erste < 0) {
            EXPECT_EQ(o.host.liste.puffer.GetCount(), 0);
            continue;
        }
        EXPECT_EQ(o.host.liste.puffer.GetCount(), f.letzte - f.erste + 1);
        auto* text = static_cast<String_class*>(o.host.liste.puffer.GetAt(f.erste));
        ASSERT_NE(text, nullptr);
        // Name, birth date, eye, exam date, time, instrument and program, split by tab and blank.
        EXPECT_EQ(text->find("Name" + std::to_string(f.erste) + ", "), 0u) << *text;
        EXPECT_EQ(std::count(text->begin(), text->end(), '\t'), 5) << *text;
    }
    EXPECT_EQ(o.db.ZeilenSelektieren(), -1);
}

TEST(Octo101Database, CopyConvertsTheSelectionAndLeavesKineticExamsOut)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55065);
    SetLanguageTexts({{55065, "Kinetic exams are not taken."}});
    Offen o(Pvd("kopie", {Satz("Erste"), Satz("Kinetisch", true), Satz("Dritte")}));
    Table_class auswahl(1);
    Auswaehlen(auswahl, {0, 1, 2});
    std::vector<uint8_t> puffer(3 * rohblock::kGroesse, 0xAB);
    EXPECT_EQ(o.db.RohdatenLaden(&auswahl, puffer.data()), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55065);
    std::vector<std::string> namen;
    for (int i = 0; i < 3; ++i) {
        const uint8_t* block = puffer.data() + i * rohblock::kGroesse;
        if (block[0] == 0xAB && block[rohblock::kGroesse - 1] == 0xAB) {
            namen.push_back("untouched");
            continue;
        }
        GFRohdaten_klasse exam(*reinterpret_cast<const GFRohBlock*>(block));
        exam.FormatSetzen(2);
        namen.push_back(exam.PatientDaten()->patientName.substr(0, 5));
    }
    // The selection's own order decides the places; the kinetic exam's place stays as it was.
    EXPECT_EQ(std::count(namen.begin(), namen.end(), "untouched"), 1);
    EXPECT_NE(std::find(namen.begin(), namen.end(), "Erste"), namen.end());
    EXPECT_NE(std::find(namen.begin(), namen.end(), "Dritt"), namen.end());

    // An empty selection reads nothing; a record beyond the file fails (without a report: the
    // file ends before it).
    Table_class leer;
    EXPECT_EQ(o.db.RohdatenLaden(&leer, puffer.data()), 0);
    Table_class jenseits;
    Auswaehlen(jenseits, {7});
    EXPECT_EQ(o.db.RohdatenLaden(&jenseits, puffer.data()), -1);
}

TEST(Octo101Database, EverythingButListingAndCopyingIsRefused)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::string pfad = Pvd("nurlesen", {Satz("Nur")});
    const std::string vorher = DateiInhalt(pfad);
    Offen o(pfad);
    String_class name = "C:\\DB\\EXAMS.Pvd";
    EXPECT_EQ(o.db.DateiNamePruefen(name), 1);
    EXPECT_EQ(name, "C:\\DB\\EXAMS.Pvd");
    name = "exams.phd";
    EXPECT_EQ(o.db.DateiNamePruefen(name), 0);
    for (int befehl : {32831, 57634})
        EXPECT_EQ(o.db.BefehlVerfuegbar(befehl), 1) << befehl;
    for (int befehl : {57637, 57635, 32813, 32829, 32818, 32819})
        EXPECT_EQ(o.db.BefehlVerfuegbar(befehl), 0) << befehl;

    EXPECT_EQ(o.db.Sortieren(0), -1);
    EXPECT_EQ(o.db.Suchen(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(o.db.AuswahlLaden(), -1);
    EXPECT_EQ(o.db.Reparieren(1), -1);
    EXPECT_EQ(o.db.Komprimieren(1, 1), -1);
    ExamTabelle exams;
    exams.Dazu(Exam("Neu, N", 1));
    EXPECT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 1, 0, 0), -1);
    const auto& gezeigt = testenv::Dialogs().Shown();
    ASSERT_EQ(gezeigt.size(), 6u);
    EXPECT_EQ(gezeigt[0].text.find(Octo101Datenbank_klasse::kLangerHinweis), 0u) << gezeigt[0].text;
    EXPECT_EQ(gezeigt[3].text.find(Octo101Datenbank_klasse::kKurzerHinweis), 0u) << gezeigt[3].text;

    // Deleting does nothing and asks nothing.
    testenv::Dialogs().ClearShown();
    Table_class auswahl;
    Auswaehlen(auswahl, {0});
    EXPECT_EQ(o.db.RecordsLoeschen(&auswahl, 1, 1, 1, 1), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    o.db.Schliessen();
    EXPECT_EQ(DateiInhalt(pfad), vorher);

    // A missing file opens nothing.
    Octo101Datenbank_klasse fehlt;
    EXPECT_EQ(fehlt.Oeffnen(pfad + ".weg"), 0);
}
