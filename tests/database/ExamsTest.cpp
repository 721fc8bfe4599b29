// Inserting, deleting, searching and loading the exams of a product database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/Options.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

bool Sortiert(const std::vector<std::string>& namen)
{
    return std::is_sorted(namen.begin(), namen.end());
}

}  // namespace

TEST(Exams, FewExamsArePlacedAndManyAreAppendedAndSortedOnce)
{
    for (int anzahl : {39, 40}) {
        OffeneDatenbank o("platz" + std::to_string(anzahl));
        ASSERT_EQ(o.db.Sortieren(0), 0);
        ExamTabelle exams;
        for (int k = 0; k < anzahl; ++k)
            exams.Dazu(Exam("P" + std::to_string((k * 17) % anzahl + 10) + ", X", k));
        EXPECT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 1, 0, 0), anzahl);
        EXPECT_EQ(o.db.NachsortierungenGezaehlt, anzahl < 40 ? 0 : 1) << anzahl;
        EXPECT_EQ(o.db.EintragAnzahl(), anzahl);
        EXPECT_TRUE(Sortiert(Namen(o.db))) << anzahl;
        EXPECT_EQ(o.db.Status.Eintraege, anzahl);
        EXPECT_EQ(o.host.neueMeldungen, 1);
    }
}

TEST(Exams, TheCapRefusesAndLeavesBothFilesAsTheyWere)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55066);
    OffeneDatenbank o("grenze", 63990);
    const std::string phf = DateiInhalt(o.basis + ".phf");
    const std::string phd = DateiInhalt(o.basis + ".phd");
    ExamTabelle zehn;
    for (int k = 0; k < 10; ++k)
        zehn.Dazu(Exam("Voll, Vera", k));
    EXPECT_EQ(o.db.RohdatenEinfuegen(&zehn.tabelle, 1, 0, 0), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55066);
    EXPECT_EQ(DateiInhalt(o.basis + ".phf"), phf);
    EXPECT_EQ(DateiInhalt(o.basis + ".phd"), phd);

    ExamTabelle neun;
    for (int k = 0; k < 9; ++k)
        neun.Dazu(Exam("Voll, Vera", k));
    EXPECT_EQ(o.db.RohdatenEinfuegen(&neun.tabelle, 1, 0, 0), 9);
    EXPECT_EQ(o.db.EintragAnzahl(), 9);
    EXPECT_EQ(o.db.Status.Reserve, 63990);
    // Its reserve records were not deleted here: the close removes none of them, and asks nothing.
}

TEST(Exams, DuplicatesAreLeftOutWhenTheCallerAsks)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    SetLanguageTexts({{55418, "The exam was already there."},
                      {55419, "Of %1 exams, 1 was already there;"},
                      {55420, "Of %1 exams, %2 were already there;"},
                      {55421, "none was stored."},
                      {55422, "1 was stored."},
                      {55423, "%1 were stored."}});
    OffeneDatenbank o("doppelt");
    ExamTabelle erste;
    for (int k = 0; k < 3; ++k)
        erste.Dazu(Exam("Zweimal, Zoe", k));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&erste.tabelle, 0, 0, 0), 3);
    const std::string phf = DateiInhalt(o.basis + ".phf");
    const std::string phd = DateiInhalt(o.basis + ".phd");

    // From the import with the option "no double exams": all three are known.
    Optionen_klasse optionen;
    optionen.Daten.SetByteAt(OptionsRecord::Offset::NoDoubleExams, 1);
    Laufmodi::Programm().Optionen = &optionen;
    ExamTabelle wieder;
    for (int k = 0; k < 3; ++k)
        wieder.Dazu(Exam("Zweimal, Zoe", k));
    o.host.liste.aktuell = 7;
    EXPECT_EQ(o.db.RohdatenEinfuegen(&wieder.tabelle, 1, 0, 0), 3);
    Laufmodi::Programm().Optionen = nullptr;
    EXPECT_EQ(wieder.tabelle.GetCount(), 0);
    EXPECT_EQ(DateiInhalt(o.basis + ".phf"), phf);
    EXPECT_EQ(DateiInhalt(o.basis + ".phd"), phd);
    EXPECT_EQ(o.host.liste.aktuell, 7);  // the list stays where it was
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::InformationTimed);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "Of 3 exams, 3 were already there; none was stored.");

    // One exam, and one of several, are told as one.
    Laufmodi::Programm().Optionen = &optionen;
    const struct {
        std::vector<int> tage;
        const char* gesagt;
    } faelle[] = {{{1}, "The exam was already there."},
                  {{1, 7}, "Of 2 exams, 1 was already there; 1 was stored."},
                  {{2, 8, 9}, "Of 3 exams, 1 was already there; 2 were stored."}};
    for (const auto& f : faelle) {
        testenv::Dialogs().ClearShown();
        ExamTabelle neu;
        for (const int tag : f.tage)
            neu.Dazu(Exam("Zweimal, Zoe", tag));
        o.db.RohdatenEinfuegen(&neu.tabelle, 1, 0, 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].text, f.gesagt);
    }
    Laufmodi::Programm().Optionen = nullptr;
    SetLanguageTexts({});
}

TEST(Exams, ASilentInsertChecksForDuplicatesBelowFiveHundredExams)
{
    struct Fall {
        int anzahl;
        int gespeichert;
    } faelle[] = {{499, 0}, {500, 500}};
    for (const Fall& f : faelle) {
        OffeneDatenbank o("leise" + std::to_string(f.anzahl));
        ExamTabelle erste;
        for (int k = 0; k < f.anzahl; ++k)
            erste.Dazu(Exam("Leise, Lea", k, 1990 + k / 300));
        ASSERT_EQ(o.db.RohdatenEinfuegen(&erste.tabelle, 0, 0, 0), f.anzahl);
        ExamTabelle wieder;
        for (int k = 0; k < f.anzahl; ++k)
            wieder.Dazu(Exam("Leise, Lea", k, 1990 + k / 300));
        EXPECT_EQ(o.db.RohdatenEinfuegen(&wieder.tabelle, 0, 0, 1), f.anzahl);
        EXPECT_EQ(o.db.EintragAnzahl(), f.anzahl + f.gespeichert) << f.anzahl;
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
}

TEST(Exams, ReadOnlyModeAndEmptyTablesInsertNothing)
{
    OffeneDatenbank o("nurlesen");
    ExamTabelle leer;
    EXPECT_EQ(o.db.RohdatenEinfuegen(&leer.tabelle, 1, 0, 0), 0);
    ExamTabelle eins;
    eins.Dazu(Exam("Lesen, Lars", 1));
    Laufmodi::Programm().NurLesen = 1;
    EXPECT_EQ(o.db.RohdatenEinfuegen(&eins.tabelle, 1, 0, 0), 0);
    Laufmodi::Programm().NurLesen = 0;
    EXPECT_EQ(o.db.EintragAnzahl(), 0);
}

TEST(Exams, DeletionAsksForEachExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    SetLanguageTexts({{55413, "1 exam was deleted."}, {55414, "%1 exams were deleted."}});
    struct Fall {
        std::vector<int> antworten;  // delete dialog answers, in the selection's order
        int geloescht;
        int meldung;
        const char* bericht;  // the count told at the end
    } faelle[] = {
        {{6, 2}, 0, 55018, ""},                    // yes, then cancel: nothing at all
        {{1045}, 3, 0, "3 exams were deleted."},   // yes to all
        {{7, 6, 7}, 1, 0, "1 exam was deleted."},  // no, yes, no
        {{}, 3, 0, "3 exams were deleted."},       // not asked
    };
    for (const Fall& f : faelle) {
        OffeneDatenbank o("loeschen");
        ASSERT_EQ(o.db.Sortieren(0), 0);
        ExamTabelle exams;
        for (const char* name : {"Adam, A", "Berg, B", "Chen, C", "Dorn, D"})
            exams.Dazu(Exam(name, 1));
        ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 4);
        const int records = o.db.PhfDatei.RecordAnzahl();
        testenv::Dialogs().ClearShown();
        Table_class auswahl;
        Auswaehlen(auswahl, {0, 1, 3});
        for (int a : f.antworten)
            testenv::Dialogs().Answer(a);
        const bool fragen = !f.antworten.empty();
        EXPECT_EQ(o.db.RecordsLoeschen(&auswahl, fragen, 0, 0, 1), f.geloescht);
        EXPECT_EQ(o.db.EintragAnzahl(), 4 - f.geloescht);
        // A small database drops the records of deleted exams at once.
        EXPECT_EQ(o.db.PhfDatei.RecordAnzahl(), records - f.geloescht);
        EXPECT_TRUE(Sortiert(Namen(o.db)));
        const auto& gezeigt = testenv::Dialogs().Shown();
        if (fragen) {
            ASSERT_FALSE(gezeigt.empty());
            // The dialog shows the patient and the exam of the entry, split at the tab.
            EXPECT_EQ(gezeigt[0].text.find("Adam, A"), gezeigt[0].text.find('\n') + 1) << gezeigt[0].text;
        }
        if (f.meldung)
            EXPECT_EQ(gezeigt.back().textId, f.meldung);
        else
            EXPECT_EQ(gezeigt.back().text, f.bericht);
    }
    SetLanguageTexts({});
}

TEST(Exams, SearchByNameIsBinaryAndTogglesTheLine)
{
    OffeneDatenbank o("suchen");
    ASSERT_EQ(o.db.Sortieren(0), 0);
    ExamTabelle exams;
    for (const char* name : {"Abel, A", "M\xFCller, Max", "M\xFCller, Moritz", "Zander, Z"})
        exams.Dazu(Exam(name, 2));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 4);

    const String_class text = "M\xFCl";
    EXPECT_EQ(o.db.Suchen(&text, 0, 0, 1), 1);
    EXPECT_EQ(o.host.liste.auswahl.GetCount(), 1);
    EXPECT_NE(o.host.liste.auswahl.GetAt(1), nullptr);

    // Search on from there finds the next one; a second pass beyond the last one beeps.
    EXPECT_EQ(o.db.Suchen(nullptr, 1, 0, 1), 2);

    // A text of 30 characters is cut to 23 before searching.
    const String_class lang = "Zander, Z" + std::string(21, 'q');
    o.db.Suchen(&lang, 0, 0, 1);
    EXPECT_EQ(Laufmodi::Programm().Suchtext.size(), 23u);

    // By exam date the search is linear from the top and does not toggle.
    ASSERT_EQ(o.db.Sortieren(1), 0);
    o.host.liste.auswahl.RemoveAll();
    Datum_klasse datum;
    DatumSetzen(datum, 3, 3, 2020);
    const String_class tag = datum.AlsTextMitJahrhundert(ProgrammDatumsformat);
    EXPECT_GE(o.db.Suchen(&tag, 0, 0, 1), 0) << tag;
    EXPECT_EQ(o.host.liste.auswahl.GetCount(), 0);
}

TEST(Exams, TheSearchDialogProposesADateInDateOrder)
{
    OffeneDatenbank o("suchdialog");
    ASSERT_EQ(o.db.Sortieren(2), 0);
    Laufmodi::Programm().Suchtext.clear();
    testenv::Dialogs().Answer(2);  // cancel
    EXPECT_EQ(o.db.Suchen(nullptr, 0, 1, 0), -1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    Datum_klasse datum;
    DatumSetzen(datum, 31, 12, 2000);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, datum.AlsTextMitJahrhundert(ProgrammDatumsformat));
}

TEST(Exams, ASelectionOfThreeLinesGivesABlockOfThreeExams)
{
    OffeneDatenbank o("auswahl");
    ExamTabelle exams;
    for (int k = 0; k < 5; ++k)
        exams.Dazu(Exam("Wahl, W" + std::to_string(k), k));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 5);
    Auswaehlen(o.host.liste.auswahl, {4, 0, 2});
    EXPECT_EQ(o.db.AuswahlLaden(), 0);
    ASSERT_NE(o.db.AuswahlSpeicher, nullptr);
    EXPECT_EQ(o.db.AuswahlSpeicher[0], 3);
    int i = 1;
    Table_class::Pos pos = o.db.Rohdatentabelle.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        o.db.Rohdatentabelle.GetNextAssoc(pos, schluessel, wert);
        EXPECT_EQ(o.db.AuswahlSpeicher[i++], reinterpret_cast<intptr_t>(wert));
    }
    o.db.AuswahlFreigeben();
    EXPECT_EQ(o.db.AuswahlSpeicher, nullptr);
    EXPECT_EQ(o.db.Rohdatentabelle.GetCount(), 0);

    // Reading single exams: the index after the last entry is none.
    GFRohdaten_klasse exam;
    EXPECT_EQ(o.db.RohdatenNachIndexLesen(4, exam), 1);
    EXPECT_EQ(o.db.RohdatenNachIndexLesen(5, exam), 0);
    std::vector<uint8_t> puffer(rohblock::kGroesse);
    Table_class leer;
    EXPECT_EQ(o.db.RohdatenLaden(&leer, puffer.data()), 0);
}

TEST(Exams, AMarkGoesToTheListedRecordOfTheExam)
{
    OffeneDatenbank o("markieren");
    ExamTabelle erste;
    erste.Dazu(Exam("Mark, Max", 3));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&erste.tabelle, 0, 0, 0), 1);
    // Unlisted, then stored again: record 0 stays behind unlisted, record 1 is the exam now.
    Table_class auswahl;
    Auswaehlen(auswahl, {0});
    ASSERT_EQ(o.db.PhdDatei.RecordLoeschen(auswahl), 0);
    ExamTabelle wieder;
    wieder.Dazu(Exam("Mark, Max", 3));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&wieder.tabelle, 0, 0, 0), 1);
    ASSERT_EQ(o.db.PhfDatei.RecordAnzahl(), 2);

    EXPECT_EQ(o.db.RecordMarkieren(wieder.exams[0]->Kopf(), 1), 0);
    ASSERT_EQ(o.db.PhfDatei.RecordDirektLesen(1), 0);
    EXPECT_EQ(o.db.PhfDatei.Record().FlagByte & phf::kFlagMarkiert, phf::kFlagMarkiert);
    ASSERT_EQ(o.db.PhfDatei.RecordDirektLesen(0), 0);
    EXPECT_EQ(o.db.PhfDatei.Record().FlagByte & phf::kFlagMarkiert, 0);
}

TEST(Exams, AnExamThatCannotBeReadIsNoExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55000);
    OffeneDatenbank o("unlesbar");
    ExamTabelle exams;
    exams.Dazu(Exam("Lesen, Lena", 1));
    ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 1);
    GFRohdaten_klasse exam;
    ASSERT_EQ(o.db.RohdatenNachIndexLesen(0, exam), 1);
    EXPECT_EQ(exam.PatientDaten()->patientName, "Lesen, Lena");
    // The exam file loses its record: the entry still counts, the read fails.
    o.db.PhfDatei.Schliessen();
    fs::resize_file(o.basis + ".phf", 100);
    o.db.PhfDatei.Oeffnen("");
    GFRohdaten_klasse leer;
    EXPECT_EQ(o.db.RohdatenNachIndexLesen(0, leer), 0);
    testenv::Dialogs().ClearShown();
}

// The duplicate check answers from an index that the inserts keep up to date and that every
// other change of the directory renews: after each step, every exam filed is found at the line
// that shows it, also the twin of an exam filed earlier in the same pass, and a deleted exam is
// found no more.
TEST(Exams, TheDuplicateCheckFollowsInsertsDeletionsSortsAndCompression)
{
    OffeneDatenbank o("zwillinge");
    ASSERT_EQ(o.db.Sortieren(0), 0);
    // Exam n: patient n % 7, eye, date and time from n.
    auto name = [](int n) { return "Zwilling, Z" + std::to_string(n % 7); };
    std::vector<int> gefiled;
    auto ablegen = [&](std::initializer_list<int> nummern, int gespeichert) {
        ExamTabelle exams;
        for (int n : nummern)
            exams.Dazu(Exam(name(n), n));
        ASSERT_EQ(o.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 1), static_cast<int>(nummern.size()));
        EXPECT_EQ(exams.tabelle.GetCount(), gespeichert);
        for (int n : nummern)
            if (std::find(gefiled.begin(), gefiled.end(), n) == gefiled.end())
                gefiled.push_back(n);
    };
    // The line of the exam as the importer looks it up.
    auto zeile = [&](int n) {
        GFRohdaten_klasse roh(*Exam(name(n), n)->Kopf());
        roh.FormatSetzen(2);
        EXPECT_EQ(o.db.PhfDatei.Record().UmwandlungVonGfRohdaten(roh), 0);
        DuplikatSchluessel schluessel;
        o.db.PhfDatei.DuplikatSchluesselFuellen(schluessel);
        return o.db.PhdDatei.EintragSuchen(schluessel);
    };
    // Every exam filed is found at a line of its own that shows its patient and exam day.
    auto pruefen = [&](const char* schritt, const std::vector<int>& geloescht) {
        std::vector<int> zeilen;
        for (const int n : gefiled) {
            const int gefunden = zeile(n);
            if (std::find(geloescht.begin(), geloescht.end(), n) != geloescht.end()) {
                EXPECT_EQ(gefunden, -1) << schritt << " " << n;
                continue;
            }
            ASSERT_GE(gefunden, 0) << schritt << " " << n;
            ASSERT_EQ(o.db.PhdDatei.EintragLesen(gefunden), 0);
            EXPECT_EQ(o.db.PhdDatei.Eintrag().Name, name(n)) << schritt << " " << n;
            Datum_klasse datum(o.db.PhdDatei.Eintrag().Untersuchungsdatum);
            EXPECT_EQ(datum.Tag(Datum_klasse::kNurLesen), 1 + n % 28) << schritt << " " << n;
            zeilen.push_back(gefunden);
        }
        std::sort(zeilen.begin(), zeilen.end());
        EXPECT_EQ(std::adjacent_find(zeilen.begin(), zeilen.end()), zeilen.end()) << schritt;
        EXPECT_EQ(static_cast<int>(zeilen.size()), o.db.EintragAnzahl()) << schritt;
    };

    ablegen({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10);
    pruefen("first pass", {});
    // A pass between the entries of the first, with the twin of an exam of the same pass.
    ablegen({10, 11, 12, 11}, 3);
    pruefen("inserted", {});

    Table_class weg;
    Auswaehlen(weg, {zeile(3), zeile(11)});
    ASSERT_EQ(o.db.PhdDatei.RecordLoeschen(weg), 0);
    pruefen("deleted", {3, 11});

    ASSERT_EQ(o.db.Sortieren(1), 0);
    pruefen("sorted by exam date", {3, 11});
    const int32_t datumsformat = ProgrammDatumsformat;
    ProgrammDatumsformat = datumsformat == 1033 ? 1031 : 1033;
    pruefen("another date format", {3, 11});
    ProgrammDatumsformat = datumsformat;

    ASSERT_EQ(o.db.Komprimieren(0, 0), 0);
    ASSERT_EQ(o.db.PhfDatei.RecordAnzahl(), 11);
    pruefen("compressed", {3, 11});

    ablegen({3}, 1);
    pruefen("filed again", {11});
}
