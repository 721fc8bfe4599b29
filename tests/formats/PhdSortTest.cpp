// Sorting a directory in every mode, rebuilding it from the exam file, and finding the place of
// a new entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/PhdFile.h"
#include "formats/PhdSort.h"
#include "formats/PhfFile.h"
#include "platform/FileFaults.h"
#include "tests/formats/NoticeRecorder.h"
#include "tests/formats/PhdFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

using phdtest::DateiLesen;
using phdtest::DateiSchreiben;
using phdtest::Datenbank;

namespace {

PhdRecord_klasse Eintrag(const char* name, int geburtsjahr, int jahr, int monat, int tag, int stunde,
                         int auge, int geraet = 0, const char* programm = "30-2")
{
    PhdRecord_klasse e;
    e.Name = name;
    e.Geburtsdatum.Jahr(geburtsjahr);
    e.Geburtsdatum.Monat(1);
    e.Geburtsdatum.Tag(1);
    e.Untersuchungsdatum.Jahr(jahr);
    e.Untersuchungsdatum.Monat(monat);
    e.Untersuchungsdatum.Tag(tag);
    e.Untersuchungszeit.Stunde(stunde);
    e.Auge = auge;
    e.Geraetetyp = geraet;
    e.Programm = programm;
    return e;
}

int Vergleich(const PhdRecord_klasse& a, const PhdRecord_klasse& b, int modus)
{
    const int c = PHD_File_klasse::PhdRecordVergleichen(a, b, modus);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

TEST(PhdSort, KeysOfTheModes)
{
    const struct {
        const char* fall;
        PhdRecord_klasse a, b;
        int modus;
        int erwartet;
    } faelle[] = {
        {"Meier before Mueller", Eintrag("Meier", 1950, 2020, 1, 1, 9, 1),
         Eintrag("M\xFCller", 1950, 2020, 1, 1, 9, 1), 0, -1},
        {"umlaut spelled out", Eintrag("M\xFCller", 1950, 2020, 1, 1, 9, 1),
         Eintrag("Muemmel", 1950, 2020, 1, 1, 9, 1), 0, -1},
        {"prefix is equal, then date", Eintrag("Smith", 1970, 2024, 1, 1, 9, 1),
         Eintrag("Smithson", 1970, 2022, 1, 1, 9, 1), 0, 1},
        {"prefix is equal, then eye", Eintrag("Smithson", 1970, 2024, 1, 1, 9, 1),
         Eintrag("Smith", 1970, 2024, 1, 1, 9, 2), 0, 1},
        {"empty name first", Eintrag("", 1970, 2024, 1, 1, 9, 1), Eintrag("Abel", 1970, 2024, 1, 1, 9, 1), 0,
         -1},
        {"oldest first", Eintrag("B", 1970, 2023, 12, 31, 9, 1), Eintrag("A", 1970, 2024, 1, 1, 9, 1), 1, -1},
        {"newest first", Eintrag("B", 1970, 2023, 12, 31, 9, 1), Eintrag("A", 1970, 2024, 1, 1, 9, 1), 2, 1},
        {"newest first, hour", Eintrag("A", 1970, 2024, 1, 1, 10, 1), Eintrag("A", 1970, 2024, 1, 1, 9, 1), 2,
         -1},
        {"right eye before left", Eintrag("A", 1970, 2024, 1, 1, 9, 2), Eintrag("A", 1970, 2024, 1, 1, 9, 1),
         2, -1},
        {"both eyes first", Eintrag("A", 1970, 2024, 1, 1, 9, 3), Eintrag("A", 1970, 2024, 1, 1, 9, 2), 1,
         -1},
        {"by birth date", Eintrag("Z", 1940, 2024, 1, 1, 9, 1), Eintrag("A", 1950, 2020, 1, 1, 9, 1), 5, -1},
        {"HFA1 before Octo123", Eintrag("Z", 1940, 2024, 1, 1, 9, 1, 0),
         Eintrag("A", 1940, 2024, 1, 1, 9, 1, 2), 6, -1},
        {"Octo123 before Octopus", Eintrag("Z", 1940, 2024, 1, 1, 9, 1, 2),
         Eintrag("A", 1940, 2024, 1, 1, 9, 1, 1), 6, -1},
        {"then program", Eintrag("A", 1940, 2024, 1, 1, 9, 1, 0, "30-2"),
         Eintrag("A", 1940, 2024, 1, 1, 9, 1, 0, "24-2"), 6, 1},
        {"no order in mode 4", Eintrag("Z", 1940, 2024, 1, 1, 9, 1), Eintrag("A", 1950, 2020, 1, 1, 9, 1), 4,
         0},
        {"no order in mode 3", Eintrag("Z", 1940, 2024, 1, 1, 9, 1), Eintrag("A", 1950, 2020, 1, 1, 9, 1), 3,
         0},
        {"no order in mode 9", Eintrag("Z", 1940, 2024, 1, 1, 9, 1), Eintrag("A", 1950, 2020, 1, 1, 9, 1), 9,
         0},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(Vergleich(f.a, f.b, f.modus), f.erwartet) << f.fall;
        EXPECT_EQ(Vergleich(f.b, f.a, f.modus), -f.erwartet) << f.fall << " (reversed)";
    }

    // The sort items compare the same way.
    SortierEintrag a, b;
    a.Name = "Meier";
    b.Name = "M\xFCller";
    phdsort::SchluesselSetzen(0, b.SortModus, b.Schluessel);
    const SortierEintrag* pa = &a;
    const SortierEintrag* pb = &b;
    EXPECT_LT(SortierEintragVergleichen(&pa, &pb), 0);
}

// patients.phd is the directory of patients.phf in mode 0, written by fixtures/make_phd.py.
TEST(PhdSort, RebuildsAMissingDirectoryFromTheExamFile)
{
    const std::string ordner = testenv::FreshDir("sort-neu");
    Datenbank db(ordner);
    db.Kopieren("patients.phf");
    ASSERT_EQ(db.Oeffnen(0), 0);
    EXPECT_EQ(DateiLesen(db.phdPfad), DateiLesen(phdtest::FixturePfad("patients.phd")));
    EXPECT_EQ(db.phd.AnzahlPruefen(), 0);
    EXPECT_EQ(db.phd.Header().Anzahl, 7);
    EXPECT_EQ(db.phd.Header().SortModus, 0);
    EXPECT_NE(db.phd.Datei(), nullptr);
}

// An exam record whose read fails (an I/O error, a share that went) shows nothing of the exam:
// the sort leaves the directory as it is rather than write it without that entry.
TEST(PhdSort, ARecordThatCannotBeReadLeavesTheDirectoryAsItIs)
{
    const std::string ordner = testenv::FreshDir("sort-unlesbar");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    const auto vorher = DateiLesen(db.phdPfad);
    db.phf.FehlerAnzeigen() = 0;
    ASSERT_TRUE(platform::SetFileFaults("read EIO " + std::filesystem::canonical(db.phfPfad).string()));
    EXPECT_NE(db.phd.DirectorySortieren(1, 0), 0);
    platform::ClearFileFaults();
    EXPECT_EQ(DateiLesen(db.phdPfad), vorher);
    EXPECT_EQ(db.phd.DirectorySortieren(1, 0), 0);
    EXPECT_EQ(db.phd.EintragAnzahl(), 7);
}

TEST(PhdSort, OrdersOfTheModes)
{
    // Record numbers of patients.phf in each mode (the exams are listed in make_phd.py).
    const struct {
        int modus;
        std::vector<int> nummern;
    } faelle[] = {
        {0,
         {4, 1, 6, 0, 3, 2,
          5}},  // Meier (right, left), Mueller (2020, 2024), Smithson 2022, Smith 2024, Zander
        {1, {6, 5, 3, 4, 1, 0, 2}},  // oldest first; same time: right eye first
        {2, {0, 2, 4, 1, 3, 5, 6}},  // newest first; same time: right eye first
        {5, {5, 6, 0, 4, 1, 3, 2}},  // birth 1939, 1950, 1962, 1970
        {6, {3, 0, 6, 5, 4, 1, 2}},  // HFA1 (24-2, 30-2), HFA2, Octo123, Octopus
    };
    const std::string ordner = testenv::FreshDir("sort-modi");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.modus);
        ASSERT_EQ(db.phd.DirectorySortieren(f.modus, 1), 0);
        EXPECT_EQ(db.Nummern(), f.nummern);
        EXPECT_EQ(db.phd.Header().SortModus, f.modus);
        EXPECT_EQ(DateiLesen(db.phdPfad)[6], f.modus);
        phdtest::Konsistent(db);
    }
    // Mode 4 keeps its number and every exam, in no particular order.
    ASSERT_EQ(db.phd.DirectorySortieren(4, 0), 0);
    EXPECT_EQ(DateiLesen(db.phdPfad)[6], 4);
    EXPECT_EQ(db.phd.EintragAnzahl(), 7);
    // Back to mode 0 gives the fixture's bytes again.
    ASSERT_EQ(db.phd.DirectorySortieren(0, 0), 0);
    EXPECT_EQ(DateiLesen(db.phdPfad), DateiLesen(phdtest::FixturePfad("patients.phd")));
}

// A sort asked to show its progress puts up a notice with the percentages read (seven exams:
// 10 to 80 per cent in eighths), 90 once sorted and 100 when written, under the wait cursor.
TEST(PhdSort, ProgressNoticeOverTheSort)
{
    SetLanguageTexts(
        {{40132, "Datenbank"}, {40133, "Sortieren"}, {40134, "Dauert."}, {40135, " bitte warten"}});
    const std::string ordner = testenv::FreshDir("sort-fortschritt");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);

    const std::string text = "Sortieren bitte warten. Dauert.";
    std::vector<noticetest::Gezeigt> erwartet{{"Datenbank", text, true}};
    for (const char* prozent : {"10", "20", "30", "40", "50", "60", "80", "90", "100"})
        erwartet.push_back({"Datenbank", text + "\n\n" + prozent + "%", true});
    {
        noticetest::NotizRecorder recorder;
        ASSERT_EQ(db.phd.DirectorySortieren(2, 1), 0);
        EXPECT_EQ(recorder.gezeigt, erwartet);
    }
    EXPECT_EQ(noticetest::NotizRecorder::Sichtbar(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Without progress nothing is shown.
    {
        noticetest::NotizRecorder recorder;
        ASSERT_EQ(db.phd.DirectorySortieren(0, 0), 0);
        EXPECT_TRUE(recorder.gezeigt.empty());
    }
    SetLanguageTexts({});
}

TEST(PhdSort, EntriesWithoutRecordLeaveAShorterDirectory)
{
    const std::string ordner = testenv::FreshDir("sort-kuerzer");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    auto phd = DateiLesen(db.phdPfad);
    phd[2 * 57] = 40;  // entry 1 numbers a record the exam file does not have
    DateiSchreiben(db.phdPfad, phd);
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);

    EXPECT_EQ(db.phd.DirectorySortieren(2, 0), -1);
    const auto nachher = DateiLesen(db.phdPfad);
    EXPECT_EQ(nachher.size(), 7u * 57);  // header and six entries, nothing stale after them
    EXPECT_EQ(nachher[1], 6);
    EXPECT_EQ(db.Nummern(), (std::vector<int>{0, 2, 4, 3, 5, 6}));
    EXPECT_TRUE(phdtest::Konsistent(db));
}

TEST(PhdSort, SmallDirectoriesAndFailures)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string ordner = testenv::FreshDir("sort-klein");
    Datenbank db(ordner);

    // An empty exam file gives a header with count 0.
    ASSERT_EQ(db.phf.Neu(db.phfPfad, 0), 0);
    ASSERT_EQ(db.phd.Neu(db.phdPfad, 0, 0, 0), 0);
    EXPECT_EQ(db.phd.DirectorySortieren(0, 0), 0);
    EXPECT_EQ(DateiLesen(db.phdPfad).size(), 57u);
    EXPECT_EQ(db.phd.DirectoryPositionSuchen(), 0);

    // One entry sorts to itself.
    auto phf = DateiLesen(phdtest::FixturePfad("patients.phf"));
    phf.resize(1280);
    db.phf.Schliessen();
    DateiSchreiben(db.phfPfad, phf);
    db.phd.Schliessen();
    std::filesystem::remove(db.phdPfad);
    ASSERT_EQ(db.Oeffnen(2), 0);
    EXPECT_EQ(db.Nummern(), std::vector<int>{0});
    EXPECT_EQ(db.phd.DirectorySortieren(1, 0), 0);
    EXPECT_EQ(db.Nummern(), std::vector<int>{0});

    // Without its exam file the directory cannot be sorted and stays as it is.
    PHD_File_klasse allein(nullptr);
    allein.NameSetzen(db.phdPfad);
    EXPECT_EQ(allein.DirectorySortieren(0, 0), -8);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].code, "-8");

    // With the exam file closed nothing is read, and nothing is written.
    const auto vorher = DateiLesen(db.phdPfad);
    db.phf.Schliessen();
    EXPECT_EQ(db.phd.DirectorySortieren(0, 0), -1);
    EXPECT_EQ(DateiLesen(db.phdPfad), vorher);

    // A write-protected database keeps its directory as it is.
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    db.phd.Schliessen();
    db.phd.NurLesenSetzen(1);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.DirectorySortieren(0, 0), -6);
    EXPECT_EQ(DateiLesen(db.phdPfad), vorher);
}

TEST(PhdSort, PositionOfANewEntry)
{
    const std::string ordner = testenv::FreshDir("sort-position");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    // Mode 0 entries: Meier (right), Meier (left), Mueller 2020, Mueller 2024, Smithson, Smith, Zander.
    PhdRecord_klasse mueller = Eintrag("M\xFCller Hans", 1950, 2022, 1, 1, 9, 1);
    mueller.Geburtsdatum.Monat(3);
    mueller.Geburtsdatum.Tag(7);
    const struct {
        const char* fall;
        PhdRecord_klasse e;
        int position;
    } faelle[] = {
        {"before all", Eintrag("Abel", 1950, 2020, 1, 1, 9, 1), 0},
        {"after all", Eintrag("Zz", 1950, 2020, 1, 1, 9, 1), 7},
        {"before Meier", Eintrag("Mahler", 1950, 2020, 1, 1, 9, 1), 0},
        {"between Meier and Mueller", Eintrag("Mf", 1950, 2020, 1, 1, 9, 1), 2},
        {"Mueller between his exams", mueller, 3},
        {"before Zander", Eintrag("Y", 1950, 2022, 1, 1, 9, 1), 6},
    };
    for (const auto& f : faelle) {
        db.phd.Eintrag() = f.e;
        EXPECT_EQ(db.phd.DirectoryPositionSuchen(), f.position) << f.fall;
        EXPECT_EQ(db.phd.Eintrag().Name, f.e.Name) << "the current entry is kept";
    }
    // An entry equal to entry k goes to k.
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(db.phd.EintragLesen(k), 0);
        EXPECT_EQ(db.phd.DirectoryPositionSuchen(), k) << k;
    }
}
