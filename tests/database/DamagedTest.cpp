// Damaged databases as a user meets them: one plain warning each, nothing written while the
// database opens write-protected, the old directory kept beside a rebuilt one, and an exam
// record that does not match its directory line shown as damaged, never as that patient's exam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// A database of five exams in a folder of its own; its base path.
std::string Anlegen(const std::string& name)
{
    const std::string basis = testenv::FreshDir(name) + "/praxis";
    PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}, {"Chen, C", 2}, {"Dorn, D", 3}, {"Ebert, E", 4}});
    return basis;
}

std::vector<std::string> Ordnerinhalt(const std::string& basis)
{
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(fs::path(basis).parent_path()))
        namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

// The system's temporary folder is `ordner` while it lives.
struct TempOrdner {
    explicit TempOrdner(const std::string& ordner)
    {
        if (const char* alt = std::getenv("TMPDIR"))
            vorher = alt;
        hatte = std::getenv("TMPDIR") != nullptr;
        ::setenv("TMPDIR", ordner.c_str(), 1);
    }
    ~TempOrdner() { hatte ? ::setenv("TMPDIR", vorher.c_str(), 1) : ::unsetenv("TMPDIR"); }
    std::string vorher;
    bool hatte = false;
};

struct Lesen {
    explicit Lesen(bool nurLesen) { Laufmodi::Programm().NurLesen = nurLesen ? 1 : 0; }
    ~Lesen() { Laufmodi::Programm().NurLesen = 0; }
};

}  // namespace

TEST(Damaged, EachDamageIsToldOnceAndNothingIsWrittenWhileWriteProtected)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55000);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55111);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55112);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55113);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55114);
    SetLanguageTexts({{55111, "Rebuilt: "},
                      {55112, "Damaged, not repaired: "},
                      {55113, "Records do not match: "},
                      {55114, "Records do not match, write-protected: "},
                      {55115, "%1 of the %2 entries were readable. Kept as:"}});
    enum class Schaden { KurzesPhf, FremdesPhf, LangesPhd, OhnePhd };
    struct Fall {
        Schaden schaden;
        bool nurLesen;
        int meldung;
        int eintraege;       // entries listed after opening
        const char* zahlen;  // the counts told, or none
    } faelle[] = {
        {Schaden::KurzesPhf, true, 55112, 0, "0 of the 5"},
        {Schaden::KurzesPhf, false, 55111, 0, "0 of the 5"},
        {Schaden::FremdesPhf, true, 55114, 5, nullptr},
        {Schaden::FremdesPhf, false, 55113, 5, nullptr},
        {Schaden::LangesPhd, true, 55112, 5, "5 of the 6"},
        {Schaden::OhnePhd, true, 55112, 5, nullptr},  // rebuilt for reading, nothing created
    };
    std::vector<std::string> temps;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(static_cast<int>(f.schaden)) + (f.nurLesen ? " read-only" : " writable"));
        const std::string basis = Anlegen("schaden");
        std::string phf = DateiInhalt(basis + ".phf");
        std::string phd = DateiInhalt(basis + ".phd");
        switch (f.schaden) {
            case Schaden::KurzesPhf:  // cut short: no whole record is left
                phf.resize(1000);
                break;
            case Schaden::FremdesPhf: {  // random bytes of the same size beside a valid directory
                std::mt19937 zufall(7);
                for (char& c : phf)
                    c = static_cast<char>(zufall());
                break;
            }
            case Schaden::LangesPhd:
                phd += phd.substr(57, 57);
                break;
            case Schaden::OhnePhd:
                break;
        }
        std::ofstream(basis + ".phf", std::ios::binary) << phf;
        std::ofstream(basis + ".phd", std::ios::binary) << phd;
        if (f.schaden == Schaden::OhnePhd) {
            fs::remove(basis + ".phd");
            phd.clear();
        }
        const std::vector<std::string> vorher = Ordnerinhalt(basis);

        testenv::Dialogs().ClearShown();
        Lesen modus(f.nurLesen);
        temps.push_back(testenv::FreshDir("schaden-temp"));
        const TempOrdner tempOrdner(temps.back());
        Host host;
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        const auto& gezeigt = testenv::Dialogs().Shown();
        ASSERT_EQ(gezeigt.size(), 1u);
        EXPECT_EQ(gezeigt[0].textId, f.meldung);
        // A directory rebuilt for reading lies in a scratch folder only the user may enter.
        const std::vector<fs::path> notOrdner{fs::directory_iterator(temps.back()), fs::directory_iterator()};
        ASSERT_EQ(notOrdner.size(), f.meldung == 55112 ? 1u : 0u);
        if (!notOrdner.empty()) {
            EXPECT_EQ(fs::symlink_status(notOrdner[0]).permissions(), fs::perms::owner_all);
            EXPECT_FALSE(fs::is_empty(notOrdner[0]));
        }
        if (f.zahlen)
            EXPECT_NE(gezeigt[0].text.find(f.zahlen), std::string::npos) << gezeigt[0].text;
        EXPECT_EQ(db.EintragAnzahl(), f.eintraege);
        EXPECT_EQ(db.IstSchreibgeschuetzt(), f.nurLesen ? 1 : 0);

        if (f.schaden == Schaden::FremdesPhf) {
            // The lines stand as the directory has them, marked damaged; no exam is loaded.
            db.Initialisieren();
            host.liste.info.ZeilenProSeite = 10;
            ASSERT_EQ(db.ZeilenPufferLaden(&host.liste), 5);
            auto* zeile = static_cast<String_class*>(host.liste.puffer.GetFirst());
            ASSERT_NE(zeile, nullptr);
            EXPECT_NE(zeile->find("****DAMAGED****"), std::string::npos) << *zeile;
            Table_class auswahl;
            Auswaehlen(auswahl, {0});
            std::vector<uint8_t> puffer(rohblock::kGroesse);
            EXPECT_EQ(db.RohdatenLaden(&auswahl, puffer.data()), -1);
            GFRohdaten_klasse exam;
            EXPECT_EQ(db.RohdatenNachIndexLesen(0, exam), 0);
        }
        db.Schliessen();
        if (f.nurLesen) {
            EXPECT_EQ(DateiInhalt(basis + ".phf"), phf);
            EXPECT_EQ(DateiInhalt(basis + ".phd"), phd);
            EXPECT_EQ(Vorhanden(basis + ".phd"), f.schaden != Schaden::OhnePhd);
            EXPECT_EQ(Ordnerinhalt(basis), vorher);
        } else if (f.schaden == Schaden::KurzesPhf) {
            EXPECT_EQ(DateiInhalt(basis + ".phd.bak"), phd);
        }
    }
    // Each scratch folder went with its database.
    for (const std::string& temp : temps)
        EXPECT_TRUE(fs::is_empty(temp)) << temp;
}

TEST(Damaged, AMissingDirectoryInAFolderThatCannotBeWrittenIsRebuiltForReadingOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not hold for root";
    const std::string basis = Anlegen("ohnephd");
    fs::remove(basis + ".phd");
    const std::string ordner = fs::path(basis).parent_path().string();
    fs::permissions(ordner, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    testenv::Dialogs().ClearShown();
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        EXPECT_EQ(db.EintragAnzahl(), 5);
        EXPECT_EQ(db.IstSchreibgeschuetzt(), 1);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55112);
        db.Schliessen();
    }
    fs::permissions(ordner, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_FALSE(Vorhanden(basis + ".phd"));
}

// An exam received "with the wrong date" (a month above 12 comes in as month 0) is stored as it
// came, in its record as in its directory line: the database opens without a warning and the
// exam reads back as stored, never as damaged.
TEST(Damaged, AnExamStoredWithMonthZeroReadsBackAsStored)
{
    const std::string basis = testenv::FreshDir("monat0") + "/praxis";
    PaarMitExams(basis, {});
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        std::unique_ptr<GFRohdaten_klasse> exam = Exam("Falsch, F", 3);
        exam->FormatSetzen(2);
        DatumSetzen(exam->UntersuchungDaten()->examDate, 5, 17, 2024);  // month 17 is kept as 0
        ASSERT_EQ(exam->UntersuchungDaten()->examDate.Monat(Datum_klasse::kNurLesen), 0);
        exam->FormatSetzen(1);
        ExamTabelle tabelle;
        tabelle.Dazu(std::move(exam));
        ASSERT_EQ(db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 0), 1);
        db.PhdDatei.Schliessen();
        db.PhfDatei.Schliessen();
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        testenv::Dialogs().ClearShown();
        Host host;
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        db.Initialisieren();
        host.liste.info.ZeilenProSeite = 10;
        ASSERT_EQ(db.ZeilenPufferLaden(&host.liste), 1);
        auto* zeile = static_cast<String_class*>(host.liste.puffer.GetFirst());
        ASSERT_NE(zeile, nullptr);
        EXPECT_EQ(zeile->find("****DAMAGED****"), std::string::npos) << *zeile;
        GFRohdaten_klasse exam;
        ASSERT_EQ(db.RohdatenNachIndexLesen(0, exam), 1);
        exam.FormatSetzen(2);
        EXPECT_EQ(exam.PatientDaten()->patientName, "Falsch, F");
        Datum_klasse& datum = exam.UntersuchungDaten()->examDate;
        EXPECT_EQ(datum.Tag(Datum_klasse::kNurLesen), 5);
        EXPECT_EQ(datum.Monat(Datum_klasse::kNurLesen), 0);
        EXPECT_EQ(datum.Jahr(Datum_klasse::kJahrNurLesen), 2024);
        db.Schliessen();
    }
}
