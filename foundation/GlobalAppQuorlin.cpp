/*
 * Finds the running application in the catalogue and works out the install, data and shared
 * folders of the suite's programs. CalculerRepertoireDonnees does the main work: it starts from an
 * INI path beside the program, follows the redirection found there, switches to a shared folder in
 * Mode 1, then creates the folder. RecupererRepertoireDonnees keeps the Mode 0 result in a
 * file-level string until ViderCacheRepertoireDonnees empties it. Folder paths are passed around
 * with a trailing "/", which dossierDe relies on to tell a folder from a file name.
 */
#include "foundation/GlobalAppQuorlin.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalIdentiteApp.h"
#include "foundation/GlobalRegistre.h"
#include "foundation/GlobalTypes.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCleZEL = QStringLiteral("\\Software\\ZEL\\");
// A "Commun" folder holding the library's own source is a development tree, not an install.
const QString kSourceBibliotheque = QStringLiteral("Quorlin/GlobalAppQuorlin.cpp");

// Empty means not computed yet. That is unambiguous because CalculerRepertoireDonnees raises an
// exception rather than return an empty path.
QString cacheRepertoireDonnees;

QString sansAntiSlash(QString chemin)
{
    // The size test keeps a lone "/" intact, so the root folder does not become an empty path.
    while (chemin.size() > 1 && chemin.endsWith(u'/'))
        chemin.chop(1);
    return chemin;
}

QString repertoireExe(const QString &RepExe) { return AjouterAntiSlash(RepExe.isEmpty() ? RecupererRepertoireExe() : RepExe); }

// ExtractFilePath: everything up to and including the last "/".
QString dossierDe(const QString &chemin) { return chemin.left(chemin.lastIndexOf(u'/') + 1); }

bool commencePar(const QString &chemin, const QString &debut)
{
    // An empty prefix is refused, since it would otherwise match any path; this covers a special
    // folder that comes back empty.
    return !debut.isEmpty() && chemin.left(debut.size()).compare(debut, Qt::CaseInsensitive) == 0;
}

QString lireRedirection(const QString &ini, const QString &defaut)
{
    rtl::TIniFile fichier(ini);
    return fichier.ReadString(QStringLiteral("Repertoire"), QStringLiteral("Application"), defaut);
}

bool renommer(const QString &de, const QString &vers) { return QFile::rename(de, vers); }

} // namespace

std::uint16_t RecupererIndiceApplicationCourante()
{
    return RecupererIndiceCodeApplication(IdentiteApplication().CodeApplication);
}

bool EstApplication(int Index)
{
    // The range test must come first, because Index is then used directly on the catalogue.
    if (Index < 0 || Index >= NombreApplications)
        return false;
    return IdentiteApplication().CodeApplication.compare(ListeApplications()[Index].Code, Qt::CaseInsensitive) == 0;
}

QString RecupererExtensionDossier(int Index)
{
    if (Index == -1)
        Index = RecupererIndiceApplicationCourante();
    // This also catches a running application that has no row: its index of 65535 lies beyond the
    // catalogue and gives an empty extension.
    if (Index < 0 || Index >= NombreApplications)
        return QString();
    return ListeApplications()[Index].ExtensionDossier;
}

QString RecupererFiltreFichier(const QString &Libelle, int Index)
{
    const QString extension = RecupererExtensionDossier(Index);
    return Libelle + QStringLiteral(" (*.") + extension + QStringLiteral(")|*.") + extension;
}

void MettreAJourAppExe(const QString &Nom)
{
    TPersoRegistry registre;
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    if (!registre.OpenKey(kCleZEL + Nom, true))
        return;
    const QString repertoire = RecupererRepertoireExe();
    // The value is compared first, so the registry is written only when the program has moved or
    // was never recorded.
    if (registre.ReadString(QStringLiteral("AppExe")) != repertoire)
        registre.WriteString(QStringLiteral("AppExe"), repertoire);
}

QString RecupererCleApplication(const QString &Code)
{
    const int indice = RecupererIndiceApplication(Code);
    return indice < 0 ? QString() : ListeApplications()[indice].NomInterne + u'\\';
}

QString RecupererFichierIniWindows(const QString &Code)
{
    return ConstruireNomFichier(RecupererRepertoireWindows(), QStringLiteral("zel") + Code, QStringLiteral("ini"));
}

QString RecupererRepertoireInstallation(const QString &Code)
{
    QString repertoire;
    TPersoRegistry registre(os::KEY_READ);
    registre.SetRootKey(os::HKEY_CURRENT_USER);
    if (registre.OpenKeyReadOnly(kCleZEL + RecupererCleApplication(Code))) {
        try {
            repertoire = registre.ReadString(QStringLiteral("AppExe"));
        } catch (const os::ERegistryException &) {
            // A value of another type is no install folder.
        }
    }
    // The INI is tried whenever the registry gave nothing: no key, an empty value or one of the
    // wrong type.
    if (repertoire.isEmpty() && QFileInfo::exists(RecupererFichierIniWindows(Code))) {
        rtl::TIniFile ini(RecupererFichierIniWindows(Code));
        repertoire = ini.ReadString(QStringLiteral("Repertoire"), QStringLiteral("RepertoireInstall"), QString());
    }
    return repertoire;
}

bool SuiteInstallee()
{
    const QString repertoire = RecupererRepertoireInstallation(QStringLiteral("ZELS"));
    // A recorded folder is not enough: the suite's program must still be there as a file, so an
    // entry left behind after removal does not count.
    return !repertoire.isEmpty() && QFileInfo(ConstruireChemin(repertoire, QStringLiteral("ZELSuite.exe"))).isFile();
}

QString CalculerRepertoireDonnees(int Mode, const QString &RepExe, const QString &Nom)
{
    const QString rep = repertoireExe(RepExe);
    const QString nom = Nom.isEmpty() ? RecupererNomApplication() : Nom;
    const QString nomIni = nom + QStringLiteral(".ini");
    const QString communZEL = os::SpecialFolder(os::TSpecialFolder::CommonAppData) + QStringLiteral("/ZEL/");
    const QString partage = communZEL + QFileInfo(sansAntiSlash(rep)).fileName() + u'/' + nomIni;
    // Until dossierDe is applied near the end, the working value is a file path, not a folder.
    // With rep "/apps/Foo/" and nom "Bar" it starts as "/apps/Foo/Bar.ini" and ends, without
    // redirection, as "/apps/Foo/".
    QString resultat = rep + nomIni;

    QString virtualStore;
    // Under Program Files, Windows can serve a per-user VirtualStore copy in place of the real
    // INI. The copy is renamed out of the way so that the read below reaches the file that lies
    // beside the program.
    if (commencePar(rep, os::SpecialFolder(os::TSpecialFolder::ProgramFiles))) {
        virtualStore = RecupererDossierVirtualStore(rep);
        if (QFileInfo::exists(virtualStore + nomIni))
            renommer(virtualStore + nomIni, virtualStore + QStringLiteral("old") + nomIni);  // a failure is ignored
    }
    if (QFileInfo::exists(rep + nomIni)) {
        resultat = lireRedirection(rep + nomIni, resultat);
        // If the real INI leaves the data beside the program, the user's copy gets its name back
        // and its own redirection is followed; the current result is the default when it has none.
        if (!virtualStore.isEmpty() && dossierDe(resultat).compare(rep, Qt::CaseInsensitive) == 0) {
            renommer(virtualStore + QStringLiteral("old") + nomIni, virtualStore + nomIni);
            resultat = lireRedirection(virtualStore + nomIni, resultat);
        }
    }
    if (Mode == 1) {
        // A "Commun" folder beside the program's folder wins over any redirection. Otherwise only
        // the exact default path under the common application data is mapped to its "Commun/"; a
        // custom redirection stays as it is. The comparison needs the file name, so it must
        // precede dossierDe.
        if (EstDispositionPartagee(rep))
            resultat = RecupererRepertoireCommun(rep);
        else if (resultat.compare(partage, Qt::CaseInsensitive) == 0)
            resultat = communZEL + QStringLiteral("Commun/");
    }
    // Whatever follows the last "/" is dropped: "/data/Bar.ini" gives "/data/". A redirection
    // without any "/" becomes empty and raises the exception below.
    resultat = dossierDe(resultat);
    resultat.replace(QStringLiteral("%username%"), GetNomUtilisateur(), Qt::CaseInsensitive);
    if (resultat.isEmpty() || !QDir().mkpath(resultat))
        throw rtl::EInOutError(QStringLiteral("Impossible de créer le répertoire \"%1\"").arg(resultat));
    return resultat;
}

QString RecupererRepertoireDonnees()
{
    // If the computation raises, the cache stays empty and the next call tries again.
    if (cacheRepertoireDonnees.isEmpty())
        cacheRepertoireDonnees = CalculerRepertoireDonnees(0);
    return cacheRepertoireDonnees;
}

// The next RecupererRepertoireDonnees reads the INI again, and so picks up a redirection changed
// in the meantime.
void ViderCacheRepertoireDonnees() { cacheRepertoireDonnees.clear(); }

bool EstDispositionPartagee(const QString &RepExe)
{
    const QString rep = RepExe.isEmpty() ? RecupererRepertoireExe() : RepExe;
    // A program folder that does not exist is never a shared layout, even if a "Commun" folder
    // lies beside its path.
    if (rep.isEmpty() || !QFileInfo(rep).isDir())
        return false;
    const QString commun = RecupererRepertoireCommun(rep);
    return QFileInfo(commun).isDir() && !QFileInfo::exists(commun + kSourceBibliotheque);
}

QString RecupererRepertoireCommun(const QString &RepExe)
{
    const QString rep = RepExe.isEmpty() ? RecupererRepertoireExe() : RepExe;
    if (rep.isEmpty())
        return QString();
    // The trailing "/" has to go first: "/apps/Foo/" becomes "/apps/Foo", whose folder is
    // "/apps/", giving "/apps/Commun/". Left in place, it would give "/apps/Foo/Commun/".
    return dossierDe(sansAntiSlash(rep)) + QStringLiteral("Commun/");
}

int RecupererModeRepertoireDonnees(const QString &RepExe, const QString &Nom)
{
    const QString rep = repertoireExe(RepExe);
    if (EstDispositionPartagee(rep))
        return 0;
    // This is more than a query: the call can rename INI files, creates the data folder if needed
    // and may raise. The shared layout is tested first and returns without any of that.
    const QString donnees = CalculerRepertoireDonnees(0, rep, Nom);
    return sansAntiSlash(donnees).compare(sansAntiSlash(rep), Qt::CaseInsensitive) == 0 ? 2 : 1;
}

QString RecupererDossierVirtualStore(const QString &RepExe)
{
    // A "/" is put before RepExe when it lacks one, so the full program path nests under
    // VirtualStore.
    return AjouterAntiSlash(os::SpecialFolder(os::TSpecialFolder::LocalAppData) + QStringLiteral("/VirtualStore") +
                            AjouterAntiSlash(RepExe.startsWith(u'/') ? RepExe : u'/' + RepExe));
}

QString RecupererRepertoireSauvegarde()
{
    return AjouterAntiSlash(RecupererRepertoireTemp() + QStringLiteral("ZEL/") + IdentiteApplication().NomApplication);
}
