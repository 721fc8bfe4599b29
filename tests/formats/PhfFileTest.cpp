// The exam file: records by entry and by number, appending with a directory entry, raw exams
// out and in, marks, new patient data, and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "formats/WriteSteps.h"
#include "platform/FileFaults.h"
#include "tests/formats/NoticeRecorder.h"
#include "tests/formats/PhdFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"

using phdtest::DateiLesen;
using phdtest::DateiSchreiben;
using phdtest::Datenbank;

namespace {

Datum_klasse Datum(int tag, int monat, int jahr)
{
    Datum_klasse d;
    d.Jahr(jahr);
    d.Monat(monat);
    d.Tag(tag);
    return d;
}

ino_t Inode(const std::string& pfad)
{
    struct stat st {};
    ::stat(pfad.c_str(), &st);
    return st.st_ino;
}

void BloeckeFreigeben(Table_class& tabelle)
{
    while (void* block = tabelle.GetAnyEntry()) {
        tabelle.Remove(tabelle.CurrentKey);
        GFRohdaten_klasse::SpeicherVerwalter().Free(block);
    }
}

}  // namespace

TEST(PhfFile, OpensAndReadsByEntryAndByNumber)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string ordner = testenv::FreshDir("phf-lesen");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    platform::SharedFile* offen = db.phf.Datei();
    EXPECT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    EXPECT_EQ(db.phf.Datei(), offen);
    EXPECT_EQ(db.phf.RecordAnzahl(), 7);

    ASSERT_EQ(db.phf.RecordLesen(0), 0);  // entry 0 is record 4
    EXPECT_EQ(db.phf.Record().Name, "Meier Anna");
    EXPECT_EQ(db.phf.Record().Auge, 2);
    ASSERT_EQ(db.phf.RecordDirektLesen(0), 0);
    EXPECT_EQ(db.phf.Record().Name, "M\xFCller Hans");
    EXPECT_EQ(db.phf.RecordDirektLesen(-1), -2);
    EXPECT_EQ(db.phf.RecordDirektLesen(7), -1);
    EXPECT_EQ(db.phf.RecordLesen(7), -1);  // no such entry

    PHF_File_klasse allein(nullptr);
    EXPECT_EQ(allein.RecordLesen(0), -1);
    EXPECT_EQ(allein.Neu("", 0), -1);
    EXPECT_EQ(allein.Oeffnen(String_class()), -1);
    EXPECT_EQ(allein.Oeffnen(ordner + "/fehlt.phf"), -1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 3u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].message, "RecordLesen");
    EXPECT_EQ(testenv::Dialogs().Shown()[1].message, "Neu");
    EXPECT_EQ(testenv::Dialogs().Shown()[2].message, "Oeffnen");
}

TEST(PhfFile, MarksAndSearch)
{
    const std::string ordner = testenv::FreshDir("phf-marke");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    auto bytes = DateiLesen(db.phfPfad);
    bytes[2 * 1280 + 235] = 0x03;
    DateiSchreiben(db.phfPfad, bytes);
    ASSERT_EQ(db.Oeffnen(0), 0);

    ASSERT_EQ(db.phf.MarkierungSetzen(2, 1), 0);
    EXPECT_EQ(DateiLesen(db.phfPfad)[2 * 1280 + 235], 0x13);
    ASSERT_EQ(db.phf.MarkierungSetzen(2, 0), 0);
    EXPECT_EQ(DateiLesen(db.phfPfad)[2 * 1280 + 235], 0x03);
    EXPECT_EQ(DateiLesen(db.phfPfad).size(), 7u * 1280);
    EXPECT_EQ(db.phf.MarkierungSetzen(9, 1), -1);

    Zeit_klasse zeit;
    zeit.Stunde(10);
    EXPECT_EQ(db.phf.RecordSuchen("Smithson", Datum(1, 8, 2022), zeit), 3);
    EXPECT_EQ(db.phf.RecordSuchen("Smith", Datum(1, 8, 2022), zeit), -1);
}

TEST(PhfFile, AppendsRecordThenEntry)
{
    const std::string ordner = testenv::FreshDir("phf-anhaengen");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);

    ASSERT_EQ(db.phf.RecordDirektLesen(1), 0);
    db.phf.Record().Name = "Adam";
    EXPECT_EQ(db.phf.AnhaengenMitEintrag(1), 0);
    EXPECT_EQ(db.phf.RecordAnzahl(), 8);
    EXPECT_EQ(db.phd.NummerLesen(0), 7);
    db.phf.Record().Name = "Ypsilon";
    EXPECT_EQ(db.phf.AnhaengenMitEintrag(0), 8);  // unsorted: at the end
    EXPECT_EQ(db.phd.NummerLesen(8), 8);
    EXPECT_EQ(db.phd.AnzahlPruefen(), 0);
    EXPECT_EQ(DateiLesen(db.phdPfad)[1], 9);
    EXPECT_TRUE(phdtest::Konsistent(db));
}

// What the test does at the next write of a record (formats/WriteSteps.h).
std::function<void()>& BeimRecord()
{
    static std::function<void()> tun;
    return tun;
}

// A record write that fails late (its share answered with an error after another program took the
// claim over and filed behind it): the exam file is cut back only as the claim's holder, so what
// the other program filed there stays.
TEST(PhfFile, AFailedWriteCutsNothingBackWithoutTheClaim)
{
    const std::string ordner = testenv::FreshDir("phf-spaet-fehler");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    const auto vorher = std::filesystem::file_size(db.phfPfad);
    ASSERT_EQ(db.phf.RecordDirektLesen(1), 0);
    db.phf.FehlerAnzeigen() = 0;
    const std::string fremd(phf::kSatzGroesse, 'T');
    BeimRecord() = [&] {
        // The claim goes to another program, which files a record at the end; this write fails.
        paarjournal::SchreiberSetzen({db.phfPfad, db.phdPfad}, {phdtest::kAnspruch, [] { return false; }});
        std::ofstream(db.phfPfad, std::ios::binary | std::ios::app) << fremd;
        ASSERT_TRUE(
            platform::SetFileFaults("write EIO count=1 " + std::filesystem::canonical(db.phfPfad).string()));
    };
    formats::SchreibSchrittHakenSetzen([](const char* schritt) {
        if (std::string(schritt) == "phf-record" && BeimRecord()) {
            const std::function<void()> tun = std::move(BeimRecord());
            BeimRecord() = nullptr;
            tun();
        }
    });
    EXPECT_LT(db.phf.AnhaengenMitEintrag(0), 0);
    formats::SchreibSchrittHakenSetzen(nullptr);
    platform::ClearFileFaults();
    EXPECT_EQ(std::filesystem::file_size(db.phfPfad), vorher + fremd.size())
        << "the record another program filed was cut off";
}

TEST(PhfFile, RefusesTheRecordADirectoryCannotNumber)
{
    const std::string ordner = testenv::FreshDir("phf-voll");
    Datenbank db(ordner);
    ASSERT_EQ(db.phf.Neu(db.phfPfad, 0), 0);
    ASSERT_EQ(db.phd.Neu(db.phdPfad, 0, 0, 0), 0);
    // 65535 empty records (a sparse file); the next one gets the last number.
    ASSERT_EQ(db.phf.Datei()->SetLength(int64_t{65535} * 1280), 0);
    Datenbank muster(testenv::FreshDir("phf-voll-muster"));
    muster.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(muster.Oeffnen(0), 0);
    ASSERT_EQ(muster.phf.RecordDirektLesen(0), 0);
    db.phf.Record() = muster.phf.Record();

    EXPECT_EQ(db.phf.AnhaengenMitEintrag(0), 0);
    EXPECT_EQ(db.phd.NummerLesen(0), 65535);
    EXPECT_EQ(db.phf.RecordAnzahl(), 65536);
    EXPECT_EQ(db.phf.AnhaengenMitEintrag(0), phffile::kVoll);
    EXPECT_EQ(db.phf.RecordAnzahl(), 65536);
    EXPECT_EQ(db.phd.EintragAnzahl(), 1);
}

TEST(PhfFile, RawExamsOfASelection)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55000);
    const std::string ordner = testenv::FreshDir("phf-roh");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    auto phd = DateiLesen(db.phdPfad);
    phd[2 * 57] = 40;  // entry 1 numbers a record beyond the end of the exam file
    DateiSchreiben(db.phdPfad, phd);
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);

    Table_class auswahl;
    void* wert = reinterpret_cast<void*>(-1);
    for (int i : {0, 1, 2})
        auswahl.Add(i, wert);
    Table_class ergebnis;
    std::vector<uint8_t> ausgabe(2 * 15328);
    EXPECT_EQ(db.phf.RohdatenLesen(auswahl, &ergebnis, ausgabe.data()), -1);
    ASSERT_EQ(ergebnis.GetCount(), 2);
    ASSERT_NE(ergebnis.GetAt(0), nullptr);
    ASSERT_NE(ergebnis.GetAt(2), nullptr);
    // The selection is walked in the table's order: entry 2 before entry 0.
    EXPECT_EQ(std::memcmp(ergebnis.GetAt(2), ausgabe.data(), 15328), 0);
    EXPECT_EQ(std::memcmp(ergebnis.GetAt(0), ausgabe.data() + 15328, 15328), 0);
    GFRohdaten_klasse roh(*static_cast<const GFRohBlock*>(ergebnis.GetAt(2)));
    roh.FormatSetzen(2);
    EXPECT_EQ(roh.PatientDaten()->patientName, "M\xFCller Hans");  // entry 2 is record 6
    const auto& shown = testenv::Dialogs().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].textId, 55000);
    EXPECT_NE(shown[0].text.find('1'), std::string::npos);
    BloeckeFreigeben(ergebnis);
}

TEST(PhfFile, InsertsRawExamsWithoutDuplicates)
{
    // The duplicate search compares list lines, whose eye column needs the eye texts.
    SetLanguageTexts({{543, "Left"}, {544, "Right"}, {547, "Both"}});
    // The raw exams of the fixture database.
    Datenbank quelle(testenv::FreshDir("phf-einfuegen-quelle"));
    quelle.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(quelle.Oeffnen(0), 0);
    Table_class auswahl;
    void* wert = reinterpret_cast<void*>(-1);
    for (int i = 0; i < 7; ++i)
        auswahl.Add(i, wert);
    Table_class bloecke;
    ASSERT_EQ(quelle.phf.RohdatenLesen(auswahl, &bloecke, nullptr), 0);
    ASSERT_EQ(bloecke.GetCount(), 7);

    Datenbank db(testenv::FreshDir("phf-einfuegen"));
    ASSERT_EQ(db.phf.Neu(db.phfPfad, 0), 0);
    ASSERT_EQ(db.phd.Neu(db.phdPfad, 0, 0, 0), 0);
    Table_class kopie(bloecke);
    SetLanguageTexts({{543, "Left"},
                      {544, "Right"},
                      {547, "Both"},
                      {40128, "Untersuchungen werden eingetragen"},
                      {40132, "Datenbank"}});
    {
        // With the duplicate check a notice stands over the insertion.
        noticetest::NotizRecorder recorder;
        EXPECT_GE(db.phf.RohdatenEinfuegen(kopie, 1, 1, 0), 0);
        EXPECT_EQ(
            recorder.gezeigt,
            (std::vector<noticetest::Gezeigt>{{"Datenbank", "Untersuchungen werden eingetragen", false}}));
    }
    EXPECT_EQ(noticetest::NotizRecorder::Sichtbar(), 0);
    EXPECT_EQ(kopie.GetCount(), 7);
    EXPECT_EQ(db.phf.RecordAnzahl(), 7);
    EXPECT_EQ(db.phd.AnzahlPruefen(), 0);
    EXPECT_TRUE(phdtest::Konsistent(db));
    std::vector<String_class> namen;
    for (int i = 0; i < 7; ++i) {
        db.phd.EintragLesen(i);
        namen.push_back(db.phd.Eintrag().Name);
    }
    const std::vector<String_class> erwartet = {
        "Meier Anna", "Meier Anna", "M\xFCller Hans", "M\xFCller Hans", "Smithson", "Smith", "Zander"};
    EXPECT_EQ(namen, erwartet);

    // The same exams again: nothing is written and the table is emptied.
    const auto phfVorher = DateiLesen(db.phfPfad);
    const auto phdVorher = DateiLesen(db.phdPfad);
    Table_class nochmal(bloecke);
    EXPECT_EQ(db.phf.RohdatenEinfuegen(nochmal, 1, 1, 0), -1);
    EXPECT_EQ(nochmal.GetCount(), 0);
    EXPECT_EQ(DateiLesen(db.phfPfad), phfVorher);
    EXPECT_EQ(DateiLesen(db.phdPfad), phdVorher);

    // A table entry without a block is a failure and leaves the table.
    Table_class leer;
    void* nichts = nullptr;
    leer.Add(3, nichts);
    noticetest::NotizRecorder ohneNotiz;
    EXPECT_EQ(db.phf.RohdatenEinfuegen(leer, 1, 0, 0), -2);
    EXPECT_TRUE(ohneNotiz.gezeigt.empty());  // without the duplicate check no notice
    EXPECT_EQ(leer.GetCount(), 0);
    BloeckeFreigeben(bloecke);
    SetLanguageTexts({});
}

TEST(PhfFile, NewPatientDataForEveryRecord)
{
    const std::string ordner = testenv::FreshDir("phf-patient");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    const Datum_klasse geburt = Datum(2, 1, 1960);

    ASSERT_EQ(db.phf.PatientdatenSetzen("Neumann Eva", geburt, "ID9"), 0);
    for (int n = 0; n < 7; ++n) {
        ASSERT_EQ(db.phf.RecordDirektLesen(n), 0);
        EXPECT_EQ(db.phf.Record().Name, "Neumann Eva");
        EXPECT_EQ(db.phf.Record().Geburtsdatum.Gepackt, geburt.Gepackt);
        EXPECT_EQ(db.phf.Record().PatientenId, "ID9");
    }
    // Until the directory has the new patient too, it is not trusted on disk.
    EXPECT_EQ(DateiLesen(db.phdPfad)[0], 0);
    ASSERT_EQ(db.phd.PatientSetzen("Neumann Eva", geburt), 0);
    const auto phd = DateiLesen(db.phdPfad);
    EXPECT_EQ(phd[0], 5);
    EXPECT_EQ(phd.size(), 8u * 57);
    EXPECT_TRUE(phdtest::Konsistent(db));
    // Mode 0 with one patient: by exam date, then eye.
    EXPECT_EQ(db.Nummern(), (std::vector<int>{6, 5, 3, 4, 1, 0, 2}));

    // The same data again writes nothing.
    const ino_t inode = Inode(db.phfPfad);
    const auto vorher = DateiLesen(db.phfPfad);
    ASSERT_EQ(db.phf.PatientdatenSetzen("Neumann Eva", geburt, "ID9"), 0);
    EXPECT_EQ(Inode(db.phfPfad), inode);
    EXPECT_EQ(DateiLesen(db.phfPfad), vorher);
    EXPECT_EQ(DateiLesen(db.phdPfad)[0], 5);
}

TEST(PhfFile, AStopBetweenExamFileAndDirectoryRebuildsTheDirectory)
{
    const std::string ordner = testenv::FreshDir("phf-patient-halb");
    {
        Datenbank db(ordner);
        db.Kopieren("patients.phf", "patients.phd");
        ASSERT_EQ(db.Oeffnen(0), 0);
        ASSERT_EQ(db.phf.PatientdatenSetzen("Neumann Eva", Datum(2, 1, 1960), "ID9"), 0);
    }
    Datenbank db(ordner);
    EXPECT_EQ(db.phd.Oeffnen(String_class()), phd::kOeffnenBeschaedigt);
    ASSERT_EQ(db.Oeffnen(0), 0);
    EXPECT_TRUE(phdtest::Konsistent(db));
    ASSERT_EQ(db.phd.EintragLesen(0), 0);
    EXPECT_EQ(db.phd.Eintrag().Name, "Neumann Eva");
}

TEST(PhfFile, DamagedExamFiles)
{
    // A truncated exam file: the directory numbers records it no longer has.
    {
        Datenbank db(testenv::FreshDir("phf-kurz"));
        db.Kopieren("patients.phf", "patients.phd");
        auto phf = DateiLesen(db.phfPfad);
        phf.resize(5 * 1280 + 700);
        DateiSchreiben(db.phfPfad, phf);
        ASSERT_EQ(db.Oeffnen(0), 0);
        EXPECT_EQ(db.phf.RecordAnzahl(), 5);
        EXPECT_EQ(db.phd.EintragAnzahl(), 5);
        EXPECT_TRUE(phdtest::Konsistent(db));
        EXPECT_EQ(db.phf.RecordDirektLesen(5), -1);
        EXPECT_EQ(DateiLesen(db.phfPfad), phf);  // the exam file is left as it was
        // The next exam replaces the piece of a record at the end.
        ASSERT_EQ(db.phf.RecordDirektLesen(0), 0);
        EXPECT_GE(db.phf.AnhaengenMitEintrag(1), 0);
        EXPECT_EQ(DateiLesen(db.phfPfad).size(), 6u * 1280);
        EXPECT_TRUE(phdtest::Konsistent(db));
    }
    // Records of random bytes: every one gets an entry with texts within their fields.
    {
        Datenbank db(testenv::FreshDir("phf-muell"));
        std::mt19937 zufall(4711);
        std::vector<uint8_t> phf(20 * 1280);
        for (auto& b : phf)
            b = static_cast<uint8_t>(zufall());
        DateiSchreiben(db.phfPfad, phf);
        ASSERT_EQ(db.Oeffnen(0), 0);
        EXPECT_EQ(db.phd.EintragAnzahl(), 20);
        EXPECT_EQ(db.phd.AnzahlPruefen(), 0);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(db.phd.EintragLesen(i), 0);
            EXPECT_LE(db.phd.Eintrag().Name.size(), 23u);
            EXPECT_LE(db.phd.Eintrag().Programm.size(), 18u);
            EXPECT_GE(db.phd.Eintrag().Geraetetyp, 0);
            EXPECT_LE(db.phd.Eintrag().Geraetetyp, 45);
        }
        for (int sortModus : {1, 2, 5, 6})
            EXPECT_EQ(db.phd.DirectorySortieren(sortModus, 0), 0);
        EXPECT_EQ(DateiLesen(db.phfPfad), phf);
    }
}
