// List lines, paging, searches, patient selection and the duplicate filter of the directory.
// The directories are written here byte by byte from the entry layout (57-byte records, record
// 0 the header), so the fixture does not depend on the directory writer under test.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Options.h"
#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhdIndex.h"
#include "formats/PhdList.h"
#include "formats/PhfFile.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"

namespace {

// One directory entry as the test writes it.
struct E {
    // In a written entry the name has 23 bytes, offsets 3 to 25; a longer one would run into the
    // fields from offset 26. The 40-character name of the line test is set on the record directly
    // and does not pass through these bytes.
    std::string name;
    int gTag, gMonat, gJahr;  // birth date
    // The expected lines show 1 as L, 2 as R and 3 as -B-.
    int auge;
    int uTag, uMonat, uJahr;  // exam date
    int stunde, minute;
    int geraet = 0;
    std::string programm = "30-2";
    // Size and colour share one byte of the entry, so each has to fit in four bits. The default
    // pair 3 and 15 gives a line without a stimulus marker.
    int groesse = 3;
    int farbe = 15;
};

// Packs a year into one byte: 1900 to 2099 become 0 to 199, and 1845 to 1899 become 201 to 255. So
// 1950 is stored as 50, 2024 as 124 and 1899 as 255; the code 200 between the two ranges is left
// for years outside both.
uint8_t JahrCode(int jahr)
{
    if (jahr >= 1900 && jahr <= 2099)
        return static_cast<uint8_t>(jahr - 1900);
    if (jahr >= 1845 && jahr <= 1899)
        return static_cast<uint8_t>(jahr - 1644);
    return 200;
}

// Builds one 57-byte entry at fixed offsets. The strings are stored as a length byte followed by
// their characters, and whatever is not set stays zero. The number is the exam record the entry
// points to, which need not be its place in the directory.
std::string Eintragsbytes(const E& e, int nummer)
{
    std::string b(57, '\0');
    // The number is stored low byte first. Record 2099 gives 0x33 and then 0x08, so the large
    // directory test needs both bytes.
    b[0] = static_cast<char>(nummer & 0xFF);
    b[1] = static_cast<char>(nummer >> 8);
    b[2] = static_cast<char>(e.name.size());
    b.replace(3, e.name.size(), e.name);
    b[26] = static_cast<char>(e.geraet);
    b[27] = static_cast<char>(e.gTag);
    b[28] = static_cast<char>(e.gMonat);
    b[29] = static_cast<char>(JahrCode(e.gJahr));
    b[30] = static_cast<char>(e.auge);
    b[31] = static_cast<char>(e.uTag);
    b[32] = static_cast<char>(e.uMonat);
    b[33] = static_cast<char>(JahrCode(e.uJahr));
    b[34] = static_cast<char>(e.stunde);
    b[35] = static_cast<char>(e.minute);
    b[36] = static_cast<char>(e.programm.size());
    // The program starts at offset 37 and must end before offset 55, which leaves it 18 bytes.
    b.replace(37, e.programm.size(), e.programm);
    // The size goes into the low half of the byte and the colour into the high half: size 3 with
    // colour 15 gives 0xF3.
    b[55] = static_cast<char>((e.groesse & 0x0F) | (e.farbe << 4));
    return b;
}

// Writes header and entries and returns the path. The entries stay in the order given, and entry i
// numbers record i. The sort mode is merely noted in the header and nothing is sorted here, so a
// test can write a directory whose order does not fit its mode.
std::string Verzeichnis(const std::string& ordner, int sortModus, const std::vector<E>& eintraege)
{
    std::string bytes(57, '\0');
    const auto n = static_cast<uint32_t>(eintraege.size());
    bytes[0] = 5;
    // The count takes four bytes, low byte first: 2100 entries give 0x34, 0x08, 0, 0.
    for (int k = 0; k < 4; ++k)
        bytes[1 + k] = static_cast<char>(n >> (8 * k));
    bytes[5] = 1;
    bytes[6] = static_cast<char>(sortModus);
    for (std::size_t i = 0; i < eintraege.size(); ++i)
        bytes += Eintragsbytes(eintraege[i], static_cast<int>(i));
    const std::string pfad = testenv::FreshDir(ordner) + "/test.phd";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the caller opens it.
    std::ofstream(pfad, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return pfad;
}

// A list box that keeps what the directory gives it, and selects as the window's box does.
class Liste : public TestlisteListbox_klasse {
public:
    // The page size has to be there before a page is loaded, because the rows of a page follow
    // from it: with 100 rows, page 2 starts at row 200.
    explicit Liste(int proSeite) { info.ZeilenProSeite = proSeite; }
    // The buffer holds bare pointers to strings, and this list owns them once a page is loaded, so
    // they are deleted here.
    ~Liste() override { Leeren(); }

    Table_class& ZeilenPuffer() override { return puffer; }
    ::ZeilenInfo& ZeilenInfo() override { return info; }
    int& PufferSeite() override { return seite; }
    Table_class& Auswahl() override { return auswahl; }
    // Reports the current row even when it has no buffered line; the text is then empty. The
    // selection test uses this with the rows -1 and 7.
    String_class AktuellerEintrag(int& zeile) override
    {
        zeile = aktuell;
        auto* text = static_cast<String_class*>(puffer.GetAt(aktuell));
        return text ? *text : String_class();
    }
    // Accepts rows from 0 to Anzahl - 1, whether or not their line is buffered, so exams on other
    // pages can be selected too. Anzahl is set by loading a page, so before that each row is
    // refused with 0.
    int Selektieren(int zeile, int aktuelleEntfernen, int hinzufuegen) override
    {
        if (zeile < 0 || zeile >= info.Anzahl)
            return 0;
        if (aktuelleEntfernen)
            auswahl.Remove(aktuell);
        // The value carries no information but must not be null, since Ausgewaehlt ends its walk
        // at the first null value.
        void* wert = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
        if (hinzufuegen)
            auswahl.Add(zeile, wert);
        // The current row moves on each accepted call, even when the row is not added to the
        // selection.
        aktuell = zeile;
        return 1;
    }

    // Frees the buffered lines so that the list can be loaded again or destroyed. GetAnyEntry
    // leaves the key of the entry it returns in CurrentKey; the entry is removed before its string
    // is deleted, so the table holds no dangling pointer, and the loop ends when the table is
    // empty.
    void Leeren()
    {
        while (void* wert = puffer.GetAnyEntry()) {
            puffer.Remove(puffer.CurrentKey);
            delete static_cast<String_class*>(wert);
        }
    }
    // The row must be buffered: the pointer is used without a check.
    String_class Zeile(int index) { return *static_cast<String_class*>(puffer.GetAt(index)); }
    // Gives the keys in the order in which the table walks them. The tests compare them with
    // ascending lists and nothing is sorted here, so they rely on that order.
    std::vector<int> Ausgewaehlt()
    {
        std::vector<int> schluessel;
        for (void* v = auswahl.GetFirst(); v; v = auswahl.GetNext())
            schluessel.push_back(auswahl.CurrentKey);
        return schluessel;
    }

    // Keyed by the row in the whole directory, not in the page: page 2 of 100 rows uses the keys
    // from 200.
    Table_class puffer;
    ::ZeilenInfo info;
    // Counted from 0.
    int seite = 0;
    // Keyed by directory row, like the buffer.
    Table_class auswahl;
    // -1 means that there is no current line.
    int aktuell = -1;
};

// Pins the global state the line texts and warnings depend on, namely language texts, date format,
// link mode and clock, and counts the beeps. The expected strings hold only under these settings.
class PhdListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{543, "Left"}, {544, "Right"}, {547, "Both"}});
        // Set before each test because some tests switch to another format and leave it so. 1031
        // gives dates as 17.05.2005 and times as 14:32.
        ProgrammDatumsformat = 1031;
        LinkmodusAktiv = 0;
        // Fixes today as 1 June 2024, which makes an exam of 2 June 2024 one from the future.
        platform::SetFixedLocalTime({2024, 6, 1, 12, 0, 0, 0});
        platform::SetBeepHook([this](unsigned) { ++beeps; });
    }
    void TearDown() override
    {
        // The hook points to this fixture object, so it has to go before the object does.
        platform::SetBeepHook({});
        platform::ClearFixedLocalTime();
        SetLanguageTexts({});
        // The paging test leaves link mode switched on.
        LinkmodusAktiv = 0;
    }

    // Opens a directory written from the entries.
    std::unique_ptr<PHD_File_klasse> Oeffnen(int sortModus, const std::vector<E>& eintraege, int nurLesen = 0)
    {
        auto phd = std::make_unique<PHD_File_klasse>(nullptr);
        // Write protection is chosen before opening. The check below is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        phd->NurLesenSetzen(nurLesen);
        EXPECT_EQ(phd->Oeffnen(Verzeichnis(Ordner(), sortModus, eintraege)), 0);
        return phd;
    }
    // Each call gives a new folder name, so a test can keep several directories open without one
    // overwriting another.
    std::string Ordner() { return "phdlist" + std::to_string(++ordner); }

    int beeps = 0;
    int ordner = 0;
};

// An exam of the patient born 1950 whose lines stay unmarked.
E Pat(const std::string& name, int tag, int monat, int jahr, int stunde = 10, int auge = 2)
{
    // The birth date is 7 March 1950 and the minute 15. The optional arguments are the hour and
    // then the eye: Pat("Kind", 3, 4, 2005, 9) is an exam of the right eye on 3 April 2005 at
    // 09:15.
    return E{name, 7, 3, 1950, auge, tag, monat, jahr, stunde, 15};
}

// --- Line texts and flags ---------------------------------------------------------------------

TEST_F(PhdListTest, ZeileFormatierenBuildsColumnsAndMarksImplausibleDates)
{
    struct Case {
        const char* was;
        E e;
        // The expected result of ZeileFormatieren: 0x1000 for an unset birth date or an exam after
        // today, 0x100 for a patient younger than 4 at the exam, 0x10000 for no instrument. The
        // first two also put the name between marks; the last leaves it plain.
        int flags;
        std::string zeile;
    };
    const std::string name40(40, 'N');
    // A marked name of 23 characters takes 6 + 23 + 2 = 31 with its leading marks and blanks, so
    // four trailing marks fill the 35 characters of the column. Shorter names keep a longer tail.
    const std::string name23(23, 'N');
    const Case cases[] = {
        {"plausible",
         {"Meier, Hans", 7, 3, 1950, 2, 17, 5, 2005, 14, 32},
         0,
         "Meier, Hans\t 07.03.1950\t R  \t 17.05.2005\t 14:32\t HFA1  30-2"},
        {"unset birth date",
         {"Meier, Hans", 0, 0, 1800, 1, 17, 5, 2005, 9, 5},
         0x1000,
         ">>>>  Meier, Hans  >>>>>>>>>>>>>>>>\t ??.??.????\t   L\t 17.05.2005\t 09:05\t HFA1  30-2"},
        {"age below 4",
         {"Kind", 1, 2, 2003, 2, 1, 2, 2005, 8, 0},
         0x100,
         ">>>>  Kind  >>>>>>>>>>>>>>>>\t 01.02.2003\t R  \t 01.02.2005\t 08:00\t HFA1  30-2"},
        {"exam after today",
         {"Meier", 7, 3, 1950, 2, 2, 6, 2024, 8, 0},
         0x1000,
         ">>>>  Meier  >>>>>>>>>>>>>>>>\t 07.03.1950\t R  \t 02.06.2024\t 08:00\t HFA1  30-2"},
        {"exam year before 1970 alone is no warning",
         {"Alt", 7, 3, 1900, 2, 1, 1, 1965, 8, 0},
         0,
         "Alt\t 07.03.1900\t R  \t 01.01.1965\t 08:00\t HFA1  30-2"},
        {"no instrument",
         {"Meier", 7, 3, 1950, 3, 17, 5, 2005, 8, 0, 4, "", 0, 0},
         0x10000,
         "Meier\t 07.03.1950\t -B-\t 17.05.2005\t 08:00\t ???  "},
        {"name cut to 35",
         {name40, 7, 3, 1950, 2, 17, 5, 2005, 8, 0},
         0,
         std::string(35, 'N') + "\t 07.03.1950\t R  \t 17.05.2005\t 08:00\t HFA1  30-2"},
        {"marker tail cut",
         {name23, 0, 0, 1800, 2, 17, 5, 2005, 8, 0},
         0x1000,
         ">>>>  " + name23 + "  >>>>\t ??.??.????\t R  \t 17.05.2005\t 08:00\t HFA1  30-2"},
        {"non-standard stimulus",
         {"Blau", 7, 3, 1950, 2, 17, 5, 2005, 8, 0, 0, "24-2", 3, 2},
         0,
         "Blau\t 07.03.1950\t R  \t 17.05.2005\t 08:00\t <blue> HFA1  24-2"},
    };
    // Text 32882 supplies the <blue> that stimulus colour 2 puts before the instrument.
    SetLanguageTexts({{543, "Left"}, {544, "Right"}, {547, "Both"}, {32882, "blue"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.was);
        // No directory is opened: the line is built from the current entry alone, which is filled
        // by hand below.
        PHD_File_klasse phd(nullptr);
        PhdRecord_klasse& e = phd.Eintrag();
        e.Name = c.e.name;
        e.Geburtsdatum.Loeschen();
        rohtest::DatumSetzen(e.Geburtsdatum, c.e.gTag, c.e.gMonat, c.e.gJahr);
        e.Auge = c.e.auge;
        rohtest::DatumSetzen(e.Untersuchungsdatum, c.e.uTag, c.e.uMonat, c.e.uJahr);
        e.Untersuchungszeit = Zeit_klasse();
        rohtest::ZeitSetzen(e.Untersuchungszeit, c.e.stunde, c.e.minute, 0);
        e.Geraetetyp = c.e.geraet;
        e.Programm = c.e.programm;
        e.StimulusGroesse = static_cast<uint8_t>(c.e.groesse);
        e.StimulusFarbe = c.e.farbe;

        String_class zeile;
        // Column -1 asks for the whole line.
        EXPECT_EQ(phd.ZeileFormatieren(zeile, -1), c.flags);
        EXPECT_EQ(zeile, c.zeile);
        // Each column alone is the field of the whole line, except that the last one has the
        // instrument and the program with one blank and no stimulus marker.
        for (int16_t spalte = 0; spalte <= 4; ++spalte) {
            String_class feld = zeile;
            feld.GetTokens(spalte, spalte, '\t');
            // In the whole line a blank follows each tab, and a column asked for alone comes
            // without it: " 07.03.1950" has to become "07.03.1950". The blanks inside the eye
            // column belong to its text and stay.
            if (spalte > 0)
                feld.erase(0, 1);
            String_class text;
            EXPECT_EQ(phd.ZeileFormatieren(text, spalte), c.flags);
            EXPECT_EQ(text, feld) << "column " << spalte;
        }
        // A column number past the last one leaves the caller's text untouched.
        String_class unveraendert("bleibt");
        phd.ZeileFormatieren(unveraendert, 6);
        EXPECT_EQ(unveraendert, "bleibt");
    }

    PHD_File_klasse phd(nullptr);
    phd.Eintrag().Geraetetyp = 0;
    phd.Eintrag().Programm = "24-2";
    phd.Eintrag().StimulusFarbe = 2;
    String_class spalte5;
    phd.ZeileFormatieren(spalte5, 5);
    EXPECT_EQ(spalte5, "HFA1 24-2");
    phd.Eintrag().Geraetetyp = 4;
    phd.ZeileFormatieren(spalte5, 5);
    EXPECT_EQ(spalte5, "??? 24-2");
}

TEST_F(PhdListTest, DateFormat1033ShowsMonthFirstAndTheTwelveHourClock)
{
    // Under this format 17 May reads 05/17/2005 and 14:30 reads 02:30pm, while the columns keep
    // their places.
    ProgrammDatumsformat = 1033;
    PHD_File_klasse phd(nullptr);
    PhdRecord_klasse& e = phd.Eintrag();
    e.Name = "Smith";
    rohtest::DatumSetzen(e.Geburtsdatum, 7, 3, 1950);
    e.Auge = 1;
    rohtest::DatumSetzen(e.Untersuchungsdatum, 17, 5, 2005);
    rohtest::ZeitSetzen(e.Untersuchungszeit, 14, 30, 0);
    e.Geraetetyp = 1;
    e.Programm = "G1";
    e.StimulusGroesse = 3;
    e.StimulusFarbe = 15;
    String_class zeile;
    EXPECT_EQ(phd.ZeileFormatieren(zeile, -1), 0);
    EXPECT_EQ(zeile, "Smith\t 03/07/1950\t   L\t 05/17/2005\t 02:30pm\t Octopus  G1");
}

// --- Paging -------------------------------------------------------------------------------------

TEST_F(PhdListTest, ZeilenPufferLadenLoadsOnePageAndWarnsOfDates)
{
    std::vector<E> eintraege;
    // 250 entries at 100 rows a page make two full pages and one of 50. The day stays between 1
    // and 28, so it exists in each month.
    for (int i = 0; i < 250; ++i)
        eintraege.push_back(Pat("Patient " + std::to_string(i), 1 + i % 28, 1 + i % 12, 2000 + i % 20));
    // A single bad date, at row 120, is enough to make the result for page 1 negative; the other
    // pages do not contain it and stay positive.
    eintraege[120].gJahr = 1800;  // unset birth date on page 1
    eintraege[120].gTag = eintraege[120].gMonat = 0;
    auto phd = Oeffnen(0, eintraege);

    struct Case {
        int seite, ergebnis, erster, letzter;
    };
    // The result is the number of lines loaded, negated when one of them has a date warning: page
    // 1 gives -100 although all its 100 lines are there. Page 3 would start at row 300, past the
    // end, and loads nothing, yet the total is still set to 250.
    const Case cases[] = {{0, 100, 0, 99}, {2, 50, 200, 249}, {3, 0, -1, -1}, {1, -100, 100, 199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seite);
        Liste liste(100);
        liste.seite = c.seite;
        EXPECT_EQ(phd->ZeilenPufferLaden(liste), c.ergebnis);
        EXPECT_EQ(liste.info.Anzahl, 250);
        EXPECT_EQ(liste.puffer.GetCount(), c.erster < 0 ? 0 : c.letzter - c.erster + 1);
        if (c.erster >= 0) {
            // rfind from position 0 tests for a beginning. The tab closes the number, so that
            // "Patient 20" would not pass for "Patient 200".
            EXPECT_EQ(liste.Zeile(c.erster).rfind("Patient " + std::to_string(c.erster) + "\t", 0), 0u);
            EXPECT_NE(liste.puffer.GetAt(c.letzter), nullptr);
            EXPECT_EQ(liste.puffer.GetAt(c.letzter + 1), nullptr);
        }
    }
    Liste liste(100);
    liste.seite = 1;
    ASSERT_EQ(phd->ZeilenPufferLaden(liste), -100);
    EXPECT_EQ(liste.Zeile(120).substr(0, 6), ">>>>  ");

    // In link mode a writable database shows the page without the warning; a write-protected
    // one still warns.
    LinkmodusAktiv = 1;
    liste.Leeren();
    EXPECT_EQ(phd->ZeilenPufferLaden(liste), 100);
    auto schreibgeschuetzt = Oeffnen(0, eintraege, 1);
    liste.Leeren();
    EXPECT_EQ(schreibgeschuetzt->ZeilenPufferLaden(liste), -100);

    // A buffer that keeps an order gets the lines in key order.
    Liste geordnet(100);
    // Set before loading, so that the order is recorded while the lines are added.
    geordnet.puffer.KeepOrdered = 1;
    geordnet.seite = 2;
    phd->ZeilenPufferLaden(geordnet);
    ASSERT_EQ(geordnet.puffer.OrderedValues.GetCount(), 50);
    // The keys must run on from 200 without a gap, and both ways into the table must give the same
    // string pointers. The check for 250 after the loop shows that all 50 were visited.
    int erwartet = 200;
    for (List_class::Pos pos = geordnet.puffer.OrderedValues.GetHeadPosition(); pos; ++erwartet)
        EXPECT_EQ(geordnet.puffer.OrderedValues.GetNext(pos), geordnet.puffer.GetAt(erwartet));
    EXPECT_EQ(erwartet, 250);
    EXPECT_TRUE(rohtest::Fehlerberichte().empty());
}

// --- Searches -----------------------------------------------------------------------------------

TEST_F(PhdListTest, ZeileSuchenBinaerFindsTheFirstOfARunOrAPartialMatch)
{
    // In the order of sort mode 0.
    const std::vector<E> patienten = {
        Pat("Adler", 1, 1, 2005),        Pat("Meier", 1, 1, 2005),        Pat("Meier", 2, 1, 2005),
        Pat("Meier", 3, 1, 2005),        Pat("Meier", 4, 1, 2005),        Pat("Meier", 5, 1, 2005),
        Pat("M\xFCller, A", 1, 1, 2005), Pat("M\xFCller, B", 1, 1, 2005), Pat("Schmidt", 1, 1, 2005),
        Pat("Zander", 1, 1, 2005),
    };
    // A binary search needs entries that really are in the order of the mode, and Verzeichnis does
    // not sort, so the list above is written in name order.
    auto phd = Oeffnen(0, patienten);
    struct Case {
        const char* suche;
        int ergebnis;
    };
    const Case
        cases[] =
            {
                {"M\xFCl", 6}, {"mueller b", 7}, {"Meier", 1},    {"  adler ", 0},
                {"Zander", 9}, {"Schmidt", 8},   {"Aaron", -1},   {"Zz", -1},
                {"", -1},      {"--", -1},       {"Meierhof", 5},  // a longer text that a name begins: the
                                                                   // last partial match tested
            };
    // The search ignores case and outer blanks and takes an umlaut and its spelled-out form as
    // equal, so "mueller b" finds row 7. Of several matches the first counts: "Meier" stands in
    // rows 1 to 5 and gives 1. A text without letters, such as "--", finds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(phd->ZeileSuchenBinaer(c.suche), c.ergebnis) << c.suche;

    auto einer =
        Oeffnen(0, {Pat("Adler", 1, 1, 2005), Pat("M\xFCller", 1, 1, 2005), Pat("Zander", 1, 1, 2005)});
    // The name is a beginning of the text here, not the other way round, and still counts as a
    // partial match.
    EXPECT_EQ(einer->ZeileSuchenBinaer("MUELLERX"), 1);
    auto leer = Oeffnen(0, {});
    EXPECT_EQ(leer->ZeileSuchenBinaer("Meier"), -1);

    // Mode 6 searches the instrument and program column.
    E hfa = Pat("Zander", 1, 1, 2005);
    E octo = Pat("Adler", 1, 1, 2005);
    octo.geraet = 1;
    octo.programm = "G1";
    // The entries are ordered by instrument while their names run backwards, so a search by name
    // could not give these results. Octopus fills rows 2 to 4, and the first of them is expected.
    auto geraete = Oeffnen(6, {hfa, hfa, octo, octo, octo});
    EXPECT_EQ(geraete->ZeileSuchenBinaer("octopus"), 2);
    // The text compared has one blank between instrument and program, unlike the list line with
    // its two.
    EXPECT_EQ(geraete->ZeileSuchenBinaer("HFA1 30"), 0);
    EXPECT_TRUE(rohtest::Fehlerberichte().empty());
}

TEST_F(PhdListTest, ZeileSuchenLinearWrapsAndTestsTheStartLast)
{
    // Sort mode 1: by exam date.
    const std::vector<E> untersuchungen = {
        Pat("Adler", 17, 5, 2005), Pat("Berg", 18, 5, 2005),   Pat("Adler", 1, 2, 2005),
        Pat("Meier", 17, 5, 2005), Pat("Zander", 20, 5, 2005),
    };
    // The exam dates are not in order despite the mode, which a linear search does not mind: the
    // mode merely decides which column is compared.
    auto phd = Oeffnen(1, untersuchungen);
    struct Case {
        const char* suche;
        int start, ergebnis;
    };
    // 17 May 2005 stands in rows 0 and 3. From row 0 the search tests 1, 2 and finds 3; from row 3
    // it tests 4, wraps and finds 0. Short forms such as 17.5.05 and 170505 name the same day. A
    // start outside rows 0 to 4 gives -1.
    const Case datum[] = {
        {"17.05.2005", 0, 3},  {"17.05.2005", 3, 0},  {"17.5.05", 1, 3},      {"170505", 4, 0},
        {"01.02.05", 0, 2},    {"18.05.2005", 1, 1},  // only the start matches: found last
        {"19.05.2005", 0, -1}, {"17.05.2005", 5, -1}, {"17.05.2005", -1, -1}, {"", 0, -1},
    };
    for (const Case& c : datum)
        EXPECT_EQ(phd->ZeileSuchenLinear(c.suche, c.start), c.ergebnis) << c.suche << " from " << c.start;

    // Mode 0 compares names; mode 5 birth dates (a two-digit year stays in the 1900s).
    std::vector<E> namen = untersuchungen;
    auto nachName = Oeffnen(0, namen);
    EXPECT_EQ(nachName->ZeileSuchenLinear("adl", 0), 2);
    // Row 2 matches as well but is the start, so the search goes over 3 and 4 to row 0.
    EXPECT_EQ(nachName->ZeileSuchenLinear("adl", 2), 0);
    EXPECT_EQ(nachName->ZeileSuchenLinear("Mei", 0), 3);
    namen[1].gJahr = 1935;
    auto nachGeburt = Oeffnen(5, namen);
    EXPECT_EQ(nachGeburt->ZeileSuchenLinear("07.03.35", 0), 1);
    // Row 1 now has the birth year 1935, so row 2 is the first match after the start.
    EXPECT_EQ(nachGeburt->ZeileSuchenLinear("07.03.1950", 0), 2);
    // Mode 3 has no column to search, so the result is -1 although Adler is in the directory.
    auto ohneOrdnung = Oeffnen(3, namen);
    EXPECT_EQ(ohneOrdnung->ZeileSuchenLinear("Adler", 0), -1);

    // The typed date is read by the format in force at the time of the search, so the directory
    // opened earlier needs no reopening.
    ProgrammDatumsformat = 1033;
    EXPECT_EQ(phd->ZeileSuchenLinear("05/17/2005", 0), 3);
    EXPECT_TRUE(rohtest::Fehlerberichte().empty());
}

TEST_F(PhdListTest, EintragSuchenFindsTheEntryThatShowsAnExam)
{
    E implausibel = Pat("Kind", 3, 4, 2005, 9);
    // Born in 2004 and examined in 2005, the child is below 4 and its list line carries marks. The
    // search for the plain name must find it all the same.
    implausibel.gTag = 1, implausibel.gMonat = 2, implausibel.gJahr = 2004;  // marked line
    auto phd = Oeffnen(0, {Pat("Adler", 1, 1, 2005, 8), Pat("Meier", 17, 5, 2005, 14), implausibel});

    // Month and day follow from the arguments: birth year 2004 means 1 February, others 7 March;
    // exam day 3 means April, others May. The key has 42 seconds while an entry stores just hour
    // and minute, so a match also shows that seconds are not compared.
    auto schluessel = [](const char* name, int gJahr, int auge, int tag, int stunde, int minute) {
        DuplikatSchluessel s;
        s.Name = name;
        rohtest::DatumSetzen(s.Geburtsdatum, gJahr == 2004 ? 1 : 7, gJahr == 2004 ? 2 : 3, gJahr);
        s.Auge = auge;
        rohtest::DatumSetzen(s.Untersuchungsdatum, tag, tag == 3 ? 4 : 5, 2005);
        rohtest::ZeitSetzen(s.Untersuchungszeit, stunde, minute, 42);
        s.Geraetetyp = 1;  // the instrument is not compared
        s.Programm = "anything";
        return s;
    };
    struct Case {
        DuplikatSchluessel s;
        // With 1 the name and birth date are left out of the comparison, so "Berg" finds the exam
        // of Meier in row 1. The eye still counts: the same exam with eye 1 gives -1.
        int nurUntersuchung, ergebnis;
    };
    const Case cases[] = {
        {schluessel("meier", 1950, 2, 17, 14, 15), 0, 1},  {schluessel("Kind", 2004, 2, 3, 9, 15), 0, 2},
        {schluessel("Berg", 1950, 2, 17, 14, 15), 0, -1},  {schluessel("Berg", 1950, 2, 17, 14, 15), 1, 1},
        {schluessel("Meier", 1950, 1, 17, 14, 15), 1, -1}, {schluessel("Meier", 1950, 2, 17, 14, 16), 0, -1},
        {schluessel("Meier", 1951, 2, 17, 14, 15), 0, -1},
    };
    for (const Case& c : cases) {
        DuplikatSchluessel s = c.s;
        s.NurUntersuchung = c.nurUntersuchung;
        EXPECT_EQ(phd->EintragSuchen(s), c.ergebnis) << s.Name << " " << c.nurUntersuchung;
        // After the search the current entry holds the key, down to its seconds, and not the row
        // found. A caller who wants that row has to read it by the index returned.
        EXPECT_EQ(phd->Eintrag().Name, s.Name);
        EXPECT_EQ(phd->Eintrag().Untersuchungszeit.Gepackt, s.Untersuchungszeit.Gepackt);
    }

    // Fields compared as given: the key's eye, date and time against a line's.
    String_class zeile = "X\t 01.01.1900\t R  \t 17.05.2005\t 14:15\t whatever";
    // Fields 2 to 4 are eye, exam date and time, so the foreign name and birth date in this line
    // do not matter; from field 0 on they do.
    EXPECT_EQ(phd->ZeileSuchenFelder(zeile, 2, 4), 1);
    EXPECT_EQ(phd->ZeileSuchenFelder(zeile, 0, 4), -1);
    auto leer = Oeffnen(0, {});
    EXPECT_EQ(leer->ZeileSuchenFelder(zeile, 2, 4), -1);
}

// The search passes over entries of another exam date without building their lines: entries
// whose date field could still agree (unset dates, a name that holds a tab) are compared whole.
TEST_F(PhdListTest, EintragSuchenComparesEveryEntryThatCouldShowTheExam)
{
    E ohneDatum = Pat("Leer", 0, 0, 1800);
    // The tab in the name shifts the later fields of the line by one, so its date is not where a
    // comparison by field expects it.
    E tab = Pat("Berg\tOtto", 17, 5, 2005, 14);
    auto phd = Oeffnen(0, {Pat("Adler", 1, 1, 2005, 8), ohneDatum, tab, Pat("Zorn", 17, 5, 2005, 14)});
    auto schluessel = [](const char* name, int tag, int monat, int jahr) {
        DuplikatSchluessel s;
        s.Name = name;
        rohtest::DatumSetzen(s.Geburtsdatum, 7, 3, 1950);
        s.Auge = 2;
        // Day 0 leaves the exam date of the key unset, to match the entry "Leer"; the time is then
        // 10:15, the default of Pat.
        if (tag > 0)
            rohtest::DatumSetzen(s.Untersuchungsdatum, tag, monat, jahr);
        rohtest::ZeitSetzen(s.Untersuchungszeit, tag > 0 ? 14 : 10, 15, 0);
        return s;
    };
    struct Case {
        DuplikatSchluessel s;
        int format, ergebnis;
    } cases[] = {
        {schluessel("Leer", 0, 0, 0), 1031, 1},     {schluessel("Berg\tOtto", 17, 5, 2005), 1031, 2},
        {schluessel("Zorn", 17, 5, 2005), 1033, 3}, {schluessel("Zorn", 18, 5, 2005), 1031, -1},
        {schluessel("Adler", 1, 1, 2005), 9, -1},
    };
    for (const Case& c : cases) {
        // Zorn is found under 1033 too, so the result does not hang on one date format. The last
        // case uses a number that is neither format; its key has 14:15 and the entry of Adler
        // 08:15, so nothing may match.
        ProgrammDatumsformat = c.format;
        EXPECT_EQ(phd->EintragSuchen(c.s), c.ergebnis) << c.s.Name;
    }
}

// A twin is found wherever the directory keeps it: at any place among the exams of its patient,
// behind an entry whose name is a shorter form of it (the name order treats "Me" and "Meier" as
// one name and goes on by birth date), at the end of a directory that says it is in name order
// but had exams appended, and in a directory in another order.
TEST_F(PhdListTest, EintragSuchenFindsATwinWhereverTheDirectoryKeepsIt)
{
    DuplikatSchluessel s;
    s.Name = "Meier";
    rohtest::DatumSetzen(s.Geburtsdatum, 7, 3, 1950);
    s.Auge = 2;
    rohtest::DatumSetzen(s.Untersuchungsdatum, 17, 5, 2005);
    rohtest::ZeitSetzen(s.Untersuchungszeit, 14, 15, 0);
    // Agrees with the key in name, birth date, eye, exam date, hour and minute.
    const E zwilling = Pat("Meier", 17, 5, 2005, 14);
    // This entry and the next share eye, date and time with the twin and differ in name and birth
    // date, so they must not be taken for it; the last case has both without the twin and expects
    // -1.
    const E kurz{"Me", 1, 1, 1940, 2, 17, 5, 2005, 14, 15};
    const E dazwischen{"Meia", 1, 1, 1960, 2, 17, 5, 2005, 14, 15};
    struct Case {
        int sortModus;
        std::vector<E> eintraege;
        int ergebnis;
    };
    const Case cases[] = {
        {0, {Pat("Adler", 1, 1, 2005), zwilling, Pat("Meier", 1, 1, 2005), Pat("Meier", 2, 1, 2005)}, 1},
        {0, {Pat("Meier", 1, 1, 2005), zwilling, Pat("Meier", 2, 1, 2005), Pat("Zorn", 1, 1, 2005)}, 1},
        {0, {Pat("Adler", 1, 1, 2005), Pat("Meier", 1, 1, 2005), Pat("Meier", 2, 1, 2005), zwilling}, 3},
        {0, {Pat("Adler", 1, 1, 2005), Pat("Baum", 1, 1, 2005), kurz, dazwischen, zwilling}, 4},
        {0, {Pat("Adler", 1, 1, 2005), Pat("Meier", 1, 1, 2005), Pat("Zorn", 1, 1, 2005), zwilling}, 3},
        {0, {zwilling, Pat("Zorn", 1, 1, 2005), Pat("Adler", 1, 1, 2005), Pat("Meier", 1, 1, 2005)}, 0},
        {5, {Pat("Zorn", 1, 1, 2005), Pat("Adler", 2, 1, 2005), zwilling, Pat("Baum", 1, 6, 2005)}, 2},
        {0, {Pat("Adler", 1, 1, 2005), kurz, dazwischen, Pat("Zorn", 1, 1, 2005)}, -1},
    };
    for (const Case& c : cases) {
        auto phd = Oeffnen(c.sortModus, c.eintraege);
        EXPECT_EQ(phd->EintragSuchen(s), c.ergebnis) << c.sortModus << " " << c.eintraege.size();
    }

    // The directory with the shorter name is in the order the name sort itself gives.
    auto phd = Oeffnen(0, cases[3].eintraege);
    for (int i = 0; i < 5; ++i) {
        // All pairs are compared, not just neighbours, because equality by a shorter name does not
        // carry over: "Me" equals both "Meia" and "Meier", yet those two differ. The birth years
        // 1940, 1960 and 1950 put "Me" before both, and the letters put "Meia" before "Meier".
        for (int j = i + 1; j < 5; ++j) {
            ASSERT_EQ(phd->EintragLesen(i), 0);
            // A copy is needed, since reading entry j overwrites the current entry.
            const PhdRecord_klasse a = phd->Eintrag();
            ASSERT_EQ(phd->EintragLesen(j), 0);
            EXPECT_LT(PHD_File_klasse::PhdRecordVergleichen(a, phd->Eintrag(), 0), 0) << i << " " << j;
        }
    }
}

// The index of the duplicate check names the entries of an eye and exam day whose time (and
// birth date, when asked) agrees, at their places, also after inserts before them; an entry whose name holds
// a control character is named by every look-up; a record numbered twice leaves no index.
TEST_F(PhdListTest, PhdIndexNamesTheEntriesOfAnEyeAndDayAtTheirPlaces)
{
    // Like Verzeichnis, but with record numbers chosen by the test, so that number and place can
    // differ. The count in this header stays 0, so the index cannot take the number of entries
    // from it.
    auto bytes = [](const std::vector<E>& eintraege, const std::vector<int>& nummern) {
        std::string b(57, '\0');
        b[0] = 5;
        for (std::size_t i = 0; i < eintraege.size(); ++i)
            b += Eintragsbytes(eintraege[i], nummern[i]);
        return b;
    };
    const E zwilling = Pat("Meier", 17, 5, 2005, 14);
    PhdIndex_klasse index;
    ASSERT_TRUE(index.Aufbauen(bytes({Pat("Adler", 17, 5, 2005, 14, 1), zwilling,
                                      Pat("Zorn", 18, 5, 2005, 14), Pat("Berg\tOtto", 1, 1, 2005)},
                                     {0, 1, 2, 3}),
                               1252));
    using Liste = std::vector<std::pair<int, int>>;
    // Each pair is a record number and the place of its entry. The look-up names eye and day
    // first, then the time as hour and minute. Record 3 belongs to another day but has a tab in
    // its name, so it appears in each result.
    EXPECT_EQ(index.Kandidaten("R\t17052005", "1415"), (Liste{{1, 1}, {3, 3}}));
    EXPECT_EQ(index.Kandidaten("R\t17052005", "14"), (Liste{{1, 1}, {3, 3}}));  // a start of the time
    EXPECT_EQ(index.Kandidaten("R\t17052005", "1416"), (Liste{{3, 3}}));
    EXPECT_EQ(index.Kandidaten("L\t17052005", "1415"), (Liste{{0, 0}, {3, 3}}));
    const std::string geburt = "07031950";
    const std::string andere = "08031950";
    EXPECT_EQ(index.Kandidaten("R\t17052005", "1415", &geburt), (Liste{{1, 1}, {3, 3}}));
    // Another birth date drops Meier, while the entry with the tab stays.
    EXPECT_EQ(index.Kandidaten("R\t17052005", "1415", &andere), (Liste{{3, 3}}));

    // Inserted before the others, at the end and in between: each stays at its place.
    const std::string neu = bytes({zwilling, zwilling, zwilling}, {7, 5, 6}).substr(57);
    ASSERT_TRUE(index.Einfuegen(0, reinterpret_cast<const uint8_t*>(neu.data())));
    // Five entries stand in the index by now, so place 5 is just behind the last one.
    ASSERT_TRUE(index.Einfuegen(5, reinterpret_cast<const uint8_t*>(neu.data() + 57)));
    ASSERT_TRUE(index.Einfuegen(3, reinterpret_cast<const uint8_t*>(neu.data() + 114)));
    EXPECT_EQ(index.Anzahl(), 7);
    // Record numbers by place: 0 1 2 3 becomes 7 0 1 2 3, then 7 0 1 2 3 5, then 7 0 1 6 2 3 5.
    // Record 1 has moved from place 1 to 2 and record 3 from 3 to 5, while record 7 stays at 0.
    EXPECT_EQ(index.Kandidaten("R\t17052005", "1415"), (Liste{{1, 2}, {7, 0}, {5, 6}, {6, 3}, {3, 5}}));

    // Record 7 is already in the index. The refused insert also gives up the whole index, so a
    // caller has to ask Bereit: an empty result no longer means that there is no candidate.
    EXPECT_FALSE(index.Einfuegen(0, reinterpret_cast<const uint8_t*>(neu.data())));
    EXPECT_FALSE(index.Bereit());
    EXPECT_TRUE(index.Kandidaten("R\t17052005", "1415").empty());
    EXPECT_FALSE(index.Aufbauen(bytes({zwilling, zwilling}, {4, 4}), 1252));
}

// --- Patient selection ------------------------------------------------------------------------

TEST_F(PhdListTest, ZeilenSelektierenSelectsAllExamsOfThePatient)
{
    // Mode 0: the three exams of Meier are neighbours; Meierhofer and a Meier born another day
    // are other patients.
    const std::vector<E> nachPatient = {
        Pat("Adler", 1, 1, 2005),
        Pat("Meier", 1, 1, 2005),
        Pat("Meier", 2, 1, 2005),
        Pat("Meier", 3, 1, 2005),
        {"Meier", 8, 3, 1950, 2, 4, 1, 2005, 10, 0},
        Pat("Meierhofer", 1, 1, 2005),
    };
    auto phd = Oeffnen(0, nachPatient);
    Liste liste(100);
    ASSERT_EQ(phd->ZeilenPufferLaden(liste), 6);
    void* alt = nullptr;
    liste.auswahl.Add(0, alt);  // an old selection is replaced
    // The current line is in the middle of the run, so the selection has to grow both ways.
    liste.aktuell = 2;
    // In mode 0 the result is not the number of rows: three are selected and it is 1. The current
    // line moves to the end of the run, row 3.
    EXPECT_EQ(phd->ZeilenSelektieren(liste), 1);
    EXPECT_EQ(liste.Ausgewaehlt(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(liste.aktuell, 3);

    liste.aktuell = 0;
    // Adler has a single exam: the result is 0 although the row itself is selected.
    EXPECT_EQ(phd->ZeilenSelektierenBlock(liste), 0);
    EXPECT_EQ(liste.Ausgewaehlt(), (std::vector<int>{0}));

    // Mode 1: the same patient's exams stand anywhere; the current line stays.
    const std::vector<E> nachDatum = {
        Pat("Meier", 1, 1, 2005),
        Pat("Adler", 2, 1, 2005),
        Pat("Meierhofer", 3, 1, 2005),
        Pat("Meier", 4, 1, 2005),
        {"Meier", 8, 3, 1950, 2, 5, 1, 2005, 10, 0},
        Pat("Meier", 6, 1, 2005),
    };
    auto datum = Oeffnen(1, nachDatum);
    Liste zweite(100);
    datum->ZeilenPufferLaden(zweite);
    zweite.aktuell = 3;
    // In mode 1 the result is the number of rows selected. Row 2 has a longer name and row 4
    // another birth date, so neither belongs to the patient.
    EXPECT_EQ(datum->ZeilenSelektieren(zweite), 3);
    EXPECT_EQ(zweite.Ausgewaehlt(), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(zweite.aktuell, 3);

    // No current line, or one that is not buffered: a beep, nothing selected.
    for (int aktuell : {-1, 7}) {
        // Row 7 lies behind the six entries. Both calls must also drop the selection left from
        // before, not just add nothing to it.
        zweite.aktuell = aktuell;
        beeps = 0;
        EXPECT_EQ(datum->ZeilenSelektierenAlle(zweite), 0);
        EXPECT_EQ(phd->ZeilenSelektierenBlock(zweite), 0);
        EXPECT_EQ(beeps, 2);
        EXPECT_TRUE(zweite.Ausgewaehlt().empty());
    }
    EXPECT_TRUE(rohtest::Fehlerberichte().empty());
}

TEST_F(PhdListTest, ScansReachEveryEntryOfALargeDirectory)
{
    // The scans read the directory in blocks; the entries that matter stand across the block
    // boundaries and at the very end.
    std::vector<E> eintraege;
    for (int i = 0; i < 2100; ++i)
        eintraege.push_back(Pat("Patient " + std::to_string(i), 1 + i % 28, 1 + i % 12, 2000 + i % 20));
    // The four exams share name and birth date and so belong to one patient; the exam dates play
    // no part in that.
    for (int i : {3, 1023, 1024, 2099})
        eintraege[static_cast<std::size_t>(i)] = Pat("Zeisig", 1 + i % 28, 1, 2010);
    auto phd = Oeffnen(1, eintraege);

    EXPECT_EQ(phd->ZeileSuchenLinear("Patient 2050", 0), -1);  // mode 1 compares exam dates
    auto nachName = Oeffnen(0, eintraege);
    EXPECT_EQ(nachName->ZeileSuchenLinear("Patient 2050", 0), 2050);
    // The three starts step across the boundary from 1023 to 1024, run to the last entry at 2099,
    // and wrap from there to row 3.
    EXPECT_EQ(nachName->ZeileSuchenLinear("Zeisig", 1023), 1024);
    EXPECT_EQ(nachName->ZeileSuchenLinear("Zeisig", 1024), 2099);
    EXPECT_EQ(nachName->ZeileSuchenLinear("Zeisig", 2099), 3);

    DuplikatSchluessel s;
    s.Name = "Patient 2098";
    rohtest::DatumSetzen(s.Geburtsdatum, 7, 3, 1950);
    s.Auge = 2;
    // Repeats the date formula of the loop above for i = 2098, which gives 27 November 2018; the
    // two have to be changed together.
    rohtest::DatumSetzen(s.Untersuchungsdatum, 1 + 2098 % 28, 1 + 2098 % 12, 2000 + 2098 % 20);
    rohtest::ZeitSetzen(s.Untersuchungszeit, 10, 15, 0);
    EXPECT_EQ(phd->EintragSuchen(s), 2098);

    Liste liste(1000);
    // Page 1 holds rows 1000 to 1999. The current row 1024 has to be on it, because its line names
    // the patient; rows 3 and 2099 are on other pages and must be selected all the same.
    liste.seite = 1;
    ASSERT_EQ(phd->ZeilenPufferLaden(liste), 1000);
    liste.aktuell = 1024;
    EXPECT_EQ(phd->ZeilenSelektieren(liste), 4);
    EXPECT_EQ(liste.Ausgewaehlt(), (std::vector<int>{3, 1023, 1024, 2099}));
    EXPECT_TRUE(rohtest::Fehlerberichte().empty());
}

// --- Duplicate filter -------------------------------------------------------------------------

TEST_F(PhdListTest, RecordsFilternReturnsEveryRepeatOfTheExamBefore)
{
    // The failing calls at the end may raise this dialog.
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string ordner = testenv::FreshDir("phdlist-filter");
    PHD_File_klasse phd(nullptr);
    PHF_File_klasse phf(nullptr);
    // The two files are linked in both directions before they are created, since appending an exam
    // also adds its directory entry and the filter reads the exams behind the entries.
    phd.DatenbankSetzen(&phf);
    phf.DatenbankSetzen(&phd);
    // Made, like every change of a pair, as the holder of its claim.
    paarjournal::SchreiberSetzen({ordner + "/d.phf", ordner + "/d.phd"}, {"claim", [] { return true; }});
    ASSERT_EQ(phf.Neu(ordner + "/d.phf", 0), 0);
    ASSERT_EQ(phd.Neu(ordner + "/d.phd", 0, 0, 0), 0);

    // A, A (seconds apart), B, A, then A again with the other eye.
    struct Exam {
        const char* name;
        int sekunde, auge;
    };
    // Each exam is compared with the one directly before it. Exam 1 repeats exam 0 despite other
    // seconds; exam 3 equals exam 0 but follows Berg; exam 4 differs in the eye. That leaves exam
    // 1 as the single repeat.
    const Exam exams[] = {{"Testfall, Anna", 10, 2},
                          {"Testfall, Anna", 55, 2},
                          {"Berg, Bea", 10, 2},
                          {"Testfall, Anna", 10, 2},
                          {"Testfall, Anna", 10, 1}};
    for (const Exam& x : exams) {
        GFRohdaten_klasse exam;
        // The same pattern fills each exam, so the exams differ just in the three fields set
        // below.
        rohtest::MusterFuellen(exam);
        exam.PatientDaten()->patientName = x.name;
        exam.UntersuchungDaten()->examTime.Sekunde(x.sekunde);
        exam.UntersuchungDaten()->eye = x.auge;
        ASSERT_EQ(phf.Record().UmwandlungVonGfRohdaten(exam), 0);
        ASSERT_GE(phf.AnhaengenMitEintrag(0), 0);
    }
    ASSERT_EQ(phd.EintragAnzahl(), 5);

    Table_class duplikate;
    EXPECT_EQ(phd.RecordsFiltern(duplikate), 0);
    ASSERT_EQ(duplikate.GetCount(), 1);
    EXPECT_NE(duplikate.GetAt(1), nullptr);

    // A directory entry that numbers no record ends the scan with the read's failure.
    std::string bytes;
    {
        // The block closes the input stream before the same file is opened for writing.
        std::ifstream ein(ordner + "/d.phd", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(ein), {});
    }
    // The header and entries 0 and 1 take 3 * 57 = 171 bytes, so this is the low byte of the
    // number in entry 2. The exam file has just five records.
    bytes[57 * 3] = 40;  // entry 2 numbers record 40
    std::ofstream(ordner + "/d.phd", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The directory was still open while its file was rewritten; it is closed and opened again
    // before the next scan.
    phd.Schliessen();
    ASSERT_EQ(phd.Oeffnen(""), 0);
    Table_class nachFehler;
    EXPECT_LT(phd.RecordsFiltern(nachFehler), 0);
    // The repeat found before the failure stays in the table, so a caller who gets a negative
    // result may still hold entries.
    EXPECT_EQ(nachFehler.GetCount(), 1);

    PHD_File_klasse ohnePartner(nullptr);
    Table_class nichts;
    // Without an exam file to compare, the filter gives -1.
    EXPECT_EQ(ohnePartner.RecordsFiltern(nichts), -1);
    // The two failing calls together leave one error report.
    EXPECT_EQ(rohtest::Fehlerberichte().size(), 1u);
}

}  // namespace
