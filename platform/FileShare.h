#pragma once
// Buffered file streams opened the way the Windows runtime library opens them, with its
// sharing modes, read-only attribute, text mode and error indicator.
//
// Sharing: every open of a file through SharedFile registers what it does (reading, writing)
// and what it denies others (reading, writing) as advisory byte-range locks on the file
// (open-file-description locks, so two opens inside one process count as two opens, as on
// Windows). An open is refused with EACCES when it would read a file that another open denies
// reading, write one that another open denies writing, or deny what another open already does.
// Only our own processes take part; other programs see plain files. A plain open is a shared
// open with kDenyNone.
//
// Read-only attribute: a file without the owner's write permission counts as read-only (the
// rule of platform/FileSystem.h). An open for writing is refused with EACCES, whoever runs the
// program (root included), and a refused "w" open leaves the file as it was.
//
// Text mode (a mode without 'b'): CR LF reads as LF, a CR without LF stays, and a Ctrl-Z byte
// ends the reading as the end of the file would; LF is written as CR LF. An append open with
// reading ("a+", text) removes one Ctrl-Z at the end of the file before anything is appended.
// The bytes themselves are never converted otherwise (texts stay code page 1252 on disk).
//
// Errors: a failed read or write, a read from a stream opened only for writing and a write to
// one opened only for reading set the error indicator, which stays set until ClearError.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The sharing values of the runtime library's shared open.
enum : int {
    kDenyReadWrite = 0x10,
    kDenyWrite = 0x20,
    kDenyRead = 0x30,
    kDenyNone = 0x40,
};

// A time stamp of a file as the local calendar shows it.
struct FileTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct FileInfo {
    int64_t size = 0;
    bool isFolder = false;
    bool readOnly = false;  // no write permission for the owner
    FileTime created;       // birth time; the last write when the file system keeps none
    FileTime modified;      // last write
};

// Reads the size, attributes and time stamps of the file (links followed). False when the
// file cannot be examined.
bool ReadFileInfo(const std::string& path, FileInfo& info);

class SharedFile {
public:
    // Value of ErrorIndicator() while the error indicator is set.
    static constexpr int kErrorIndicator = 32;

    // Opens `path` with a runtime-library stream mode ("r", "w" or "a", then optionally '+',
    // 't' or 'b'; text when 'b' is missing) and a sharing value (kDeny...; any other value
    // counts as kDenyNone). "w" empties the file, and only once the sharing rules allow the
    // open. A mode that writes never opens (nor makes) a file through a link at `path`. Returns
    // null on failure with errno set (EACCES for a sharing violation or a read-only file, ENOENT
    // for a missing file, EISDIR for a folder, ELOOP for a link written to, EINVAL for a bad mode, the
    // lock call's own error when it keeps failing on the file, which the error output names).
    static std::unique_ptr<SharedFile> Open(const std::string& path, const std::string& mode, int share);
    // The same for a file the caller holds open already as `fd`: the stream opens that very file
    // anew through the descriptor, never the file `path` names now, which serves only as its
    // name.
    static std::unique_ptr<SharedFile> OpenDescriptor(int fd, const std::string& path,
                                                      const std::string& mode, int share);

    ~SharedFile();  // closes the stream when it is still open
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Full buffering with a buffer of `bytes` (at least 1); writes are kept until the buffer
    // fills, the stream is flushed, positioned or closed.
    void SetBufferSize(std::size_t bytes);

    // Reads up to `count` bytes (text mode: after translation); fewer at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes `count` bytes (text mode: before translation). Returns `count`, or 0 when the
    // bytes could not be written.
    std::size_t Write(const void* data, std::size_t count);

    // SEEK_SET, SEEK_CUR or SEEK_END; 0 on success, -1 on failure (a negative target, or
    // pending writes that cannot be written). Clears the end-of-file indicator.
    int Seek(int64_t offset, int origin);
    // Current position in bytes of the file (text mode included); -1 on failure.
    int64_t Tell();
    // Writes what the buffer holds; 0 on success, -1 on failure.
    int Flush();
    // Flush, then hands the file's data to the disk; 0 on success, -1 on failure.
    int Commit();
    // Cuts or extends the file to `length` bytes; 0 on success, -1 on failure.
    int SetLength(int64_t length);
    // File length in bytes, pending writes included; -1 on failure.
    int64_t Length();
    // Size, attributes and time stamps of the open file.
    bool Info(FileInfo& info);

    // kErrorIndicator while the error indicator is set, else 0.
    int ErrorIndicator() const { return error_ ? kErrorIndicator : 0; }
    bool Eof() const { return eof_; }
    // Clears the error and end-of-file indicators.
    void ClearError()
    {
        error_ = false;
        eof_ = false;
    }

    // Flushes and closes; 0 on success, -1 when the flush or the close failed. The sharing
    // locks go with the close. Further calls do nothing and give 0.
    int Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The stream's descriptor (-1 when closed): for reaching the very file it stands for
    // (platform/AtomicFile.h, DescriptorPath), never for reading or writing past the stream.
    int Descriptor() const { return fd_; }

    const std::string& Path() const { return path_; }
    const std::string& Mode() const { return mode_; }
    bool TextMode() const { return text_; }
    bool CanRead() const { return canRead_; }
    bool CanWrite() const { return canWrite_; }

private:
    SharedFile() = default;
    // Makes the stream on `fd` (closed on failure), with `mode` checked already.
    static std::unique_ptr<SharedFile> Adopt(int fd, const std::string& path, const std::string& mode,
                                             int share);

    int FlushWrites();
    void DropReadCache();
    std::size_t RawRead(unsigned char* out, std::size_t count);
    int RawGet();
    int RawPeek();
    bool Refill(std::size_t wanted);
    std::size_t ReadText(unsigned char* out, std::size_t count);

    int fd_ = -1;
    std::string path_;
    std::string mode_;
    bool text_ = false;
    bool append_ = false;
    bool canRead_ = false;
    bool canWrite_ = false;
    bool error_ = false;
    bool eof_ = false;
    std::size_t bufferSize_ = 4096;
    int64_t pos_ = 0;  // logical position (non-append writes included)
    std::vector<unsigned char> readCache_;
    int64_t readStart_ = 0;  // file offset of readCache_[0]
    std::vector<unsigned char> pending_;
    int64_t pendingStart_ = 0;  // file offset of pending_[0] (not used when appending)
};

}  // namespace platform
