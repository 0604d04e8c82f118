/*
 * Fetches the files of the available updates into the download folder, from a content-delivery
 * address, from the server in numbered pieces, or from an offline source folder. TelechargerTout
 * takes the products in turn; PreparerFichier vets and settles each file before a transfer starts,
 * and the file's state records the outcome. A product becomes ready when its files have all
 * reached efADeployer. The product list is shared, so states and progress are written under its
 * lock, which is released before network and disk work. FDossiersConnus and FEcrits remember the
 * folders made and the files written in them, which spares needless existence tests.
 */
#include "installer/TelechargerMAJ.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "installer/DefJournalMAJ.h"
#include "installer/GlobalMAJ.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"
#include "web/GlobalWeb.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

// Upper bound, in bytes, of one write when a received piece is stored.
constexpr qsizetype TailleTamponCopie = 1048576;

// The path checks below look for "/" alone, so a delivered path must pass through here before they
// see it.
QString VersSlash(QString texte) { return texte.replace(u'\\', u'/'); }

// "Destination\Nom", as the journal names a file; no name from the server starts a line.
QString NomJournal(const TFichierMAJ &f) { return EchapperCaracteresControle(f.Destination() + u'\\' + f.Nom()); }

// A total of 0 or less gives 0 instead of a division by zero. The cap matters for pieces, which
// are counted whole: three pieces of 1000 for a file of 2500 bytes make 120, shown as 100.
std::int32_t Pourcentage(double fait, double total)
{
    if (total <= 0)
        return 0;
    return std::int32_t(std::min<std::int64_t>(100, rtl::Round(fait / total * 100)));
}

// Hours, minutes, seconds and milliseconds, the last on three digits: 3723045 gives
// "01:02:03:045". The hours are not wrapped at 24.
QString FormaterDuree(qint64 ms)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(ms / 3600000, 2, 10, QChar(u'0'))
        .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
        .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(ms % 1000, 3, 10, QChar(u'0'));
}

// `racine`: the folder, cleaned and ending with "/"; empty when there is no private
// download folder, and nothing may then be written anywhere.
bool EstSousDossier(const QString &chemin, const QString &racine)
{
    // The path is cleaned first, so that ".." parts are resolved before the comparison. The ending
    // "/" of the root keeps a neighbour out: "C:/DL2/x" does not start with "C:/DL/".
    return !racine.isEmpty() && QDir::cleanPath(chemin).startsWith(racine);
}

// An empty folder must stay empty, since EstSousDossier reads an empty root as a refusal.
QString RacineDe(const QString &dossier) { return dossier.isEmpty() ? QString() : AjouterAntiSlash(QDir::cleanPath(dossier)); }

// A ".." among the parts of a "/" path.
bool RemonteDossier(const QString &chemin)
{
    // Walks the parts between slashes. A part counts only when it is exactly two dots, so "a/../b"
    // is caught while "a..b" and "..." pass. After the last part the start moves beyond the size,
    // which ends the loop.
    for (qsizetype debut = 0; debut <= chemin.size();) {
        qsizetype fin = chemin.indexOf(u'/', debut);
        if (fin < 0)
            fin = chemin.size();
        if (fin - debut == 2 && chemin[debut] == u'.' && chemin[debut + 1] == u'.')
            return true;
        debut = fin + 1;
    }
    return false;
}

// The body of a content-delivery download, straight into its file.
class TFluxArrivee : public rtl::TStream {
public:
    // Keeps a reference, so the arriving file must outlive this stream.
    explicit TFluxArrivee(os::TArrivingFile &Fichier) : FFichier(Fichier) {}
    std::int64_t Read(void *, std::int64_t) override { return 0; }
    // A failed write is remembered and later ones are refused, so no block can land after a gap.
    // The flag also lets the caller tell a disk failure from a network one.
    std::int64_t Write(const void *Tampon, std::int64_t Nombre) override
    {
        if (FEchec || !FFichier.Write(static_cast<const char *>(Tampon), qsizetype(Nombre))) {
            FEchec = true;
            return 0;
        }
        return Nombre;
    }
    std::int64_t Seek(std::int64_t Decalage, rtl::TSeekOrigin Origine) override
    {
        // Only ever at its end.
        const std::int64_t fin = FFichier.Size();
        // Origins other than the beginning count from the size, since the position is the end.
        // With 500 bytes stored, offset 500 from the beginning and offset 0 from the end both give
        // 500; offset 0 from the beginning gives -1.
        return (Origine == rtl::soBeginning ? Decalage : fin + Decalage) == fin ? fin : -1;
    }
    // A size set from outside is ignored; the file grows by its writes.
    void SetSize(std::int64_t) override {}
    bool EchecEcriture() const { return FEchec; }

private:
    os::TArrivingFile &FFichier;
    bool FEchec = false;
};

} // namespace

// With an empty target folder, the root and the waiting folder stay empty too, and PreparerFichier
// then refuses each file. The waiting folder for unfinished files lies inside the download folder.
TTelechargeMAJThread::TTelechargeMAJThread(TProduitsMAJ &InfosProduits, const QString &DossierOFFLine,
                                           const QString &DossierCible, bool UtiliserTemp)
    : TThreadWebMiseAJour(InfosProduits, DossierOFFLine), FDossierCible(DossierCible), FUtiliserTemp(UtiliserTemp),
      FRacineCible(RacineDe(DossierCible)),
      FAttente(DossierCible.isEmpty() ? QString() : AjouterAntiSlash(DossierCible) + QStringLiteral(".zelpart"))
{
}

// Waits here, while the fields that the running thread uses still exist.
TTelechargeMAJThread::~TTelechargeMAJThread() { TerminateAndWait(); }

// Keeps the word between angle brackets as a folder and drops just the brackets: a bracketed X
// followed by "\Sub" becomes "X/Sub". Files with different bracketed words therefore do not
// collide under the same product code.
QString TTelechargeMAJThread::CheminFichierTemp(const QString &Code, const QString &Nom, const QString &Dossier,
                                                const QString &Destination)
{
    QString destination = Destination;
    destination.remove(u'<').remove(u'>');
    return ConstruireChemin(AjouterAntiSlash(AjouterAntiSlash(Dossier) + Code) + VersSlash(destination), VersSlash(Nom));
}

// Unlike CheminFichierTemp, drops the bracketed word with its brackets: a bracketed X followed by
// "\Sub" leaves "/Sub". A destination without a closing bracket is used whole.
QString TTelechargeMAJThread::CheminFichierSource(const QString &Code, const QString &Nom, const QString &Dossier,
                                                  const QString &Destination)
{
    const qsizetype fin = Destination.indexOf(u'>');
    const QString destination = fin < 0 ? Destination : Destination.mid(fin + 1);
    return ConstruireChemin(AjouterAntiSlash(AjouterAntiSlash(Dossier) + Code) + VersSlash(destination), VersSlash(Nom));
}

// Judges the delivered texts alone, before they are joined to a folder. Once a leading bracketed
// word is removed, the destination and the name must each be free of control characters, of a
// network or drive prefix and of ".." parts. Slashes are unified before the tests, so "\\server"
// is refused like "//server".
bool TTelechargeMAJThread::CheminLivraisonAccepte(const QString &Destination, const QString &Nom)
{
    QString destination = Destination;
    if (destination.startsWith(u'<')) {
        const qsizetype fin = destination.indexOf(u'>');
        destination = fin < 0 ? destination : destination.mid(fin + 1);
    }
    for (const QString &partie : {destination, Nom}) {
        if (ContientCaracteresControle(partie))
            return false;
        const QString chemin = VersSlash(partie);
        if (chemin.startsWith(QStringLiteral("//")) || (chemin.size() >= 2 && chemin[1] == u':'))
            return false;
        if (RemonteDossier(chemin))
            return false;
    }
    // A single leading slash is refused for the name only: a destination normally has one left
    // once its bracketed word is removed.
    return !VersSlash(Nom).startsWith(u'/');
}

// Sets the access time to now and, for a non-zero date, the modification time. A file that cannot
// be opened is left as it is without an error, so the dates never decide whether a download
// succeeded.
void TTelechargeMAJThread::AppliquerDatesFichier(const QString &Chemin, rtl::TDateTime Date)
{
    QFile fichier(Chemin);
    if (!fichier.exists() || !fichier.open(QIODevice::ReadWrite))
        return;
    const QDateTime maintenant = QDateTime::currentDateTime();
    fichier.setFileTime(maintenant, QFileDevice::FileAccessTime);
    if (Date == 0)
        return;
    // A DOS time keeps even seconds only.
    QDateTime ecriture = rtl::DateTimeToQDateTime(Date);
    const QTime heure = ecriture.time();
    // 12:30:45 becomes 12:30:44, and the milliseconds are dropped.
    ecriture.setTime(QTime(heure.hour(), heure.minute(), heure.second() - heure.second() % 2));
    fichier.setFileTime(ecriture, QFileDevice::FileModificationTime);
}

// Leaves a system error code when the folder cannot be made, because CopierFichiersOffLine builds
// its journal line from the last error.
bool TTelechargeMAJThread::CopierAvecDossiers(const QString &Source, const QString &Cible)
{
    const QString dossier = QFileInfo(Cible).absolutePath();
    if (!QDir().mkpath(dossier)) {
        rtl::SetLastError(rtl::ERROR_PATH_NOT_FOUND);
        return false;
    }
    return CopierFichier(Source, Cible);
}

// Called after VerifierFichier has refused the source, to say why. The tests go from the cheapest
// to the dearest: existence, size, then the sum over the whole content. The unknown error remains
// for a source that passes them now, for instance because it changed in between.
QString TTelechargeMAJThread::DetailErreurSource(const TFichierMAJ &Fichier, const QString &Source)
{
    if (!QFileInfo(Source).isFile())
        return QStringLiteral("\r\nLe fichier source (%1) n'existe pas.").arg(Source);
    const std::int64_t taille = TailleFichier(Source);
    if (taille != Fichier.TailleFichier())
        return QStringLiteral("\r\nTaille du fichier source (%1) fausse. Attendue : %2 Trouvée : %3")
            .arg(Source, QString::number(Fichier.TailleFichier()), QString::number(taille));
    // Stays empty when the source cannot be read; the mismatch is then reported with nothing after
    // "Trouvé".
    QString md5;
    try {
        md5 = CalculerMD5Fichier(Source);
    } catch (const rtl::Exception &) {
    }
    if (md5 != Fichier.CleControle())
        return QStringLiteral("\r\nHash du fichier source (%1) faux. Attendu : %2 Trouvé : %3").arg(Source, Fichier.CleControle(), md5);
    return QStringLiteral("\r\nErreur inconnue.");
}

void TTelechargeMAJThread::Execute()
{
    NameThreadForDebugging(QStringLiteral("TTelechargeMAJThread"));
    TelechargerTout();
    AppelerUpdateForm();
}

void TTelechargeMAJThread::ChangerEtatFichier(TFichierMAJ &Fichier, TEtatFichier Etat)
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    Fichier.SetEtatFichier(Etat);
}

void TTelechargeMAJThread::ChangerAvancement(int Index, std::int32_t Valeur)
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    FInfosProduits.Produits[std::size_t(Index)].AvancementFichierEnCoursDL = Valeur;
}

// Runs the products one after another and gives each a final state. A failed file fails its
// product, but the product's other files are still tried and the next product still has its turn.
void TTelechargeMAJThread::TelechargerTout()
{
    for (int i = 0; i < NombreProduits(); ++i) {
        TMiseAJour *miseAJour;
        QString codeCourt;
        {
            // The test and the change of state share one hold of the lock, so no other holder sees
            // the product in between. The pointer is used after the release, so the update must
            // stay owned by its product while this thread works on it.
            std::lock_guard verrou(FInfosProduits.Verrou);
            StructInfoMAJ &produit = FInfosProduits.Produits[std::size_t(i)];
            if (!produit.MiseAJour || produit.EtatInfoMAJ != TEtatMiseAJour::emMAJDispo)
                continue;
            produit.EtatInfoMAJ = TEtatMiseAJour::emTelechargementFichiersEnCours;
            miseAJour = produit.MiseAJour.get();
            codeCourt = produit.CodeAppCourt;
        }
        EcrireJournal(ojTelechargement, true, codeCourt, -1,
                      QStringLiteral("Téléchargement de %1 fichier(s).").arg(miseAJour->FichierCount()));
        if (!FDossierOFFLine.isEmpty())
            CopierFichiersOffLine(i);
        else
            TelechargerFichiersProduit(i);
        // A stop leaves the product in its downloading state, neither ready nor failed.
        if (Terminated())
            break;
        // Starts true, so an update without files is ready at once.
        bool prete = true;
        for (int f = 0; f < miseAJour->FichierCount(); ++f)
            prete = prete && miseAJour->FichierMAJ(f)->EtatFichier() == TEtatFichier::efADeployer;
        ChangerEtat(i, prete ? TEtatMiseAJour::emMAJPrete : TEtatMiseAJour::emEchecAutre);
        EcrireJournal(ojTelechargement, prete, codeCourt, -1,
                      prete ? QStringLiteral("Mise à jour prête") : QStringLiteral("Erreur lors du téléchargement de la mise à jour"));
    }
}

// Returns true when there is content to transfer, with the target path stored in the file and its
// folder made. False means that the file is already settled: efErreur after a refusal, efADeployer
// for a directory or an empty file. Callers therefore just go on to the next file. Source selects
// the path layout without the bracketed word.
bool TTelechargeMAJThread::PreparerFichier(int Index, TFichierMAJ &Fichier, const QString &Code,
                                           const QString &CodeCourt, bool Source, QString &Dossier)
{
    // Made only for a line to write.
    const auto erreur = [&Fichier] { return QStringLiteral("Erreur lors du téléchargement du fichier %1").arg(NomJournal(Fichier)); };
    const QString cible = Source ? CheminFichierSource(Code, Fichier.Nom(), FDossierCible, Fichier.Destination())
                                 : CheminFichierTemp(Code, Fichier.Nom(), FDossierCible, Fichier.Destination());
    if (ContientCaracteresControle(Fichier.Destination()) || ContientCaracteresControle(Fichier.Nom())) {
        EcrireJournal(ojTelechargement, false, CodeCourt, -1,
                      erreur() + QStringLiteral("\r\nChemin refusé : il contient des caractères de contrôle."));
        ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
        return false;
    }
    // Checked before any computation on them.
    if (Fichier.TailleFichier() < 0 || Fichier.TailleFichier() > TailleLivraisonMax || Fichier.TailleMorceaux() < 0
        || Fichier.TailleMorceaux() > TailleLivraisonMax) {
        EcrireJournal(ojTelechargement, false, CodeCourt, -1,
                      erreur() + QStringLiteral("\r\nTaille refusée : %1 octets par morceaux de %2.")
                                   .arg(Fichier.TailleFichier())
                                   .arg(Fichier.TailleMorceaux()));
        ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
        return false;
    }
    // The server's paths must not lead out of the download folder: nothing there is touched.
    if (!CheminLivraisonAccepte(Fichier.Destination(), Fichier.Nom()) || !EstSousDossier(cible, FRacineCible)) {
        EcrireJournal(ojTelechargement, false, CodeCourt, -1,
                      erreur() + QStringLiteral("\r\nChemin refusé : il sort du dossier de téléchargement."));
        ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
        return false;
    }
    // A directory has nothing to fetch; it is marked ready without a target path and without being
    // made here.
    if (Fichier.EstRepertoire()) {
        ChangerEtatFichier(Fichier, TEtatFichier::efADeployer);
        return false;
    }
    {
        std::lock_guard verrou(FInfosProduits.Verrou);
        Fichier.SetFichierTemp(cible);
    }
    Dossier = QFileInfo(cible).absolutePath();
    if (!FDossiersConnus.Make(Dossier)) {
        EcrireJournal(ojTelechargement, false, CodeCourt, -1, erreur() + QStringLiteral("\r\nImpossible de créer le dossier ") + Dossier);
        ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
        return false;
    }
    // Nothing is fetched for an empty file. A file left at its place is removed, so that old
    // content is not taken for the delivered one.
    if (Fichier.TailleFichier() == 0) {
        if (PeutExister(Dossier, cible) && QFileInfo::exists(cible))
            SupprimerFichier(cible, false);
        ChangerEtatFichier(Fichier, TEtatFichier::efADeployer);
        return false;
    }
    return true;
}

// Spares a disk access per file. A folder that FDossiersConnus reports as made held nothing
// before, so a path in it can exist only if NoterEcrit recorded it. For other folders the answer
// is true and the caller must look on the disk.
bool TTelechargeMAJThread::PeutExister(const QString &Dossier, const QString &Chemin) const
{
    return !FDossiersConnus.Made(Dossier) || FEcrits.contains(Chemin);
}

// Paths in folders that were already there need no record, since PeutExister answers true for them
// anyway.
void TTelechargeMAJThread::NoterEcrit(const QString &Dossier, const QString &Chemin)
{
    if (FDossiersConnus.Made(Dossier))
        FEcrits.insert(Chemin);
}

// Copies the two codes under the lock and returns a pointer that the caller does not own; it is
// valid as long as the product keeps its update.
TMiseAJour *TTelechargeMAJThread::LireProduit(int Index, QString &Code, QString &CodeCourt) const
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    const StructInfoMAJ &produit = FInfosProduits.Produits[std::size_t(Index)];
    Code = produit.CodeApplication;
    CodeCourt = produit.CodeAppCourt;
    return produit.MiseAJour.get();
}

// Takes each file through preparation, reuse of a valid copy, transfer, placing and dating. A file
// that fails is skipped, not the ones after it; a stop request ends the loop before the next file.
void TTelechargeMAJThread::TelechargerFichiersProduit(int Index)
{
    QString code, codeCourt;
    TMiseAJour *miseAJour = LireProduit(Index, code, codeCourt);
    for (int f = 0; f < miseAJour->FichierCount() && !Terminated(); ++f) {
        TFichierMAJ &fichier = *miseAJour->FichierMAJ(f);
        {
            // Both values change together, so a reader holding the lock never sees the new file
            // with the previous one's percentage.
            std::lock_guard verrou(FInfosProduits.Verrou);
            FInfosProduits.Produits[std::size_t(Index)].IdxFichierEnCoursDL = f;
            FInfosProduits.Produits[std::size_t(Index)].AvancementFichierEnCoursDL = 0;
        }
        QString dossier;
        // Without the temporary layout, files are stored by CheminFichierSource, the same layout
        // that CopierFichiersOffLine reads its sources from.
        if (!PreparerFichier(Index, fichier, code, codeCourt, !FUtiliserTemp, dossier))
            continue;
        const QString nom = NomJournal(fichier);
        const QString cible = fichier.FichierTemp();
        if (PeutExister(dossier, cible) && QFileInfo::exists(cible)) {
            // Size and checksum decide, not the mere presence of the file, so a copy from an
            // earlier run is reused only when it matches the delivery.
            if (VerifierFichier(cible, fichier.TailleFichier(), fichier.CleControle())) {
                EcrireJournal(ojTelechargement, true, codeCourt, -1, QStringLiteral("Fichier %1 déjà présent et valide.").arg(nom));
                ChangerEtatFichier(fichier, TEtatFichier::efADeployer);
                AppelerUpdateForm();
                continue;
            }
            EcrireJournal(ojTelechargement, true, codeCourt, -1,
                          QStringLiteral("Fichier %1 déjà présent et NON valide, suppression.").arg(nom));
            SupprimerFichier(cible, false);
        }
        QElapsedTimer chrono;
        chrono.start();
        ChangerEtatFichier(fichier, TEtatFichier::efEnTelechargement);
        // Streamed beside its place and summed as it arrives, renamed into place once whole:
        // a file of any size costs the same memory, and a failed one leaves nothing behind.
        // Not flushed: the size and checksum are checked before the file is reused or
        // deployed, and a bad one is fetched again.
        // The temporary waits in a folder of its own: the file's folder, holding many
        // others, changes once per file.
        os::TArrivingFile arrivee;
        bool echecEcriture = !arrivee.Open(cible, FAttente);
        if (echecEcriture) {
            // Its folder may have gone since it was made: made again, as for the first file.
            FDossiersConnus.Forget(dossier);
            echecEcriture = !FDossiersConnus.Make(dossier) || !arrivee.Open(cible, FAttente);
        }
        // A failed opening skips the transfer. The flag is also passed by reference, so that a
        // disk failure during the transfer comes back apart from a network one.
        const bool complet = !echecEcriture && TelechargerContenu(Index, fichier, arrivee, echecEcriture);
        const bool place = complet && !echecEcriture && arrivee.Commit();
        if (place)
            NoterEcrit(dossier, cible);
        // Covers an opening, a write or a final rename that failed. These get the message with the
        // path, because the local disk is concerned and not the server.
        if (echecEcriture || (complet && !place)) {
            EcrireJournal(ojTelechargement, false, codeCourt, -1,
                          QStringLiteral("Erreur lors du téléchargement du fichier %1\r\nImpossible de créer le fichier ").arg(nom) + cible);
            ChangerEtatFichier(fichier, TEtatFichier::efErreur);
            continue;
        }
        // TelechargerContenu reports a failed transfer through the file's state. After a stop the
        // state is still efEnTelechargement, so no error is written for it.
        if (fichier.EtatFichier() == TEtatFichier::efErreur) {
            EcrireJournal(ojTelechargement, false, codeCourt, -1, QStringLiteral("Erreur lors du téléchargement du fichier %1").arg(nom));
            continue;
        }
        // Bytes of a stopped transfer are not kept: a later run fetches the file again.
        if (!complet)
            continue;
        // The dates go on before RememberDigest, whose sum holds for the file as it stands at that
        // moment.
        if (fichier.DatePublication() > 0)
            AppliquerDatesFichier(cible, fichier.DatePublication());
        // The deployer of this run then takes the sum made on arrival, while the file stays as it is.
        arrivee.RememberDigest();
        EcrireJournal(ojTelechargement, true, codeCourt, -1,
                      QStringLiteral("Fichier %1 téléchargé. (%2)").arg(nom, FormaterDuree(chrono.elapsed())));
        ChangerEtatFichier(fichier, TEtatFichier::efADeployer);
    }
}

// Fills the arriving file from the content-delivery address if there is one, else by numbered
// requests to the server. True means that the transfer ran to its end; placing the file is left to
// the caller. On false, the state is efErreur for a bad transfer and unchanged for a stop, while
// EchecEcriture signals a disk failure.
bool TTelechargeMAJThread::TelechargerContenu(int Index, TFichierMAJ &Fichier, os::TArrivingFile &Arrivee,
                                              bool &EchecEcriture)
{
    TWebClient &client = GetWebClient();
    if (!Fichier.URL_CDN().isEmpty()) {
        FAvancementFichierEnCoursDL = Index;
        // Called while data arrives, and its only way to end the transfer is the abandon flag. It
        // reads FTailleAttendue and FTropRecu, which must be set before the request starts.
        client.SetOnReceiveData([this](TWebClient &, qint64 total, qint64 recus, bool &abandon) {
            if (Terminated()) {
                abandon = true;
                return;
            }
            // More than the delivery declares: the file is wrong, no need to fetch the rest.
            if (recus > FTailleAttendue || total > FTailleAttendue) {
                FTropRecu = true;
                abandon = true;
                return;
            }
            // Without a known total there is no percentage to compute, and the displayed progress
            // stays where it was.
            if (FAvancementFichierEnCoursDL >= 0 && total > 0) {
                ChangerAvancement(FAvancementFichierEnCoursDL, Pourcentage(double(recus), double(total)));
                // Each refresh waits for the main thread: a few a second show the progress,
                // one per received block or per file would slow every download down. The
                // end of the whole download is refreshed by Execute.
                const auto maintenant = std::chrono::steady_clock::now();
                if (maintenant - FDernierRafraichissement >= std::chrono::milliseconds(100)) {
                    FDernierRafraichissement = maintenant;
                    AppelerUpdateForm();
                }
            }
        });
        FTailleAttendue = Fichier.TailleFichier();
        FTropRecu = false;
        bool ok = false;
        TFluxArrivee flux(Arrivee);
        // An exception becomes an ordinary failure, so the callback is taken off below in either
        // case.
        try {
            // Never more than the delivery announced for the file.
            const TLimiteReponse limite(client, Fichier.TailleFichier());
            ok = client.TelechargerFichierVersStream(Fichier.URL_CDN(), &flux);
        } catch (const std::exception &) {
            ok = false;
        }
        // The callback refers to this object and to this file's expected size, so it must not stay
        // on the client for a later request.
        client.SetOnReceiveData(nullptr);
        FAvancementFichierEnCoursDL = -1;
        // Tested first: a refused write can also make the transfer fail, which would otherwise
        // pass for a server error.
        if (flux.EchecEcriture()) {
            EchecEcriture = true;
            return false;
        }
        // Looks at the bytes really stored, in case the callback did not see the excess.
        if (ok && Arrivee.Size() > Fichier.TailleFichier())
            FTropRecu = true;
        if (FTropRecu) {
            ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
            return false;
        }
        if (ok) {
            ChangerAvancement(Index, 100);
            return true;
        }
        // A transfer given up because of a stop is not an error of the file.
        if (!Terminated())
            ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
        return false;
    }

    const std::int64_t morceau = Fichier.TailleMorceaux();
    if (morceau <= 0) {
        // Without a chunk size the numbered requests would never end.
        ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
        return false;
    }
    const std::int64_t taille = Fichier.TailleFichier();
    // Sizes are bounded by TailleLivraisonMax (PreparerFichier): no product below overflows.
    const std::int64_t nombre = taille / morceau + (taille % morceau != 0 ? 1 : 0);
    std::int64_t numero = 0;
    while (numero < nombre && !Terminated()) {
        AppelerUpdateForm();
        rtl::TStringList params;
        params.Add(QStringLiteral("ID=") + QString::number(Fichier.IdFichier()));
        params.Add(QStringLiteral("NoMorceau=") + QString::number(numero));
        try {
            // A chunk never carries more than what the file still lacks.
            const TLimiteReponse limite(client, Fichier.TailleFichier() - Arrivee.Size());
            const std::unique_ptr<TWebResponse> reponse = client.Get(URLOperationMAJ(QStringLiteral("Fichier")), &params, false);
            if (reponse->StatusCode != 200) {
                ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
                return false;
            }
            const QByteArray &corps = reponse->ContentStream.Memory();
            // The subtraction cannot go below 0, because the earlier pieces passed this same test
            // before being written.
            if (corps.size() > taille - Arrivee.Size()) {
                // More bytes than declared: the delivery is wrong, the file fails at once.
                ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
                return false;
            }
            // A body of 2500000 bytes is written as 1048576, 1048576 and 402848. An empty body
            // writes nothing.
            for (qsizetype pos = 0; pos < corps.size(); pos += TailleTamponCopie)
                if (!Arrivee.Write(corps.constData() + pos, std::min(TailleTamponCopie, corps.size() - pos))) {
                    EchecEcriture = true;
                    ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
                    return false;
                }
        } catch (...) {
            ChangerEtatFichier(Fichier, TEtatFichier::efErreur);
            return false;
        }
        ++numero;
        // Counts requested pieces, not bytes, so the last and often shorter piece goes past the
        // size and relies on the cap at 100.
        ChangerAvancement(Index, Pourcentage(double(numero) * double(morceau), double(taille)));
    }
    // False when a stop came before the last piece. A stop that comes after it changes nothing,
    // and the file is still kept.
    return numero >= nombre;
}

// Offline counterpart of TelechargerFichiersProduit, with the same states. A target that is
// already valid is kept; otherwise the source must match the declared size and checksum before it
// is copied. A file with neither is marked in error and the loop goes on.
void TTelechargeMAJThread::CopierFichiersOffLine(int Index)
{
    QString code, codeCourt;
    TMiseAJour *miseAJour = LireProduit(Index, code, codeCourt);
    for (int f = 0; f < miseAJour->FichierCount() && !Terminated(); ++f) {
        TFichierMAJ &fichier = *miseAJour->FichierMAJ(f);
        QString dossier;
        // The target always uses the layout that keeps the bracketed word, whatever FUtiliserTemp
        // says, while the source path below drops that word.
        if (!PreparerFichier(Index, fichier, code, codeCourt, false, dossier))
            continue;
        const QString nom = NomJournal(fichier);
        const QString cible = fichier.FichierTemp();
        const QString source = CheminFichierSource(code, fichier.Nom(), FDossierOFFLine, fichier.Destination());
        const QString valide = QStringLiteral("Fichier %1 déjà présent et valide.").arg(nom);
        const QString nonValide = QStringLiteral("Fichier %1 déjà présent et NON valide, suppression.").arg(nom);
        if (QFileInfo::exists(cible) && VerifierFichier(cible, fichier.TailleFichier(), fichier.CleControle())) {
            EcrireJournal(ojTelechargement, true, codeCourt, -1, valide);
            ChangerEtatFichier(fichier, TEtatFichier::efADeployer);
            AppelerUpdateForm();
        } else if (VerifierFichier(source, fichier.TailleFichier(), fichier.CleControle())) {
            ChangerEtatFichier(fichier, TEtatFichier::efEnTelechargement);
            AppelerUpdateForm();
            if (CopierAvecDossiers(source, cible)) {
                // Recorded as in the download path, so that PeutExister stays right for a folder
                // made in this run.
                NoterEcrit(dossier, cible);
                EcrireJournal(ojTelechargement, true, codeCourt, -1, valide);
                ChangerEtatFichier(fichier, TEtatFichier::efADeployer);
                AppelerUpdateForm();
            } else {
                // Read before the state change and the journal line, whose own system calls could
                // replace the last error.
                const QString raison = rtl::SysErrorMessage(rtl::GetLastError());
                ChangerEtatFichier(fichier, TEtatFichier::efErreur);
                EcrireJournal(ojTelechargement, false, codeCourt, -1, nonValide + QStringLiteral("\r\n") + raison);
            }
        } else {
            ChangerEtatFichier(fichier, TEtatFichier::efErreur);
            // Reached when neither the target nor the source is valid; DetailErreurSource examines
            // the source again to name the reason.
            EcrireJournal(ojTelechargement, false, codeCourt, -1, nonValide + DetailErreurSource(fichier, source));
        }
    }
}
