// The test stand-in for a product's uninstaller: "/SILENT", "/NomCanalComm=<pipe>" and
// "/Configs=" followed by entries "(Fichier=<manifest>;GUID=<guid>;IdentConfig=<n>;)", each
// ended by "|". For each entry it removes the files that the manifest lists (the manifest
// last, then the folders left empty) and sends one "UNINSTALL" report.
// ZEL_FAKE_UNINSTALL=echec reports failures and removes nothing; ZEL_FAKE_UNINSTALL_LOG,
// when set, receives its arguments, one a line.
#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalPipes.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "tests/support/programmes_factices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool desinstaller(const QString &manifeste)
{
    TFichierInfos dat;
    if (!QFileInfo(manifeste).isFile() || !dat.OuvrirFichier(manifeste))
        return false;
    QStringList fichiers;
    const int nb = dat.Fic().ReadInteger(QStringLiteral("Fichier"), QStringLiteral("NbFichier"), 0);
    for (int i = 0; i < nb; ++i)
        fichiers << dat.Fic().ReadString(QStringLiteral("Fichier"), QStringLiteral("Fichier%1").arg(i), QString());
    dat.FermerFichier();
    bool ok = true;
    QStringList dossiers;
    for (const QString &f : fichiers) {
        if (f.isEmpty() || f.compare(manifeste, Qt::CaseInsensitive) == 0)
            continue;
        const QFileInfo info(f);
        if (info.isDir()) {
            dossiers << f;
        } else if (info.exists() && !QFile::remove(f)) {
            ok = false;
        }
        dossiers << info.absolutePath();
    }
    ok = QFile::remove(manifeste) && ok;
    dossiers << QFileInfo(manifeste).absolutePath();
    std::sort(dossiers.begin(), dossiers.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &d : dossiers)
        QDir().rmdir(d);  // only when empty
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    zeltest::EnregistrerArguments("ZEL_FAKE_UNINSTALL_LOG", args);
    const bool echec = qgetenv("ZEL_FAKE_UNINSTALL") == "echec";
    const QString pipe = zeltest::ValeurSwitch(args, QStringLiteral("NomCanalComm"));
    static const QRegularExpression entree(
        QStringLiteral("\\(Fichier=\"?([^\";]*)\"?;GUID=([^;]*);IdentConfig=(-?\\d+);\\)"));
    int echecs = 0;
    for (const QString &texte : zeltest::ValeurSwitch(args, QStringLiteral("Configs")).split(u'|', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = entree.match(texte);
        if (!m.hasMatch()) {
            ++echecs;
            continue;
        }
        const bool ok = !echec && desinstaller(m.captured(1));
        echecs += ok ? 0 : 1;
        EnvoyerMessagePipe(pipe, ConstruireMessageUninstall(QUuid::fromString(m.captured(2)), m.captured(3).toInt(), ok));
    }
    return echecs == 0 ? 0 : 1;
}
