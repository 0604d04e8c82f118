#pragma once
// File operations that the library's path routines stand on. Each returns false with the
// thread's last error (Windows numbering) set from the failing system call; a path that
// holds a NUL character is refused with ERROR_INVALID_NAME.
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace os {

struct TSumState;

// Copies `source` over `target`, keeping the source's modification time and mode. The
// copy is written beside the target and renamed over it, so a failed copy leaves the old
// target as it was.
bool CopyFileKeepingDates(const QString &source, const QString &target);

// The first half of a copy that many files share one flush for: writes `source` (mode and
// modification time kept) into a fresh file beside `target`, named in `staged`, without
// flushing it. Make it durable (SyncFileSystemOf) before CommitStaged puts it in place, or
// delete it.
bool StageCopyKeepingDates(const QString &source, const QString &target, QString &staged);
// The same for a source that another user may control: the source is opened once, must be
// a regular file that is not a symbolic link, and the bytes written are the bytes summed,
// so that what is checked is what gets installed. The copy never carries the set-user-ID,
// set-group-ID, sticky or world-write bits. `size` and `md5` (lower-case hexadecimal) are
// the copy's; the caller compares them and deletes `staged` when they differ. A program to
// be started at once takes no `writeback`: the writeback's descriptor, open for writing a
// little longer, would make starting it fail with ETXTBSY. A source this process received
// (TArrivingFile::RememberDigest) that has not changed since, by what the open descriptor
// says of it before and after the copy, keeps the sum made as it arrived. With
// `shareArrived`, such a source that only its owner (this process's user) may write and
// that has no other name is not copied but given the staged name as a second one (same
// file system only): its bytes are the ones summed, and they reach the disk once. The
// source's name then shares the installed file, so the caller must not hand out the
// source for writing afterwards.
bool StageCheckedCopy(const QString &source, const QString &target, QString &staged, qint64 &size, QString &md5,
                      bool writeback = true, bool shareArrived = false);
// A file received in pieces: written without a name in the target's folder where the file
// system allows it, else beside `target` under a temporary name, summed as the bytes
// arrive, and put in place only by Commit, so that a failed or abandoned file leaves
// nothing behind. Not flushed, like ReplaceFileUnflushed. With a `staging` folder (made
// 0700 when missing, on the target's file system), a named temporary lies there instead
// of beside the target: a run writing thousands of files into a few large folders then
// changes each of them once per file, as a plain write would.
class TArrivingFile {
public:
    TArrivingFile();
    ~TArrivingFile(); // deletes the temporary file unless committed
    TArrivingFile(const TArrivingFile &) = delete;
    TArrivingFile &operator=(const TArrivingFile &) = delete;

    bool Open(const QString &target, const QString &staging = QString());
    bool Write(const char *data, qsizetype size);
    qint64 Size() const { return fSize; }
    // The MD5 (lower-case hexadecimal) of everything written; call once, before Commit.
    QString Md5();
    // Puts the file in place (mode 0644).
    bool Commit();
    // After a committed file's last change (its dates): its sum becomes the one that
    // StageCheckedCopy takes, in this process, for as long as the file stays as it is now.
    void RememberDigest();
    void Abandon();

private:
    bool NameUnnamed();
    bool MoveBesideTarget();

    int fFd = -1;
    QByteArray fTemporary, fTarget;
    bool fUnnamed = false; // made without a name (O_TMPFILE), linked in place by Commit
    qint64 fSize = 0;
    bool fCommitted = false;
    QString fMd5;
    bool fFinishQueued = false;
    std::shared_ptr<TSumState> fSum;
};

// Where the file system has no unnamed files, TArrivingFile names its temporary; tests
// take that path on purpose by turning unnamed files off.
void AllowUnnamedArrivals(bool allow);

// The mode bits a file installed from an outside source keeps.
constexpr unsigned SafeInstalledMode(unsigned mode) { return mode & 0775u; }
// Flushes every written file of the file system that holds `path` (an existing file or folder).
bool SyncFileSystemOf(const QString &path);
// Renames a staged copy over its target; the staged file is deleted when that fails.
bool CommitStaged(const QString &staged, const QString &target);

// Writes `bytes` beside `target` and renames the file over it, without flushing: a crash
// leaves the old content or the new one, a power cut possibly a short file. Only for
// files whose size and checksum are checked before every use.
bool ReplaceFileUnflushed(const QString &target, const QByteArray &bytes);

// The folders that a run writing many files into a few folders has made or found, so that
// each is made once. A folder removed behind its back is made again by the caller, after
// Forget, when a file cannot be created in it.
class TKnownFolders {
public:
    // Creates `folder` and its parents unless already known; false when it cannot be made.
    bool Make(const QString &folder);
    bool Knows(const QString &folder) const { return fKnown.contains(folder); }
    // Make found no folder there and made it: what it holds since, this run put there.
    bool Made(const QString &folder) const { return fMade.contains(folder); }
    void Note(const QString &folder) { fKnown.insert(folder); }
    void Forget(const QString &folder)
    {
        fKnown.remove(folder);
        fMade.remove(folder);
    }
    void Clear()
    {
        fKnown.clear();
        fMade.clear();
    }
    const QSet<QString> &Folders() const { return fKnown; }

private:
    QSet<QString> fKnown, fMade;
};

// Writes all of `bytes` to `fd`, going on after an interrupted or short write; false with
// errno set when the system refuses.
bool WriteAll(int fd, const QByteArray &bytes);

// Moves a file or folder to the user's freedesktop trash.
bool MoveToTrash(const QString &path);

// Deletes a folder and everything in it without following any symbolic link: a link is
// removed, never what it points to. A link given as `folder` is removed itself.
bool RemoveTree(const QString &folder);

// Whether a file name matches a Windows mask ("*", "?", without regard to case; "*.*"
// matches every name, with or without a dot).
bool MatchesMask(const QString &name, const QString &mask);

enum class TEntryKind { Files, Folders };

// Appends to `out` the entries of `folder` of the given kind whose name matches `mask`,
// searching sub-folders when `recursive` (links to folders are not followed). Names are
// relative to `folder` ("sub/name") unless `fullPaths`. False with the last error set when
// `folder` cannot be read; true otherwise, even when nothing matched.
bool ListEntries(const QString &folder, const QString &mask, TEntryKind kind, bool recursive, bool fullPaths,
                 QStringList &out);

// The last-modification instant (a link followed); false with the last error set when the
// path cannot be read.
bool ModificationTime(const QString &path, QDateTime &instant);

// Deletes one file (or link); replaces `to` when it exists.
bool DeleteFile(const QString &path);
bool RenameFile(const QString &from, const QString &to);

// Creates a file that did not exist (O_EXCL) with the given mode; false when it exists.
bool CreateNewFile(const QString &path, int mode = 0600);

// Makes the file owner-only (0600 at most), creating it empty when missing, before a secret
// is written to it: the safe savers give the new content the mode of the file they replace.
// A symbolic link is refused.
bool RestrictToOwner(const QString &path);

} // namespace os
