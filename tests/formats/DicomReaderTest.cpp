/*
 * Checks DicomRohdaten_klasse at two levels: searches and value readers on small data sets built
 * in memory, and the conversion of whole fixture files into raw exams. The byte builders nest:
 * elements go into items, items into sequences, and Datei puts the file header in front before
 * Leser walks the result. Umwandeln takes a fixture through the reader and keeps its bytes, result
 * and exam together. The fixture class clears markers and logs before each test, so a test that
 * reads a log must create its marker before it converts. Comparisons with DCMTK are skipped when
 * its tools are not available.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/System.h"
#include "formats/DicomReader.h"
#include "formats/ImportLog.h"
#include "tests/formats/OctopusFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using D = DicomRohdaten_klasse;

namespace {
// --- Small data sets written here, byte by byte (explicit VR little endian) --------------------

void U16(Bytes& b, uint16_t v)
{
    // Low byte first: 0x0024 becomes 24 00. Group and element number are written as two separate
    // words, so a tag is never swapped as one 32-bit number.
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(Bytes& b, uint32_t v)
{
    U16(b, static_cast<uint16_t>(v));
    U16(b, static_cast<uint16_t>(v >> 16));
}

// Writes the short explicit form: tag, two VR letters, a 16-bit length, then the value, which
// makes a header of 8 bytes. It suits only VRs with a 16-bit length and values below 65536 bytes;
// a sequence needs the long form. Nothing is padded here, so callers add the trailing space that
// makes a text even.
Bytes Element(uint16_t g, uint16_t e, const char* vr, const Bytes& wert)
{
    Bytes b;
    U16(b, g);
    U16(b, e);
    b.push_back(static_cast<uint8_t>(vr[0]));
    b.push_back(static_cast<uint8_t>(vr[1]));
    U16(b, static_cast<uint16_t>(wert.size()));
    b.insert(b.end(), wert.begin(), wert.end());
    return b;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Copies the bytes in the order of the host, which matches the data set only on a little-endian
// machine.
Bytes Float(float f)
{
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

// The length value that DICOM reserves for "undefined": the end is then marked by a delimitation
// item and not by a count.
constexpr uint32_t kUndefiniert = 0xFFFFFFFFu;

// An item carries no VR, even in explicit encoding: its tag (FFFE,E000) is followed at once by a
// 32-bit length. With undefined length it is closed by (FFFE,E00D), whose own length is zero.
Bytes Item(const Bytes& inhalt, bool undefiniert)
{
    Bytes b;
    U16(b, 0xFFFE);
    U16(b, 0xE000);
    U32(b, undefiniert ? kUndefiniert : static_cast<uint32_t>(inhalt.size()));
    b.insert(b.end(), inhalt.begin(), inhalt.end());
    if (undefiniert) {
        U16(b, 0xFFFE);
        U16(b, 0xE00D);
        U32(b, 0);
    }
    return b;
}

// Writes the long header form: after "SQ" come two reserved bytes and then a 32-bit length, which
// thus occupies bytes 8 to 11 of the element. The damage tests rely on that position, and on the
// closing (FFFE,E0DD) being the last 8 bytes when the length is undefined.
Bytes Sequenz(uint16_t g, uint16_t e, const std::vector<Bytes>& items, bool undefiniert)
{
    Bytes inhalt;
    for (const Bytes& item : items)
        inhalt.insert(inhalt.end(), item.begin(), item.end());
    Bytes b;
    U16(b, g);
    U16(b, e);
    b.push_back('S');
    b.push_back('Q');
    U16(b, 0);
    U32(b, undefiniert ? kUndefiniert : static_cast<uint32_t>(inhalt.size()));
    b.insert(b.end(), inhalt.begin(), inhalt.end());
    if (undefiniert) {
        U16(b, 0xFFFE);
        U16(b, 0xE0DD);
        U32(b, 0);
    }
    return b;
}

// Puts the preamble of 128 zero bytes and the letters DICM in front, so the first element starts
// at byte 132. No file meta group is written unless the caller passes one.
Bytes Datei(const std::vector<Bytes>& elemente)
{
    Bytes b(128, 0);
    for (char c : std::string("DICM"))
        b.push_back(static_cast<uint8_t>(c));
    for (const Bytes& e : elemente)
        b.insert(b.end(), e.begin(), e.end());
    return b;
}

// A reader over the bytes, walked from the start of the data set.
struct Leser {
    explicit Leser(const Bytes& bytes) : daten(bytes)
    {
        // DateiLesen receives only a pointer, so the length has to be set before the call.
        leser.DateiLaenge() = static_cast<int64_t>(daten.size());
        leser.DateiLesen(daten.data());
        leser.Zuruecksetzen();
    }
    // A copy, because the tests pass temporaries. It is declared before the reader and is
    // therefore destroyed after it, so the bytes outlast the reader that was given their address.
    Bytes daten;
    D leser;
};

// --- The fixtures of fixtures/make_dicom.py ----------------------------------------------------

std::string FixturPfad(const std::string& name)
{
    return (fs::path(__FILE__).parent_path() / "fixtures" / "dicom" / name).string();
}

struct Umwandlung {
    Bytes daten;
    // Starts as the failure result, so a conversion that was never reached cannot be taken for a
    // success.
    int ergebnis = -1;
    GFRohdaten_klasse roh;
};

void Umwandeln(D& leser, const std::string& name, Umwandlung& u)
{
    u.daten = octofixture::Datei("dicom/" + name);
    leser.DateiLaenge() = static_cast<int64_t>(u.daten.size());
    // A failure here ends only this helper. The result then stays -1, and the caller's own check
    // of it stops the test.
    ASSERT_EQ(leser.DateiLesen(u.daten.data()), 0);
    // The log names come from the last part of this path without the caret:
    // "/in/^opv_screening.dcm" leads to "opv_screening_DCM_Points.log".
    u.ergebnis = leser.UmwandlungNachGfRohdaten(u.roh, "/in/^" + name);
}

// Reads a log without its carriage returns. A log that does not exist gives an empty list, so a
// search for a line in it simply fails.
std::vector<std::string> Zeilen(const std::string& pfad)
{
    std::ifstream in(pfad);
    std::vector<std::string> zeilen;
    for (std::string z; std::getline(in, z);) {
        if (!z.empty() && z.back() == '\r')
            z.pop_back();
        zeilen.push_back(z);
    }
    return zeilen;
}

bool Enthaelt(const std::vector<std::string>& zeilen, const std::string& text)
{
    for (const std::string& z : zeilen)
        if (z.find(text) != std::string::npos)
            return true;
    return false;
}

class DicomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts(
            {{55077, "Not importable."}, {55078, "Other class."}, {55079, "A PDF."}, {55080, "Raw."}});
        // File names are appended to both paths without a separator, so the paths must already end
        // with one.
        exchange = System_klasse::ExchangeVerzeichnis();
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(exchange);
        fs::create_directories(log);
        // A marker left by an earlier test would switch logging on, and an old log could satisfy a
        // search for a line that this run never wrote.
        fs::remove(exchange + "MakeImportLog.dat");
        fs::remove(exchange + "MakeImportLogPlus.dat");
        for (const auto& e : fs::directory_iterator(log))
            if (e.path().extension() == ".log")
                fs::remove(e.path());
    }
    void TearDown() override { SetLanguageTexts({}); }
    // Creates one of the two files that turn logging on. After MakeImportLog.dat the tests read
    // the shared DICOM_Import.log, after MakeImportLogPlus.dat the logs named after the input
    // file.
    void Marker(const char* name) { std::ofstream(exchange + name) << "1"; }

    std::string exchange, log;
};
}  // namespace

// --- The walker --------------------------------------------------------------------------------

// An element inside a sequence is not found from the top level (the sequence is skipped whole),
// but is found inside the sequence's window, through its items, with defined and undefined
// lengths alike.
TEST_F(DicomTest, SearchWindows)
{
    for (bool undefiniert : {false, true}) {
        // The two coordinates lie in different items, so finding 0x0091 inside the sequence means
        // passing an item boundary.
        const Bytes sq = Sequenz(0x0024, 0x0089,
                                 {Item(Element(0x0024, 0x0090, "FL", Float(-27.0f)), undefiniert),
                                  Item(Element(0x0024, 0x0091, "FL", Float(3.0f)), undefiniert)},
                                 undefiniert);
        Leser l(Datei(
            {Element(0x0010, 0x0010, "PN", Text("A^B ")), sq, Element(0x0024, 0x0113, "CS", Text("R "))}));
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0091, D::FL, D::kOptional), 0);
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0113, D::CS, D::kPflicht), 1) << undefiniert;
        EXPECT_EQ(l.leser.TextGetrimmtLesen(), "R");
        ASSERT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0089, D::SQ, D::kPflicht), 1);
        // Enters the sequence that the search before it has just found and opens its window as
        // level 2. EbenenAnfang(2) is then the place where searches within the sequence start.
        ASSERT_EQ(l.leser.SequenzBetreten(2), 1);
        ASSERT_EQ(l.leser.ElementSuchenAb(l.leser.EbenenAnfang(2), 0x0024, 0x0091, D::FL, D::kPflicht), 1);
        EXPECT_FLOAT_EQ(l.leser.FloatLesen(), 3.0f);
        // The element after the sequence lies outside its window.
        EXPECT_EQ(l.leser.ElementSuchenAb(l.leser.EbenenAnfang(2), 0x0024, 0x0113, D::CS, D::kOptional), 0);
        // Both misses above were optional searches, so neither may have raised a flag. A mandatory
        // miss would have.
        EXPECT_EQ(l.leser.IntegritaetsFlag() + l.leser.PflichtFlag(), 0) << undefiniert;
    }
}

// Search modes: a wrong VR is an error for modes 1 and 2 and a silent miss for mode 3; an empty
// mandatory element is recorded and still found; a missing one is not found.
TEST_F(DicomTest, SearchModes)
{
    // One element with a VR other than the one asked for and one with the right VR but no value.
    // The cases with 0x0245 look for an element that is not there at all.
    const Bytes datei =
        Datei({Element(0x0024, 0x0020, "FD", Bytes(8, 0)), Element(0x0040, 0x0244, "DA", {})});
    struct Fall {
        uint16_t element;
        int vr, modus, gefunden, pflicht;
        const char* text;
    };
    for (const Fall& f : {Fall{0x0020, D::FL, D::kPflicht, 0, 1, "Wrong VR code (Value Representation)"},
                          Fall{0x0020, D::FL, D::kVrPflicht, 0, 1, "Wrong VR code (Value Representation)"},
                          Fall{0x0020, D::FL, D::kOptional, 0, 0, ""},
                          Fall{0x0244, D::DA, D::kPflicht, 1, 1, "Mandatory element is empty"},
                          Fall{0x0245, D::TM, D::kPflicht, 0, 1, "Element not found"},
                          Fall{0x0245, D::TM, D::kOptional, 0, 0, ""}}) {
        // A new reader for each case, so flag and error text cannot carry over from the case
        // before.
        Leser l(datei);
        l.leser.ElementBeschreibung() = "Thing";
        const uint16_t gruppe = f.element == 0x0020 ? 0x0024 : 0x0040;
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(gruppe, f.element, f.vr, f.modus), f.gefunden) << f.text;
        EXPECT_EQ(l.leser.PflichtFlag(), f.pflicht) << f.text;
        EXPECT_EQ(l.leser.FehlerText(), f.text);
        if (f.pflicht) {
            char ort[64];
            // The place is reported as the tag in four-digit hex and the description set
            // beforehand, here "(0024, 0020) Thing". It has a space after the comma, which the
            // tags in the logs do not have.
            std::snprintf(ort, sizeof ort, "(%04X, %04X) Thing", gruppe, f.element);
            EXPECT_EQ(l.leser.FehlerOrt(), ort);
        }
    }
}

// Value readers: a wrong value length gives the unusable result; YES/NO keeps only letters and
// digits and is case-sensitive; texts are padded to their length and repaired from UTF-8.
TEST_F(DicomTest, ValueReaders)
{
    // The patient name stands last although its tag is the lowest, so a search may not give up at
    // the first higher tag.
    Leser l(Datei({Element(0x0024, 0x0038, "US", Float(5.0f)), Element(0x0024, 0x0055, "CS", Text("yes ")),
                   Element(0x0024, 0x0086, "CS", Text("Y-E-S ")),
                   Element(0x0024, 0x0106, "CS", Text("YES   ")), Element(0x0024, 0x0107, "CS", Text("NO")),
                   Element(0x0010, 0x0010, "PN", Bytes{'M', 0xC3, 0xBC, 'l', 'l', 'e', 'r', 0, 'x'})}));
    ASSERT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0038, D::US, D::kPflicht), 1);
    EXPECT_EQ(l.leser.WortLesen(), 0);  // a 4-byte value
    // "Y-E-S " counts as yes because the hyphens and the space are dropped before the comparison,
    // while "yes " fails on its case.
    for (const auto& [element, ja] :
         std::vector<std::pair<uint16_t, int>>{{0x0055, 0}, {0x0086, 1}, {0x0106, 1}, {0x0107, 0}})
        EXPECT_EQ(l.leser.JaNeinSuchenAbAnfang(0x0024, element, D::kPflicht), ja) << std::hex << element;
    ASSERT_EQ(l.leser.ElementSuchenAbAnfang(0x0010, 0x0010, D::PN, D::kPflicht), 1);
    // The zero leaves 7 bytes, two spaces bring them back to 9, and the two-byte UTF-8 letter then
    // becomes the single byte FC. The result has 8 characters, which shows that the padding comes
    // before the repair.
    EXPECT_EQ(l.leser.TextLesen(), "M\xFCller  ");  // 9 bytes: cut at the zero, padded, UTF-8 repaired
}

// Damaged structures end as integrity failures, never as a read outside the bytes.
TEST_F(DicomTest, DamagedStructures)
{
    // A sequence of undefined length without its delimitation: its end is the end of the file.
    {
        Bytes sq = Sequenz(0x0024, 0x0089, {Item(Element(0x0024, 0x0090, "FL", Float(1.0f)), false)}, true);
        // Cuts off the sequence delimitation: 4 bytes of tag and 4 of length. The sequence can
        // still be entered, but the integrity flag is set, and the next search from the start
        // fails with it.
        sq.resize(sq.size() - 8);
        Leser l(Datei({sq}));
        ASSERT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0089, D::SQ, D::kPflicht), 1);
        EXPECT_EQ(l.leser.SequenzBetreten(2), 1);
        EXPECT_EQ(l.leser.IntegritaetsFlag(), 1);
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0113, D::CS, D::kPflicht), 0);
        EXPECT_EQ(l.leser.FehlerText(), "Element unreadable");
    }
    // A sequence length beyond the end: it cannot be entered, and the next search fails.
    {
        Bytes sq = Sequenz(0x0024, 0x0089, {}, false);
        // Overwrites the length field with 0x7FFFFFF0, which is 2147483632. It is still positive
        // as a signed 32-bit number, so a test for negative lengths would not catch it.
        sq[8] = 0xF0, sq[9] = 0xFF, sq[10] = 0xFF, sq[11] = 0x7F;
        Leser l(Datei({sq, Element(0x0024, 0x0113, "CS", Text("R "))}));
        ASSERT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0089, D::SQ, D::kPflicht), 1);
        EXPECT_EQ(l.leser.SequenzBetreten(2), 0);
        EXPECT_EQ(l.leser.IntegritaetsFlag(), 1);
        // The element sought follows directly after the sequence header, but the reader may not
        // reach it, since the way there leads over the false length.
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0113, D::CS, D::kOptional), 0);
    }
    // Sequences nested deeper than the walker follows, all of undefined length.
    {
        Bytes innen = Element(0x0024, 0x0090, "FL", Float(1.0f));
        // Each round wraps the content in one more item and sequence. Without lengths there is
        // nothing to jump over, so the end of the outermost sequence can be found only by
        // descending through all 40. The search has to stop with an integrity failure, although
        // the structure itself is well formed.
        for (int i = 0; i < 40; ++i)
            innen = Sequenz(0x0024, 0x0089, {Item(innen, true)}, true);
        Leser l(Datei({innen, Element(0x0024, 0x0113, "CS", Text("R "))}));
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0113, D::CS, D::kPflicht), 0);
        EXPECT_EQ(l.leser.IntegritaetsFlag(), 1);
    }
    // Fewer than 7 bytes after the last element: the search ends there.
    {
        Bytes datei = Datei({Element(0x0010, 0x0010, "PN", Text("A "))});
        // These six bytes are the very tag sought and its VR, but the length field is missing. A
        // match on the tag alone must not count as a find.
        for (int b : {0x24, 0x00, 0x13, 0x01, 0x43, 0x53})  // tag and "CS"
            datei.push_back(static_cast<uint8_t>(b));
        Leser l(datei);
        EXPECT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0113, D::CS, D::kOptional), 0);
    }
}

// An empty sequence can be entered; searches in it end at once.
TEST_F(DicomTest, EmptySequence)
{
    Leser l(Datei({Sequenz(0x0024, 0x0089, {}, false), Element(0x0024, 0x0113, "CS", Text("R "))}));
    ASSERT_EQ(l.leser.ElementSuchenAbAnfang(0x0024, 0x0089, D::SQ, D::kPflicht), 1);
    ASSERT_EQ(l.leser.SequenzBetreten(2), 1);
    EXPECT_EQ(l.leser.IstItem(), 0);
    // The element sought begins exactly where the empty window ends, so a window too wide by one
    // element would find it.
    EXPECT_EQ(l.leser.ElementSuchenAb(l.leser.EbenenAnfang(2), 0x0024, 0x0113, D::CS, D::kOptional), 0);
    EXPECT_EQ(l.leser.IntegritaetsFlag(), 0);
}

TEST_F(DicomTest, GoldmannSizes)
{
    // The function is given the square root of the area, about 0.382 for 0.1459. The area 0.0229
    // lies between those of classes 1 and 2 and still gives 0: a size that fits no class is not
    // rounded to the nearest one.
    for (const auto& [flaeche, klasse] : std::vector<std::pair<float, int>>{
             {0.1459f, 3}, {0.0f, 0}, {0.0229f, 0}, {0.0116f, 1}, {0.0469f, 2}, {0.75f, 4}, {2.9f, 5}})
        EXPECT_EQ(D::GoldmannGroesse(std::sqrt(flaeche)), klasse) << flaeche;
}

TEST_F(DicomTest, PatternAndStrategyTables)
{
    D d;
    struct Fall {
        const char* code;
        int typ, muster, strategie;
    };
    // A code has a meaning only together with the instrument type: 111800 is pattern 25 on type
    // 33, 16 on 39, 250 on 15 and unknown on 2. Every code is put to both tables, and the one that
    // does not know it must answer -1 for a pattern or 99 for a strategy. The match is exact:
    // "OPVTP101" is known on type 33, "OPVTP 101" is not.
    for (const Fall& f :
         {Fall{"111800", 33, 25, 99},   Fall{"111815", 33, -1, 17},  Fall{"111815", 38, -1, 58},
          Fall{"111824", 0, -1, 6},     Fall{"OPVTP101", 33, 3, 99}, Fall{"OPVTP 101", 33, -1, 99},
          Fall{"OPVTS100", 33, -1, 23}, Fall{"780014", 39, -1, 17},  Fall{"780050", 39, -1, 100},
          Fall{"770005", 40, 5, 99},    Fall{"771003", 40, 103, 99}, Fall{"111800", 39, 16, 99},
          Fall{"TS3", 44, -1, 68},      Fall{"TP7", 44, 7, 99},      Fall{"111805", 44, 105, 99},
          Fall{"1532112", 15, 62, 99},  Fall{"1532135", 16, 15, 99}, Fall{"1532142", 15, -1, 33},
          Fall{"111800", 15, 250, 99},  Fall{"111800", 2, -1, 99},   Fall{"994128", 0, 25, 99}}) {
        EXPECT_EQ(d.MusterCodeUmsetzen(f.code, f.typ), f.muster) << f.code << " " << f.typ;
        EXPECT_EQ(d.StrategieCodeUmsetzen(f.code, f.typ), f.strategie) << f.code << " " << f.typ;
    }
}

// --- The conversion of whole files ---------------------------------------------------------------

struct Punkt {
    // An expected point. Coordinates are in 1/256 degree, so -27.0 degrees is -6912 and 3.0
    // degrees is 768. The number 105 stands where there is no second value or no normal value.
    int x, y, w1, w2;
    float normal;
};

// A threshold exam, written with defined and with undefined sequence and item lengths.
class DicomThreshold : public DicomTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DicomThreshold, Converts)
{
    D leser;
    Umwandlung u;
    Umwandeln(leser, GetParam(), u);
    ASSERT_EQ(u.ergebnis, 0) << ImportFehlerText();
    // An import that succeeds must not show any dialog.
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    const GFRohdatenSatz_klasse& s = *u.roh.Block();
    EXPECT_EQ(s.Kennung.instrumentType, 33);
    EXPECT_EQ(s.Patient.patientName, "Testfall,Anna");
    EXPECT_EQ(s.Patient.birthDate.Text, "07.03.1950");
    EXPECT_EQ(s.Patient.patientId, "0000004711");
    EXPECT_EQ(s.Kennung.eye, 2);
    EXPECT_EQ(s.Texte.sphere, "+1.50");
    EXPECT_EQ(s.Texte.cylinder, "-0.75");
    EXPECT_EQ(s.Texte.axis, "90");
    EXPECT_EQ(s.Texte.pupil, "3.5");
    EXPECT_EQ(s.Kennung.examDate.Text, "17.05.2024");
    EXPECT_EQ(Zeit_klasse(s.Kennung.examTime).AlsText(1, ":"), "14:32:10");
    EXPECT_FLOAT_EQ(s.Parameter.backgroundLuminance, 10.0f);  // 10.05 snaps
    EXPECT_EQ(s.Parameter.backgroundColour, 15);
    EXPECT_EQ(s.Parameter.stimulusColour, 15);
    EXPECT_EQ(s.Parameter.stimulusSize, 3);
    EXPECT_FLOAT_EQ(s.Parameter.stimulusDuration, 0.2f);
    EXPECT_EQ(s.Parameter.fixationTarget, 0);
    EXPECT_EQ(s.Kennung.program.Code, 25);
    EXPECT_EQ(s.Parameter.strategy.strategyVariant, 17);
    EXPECT_EQ(s.Parameter.strategy.strategyKind, 3);
    EXPECT_EQ(s.Parameter.strategyMode, 1);
    EXPECT_EQ(s.Kennung.program.Text, "C-24-2 / SITA Standard - Glaucoma check");
    // The fraction is dropped: 425 s are 7 min 5 s.
    EXPECT_EQ(Zeit_klasse(s.Ergebnis.duration).AlsText(1, ":"), "00:07:05");  // 425.7 s
    EXPECT_EQ(s.Ergebnis.stimulusCount, 412);
    EXPECT_EQ(s.Ergebnis.blindSpotX, 15);
    EXPECT_EQ(s.Ergebnis.blindSpotY, -1);
    EXPECT_EQ(s.Ergebnis.falseNegatives.Gesamt, 12);
    EXPECT_EQ(s.Ergebnis.falseNegatives.Anzahl, 1);
    EXPECT_EQ(s.Ergebnis.falsePositives.Gesamt, 13);
    EXPECT_EQ(s.Ergebnis.falsePositives.Anzahl, 0);
    EXPECT_EQ(s.Ergebnis.fixationLosses.Gesamt, 14);
    EXPECT_EQ(s.Ergebnis.fixationLosses.Anzahl, 1);

    // Coordinates, results and the normal values derived from the deviations; the fovea last.
    const std::vector<Punkt> erwartet = {
        {-6912, 768, 28, 105, 30.3f},    // 28.5 truncated; 28 - (-2.3)
        {-768, 768, -2, 105, 105.0f},    // NOT SEEN with deviation 0.0
        {768, 768, 20, 24, 18.0f},       // retest: (20 + 24) / 2 - 4
        {2304, -768, 21, 24, 22.0f},     // (21 + 24) / 2 - 0.5, not rounded
        {3840, -2304, 30, 105, 105.0f},  // deviation 70 is outside +-62
        {5376, 2304, 0, 105, 1.0f},      // SEEN AT MAX: 0 dB
        {0, 0, 34, 105, 105.0f},         // fovea
    };
    // The count is asserted before the loop, because the loop indexes the exam's points by the
    // expected list.
    ASSERT_EQ(s.pointCount, static_cast<int16_t>(erwartet.size()));
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(s.punktLage[i].x, erwartet[i].x) << i;
        EXPECT_EQ(s.punktLage[i].y, erwartet[i].y) << i;
        EXPECT_EQ(s.punktErgebnis[i].value1, erwartet[i].w1) << i;
        EXPECT_EQ(s.punktErgebnis[i].value2, erwartet[i].w2) << i;
        EXPECT_EQ(s.punktErgebnis[i].value3, 105) << i;
        // The normal value is the result of a float subtraction, such as 28 - (-2.3), and is
        // therefore compared with a tolerance.
        EXPECT_NEAR(s.punktErgebnis[i].normalValue, erwartet[i].normal, 1e-4) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DicomThreshold,
                         ::testing::Values("opv_threshold.dcm", "opv_threshold_undefined.dcm"));

// A screening exam with quantified defects: result codes instead of thresholds.
TEST_F(DicomTest, Screening)
{
    Marker("MakeImportLogPlus.dat");
    D leser;
    Umwandlung u;
    Umwandeln(leser, "opv_screening.dcm", u);
    ASSERT_EQ(u.ergebnis, 0) << ImportFehlerText();
    const GFRohdatenSatz_klasse& s = *u.roh.Block();
    EXPECT_EQ(s.Parameter.strategy.strategyVariant, 6);
    EXPECT_EQ(s.Parameter.strategy.strategyKind, 2);
    EXPECT_EQ(s.Parameter.strategyMode, 2);
    ASSERT_EQ(s.pointCount, 5);
    // The codes are 103 for seen, 101 for not seen and 102 for a relative defect. The fourth point
    // has 111 and keeps its measured 5 dB as the second value; with the normal value 17 this gives
    // the defect depth 12 found in the points log. The last point holds a plain threshold.
    const int werte[][2] = {{103, 105}, {101, 105}, {102, 105}, {111, 5}, {34, 105}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.punktErgebnis[i].value1, werte[i][0]) << i;
        EXPECT_EQ(s.punktErgebnis[i].value2, werte[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(s.punktErgebnis[3].normalValue, 17.0f);
    const std::vector<std::string> punkte = Zeilen(log + "opv_screening_DCM_Points.log");
    // Three heading lines and one line for each of the first four points; the fifth point gets
    // none. The assertion also guards the fixed indexes below.
    ASSERT_EQ(punkte.size(), 3u + 4u);
    // A prefix test, since the date that follows changes with every run.
    EXPECT_EQ(punkte[1].rfind("Velmorin POINTS Import Log - DICOM OPV - Date: ", 0), 0u);
    EXPECT_EQ(punkte[3], "X;  -3,0; Y;   3,0; NORMAL; ");
    EXPECT_EQ(punkte[5], "X;   9,0; Y;   3,0; RELATIVEDEFECT; ");
    EXPECT_EQ(punkte[6], "X;  15,0; Y;   3,0; DEFECTDEPTH ;  12,0; ");
}

// Eyes: both eyes read no refraction; a missing refraction sequence gives "-" three times.
TEST_F(DicomTest, EyesAndRefraction)
{
    D leser;
    Umwandlung beide;
    Umwandeln(leser, "opv_both_eyes.dcm", beide);
    ASSERT_EQ(beide.ergebnis, 0) << ImportFehlerText();
    EXPECT_EQ(beide.roh.Block()->Kennung.eye, 3);
    // With both eyes the texts stay empty, which differs from the "-" expected below for a
    // refraction that is missing.
    EXPECT_EQ(beide.roh.Block()->Texte.sphere, "");
    EXPECT_EQ(beide.roh.Block()->Texte.pupil, "");

    Umwandlung links;
    // The same reader converts a second file, so this also shows that eye and refraction are set
    // anew and not left from the first.
    Umwandeln(leser, "opv_left_no_refraction.dcm", links);
    ASSERT_EQ(links.ergebnis, 0) << ImportFehlerText();
    const GFTextTeil_klasse& t = links.roh.Block()->Texte;
    EXPECT_EQ(links.roh.Block()->Kennung.eye, 1);
    // Joined, the four texts must be four dashes, the pupil included.
    EXPECT_EQ(t.sphere + t.cylinder + t.axis + t.pupil, "----");
}

// Instruments and the values with classes and rules of their own.
TEST_F(DicomTest, InstrumentsAndValues)
{
    Marker("MakeImportLog.dat");
    D leser;
    Umwandlung frey;
    Umwandeln(leser, "opv_model_octopus_like.dcm", frey);
    ASSERT_EQ(frey.ergebnis, 0) << ImportFehlerText();
    EXPECT_EQ(frey.roh.Block()->Kennung.instrumentType, 43);
    EXPECT_EQ(frey.roh.Block()->Parameter.fixationTarget, 1);
    EXPECT_EQ(frey.roh.Block()->Kennung.program.Code, 100);  // 111800 on a Frey

    Umwandlung w;
    Umwandeln(leser, "opv_values.dcm", w);
    ASSERT_EQ(w.ergebnis, 0) << ImportFehlerText();
    const GFRohdatenSatz_klasse& s = *w.roh.Block();
    EXPECT_FLOAT_EQ(s.Parameter.backgroundLuminance, 31.4f);
    EXPECT_EQ(s.Parameter.stimulusSize, 0);
    EXPECT_EQ(Zeit_klasse(s.Ergebnis.duration).AlsText(1, ":"), "00:00:05");  // 3725 s
    EXPECT_EQ(s.Ergebnis.falseNegatives.Gesamt, 20);  // stored although the flag says NO
    EXPECT_EQ(s.Ergebnis.falseNegatives.Anzahl, 3);
    EXPECT_EQ(s.Ergebnis.falsePositives.Gesamt, 100);  // from the estimate
    EXPECT_EQ(s.Ergebnis.falsePositives.Anzahl, 4);
    const std::vector<std::string> zeilen = Zeilen(log + "DICOM_Import.log");
    EXPECT_TRUE(Enthaelt(
        zeilen, "***!!! wrong value in -Catch Trials Data Flag- FalseNegative Trials found and imported"));
    EXPECT_TRUE(Enthaelt(
        zeilen, "***!!! wrong value in -False Negative Estimate Flag- real trial count is greater than 0"));
    EXPECT_TRUE(Enthaelt(zeilen, "***!!! Goldmann size = 0"));
    // The end line is expected while the reader still exists, so the conversion itself has to
    // finish the log and may not leave that to the destructor.
    EXPECT_EQ(zeilen.back(), "****** END OF LOG ******");
}

// Files that are refused: the result, the one warning, the text for the import error report.
TEST_F(DicomTest, RefusedFiles)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Fall {
        const char* datei;
        const char* fehler;
        const char* meldung;
    };
    // The table below holds only pointers into these two strings, so they must live as long as the
    // loop.
    const std::string integritaet = "The DICOM data set shows missing integrity. Data may be corrupted.";
    const std::string pflicht = "Mandatory elements are missing or wrongly defined in the DICOM data set";
    for (const Fall& f : {
             Fall{"short_100.dcm", "File too short", integritaet.c_str()},
             Fall{"zero.dcm", "File too short", integritaet.c_str()},
             Fall{"no_dicm.dcm", "Header string DICM missing", integritaet.c_str()},
             Fall{"epdf.dcm", "Wrong data format (SOP-Class): 1.2.840.10008.5.1.4.1.1.104.1 (EPDF)",
                  "A PDF."},
             Fall{"opv_wrong_vr.dcm",
                  "Wrong VR code (Value Representation) -- (0024, 0020) Background luminance",
                  pflicht.c_str()},
             Fall{"opv_empty_date.dcm",
                  "Mandatory element is empty -- (0040, 0244) Performed Protocol Step Start Date = Test date",
                  pflicht.c_str()},
             Fall{"opv_eye_x.dcm", "Mandatory element has unknown value -- (0024, 0113) Eye",
                  pflicht.c_str()},
             Fall{"opv_model_unknown.dcm",
                  "Mandatory element has unknown value -- (0008, 1090) ManufacturerModelName",
                  pflicht.c_str()},
             Fall{"opv_point_errors.dcm", "Element not found -- (0024, 0090) X coordinate", pflicht.c_str()},
             Fall{"undefined_no_delimiter.dcm", nullptr, integritaet.c_str()},
             Fall{"opv_implicit.dcm",
                  "Wrong VR code (Value Representation) -- (0008, 0016) UID of SOP class -- transfer syntax "
                  "1.2.840.10008.1.2 (implicit VR little endian)",
                  pflicht.c_str()},
             Fall{"opv_big_endian.dcm", nullptr, pflicht.c_str()},
             Fall{"length_beyond_end.dcm", nullptr, nullptr},
         }) {
        // Forgets the dialogs of the file before, so that the check for exactly one warning counts
        // this file alone.
        testenv::Dialogs().ClearShown();
        D leser;
        Umwandlung u;
        Umwandeln(leser, f.datei, u);
        EXPECT_EQ(u.ergebnis, -1) << f.datei;
        // A null text in the table means that this part is not checked for the file; the result
        // and the single warning still are.
        if (f.fehler) {
            EXPECT_EQ(ImportFehlerText(), f.fehler) << f.datei;
        }
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << f.datei;
        if (f.meldung) {
            // Searches for a part of the text, because the dialog may say more than the sentence
            // in the table.
            EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(f.meldung), std::string::npos)
                << f.datei << ": " << testenv::Dialogs().Shown()[0].text;
        }
    }
}

// Too many point errors end the reading with the abort line; a pointer out of range is logged.
TEST_F(DicomTest, PointErrorsAndRangeLog)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Marker("MakeImportLogPlus.dat");
    D leser;
    Umwandlung u;
    Umwandeln(leser, "opv_point_errors.dcm", u);
    const std::vector<std::string> punkte = Zeilen(log + "opv_point_errors_DCM_Points.log");
    EXPECT_TRUE(Enthaelt(punkte, "***!!! Too many point data errors - import was aborted"));
    const std::vector<std::string> haupt = Zeilen(log + "opv_point_errors_DCM.log");
    // Each point item that is read leaves one line with this text, so counting them shows how far
    // the reading came before it was aborted.
    int gelesen = 0;
    for (const std::string& z : haupt)
        gelesen += z.find("(stimulus 1 seen)") != std::string::npos ? 1 : 0;
    EXPECT_EQ(gelesen, 6);  // the seventh item is not read

    Umwandlung weit;
    Umwandeln(leser, "length_beyond_end.dcm", weit);
    const std::vector<std::string> z = Zeilen(log + "length_beyond_end_DCM.log");
    EXPECT_TRUE(Enthaelt(z, "This element is responsible for a pointer out of range."));
    // The element named is the sequence whose length is wrong, logged with that length: 2147483632
    // is 0x7FFFFFF0.
    EXPECT_TRUE(Enthaelt(z, "(0024,0089)    type: SQ    length: 2147483632"));
}

TEST_F(DicomTest, FileTooLarge)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    D leser;
    Bytes puffer(16, 0);
    // One byte over the limit, while the buffer has only 16 bytes. The reader must refuse on the
    // length alone, before it touches the data.
    leser.DateiLaenge() = D::kMaxDateiLaenge + 1;
    EXPECT_EQ(leser.DateiLesen(puffer.data()), -1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text,
              "Error: File too large for internal buffer >> reading not possible");
}

// The value log: line layout by level, and every value the reader logs agrees with DCMTK's dump
// of the same file (tag, VR and value).
TEST_F(DicomTest, ValueLogAgreesWithDcmdump)
{
    Marker("MakeImportLogPlus.dat");
    D leser;
    Umwandlung u;
    Umwandeln(leser, "opv_threshold.dcm", u);
    ASSERT_EQ(u.ergebnis, 0);
    const std::vector<std::string> zeilen = Zeilen(log + "opv_threshold_DCM.log");
    // The tag moves in by three spaces for each level, while the VR stays in column 22 and the
    // value field starts in column 26. The comparison below cuts the lines at these columns.
    EXPECT_TRUE(Enthaelt(zeilen, "(0010,0010)           PN  Testfall^Anna      (Patient name)"));
    EXPECT_TRUE(Enthaelt(zeilen, "   (0024,0055)        CS  YES               (Catch Trials Data Flag)"));
    EXPECT_TRUE(Enthaelt(zeilen, "      (0024,0090)     FL     -27.000        (X coordinate)"));

    // The option -Un keeps UIDs as numbers and +L prints long values in full; without them the
    // dump could not be compared with the logged values.
    FILE* pipe =
        popen(("dcmdump -q -Un +L '" + FixturPfad("opv_threshold.dcm") + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        GTEST_SKIP() << "dcmdump not available";
    // A multimap, because a tag such as the X coordinate occurs once for every test point.
    std::multimap<std::string, std::pair<std::string, std::string>> dump;
    char zeile[4096];
    while (std::fgets(zeile, sizeof zeile, pipe)) {
        std::string z(zeile);
        const std::size_t klammer = z.find('(');
        // A tag in brackets has 11 characters, so its closing bracket stands 10 after the opening
        // one. The length check keeps the substr calls below from starting beyond the end of the
        // line.
        if (klammer == std::string::npos || z.size() < klammer + 15 || z[klammer + 10] != ')')
            continue;
        std::string tag = z.substr(klammer, 11);
        // The hex digits of the dump are brought to upper case, as the reader's log writes them,
        // since the tag is the key of the lookup.
        for (char& c : tag)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string vr = z.substr(klammer + 12, 2);
        std::string wert = z.substr(klammer + 15);
        // Cuts off the dump's remark with length and name; the brackets around texts go further
        // below.
        wert = wert.substr(0, wert.find(" #"));
        while (!wert.empty() && wert.back() == ' ')
            wert.pop_back();
        if (wert.size() >= 2 && wert.front() == '[' && wert.back() == ']')
            wert = wert.substr(1, wert.size() - 2);
        dump.emplace(tag, std::make_pair(vr, wert));
    }
    // popen succeeds even without the program, since it only starts a shell. A missing tool shows
    // up here, as an exit status other than zero or an empty dump.
    if (pclose(pipe) != 0 || dump.empty())
        GTEST_SKIP() << "dcmdump not available";

    int verglichen = 0;
    for (const std::string& z : zeilen) {
        const std::size_t klammer = z.find('(');
        // Takes only lines with a tag near the start; the bracketed description at the end of
        // other lines lies further right.
        if (klammer == std::string::npos || klammer > 9 || z.size() < 24 || z[klammer + 10] != ')')
            continue;
        const std::string tag = z.substr(klammer, 11);
        const std::string vr = z.substr(22, 2);
        std::string wert = z.substr(26);
        wert = wert.substr(0, wert.find("      ("));
        while (!wert.empty() && wert.back() == ' ')
            wert.pop_back();
        if (vr == "--")
            continue;  // an item marker
        bool passt = false;
        const auto [von, bis] = dump.equal_range(tag);
        // One entry with the same tag, VR and value is enough. The order of the entries and the
        // item they belong to are not compared.
        for (auto it = von; it != bis && !passt; ++it) {
            if (it->second.first != vr)
                continue;
            if (vr == "SQ" || wert.empty()) {
                passt = true;  // a structure line (sequence, or the fovea flag's extra line)
            } else if (vr == "FL" || vr == "FD" || vr == "US") {
                // The log prints three decimals, so the numbers can agree only to that precision.
                passt = std::fabs(std::stod(wert) - std::stod(it->second.second)) < 0.001;
            } else {
                std::string erwartet = it->second.second;
                // A logged text may go on after the dump's value, but a UID must match in full:
                // 1.2.840.10008.1.2 is itself the beginning of 1.2.840.10008.1.2.1, which names
                // another transfer syntax.
                passt = wert == erwartet || (vr != "UI" && wert.rfind(erwartet, 0) == 0);
            }
        }
        EXPECT_TRUE(passt) << z;
        ++verglichen;
    }
    // Without a lower limit the test would pass if the log layout changed and no line were
    // recognised any more.
    EXPECT_GT(verglichen, 60);
}

// 400 test points fill the exam: the fovea value finds no room and is dropped with a log line,
// never written past the last point.
TEST_F(DicomTest, FoveaDroppedAtFourHundredPoints)
{
    Marker("MakeImportLog.dat");
    D leser;
    Umwandlung u;
    Umwandeln(leser, "opv_400.dcm", u);
    ASSERT_EQ(u.ergebnis, 0) << ImportFehlerText();
    EXPECT_EQ(*u.roh.PunktAnzahl(), 400);
    // The last valid index. Its value must still be that of the test point and not of the fovea.
    EXPECT_EQ(u.roh.PunktErgebnis(399)->value1, 25);
    EXPECT_TRUE(Enthaelt(Zeilen(log + "DICOM_Import.log"),
                         "***!!! Fovea value dropped: 400 test points are stored already"));
}

// DCMTK reads every valid fixture as a DICOM file without a parse error and refuses the
// damaged ones; the two length encodings of one data set give the same raw exam block.
TEST_F(DicomTest, FixturesAgainstDcmtk)
{
    auto dcmtk = [](const std::string& befehl) {
        // The tool's own output is discarded and the shell prints the exit status, so the only
        // line in the pipe is that number. -1 means that no status could be read.
        FILE* pipe = popen((befehl + " >/dev/null 2>&1; echo $?").c_str(), "r");
        if (!pipe)
            return -1;
        char zeile[32] = {};
        const bool gelesen = std::fgets(zeile, sizeof zeile, pipe) != nullptr;
        pclose(pipe);
        return gelesen ? std::atoi(zeile) : -1;
    };
    // 127 is the shell's status for a command it cannot find.
    if (dcmtk("dcmftest --version") == 127)
        GTEST_SKIP() << "DCMTK not available";
    for (const char* gueltig :
         {"opv_threshold.dcm", "opv_threshold_undefined.dcm", "opv_76.dcm", "opv_400.dcm",
          "opv_screening.dcm", "opv_both_eyes.dcm", "opv_values.dcm", "epdf.dcm"}) {
        EXPECT_EQ(dcmtk("dcmftest '" + FixturPfad(gueltig) + "'"), 0) << gueltig;
        EXPECT_EQ(dcmtk("dcmdump -q '" + FixturPfad(gueltig) + "'"), 0) << gueltig;
    }
    for (const char* kaputt : {"short_100.dcm", "no_dicm.dcm", "zero.dcm"})
        EXPECT_NE(dcmtk("dcmftest '" + FixturPfad(kaputt) + "'"), 0) << kaputt;
    EXPECT_NE(dcmtk("dcmdump -q '" + FixturPfad("length_beyond_end.dcm") + "'"), 0);

    D leser;
    Umwandlung definiert, undefiniert;
    Umwandeln(leser, "opv_threshold.dcm", definiert);
    Umwandeln(leser, "opv_threshold_undefined.dcm", undefiniert);
    ASSERT_EQ(definiert.ergebnis, 0);
    ASSERT_EQ(undefiniert.ergebnis, 0);
    // Both exams are brought into format 1 before their blocks are fetched through Kopf.
    definiert.roh.FormatSetzen(1);
    undefiniert.roh.FormatSetzen(1);
    ASSERT_TRUE(definiert.roh.Kopf() && undefiniert.roh.Kopf());
    const auto* a = reinterpret_cast<const uint8_t*>(definiert.roh.Kopf());
    const auto* b = reinterpret_cast<const uint8_t*>(undefiniert.roh.Kopf());
    // Compares everything from byte 176 to the end of the block. A difference within the first 176
    // bytes goes unnoticed here.
    EXPECT_EQ(std::memcmp(a + 176, b + 176, sizeof(GFRohBlock) - 176), 0);
}
