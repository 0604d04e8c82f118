/*
 * Provides streams over memory and over files, plus whole-file loading and saving. TStream builds
 * its exact reads, writes and copies on the Read, Write and Seek of the concrete stream.
 * TFileStream adds share modes, which Linux lacks, by holding lock bytes far beyond the data: an
 * opener sets its own marks, then looks for conflicting ones. Saving writes a temporary file
 * beside the target, flushes it and renames it over the target, so the old content stays in place
 * until the new one is complete; if no file can be made there, the target is rewritten in place.
 * Failures set a Windows-style last error before they raise.
 */
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace rtl {

// ---------------------------------------------------------------- TStream

std::int64_t TStream::Size()
{
    // The position is noted first and restored at the end, since measuring by Seek moves it.
    const std::int64_t position = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void *buffer, std::int64_t count)
{
    // Raises on a short read, unlike Read, which returns the smaller count. The position has by
    // then moved past the bytes that were read.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(texts::ReadError);
}

void TStream::WriteBuffer(const void *buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(texts::WriteError);
}

QByteArray TStream::ReadBytes(std::int64_t count)
{
    // The count is limited to what remains before memory is reserved, so an oversized count costs
    // no oversized buffer.
    const std::int64_t available = std::max<std::int64_t>(0, Size() - Position());
    QByteArray bytes(qsizetype(std::clamp<std::int64_t>(count, 0, available)), Qt::Uninitialized);
    const std::int64_t got = bytes.isEmpty() ? 0 : Read(bytes.data(), bytes.size());
    bytes.truncate(qsizetype(std::max<std::int64_t>(got, 0)));
    return bytes;
}

// Reads from the current position, not from the start: at position 30 of 100 bytes, ReadBytes cuts
// the count of 100 down to 70.
QByteArray TStream::ReadAll() { return ReadBytes(Size()); }

std::int64_t TStream::CopyFrom(TStream &source, std::int64_t count)
{
    // A count of zero or less means the whole source from its beginning; a positive count copies
    // from the source's current position.
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // Copies in pieces of at most 1 MiB, so memory use does not grow with the source: 2.5 MiB
    // takes two full rounds and one of half a MiB.
    constexpr std::int64_t kChunk = 1 << 20;
    QByteArray buffer(qsizetype(std::min(count, kChunk)), Qt::Uninitialized);
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, buffer.size());
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        left -= n;
    }
    return count;
}

// ---------------------------------------------------------------- TMemoryStream

std::int64_t TMemoryStream::Read(void *buffer, std::int64_t count)
{
    // After a seek past the end the difference is negative and is clamped to 0. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    const std::int64_t n = std::clamp<std::int64_t>(fData.size() - fPosition, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, fData.constData() + fPosition, size_t(n));
    fPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const std::int64_t end = fPosition + count;
    // Growing also fills the gap left by a seek past the end: with 3 bytes stored and the position
    // at 5, writing 2 bytes gives 7, of which bytes 3 and 4 are zero.
    if (end > fData.size())
        fData.resize(qsizetype(end), '\0');
    std::memcpy(fData.data() + fPosition, buffer, size_t(count));
    fPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? fPosition : fData.size();
    // A target before the start is refused and leaves the position as it was. One past the end is
    // accepted, and the data grows only if something is written there.
    if (base + offset < 0)
        return -1;
    fPosition = base + offset;
    return fPosition;
}

void TMemoryStream::SetSize(std::int64_t newSize)
{
    fData.resize(qsizetype(std::max<std::int64_t>(newSize, 0)), '\0');
    // The position must not stay beyond a shortened content; when the stream grows, it does not
    // move.
    fPosition = std::min<std::int64_t>(fPosition, fData.size());
}

void TMemoryStream::Clear()
{
    fData.clear();
    fPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream &stream)
{
    stream.SetPosition(0);
    const std::int64_t size = stream.Size();
    // Read into a separate array first, so a failed read leaves the present content and position
    // untouched.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), size);
    fData = std::move(bytes);
    fPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    // ReadWholeFile raises before the assignment if the file cannot be opened, so the old content
    // then survives.
    fData = ReadWholeFile(fileName);
    fPosition = 0;
}

// Writes the whole content whatever this stream's own position, and leaves that position alone.
void TMemoryStream::SaveToStream(TStream &stream) { stream.WriteBytes(fData); }

void TMemoryStream::SaveToFile(const QString &fileName) { SafeSaveFile(fileName, fData); }

// ---------------------------------------------------------------- sharing

namespace {

// Share marks: one shared lock byte per fact, far past any real data, so that a
// F_WRLCK probe of a byte finds whether any other open file description holds it.
constexpr off_t kMarkBase = 0x7FFFFFFFFFFF0000LL;
// The values are byte offsets from kMarkBase, and ClearMarks frees four bytes starting at HasRead,
// so a new mark must also widen that range.
enum Mark { HasRead, HasWrite, DeniesRead, DeniesWrite };

// A lock request on `length` mark bytes from `mark`.
struct flock MarkRange(short type, int mark, off_t length)
{
    // Zeroed because the open-file-description lock commands require l_pid to be 0.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkBase + mark;
    fl.l_len = length;
    return fl;
}

// Takes a shared lock, so several openers can hold the same mark at once. False means that the
// lock could not be set.
bool SetMark(int fd, Mark mark)
{
    struct flock fl = MarkRange(F_RDLCK, mark, 1);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Asks whether an exclusive lock would be possible, without taking it. Locks held through the same
// open file description do not conflict, so an opener does not see its own marks. A probe that
// fails counts as not held.
bool HeldByOther(int fd, Mark mark)
{
    struct flock fl = MarkRange(F_WRLCK, mark, 1);
    return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

void ClearMarks(int fd)
{
    struct flock fl = MarkRange(F_UNLCK, HasRead, 4);
    fcntl(fd, F_OFD_SETLK, &fl);
}

struct Access {
    bool valid = true;
    bool read = false, write = false, denyRead = false, denyWrite = false;
};

// Splits the mode into access (low four bits), sharing (next four) and the create flag. Creating
// implies read and write access, and the compatible share mode is treated as exclusive.
Access DecodeMode(std::uint16_t mode)
{
    Access a;
    const bool create = (mode & fmCreate) == fmCreate;
    const int access = create ? fmOpenReadWrite : (mode & 0x0F);
    a.read = access == fmOpenRead || access == fmOpenReadWrite;
    a.write = access == fmOpenWrite || access == fmOpenReadWrite;
    // Must come before the switch, whose default can only withdraw validity. Bits in the high byte
    // are accepted solely as part of fmCreate.
    a.valid = access <= fmOpenReadWrite && (create || (mode & 0xFF00) == 0);
    switch (mode & 0xF0) {
    case fmShareCompat:
    case fmShareExclusive: a.denyRead = a.denyWrite = true; break;
    case fmShareDenyWrite: a.denyWrite = true; break;
    case fmShareDenyRead: a.denyRead = true; break;
    case fmShareDenyNone: break;
    default: a.valid = false;
    }
    return a;
}

QByteArray Encoded(const QString &fileName) { return QFile::encodeName(fileName); }

// Windows reports a missing folder apart from a missing file.
DWORD OpenErrorCode(int err, const QString &fileName)
{
    if (err == ENOENT && !fileName.isEmpty() && !QFileInfo(fileName).absoluteDir().exists())
        return ERROR_PATH_NOT_FOUND;
    // Opening a folder for writing fails with this code; a read-only open of a folder succeeds and
    // is caught by the TFileStream constructor instead.
    if (err == EISDIR)
        return ERROR_ACCESS_DENIED;
    return WindowsCodeFromErrno(err);
}

[[noreturn]] void RaiseOpenError(bool create, const QString &fileName, DWORD code)
{
    // Set before raising, because SafeSaveFile reads the code back after catching the exception.
    SetLastError(code);
    const QString text = (create ? texts::FCreateError : texts::FOpenError).arg(fileName, SysErrorMessage(code));
    if (create)
        throw EFCreateError(text);
    throw EFOpenError(text);
}

// Repeats a read or write until `count` bytes have moved, the end, or an error (which
// sets the last error).
template <typename Io>
std::int64_t Repeat(std::int64_t count, Io io)
{
    std::int64_t total = 0;
    while (total < count) {
        // The callback receives the number of bytes already moved, so a partial transfer resumes
        // where it stopped: if 4 of 10 bytes went through, the next call asks for 6.
        const ssize_t n = io(total);
        if (n < 0) {
            // A signal interrupted the call before anything moved, so it is simply repeated.
            if (errno == EINTR)
                continue;
            SetLastErrorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    // After an error this is still the number of bytes moved before it; callers detect the failure
    // by comparing it with the count.
    return total;
}

bool WriteAll(int fd, const char *data, std::int64_t size)
{
    return Repeat(size, [&](std::int64_t done) { return ::write(fd, data + done, size_t(size - done)); }) == size;
}

void SyncFolderOf(const QString &path)
{
    // A rename is recorded in the folder, so the folder has to be flushed too for the new name to
    // survive a crash. Failures are ignored here: the file itself is already in place.
    const int dir = ::open(Encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The real file behind a symbolic link, so that a save replaces the file, not the link.
QString SaveTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // A link whose target does not exist has no canonical path; the link's own name is then
        // returned.
        if (!target.isEmpty())
            return target;
    }
    return fileName;
}

// Access lists and other extended attributes go with the content, so that rights
// granted on the file survive its replacement.
void CopyExtendedAttributes(const QString &from, int toFd)
{
    const QByteArray path = Encoded(from);
    // A first call without a buffer asks for the size needed, a second one fetches the data; the
    // same pattern serves for each value below.
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::listxattr(path.constData(), names.data(), size_t(size));
    // The names come as one block, each ended by a zero byte, so the split leaves an empty last
    // piece that is skipped. If the second call failed, the block is treated as empty.
    for (const QByteArray &name : names.left(std::max<ssize_t>(got, 0)).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::getxattr(path.constData(), name.constData(), value.data(), size_t(length));
        if (read >= 0)
            ::fsetxattr(toFd, name.constData(), value.constData(), size_t(read), 0);
    }
}

// Writes `bytes` into a fresh, unpredictably named file beside `target`, flushed to
// disk, with the target's permissions. Returns its descriptor (read-write) and name.
// Returns -1 when the folder is closed to us but the target exists, so that the caller
// can rewrite the target in place (a right granted on the file alone).
int WriteTempBeside(const QString &target, const QByteArray &bytes, QString *tempName)
{
    const QFileInfo info(target);
    struct stat st {};
    // Taken before the temporary file is made, for it decides both the permissions to copy and
    // whether rewriting in place is possible.
    const bool exists = ::stat(Encoded(target).constData(), &st) == 0;
    int fd = -1;
    // Another name is tried only when the chosen one is already taken; a different error would
    // recur with each name and ends the loop.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        *tempName = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
                    + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".tmp");
        // O_EXCL ensures that the file is new. It is opened for reading as well because
        // ReplaceContent keeps this descriptor and sets shared locks on it, which need read
        // access.
        fd = ::open(Encoded(*tempName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM))
            return -1;
        RaiseOpenError(true, target, OpenErrorCode(errno, target));
    }
    if (exists) {
        ::fchmod(fd, st.st_mode & 07777);
        // Best effort: only root may give the file back to its owner.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)!::fchown(fd, st.st_uid, st.st_gid);
        CopyExtendedAttributes(target, fd);
    }
    // Flushed before the caller renames it; otherwise a crash could leave the target's name on
    // content that never reached the disk.
    if (!WriteAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0) {
        // Recorded first, since close and unlink may overwrite errno.
        SetLastErrorFromErrno(errno);
        ::close(fd);
        ::unlink(Encoded(*tempName).constData());
        throw EWriteError(texts::WriteError);
    }
    // The caller now owns both the descriptor and the temporary name, and has to rename the file
    // into place or remove it.
    return fd;
}

// The fallback when no file can be made beside the target: written before it is cut,
// so a shorter content never leaves an empty file behind, then flushed.
void WriteInPlace(int fd, const QByteArray &bytes)
{
    // The steps run in this order and stop at the first failure. With 100 old bytes and 40 new
    // ones, the first 40 are overwritten and the file is then cut to 40.
    if (::lseek(fd, 0, SEEK_SET) < 0 || !WriteAll(fd, bytes.constData(), bytes.size())
        || ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        SetLastErrorFromErrno(errno);
        throw EWriteError(texts::WriteError);
    }
}

// On failure it closes the descriptor and deletes the temporary file before raising; on success
// the descriptor stays open for the caller.
void RenameOver(int fd, const QString &tempName, const QString &target)
{
    if (::rename(Encoded(tempName).constData(), Encoded(target).constData()) != 0) {
        // Kept aside because the cleanup below may change errno before the error is reported.
        const int err = errno;
        ::close(fd);
        ::unlink(Encoded(tempName).constData());
        RaiseOpenError(true, target, OpenErrorCode(err, target));
    }
    SyncFolderOf(target);
}

} // namespace

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const QString &fileName, std::uint16_t mode) : fFileName(fileName), fMode(mode)
{
    const bool create = (mode & fmCreate) == fmCreate;
    const Access a = DecodeMode(mode);
    if (!a.valid)
        RaiseOpenError(create, fileName, ERROR_INVALID_PARAMETER);
    int flags = O_CLOEXEC | (a.read && a.write ? O_RDWR : a.write ? O_WRONLY : O_RDONLY);
    if (create)
        flags |= O_CREAT; // emptied below, once the share check allows it
    const int fd = ::open(Encoded(fileName).constData(), flags, 0644);
    if (fd < 0)
        RaiseOpenError(create, fileName, OpenErrorCode(errno, fileName));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        RaiseOpenError(create, fileName, ERROR_ACCESS_DENIED);
    }
    try {
        // Comes before the file is emptied, so an opener refused by a share conflict leaves the
        // content intact.
        Acquire(fd, a.read, a.write);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // A constructor that throws gets no destructor call, so the failure paths above close the
    // descriptor themselves. From here on Release can do it.
    fFd = fd;
    if (create && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        Release();
        RaiseOpenError(true, fileName, WindowsCodeFromErrno(err));
    }
}

TFileStream::~TFileStream() { Release(); }

// Marks the file through the given descriptor according to fMode, then raises a sharing violation
// if another opener's marks conflict. The caller still owns fd and closes it if this raises.
void TFileStream::Acquire(int fd, bool canRead, bool canWrite)
{
    const Access a = DecodeMode(fMode);
    // A write-only descriptor cannot hold shared locks: a read-only twin of it does.
    int lockFd = fd;
    if (!canRead) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        // Opening the /proc entry yields a separate open file description on the same file, so the
        // marks belong to the twin and last only while it is open.
        lockFd = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (lockFd < 0)
        return; // sharing cannot be enforced for this opener
    bool marked = true;
    if (a.read)
        marked &= SetMark(lockFd, HasRead);
    if (a.write)
        marked &= SetMark(lockFd, HasWrite);
    if (a.denyRead)
        marked &= SetMark(lockFd, DeniesRead);
    if (a.denyWrite)
        marked &= SetMark(lockFd, DeniesWrite);
    if (!marked) { // no OFD locks on this file system
        // Some marks may have been set before one failed; they are dropped so that others are not
        // blocked, and the file is used without share control.
        ClearMarks(lockFd);
        if (lockFd != fd)
            ::close(lockFd);
        return;
    }
    // Marks first, probe after: of two racing openers that exclude each other, at
    // least one sees the other.
    const bool conflict = (a.read && HeldByOther(lockFd, DeniesRead)) || (a.write && HeldByOther(lockFd, DeniesWrite))
                          || (a.denyRead && HeldByOther(lockFd, HasRead))
                          || (a.denyWrite && HeldByOther(lockFd, HasWrite));
    // For example, a reader opened with fmShareDenyWrite holds HasRead and DeniesWrite. A second
    // opener asking for write access finds DeniesWrite held and is refused, even if it denies
    // nothing itself.
    if (conflict) {
        ClearMarks(lockFd);
        if (lockFd != fd)
            ::close(lockFd);
        RaiseOpenError((fMode & fmCreate) == fmCreate, fFileName, ERROR_SHARING_VIOLATION);
    }
    // Kept open for the life of the stream, because closing it would drop the marks.
    if (lockFd != fd)
        fLockFd = lockFd;
}

// Closing the descriptors also gives up the marks, so no explicit unlock is needed. Resetting both
// to -1 makes a second call harmless.
void TFileStream::Release()
{
    if (fLockFd >= 0)
        ::close(fLockFd);
    if (fFd >= 0)
        ::close(fFd);
    fLockFd = fFd = -1;
}

// May return less than asked, at the end of the file or after an error; in the second case the
// last error is set.
std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    auto *out = static_cast<char *>(buffer);
    return Repeat(count, [&](std::int64_t done) { return ::read(fFd, out + done, size_t(count - done)); });
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count)
{
    const auto *in = static_cast<const char *>(buffer);
    return Repeat(count, [&](std::int64_t done) { return ::write(fFd, in + done, size_t(count - done)); });
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(fFd, off_t(offset), whence);
    if (result < 0)
        SetLastErrorFromErrno(errno);
    return result;
}

std::int64_t TFileStream::Size()
{
    struct stat st {};
    // Takes the size from the file's status, so the position does not move as it does in
    // TStream::Size.
    return ::fstat(fFd, &st) == 0 ? st.st_size : -1;
}

void TFileStream::SetSize(std::int64_t newSize)
{
    if (::ftruncate(fFd, off_t(newSize)) != 0) {
        SetLastErrorFromErrno(errno);
        throw EWriteError(texts::WriteError);
    }
    // The position goes to the new end whether the file grew or shrank, unlike TMemoryStream,
    // which only pulls it back.
    Seek(newSize, soBeginning);
}

void TFileStream::FlushToDisk()
{
    if (::fsync(fFd) != 0) {
        SetLastErrorFromErrno(errno);
        throw EWriteError(texts::WriteError);
    }
}

// Swaps the file under the open stream: the new content goes into a temporary file, which takes
// the marks, then the name, and finally becomes the stream's descriptor. The position ends after
// the last byte.
void TFileStream::ReplaceContent(const QByteArray &bytes)
{
    const Access a = DecodeMode(fMode);
    if (!a.write) {
        SetLastError(ERROR_ACCESS_DENIED);
        throw EWriteError(texts::WriteError);
    }
    const QString target = SaveTarget(fFileName);
    QString tempName;
    const int fd = WriteTempBeside(target, bytes, &tempName);
    if (fd < 0) {
        // The stream keeps its descriptor and marks in this case, as the file itself stays the
        // same.
        WriteInPlace(fFd, bytes);
        return;
    }
    // The new file carries our share marks before it takes the name: no gap in which
    // another opener could get in.
    const int oldFd = fFd, oldLockFd = fLockFd;
    // Cleared because the temporary file is open for reading and writing, so its marks sit on its
    // own descriptor and Acquire makes no twin.
    fLockFd = -1;
    try {
        Acquire(fd, true, true);
    } catch (...) {
        fLockFd = oldLockFd;
        ::close(fd);
        ::unlink(Encoded(tempName).constData());
        throw;
    }
    RenameOver(fd, tempName, target);
    // The old descriptors are closed only after the rename, so the old file stays marked until the
    // new one has its name.
    if (oldLockFd >= 0)
        ::close(oldLockFd);
    ::close(oldFd);
    // The descriptor is now open for reading and writing, even if the stream was first opened for
    // writing only.
    fFd = fd;
    ::lseek(fFd, 0, SEEK_END);
}

// ---------------------------------------------------------------- helpers

void SafeSaveFile(const QString &fileName, const QByteArray &bytes)
{
    const QString target = SaveTarget(fileName);
    // Held until the rename, so that a stream denying writes cannot open in between.
    std::unique_ptr<TFileStream> guard;
    if (QFileInfo::exists(target)) {
        try {
            // Opening for writing fails if another stream denies writes, so such a file is not
            // replaced behind that stream's back. This guard denies nothing to others.
            guard = std::make_unique<TFileStream>(target, fmOpenWrite | fmShareDenyNone);
        } catch (const EFOpenError &) {
            // Reported as a failed creation under the name the caller gave, with the code left by
            // the failed open.
            RaiseOpenError(true, fileName, GetLastError());
        }
    }
    QString tempName;
    const int fd = WriteTempBeside(target, bytes, &tempName);
    if (fd < 0) {
        // The guard already has the target open for writing, so its descriptor serves for the
        // rewrite.
        WriteInPlace(guard->Handle(), bytes);
        return;
    }
    // Closes the descriptor itself if it raises, so the close that follows concerns success alone.
    RenameOver(fd, tempName, target);
    ::close(fd);
}

QByteArray ReadWholeFile(const QString &fileName, std::uint16_t mode)
{
    // A newly opened stream stands at position 0, so ReadAll returns the whole file; the
    // destructor closes it even when reading raises.
    TFileStream stream(fileName, mode);
    return stream.ReadAll();
}

} // namespace rtl
