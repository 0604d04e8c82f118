#pragma once
// A freedesktop desktop entry (.desktop file), read and written keeping every line it does
// not change: comments, other groups, localised keys, keys we do not know.
#include <QList>
#include <QString>
#include <QStringList>

namespace os {

class TDesktopEntry {
public:
    static inline const QString MainGroup = QStringLiteral("Desktop Entry");

    // False when the file cannot be read; the entry is then empty.
    bool Load(const QString &path);
    // Written to a temporary file beside it and renamed over it; the mode is 0755 (a launcher
    // on the desktop must be executable to be trusted). False when it cannot be written.
    bool Save(const QString &path) const;

    QString Value(const QString &key, const QString &group = MainGroup) const;  // unescaped
    bool HasKey(const QString &key, const QString &group = MainGroup) const;
    void SetValue(const QString &key, const QString &value, const QString &group = MainGroup);  // escaped
    void RemoveKey(const QString &key, const QString &group = MainGroup);

    QString ToText() const;

    // The Exec value that runs `program` with `arguments`: each item quoted when needed,
    // with the escapes of the Exec rules ("%" doubled).
    static QString ExecLine(const QString &program, const QStringList &arguments);
    // Exec's items back (quotes removed, escapes undone, "%%" made "%").
    static QStringList SplitExecLine(const QString &exec);

private:
    struct TLine {
        QString Group;
        QString Key;    // empty for a group header, a comment or a blank line
        QString Text;   // the whole line as written
    };
    int find(const QString &group, const QString &key) const;
    QList<TLine> fLines;
};

} // namespace os
