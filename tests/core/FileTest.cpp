/*
 * Drives File_klasse against real files in fresh directories: opening and its fall-backs, share
 * modes, creating, fixed-length records behind a header, text lines and name lookup. Tests put
 * bytes on disk with plain streams, act through the object, then read the disk back with plain
 * streams, so the check does not depend on the class under test. Failures are judged from two
 * sides: the return value together with Fehler(), and the dialogs recorded by testenv::Dialogs().
 * Dialogs pile up in one shared list, so a test that provokes several rounds clears it in between
 * and names the kinds it expects through Allow beforehand.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Table.h"
#include "platform/FileFaults.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnv.h"

namespace {

// Binary mode keeps "\r\n" and 0x1A on disk exactly as given, and trunc replaces what an earlier
// round left. The stream closes on return, so the bytes are out before the caller opens the file;
// returning the path lets the call sit inside NameSetzen.
std::string WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a comparison
// with "" alone does not prove that the file exists.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<DialogRequest>& Shown()
{
    return testenv::Dialogs().Shown();
}

// The warning a caught file failure shows: its id, then the name and the error flag.
void ExpectFileMessage(const DialogRequest& shown, int textId, const std::string& name,
                       const std::string& flag)
{
    EXPECT_EQ(shown.kind, DialogRequest::Kind::Warning);
    EXPECT_EQ(shown.textId, textId);
    // Just the end of the text is compared, because the wording before it belongs to the text id.
    // For the name "d/none.dat" and the flag "-1" the text must end in "\n\nd/none.dat\n\n-1". The
    // size test below comes first so that the subtraction cannot wrap on a shorter text.
    const std::string tail = "\n\n" + name + "\n\n" + flag;
    EXPECT_TRUE(shown.text.size() >= tail.size() &&
                shown.text.compare(shown.text.size() - tail.size(), tail.size(), tail) == 0)
        << shown.text;
}

// The function name arrives in the message field, and code and line arrive as decimal text. The
// line must match exactly, so the numbers the tests pass are tied to what File_klasse reports.
void ExpectSeriousReport(const DialogRequest& shown, const std::string& function, int code, int line)
{
    EXPECT_EQ(shown.kind, DialogRequest::Kind::SeriousError);
    EXPECT_EQ(shown.file, "FileKlas");
    EXPECT_EQ(shown.message, function);
    EXPECT_EQ(shown.code, std::to_string(code));
    EXPECT_EQ(shown.line, std::to_string(line));
}

// A record file of 10-byte records behind a 4-byte header, open for update.
struct RecordFile {
    // The constructor writes the file and sets name and lengths but does not call Oeffnen; tests
    // that need an open stream do that themselves. The header length follows the header text, so
    // an empty header puts record 0 at offset 0.
    explicit RecordFile(const std::string& path, const std::string& records,
                        const std::string& header = "HEAD")
    {
        WriteBytes(path, header + records);
        file.NameSetzen(path);
        file.RecordLaenge() = 10;
        file.HeaderLaenge() = static_cast<int>(header.size());
    }
    File_klasse file;
};

// Ten equal bytes per letter match the record length set in RecordFile: Records({'A', 'B'}) is 20
// bytes. A record moved by a wrong distance shows up as mixed letters.
std::string Records(std::initializer_list<char> letters)
{
    std::string bytes;
    for (char c : letters)
        bytes += std::string(10, c);
    return bytes;
}

}  // namespace

TEST(File, NewObjectIsClosedWithDefaults)
{
    File_klasse file;
    EXPECT_EQ(file.RecordLaenge(), 1);
    EXPECT_EQ(file.HeaderLaenge(), 0);
    EXPECT_EQ(file.Codepage(), 1252);
    EXPECT_EQ(file.FehlerAnzeigen(), 1);
    EXPECT_EQ(file.Modus(), "r+b");
    EXPECT_TRUE(file.DateiName().empty());
    EXPECT_EQ(file.Datei(), nullptr);
    // Without a name the open fails quietly, although FehlerAnzeigen is 1.
    EXPECT_EQ(file.Oeffnen("r+b"), -1);
    EXPECT_TRUE(Shown().empty());
}

TEST(File, OpenFallsBackToReadOnly)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55008);
    const std::string dir = testenv::FreshDir("file-open");

    // A write-protected binary file opens "rb" with NurLesen; writes are refused untouched.
    RecordFile ro(dir + "/ro.dat", Records({'A', 'B'}));
    // Protection is set after the bytes are written, since WriteBytes itself needs write access.
    ASSERT_TRUE(platform::SetReadOnly(ro.file.DateiName()));
    EXPECT_EQ(ro.file.Oeffnen("r+b"), 0);
    EXPECT_EQ(ro.file.Modus(), "rb");
    EXPECT_EQ(ro.file.NurLesen(), 1);
    EXPECT_EQ(ro.file.Freigabe(), platform::kDenyNone);
    // These calls return -1 and show no dialog; the single message counted at the end of the test
    // comes from the text file.
    EXPECT_EQ(ro.file.RecordSchreiben(0, "XXXXXXXXXX"), -1);
    EXPECT_EQ(ro.file.RecordEinfuegen(0, "XXXXXXXXXX"), -1);
    EXPECT_EQ(ro.file.RecordLoeschen(Table_class()), -1);
    EXPECT_EQ(ro.file.HeaderSchreiben("XXXX"), -1);
    EXPECT_EQ(ro.file.ZeileAnhaengen("x"), -1);
    // The file is closed before it is read back, so a write that had slipped into a buffer would
    // be visible in the comparison.
    ro.file.Schliessen();
    EXPECT_EQ(ReadBytes(ro.file.DateiName()), "HEAD" + Records({'A', 'B'}));

    // A write-protected text file falls back to "rt" without NurLesen; a write then fails as a
    // write error, reported with the stream's error flag.
    File_klasse text;
    text.NameSetzen(WriteBytes(dir + "/ro.txt", "ab\r\n"));
    ASSERT_TRUE(platform::SetReadOnly(text.DateiName()));
    EXPECT_EQ(text.Oeffnen("r+t"), 0);
    EXPECT_EQ(text.Modus(), "rt");
    EXPECT_EQ(text.NurLesen(), 0);
    // The result is the stream's error flag, the same 32 that ends the message, while Fehler()
    // carries code -2 and the write kind. A caller testing for -1 alone would miss this failure.
    EXPECT_EQ(text.RecordSchreiben(0, "x"), 32);
    EXPECT_EQ(text.Fehler().Code, -2);
    EXPECT_EQ(text.Fehler().Art, kFileErrorWrite);
    ASSERT_EQ(Shown().size(), 1u);
    ExpectFileMessage(Shown()[0], 55008, text.DateiName(), "32");
    EXPECT_EQ(ReadBytes(text.DateiName()), "ab\r\n");
}

TEST(File, OpenOfMissingFileReportsUnlessSilencedOrExclusive)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);
    const std::string missing = testenv::FreshDir("file-missing") + "/none.dat";
    struct Case {
        int fehlerAnzeigen;
        int exklusiv;
        bool shown;
        int code;
    };
    // A plain failure gives code -2 and a message. With FehlerAnzeigen at 0 the code stays and the
    // message goes. With Exklusiv at 1 there is neither, even though FehlerAnzeigen is 1; the -1
    // result is then the one sign of failure.
    for (const Case& c : {Case{1, 0, true, -2}, Case{0, 0, false, -2}, Case{1, 1, false, 0}}) {
        // The trace number tells the cases apart: 10, 0 and 11.
        SCOPED_TRACE(c.fehlerAnzeigen * 10 + c.exklusiv);
        testenv::Dialogs().ClearShown();
        File_klasse file;
        file.NameSetzen(missing);
        file.FehlerAnzeigen() = c.fehlerAnzeigen;
        file.Exklusiv() = c.exklusiv;
        EXPECT_EQ(file.Oeffnen("rb"), -1);
        EXPECT_EQ(file.Datei(), nullptr);
        EXPECT_EQ(file.Fehler().Code, c.code);
        ASSERT_EQ(Shown().size(), c.shown ? 1u : 0u);
        if (c.shown)
            ExpectFileMessage(Shown()[0], 55007, missing, "-1");
    }
}

// A file that stands but cannot be opened now (another account's, a share that refuses it) is
// counted and measured as one that cannot be opened: its plain message with its name, never the
// serious-error report of an internal fault; silenced, nothing is shown.
TEST(File, ACountOfAFileThatCannotBeOpenedIsToldInPlainWords)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);
    const std::string ordner = testenv::FreshDir("file-refused");
    const std::string pfad = WriteBytes(ordner + "/exams.phf", std::string(50, 'x'));
    // The fault makes opening this path fail while the file stands there with its 50 bytes. At
    // record length 10 it would count 5 records, so a negative answer cannot be mistaken for a
    // real count.
    ASSERT_TRUE(platform::SetFileFaults("open EACCES " + pfad));
    for (const int anzeigen : {1, 0}) {
        SCOPED_TRACE(anzeigen);
        testenv::Dialogs().ClearShown();
        File_klasse file;
        file.NameSetzen(pfad);
        file.RecordLaenge() = 10;
        file.FehlerAnzeigen() = anzeigen;
        EXPECT_LT(file.RecordAnzahl(), 0);
        EXPECT_LT(file.Groesse(), 0);
        // RecordAnzahl and Groesse each try the open and each report it, hence two messages, or
        // none when silenced.
        ASSERT_EQ(Shown().size(), anzeigen ? 2u : 0u);
        for (const DialogRequest& r : Shown())
            ExpectFileMessage(r, 55007, pfad, "-1");
    }
    // The faults are held by the platform layer and not by the object, so they would otherwise
    // reach into later tests.
    platform::ClearFileFaults();
}

TEST(File, SharingBetweenOpensOfOneFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);
    const std::string path = WriteBytes(testenv::FreshDir("file-share") + "/db.dat", Records({'A'}));

    File_klasse first;
    first.NameSetzen(path);
    first.Teilen() = 1;
    ASSERT_EQ(first.Oeffnen("r+b"), 0);
    // With Teilen set, an update open keeps other writers out but lets readers in, which is what
    // the second object runs into below.
    EXPECT_EQ(first.Freigabe(), platform::kDenyWrite);
    EXPECT_EQ(first.NurLesen(), 0);

    // The update attempt is refused while the first open denies writing: read-only fall-back.
    File_klasse second;
    second.NameSetzen(path);
    second.Teilen() = 1;
    EXPECT_EQ(second.Oeffnen("r+b"), 0);
    EXPECT_EQ(second.Modus(), "rb");
    EXPECT_EQ(second.NurLesen(), 1);
    second.Schliessen();

    // A shared "rb" starts with the read-only attempt, even after a text-mode open.
    second.Oeffnen("rt");
    EXPECT_EQ(second.Oeffnen("rb"), 0);
    EXPECT_EQ(second.Modus(), "rb");
    EXPECT_EQ(second.NurLesen(), 1);
    EXPECT_EQ(second.Freigabe(), platform::kDenyNone);
    second.Schliessen();

    // Without Teilen the open shares everything: the first one's deny-write still refuses it
    // the update attempt.
    File_klasse plain;
    plain.NameSetzen(path);
    EXPECT_EQ(plain.Oeffnen("r+b"), 0);
    // NurLesen is the sign of the fall-back here: the open itself returned 0, so a caller who
    // means to write has to look at it.
    EXPECT_EQ(plain.NurLesen(), 1);
    plain.Schliessen();
    // This deny-write open has to end here; left open, it would refuse the update access the
    // exclusive object asks for next.
    first.Schliessen();

    // An exclusive open keeps every other open out; the test open restores the object.
    File_klasse exclusive;
    exclusive.NameSetzen(path);
    exclusive.Teilen() = 1;
    exclusive.Exklusiv() = 1;
    ASSERT_EQ(exclusive.Oeffnen("r+b"), 0);
    EXPECT_EQ(exclusive.Freigabe(), platform::kDenyReadWrite);
    File_klasse other;
    other.NameSetzen(path);
    other.Teilen() = 1;
    // This object is not exclusive itself, so its failed open does show the message, unlike the
    // exclusive case in the missing-file test.
    EXPECT_EQ(other.Oeffnen("rb"), -1);
    ASSERT_EQ(Shown().size(), 1u);
    ExpectFileMessage(Shown()[0], 55007, path, "-1");
    testenv::Dialogs().ClearShown();
    // The test open answers 0 while the file is held and shows nothing, where Oeffnen just above
    // returned -1 with a warning.
    EXPECT_EQ(other.OeffnenTesten("rb", 1), 0);
    EXPECT_TRUE(Shown().empty());
    exclusive.Schliessen();
    // Once the holder has closed, the answer is 1, but the file is not left open: the stream is
    // null and Exklusiv is back at the 0 it had before the call.
    EXPECT_EQ(other.OeffnenTesten("r+b", 1), 1);
    EXPECT_EQ(other.Datei(), nullptr);
    EXPECT_EQ(other.Exklusiv(), 0);
}

TEST(File, NewCreatesOrRefuses)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55006);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55011);
    const std::string dir = testenv::FreshDir("file-new");
    const std::string path = WriteBytes(dir + "/x.dat", "old content");

    File_klasse file;
    file.NameSetzen(path);
    // With 1 as second argument an existing file is refused and its content kept; with 0, further
    // down, it is emptied. The refusal message ends in flag 0, whereas a failed open ends in -1.
    EXPECT_EQ(file.Neu("w+b", 1), -1);
    EXPECT_EQ(file.Datei(), nullptr);
    EXPECT_EQ(file.Fehler().Art, kFileErrorExists);
    ASSERT_EQ(Shown().size(), 1u);
    ExpectFileMessage(Shown()[0], 55011, path, "0");
    EXPECT_EQ(ReadBytes(path), "old content");

    EXPECT_EQ(file.Neu("w+b", 0), 0);
    EXPECT_NE(file.Datei(), nullptr);
    // The mode kept after creating is "r+b", not the "w+b" that was asked for, and "w+t" likewise
    // becomes "r+t". An "r+" open leaves the content alone, while "w+" empties the file.
    EXPECT_EQ(file.Modus(), "r+b");
    EXPECT_EQ(ReadBytes(path), "");
    file.Schliessen();

    File_klasse text;
    text.NameSetzen(dir + "/new.txt");
    EXPECT_EQ(text.Neu("w+t", 1), 0);
    EXPECT_EQ(text.Modus(), "r+t");

    // A file held by another open that denies writing is not emptied.
    File_klasse holder;
    holder.NameSetzen(path);
    holder.Teilen() = 1;
    // New content goes in before the holder opens the file, so that an unwanted truncation would
    // be visible as lost bytes.
    WriteBytes(path, "keep");
    ASSERT_EQ(holder.Oeffnen("r+b"), 0);
    testenv::Dialogs().ClearShown();
    File_klasse again;
    again.NameSetzen(path);
    // A file that cannot be emptied gives -3 and text 55006, distinct from the -1 and 55011 of a
    // file that may not be replaced.
    EXPECT_EQ(again.Neu("w+b", 0), -3);
    ASSERT_EQ(Shown().size(), 1u);
    ExpectFileMessage(Shown()[0], 55006, path, "0");
    EXPECT_EQ(ReadBytes(path), "keep");
}

TEST(File, RecordsFollowTheHeader)
{
    const std::string dir = testenv::FreshDir("file-records");
    std::string bytes = "HEAD";
    // Running letters make neighbouring bytes differ, so a read that is off by one position is
    // caught, which ten equal letters per record would not show.
    for (int i = 0; i < 33; ++i)
        bytes += static_cast<char>('a' + i % 26);
    RecordFile f(dir + "/r.dat", bytes.substr(4), "HEAD");  // 37 bytes: 3 records and 3 bytes
    // (37 - 4) / 10 gives 3; the 3 bytes left over do not count as a record. The count works on a
    // closed file and leaves it closed.
    EXPECT_EQ(f.file.RecordAnzahl(), 3);
    EXPECT_EQ(f.file.Datei(), nullptr);
    EXPECT_EQ(f.file.Groesse(), 37);
    ASSERT_EQ(f.file.Oeffnen("r+b"), 0);

    char record[10];
    // Record 2 starts at 4 + 2 * 10 = 24, the offset used for the expected bytes. Reading puts the
    // stream back to the start afterwards.
    EXPECT_EQ(f.file.RecordLesen(2, record), 0);
    EXPECT_EQ(std::string(record, 10), bytes.substr(24, 10));
    EXPECT_EQ(f.file.Datei()->Tell(), 0);
    // Record 3 starts at 34 and has just 3 of its 10 bytes; record 4 would start at 44, past the
    // end. Both give -1 without a dialog.
    EXPECT_EQ(f.file.RecordLesen(3, record), -1);  // cut short by the end
    EXPECT_EQ(f.file.RecordLesen(4, record), -1);
    EXPECT_TRUE(Shown().empty());

    char header[4];
    EXPECT_EQ(f.file.HeaderLesen(header), 0);
    EXPECT_EQ(std::string(header, 4), "HEAD");
    EXPECT_EQ(f.file.HeaderSchreiben("hdr!"), 0);
    // Header access must leave both lengths as they were, because the record offsets below are
    // computed from them.
    EXPECT_EQ(f.file.RecordLaenge(), 10);
    EXPECT_EQ(f.file.HeaderLaenge(), 4);

    // Writing record 4 of a file that ends in record 3 grows the file up to it.
    EXPECT_EQ(f.file.RecordSchreiben(4, "0123456789"), 0);
    // The record occupies bytes 44 to 53, so the file is now 54 bytes long and (54 - 4) / 10 gives
    // 5. The fragment at 34 has been filled up by the growth and counts as record 3.
    EXPECT_EQ(f.file.RecordAnzahl(), 5);
    EXPECT_EQ(f.file.Datei()->Tell(), 54);  // counting leaves the stream at the end
    EXPECT_EQ(f.file.Fehler().Code, 0);
    // The stream is still open here, so the writes must have reached the disk without a close.
    const std::string disk = ReadBytes(f.file.DateiName());
    EXPECT_EQ(disk.substr(0, 4), "hdr!");
    EXPECT_EQ(disk.substr(44), "0123456789");

    // A new object has header length 0 and no file behind it; header calls answer -1.
    File_klasse noHeader;
    EXPECT_EQ(noHeader.HeaderSchreiben("x"), -1);
    EXPECT_EQ(noHeader.HeaderLesen(header), -1);

    // Missing files count nothing.
    File_klasse missing;
    missing.NameSetzen(dir + "/none.dat");
    // A missing file counts as 0 records and 0 bytes, in contrast to one that exists but refuses
    // to open, which gives a negative number.
    EXPECT_EQ(missing.RecordAnzahl(), 0);
    EXPECT_EQ(missing.Groesse(), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST(File, WritesToAClosedFileAreRefused)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string dir = testenv::FreshDir("file-closed");
    File_klasse missing;
    missing.NameSetzen(dir + "/none.dat");
    // When the file does not exist, these calls fail with a quiet -1. The null buffer given to
    // RecordLesen does no harm, as there is nothing to read into it.
    EXPECT_EQ(missing.RecordSchreiben(0, "x"), -1);
    EXPECT_EQ(missing.RecordEinfuegen(0, "x"), -1);
    EXPECT_EQ(missing.RecordLesen(0, nullptr), -1);
    EXPECT_TRUE(Shown().empty());

    File_klasse closed;
    closed.NameSetzen(WriteBytes(dir + "/c.dat", "abc"));
    // Here the file exists but was never opened, which is reported as an internal fault naming the
    // function, on top of the -1.
    EXPECT_EQ(closed.RecordSchreiben(0, "x"), -1);
    EXPECT_EQ(closed.RecordEinfuegen(0, "x"), -1);
    ASSERT_EQ(Shown().size(), 2u);
    ExpectSeriousReport(Shown()[0], "RecordSchreiben", -1, 1461);
    ExpectSeriousReport(Shown()[1], "RecordEinfuegen", -1, 1599);
    // The reports were counted before this call, so the test fixes its result and the untouched
    // bytes but not whether it reports.
    EXPECT_EQ(closed.RecordLoeschen(Table_class()), -1);
    EXPECT_EQ(ReadBytes(closed.DateiName()), "abc");
}

TEST(File, InsertMovesTheFollowingRecords)
{
    const std::string dir = testenv::FreshDir("file-insert");
    struct Case {
        int index;
        std::string expected;
        int result;
    };
    // Index 3 equals the record count and therefore appends. Inserting at 1 moves B from offset 14
    // to 24 and C from 24 to 34, then puts X at 14. Index 5 would leave a gap and is refused.
    const Case cases[] = {
        {0, Records({'X', 'A', 'B', 'C'}), 0},
        {1, Records({'A', 'X', 'B', 'C'}), 0},
        {3, Records({'A', 'B', 'C', 'X'}), 0},
        {5, Records({'A', 'B', 'C'}), -1},  // beyond the end: nothing written, and said so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Building the fixture rewrites the file, so the rounds do not see each other's inserts.
        RecordFile f(dir + "/i.dat", Records({'A', 'B', 'C'}));
        ASSERT_EQ(f.file.Oeffnen("r+b"), 0);
        // The temporary string lives until the end of this statement, which keeps the pointer from
        // data() valid for the whole call.
        EXPECT_EQ(f.file.RecordEinfuegen(c.index, std::string(10, 'X').data()), c.result);
        EXPECT_EQ(ReadBytes(f.file.DateiName()), "HEAD" + c.expected);  // flushed at once
        EXPECT_EQ(f.file.Datei()->Tell(), 0);
    }

    // Without records the record goes to its index.
    RecordFile empty(dir + "/e.dat", "");
    ASSERT_EQ(empty.file.Oeffnen("r+b"), 0);
    // An empty file is treated differently from one with records: index 1 is beyond the end but
    // accepted. The record lands at 4 + 10 = 14, and the skipped record 0 reads as ten zero bytes.
    EXPECT_EQ(empty.file.RecordEinfuegen(1, std::string(10, 'X').data()), 0);
    EXPECT_EQ(ReadBytes(empty.file.DateiName()), "HEAD" + std::string(10, '\0') + std::string(10, 'X'));
    EXPECT_TRUE(Shown().empty());
}

TEST(File, InsertThatCannotGrowTheFileLosesNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55008);
    // Without a header the three records make exactly 30 bytes, the size the limit below is set
    // to, so growth by a single byte already fails.
    RecordFile f(testenv::FreshDir("file-full") + "/f.dat", Records({'A', 'B', 'C'}), "");
    ASSERT_EQ(f.file.Oeffnen("r+b"), 0);

    // A file-size limit at the present size stands in for a full disk.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an ordinary error that the class can handle.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // Lowering the soft limit alone keeps the hard limit, so the process may raise it again
    // afterwards.
    limit.rlim_cur = 30;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int result = f.file.RecordEinfuegen(0, std::string(10, 'X').data());
    // The limit applies to the whole process, so it is lifted before the checks, and before the
    // signal gets its old handler back; the other order would leave a moment in which a write
    // could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(result, 32);
    EXPECT_EQ(f.file.Fehler().Code, -2);
    // Inserting at 0 would have to shift all three records, to 40 bytes in total. A, B and C must
    // still be in place after the failure.
    EXPECT_EQ(ReadBytes(f.file.DateiName()), Records({'A', 'B', 'C'}));
    ASSERT_EQ(Shown().size(), 1u);
    ExpectFileMessage(Shown()[0], 55008, f.file.DateiName(), "32");
}

TEST(File, RemoveMovesKeptRecordsAndCutsTheFile)
{
    const std::string dir = testenv::FreshDir("file-remove");
    struct Case {
        std::vector<int32_t> keys;
        std::string expected;
    };
    // Removing 0 and 2 moves B from offset 14 to 4 and D from 34 to 14, then cuts the file from 44
    // to 24 bytes. An empty key list and keys without a record are no error.
    const Case cases[] = {
        {{0, 2}, Records({'B', 'D'})},
        {{3}, Records({'A', 'B', 'C'})},
        {{}, Records({'A', 'B', 'C', 'D'})},
        {{0, 1, 2, 3}, ""},
        // Keys that name no record are passed over; they do not cut kept records off.
        {{1, 7, -1}, Records({'A', 'C', 'D'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordFile f(dir + "/d.dat", Records({'A', 'B', 'C', 'D'}));
        ASSERT_EQ(f.file.Oeffnen("r+b"), 0);
        Table_class keys;
        // The record numbers travel as the table's keys; the values stay null.
        for (int32_t key : c.keys) {
            void* value = nullptr;
            keys.Add(key, value);
        }
        EXPECT_EQ(f.file.RecordLoeschen(keys), 0);
        EXPECT_EQ(ReadBytes(f.file.DateiName()), "HEAD" + c.expected);
        // The count comes from the file size, so it confirms that the tail was cut off and not
        // merely overwritten.
        EXPECT_EQ(f.file.RecordAnzahl(), static_cast<int>(c.expected.size() / 10));
    }
    EXPECT_TRUE(Shown().empty());
}

TEST(File, LinesInTextMode)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string dir = testenv::FreshDir("file-lines");
    struct Case {
        std::string disk;
        std::vector<std::string> lines;
    };
    // Both "\r\n" and "\n" end a line, while a lone "\r" stays inside it. A line end at the very
    // end is followed by one more, empty line, so "ab\n" has two lines and an empty file has one.
    // The 0x1A byte ends the text and is not part of a line.
    const Case cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\n", {"ab", ""}},
        {"", {""}},
        {"a\rb\r\n\r\nc\xFC\r\n", {"a\rb", "", "c\xFC", ""}},
        {"gdt\r\n\x1A", {"gdt", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        File_klasse file;
        file.NameSetzen(WriteBytes(dir + "/l.txt", c.disk));
        ASSERT_EQ(file.Oeffnen("rt"), 0);
        EXPECT_EQ(file.ZeilenAnzahl(), static_cast<int>(c.lines.size()));
        char line[64];
        for (std::size_t n = 0; n < c.lines.size(); ++n) {
            EXPECT_EQ(file.ZeileLesen(static_cast<int>(n), line, sizeof line), 0);
            EXPECT_EQ(std::string(line), c.lines[n]);
        }
        // Valid line numbers run from 0 to the count minus one; the count itself already gives -1.
        EXPECT_EQ(file.ZeileLesen(static_cast<int>(c.lines.size()), line, sizeof line), -1);
        // A null buffer of size 0 is accepted for an existing line.
        EXPECT_EQ(file.ZeileLesen(0, nullptr, 0), 0);
    }

    // A line longer than the caller's buffer is cut to fit and terminated.
    File_klasse longLine;
    longLine.NameSetzen(WriteBytes(dir + "/long.txt", std::string(300, 'x') + "\r\nnext\r\n"));
    ASSERT_EQ(longLine.Oeffnen("rt"), 0);
    char small[8];
    std::fill(std::begin(small), std::end(small), '#');
    EXPECT_EQ(longLine.ZeileLesen(0, small, sizeof small), 0);
    EXPECT_EQ(std::string(small), "xxxxxxx");
    EXPECT_EQ(longLine.ZeileLesen(1, small, sizeof small), 0);
    EXPECT_EQ(std::string(small), "next");

    // Binary files have no lines.
    File_klasse binary;
    binary.NameSetzen(dir + "/long.txt");
    ASSERT_EQ(binary.Oeffnen("rb"), 0);
    EXPECT_EQ(binary.ZeilenAnzahl(), 0);
    // The result is 0 even though nothing was read; the fault is told by the serious report with
    // code -3 alone.
    EXPECT_EQ(binary.ZeileLesen(0, small, sizeof small), 0);
    ASSERT_EQ(Shown().size(), 1u);
    ExpectSeriousReport(Shown()[0], "ZeileLesen", -3, 2256);

    File_klasse missing;
    missing.NameSetzen(dir + "/none.txt");
    // A missing file gives -1 lines, not the 0 that RecordAnzahl answers for one.
    EXPECT_EQ(missing.ZeilenAnzahl(), -1);
    EXPECT_EQ(missing.ZeileLesen(0, small, sizeof small), -1);
    EXPECT_EQ(missing.ZeileAnhaengen("x"), -1);
}

TEST(File, AppendWritesOnlyInAppendMode)
{
    const std::string path = WriteBytes(testenv::FreshDir("file-append") + "/a.txt", "ab\r\n");
    File_klasse file;
    file.NameSetzen(path);
    ASSERT_EQ(file.Oeffnen("r+t"), 0);
    // In "r+t" the call returns 0 yet writes nothing, so the result does not tell whether the line
    // arrived.
    EXPECT_EQ(file.ZeileAnhaengen("no"), 0);
    EXPECT_EQ(ReadBytes(path), "ab\r\n");

    ASSERT_EQ(file.Oeffnen("a+t"), 0);
    char line[16];
    EXPECT_EQ(file.ZeileLesen(0, line, sizeof line), 0);  // loads the text cache
    EXPECT_EQ(file.ZeileAnhaengen("cd\xE9"), 0);
    EXPECT_EQ(ReadBytes(path), "ab\r\ncd\xE9\r\n");
    // The count follows the disk, which now holds "ab", the new line and the empty rest after it,
    // while ZeileLesen still works from the two lines loaded before the append.
    EXPECT_EQ(file.ZeilenAnzahl(), 3);
    // The cache keeps what it loaded until the file is opened again.
    EXPECT_EQ(file.ZeileLesen(1, line, sizeof line), 0);
    EXPECT_EQ(std::string(line), "");
    ASSERT_EQ(file.Oeffnen("a+t"), 0);
    EXPECT_EQ(file.ZeileLesen(1, line, sizeof line), 0);
    EXPECT_EQ(std::string(line), "cd\xE9");

    // Appending creates a missing file.
    File_klasse created;
    created.NameSetzen(testenv::FreshDir("file-append2") + "/new.txt");
    ASSERT_EQ(created.Oeffnen("a+t"), 0);
    EXPECT_EQ(created.ZeileAnhaengen("first"), 0);
    EXPECT_EQ(created.Schliessen(), 0);
    EXPECT_EQ(ReadBytes(created.DateiName()), "first\r\n");
}

TEST(File, NameInAnotherLetterCaseIsFound)
{
    const std::string dir = testenv::FreshDir("file-case");
    // The 20 bytes let the size check prove that the differently spelled name led to this very
    // file.
    WriteBytes(dir + "/Torvale.opt", std::string(20, 'o'));
    File_klasse file;
    file.NameSetzen(dir + "/TORVALE.OPT");
    EXPECT_EQ(file.Existiert(), 1);
    EXPECT_EQ(file.Groesse(), 20);
    EXPECT_EQ(file.Oeffnen("rb"), 0);

    File_klasse folder;
    folder.NameSetzen(dir);
    // A directory stands under this name, but Existiert answers for files; a name of blanks is no
    // file either.
    EXPECT_EQ(folder.Existiert(), 0);
    File_klasse blank;
    blank.NameSetzen("   ");
    EXPECT_EQ(blank.Existiert(), 0);
}
