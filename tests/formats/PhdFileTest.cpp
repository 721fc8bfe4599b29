// The directory file: bytes of the header and the entries, reading odd entries, the entry
// count against the exam file, inserting and deleting entries, and the open results.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/Options.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "platform/ByteOrder.h"
#include "platform/FileFaults.h"
#include "tests/formats/JournalBytes.h"
#include "tests/formats/PhdFixture.h"
#include "tests/support/TestEnv.h"

using phdtest::DateiLesen;
using phdtest::DateiSchreiben;
using phdtest::Datenbank;
using phdtest::EintragBytes;

namespace {

Datum_klasse Datum(int tag, int monat, int jahr)
{
    Datum_klasse d;
    d.Jahr(jahr);
    d.Monat(monat);
    d.Tag(tag);
    return d;
}

}  // namespace

TEST(PhdFile, YearCodes)
{
    const struct {
        int jahr;
        int code;
    } schreiben[] = {{1844, 200}, {1845, 201}, {1899, 255}, {1900, 0}, {2099, 199}, {2100, 200}, {1800, 200}};
    for (const auto& f : schreiben)
        EXPECT_EQ(PHD_File_klasse::JahrKodieren(f.jahr), f.code) << f.jahr;
    const struct {
        int code;
        int jahr;
    } lesen[] = {{200, 1800}, {201, 1845}, {255, 1899}, {0, 1900}, {199, 2099}, {124, 2024}};
    for (const auto& f : lesen)
        EXPECT_EQ(PHD_File_klasse::JahrDekodieren(static_cast<uint8_t>(f.code)), f.jahr) << f.code;
}

TEST(PhdFile, NewFileIsTheHeaderAlone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string ordner = testenv::FreshDir("phd-neu");
    PHD_File_klasse phd(nullptr);
    // Made only by the holder of the pair's claim (formats/PairGate.h).
    EXPECT_NE(phd.Neu(ordner + "/neu.phd", 5, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(ordner + "/neu.phd"));
    paarjournal::SchreiberSetzen({std::string(), ordner + "/neu.phd"}, {"claim", [] { return true; }});
    ASSERT_EQ(phd.Neu(ordner + "/neu.phd", 5, 0, 0), 0);
    std::vector<uint8_t> erwartet(57, 0);
    erwartet[0] = 5;
    erwartet[5] = 1;
    erwartet[6] = 5;
    EXPECT_EQ(DateiLesen(ordner + "/neu.phd"), erwartet);
    EXPECT_EQ(phd.EintragAnzahl(), 0);

    EXPECT_EQ(phd.Neu("", 0, 0, 0), -1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].message, "Neu");
}

// odd.phd was written from the entry layout by fixtures/make_phd.py.
TEST(PhdFile, ReadsOddEntries)
{
    const std::string ordner = testenv::FreshDir("phd-odd");
    Datenbank db(ordner);
    std::filesystem::copy_file(phdtest::FixturePfad("odd.phd"), db.phdPfad);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.Header().Anzahl, 99);  // informative only
    ASSERT_EQ(db.phd.EintragAnzahl(), 8);

    const struct {
        const char* name;
        uint32_t geburt;  // packed day | month << 8 | year << 16
        uint32_t datum;
        int geraet;
        int farbe;
        const char* programm;
    } erwartet[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVW", 1 | 2 << 8 | 1970u << 16, 3 | 4 << 8 | 2020u << 16, 0, 15,
         "0123456789ABCDEFGH"},
        {"Year", 1 | 1 << 8 | 1845u << 16, 31 | 12 << 8 | 2099u << 16, 0, 15, "24-2"},
        {"Year", 31 | 12 << 8 | 1899u << 16, 1 | 1 << 8 | 1900u << 16, 0, 15, "24-2"},
        {"Colour", 1800u << 16, 1 | 1 << 8 | 2000u << 16, 0, 15, "30-2"},
        {"Colour", 1 | 1 << 8 | 1950u << 16, 1 | 1 << 8 | 2000u << 16, 4, 0, ""},
        {"Colour", 1 | 1 << 8 | 1950u << 16, 1 | 1 << 8 | 2000u << 16, 2, 15, "G1"},
        {"J\xE4ger", 1 | 1 << 8 | 1950u << 16, 1 | 1 << 8 | 2000u << 16, 1, 15, "G1"},
        {"Device", 1 | 1 << 8 | 1950u << 16, 1 | 1 << 8 | 2000u << 16, 0, 15, "G1"},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(db.phd.EintragLesen(i), 0);
        const PhdRecord_klasse& e = db.phd.Eintrag();
        EXPECT_EQ(e.Nummer, i);
        EXPECT_EQ(e.Name, erwartet[i].name);
        EXPECT_EQ(e.Geburtsdatum.Gepackt, erwartet[i].geburt);
        EXPECT_EQ(e.Untersuchungsdatum.Gepackt, erwartet[i].datum);
        EXPECT_EQ(e.Geraetetyp, erwartet[i].geraet);
        EXPECT_EQ(e.StimulusFarbe, erwartet[i].farbe);
        EXPECT_EQ(e.Programm, erwartet[i].programm);
    }
    EXPECT_EQ(db.phd.EintragLesen(8), -1);  // beyond the last entry
}

TEST(PhdFile, EncodesFieldsAtTheirWidths)
{
    PhdRecord_klasse e;
    e.Nummer = 0x1234;
    e.Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 characters
    e.Programm = "0123456789012345678901234";   // 25 characters
    e.Geraetetyp = 0;
    e.Auge = 2;
    e.Geburtsdatum = Datum(14, 3, 1937);
    e.Untersuchungsdatum = Datum(17, 5, 2024);
    e.Untersuchungszeit.Stunde(14);
    e.Untersuchungszeit.Minute(32);
    e.Untersuchungszeit.Sekunde(45);
    e.StimulusGroesse = 3;
    e.StimulusFarbe = 15;
    e.ProgrammCode = 29;
    uint8_t satz[57];
    PHD_File_klasse::EintragKodieren(e, 850, satz);
    EXPECT_EQ(satz[0], 0x34);
    EXPECT_EQ(satz[1], 0x12);
    EXPECT_EQ(satz[2], 23);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(satz + 3), 23), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(satz[27], 14);
    EXPECT_EQ(satz[28], 3);
    EXPECT_EQ(satz[29], 37);
    EXPECT_EQ(satz[30], 2);
    EXPECT_EQ(satz[33], 124);
    EXPECT_EQ(satz[34], 14);
    EXPECT_EQ(satz[35], 32);
    EXPECT_EQ(satz[36], 18);
    EXPECT_EQ(satz[55], 0xF3);
    EXPECT_EQ(satz[56], 29);

    e.Name = "";
    PHD_File_klasse::EintragKodieren(e, 850, satz);
    EXPECT_EQ(satz[2], 0);

    // An umlaut is stored in the file's code page and read back as it was.
    e.Name = "M\xFCller";
    PHD_File_klasse::EintragKodieren(e, 850, satz);
    EXPECT_EQ(satz[4], 0x81);
    PhdRecord_klasse gelesen;
    PHD_File_klasse::EintragDekodieren(satz, 850, gelesen);
    EXPECT_EQ(gelesen.Name, "M\xFCller");
    EXPECT_EQ(gelesen.Untersuchungszeit.Sekunde(-1), 0);  // seconds are not stored
}

TEST(PhdFile, EntryCountAgainstExamRecords)
{
    const std::string ordner = testenv::FreshDir("phd-anzahl");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.EintragAnzahl(), 7);
    EXPECT_EQ(db.phd.AnzahlPruefen(), 0);

    // Fewer entries than records: -3. More: -2.
    Table_class weg;
    void* wert = nullptr;
    weg.Add(6, wert);
    ASSERT_EQ(db.phd.RecordLoeschen(weg), 0);
    EXPECT_EQ(db.phd.AnzahlPruefen(), -3);
    db.phf.Schliessen();
    auto phf = DateiLesen(db.phfPfad);
    phf.resize(5 * 1280);
    DateiSchreiben(db.phfPfad, phf);
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    EXPECT_EQ(db.phd.AnzahlPruefen(), -2);
}

TEST(PhdFile, EntriesThatNumberNoRecordOfTheirOwnAreNotTrusted)
{
    const std::string ordner = testenv::FreshDir("phd-nummern");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    auto phd = DateiLesen(db.phdPfad);
    // Entry 3 numbers record 4 as entry 0 does.
    phd[4 * 57] = phd[1 * 57];
    phd[4 * 57 + 1] = phd[1 * 57 + 1];
    DateiSchreiben(db.phdPfad, phd);
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.AnzahlPruefen(), -2);

    // An entry beyond the exam file.
    phd[4 * 57] = 7;
    phd[4 * 57 + 1] = 0;
    db.phd.Schliessen();
    DateiSchreiben(db.phdPfad, phd);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.AnzahlPruefen(), -2);

    // The database opens with the directory rebuilt.
    db.phd.Schliessen();
    db.phf.Schliessen();
    EXPECT_EQ(db.Oeffnen(0), 0);
    EXPECT_EQ(DateiLesen(db.phdPfad), DateiLesen(phdtest::FixturePfad("patients.phd")));
}

TEST(PhdFile, DeletingEntriesKeepsTheOthersInOrder)
{
    const std::string ordner = testenv::FreshDir("phd-loeschen");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    const auto vorher = DateiLesen(db.phdPfad);
    Table_class weg;
    void* wert = nullptr;
    weg.Add(0, wert);
    weg.Add(2, wert);
    weg.Add(40, wert);  // no such entry
    ASSERT_EQ(db.phd.RecordLoeschen(weg), 0);
    const auto nachher = DateiLesen(db.phdPfad);
    ASSERT_EQ(nachher.size(), 6u * 57);
    EXPECT_EQ(nachher[1], 5);  // header count
    EXPECT_EQ(db.phd.Header().Anzahl, 5);
    const int behalten[] = {1, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(EintragBytes(nachher, i), EintragBytes(vorher, behalten[i])) << i;
}

TEST(PhdFile, InsertingAnEntry)
{
    const std::string ordner = testenv::FreshDir("phd-einfuegen");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    const auto vorher = DateiLesen(db.phdPfad);

    PhdRecord_klasse& e = db.phd.Eintrag();
    e.Zuruecksetzen();
    e.Nummer = 7;
    e.Name = "Neu";
    // At the end (index = entry count) and in the middle; the header counts each.
    ASSERT_EQ(db.phd.EintragSchreiben(7, 0), 0);
    ASSERT_EQ(db.phd.EintragSchreiben(2, 0), 0);
    const auto nachher = DateiLesen(db.phdPfad);
    ASSERT_EQ(nachher.size(), 10u * 57);
    EXPECT_EQ(nachher[1], 9);
    EXPECT_EQ(EintragBytes(nachher, 1), EintragBytes(vorher, 1));
    EXPECT_EQ(EintragBytes(nachher, 3), EintragBytes(vorher, 2));
    EXPECT_EQ(db.phd.NummerLesen(2), 7);
    EXPECT_EQ(db.phd.NummerLesen(8), 7);

    // Never a gap: an index beyond the entries is refused, in place or inserted.
    EXPECT_EQ(db.phd.EintragSchreiben(11, 1), -1);
    EXPECT_EQ(db.phd.EintragSchreiben(11, 0), -1);
    EXPECT_EQ(DateiLesen(db.phdPfad).size(), 10u * 57);

    // A write-protected database refuses.
    db.phd.Schliessen();
    db.phd.NurLesenSetzen(1);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.EintragSchreiben(0, 0), -1);
    EXPECT_EQ(DateiLesen(db.phdPfad).size(), 10u * 57);
}

// The inserts of a batch are held back until its commit: they read at their places meanwhile,
// the directory stays as it was, and the commit writes the same bytes as the same inserts one at
// a time; a batch that is dropped leaves the directory as it was.
TEST(PhdFile, ABatchHoldsItsInsertsBackAndCommitsTheSameDirectory)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    auto einfuegen = [](Datenbank& db) {
        PhdRecord_klasse& e = db.phd.Eintrag();
        for (const auto& [stelle, name] : std::vector<std::pair<int, const char*>>{
                 {7, "Ende"}, {2, "Mitte"}, {0, "Anfang"}, {3, "Mitte2"}}) {
            e.Zuruecksetzen();
            e.Nummer = 7 + static_cast<int>(std::strlen(name));
            e.Name = name;
            ASSERT_EQ(db.phd.EintragSchreiben(stelle, 0), 0) << name;
        }
    };
    Datenbank einzeln(testenv::FreshDir("phd-einzeln"));
    einzeln.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(einzeln.phd.Oeffnen(String_class()), 0);
    einfuegen(einzeln);
    const auto erwartet = DateiLesen(einzeln.phdPfad);

    for (const int uebernehmen : {1, 0}) {
        Datenbank db(testenv::FreshDir("phd-stapel" + std::to_string(uebernehmen)));
        db.Kopieren("patients.phf", "patients.phd");
        ASSERT_EQ(db.Oeffnen(), 0);
        const auto vorher = DateiLesen(db.phdPfad);
        ASSERT_EQ(db.phd.StapelBeginnen(0), 0);
        einfuegen(db);
        EXPECT_EQ(DateiLesen(db.phdPfad), vorher);
        ASSERT_EQ(db.phd.EintragAnzahl(), 11);
        for (int i = 0; i < 11; ++i) {
            ASSERT_EQ(db.phd.EintragLesen(i), 0);
            EXPECT_EQ(db.phd.Eintrag().Nummer, platform::LiesU16(EintragBytes(erwartet, i).data())) << i;
        }
        EXPECT_EQ(db.phd.StapelBeenden(uebernehmen), uebernehmen ? 0 : -1);
        EXPECT_EQ(DateiLesen(db.phdPfad), uebernehmen ? erwartet : vorher);
    }
}

// Entries a batch holds back go nowhere once its claim is taken over, whichever read asks for
// them: the directory stays as it was, and the batch commits nothing.
TEST(PhdFile, ABatchsHeldBackEntriesGoNowhereOnceItsClaimIsLost)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    for (const int lesen : {0, 1, 2}) {
        SCOPED_TRACE("read " + std::to_string(lesen));
        Datenbank db(testenv::FreshDir("phd-stapel-verloren" + std::to_string(lesen)));
        db.Kopieren("patients.phf", "patients.phd");
        ASSERT_EQ(db.Oeffnen(), 0);
        const auto vorher = DateiLesen(db.phdPfad);
        ASSERT_EQ(db.phd.StapelBeginnen(1), 0);
        PhdRecord_klasse& e = db.phd.Eintrag();
        e.Zuruecksetzen();
        e.Nummer = 7;
        e.Name = "Spaet";
        ASSERT_EQ(db.phd.EintragSchreiben(2, 0), 0);
        paarjournal::SchreiberSetzen({db.phfPfad, db.phdPfad}, {phdtest::kAnspruch, [] { return false; }});
        uint8_t satz[phd::kSatzGroesse] = {};
        if (lesen == 0)
            db.phd.RecordAnzahl();
        else if (lesen == 1)
            db.phd.AnzahlPruefen();
        else
            db.phd.RecordLesen(1, satz);
        EXPECT_EQ(DateiLesen(db.phdPfad), vorher) << "written by a read after the claim was lost";
        EXPECT_NE(db.phd.StapelBeenden(1), 0);
        EXPECT_EQ(DateiLesen(db.phdPfad), vorher);
    }
}

namespace {
// A batch of one new entry ended while no file of the folder can be removed (the faults stay).
void StapelOhneEntfernen(Datenbank& db, const std::string& ordner)
{
    ASSERT_EQ(db.phd.StapelBeginnen(0), 0);
    PhdRecord_klasse& e = db.phd.Eintrag();
    e.Zuruecksetzen();
    e.Nummer = 0;
    e.Name = "Neu";
    ASSERT_EQ(db.phd.EintragSchreiben(0, 0), 0);
    ASSERT_TRUE(platform::SetFileFaults("remove EIO " + std::filesystem::canonical(ordner).string()));
    EXPECT_EQ(db.phd.StapelBeenden(1), 0);
}
}  // namespace

// A batch committed while no file of the folder could be removed (the journal stays, emptied):
// the next open must not undo the batch and cut the exam file back, but remove the journal.
TEST(PhdFile, ABatchInPlaceWhoseLeftoversCannotBeRemovedIsKeptAtTheNextOpen)
{
    const std::string ordner = testenv::FreshDir("phd-stapel-bleibt");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(), 0);
    StapelOhneEntfernen(db, ordner);
    platform::ClearFileFaults();
    const auto danach = DateiLesen(db.phdPfad);
    const auto phfLaenge = std::filesystem::file_size(db.phfPfad);
    // The journal could not go: emptied, it names nothing left to undo.
    const std::string journal = journalbytes::Stehend(db.phdPfad);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(std::filesystem::file_size(journal), 0u);

    Datenbank wieder(ordner);
    wieder.phf.Oeffnen(wieder.phfPfad);
    ASSERT_EQ(wieder.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(DateiLesen(wieder.phdPfad), danach);
    EXPECT_EQ(std::filesystem::file_size(wieder.phfPfad), phfLaenge);
    EXPECT_EQ(journalbytes::Stehend(db.phdPfad), "");
}

// The same with the database staying open (the data database of a running program): once
// removals work again, a later poll removes the emptied journal; while they fail, it stays and
// the directory is the new one.
TEST(PhdFile, ABatchsLeftoversAreSettledLaterWhileTheDatabaseStaysOpen)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);  // the batch dropped at the end
    const std::string ordner = testenv::FreshDir("phd-stapel-nachholen");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(), 0);
    const int eintraege = db.phd.EintragAnzahl();
    StapelOhneEntfernen(db, ordner);
    const auto danach = DateiLesen(db.phdPfad);
    const auto phfLaenge = std::filesystem::file_size(db.phfPfad);
    EXPECT_TRUE(PHD_File_klasse::AenderungOffen(db.phdPfad));
    EXPECT_FALSE(db.phd.AenderungNachholen());
    platform::ClearFileFaults();

    EXPECT_TRUE(db.phd.AenderungNachholen());
    EXPECT_FALSE(PHD_File_klasse::AenderungOffen(db.phdPfad));
    EXPECT_EQ(journalbytes::Stehend(db.phdPfad), "");
    EXPECT_EQ(DateiLesen(db.phdPfad), danach);
    EXPECT_EQ(std::filesystem::file_size(db.phfPfad), phfLaenge);
    EXPECT_EQ(db.phd.EintragAnzahl(), eintraege + 1);
    // The mark of a batch that runs is its own.
    ASSERT_EQ(db.phd.StapelBeginnen(0), 0);
    EXPECT_FALSE(PHD_File_klasse::AenderungOffen(db.phdPfad));
    EXPECT_TRUE(db.phd.AenderungNachholen());
    EXPECT_NE(journalbytes::Stehend(db.phdPfad), "");
    EXPECT_EQ(db.phd.StapelBeenden(0), -1);
}

TEST(PhdFile, OpenResults)
{
    const std::string ordner = testenv::FreshDir("phd-oeffnen");
    Datenbank db(ordner);
    EXPECT_EQ(db.phd.Oeffnen(String_class()), phd::kOeffnenFehlt);

    const auto gut = DateiLesen(phdtest::FixturePfad("patients.phd"));
    const struct {
        const char* fall;
        std::vector<uint8_t> bytes;
    } beschaedigt[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(gut.begin(), gut.begin() + 30)},
        {"format byte",
         [&] {
             auto b = gut;
             b[0] = 0;
             return b;
         }()},
        {"part of an entry", std::vector<uint8_t>(gut.begin(), gut.end() - 10)},
    };
    for (const auto& f : beschaedigt) {
        SCOPED_TRACE(f.fall);
        DateiSchreiben(db.phdPfad, f.bytes);
        EXPECT_EQ(db.phd.Oeffnen(String_class()), phd::kOeffnenBeschaedigt);
        EXPECT_EQ(db.phd.Datei(), nullptr);
        EXPECT_EQ(DateiLesen(db.phdPfad), f.bytes);
    }

    DateiSchreiben(db.phdPfad, gut);
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    EXPECT_EQ(db.phd.Header().Anzahl, 7);
    platform::SharedFile* offen = db.phd.Datei();
    EXPECT_EQ(db.phd.Oeffnen(String_class()), 0);  // already open: nothing happens
    EXPECT_EQ(db.phd.Datei(), offen);
}

TEST(PhdFile, ADirectoryLockedByAnotherProcessIsLeftAlone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);
    const std::string ordner = testenv::FreshDir("phd-gesperrt");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    File_klasse andere;
    andere.NameSetzen(db.phdPfad);
    andere.Exklusiv() = 1;
    andere.Teilen() = 1;
    ASSERT_EQ(andere.Oeffnen("r+b"), 0);

    EXPECT_EQ(db.phd.Oeffnen(String_class()), phd::kOeffnenZugriff);
    ASSERT_EQ(db.phf.Oeffnen(db.phfPfad), 0);
    EXPECT_EQ(db.phd.DirectorySortieren(2, 0), -7);
    andere.Schliessen();
    EXPECT_EQ(DateiLesen(db.phdPfad), DateiLesen(phdtest::FixturePfad("patients.phd")));
}

TEST(PhdFile, EntryAsText)
{
    const std::string ordner = testenv::FreshDir("phd-text");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.phd.Oeffnen(String_class()), 0);
    const int32_t format = ProgrammDatumsformat;
    ProgrammDatumsformat = 1031;
    ASSERT_EQ(db.phd.EintragLesen(3), 0);
    String_class text;
    db.phd.EintragAlsText(text);
    String_class auge;
    auge.SetEyeText(2, 0, 1, 0);
    EXPECT_EQ(text, "M\xFCller Hans\t" + auge + "   17.05.2024   14:32   HFA1   30-2");
    ProgrammDatumsformat = format;
}

TEST(PhdFile, EntryFromAnExamRecord)
{
    const std::string ordner = testenv::FreshDir("phd-aus-phf");
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    ASSERT_EQ(db.Oeffnen(0), 0);
    // Record 5 has no test point.
    ASSERT_EQ(db.phf.RecordDirektLesen(5), 0);
    EXPECT_EQ(db.phd.EintragAusPhfUebernehmen(db.phf.Record(), 0), 7);
    EXPECT_EQ(db.phd.Eintrag().Programm, "****DAMAGED****");
    EXPECT_EQ(db.phd.Eintrag().Name, "Zander");
    // Sorted, an entry goes before the entry it equals.
    EXPECT_EQ(db.phd.EintragAusPhfUebernehmen(db.phf.Record(), 1), 6);
    ASSERT_EQ(db.phf.RecordDirektLesen(1), 0);
    EXPECT_EQ(db.phd.EintragAusPhfUebernehmen(db.phf.Record(), 1), 1);
    EXPECT_EQ(db.phd.Eintrag().Programm, "G1");
}
