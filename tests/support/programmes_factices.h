#pragma once
// What the stand-ins for the updater and the uninstaller share: their switches (one
// argument each) and the record of their arguments.
#include <QFile>
#include <QString>
#include <QStringList>

namespace zeltest {

// The value of "/<nom>=..." among the arguments; empty when absent.
inline QString ValeurSwitch(const QStringList &args, const QString &nom)
{
    for (const QString &a : args)
        if (a.startsWith(u'/' + nom + u'=', Qt::CaseInsensitive))
            return a.mid(nom.size() + 2);
    return QString();
}

// Appends the arguments, one a line, to the file named by the environment variable.
inline void EnregistrerArguments(const char *variable, const QStringList &args)
{
    const QByteArray chemin = qgetenv(variable);
    if (chemin.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(chemin));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((args.join(u'\n') + u'\n').toUtf8());
}

} // namespace zeltest
