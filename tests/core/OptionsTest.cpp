/*
 * Checks the options record byte by byte, and how Optionen_klasse keeps it in two stores, the
 * registry and an options file in the exchange folder. Tests put prepared records into one or both
 * stores, call Einlesen, Laden or Setzen, and compare the object and the stores with a record of
 * 2671 bytes built separately. A marker file beside the options file decides whether ports,
 * special folder and agent settings come from the user's record or from the shared file. The
 * fixture removes both stores and fixes clock and locale, because saving stamps the date and the
 * defaults depend on the language.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/Registry.h"
#include "core/System.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<unsigned char>;
const char* const kKey = "Software\\Velmorin\\Torvale Shell\\Preferences\\";

std::string DataFolder()
{
    // The reference files are found beside this source file, so the path it was compiled under has
    // to exist when the test runs.
    return (fs::path(__FILE__).parent_path() / "data").string() + "/";
}

std::string ReadBytes(const std::string& path)
{
    // A missing file gives an empty string, which then fails the comparison in the calling test.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Truncating matters when a shorter text replaces a longer one, as no old tail may remain. The
    // stream closes on return, so the file is complete for the next reader.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string AsString(const OptionsRecord& r)
{
    // The length is given because the record contains zero bytes, at which a string made from the
    // pointer alone would end.
    return std::string(reinterpret_cast<const char*>(r.RawBytes()), 2671);
}

// Writes the low byte first whatever the host's byte order, and works at odd offsets such as 2089.
// 0x11223344 becomes 44 33 22 11. The conversion to unsigned makes the shift well defined for
// negative values: -2 becomes FE FF FF FF.
void PutInt(Bytes& b, int offset, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(offset + i)] =
            static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

// Writes no terminator and relies on the buffer being zero behind the text.
void PutText(Bytes& b, int offset, const char* text)
{
    std::memcpy(b.data() + offset, text, std::strlen(text));
}

// The default record as the options table lists it, written out by hand.
Bytes HandWrittenDefaults(int32_t language)
{
    // Everything starts as zero, so the lines below list just the fields with another default.
    Bytes b(2671, 0);
    PutInt(b, 2272, 1);
    PutInt(b, 2276, 1);
    // The language goes into two fields, the language code at 2089 and the date format code at
    // 2292. The date format thus follows the language by default.
    PutInt(b, 2089, language);
    PutInt(b, 2292, language);
    // The nine ports lie four bytes apart from 2498 on. 4 is the code for no device.
    for (int port = 0; port < 9; ++port)
        PutInt(b, 2498 + 4 * port, 4);
    PutInt(b, 2570, 50005);
    PutInt(b, 2574, 50028);
    PutInt(b, 2578, 50005);
    PutInt(b, 2582, 50014);
    b[2586] = 1;
    PutText(b, 2588, "Arial");
    // The single bytes are the patient name check at 2621 and the viewing mode at 2627; the four
    // bytes from 2623 are the series orientation.
    b[2621] = 1;
    PutInt(b, 2623, 2);
    b[2627] = 1;
    return b;
}

Bytes BytesOf(const OptionsRecord& r)
{
    return Bytes(r.RawBytes(), r.RawBytes() + 2671);
}

// A record in which every field holds a value of its own and every reserved byte a pattern.
OptionsRecord EveryFieldDistinct()
{
    OptionsRecord r;
    // The pattern is laid down before the setters run, so bytes that no setter reaches keep it. A
    // store that drops or clears reserved bytes then fails the comparison. The values run from
    // 0xA0 to 0xC4 and are never zero.
    for (int i = 0; i < 2671; ++i)
        r.SetByteAt(i, static_cast<uint8_t>(0xA0 + i % 37));
    r.SetSaveDate(0x07EA0B03);  // 3.11.2026
    r.SetReceiverActivation(0x01020304);
    for (int p = 0; p < 8; ++p)
        r.SetBoundDevice(p, 10 + p);
    r.SetLanguageCode(1031);
    EXPECT_TRUE(
        r.SetBackupFolder("/backup/folder/of/forty-nine/characters/at/most/x"));  // 49: the most it takes
    r.SetBackupSwitch(21);
    r.SetAgentUsed(22);
    r.SetAgentWindowOption(23);
    r.SetAgentAutostart(24);
    r.SetDatabaseListMode(25);
    r.SetStartCommandFlag(26);
    r.SetImportWithoutShowing(27);
    r.SetOctopusStyleIndices(28);
    r.SetLeftRightAtStart(29);
    r.SetNoFieldsAtStart(30);
    // Deliberately not the language code set above, so that a mix-up of the two fields shows.
    r.SetDateFormatCode(1033);
    r.SetLoadLastFile(31);
    r.SetTwoNormalColours(32);
    r.SetGdtPatientIdUnpadded(33);
    r.SetNamesInCapitals(34);
    r.SetGdtPatientIdWritten(35);
    r.SetAdditionalLine(1, "line one");
    r.SetAdditionalLine(2, "line two");
    r.SetAdditionalLine(3, "line three");
    // One line is too long on purpose. The record keeps its first 24 characters, "line four is
    // longer than", and these have to survive saving and reading.
    r.SetAdditionalLine(4, "line four is longer than 24 chars");
    r.SetAdditionalLinesOn(36);
    r.SetNoPerimeterGroupWarning(37);
    r.SetSaveExclusionPattern(38);
    r.SetConfirmExclusionSaving(39);
    for (int p = 0; p < 9; ++p)
        r.SetConfiguredDevice(p, 40 + p);
    r.SetFavouriteSeriesDisplay(50001);
    r.SetFavouriteSingleDisplay(50002);
    r.SetFavouriteLeftRightDisplay(50003);
    r.SetFavouriteTrendDisplay(50004);
    r.SetNoDoubleExams(51);
    r.SetDefectValueSign(52);
    r.SetFontFace("Arial");
    r.SetFontSize(53);
    r.SetFontBold(54);
    r.SetFontItalic(55);
    r.SetPatientNameCheck(56);
    r.SetChangeUmlauts(57);
    r.SetSeriesOrientation(1);
    r.SetViewingMode(58);
    r.SetUserSpecific(0);
    r.SetUseSpecialFolder(59);
    r.SetSpecialFolder("/special/exchange");
    return r;
}

// Gives each test empty stores, a fixed date and a known locale. The helpers reach the stores
// directly and not through Optionen_klasse, so a mistake in its reading cannot hide one in its
// writing.
class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The overloads with an error code report trouble there instead of throwing, which would
        // end the test before it began.
        std::error_code ec;
        // ConfigFolder ends in a separator, so parent_path removes just that and names the folder
        // itself, not the one above it.
        fs::remove_all(fs::path(platform::ConfigFolder()).parent_path(), ec);
        exchange_ = platform::DriveRoot() + "VelmorinExchange/";
        fs::remove_all(exchange_, ec);
        platform::SetFixedLocalTime({2026, 1, 15, 10, 30, 0, 0});
        const char* locale = std::getenv("LC_ALL");
        // An unset variable and an empty one are different states, so the flag is kept besides the
        // text. The text is copied because the setenv below may invalidate the pointer from
        // getenv.
        hadLocale_ = locale != nullptr;
        savedLocale_ = locale ? locale : "";
        // This locale makes the default language 9. Tests that need another one set it before they
        // create their options.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        // The parameters are global and would otherwise carry over from an earlier test.
        ProgrammParameter.clear();
    }
    void TearDown() override
    {
        platform::ClearFixedLocalTime();
        if (hadLocale_)
            setenv("LC_ALL", savedLocale_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    std::string OptionsFile() const { return exchange_ + "Torvale.opt"; }
    std::string MarkerFile() const { return exchange_ + "Torvale_Opt_Are_User_Specific.txt"; }
    std::string HiveFile() const { return platform::Registry::HiveFile(platform::RegistryHive::CurrentUser); }

    // Puts a record into the registry store as the program writes it.
    void StoreInRegistry(const OptionsRecord& r)
    {
        const String_class none;
        // Three values belong together: the whole record, its save date (four bytes from 9) and
        // its language code (four bytes from 2089). The two short ones take precedence over the
        // record when it is read, so a test that changes the record has to write them as well.
        ASSERT_EQ(
            RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Individual settings", none, r.RawBytes(), 2671), 1);
        ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Log Value", none, r.RawBytes() + 9, 4), 1);
        ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Language", none, r.RawBytes() + 2089, 4), 1);
    }
    OptionsRecord StoredInRegistry()
    {
        // Reads the record value alone, without the separate date and language values that
        // RegistryLesen lays over it.
        OptionsRecord r;
        String_class text;
        EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Individual settings", text, r.RawBytes(), 2671),
                  1);
        return r;
    }
    void StoreInFile(const OptionsRecord& r)
    {
        fs::create_directories(exchange_);
        WriteBytes(OptionsFile(), AsString(r));
    }
    OptionsRecord StoredInFile()
    {
        const std::string bytes = ReadBytes(OptionsFile());
        EXPECT_EQ(bytes.size(), 2671u);
        OptionsRecord r;
        // The smaller of both sizes keeps the copy inside a file that is too short; the size check
        // above has already reported it.
        std::memcpy(r.RawBytes(), bytes.data(), std::min<std::size_t>(bytes.size(), 2671));
        return r;
    }
    void MakeMarker()
    {
        fs::create_directories(exchange_);
        WriteBytes(MarkerFile(), "\r\n");
    }

    std::string exchange_;
    bool hadLocale_ = false;
    std::string savedLocale_;
};

// Sets the fields that can come from either the user or the machine: ports, special folder and
// agent. Ports 0 and 8 keep their values. The record is passed by value, so the caller's own stays
// as it was.
OptionsRecord WithPorts(OptionsRecord r, int32_t device, const char* special, uint8_t useSpecial,
                        int32_t agent)
{
    for (int p = 1; p <= 7; ++p)
        r.SetConfiguredDevice(p, device);
    r.SetSpecialFolder(special);
    r.SetUseSpecialFolder(useSpecial);
    r.SetAgentUsed(agent);
    r.SetAgentAutostart(agent);
    return r;
}

OptionsRecord Defaults(int32_t language)
{
    // A new record is all zeros; the defaults come in by SetDefaults.
    OptionsRecord r;
    r.SetDefaults(language);
    return r;
}
}  // namespace

// --- The record ------------------------------------------------------------------------------

TEST(OptionsRecordLayout, DefaultsAreTheTableByteForByte)
{
    for (int32_t language : {1031, 9}) {
        SCOPED_TRACE(language);
        const Bytes expected = HandWrittenDefaults(language);
        EXPECT_EQ(BytesOf(Defaults(language)), expected);
        // The reference file is a second witness beside the table above, so a mistake made in both
        // the code and the table would still show.
        const std::string golden =
            ReadBytes(DataFolder() + "options-defaults-" + std::to_string(language) + ".opt");
        EXPECT_EQ(golden, std::string(expected.begin(), expected.end()));
    }
}

TEST(OptionsRecordLayout, FieldsSitAtTheirOffsets)
{
    // The new record holds only zeros. Comparing all 2671 bytes at the end therefore also shows
    // that no setter writes outside its own field.
    OptionsRecord r;
    r.SetSaveDate(0x07EA0801);  // 1.8.2026
    r.SetReceiverActivation(-2);
    r.SetBoundDevice(7, 0x11223344);
    r.SetLanguageCode(1031);
    r.SetBackupSwitch(5);
    r.SetAgentUsed(6);
    r.SetAgentWindowOption(7);
    r.SetAgentAutostart(8);
    r.SetDatabaseListMode(9);
    r.SetStartCommandFlag(10);
    r.SetImportWithoutShowing(11);
    r.SetOctopusStyleIndices(12);
    r.SetLeftRightAtStart(13);
    r.SetNoFieldsAtStart(14);
    r.SetDateFormatCode(1033);
    r.SetLoadLastFile(15);
    r.SetTwoNormalColours(16);
    r.SetGdtPatientIdUnpadded(17);
    r.SetNamesInCapitals(18);
    r.SetGdtPatientIdWritten(19);
    r.SetAdditionalLinesOn(20);
    r.SetNoPerimeterGroupWarning(21);
    r.SetSaveExclusionPattern(22);
    r.SetConfirmExclusionSaving(23);
    r.SetConfiguredDevice(0, 24);
    r.SetConfiguredDevice(8, 25);
    r.SetFavouriteSeriesDisplay(50001);
    r.SetFavouriteSingleDisplay(50002);
    r.SetFavouriteLeftRightDisplay(50003);
    r.SetFavouriteTrendDisplay(50004);
    r.SetNoDoubleExams(26);
    r.SetDefectValueSign(27);
    r.SetFontSize(28);
    r.SetFontBold(29);
    r.SetFontItalic(30);
    r.SetPatientNameCheck(31);
    r.SetChangeUmlauts(32);
    r.SetSeriesOrientation(0x01000002);
    r.SetViewingMode(33);
    r.SetUserSpecific(34);
    r.SetUseSpecialFolder(35);
    r.SetBackupFolder("B");
    r.SetAdditionalLine(1, "L1");
    r.SetAdditionalLine(4, "L4");
    r.SetFontFace("F");
    r.SetSpecialFolder("S");

    Bytes e(2671, 0);
    PutInt(e, 9, 0x07EA0801);
    PutInt(e, 13, -2);
    // Bound devices are four bytes wide from 17 on, so number 7 is at 17 + 4 * 7 = 45.
    PutInt(e, 17 + 28, 0x11223344);
    PutInt(e, 2089, 1031);
    PutInt(e, 2161, 5);
    PutInt(e, 2165, 6);
    PutInt(e, 2169, 7);
    PutInt(e, 2173, 8);
    PutInt(e, 2223, 9);
    PutInt(e, 2272, 10);
    PutInt(e, 2276, 11);
    PutInt(e, 2280, 12);
    PutInt(e, 2284, 13);
    PutInt(e, 2288, 14);
    PutInt(e, 2292, 1033);
    PutInt(e, 2296, 15);
    PutInt(e, 2300, 16);
    PutInt(e, 2328, 17);
    PutInt(e, 2336, 18);
    PutInt(e, 2340, 19);
    PutInt(e, 2480, 20);
    PutInt(e, 2484, 21);
    PutInt(e, 2490, 22);
    PutInt(e, 2494, 23);
    PutInt(e, 2498, 24);
    // Port 8 is the last of the nine: 2498 + 4 * 8 = 2530.
    PutInt(e, 2530, 25);
    PutInt(e, 2570, 50001);
    PutInt(e, 2574, 50002);
    PutInt(e, 2578, 50003);
    PutInt(e, 2582, 50004);
    // From here some fields are a single byte wide; writing four bytes would spill into their
    // neighbours.
    e[2586] = 26;
    e[2587] = 27;
    e[2618] = 28;
    e[2619] = 29;
    e[2620] = 30;
    e[2621] = 31;
    e[2622] = 32;
    // The value has bits in its first and last byte, which shows that the field covers all of 2623
    // to 2626 and ends right before the viewing mode.
    PutInt(e, 2623, 0x01000002);
    e[2627] = 33;
    e[2628] = 34;
    e[2630] = 35;
    PutText(e, 2111, "B");
    PutText(e, 2380, "L1");
    // The additional lines are 25 bytes wide, so the fourth starts at 2380 + 3 * 25 = 2455.
    PutText(e, 2455, "L4");
    PutText(e, 2588, "F");
    PutText(e, 2631, "S");
    EXPECT_EQ(BytesOf(r), e);
    // The save date is day, month and year16 in bytes 9 to 12.
    EXPECT_EQ(r.ByteAt(9), 1);
    EXPECT_EQ(r.ByteAt(10), 8);
    // The shift binds tighter than the bar: 0xEA | 0x07 << 8 is 0x07EA, or 2026.
    EXPECT_EQ(r.ByteAt(11) | r.ByteAt(12) << 8, 2026);
}

TEST(OptionsRecordLayout, TextsStayInsideTheirFields)
{
    OptionsRecord r;
    // A writer keeps width - 1 characters and a terminator.
    r.SetAdditionalLine(1, std::string(40, 'x'));
    EXPECT_EQ(r.AdditionalLine(1), std::string(24, 'x'));
    // Byte 2404 is the last of the first line's field and holds the terminator; the second line
    // starts at 2405 and has to stay empty.
    EXPECT_EQ(r.ByteAt(2380 + 24), 0);
    EXPECT_EQ(r.AdditionalLine(2), "");

    // A field filled to its full width (as the option pages copy it) reads up to its end only.
    std::memset(r.FieldAt(2380), 'a', 25);
    // Both fields are now full with no zero between them. A reader that looked for a terminator
    // would run on from the first into the second.
    std::memset(r.FieldAt(2405), 'b', 25);
    EXPECT_EQ(r.AdditionalLine(1), std::string(25, 'a'));
    // This field ends at 2631 + 40 = 2671, the end of the record, so reading past it would leave
    // the record altogether.
    std::memset(r.FieldAt(2631), 'z', 40);
    EXPECT_EQ(r.SpecialFolder(), std::string(40, 'z'));

    // A shorter text clears what a longer one left behind.
    r.SetFontFace("Liberation Sans Narrow Bold");
    r.SetFontFace("Arial");
    EXPECT_EQ(r.FontFace(), "Arial");
    // The font field runs up to 2617. Leftovers behind "Arial" could not be seen in the text, but
    // they would be saved with the record.
    for (int i = 2588 + 5; i < 2618; ++i)
        EXPECT_EQ(r.ByteAt(i), 0) << i;
}

// --- The two stores ------------------------------------------------------------------------

TEST_F(OptionsFixture, DefaultsFollowTheSystemLanguage)
{
    struct Case {
        const char* locale;
        int32_t language;
    } cases[] = {{"de_DE.UTF-8", 1031}, {"en_US.UTF-8", 9}, {"de_CH.UTF-8", 9}, {"C", 9}};
    // The language is 1031 for de_DE alone; de_CH gets 9 like the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        // The object is created inside the loop because its defaults are taken from the locale
        // when it is constructed.
        Optionen_klasse options;
        EXPECT_EQ(BytesOf(options.Daten), HandWrittenDefaults(c.language));
    }
}

TEST_F(OptionsFixture, ARecordRoundTripsThroughBothStores)
{
    const OptionsRecord distinct = EveryFieldDistinct();
    Optionen_klasse writer;
    writer.Daten = distinct;
    ASSERT_EQ(writer.Setzen(), 1);
    // Setzen stamped today into the save date.
    OptionsRecord expected = distinct;
    // The date is packed as day, month shifted by 8 and year shifted by 16. The fixture's 15
    // January 2026 gives 0x07EA010F.
    expected.SetSaveDate(15 | 1 << 8 | 2026 << 16);
    // Setzen puts the date into the object's own record too, so the object and both stores agree
    // after saving.
    EXPECT_EQ(writer.Daten, expected);

    // Both stores hold exactly those bytes, and read back unchanged.
    EXPECT_EQ(ReadBytes(OptionsFile()), AsString(expected));
    EXPECT_EQ(StoredInRegistry(), expected);
    // A second object is used so that the copies have to come from the stores and not from the
    // writer's memory.
    Optionen_klasse reader;
    ASSERT_EQ(reader.RegistryLesen(), 1);
    EXPECT_EQ(reader.RegistryKopie, expected);
    ASSERT_EQ(reader.DateiLesen(), 1);
    EXPECT_EQ(reader.DateiKopie, expected);

    // "Log Value" and "Language" repeat the date and the language code.
    String_class text;
    uint8_t four[4];
    ASSERT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Log Value", text, four, 4), 1);
    EXPECT_EQ(std::memcmp(four, expected.RawBytes() + 9, 4), 0);
    ASSERT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Language", text, four, 4), 1);
    EXPECT_EQ(std::memcmp(four, expected.RawBytes() + 2089, 4), 0);
}

TEST_F(OptionsFixture, SeparateDateAndLanguageValuesOverwriteTheRecord)
{
    OptionsRecord stored = Defaults(9);
    StoreInRegistry(stored);
    const String_class none;
    // Low byte first, 07 04 is 0x0407, which is 1031. The record itself says 9.
    const uint8_t german[4] = {0x07, 0x04, 0, 0};
    // Day 24, month 8 and EA 07 for the year 2026, in the layout of the save date.
    const uint8_t date[4] = {24, 8, 0xEA, 0x07};
    ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Language", none, german, 4), 1);
    ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Log Value", none, date, 4), 1);
    Optionen_klasse options;
    ASSERT_EQ(options.RegistryLesen(), 1);
    EXPECT_EQ(options.RegistryKopie.LanguageCode(), 1031);
    EXPECT_EQ(options.RegistryKopie.SaveDate(), 24u | 8u << 8 | 2026u << 16);
}

TEST_F(OptionsFixture, NoStoresGiveTheDefaultsSavedToBoth)
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Optionen_klasse options;
    // Zero means that neither store could be read. The defaults are in place all the same, and
    // Laden is what saves them.
    EXPECT_EQ(options.Einlesen(), 0);
    EXPECT_FALSE(fs::exists(OptionsFile()));  // Einlesen alone writes nothing

    options.Laden(0);
    Bytes expected = HandWrittenDefaults(1031);
    // Apart from the date of saving, the saved record equals the defaults.
    PutInt(expected, 9, 15 | 1 << 8 | 2026 << 16);
    EXPECT_EQ(BytesOf(options.Daten), expected);
    EXPECT_EQ(BytesOf(StoredInFile()), expected);
    EXPECT_EQ(BytesOf(StoredInRegistry()), expected);
    EXPECT_EQ(ProgrammSprache, 1031);
    EXPECT_EQ(ProgrammDatumsformat, 1031);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());  // no perimeter: no message 4248
}

TEST_F(OptionsFixture, NewUserOnAMachineWithPerUserOptions)
{
    OptionsRecord machine = WithPorts(Defaults(9), 2, "/machine/exchange", 1, 1);
    machine.SetNamesInCapitals(1);
    machine.SetBoundDevice(1, 2);
    // Only the file is filled. The missing registry record is what marks the user as new.
    StoreInFile(machine);
    MakeMarker();

    Optionen_klasse options;
    ASSERT_EQ(options.Einlesen(), 1);
    OptionsRecord expected = machine;
    // The ports are reset to no device, although the file had device 2 on ports 1 to 7. The user
    // starts without the machine's ports, special folder and agent.
    for (int p = 0; p < 9; ++p)
        expected.SetConfiguredDevice(p, 4);
    // Writing the one byte leaves the rest of the old path, "machine/exchange", in the record, as
    // the comparison of all bytes requires. The text still reads as empty.
    expected.SetByteAt(2631, 0);  // only the first byte of the folder text is cleared
    expected.SetUseSpecialFolder(0);
    expected.SetAgentUsed(0);
    expected.SetAgentAutostart(0);
    expected.SetUserSpecific(1);
    EXPECT_EQ(options.Daten, expected);
    EXPECT_EQ(options.Daten.SpecialFolder(), "");
    EXPECT_EQ(options.Daten.NamesInCapitals(), 1);  // everything else from the file
    // Both stores take this record, the shared options file too.
    EXPECT_EQ(StoredInFile(), expected);
    EXPECT_EQ(StoredInRegistry(), expected);
}

TEST_F(OptionsFixture, SharedOptionsTakeTheMachineFieldsFromTheFile)
{
    // User and machine differ in device, folder, agent, language and capitals, so for each of
    // these the result shows which store it came from.
    OptionsRecord user = WithPorts(Defaults(9), 2, "/user/folder", 0, 0);
    user.SetNamesInCapitals(1);
    user.SetUserSpecific(1);  // the marker alone decides while the file can be read
    OptionsRecord machine = WithPorts(Defaults(1031), 17, "/machine/folder", 1, 1);
    machine.SetConfiguredDevice(0, 4);
    machine.SetNamesInCapitals(0);
    machine.SetUserSpecific(1);  // a stale byte in the file does not count without the marker
    StoreInRegistry(user);
    StoreInFile(machine);

    Optionen_klasse options;
    ASSERT_EQ(options.Einlesen(), 1);
    OptionsRecord expected = user;
    // All nine ports come from the file, 0 and 8 included.
    for (int p = 0; p < 9; ++p)
        expected.SetConfiguredDevice(p, machine.ConfiguredDevice(p));
    expected.SetSpecialFolder("/machine/folder");
    expected.SetUseSpecialFolder(1);
    expected.SetAgentUsed(1);
    expected.SetAgentAutostart(1);
    // Both stores say 1, but without a marker the field is set to 0.
    expected.SetUserSpecific(0);
    EXPECT_EQ(options.Daten, expected);
    EXPECT_EQ(options.Daten.LanguageCode(), 9);  // per-user fields from the registry
    EXPECT_EQ(StoredInFile(), expected);
    EXPECT_EQ(StoredInRegistry(), expected);

    // With the marker the same stores give the user's own ports.
    MakeMarker();
    // The first Einlesen wrote the merged record to both stores, so the two different records have
    // to be put back before the second run.
    StoreInRegistry(user);
    StoreInFile(machine);
    ASSERT_EQ(options.Einlesen(), 1);
    OptionsRecord own = user;
    // With the marker, the ports, folder and agent settings of the user's registry record are
    // kept, and the file's values are not used.
    own.SetUserSpecific(1);
    EXPECT_EQ(options.Daten, own);
}

TEST_F(OptionsFixture, EveryLoadResetsTheFontFace)
{
    OptionsRecord stored = Defaults(9);
    stored.SetFontFace("Times New Roman");
    StoreInRegistry(stored);
    Optionen_klasse options;
    options.Laden(1);
    EXPECT_EQ(options.Schriftart(), "Arial");
    // The reset reaches the registry as well, so the stored font face is lost with the first load.
    EXPECT_EQ(StoredInRegistry().FontFace(), "Arial");
}

TEST_F(OptionsFixture, DeviceCodesOutsideTheTableBecomeNoDevice)
{
    OptionsRecord stored = Defaults(9);
    // 46 and 47 lie on either side of the upper limit, 0 and -1 on either side of the lower one.
    // 99 and the last 47 are placed on the two ports that are not checked.
    const int32_t codes[9] = {99, 46, 0, 47, -1, 1000, 2, 7, 47};
    for (int p = 0; p < 9; ++p)
        stored.SetConfiguredDevice(p, codes[p]);
    StoreInRegistry(stored);
    StoreInFile(stored);
    Optionen_klasse options;
    options.Laden(1);
    const int32_t expected[9] = {99, 46, 0, 4, 4, 4, 2, 7, 47};  // ports 0 and 8 are not checked
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(options.Daten.ConfiguredDevice(p), expected[p]) << "port " << p;
}

TEST_F(OptionsFixture, LanguageAndDateFormatArePublished)
{
    struct Case {
        int32_t language, format;
        int32_t published_language, published_format;
    } cases[] = {
        {1031, 1031, 1031, 1031}, {9, 255, 9, 255}, {5, 1033, 9, 1033}, {1036, 9, 9, 9}, {1031, 77, 1031, 9}};
    // Published languages are limited: 5 and 1036 come out as 9. A date format such as 77 also
    // becomes 9, while 255 and 1033 pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.format));
        OptionsRecord stored = Defaults(9);
        stored.SetLanguageCode(c.language);
        stored.SetDateFormatCode(c.format);
        StoreInRegistry(stored);
        // -1 is not among the expected values, so a load that published nothing would be noticed.
        ProgrammSprache = ProgrammDatumsformat = -1;
        Optionen_klasse options;
        options.Laden(1);
        EXPECT_EQ(ProgrammSprache, c.published_language);
        EXPECT_EQ(ProgrammDatumsformat, c.published_format);
        EXPECT_EQ(options.Daten.LanguageCode(), c.language);  // the record keeps its value
        EXPECT_EQ(options.Daten.DateFormatCode(), c.format);
    }
}

TEST_F(OptionsFixture, ViewingModeIsSwitchedOffOnceWhenAPerimeterIsConfigured)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4248);
    OptionsRecord stored = Defaults(9);
    stored.SetConfiguredDevice(2, 17);
    // The switching off can be observed only if the default record has the mode on.
    ASSERT_EQ(stored.ViewingMode(), 1);
    StoreInRegistry(stored);
    StoreInFile(stored);

    Optionen_klasse plugin;
    // Called with 1, Laden leaves the mode alone and shows no message, even though device 17 is
    // configured.
    plugin.Laden(1);
    EXPECT_EQ(plugin.Daten.ViewingMode(), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    Optionen_klasse program;
    // Called with 0, it switches the mode off, saves that to both stores and says so once.
    program.Laden(0);
    EXPECT_EQ(program.Daten.ViewingMode(), 0);
    EXPECT_EQ(StoredInFile().ViewingMode(), 0);
    EXPECT_EQ(StoredInRegistry().ViewingMode(), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 4248);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Information);

    Optionen_klasse again;
    again.Laden(0);
    // The count is still 1: the stored mode is now 0, so the second start has nothing to switch
    // off and no reason for a message.
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);

    // Without a perimeter the viewing mode stays.
    StoreInRegistry(Defaults(9));
    // Both stores have to be replaced, since ports may be taken from the file.
    StoreInFile(Defaults(9));
    Optionen_klasse viewer;
    viewer.Laden(0);
    EXPECT_EQ(viewer.Daten.ViewingMode(), 1);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
}

TEST_F(OptionsFixture, ADamagedStoreIsRepairedFromTheOtherAndNothingElseChanges)
{
    OptionsRecord good = Defaults(9);
    good.SetNamesInCapitals(1);

    // A short options file cannot be read; the registry alone gives the record, is not
    // rewritten, and the options file takes the whole record again.
    StoreInRegistry(good);
    fs::create_directories(exchange_);
    // One byte short of 2671 is enough for the file to be refused as a whole.
    WriteBytes(OptionsFile(), AsString(good).substr(0, 2670));
    const std::string hive = ReadBytes(HiveFile());
    // The time is compared besides the bytes, because writing the same record again would leave
    // the bytes equal.
    const auto hiveTime = fs::last_write_time(HiveFile());
    {
        Optionen_klasse options;
        EXPECT_EQ(options.DateiLesen(), 0);
        ASSERT_EQ(options.Einlesen(), 1);
        EXPECT_EQ(options.Daten, good);
    }
    EXPECT_EQ(ReadBytes(HiveFile()), hive);
    EXPECT_EQ(fs::last_write_time(HiveFile()), hiveTime);
    EXPECT_EQ(StoredInFile(), good);

    // Registry values that cannot be read: too long, of the wrong type, missing.
    const String_class none;
    const std::vector<unsigned char> tooLong(3000, 1);
    // The damage is kept as a function so that it can be applied in the loop, after a complete set
    // of values has been stored.
    struct Damage {
        const char* name;
        std::function<void()> apply;
    } damages[] = {
        {"record too long",
         [&] {
             RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Individual settings", none, tooLong.data(), 3000);
         }},
        {"record as text",
         [&] { RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Individual settings", "x", nullptr, 0); }},
        {"date too long",
         [&] { RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Log Value", none, tooLong.data(), 5); }},
        {"language missing",
         [&] { platform::Registry::DeleteValue(platform::RegistryHive::CurrentUser, kKey, "Language"); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // The registry gets a record of another language than the file. Whichever store was used
        // can then be told from the result.
        StoreInRegistry(Defaults(1031));
        d.apply();
        StoreInFile(good);
        // Taken after the file is written and before the load, so any later change of it comes
        // from Einlesen.
        const auto fileTime = fs::last_write_time(OptionsFile());
        Optionen_klasse options;
        EXPECT_EQ(options.RegistryLesen(), 0);
        ASSERT_EQ(options.Einlesen(), 1);
        EXPECT_EQ(options.Daten, good);
        EXPECT_EQ(fs::last_write_time(OptionsFile()), fileTime);  // the file is not rewritten
        EXPECT_EQ(StoredInRegistry(), good);                      // the registry is repaired
        // The same object can read the registry again, which shows that the separate date and
        // language values were repaired along with the record.
        EXPECT_EQ(options.RegistryLesen(), 1);
    }

    // A registry record shorter than the record is taken, its tail as zeros.
    StoreInRegistry(good);
    // 2600 bytes leave the last 71 open. Unlike a short options file, a short registry record is
    // accepted.
    ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Individual settings", none, good.RawBytes(), 2600),
              1);
    Optionen_klasse options;
    ASSERT_EQ(options.RegistryLesen(), 1);
    OptionsRecord cut = good;
    for (int i = 2600; i < 2671; ++i)
        cut.SetByteAt(i, 0);
    EXPECT_EQ(options.RegistryKopie, cut);
}

TEST_F(OptionsFixture, SavingReportsARegistryFailureAndStillWritesTheFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // The configuration folder cannot be made: the registry cannot be written.
    fs::create_directories(fs::path(platform::ConfigFolder()).parent_path().parent_path());
    // The name without its last separator is taken by a plain file, which keeps the folder from
    // being created.
    WriteBytes(platform::ConfigFolder().substr(0, platform::ConfigFolder().size() - 1), "not a folder");
    Optionen_klasse options;
    options.Daten.SetLoadLastFile(1);
    // One store is enough for Setzen to answer 1: here the file takes the record, further down the
    // registry does.
    EXPECT_EQ(options.Setzen(), 1);
    EXPECT_EQ(StoredInFile().LoadLastFile(), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const DialogRequest& report = testenv::Dialogs().Shown()[0];
    EXPECT_EQ(report.kind, DialogRequest::Kind::SeriousError);
    EXPECT_EQ(report.file, "OptionKl");
    EXPECT_EQ(report.message, "Setzen");
    EXPECT_EQ(report.line, "425");
    EXPECT_EQ(report.code, "-1");
    // The blocking file is removed so that the registry can be written in the second half.
    fs::remove(platform::ConfigFolder().substr(0, platform::ConfigFolder().size() - 1));

    // A write-protected options file is left as it is.
    fs::permissions(OptionsFile(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string before = ReadBytes(OptionsFile());
    options.Daten.SetLoadLastFile(0);
    EXPECT_EQ(options.DateiSchreiben(), 0);
    EXPECT_EQ(ReadBytes(OptionsFile()), before);
    EXPECT_EQ(options.Setzen(), 1);  // the registry still takes it
    EXPECT_EQ(StoredInRegistry().LoadLastFile(), 0);
}

TEST_F(OptionsFixture, AnOptionsFileInAnotherLetterCaseIsUsed)
{
    OptionsRecord machine = WithPorts(Defaults(9), 2, "", 0, 0);
    fs::create_directories(exchange_);
    // The name differs from Torvale.opt in letter case alone, so on a file system that tells cases
    // apart a plain lookup would miss it.
    WriteBytes(exchange_ + "TORVALE.OPT", AsString(machine));
    Optionen_klasse options;
    ASSERT_EQ(options.DateiLesen(), 1);
    EXPECT_EQ(options.DateiKopie, machine);
    options.Daten.SetLoadLastFile(1);
    ASSERT_EQ(options.DateiSchreiben(), 1);
    // Writing goes to the file that was found. A second one in the usual spelling would leave two
    // options files side by side.
    EXPECT_FALSE(fs::exists(OptionsFile()));
    EXPECT_EQ(ReadBytes(exchange_ + "TORVALE.OPT"), AsString(options.Daten));
}

TEST_F(OptionsFixture, UserSpecificMarker)
{
    Optionen_klasse options;
    EXPECT_EQ(options.IstBenutzerspezifisch(), 0);
    EXPECT_EQ(options.MarkerPfad(), MarkerFile());
    EXPECT_EQ(options.OptionenDateiName(), OptionsFile());
    options.BenutzerspezifischSetzen();
    // The call changes the record in memory and creates the marker, two things that a later load
    // compares.
    EXPECT_EQ(options.Daten.UserSpecific(), 1);
    EXPECT_EQ(options.IstBenutzerspezifisch(), 1);
    // The marker is created without write permission for its owner.
    EXPECT_TRUE((fs::status(MarkerFile()).permissions() & fs::perms::owner_write) == fs::perms::none);
    EXPECT_FALSE(fs::exists(OptionsFile()));  // the record is not saved
}

TEST_F(OptionsFixture, ExchangeFolderOfTheOptions)
{
    // The field holds 39 characters: a short folder of its own.
    std::string special = "/tmp/vx-XXXXXX";
    // mkdtemp replaces the six X in the string itself, so it needs a writable buffer. The name has
    // 14 characters and fits the field even with "/missing" added.
    ASSERT_NE(mkdtemp(special.data()), nullptr);
    Optionen_klasse options;
    struct Case {
        std::string folder;
        uint8_t use;
        std::string expected;
    } cases[] = {
        {special, 1, special + "/"}, {special + "/", 1, special + "/"},
        {special, 0, exchange_},     {special + "/missing", 1, exchange_},
        {"", 1, exchange_},
    };
    // The special folder counts only if it is switched on, not empty and present on disk;
    // otherwise the normal exchange folder is answered. A separator is added at the end unless
    // there is one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + std::to_string(c.use));
        options.Daten.SetSpecialFolder(c.folder);
        options.Daten.SetUseSpecialFolder(c.use);
        EXPECT_EQ(options.AustauschVerzeichnis(), c.expected);
        EXPECT_EQ(options.SonderVerzeichnis(), c.folder);  // the record keeps the folder
    }
    fs::remove_all(special);
}

TEST_F(OptionsFixture, BackupImportNames)
{
    struct Case {
        int year, month;
        const char* folder;
        const char* thisMonth;
        const char* lastMonth;
    } cases[] = {
        {2026, 1, "/data/Save", "/data/Save/VelmorinBackup-Import-2026-01.phf",
         "/data/Save/VelmorinBackup-Import-2025-12"},
        {2026, 3, "/data/Save/", "/data/Save/VelmorinBackup-Import-2026-03.phf",
         "/data/Save/VelmorinBackup-Import-2026-02"},
        {2026, 12, "D:\\Save", "D:\\Save/VelmorinBackup-Import-2026-12.phf",
         "D:\\Save/VelmorinBackup-Import-2026-11"},
        {2026, 12, "", "", ""},
    };
    Optionen_klasse options;
    // January has to step back into the previous year: 2026-01 gives 2025-12. This month's name
    // carries the extension and last month's does not. With no backup folder both names are empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        platform::SetFixedLocalTime({c.year, c.month, 15, 12, 0, 0, 0});
        options.Daten.SetBackupFolder(c.folder);
        EXPECT_EQ(options.BackupImportDateiname(), c.thisMonth);
        EXPECT_EQ(options.BackupImportDateinameVormonat(), c.lastMonth);
    }
    options.Daten.SetBackupFolder("/data/Save");
    EXPECT_EQ(options.BackupVerzeichnis(), "/data/Save/");
    // The text is the folder as stored, while BackupVerzeichnis adds the separator that the file
    // names need.
    EXPECT_EQ(std::string(options.BackupVerzeichnisText()), "/data/Save");
}

TEST_F(OptionsFixture, AFolderThatDoesNotFitItsFieldIsRefusedAndACutOneIsNotUsed)
{
    // Each folder field takes width - 1 characters; a longer folder leaves the field as it was.
    const struct {
        const char* field;
        int width;
        std::function<bool(OptionsRecord&, const std::string&)> set;
        std::function<std::string(const OptionsRecord&)> get;
    } fields[] = {
        {"backup", 50, [](OptionsRecord& r, const std::string& t) { return r.SetBackupFolder(t); },
         [](const OptionsRecord& r) { return r.BackupFolder(); }},
        {"special", 40, [](OptionsRecord& r, const std::string& t) { return r.SetSpecialFolder(t); },
         [](const OptionsRecord& r) { return r.SpecialFolder(); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        OptionsRecord r;
        ASSERT_TRUE(f.set(r, "/old"));
        // The slash and width - 2 letters make width - 1 characters, 49 for the backup folder. One
        // more would take the byte needed by the terminator.
        const std::string fits = "/" + std::string(static_cast<std::size_t>(f.width - 2), 'f');
        const std::string tooLong = fits + "g";
        EXPECT_FALSE(f.set(r, tooLong));
        EXPECT_EQ(f.get(r), "/old");
        // The length of 4 keeps the zero byte inside the string. Stored, such a folder would read
        // back as "/a", so it is refused as well.
        EXPECT_FALSE(f.set(r, std::string("/a\0b", 4)));
        EXPECT_EQ(f.get(r), "/old");
        EXPECT_TRUE(f.set(r, fits));
        EXPECT_EQ(f.get(r), fits);
        // A field filled with width - 1 characters still ends in a zero and does not count as cut.
        EXPECT_FALSE(r.BackupFolderCut() || r.SpecialFolderCut());
    }

    // A folder stored over its whole field (cut by whoever wrote it) is neither the backup nor
    // the exchange folder.
    std::string special = "/tmp/vx-XXXXXX";
    ASSERT_NE(mkdtemp(special.data()), nullptr);
    Optionen_klasse options;
    // The bytes are written past the setter, which would refuse them. With 50 letters there is no
    // terminator left in the field.
    std::memset(options.Daten.FieldAt(OptionsRecord::Offset::BackupFolder), 'b', 50);
    EXPECT_TRUE(options.Daten.BackupFolderCut());
    EXPECT_EQ(options.BackupVerzeichnis(), "");
    EXPECT_EQ(options.BackupImportDateiname(), "");
    EXPECT_EQ(options.BackupImportDateinameVormonat(), "");
    options.Daten.SetUseSpecialFolder(1);
    ASSERT_TRUE(options.Daten.SetSpecialFolder(special));
    // Shows first that the folder is accepted when it fits, so the refusal below is due to the
    // full field.
    EXPECT_EQ(options.AustauschVerzeichnis(), special + "/");
    // Fills the 14 characters up to 40, the full width of the field, leaving no room for a
    // terminator.
    const std::string voll = special + std::string(40 - special.size(), 'x');
    std::memcpy(options.Daten.FieldAt(OptionsRecord::Offset::SpecialFolder), voll.data(), 40);
    // The folder of that name really exists, so falling back to the exchange folder cannot be put
    // down to a missing one.
    fs::create_directories(voll);
    EXPECT_TRUE(options.Daten.SpecialFolderCut());
    EXPECT_EQ(options.AustauschVerzeichnis(), exchange_);
    fs::remove_all(voll);
    fs::remove_all(special);
}
