/*
 * Checks that opens through SharedFile follow the Windows sharing rules, between processes and
 * within one, and that its streams handle line ends, Ctrl-Z, buffering, positions and errors as
 * the tests expect. Files are mostly prepared and read back with plain binary streams, so the
 * bytes on disk are seen without the translation under test. For sharing between processes a
 * forked child holds the file: one pipe reports that its open is done, the other tells it to let
 * go. The test opens the file only between these two signals, and once more after the child has
 * ended.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnv.h"

using platform::SharedFile;

namespace {

// The stream is closed on return, so the bytes are in the file before the caller opens it.
// Returning the path lets a test create and name its file in one expression.
std::string WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

// Binary, so CR LF and Ctrl-Z come back as they stand on disk. A file that cannot be opened gives
// an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadAll(SharedFile& file)
{
    std::string text;
    // Small on purpose of the loop: the nine characters "x\ny\rz\n\nw\r" take two reads, 7 and 2,
    // so state kept between reads is exercised too.
    char chunk[7];
    std::size_t n;
    while ((n = file.Read(chunk, sizeof chunk)) > 0)
        text.append(chunk, n);
    return text;
}

// Another process that opens the file and keeps it open until the object goes.
class OtherProcess {
public:
    // Returns only after the child has answered, so the caller's own open cannot come before the
    // child's. When a pipe or the fork fails, Opened() stays false.
    OtherProcess(const std::string& path, const char* mode, int share)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child drops its copies of the parent's ends. If it kept this one, its wait below
            // would not end when the parent dies, as it would itself still hold the pipe open for
            // writing.
            close(toChild[1]);
            close(fromChild[0]);
            auto file = SharedFile::Open(path, mode, share);
            const char opened = file ? '1' : '0';
            (void)!write(fromChild[1], &opened, 1);
            // Blocks with the file still open until the parent sends a byte or its end of the pipe
            // closes.
            char release;
            (void)!read(toChild[0], &release, 1);
            // Ends the child without running the test program's exit handlers or destructors,
            // which belong to the parent; the system closes the file with the process.
            _exit(0);
        }
        close(toChild[0]);
        // With this copy closed, a child that dies before answering gives the read below an end of
        // file instead of a wait without end.
        close(fromChild[1]);
        release_ = toChild[1];
        char answer = 0;
        opened_ = read(fromChild[0], &answer, 1) == 1 && answer == '1';
        close(fromChild[0]);
    }
    ~OtherProcess()
    {
        // No child was started, so there is nobody to release or wait for.
        if (pid_ <= 0)
            return;
        const char release = 'x';
        (void)!write(release_, &release, 1);
        close(release_);
        int status = 0;
        // Waiting for the child's end makes sure its hold on the file is gone before the test
        // opens the file again, and leaves no zombie process.
        waitpid(pid_, &status, 0);
    }
    bool Opened() const { return opened_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

const char* ShareName(int share)
{
    switch (share) {
        case platform::kDenyReadWrite:
            return "deny-read-write";
        case platform::kDenyWrite:
            return "deny-write";
        case platform::kDenyRead:
            return "deny-read";
        default:
            return "deny-none";
    }
}

}  // namespace

TEST(FileShare, SecondProcessFollowsWindowsSharingRules)
{
    using namespace platform;
    // The held pair is the child's open, the other pair the test's own open, tried while the child
    // still has the file.
    struct Case {
        const char* heldMode;
        int heldShare;
        const char* mode;
        int share;
        bool allowed;
    };
    const Case cases[] = {
        // The update open of a record file denies writing: a second update open is refused,
        // the read-only fall-back is allowed.
        {"r+b", kDenyWrite, "r+b", kDenyWrite, false},
        {"r+b", kDenyWrite, "r+b", kDenyNone, false},
        {"r+b", kDenyWrite, "rb", kDenyNone, true},
        // An open that writes cannot be denied writing afterwards, one that only reads can.
        {"r+b", kDenyNone, "rb", kDenyWrite, false},
        {"rb", kDenyNone, "r+b", kDenyWrite, true},
        {"rb", kDenyWrite, "rb", kDenyWrite, true},
        // Exclusive opens keep everyone out and are refused while anyone has the file.
        {"rb", kDenyReadWrite, "rb", kDenyNone, false},
        {"rb", kDenyNone, "rb", kDenyReadWrite, false},
        {"rb", kDenyRead, "rb", kDenyNone, false},
        {"rb", kDenyRead, "wb", kDenyNone, true},
        // An appending text writer and a plain reader get along.
        {"a+t", kDenyNone, "rt", kDenyNone, true},
    };
    const std::string dir = testenv::FreshDir("share-processes");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heldMode) + " " + ShareName(c.heldShare) + " then " + c.mode + " " +
                     ShareName(c.share));
        // Written anew for each row, since a row that opens with "wb" empties the file.
        const std::string path = WriteBytes(dir + "/records.dat", "ABCDEFGH");
        {
            OtherProcess other(path, c.heldMode, c.heldShare);
            ASSERT_TRUE(other.Opened());
            errno = 0;
            auto file = SharedFile::Open(path, c.mode, c.share);
            EXPECT_EQ(file != nullptr, c.allowed);
            if (!file) {
                // A sharing conflict is reported as EACCES, the same error as for a read-only
                // file.
                EXPECT_EQ(errno, EACCES);
            }
        }
        // Once the other process has let go, the open succeeds.
        EXPECT_NE(SharedFile::Open(path, c.mode, c.share), nullptr);
    }
}

TEST(FileShare, OpensInOneProcessCountSeparately)
{
    const std::string path = WriteBytes(testenv::FreshDir("share-same") + "/a.dat", "12345");
    auto first = SharedFile::Open(path, "r+b", platform::kDenyWrite);
    ASSERT_NE(first, nullptr);
    // Refused although the same process holds the first open. Classic fcntl locks belong to the
    // process and would see no conflict here.
    EXPECT_EQ(SharedFile::Open(path, "r+b", platform::kDenyWrite), nullptr);
    EXPECT_NE(SharedFile::Open(path, "rb", platform::kDenyNone), nullptr);
    // Close gives up the share at once, while the object itself lives on.
    first->Close();
    EXPECT_NE(SharedFile::Open(path, "r+b", platform::kDenyWrite), nullptr);
}

TEST(FileShare, ReadOnlyFileIsNotOpenedForWriting)
{
    const std::string path = WriteBytes(testenv::FreshDir("share-readonly") + "/ro.dat", "keep me");
    ASSERT_TRUE(platform::SetReadOnly(path));
    for (const char* mode : {"r+b", "w+b", "wb", "a+t", "r+t"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        EXPECT_EQ(SharedFile::Open(path, mode, platform::kDenyNone), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
    // "w+b" and "wb" empty a file they open, so the refusal has to come before any truncation.
    EXPECT_EQ(ReadBytes(path), "keep me");
    auto reader = SharedFile::Open(path, "rb", platform::kDenyNone);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReadAll(*reader), "keep me");
    platform::FileInfo info;
    ASSERT_TRUE(reader->Info(info));
    EXPECT_TRUE(info.readOnly);
    ASSERT_TRUE(platform::SetWritable(path));
}

TEST(FileShare, MissingFilesAndFolders)
{
    const std::string dir = testenv::FreshDir("share-missing");
    errno = 0;
    EXPECT_EQ(SharedFile::Open(dir + "/none.dat", "rb", platform::kDenyNone), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // Linux lets a folder be opened for reading and fails only the read, so the refusal has to be
    // made at the open.
    EXPECT_EQ(SharedFile::Open(dir, "rb", platform::kDenyNone), nullptr);
    EXPECT_EQ(errno, EISDIR);
    // The file does not exist either, so EINVAL instead of ENOENT shows that the mode is judged
    // first.
    EXPECT_EQ(SharedFile::Open(dir + "/x.dat", "q", platform::kDenyNone), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // Appending creates the file.
    auto created = SharedFile::Open(dir + "/new.txt", "a+t", platform::kDenyNone);
    ASSERT_NE(created, nullptr);
    // The count is of the caller's bytes, 2, although CR LF makes it 3 on disk.
    EXPECT_EQ(created->Write("x\n", 2), 2u);
    EXPECT_EQ(created->Close(), 0);
    EXPECT_EQ(ReadBytes(dir + "/new.txt"), "x\r\n");
}

TEST(FileShare, TextModeTranslatesLineEnds)
{
    const std::string dir = testenv::FreshDir("share-text");
    const std::string path = dir + "/t.txt";
    {
        auto out = SharedFile::Open(path, "w+t", platform::kDenyWrite);
        ASSERT_NE(out, nullptr);
        const std::string text = "ab\ncd\xE4\n";  // a code page 1252 byte passes unchanged
        EXPECT_EQ(out->Write(text.data(), text.size()), text.size());
    }
    EXPECT_EQ(ReadBytes(path), "ab\r\ncd\xE4\r\n");

    // CR LF pairs split over the stream buffer, a lone CR, a CR at the very end.
    WriteBytes(path, "x\r\ny\rz\r\n\r\nw\r");
    // With 2 bytes the first pair is split after "x\r", with 3 the last pair. A CR at the end of
    // the buffer must therefore wait for the next byte, and at the end of the file it is passed on
    // as it is.
    for (std::size_t buffer : {1u, 2u, 3u, 10u, 4096u}) {
        SCOPED_TRACE(buffer);
        auto in = SharedFile::Open(path, "rt", platform::kDenyNone);
        ASSERT_NE(in, nullptr);
        in->SetBufferSize(buffer);
        EXPECT_EQ(ReadAll(*in), "x\ny\rz\n\nw\r");
        EXPECT_TRUE(in->Eof());
    }
    auto binary = SharedFile::Open(path, "rb", platform::kDenyNone);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAll(*binary), "x\r\ny\rz\r\n\r\nw\r");
}

TEST(FileShare, CtrlZEndsTextAndGoesBeforeAppending)
{
    const std::string path = WriteBytes(testenv::FreshDir("share-ctrlz") + "/gdt.txt", "ab\r\n\x1A");
    {
        auto in = SharedFile::Open(path, "rt", platform::kDenyNone);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(ReadAll(*in), "ab\n");
        // Positions count bytes on disk: "ab\r\n" is 4, and the stream stops on the Ctrl-Z, not
        // behind it.
        EXPECT_EQ(in->Tell(), 4);
    }
    {
        // Opening for appending has to drop the Ctrl-Z, or text readers would stop before the new
        // line.
        auto out = SharedFile::Open(path, "a+t", platform::kDenyNone);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->Write("cd\n", 3), 3u);
    }
    EXPECT_EQ(ReadBytes(path), "ab\r\ncd\r\n");
}

TEST(FileShare, PositionsBufferingAndErrorIndicator)
{
    const std::string path = WriteBytes(testenv::FreshDir("share-records") + "/r.dat", "AAAABBBB");
    auto file = SharedFile::Open(path, "r+b", platform::kDenyWrite);
    ASSERT_NE(file, nullptr);
    // Large enough to hold the 4 bytes written next, so the file on disk stays unchanged until the
    // flush.
    file->SetBufferSize(40);

    // A write past the end extends the file with zero bytes; it reaches the disk on flush.
    ASSERT_EQ(file->Seek(12, SEEK_SET), 0);
    EXPECT_EQ(file->Write("DDDD", 4), 4u);
    EXPECT_EQ(ReadBytes(path), "AAAABBBB");
    EXPECT_EQ(file->Flush(), 0);
    // 8 old bytes, 4 zeros for the gap from 8 to 12, and 4 new ones. The length is given because
    // the zeros would otherwise end the string.
    EXPECT_EQ(ReadBytes(path), std::string("AAAABBBB\0\0\0\0DDDD", 16));
    EXPECT_EQ(file->Seek(0, SEEK_END), 0);
    EXPECT_EQ(file->Tell(), 16);

    // Reading after writing sees the written bytes; a seek before the start fails.
    ASSERT_EQ(file->Seek(4, SEEK_SET), 0);
    EXPECT_EQ(file->Write("bb", 2), 2u);
    char got[6] = {};
    // The write ended at 6, so this reads bytes 6 to 11 and leaves the position at 12, with no
    // seek between writing and reading. The failed seek below must keep that 12.
    EXPECT_EQ(file->Read(got, 6), 6u);
    EXPECT_EQ(std::string(got, 6), std::string("BB\0\0\0\0", 6));
    EXPECT_EQ(file->Seek(-1, SEEK_SET), -1);
    EXPECT_EQ(file->Tell(), 12);

    EXPECT_EQ(file->SetLength(6), 0);
    EXPECT_EQ(file->Length(), 6);
    // No Flush was called after "bb" was written, so the pending bytes must have reached the disk
    // by now.
    EXPECT_EQ(ReadBytes(path), "AAAAbb");
    EXPECT_EQ(file->ErrorIndicator(), 0);
    EXPECT_EQ(file->Close(), 0);
    EXPECT_FALSE(file->IsOpen());

    // Writing to a stream opened for reading sets the error indicator until it is cleared.
    auto reader = SharedFile::Open(path, "rb", platform::kDenyNone);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Write("x", 1), 0u);
    EXPECT_EQ(reader->ErrorIndicator(), SharedFile::kErrorIndicator);
    reader->ClearError();
    EXPECT_EQ(reader->ErrorIndicator(), 0);
    EXPECT_EQ(ReadBytes(path), "AAAAbb");
}

TEST(FileShare, ReportsSizeAndTimeStamps)
{
    const std::string dir = testenv::FreshDir("share-info");
    const std::string path = WriteBytes(dir + "/i.dat", "12345");
    platform::FileInfo info;
    ASSERT_TRUE(platform::ReadFileInfo(path, info));
    EXPECT_EQ(info.size, 5);
    EXPECT_FALSE(info.isFolder);
    EXPECT_FALSE(info.readOnly);

    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, while FileInfo holds the calendar year and a
    // month from 1, both in local time.
    EXPECT_EQ(info.modified.year, local.tm_year + 1900);
    EXPECT_EQ(info.modified.month, local.tm_mon + 1);
    EXPECT_EQ(info.created.year, local.tm_year + 1900);
    EXPECT_GE(info.modified.day, 1);

    ASSERT_TRUE(platform::ReadFileInfo(dir, info));
    EXPECT_TRUE(info.isFolder);
    EXPECT_FALSE(platform::ReadFileInfo(dir + "/none", info));
}
