#pragma once
// File operations that the library's path routines stand on. Each returns false with the
// thread's last error (Windows numbering) set from the failing system call; a path that
// holds a NUL character is refused with ERROR_INVALID_NAME.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace os {

// Copies `source` over `target`, keeping the source's modification time and mode. The
// copy is written beside the target and renamed over it, so a failed copy leaves the old
// target as it was.
bool CopyFileKeepingDates(const QString &source, const QString &target);

// The first half of a copy that many files share one flush for: writes `source` (mode and
// modification time kept) into a fresh file beside `target`, named in `staged`, without
// flushing it. Make it durable (SyncFileSystemOf) before CommitStaged puts it in place, or
// delete it.
bool StageCopyKeepingDates(const QString &source, const QString &target, QString &staged);
// Flushes every written file of the file system that holds `path` (an existing file or folder).
bool SyncFileSystemOf(const QString &path);
// Renames a staged copy over its target; the staged file is deleted when that fails.
bool CommitStaged(const QString &staged, const QString &target);

// Writes `bytes` beside `target` and renames the file over it, without flushing: a crash
// leaves the old content or the new one, a power cut possibly a short file. Only for
// files whose size and checksum are checked before every use.
bool ReplaceFileUnflushed(const QString &target, const QByteArray &bytes);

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

} // namespace os
