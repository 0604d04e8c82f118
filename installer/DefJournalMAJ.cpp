#include "installer/DefJournalMAJ.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "platform/rtl/Codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

QString FichierJournal;
rtl::TCriticalSection VerrouJournal;

QString RepertoireJournaux() { return AjouterAntiSlash(AjouterAntiSlash(RecupererRepertoireDonnees()) + QStringLiteral("Journaux")); }

QString FichierJournalMois()
{
    rtl::Word annee, mois, jour;
    rtl::DecodeDate(rtl::Now(), annee, mois, jour);
    return ConstruireNomFichier(RepertoireJournaux(), QStringLiteral("%1-%2").arg(annee, 4, 10, QChar(u'0')).arg(mois, 2, 10, QChar(u'0')),
                                QStringLiteral("log"));
}

QString FormaterLigneJournal(std::int32_t Operation, bool Succes, const QString &CodeApplication, std::int32_t Config,
                             const QString &Message, rtl::TDateTime DateHeure)
{
    rtl::Word a, mo, j, h, mi, s, ms;
    rtl::DecodeDateTime(DateHeure, a, mo, j, h, mi, s, ms);
    const auto deux = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    const QString date = QStringLiteral("%1/%2/%3-%4:%5:%6:%7")
                             .arg(a, 4, 10, QChar(u'0'))
                             .arg(deux(mo), deux(j), deux(h), deux(mi), deux(s))
                             .arg(ms, 3, 10, QChar(u'0'));
    return date + u';' + QString::number(Operation) + u';' + (Succes ? QStringLiteral("-1") : QStringLiteral("0")) + u';' +
           CodeApplication + u';' + QString::number(Config) + u';' + Message;
}

void EcrireJournal(std::int32_t Operation, bool Succes, const QString &CodeApplication, std::int32_t Config,
                   const QString &Message, rtl::TDateTime DateHeure)
{
    try {
        std::lock_guard verrou(VerrouJournal);
        // Chosen under the lock too, so that two threads writing the first lines agree.
        if (FichierJournal.isEmpty())
            FichierJournal = FichierJournalMois();
        const QString fichier = FichierJournal;
        const QString ligne =
            FormaterLigneJournal(Operation, Succes, CodeApplication, Config, Message, DateHeure == 0 ? rtl::Now() : DateHeure);
        const QString dossier = QFileInfo(fichier).absolutePath();
        if (!QDir().mkpath(dossier))
            return;
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        f.write(rtl::AnsiEncode(ligne + QStringLiteral("\r\n")));
    } catch (...) {
        // The journal never stops its caller.
    }
}
