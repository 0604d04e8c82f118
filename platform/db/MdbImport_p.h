#pragma once
// libmdb's reading of a Jet or ACE file into a serialised SQLite database, run in a child
// process that the time-out ends.
#include <QByteArray>
#include <QString>
#include <string>

namespace db {

enum class TImportResult { Done, Failed, TimedOut };

// `image` is the file's snapshot; on Done `database` holds the serialised SQLite database,
// on Failed `error` says why.
TImportResult ImportMdbInChild(const QByteArray &image, int timeoutSeconds, QByteArray &database, QString &error);

// The same work in this process: the child's body. False with `error` set on failure.
bool ImportMdb(const QByteArray &image, QByteArray &database, std::string &error);

} // namespace db
