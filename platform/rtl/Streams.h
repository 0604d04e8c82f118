#pragma once
// Byte streams: the abstract stream, a memory stream and a file stream that keeps the
// Windows open and share modes the suite's documents rely on.
//
// Sharing is emulated with open-file-description locks (F_OFD_SETLK) far past any
// real file size, so it binds cooperating openers only (every TFileStream of every
// process); a program that opens the file by other means is not stopped.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace rtl {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
enum : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
public:
    virtual ~TStream() = default;

    // Read and Write move at most `count` bytes and return how many they moved.
    virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
    // Returns the new position. Seeking past the end is allowed; a move before the start
    // returns -1 and keeps the position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    std::int64_t Seek(std::int64_t offset, int origin) { return Seek(offset, TSeekOrigin(origin)); }

    virtual std::int64_t Size();
    // Truncates or extends with zeros. A memory stream keeps its position unless it is
    // past the new end; a file stream moves to the new end, so "cut to 0, then write"
    // writes from the start.
    virtual void SetSize(std::int64_t newSize) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

    // Move exactly `count` bytes or raise EReadError / EWriteError.
    void ReadBuffer(void *buffer, std::int64_t count);
    void WriteBuffer(const void *buffer, std::int64_t count);

    // Up to `count` bytes from the position; everything up to the end for ReadAll.
    QByteArray ReadBytes(std::int64_t count);
    QByteArray ReadAll();
    void WriteBytes(const QByteArray &bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

    // Copies `count` bytes from the source's position; 0 copies the whole source from
    // its start. Returns the number copied; raises EReadError when the source is short.
    std::int64_t CopyFrom(TStream &source, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : fData(std::move(bytes)) {}

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    using TStream::Seek;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return fData.size(); }
    void SetSize(std::int64_t newSize) override;

    const QByteArray &Memory() const { return fData; }
    void Clear();

    // Replaces the content with the whole of a stream or file; the position goes to 0.
    void LoadFromStream(TStream &stream);
    void LoadFromFile(const QString &fileName);
    // Writes the whole content; a file is replaced safely (see SafeSaveFile).
    void SaveToStream(TStream &stream);
    void SaveToFile(const QString &fileName);

private:
    QByteArray fData;
    std::int64_t fPosition = 0;
};

// Open modes: one access value, ORed with one share value; fmCreate creates or empties.
enum : std::uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000, // treated as exclusive
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00, // read-write; its share value is taken from the low byte
};

class TFileStream : public TStream {
public:
    // Raises EFCreateError (fmCreate) or EFOpenError, with rtl::GetLastError() set:
    // ERROR_SHARING_VIOLATION when an open stream's share mode denies this one.
    // A created file gets mode 0644 less the umask; fmCreate empties an existing file
    // only once the share check has passed.
    TFileStream(const QString &fileName, std::uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    using TStream::Seek;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t newSize) override;

    const QString &FileName() const { return fFileName; }
    std::uint16_t Mode() const { return fMode; }
    int Handle() const { return fFd; }

    // fsync; raises EWriteError when the data may not be on disk.
    void FlushToDisk();

    // Replaces the file's whole content so that a crash leaves either the old or the new
    // content: a new file is written beside it, flushed and renamed over it, and this
    // stream then works on the new file with the same share mode, the position at its
    // end. In a folder closed to new files it rewrites the file in place, as SafeSaveFile.
    // Raises EWriteError (stream opened read-only, disk full...).
    void ReplaceContent(const QByteArray &bytes);

private:
    void Acquire(int fd, bool canRead, bool canWrite);
    void Release();

    QString fFileName;
    std::uint16_t fMode = 0;
    int fFd = -1;
    int fLockFd = -1; // holds the share marks when fFd cannot (write-only)
};

// Writes `bytes` to a new file beside `fileName`, flushes it and renames it over
// `fileName` (keeping an existing file's permissions, owner when we may, and access
// lists; a symbolic link is followed), so a crash never leaves a half-written file and a
// failure changes nothing. Refuses, as a write-open would, a file that an open stream's
// share mode keeps from writing. Raises EFCreateError when the file cannot be made or is
// held, EWriteError when the data cannot be written; rtl::GetLastError() tells why.
// When the folder lets no file be made but the file itself may be written (a right
// granted on the file alone), the file is rewritten in place instead: written before it
// is cut, then flushed.
void SafeSaveFile(const QString &fileName, const QByteArray &bytes);

// The whole content of a file, opened with `mode` (read, deny write by default).
QByteArray ReadWholeFile(const QString &fileName, std::uint16_t mode = fmOpenRead | fmShareDenyWrite);

} // namespace rtl
