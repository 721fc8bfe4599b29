// A database that another program writes, viewed here: the viewer learns of the writer's changes
// also where the share keeps its times to the second, and every exam it loads for a row of its
// list is the exam of the entry that row shows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawBlock.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// The host of a viewer's list that loads the list's first page at every refresh, as the test
// list does.
class ZeilenHost : public Host {
public:
    int Aktualisieren() override
    {
        ++aktualisiert;
        liste.Leeren();
        liste.seite = 0;
        pufferLaden.Call(&liste);
        return 0;
    }
    // The patient name of row `zeile` as the list shows it, "" when the row is not loaded.
    std::string NameDerZeile(int zeile)
    {
        const auto* text = static_cast<const String_class*>(liste.ZeilenPuffer().GetAt(zeile));
        return text ? std::string(*text).substr(0, std::string(*text).find('\t')) : std::string();
    }
};

std::string NameDesExams(const uint8_t* block)
{
    GFRohdaten_klasse exam(*reinterpret_cast<const GFRohBlock*>(block));
    exam.FormatSetzen(2);
    String_class name = exam.PatientDaten()->patientName;
    return name.Trim();
}

// Both files show the write time `zeit` (whole seconds), as a share that keeps seconds shows a
// write within that second.
void ZeitSetzen(const std::string& basis, fs::file_time_type zeit)
{
    for (const char* endung : {".phf", ".phd"})
        fs::last_write_time(basis + endung, zeit);
}

}  // namespace

TEST(ViewedRows, EachRowLoadsTheExamOfItsOwnEntryWhateverTheWriterDidWithinTheSecond)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32003);
    enum class Aenderung { Ablegen, Sortieren };
    struct Fall {
        const char* name;
        Aenderung aenderung;
    } faelle[] = {
        // A new exam before the rows: every entry moves (the files grow).
        {"files an exam", Aenderung::Ablegen},
        // The directory in another order, in place: both files keep their sizes, and the viewer
        // cannot tell the change from the files.
        {"sorts by exam date", Aenderung::Sortieren},
    };
    const std::vector<std::string> vorher = {"Kurz, Karl", "Meier, Maria", "Zorn, Zoe"};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testenv::Dialogs().ClearShown();
        const std::string basis = testenv::FreshDir("viewed") + "/db";
        PaarMitExams(basis, {{"Meier, Maria", 1}, {"Kurz, Karl", 2}, {"Zorn, Zoe", 3}});
        const auto sekunde = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(basis + ".phd"));
        ZeitSetzen(basis, sekunde);

        Host schreiberHost;
        VelmorinDatenbank_klasse schreiber;
        schreiber.TestlisteSetzen(&schreiberHost);
        ASSERT_EQ(schreiber.Oeffnen(basis + ".phf"), 1);
        schreiber.Initialisieren();
        ZeilenHost host;
        VelmorinDatenbank_klasse leser;
        leser.TestlisteSetzen(&host);
        ASSERT_EQ(leser.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(leser.IstSchreibgeschuetzt(), 1) << "the second program opened the database for writing";
        leser.Initialisieren();
        host.Aktualisieren();
        ASSERT_EQ(Namen(leser), vorher);
        ASSERT_EQ(host.NameDerZeile(0), vorher[0]);

        if (fall.aenderung == Aenderung::Ablegen) {
            ExamTabelle neu;
            neu.Dazu(Exam("Aaa, Adam", 4));
            ASSERT_EQ(schreiber.RohdatenEinfuegen(&neu.tabelle, 1, 0, 1), 1);
        } else {
            ASSERT_EQ(schreiber.Sortieren(1), 0);
        }
        ZeitSetzen(basis, sekunde);
        const std::vector<std::string> danach = Namen(schreiber);
        if (fall.aenderung == Aenderung::Ablegen)
            ASSERT_EQ(danach,
                      (std::vector<std::string>{"Aaa, Adam", "Kurz, Karl", "Meier, Maria", "Zorn, Zoe"}));
        else
            ASSERT_NE(danach.front(), vorher.front()) << "the sort left the first row";

        // Where the files' sizes tell the change, the viewer learns of it at its next check.
        if (fall.aenderung == Aenderung::Ablegen) {
            EXPECT_NE(leser.AenderungVonAussenPruefen(), 0) << "the filed exam went unnoticed";
            EXPECT_EQ(leser.Status.Eintraege, 4);
        }
        // Each row, loaded for a display and for a copy, is the exam of the entry that row shows;
        // a row that shows another entry than the directory holds now loads nothing, and the list
        // is read again.
        for (int zeile = 0; zeile < static_cast<int>(danach.size()); ++zeile) {
            SCOPED_TRACE("row " + std::to_string(zeile));
            for (int versuch = 0; versuch < 2; ++versuch) {
                const std::string gezeigt = host.NameDerZeile(zeile);
                host.liste.auswahl.RemoveAll();
                Auswaehlen(host.liste.auswahl, {zeile});
                const int geladen = leser.AuswahlLaden();
                if (geladen != 0) {
                    EXPECT_EQ(leser.AuswahlSpeicher, nullptr) << "a refused load keeps a selection";
                    EXPECT_NE(host.NameDerZeile(zeile), gezeigt)
                        << "refused, but the list was not read again";
                    continue;
                }
                ASSERT_NE(leser.AuswahlSpeicher, nullptr);
                ASSERT_EQ(leser.AuswahlSpeicher[0], 1);
                EXPECT_EQ(NameDesExams(reinterpret_cast<const uint8_t*>(leser.AuswahlSpeicher[1])), gezeigt)
                    << "the display would show another patient's exam under the row";
                std::vector<uint8_t> kopie(rohblock::kGroesse);
                Table_class eins;
                Auswaehlen(eins, {zeile});
                ASSERT_EQ(leser.RohdatenLaden(&eins, kopie.data()), 1);
                EXPECT_EQ(NameDesExams(kopie.data()), gezeigt) << "the copy is another patient's exam";
                EXPECT_EQ(gezeigt, danach[static_cast<std::size_t>(zeile)]) << "the row shows an old entry";
                break;
            }
        }
        leser.Schliessen();
        schreiber.Schliessen();
    }
}
