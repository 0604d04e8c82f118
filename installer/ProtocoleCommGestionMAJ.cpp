/*
 * Writes and reads the result messages as a prefix followed by key=value pairs. The two builders
 * turn their values into text through the same small helpers, which fix the form of a GUID, a
 * boolean and a pair. The two decoders check the prefix, hand the rest to TPaires and ask it for
 * one key at a time, so the order of the pairs is free and unknown keys are ignored. A wrong
 * prefix leaves the output arguments untouched, while a message with bad fields still fills them
 * before the result is false.
 */
#include "installer/ProtocoleCommGestionMAJ.h"

#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringList.h"

namespace {

const QString PrefixeInstall = QStringLiteral("INSTALL?");
const QString PrefixeUninstall = QStringLiteral("UNINSTALL");

// The braces are required: TPaires::Guid refuses a text that is not 38 characters long with a
// brace at each end.
QString texteGuid(const QUuid &guid) { return guid.toString(QUuid::WithBraces).toUpper(); }
QString texteBool(bool valeur) { return valeur ? QStringLiteral("-1") : QStringLiteral("0"); }

QString paire(const QString &cle, const QString &valeur) { return cle + u'=' + valeur; }

// The pairs after the prefix, split by the runtime's delimited-text rules (a blank also
// separates items; a quoted item keeps its blanks).
class TPaires {
public:
    TPaires(const QString &message, int longueurPrefixe)
    {
        fListe.Delimiter = u'&';
        fListe.SetDelimitedText(message.mid(longueurPrefixe));
    }

    // Linear search in which the first matching key wins, whatever its case. The item is cut at
    // its first "=", so "a=b=c" gives the value "b=c" for the key "a"; an item without "=" is
    // skipped. A missing key gives an empty text.
    QString Valeur(const QString &cle) const
    {
        for (int i = 0; i < fListe.Count(); ++i) {
            const QString item = fListe[i];
            const qsizetype egal = item.indexOf(u'=');
            if (egal >= 0 && item.left(egal).compare(cle, Qt::CaseInsensitive) == 0)
                return item.mid(egal + 1);
        }
        return QString();
    }

    std::int32_t Entier(const QString &cle, std::int32_t defaut) const
    {
        // An absent key arrives here as an empty text, which is not a number, so it takes the same
        // default as an unreadable one.
        return rtl::StrToIntDef(Valeur(cle), defaut);
    }

    QUuid Guid(const QString &cle) const
    {
        const QString texte = Valeur(cle).trimmed();
        // Registry form only: braces around the 36 characters.
        if (texte.size() != 38 || !texte.startsWith(u'{') || !texte.endsWith(u'}'))
            return QUuid();
        return QUuid::fromString(texte);
    }

    // Accepts the two words in either case, then falls back on a number: "-1" and "1" are true,
    // "0" is false. An absent or unreadable value is false, so a message without "Succes" reports
    // a failure.
    bool Booleen(const QString &cle) const
    {
        const QString texte = Valeur(cle).trimmed();
        if (texte.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (texte.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return rtl::StrToIntDef(texte, 0) != 0;
    }

private:
    rtl::TStringList fListe;
};

} // namespace

QString NomServeurPipeMAJ(std::int64_t PID) { return QStringLiteral("Pipe_ZELSuite") + QString::number(PID); }

QString ConstruireMessageInstall(const QUuid &GUIDProduit, std::int32_t IdentConfig, std::int32_t Version,
                                 std::int32_t VersionCommun, std::int32_t VersionOFFLine, bool Succes,
                                 std::int32_t ErreurDeploiement)
{
    QStringList paires{paire(QStringLiteral("GUIDProduit"), texteGuid(GUIDProduit)),
                       paire(QStringLiteral("IdentConfig"), QString::number(IdentConfig)),
                       paire(QStringLiteral("Succes"), texteBool(Succes)),
                       paire(QStringLiteral("ErreurDeploiement"), QString::number(ErreurDeploiement)),
                       paire(QStringLiteral("Version"), QString::number(Version))};
    // When the pair is left out, the decoder's default of -1 stands for it; its final test treats
    // that like 0, as no common version.
    if (VersionCommun > 0)
        paires << paire(QStringLiteral("VersionCommun"), QString::number(VersionCommun));
    paires << paire(QStringLiteral("VersionOFFLine"), QString::number(VersionOFFLine));
    return PrefixeInstall + paires.join(u'&');
}

QString ConstruireMessageUninstall(const QUuid &GUIDProduit, std::int32_t IdentConfig, bool Succes)
{
    return PrefixeUninstall + u'?' +
           QStringList{paire(QStringLiteral("GUIDProduit"), texteGuid(GUIDProduit)),
                       paire(QStringLiteral("IdentConfig"), QString::number(IdentConfig)),
                       paire(QStringLiteral("Succes"), texteBool(Succes))}
               .join(u'&');
}

bool DecoderMessageInstall(const QString &Message, QUuid &GUIDProduit, std::int32_t &IdentConfig,
                           std::int32_t &Version, std::int32_t &VersionCommun, std::int32_t &VersionOFFLine,
                           bool &Succes, std::int32_t &ErreurDeploiement)
{
    if (!Message.startsWith(QLatin1String("INSTALL")))
        return false;
    // Seven letters were tested but eight characters are skipped, so the separator may be another
    // character than "?". A bare "INSTALL" leaves no pairs, and the defaults make the result
    // false.
    const TPaires paires(Message, 8);
    GUIDProduit = paires.Guid(QStringLiteral("GUIDProduit"));
    IdentConfig = paires.Entier(QStringLiteral("IdentConfig"), -1);
    Succes = paires.Booleen(QStringLiteral("Succes"));
    ErreurDeploiement = paires.Entier(QStringLiteral("ErreurDeploiement"), 0);
    Version = paires.Entier(QStringLiteral("Version"), -1);
    VersionCommun = paires.Entier(QStringLiteral("VersionCommun"), -1);
    VersionOFFLine = paires.Entier(QStringLiteral("VersionOFFLine"), -1);
    return !GUIDProduit.isNull() && IdentConfig >= 0 && (Version > 0 || VersionCommun > 0);
}

bool DecoderMessageUninstall(const QString &Message, QUuid &GUIDProduit, std::int32_t &IdentConfig, bool &Succes)
{
    if (!Message.startsWith(PrefixeUninstall))
        return false;
    // Nine letters and one separator; the prefix constant here has no "?" of its own, unlike the
    // install one.
    const TPaires paires(Message, 10);
    GUIDProduit = paires.Guid(QStringLiteral("GUIDProduit"));
    IdentConfig = paires.Entier(QStringLiteral("IdentConfig"), -1);
    Succes = paires.Booleen(QStringLiteral("Succes"));
    return !GUIDProduit.isNull() && IdentConfig >= 0;
}
