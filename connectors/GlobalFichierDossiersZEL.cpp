/*
 * Saves the connector settings held in a StructParamsPlug to the file named by NomDossiersZEL, and
 * keeps one connector's excluded client files in a separate DossiersExclus.quadra file.
 * EcrireFichierParamsPlug is the entry point for the first: it prepares the directory, creates or
 * opens the file, fills its sections, writes and closes it. Passwords pass through
 * ProtegerValeurParametre on the way out, and LireValeurParametreProtegee reverses it. The
 * exclusion file is written from and read into slot 4 of ParamsPlug.TabPlugs.
 */
#include "connectors/GlobalFichierDossiersZEL.h"

#include "connectors/GlobalListeConnecteurs.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalTraces.h"
#include "platform/os/ProtectedData.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Param = QStringLiteral("Param");
const QString Trace = QStringLiteral("TFichierInfosDossiersZEL.EcrireFichierDossiersLZEL - ");

// Shows the hourglass for the life of the object, so that it also ends on an early return or an
// exception.
class Sablier {
public:
    Sablier() { DebuterSablier(true); }
    ~Sablier() { TerminerSablier(true); }
};

QUuid G(const char *texte) { return QUuid::fromString(QLatin1String(texte)); }

} // namespace

const QUuid GuidsSectionsConnecteurs[10] = {
    G("{8EBF7519-1705-4775-A98E-5844A0F501BA}"), // Cegid Quadratus
    G("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}"), // Fulll
    G("{095861C0-3DCD-4E93-8D7E-8995AA9EF5BB}"), // Sage Coala
    G("{B63E4FF1-B2B8-497F-9BCF-7F656BABA5EF}"), // ACD dOdede Expert
    G("{FD6711E6-0495-4D60-B2D6-51E601BEAC58}"), // Cegid PGI Expert
    G("{14916014-27CC-420A-8E71-78B3DC272124}"), // Quadra On Demand
    G("{CC7F51C2-9D64-48E6-8AB0-CB7AF95D4633}"), // Cegid On Demand
    G("{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}"), // Pennylane
    G("{E6947984-EAEF-4CFE-8779-56D91C63AC86}"), // MyUnisoft
    G("{0C4F2591-7D7C-4EAA-8D79-02B844467DA4}"), // ACD Compta Expert
};

QString ProtegerValeurParametre(const QString &Valeur) { return os::ProtectText(Valeur); }

QString LireValeurParametreProtegee(const QString &Stockee)
{
    // Three outcomes follow: an empty value stays empty, a value that is not protected data is
    // returned as stored, and protected data is decoded or gives an empty text. The
    // IsProtectedData test is needed because plain text can be valid Base64 by chance, as abcd is.
    if (Stockee.isEmpty())
        return {};
    const auto decode = QByteArray::fromBase64Encoding(Stockee.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decode || !os::IsProtectedData(*decode))
        return Stockee;
    // Altered, or protected for another user: nothing rather than a wrong password.
    QByteArray clair;
    return os::UnprotectData(*decode, clair) ? QString::fromUtf8(clair) : QString();
}

void TFichierInfosDossiersZEL::EcrireFichierDossiersLZEL(const StructParamsPlug &AParamsPlug)
{
    EcrireLog(Trace + QStringLiteral("deb"));
    // The redirected directory is chosen only if one is set and the file already exists; otherwise
    // the settings directory is. This choice serves to create the directory and for the log: the
    // file written is NomDossiersZEL itself.
    const bool existe = QFileInfo(AParamsPlug.NomDossiersZEL).isFile();
    const QString repertoire = !AParamsPlug.CheminRedirectionParamCommun.isEmpty() && existe
                                   ? AParamsPlug.CheminRedirectionParamCommun
                                   : AParamsPlug.CheminFichiersParametrage;
    if (!repertoire.isEmpty())
        QDir().mkpath(repertoire);
    EcrireLog(Trace + QStringLiteral("Repertoire = ") + repertoire);
    EcrireLog(Trace + QStringLiteral("Fichier = ") + AParamsPlug.NomDossiersZEL);
    const bool nouveau = !QFileInfo(AParamsPlug.NomDossiersZEL).isFile();
    EcrireLog(Trace + QStringLiteral("NouveauDossier = ") + (nouveau ? QStringLiteral("True") : QStringLiteral("False")));
    EnregistrerFichierComplet(AParamsPlug, nouveau);
    EcrireLog(Trace + QStringLiteral("fin"));
}

void TFichierInfosDossiersZEL::EnregistrerFichierComplet(const StructParamsPlug &AParamsPlug, bool NouveauDossier)
{
    const QString &fichier = AParamsPlug.NomDossiersZEL;
    const bool cree = CreerFichierComplet(fichier, NouveauDossier);
    Sablier sablier;
    // The read-only state is set from the lock check before an existing file is opened.
    SetLectureSeule(VerifierDossierVerrouille(fichier, false));
    // CreerFichierComplet answers false when it made no new file, and the existing one is then
    // opened. If that fails too, the method returns without writing and without telling its
    // caller.
    if (!cree) {
        if (!OuvrirFichier(fichier))
            return;
    }
    // This fills the sections of the open file; EcrireFichier must follow to write them out,
    // before the file is closed.
    EcrireFichierComplet(AParamsPlug);
    EcrireFichier(true);
    FermerFichier();
}

void TFichierInfosDossiersZEL::EcrireFichierComplet(const StructParamsPlug &P)
{
    TFichierApp &f = Fic();
    // The flag belongs to the file object, so its former value is kept here and put back at the
    // end.
    const bool forcer = f.ForcerEcritureValeur();
    f.SetForcerEcritureValeur(true);
    f.SetSection(Param);

    f.DeleteKey(Param, QStringLiteral("ModePlug"));
    // The value -2 stands for no active connector, and PlugActif is then not written. The loop has
    // no break, so the highest active index wins: with 2 and 4 active, 4 is stored.
    int actif = -2;
    for (int i = PremierPlug; i <= DernierPlug; ++i)
        if (P.TabPlugs[i].Actif)
            actif = i;
    if (actif != -2)
        f.EcrireNombre(QStringLiteral("PlugActif"), std::int32_t(actif), -2);
    if (!P.ModeQUADRA)
        for (int i = PremierPlug; i <= DernierPlug; ++i)
            f.EcrireChaineTab(QStringLiteral("DossiersExclusPlug"), i, P.TabPlugs[i].DossiersExclus, QString());
    f.EcrireOption(QStringLiteral("UtiliserListeDossiers"), P.UtiliserListeDossiers, -1);
    f.EcrireChaine(QStringLiteral("MotDePasse"), ProtegerValeurParametre(P.MotDePasse), QString());
    f.EcrireChaine(QStringLiteral("NomServeurPGI"), P.CegidPGIServeur, QString());
    f.EcrireChaine(QStringLiteral("LoginPGI"), P.CegidPGILogin, QString());
    f.EcrireChaine(QStringLiteral("MotDePassePGI"), ProtegerValeurParametre(P.CegidPGIMotDePasse), QString());
    f.EcrireChaine(QStringLiteral("CegidPGIListeDossiersExclus"), P.CegidPGIListeDossiersExclus, QString());
    f.EcrireChaine(QStringLiteral("RepertoireCPTA"), P.CegidQuadratusRepertoireCPTA, QString());
    f.EcrireOption(QStringLiteral("CegidQuadratusUtiliserListeDossiers"), P.CegidQuadratusUtiliserListeDossiers, -1);
    f.EcrireChaine(QStringLiteral("NomExeCOALA"), P.CoalaEmplacementExecutable, QString());
    f.EcrireOption(QStringLiteral("COALAUtiliserListeDossiers"), P.CoalaUtiliserListeDossiers, -1);
    f.EcrireChaine(QStringLiteral("COALAListeDossiersExclus"), P.CoalaListeDossiersExclus, QString());
    f.EcrireChaine(QStringLiteral("ServeurdOdede"), P.NomServeurdOdede, QString());
    f.EcrireOption(QStringLiteral("ACDdodedeTypeImport"), std::int16_t(P.ACDdodedeTypeImport), 0);
    f.EcrireOption(QStringLiteral("QuadraOnDemandTypeImport"), std::int16_t(P.QuadraOnDemandTypeImport), 0);
    f.DeleteKey(Param, QStringLiteral("TypeImportDonnees"));

    for (const QUuid &guid : GuidsSectionsConnecteurs) {
        const auto descripteur = ListeConnecteurs.GetConnecteurDossier(guid);
        if (!descripteur)
            continue;
        // QUuid writes its text in lower case, hence the conversion: the section names use
        // capitals and braces, as in the table above. A connector missing from ListeConnecteurs
        // was skipped, so its section is left alone.
        const QString section = guid.toString(QUuid::WithBraces).toUpper();
        f.EcrireChaineSection(section, QStringLiteral("#NomDuConnecteur"), descripteur->Libelle(), QString());
        f.EcrireCoche(section, QStringLiteral("Actif"), descripteur->Actif(), false);
    }
    f.SetForcerEcritureValeur(forcer);
}

TFichierInfosQuadra::TFichierInfosQuadra(rtl::TComponent *AOwner) : TFichierInfos(AOwner)
{
    FVersionFichierApplication = 1;
    FExtDossier = QStringLiteral("quadra");
    FExtModele.clear();
    FExtAncienModele.clear();
    FEcrireZIP = true;
    FSauvegarderAvantEnregistrement = false;
}

void EcrireFichierParamsPlug(const StructParamsPlug &AParamsPlug)
{
    TFichierInfosDossiersZEL fichier;
    // A copy is written, so that changes made to the caller's structure during the save, which may
    // be the global ParamsPlug, do not reach the file half-way.
    const StructParamsPlug copie = AParamsPlug;
    try {
        fichier.EcrireFichierDossiersLZEL(copie);
    } catch (...) {
        // The file is closed on failure as well, before the exception goes on. After a normal save
        // it was already closed by EnregistrerFichierComplet, so FermerFichier has to accept a
        // second call.
        fichier.FermerFichier();
        throw;
    }
    fichier.FermerFichier();
}

QString FichierDossiersExclusQuadra()
{
    return ConstruireChemin(ParamsPlug.CegidQuadratusRepertoireCPTA, QStringLiteral("DossiersExclus.quadra"));
}

void EcrireDossiersExclusQuadra()
{
    const QString chemin = FichierDossiersExclusQuadra();
    TFichierInfosQuadra fichier;
    if (!fichier.OuvrirFichier(chemin)) {
        // Made anew; a refused file keeps its bytes until the new content replaces them.
        fichier.FermerFichier();
        fichier.RazFichier();
        fichier.CreerFichierComplet(chemin, true, QString());
    }
    const QString exclus = ParamsPlug.TabPlugs[4].DossiersExclus;
    // The value * is not written: an existing file keeps the list it had, and a new one is saved
    // without this key.
    if (exclus != QStringLiteral("*"))
        fichier.Fic().EcrireChaineSection(Param, QStringLiteral("DossiersExclusPlug4"), exclus, QString());
    fichier.EcrireFichier(true);
    fichier.FermerFichier();
}

bool LireDossiersExclusQuadra()
{
    TFichierInfosQuadra fichier;
    // If the file cannot be opened, the answer is false and the exclusions in ParamsPlug stay as
    // they were.
    if (!fichier.OuvrirFichier(FichierDossiersExclusQuadra()))
        return false;
    QString exclus;
    fichier.Fic().LireChaineSection(Param, QStringLiteral("DossiersExclusPlug4"), exclus, QString());
    ParamsPlug.TabPlugs[4].DossiersExclus = exclus;
    fichier.FermerFichier();
    return true;
}
