/*
 * Checks how file operations record a failure and how a file's status is reported. An operation on
 * a File_klasse leaves code, flag and kind in the error object returned by Fehler(), and the next
 * operation overwrites them, so they must be read before going on. The kind leads to the id of the
 * message shown to the user. The status tests cover missing, write-protected and open files, and a
 * status query made while a stream is in use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "core/File.h"
#include "core/FileError.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnv.h"

namespace {
// The stream is closed when the function returns, so the bytes are on file before the caller uses
// the path. Returning the path lets the call stand directly inside NameSetzen.
std::string WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}
}  // namespace

TEST(FileError, KindsAndTheirMessages)
{
    // A kind without a message, such as 9, yields id 0, just like no error at all.
    const struct {
        int art;
        int id;
    } cases[] = {
        {kFileErrorNone, 0},
        {kFileErrorNewFileUnusable, 55010},
        {kFileErrorOpen, 55007},
        {kFileErrorCreate, 55006},
        {kFileErrorRead, 55009},
        {kFileErrorWrite, 55008},
        {kFileErrorSize, 55012},
        {kFileErrorExists, 55011},
        {kFileErrorCopy, 55013},
        {kFileErrorWholeFile, 55005},
        {9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileError_klasse::MeldungsId(c.art), c.id) << c.art;
}

TEST(FileError, CopyCarriesEveryField)
{
    FileError_klasse fehler;
    EXPECT_EQ(fehler.Code, 0);
    EXPECT_EQ(fehler.Fehlerflag(), 0);
    EXPECT_STREQ(fehler.Meldung(), "");
    EXPECT_EQ(fehler.Art, 0);

    fehler.Setzen(-3, 32, kFileErrorWrite);
    // Fills the message buffer up to its last byte before the terminator, 1023 characters, so a
    // copy that cut the text short would be noticed.
    std::memset(fehler.Meldung(), 'm', FileError_klasse::kMeldungGroesse - 1);
    fehler.Meldung()[FileError_klasse::kMeldungGroesse - 1] = '\0';
    const FileError_klasse kopie(fehler);
    EXPECT_EQ(kopie.Code, -3);
    EXPECT_EQ(kopie.Fehlerflag(), 32);
    EXPECT_EQ(kopie.Art, kFileErrorWrite);
    EXPECT_EQ(std::string(kopie.Meldung()), std::string(1023, 'm'));

    fehler.Leeren();
    EXPECT_EQ(fehler.Code, 0);
    EXPECT_EQ(fehler.Fehlerflag(), 0);
    EXPECT_STREQ(fehler.Meldung(), "");
    EXPECT_EQ(fehler.Art, 0);
}

TEST(FileError, OperationsLeaveTheirFailureInFehler)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);
    const std::string dir = testenv::FreshDir("fileerror-ops");
    File_klasse file;
    file.NameSetzen(dir + "/none.dat");
    // The return value and the stored code differ: the call returns -1 while Code holds -2. The
    // message buffer stays empty; the user's text comes from the kind, through warning 55007.
    EXPECT_EQ(file.Oeffnen("rb"), -1);
    EXPECT_EQ(file.Fehler().Code, -2);
    EXPECT_EQ(file.Fehler().Fehlerflag(), -1);
    EXPECT_EQ(file.Fehler().Art, kFileErrorOpen);
    EXPECT_STREQ(file.Fehler().Meldung(), "");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55007);

    // The next operation clears it.
    file.NameSetzen(WriteBytes(dir + "/x.dat", "abcd"));
    ASSERT_EQ(file.Oeffnen("r+b"), 0);
    EXPECT_EQ(file.Fehler().Code, 0);
    EXPECT_EQ(file.Fehler().Fehlerflag(), 0);
    EXPECT_EQ(file.Fehler().Art, 0);
    char c;
    // No record length was set, and record 1 is the single byte "b" of "abcd", so records count
    // from 0 and are one byte long here.
    EXPECT_EQ(file.RecordLesen(1, &c), 0);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(file.Fehler().Code, 0);
}

TEST(FileError, StatusOfMissingProtectedAndOpenFiles)
{
    const std::string dir = testenv::FreshDir("fileerror-status");
    File_klasse missing;
    missing.NameSetzen(dir + "/none.dat");
    DateiStatus status;
    // Stale content shows that StatusLesen resets the whole structure even when the file is
    // missing; dates then read 01.01.1900 and times 0.
    status.Text1 = "stale";
    missing.StatusLesen(&status, 0);
    EXPECT_EQ(status.Vorhanden, 0);
    EXPECT_EQ(status.Offen, 0);
    EXPECT_EQ(status.Schreibgeschuetzt, 0);
    EXPECT_EQ(status.ErstellDatum.Text, "01.01.1900");
    EXPECT_EQ(status.AenderDatum.Text, "01.01.1900");
    EXPECT_EQ(status.ErstellZeit.Gepackt, 0u);
    EXPECT_EQ(status.AenderZeit.Gepackt, 0u);
    EXPECT_TRUE(status.Text1.empty());
    EXPECT_TRUE(status.Text2.empty());

    File_klasse file;
    file.NameSetzen(WriteBytes(dir + "/p.dat", "data"));
    ASSERT_TRUE(platform::SetReadOnly(file.DateiName()));
    EXPECT_EQ(file.Status().Vorhanden, 1);
    EXPECT_EQ(file.Status().Schreibgeschuetzt, 1);
    EXPECT_EQ(file.Status().Offen, 0);
    ASSERT_EQ(file.Oeffnen("rb"), 0);
    EXPECT_EQ(file.Status().Offen, 1);

    // Time stamps are the local date and time of the file.
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    DateiStatus s = file.Status();
    // The struct tm counts years from 1900 and months from 0, hence the two corrections.
    EXPECT_EQ(s.AenderDatum.Jahr(Datum_klasse::kJahrNurLesen), local.tm_year + 1900);
    EXPECT_EQ(s.AenderDatum.Monat(Datum_klasse::kNurLesen), local.tm_mon + 1);
    EXPECT_EQ(s.ErstellDatum.Jahr(Datum_klasse::kJahrNurLesen), local.tm_year + 1900);
    EXPECT_EQ(s.AenderZeit.Hundertstel(-1), 0);
    ASSERT_TRUE(platform::SetWritable(file.DateiName()));
}

TEST(FileError, StatusWithReopenKeepsTheStreamAndItsData)
{
    File_klasse file;
    file.NameSetzen(WriteBytes(testenv::FreshDir("fileerror-reopen") + "/r.dat", "abcd"));
    // With two-byte records, record 1 covers bytes 2 and 3, so writing "XY" turns "abcd" into
    // "abXY".
    file.RecordLaenge() = 2;
    file.Teilen() = 1;
    ASSERT_EQ(file.Oeffnen("r+b"), 0);
    ASSERT_EQ(file.RecordSchreiben(1, "XY"), 0);
    DateiStatus status;
    // The 1 asks for a reopen during the query. Afterwards the stream must still be open in its
    // old mode, the record written before must be readable, and writing must still work.
    file.StatusLesen(&status, 1);
    EXPECT_EQ(status.Vorhanden, 1);
    EXPECT_EQ(status.Offen, 1);
    ASSERT_NE(file.Datei(), nullptr);
    EXPECT_EQ(file.Datei()->Mode(), "r+b");
    char record[2];
    EXPECT_EQ(file.RecordLesen(1, record), 0);
    EXPECT_EQ(std::string(record, 2), "XY");
    EXPECT_EQ(file.RecordSchreiben(0, "AB"), 0);
}
