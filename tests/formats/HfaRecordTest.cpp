// HFA transmissions: hexadecimal text decoding, compaction of the point area, the header taken
// over into a PHF record, and the conversion into a raw exam.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/Options.h"
#include "formats/HfaRecord.h"
#include "formats/PhfRecord.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"

namespace {
// Two upper-case digits per byte, high half first, without separators: 0x9C becomes "9C". This is
// also the form HexTextDekodieren reads, so the tests use it both to build transmissions and to
// make comparisons readable.
std::string Hex(const uint8_t* bytes, int count)
{
    static const char* ziffern = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += ziffern[bytes[i] >> 4];
        text += ziffern[bytes[i] & 15];
    }
    return text;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    return Hex(bytes.data(), static_cast<int>(bytes.size()));
}

// A header of 220 bytes: 24-hour times, left eye, acuity table 0.
std::vector<uint8_t> Kopf()
{
    std::vector<uint8_t> r(220, 0);
    // Byte 8 holds the birth date and byte 17 the exam date, both day first with a two-digit year.
    // The eight characters are copied without a terminating zero.
    std::memcpy(&r[8], "07-03-52", 8);
    std::memcpy(&r[17], "17-05-24", 8);
    // 240 marks the time as 24-hour; the time cases below replace it with 29 to get a 12-hour
    // time.
    r[36] = 240;
    std::memcpy(&r[46], "MUSTER", 6);
    return r;
}

// A point takes six bytes in the transmission, of which compaction keeps the first five. The sixth
// is 0xEE so that it would stand out if it were carried along. Negative coordinates are stored as
// two's complement: -9 becomes 0xF7.
std::vector<uint8_t> Slot(int8_t x, int8_t y, uint8_t wert)
{
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), wert, 63, 0, 0xEE};
}

void Anhaengen(std::vector<uint8_t>& r, const std::vector<uint8_t>& teil)
{
    r.insert(r.end(), teil.begin(), teil.end());
}

// The record in a 3000-byte buffer; the count of decoded bytes.
int Puffer(const std::vector<uint8_t>& r, std::array<uint8_t, 3000>& puffer)
{
    // Zeros behind the record keep leftovers of an earlier case from being read as data. The
    // record has to fit into 3000 bytes; the longest one built here, 300 points, takes 220 + 1800
    // + 1 = 2021.
    puffer.fill(0);
    std::memcpy(puffer.data(), r.data(), r.size());
    return static_cast<int>(r.size());
}
}  // namespace

TEST(HfaRecord, HexTextDecoding)
{
    struct Fall {
        const char* name;
        std::string text;
        int ergebnis;
        std::string bytes;  // the decoded bytes as hex digits
        int stopp;          // where the scan stopped
    };
    const std::string voll(6000, '1');
    // The length is passed in and comes back as the place where the scan stopped: behind the text
    // as a rule, but at the EOT itself, hence 2 of 5. Literals with \0 and \x04 are split because
    // the digits after them would otherwise belong to the escape. The text with a zero byte needs
    // its length of 7 given, as it would end at the zero.
    const Fall faelle[] = {
        {"pairs", "0A0B", 0, "0A0B", 4},
        {"comment skipped", "<HFA exam>0A0B", 0, "0A0B", 14},
        {"comment without end swallows the rest", "0A<note 0B0C", 0, "0A", 12},
        {"CR, LF and zero skipped",
         std::string("0\r\nA\0"
                     "0B",
                     7),
         0, "0A0B", 7},
        {"odd digit left over", "0A0", 0, "0A", 3},
        {"EOT ends the text",
         "0A\x04"
         "0B",
         0, "0A", 2},
        {"greater-than outside a comment", "0>A", 0, "0A", 3},
        {"3000 bytes", voll, 0, "", 6000},
        {"more than 6000 characters", voll + "1", -1, "", 6001},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::array<uint8_t, 3000> record;
        // Filled with a value other than zero, so that the check for 0 behind the last decoded
        // byte proves that the decoder clears the record itself.
        record.fill(0x55);
        int laenge = static_cast<int>(f.text.size());
        int anzahl = -1;
        EXPECT_EQ(HfaRohdaten_klasse::HexTextDekodieren(f.text.data(), laenge, record.data(), anzahl),
                  f.ergebnis);
        EXPECT_EQ(laenge, f.stopp);
        // The full record is checked apart: with 3000 bytes decoded there is no byte behind the
        // last one, and record[anzahl] below would lie outside the array. The refused text does
        // run through the checks below, with a count of 0 and a cleared first byte.
        if (f.text == voll) {
            EXPECT_EQ(anzahl, 3000);
            EXPECT_EQ(record[2999], 0x11);
            continue;
        }
        EXPECT_EQ(Hex(record.data(), anzahl), f.bytes);
        EXPECT_EQ(record[static_cast<std::size_t>(anzahl)], 0);  // cleared first
    }
}

// The decoder never writes past its 3000-byte record: 6000 characters fill it exactly, and a
// longer text is refused before anything is decoded.
TEST(HfaRecord, DecodingStaysInsideTheRecord)
{
    // One byte more than a record; the 0x77 in it serves as a guard that any write past byte 2999
    // would change.
    std::vector<uint8_t> speicher(3001, 0x77);
    int anzahl = 0;

    // The import fills its buffer after a short file with "0" characters: the file's bytes,
    // then zero bytes.
    const std::string datei = "0A0B" + std::string(5996, '0');
    int laenge = 6000;
    ASSERT_EQ(HfaRohdaten_klasse::HexTextDekodieren(datei.data(), laenge, speicher.data(), anzahl), 0);
    // 4 characters from the file and 5996 zeros make 6000, which is 3000 bytes: the padding counts
    // as data and the record is full.
    EXPECT_EQ(anzahl, 3000);
    EXPECT_EQ(Hex(speicher.data(), 3), "0A0B00");
    EXPECT_EQ(speicher[2999], 0);
    EXPECT_EQ(speicher[3000], 0x77);

    // 6002 characters would be 3001 bytes, so decoding them would put 0xFF onto the guard byte.
    const std::string ueber(6002, 'F');
    laenge = 6002;
    EXPECT_EQ(HfaRohdaten_klasse::HexTextDekodieren(ueber.data(), laenge, speicher.data(), anzahl), -1);
    // The count still held 3000 from the call before, so 0 shows that a refusal resets it.
    EXPECT_EQ(anzahl, 0);
    EXPECT_EQ(speicher[3000], 0x77);
}

TEST(HfaRecord, PointAreaCompaction)
{
    // Slot a carries the marker value 0x9C as its third byte. The marker counts only where a slot
    // would begin, so this one must pass as data.
    const std::vector<uint8_t> a = Slot(-9, 3, 0x9C), b = Slot(-3, 3, 30), c = Slot(3, 3, 31),
                               d = Slot(9, 3, 32), e = Slot(3, -3, 33), leer(6, 0);
    struct Fall {
        const char* name;
        std::vector<std::vector<uint8_t>> teile;
        int ergebnis;
        std::vector<std::vector<uint8_t>> punkte;
    };
    const std::vector<uint8_t> trenner{0x9C};
    // A 0x9C ends a section, and at most four sections are taken over. Slots of zeros are dropped
    // without ending anything. Slots with no marker behind them give -1.
    const Fall faelle[] = {
        {"sections and an empty slot", {a, b, trenner, leer, c, trenner}, 0, {a, b, c}},
        {"five sections: the fifth is not used",
         {a, trenner, b, trenner, c, trenner, d, trenner, e, trenner},
         0,
         {a, b, c, d}},
        {"a 0x9C value inside a slot does not end the area", {a, trenner}, 0, {a}},
        {"no end marker", {b, c}, -1, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> r = Kopf();
        for (const auto& teil : f.teile)
            Anhaengen(r, teil);
        std::array<uint8_t, 3000> puffer;
        int anzahl = Puffer(r, puffer);
        ASSERT_EQ(HfaRohdaten_klasse::PunkteVerdichten(anzahl, puffer.data()), f.ergebnis);
        // After a failure there are no compacted points to compare.
        if (f.ergebnis != 0)
            continue;
        // Compaction works in place and updates the count: the 220 header bytes stay, followed by
        // five bytes for each point kept.
        ASSERT_EQ(anzahl, 220 + 5 * static_cast<int>(f.punkte.size()));
        std::string erwartet;
        for (const auto& p : f.punkte)
            erwartet += Hex(p.data(), 5);
        EXPECT_EQ(Hex(puffer.data() + 220, anzahl - 220), erwartet);
    }

    // A point area filling the record to its last byte: slots reaching past the end marker
    // stay inside the record.
    std::array<uint8_t, 3000> voll;
    // 0x21 is neither zero nor the marker, so each slot counts as a point. The marker at 2999 lies
    // 2779 = 463 * 6 + 1 bytes into the area, thus on the second byte of the last slot and not at
    // the start of one.
    voll.fill(0x21);
    voll[2999] = 0x9C;
    int anzahl = 3000;
    ASSERT_EQ(HfaRohdaten_klasse::PunkteVerdichten(anzahl, voll.data()), 0);
    EXPECT_EQ(anzahl, 220 + 5 * 464);  // slots at 220, 226 ... 2998
}

TEST(HfaRecord, HeaderTakenOver)
{
    struct Fall {
        const char* name;
        std::vector<std::pair<int, int>> bytes;  // header bytes set
        std::string erwartet;                    // what the PHF record shows
    };
    auto zeit = [](PhfRecord_klasse& p) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.Untersuchungszeit.Stunde(-1),
                      p.Untersuchungszeit.Minute(-1), p.Untersuchungszeit.Sekunde(-1));
        return std::string(text);
    };
    // The time stands in the header as single digits stored as numbers: hours in 26 and 27,
    // minutes in 29 and 30, seconds in 32 and 33. Byte 35 is the afternoon flag and adds 12 hours
    // only if byte 36 says 12-hour: 01:15 becomes 13:15 with 29, but stays 01:15 with 240. The
    // impossible 25:61:61 turns into midnight as a whole, while hour 24 is let through.
    const Fall zeiten[] = {
        {"impossible time", {{26, 2}, {27, 5}, {29, 6}, {30, 1}, {32, 6}, {33, 1}}, "00:00:00"},
        {"24:59:59 kept", {{26, 2}, {27, 4}, {29, 5}, {30, 9}, {32, 5}, {33, 9}}, "24:59:59"},
        {"12-hour afternoon", {{27, 1}, {29, 1}, {30, 5}, {35, 32}, {36, 29}}, "13:15:00"},
        {"12-hour morning", {{27, 1}, {29, 1}, {30, 5}, {35, 0}, {36, 29}}, "01:15:00"},
        {"afternoon flag on a 24-hour time", {{27, 1}, {29, 1}, {30, 5}, {35, 32}, {36, 240}}, "01:15:00"},
    };
    for (const Fall& f : zeiten) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> r = Kopf();
        for (auto [stelle, wert] : f.bytes)
            r[static_cast<std::size_t>(stelle)] = static_cast<uint8_t>(wert);
        Anhaengen(r, Slot(1, 1, 0x9C));
        // The end marker is required even where only the header matters; without it KopfAuswerten
        // returns -2.
        r.push_back(0x9C);
        std::array<uint8_t, 3000> puffer;
        const int anzahl = Puffer(r, puffer);
        HfaRohdaten_klasse hfa;
        PhfRecord_klasse phf;
        ASSERT_EQ(hfa.KopfAuswerten(anzahl, puffer.data(), phf), 0);
        EXPECT_EQ(zeit(phf), f.erwartet);
    }

    // Acuity by eye and table; codes outside the tables.
    struct Visus {
        int auge, links, rechts, tabelle;
        const char* erwartet;
    };
    // Eye 0 takes its code from byte 193, eye 1 from byte 195, and byte 219 selects the table.
    // With codes 8 and 1 in table 0 this gives 0.25 for the one eye and 1.3 for the other. Results
    // are four characters wide; a code past the table or an unknown eye gives four blanks, table 1
    // an empty text.
    const Visus visus[] = {
        {0, 8, 1, 0, "0.25"},  {1, 8, 1, 0, "1.3 "},  {1, 3, 11, 2, "0.9 "}, {0, 14, 0, 2, "0.05"},
        {0, 12, 0, 0, "    "}, {0, 15, 0, 2, "    "}, {7, 8, 8, 0, "    "},  {0, 8, 8, 1, ""},
    };
    for (const Visus& v : visus) {
        SCOPED_TRACE(std::to_string(v.auge) + " " + std::to_string(v.links) + " " +
                     std::to_string(v.tabelle));
        std::vector<uint8_t> r = Kopf();
        r[172] = static_cast<uint8_t>(v.auge);
        r[193] = static_cast<uint8_t>(v.links);
        r[195] = static_cast<uint8_t>(v.rechts);
        r[219] = static_cast<uint8_t>(v.tabelle);
        r.push_back(0x9C);
        std::array<uint8_t, 3000> puffer;
        HfaRohdaten_klasse hfa;
        PhfRecord_klasse phf;
        // Puffer fills the array while the arguments are being evaluated. As data() yields just
        // the address, the order in which the compiler evaluates them makes no difference.
        ASSERT_EQ(hfa.KopfAuswerten(Puffer(r, puffer), puffer.data(), phf), 0);
        EXPECT_EQ(phf.Visus, v.erwartet);
        // The record numbers the eyes from 1 and keeps 0 for a code that is neither.
        EXPECT_EQ(phf.Auge, v.auge == 0 ? 1 : v.auge == 1 ? 2 : 0);
    }
}

TEST(HfaRecord, CodedFields)
{
    std::vector<uint8_t> r = Kopf();
    std::memcpy(&r[8], "24-24-24", 8);  // no birth date
    r[80] = 4;                          // pupil 4 mm ...
    r[192] = 35;                        // ... unless the tenths say 3.5
    // 15 characters including the CR LF; the expected "Central 30-2" shows that the blank in front
    // and the line end are removed.
    std::memcpy(&r[82], " Central 30-2\r\n", 15);
    // This field fills bytes 119 to 124 and the next begins at 125, so no terminator separates
    // them and each has to be read by its width.
    std::memcpy(&r[119], " +1.25", 6);
    std::memcpy(&r[125], "- 0.5 ", 6);
    r[134] = 3;     // colour code 2
    // Of 0x13 the low half is used, which gives size 3.
    r[136] = 0x13;  // size: low nibble
    r[140] = 9;     // dropped: no blind-spot data
    r[148] = 2;     // background code 5
    r[181] = 7;     // program code 77
    r[186] = 15;
    // Low byte first: 0xFD and 0xFF form 0xFFFD, which is -3 as a signed 16-bit value.
    r[188] = 0xFD;
    r[189] = 0xFF;
    // With 1 here the blind-spot positions and byte 140 are ignored although they are set, so the
    // three fields are expected as 0.
    r[190] = 1;
    r[191] = 0x04;  // instrument 13
    r.push_back(0x9C);
    std::array<uint8_t, 3000> puffer;
    HfaRohdaten_klasse hfa;
    PhfRecord_klasse phf;
    ASSERT_EQ(hfa.KopfAuswerten(Puffer(r, puffer), puffer.data(), phf), 0);
    EXPECT_EQ(phf.Geburtsdatum.IstGueltig(-1, -1), 0);
    EXPECT_EQ(phf.Untersuchungsdatum.Jahr(3333), 2024);
    EXPECT_FLOAT_EQ(phf.Pupille, 3.5f);
    EXPECT_EQ(phf.Programm, "Central 30-2");
    EXPECT_EQ(phf.Sphaere, "+1.25");
    EXPECT_EQ(phf.Zylinder, "-0.5");
    EXPECT_EQ(phf.StimulusFarbe, 2);
    EXPECT_EQ(phf.StimulusGroesse, 3);
    EXPECT_EQ(phf.ParameterCode, 0);
    EXPECT_EQ(phf.Hintergrund, 5);
    EXPECT_EQ(phf.ProgrammCode, 77);
    EXPECT_EQ(phf.BlindfleckX, 0);
    EXPECT_EQ(phf.BlindfleckY, 0);
    EXPECT_EQ(phf.Geraetetyp, 13);
    EXPECT_EQ(phf.Wert154, 6);
    // A marker directly behind the header is a valid record without points, not an error.
    EXPECT_EQ(phf.PunktAnzahl, 0);
    EXPECT_EQ(*phf.GeladenFlag(), 2);

    // With blind-spot data the positions are signed 16-bit values; other colour and background
    // codes give the new record's values.
    r[190] = 0;
    r[134] = 9;
    r[148] = 4;
    // A fresh record, because codes without a translation leave the record's own initial values;
    // in the used one the 2 and 5 from before could hide that.
    PhfRecord_klasse zweiter;
    ASSERT_EQ(hfa.KopfAuswerten(Puffer(r, puffer), puffer.data(), zweiter), 0);
    EXPECT_EQ(zweiter.BlindfleckX, 15);
    EXPECT_EQ(zweiter.BlindfleckY, -3);
    EXPECT_EQ(zweiter.ParameterCode, 9);
    EXPECT_EQ(zweiter.StimulusFarbe, 0);
    EXPECT_EQ(zweiter.Hintergrund, 0);

    // Too short, and no end of the point area.
    std::array<uint8_t, 3000> kurz{};
    // One byte less than the header needs gives -1, and the point count of a record filled
    // successfully before turns to -1 as well.
    EXPECT_EQ(hfa.KopfAuswerten(219, kurz.data(), zweiter), -1);
    EXPECT_EQ(zweiter.PunktAnzahl, -1);
    // With 220 bytes the header is complete, but the zeros behind it contain no marker, hence the
    // different code -2.
    EXPECT_EQ(hfa.KopfAuswerten(220, kurz.data(), zweiter), -2);
}

// 208 points and more: 207 are kept, with a warning for every such record.
TEST(HfaRecord, PointLimit)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    SetLanguageTexts({{47, "More than %1 points."}});
    // 207 just fits, 208 is the first count to overflow, and 300 is well past it.
    for (const int punkte : {207, 208, 300}) {
        SCOPED_TRACE(punkte);
        testenv::Dialogs().ClearShown();
        std::vector<uint8_t> r = Kopf();
        // The row starts at 1, so no slot consists of a zero position alone, even at i = 30 where
        // x is 0. With x from -30 to 29 the values fit into a signed byte.
        for (int i = 0; i < punkte; ++i)
            Anhaengen(r, Slot(static_cast<int8_t>(i % 60 - 30), static_cast<int8_t>(i / 60 + 1), 20));
        r.push_back(0x9C);
        std::array<uint8_t, 3000> puffer;
        HfaRohdaten_klasse hfa;
        PhfRecord_klasse phf;
        ASSERT_EQ(hfa.KopfAuswerten(Puffer(r, puffer), puffer.data(), phf), 0);
        EXPECT_EQ(phf.PunktAnzahl, 207);
        EXPECT_EQ(phf.Ueberlauf, punkte >= 208 ? 1 : 0);
        // Point 206 is the last one kept: 206 % 60 - 30 = -4, stored as 252. The place behind it
        // has to stay zero.
        EXPECT_EQ(phf.Punkte[206 * 5], static_cast<uint8_t>(206 % 60 - 30));
        EXPECT_EQ(phf.Punkte[207 * 5], 0);
        if (punkte < 208) {
            EXPECT_TRUE(testenv::Dialogs().Shown().empty());
            continue;
        }
        // One warning per record, however many points are too many; its %1 is filled with 208 for
        // the record of 300 points too.
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "More than 208 points.");
    }
    SetLanguageTexts({});
}

// A single-meridian exam (type 5) carries its angle in bytes 208-209; the raw exam gets it.
TEST(HfaRecord, MeridianAngleReachesTheRawExam)
{
    struct Fall {
        int typ, niedrig, hoch, winkel;
    };
    // The angle is put together low byte first: 0x2C and 1 give 44 + 256 = 300. An angle of 0 is
    // passed on as 360, and for an exam of another type the two bytes are ignored and the angle
    // stays 0.
    for (const Fall& f : {Fall{5, 45, 0, 45}, Fall{5, 0x2C, 1, 300}, Fall{5, 0, 0, 360}, Fall{1, 45, 0, 0}}) {
        SCOPED_TRACE(std::to_string(f.typ) + " " + std::to_string(f.winkel));
        std::vector<uint8_t> r = Kopf();
        r[183] = static_cast<uint8_t>(f.typ);
        r[208] = static_cast<uint8_t>(f.niedrig);
        r[209] = static_cast<uint8_t>(f.hoch);
        Anhaengen(r, Slot(10, 0, 0x80 | 25));
        Anhaengen(r, Slot(20, 0, 0x80 | 22));
        r.push_back(0x9C);
        // The comment in angle brackets in front has to be skipped by the decoder, so the test
        // covers the whole way from text to raw exam.
        std::string text = "<meridian>" + Hex(r);
        HfaRohdaten_klasse hfa;
        GFRohdaten_klasse roh;
        ASSERT_EQ(hfa.NachGfRohdaten(static_cast<int>(text.size()), text.data(), roh), 0) << hfa.FehlerText();
        // Fatal, because the pointer is dereferenced in the next line.
        ASSERT_NE(roh.Parameter(), nullptr);
        EXPECT_EQ(roh.Parameter()->meridianAngle, f.winkel);
        EXPECT_EQ(*roh.PunktAnzahl(), 2);
    }
}

TEST(HfaRecord, ConversionFailures)
{
    struct Fall {
        const char* name;
        std::string text;
        const char* fehler;
    };
    std::vector<uint8_t> ohneEnde = Kopf();
    Anhaengen(ohneEnde, Slot(1, 1, 20));
    // The checks follow one another: text length, decoded length, then the marker. Line noise
    // holds no hex digit and decodes to nothing, so it is too short. The bare header has exactly
    // the 220 bytes needed and fails at the marker. 6000 times 'A' makes 3000 bytes of 0xAA, none
    // of them 0x9C.
    const Fall faelle[] = {
        {"empty", "", "record too short"},
        {"line noise", "\x7f\x01zz!!", "record too short"},
        {"header only", Hex(Kopf()), "no end of the point area"},
        {"no end marker", Hex(ohneEnde), "no end of the point area"},
        {"3000 bytes of garbage", std::string(6000, 'A'), "no end of the point area"},
        {"too long", std::string(6001, '0'), "text too long"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        HfaRohdaten_klasse hfa;
        GFRohdaten_klasse roh;
        // Just a value other than 0 is asked for; the reason is told apart by the error text.
        EXPECT_NE(hfa.NachGfRohdaten(static_cast<int>(f.text.size()), f.text.data(), roh), 0);
        EXPECT_STREQ(hfa.FehlerText(), f.fehler);
        EXPECT_NE(roh.Block(), nullptr);  // left structured in every case
    }
}

// Without a format of its own the decoder follows the program's date format; a year-first or
// international program format reads received dates day first.
TEST(HfaRecord, ReceivedDateFormatFollowsTheProgram)
{
    // The format is a global of the program. It is put back at the end, and EXPECT does not leave
    // the loop early, so that line is reached even after a mismatch.
    const int32_t vorher = ProgrammDatumsformat;
    // The first number is the program's format, the second the one expected for received dates:
    // 1033 and 1031 are taken over, 255 and 9 both become 1031.
    for (const auto& [programm, empfang] : {std::pair{1033, 1033}, {1031, 1031}, {255, 1031}, {9, 1031}}) {
        ProgrammDatumsformat = programm;
        // Made anew after the global is set, so that no decoder carries over the format of the
        // round before.
        HfaRohdaten_klasse hfa;
        EXPECT_EQ(*hfa.Datumsformat(), empfang) << programm;
    }
    ProgrammDatumsformat = vorher;
}
