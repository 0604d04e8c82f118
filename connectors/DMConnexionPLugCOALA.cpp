/*
 * Attaches to an accounting program on the same machine and copies a client file's description,
 * fiscal years and account balances into a TLiaisonPlug. VerifierLiaisonCoala comes first: it
 * finds or starts the process, gets its local port from the TCP table and waits for a login.
 * SelectionClient then settles the file and calls SynchroniserDossier, which runs LireInfos; that
 * method loads the account numbers of one period into TabListeBalanceCoala and has
 * AlimenterLiaisonCOALA carry them into MaLiaisonPlug before the next period replaces them. Much
 * of the state is global: ParamsPlug holds the chosen file, the dates and ProcessIDCoala, where 0
 * means not attached, and PortCoala holds the port.
 */
#include "connectors/DMConnexionPLugCOALA.h"

#include "connectors/GeneralCOALA.h"
#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalCalculDates.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTextes.h"
#include "foundation/GlobalTraces.h"
#include "platform/os/Processes.h"
#include "platform/os/TcpTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Forms.h"

#include <QFileInfo>
#include <QSet>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

const QString Classe = QStringLiteral("TDataModuleConnexionPlugCOALA.");
const QString Trace = QStringLiteral("VerifierLiaisonCoala - ");
const QString ExeLanceur = QStringLiteral("ESPACEEXPERTCLIENT.EXE");
const QString MessageLiaison = QStringLiteral("La liaison avec COALA n'a pas pu être établie !");
const QString MessageAuthentification =
    QStringLiteral("Impossible d'établir une connexion avec le logiciel COALA déjà ouvert.\r\nVeuillez fermer toutes "
                   "les instances de COALA et réessayer !");
const QString MessageProtege = QStringLiteral("Ce dossier est protégé.\r\nVous n'y avez pas accès ! ");
const QString MessageAucunExercice = QStringLiteral("Aucun exercice trouvé pour ce dossier.");
const QString MessageAucuneDonnee = QStringLiteral("Aucune donnée comptable n’a été trouvée pour la période du %1 au %2.");
constexpr int AideContexte = 1002;

// Libelle is UTF-8 and has to be read through QString::fromUtf8, because labels such as "Comité
// d'Entrep." contain accented letters.
struct TFormeJuridique {
    const char *Libelle;
    std::int16_t Code;
};
// Searched from the top by FormeJuridiqueCoala, which stops at the first equal label. A label has
// to be spelled exactly as the accounting program returns it, dots and capitals included.
const TFormeJuridique TabFormesJuridiquesCoala[] = {
    {"E.A.R.L.", 0},
    {"E.I.R.L.", 0},
    {"E.P.I.C.", 0},
    {"Ent.indiv.", 0},
    {"ASSOC.", 2},
    {"S.E.L.", 3},
    {"S.E.L.A.R.L.", 3},
    {"S.E.L.A.S.", 3},
    {"S.E.L.C.A.", 3},
    {"S.N.C.", 3},
    {"C.U.M.A.", 1},
    {"Coll. Loc", 1},
    {"Comité d'Entrep.", 1},
    {"COOP.AGRICOLE", 1},
    {"E.U.R.L.", 1},
    {"F.C.P.R.", 1},
    {"G.A.E.C.", 1},
    {"G.E.I.E.", 1},
    {"G.F.A.", 1},
    {"G.F.R.", 1},
    {"G.I.E.", 1},
    {"G.I.P.", 1},
    {"Groupement d'employeurs", 1},
    {"Groupement forestier", 1},
    {"Indivision", 1},
    {"S.A.", 1},
    {"S.A.F.E.R.", 1},
    {"S.A.R.L.", 1},
    {"S.A.S.", 1},
    {"S.A.S.U.", 1},
    {"S.C.A.", 1},
    {"S.C.E.A.", 1},
    {"S.C.E.V.", 1},
    {"S.C.I.", 1},
    {"S.C.M.", 1},
    {"S.C.P.", 1},
    {"S.E.M.", 1},
    {"S.I.C.A.", 1},
    {"S.M.I.A.", 1},
    {"SELAFA", 1},
    {"Soc. Civile", 1},
    {"Sté coopérat.", 1},
    {"Sté Fait", 1},
    {"Sté Participation", 1},
};

// --- Clock.

std::mutex gVerrouHorloge;
// An empty function in it stands for the system clock or the real sleep. Access goes through
// gVerrouHorloge.
THorlogeCoala gHorloge;

// The cast keeps the low 32 bits, so the counter starts again at 0 after about 49.7 days. Only
// differences are meaningful: from 4294967290 to 4, Ecoule gives 10 ms.
std::uint32_t TickSysteme()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t Tick()
{
    // The function is copied under the lock and called after its release. Calling it inside would
    // deadlock if it went back to DefinirHorlogeCoala, since std::mutex cannot be taken twice by
    // one thread.
    std::function<std::uint32_t()> tick;
    {
        std::lock_guard verrou(gVerrouHorloge);
        tick = gHorloge.Tick;
    }
    return tick ? tick() : TickSysteme();
}

void Dormir(std::uint32_t Ms)
{
    // Copied and called outside the lock as in Tick; otherwise a sleep would block the other
    // threads that want the time for its whole length.
    std::function<void(std::uint32_t)> dormir;
    {
        std::lock_guard verrou(gVerrouHorloge);
        dormir = gHorloge.Sleep;
    }
    if (dormir)
        dormir(Ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

// Differences modulo 2^32, so a wrap of the counter costs nothing.
std::uint32_t Ecoule(std::uint32_t Debut) { return Tick() - Debut; }

// --- The active window, remembered and given back around the launch (main thread).

vcl::TCustomForm *FormeActive() { return vcl::Screen().ActiveForm(); }

// Forms belong to the main thread, so a worker asks it and waits for the answer. The pointer may
// outlive the form: it is meant for RestaurerFenetreActive, which checks it before use.
vcl::TCustomForm *MemoriserFenetreActive()
{
    vcl::TCustomForm *forme = nullptr;
    rtl::RunOnMainThreadAndWait([&] { forme = FormeActive(); });
    return forme;
}

void RestaurerFenetreActive(vcl::TCustomForm *Forme)
{
    if (!Forme)
        return;
    rtl::RunOnMainThreadAndWait([Forme] {
        // Only a form that still exists: it may have closed during the wait.
        const vcl::TScreen &ecran = vcl::Screen();
        // The pointer is compared with the forms on the screen before anything is called on it,
        // because a closed form would leave it dangling. If it is no longer in the list, nothing
        // happens.
        for (int i = 0; i < ecran.FormCount(); ++i) {
            if (ecran.Forms(i) != Forme)
                continue;
            Forme->BringToFront();
            if (Forme->CanFocus())
                Forme->SetFocus();
            return;
        }
    });
}

// The attribute name has to reach GetAttributDossier inside double quotes; adding them here lets
// callers give the bare name.
QString Attribut(const QString &Code, const char *Nom)
{
    return GetAttributDossier(Code, u'"' + QLatin1String(Nom) + u'"');
}

QString DateJJMMAAAA(rtl::TDateTime Date)
{
    return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date, FormatSettingsFR());
}

QString Booleen(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

bool Ligne0ou1() { return EstApplication(0) || EstApplication(1); }

bool ConditionSituation() { return EstApplication(2) && ParamsPlug.ImportSituation; }

// The account numbers of a period into TabListeBalanceCoala; true when there is one.
bool RemplirListeBalance(const QString &Code, const QString &Debut, const QString &Fin)
{
    // The list is replaced, not extended, so it holds one period at a time and has to be consumed
    // before the next call. Empty lines are left out, which makes a true result mean at least one
    // usable account number.
    TabListeBalanceCoala.clear();
    rtl::TStringList liste;
    GetListeComptes(Code, Debut, Fin, liste, 1);
    for (int i = 0; i < liste.Count(); ++i)
        if (!liste[i].isEmpty())
            TabListeBalanceCoala.push_back({liste[i]});
    return !TabListeBalanceCoala.empty();
}

// Splits the line at "#" and keeps the first three fields. QStringList::value gives an empty
// string for a missing field, so a short line yields blanks instead of an access past the end.
StructExerciceCoala ExerciceDeLigne(const QString &Ligne)
{
    QStringList champs;
    DecouperChaine(Ligne, champs, u'#');
    return {champs.value(0), champs.value(1), champs.value(2)};
}

// Turns the program's date texts into French-format ones before the duration is worked out from
// them. A malformed date throws EConvertError from DateCoalaVersDate, before Cible.Duree is
// changed.
void AffecterExercice(StructExercice &Cible, const StructExerciceCoala &Source)
{
    const rtl::TFormatSettings fr = FormatSettingsFR();
    Cible.DateDebut = rtl::DateTimeToStr(DateCoalaVersDate(Source.DebutExercice), fr);
    Cible.DateFin = rtl::DateTimeToStr(DateCoalaVersDate(Source.FinExercice), fr);
    Cible.Duree = NombreMoisEntre(rtl::StrToDate(Cible.DateDebut), rtl::StrToDate(Cible.DateFin)) + 1;
}

} // namespace

// ====================================================================== clock, installation

THorlogeCoala DefinirHorlogeCoala(THorlogeCoala Horloge)
{
    std::lock_guard verrou(gVerrouHorloge);
    // The swap leaves the former clock in the parameter, which is then returned: a caller can keep
    // it and hand it back later to restore the previous state.
    std::swap(gHorloge, Horloge);
    return Horloge;
}

void InstallerConnecteurCOALA()
{
    // Only the factory is registered here; a module is built when the factory is called. It gets
    // no owner component, so none will free it.
    DefinirFabriqueModulePlug(TModulePlug::COALA, [] { return new TDataModuleConnexionPlugCOALA(nullptr); });
}

// ====================================================================== processes and port

QList<std::int64_t> ListerProcessusDescendants(std::int64_t Pid)
{
    // Takes a snapshot of the running processes and leaves the walk to the overload below, which
    // works on any list it is given.
    return ListerProcessusDescendants(Pid, os::ProcessSnapshot());
}

// Walks the tree depth first and leaves Pid itself out of the result. If 10 started 20 and 40, and
// 20 started 30, with the snapshot in the order 20, 40, 30, the answer for 10 is 20, 30, 40.
QList<std::int64_t> ListerProcessusDescendants(std::int64_t Pid, const QList<os::TProcessEntry> &Instantane)
{
    const QList<os::TProcessEntry> &instantane = Instantane;
    QList<std::int64_t> resultat;
    // A reused id can make a process the parent of its own ancestor: each is visited once.
    QSet<std::int64_t> vus{Pid};
    const std::function<void(std::int64_t)> descendre = [&](std::int64_t Parent) {
        for (const os::TProcessEntry &p : instantane) {
            if (p.ParentPid != Parent || vus.contains(p.Pid))
                continue;
            vus.insert(p.Pid);
            resultat << p.Pid;
            descendre(p.Pid);
        }
    };
    descendre(Pid);
    return resultat;
}

// Finds the port a process listens on at 127.0.0.1. With AvecDescendants the child processes are
// tried before Pid itself, and the first match wins. 0 means that no such port is open yet or that
// the table could not be read; VerifierLiaisonCoala simply asks again until its time is up.
int RecupererPortSelonPid(std::int64_t Pid, bool AvecDescendants)
{
    QList<std::int64_t> candidats;
    if (AvecDescendants)
        candidats = ListerProcessusDescendants(Pid);
    candidats << Pid;
    for (const std::int64_t candidat : std::as_const(candidats)) {
        QList<os::TTcpRowOwnerPid> table;
        const int code = os::ExtendedTcpTableOwnerPid(table, true, candidat);
        if (code != 0) {
            EcrireLog(Trace + QStringLiteral("RecupererPortSelonPid - ERREUR GetExtendedTcpTable:") + QString::number(code));
            return 0;
        }
        for (const os::TTcpRowOwnerPid &ligne : std::as_const(table))
            if (ligne.OwningPid == candidat && ligne.LocalAddress() == u"127.0.0.1" && ligne.RemoteAddr == 0)
                return ligne.LocalPort;
    }
    return 0;
}

// Gives the id of the running accounting program, or 0. Exceptions are logged and also give 0, so
// callers have a single value for "not found". The current session id goes into each process
// search.
std::uint32_t RechercherPIDCoala()
{
    std::uint32_t session = 0;
    try {
        session = SessionCourante();
        const QString nomExe = QFileInfo(ParamsPlug.CoalaEmplacementExecutable).fileName();
        std::uint32_t pid = 0;
        QString cherche;
        const QString prefixe = Trace + QStringLiteral("RechercherPIDCoala - EspaceExpertClient : utilisation du ");
        // The launcher is not the program to attach to: behind it core.exe is looked for first,
        // then intuisage.exe. Any other configured executable is searched under its own file name.
        if (nomExe.toUpper() == ExeLanceur) {
            cherche = QStringLiteral("core.exe");
            if (ProgrammeEnCours(cherche, pid, session)) {
                EcrireLog(prefixe + cherche);
            } else {
                cherche = QStringLiteral("intuisage.exe");
                if (ProgrammeEnCours(cherche, pid, session))
                    EcrireLog(prefixe + cherche);
            }
        } else {
            cherche = nomExe;
            if (ProgrammeEnCours(cherche, pid, session) && nomExe.toUpper().contains(QStringLiteral("MOCKOON.PORTABLE")))
                EcrireLog(prefixe + QStringLiteral("mockoon"));
        }
        EcrireLog(Trace + QStringLiteral("RechercherPIDCoala : NomExeCoala=") + cherche + QStringLiteral(" - ProcessID=") +
                  QString::number(pid) + QStringLiteral(" - SessionIDZEL=") + QString::number(session));
        return pid;
    } catch (const rtl::Exception &e) {
        EcrireLog(Trace + QStringLiteral("RechercherPIDCoala : Exception ") + e.ClassName() + QStringLiteral(" - ") +
                  e.Message());
    } catch (const std::exception &e) {
        EcrireLog(Trace + QStringLiteral("RechercherPIDCoala : Exception Exception - ") + QString::fromUtf8(e.what()));
    }
    return 0;
}

// Reads day, month and year at fixed positions (0, 3 and 6), so the regional date format plays no
// part. The separators are not checked and text after the tenth character is ignored: "31/12/2023
// 00:00" gives 31 December 2023. Empty text, or an impossible date such as 31/02/2023, throws
// EConvertError.
rtl::TDateTime DateCoalaVersDate(const QString &Texte)
{
    bool okJ = false, okM = false, okA = false;
    const int jour = Texte.mid(0, 2).toInt(&okJ);
    const int mois = Texte.mid(3, 2).toInt(&okM);
    const int annee = Texte.mid(6, 4).toInt(&okA);
    rtl::TDateTime date = 0;
    if (!okJ || !okM || !okA || !rtl::TryEncodeDate(annee, mois, jour, date))
        throw rtl::EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(Texte));
    return date;
}

// Code is written only when the label is found. SelectionExercice relies on the false result to
// keep the legal form already in ParamsPlug.
bool FormeJuridiqueCoala(const QString &Libelle, std::int16_t &Code)
{
    for (const TFormeJuridique &f : TabFormesJuridiquesCoala) {
        if (Libelle == QString::fromUtf8(f.Libelle)) {
            Code = f.Code;
            return true;
        }
    }
    return false;
}

// ====================================================================== the module

TDataModuleConnexionPlugCOALA::TDataModuleConnexionPlugCOALA(rtl::TComponent *AOwner) : TDataModuleConnexionPlug(AOwner)
{
    // The process id is global and may come from an earlier module. Clearing it makes the first
    // VerifierLiaisonCoala of this one search for the process again.
    ParamsPlug.ProcessIDCoala = 0;
}

// Makes sure there is a usable link, in three stages: test the existing one, attach or launch if
// there is none, then wait for a login. It can block for a long time, as each wait has its own
// limit. MessageErreur is meant for a false result only: it is filled at the start of a
// reconnection, so it may hold text after a success too.
bool TDataModuleConnexionPlugCOALA::VerifierLiaisonCoala(QString &MessageErreur)
{
    StructParamsPlug &p = ParamsPlug;
    const QString executable = p.CoalaEmplacementExecutable;
    // With this executable the listening socket may belong to a child process, so the port search
    // includes the descendants.
    const bool mockoon = executable.toUpper().contains(QStringLiteral("MOCKOON"));
    auto pid = [&] { return QString::number(p.ProcessIDCoala); };

    // The existing link is kept only if the process is alive, still listens on the remembered port
    // and returns a login, tested in that order because each test needs the one before. A failure
    // only resets the id to 0, which sends control into the reconnection below.
    if (p.ProcessIDCoala != 0) {
        if (!ProcessusExiste(std::uint32_t(p.ProcessIDCoala))) {
            EcrireLog(Trace + QStringLiteral("Logiciel COALA non lancé (ProcessID=") + pid() +
                      QStringLiteral("), reconnexion..."));
            p.ProcessIDCoala = 0;
        } else if (RecupererPortSelonPid(p.ProcessIDCoala, mockoon) != PortCoala) {
            EcrireLog(Trace + QStringLiteral("Liaison COALA (ProcessID=") + pid() +
                      QStringLiteral(") détériorée, reconnexion..."));
            p.ProcessIDCoala = 0;
        } else if (GetLogin().isEmpty()) {
            EcrireLog(Trace + QStringLiteral("Liaison COALA (ProcessID=") + pid() +
                      QStringLiteral(") login en erreur, reconnexion..."));
            p.ProcessIDCoala = 0;
        }
    }

    if (p.ProcessIDCoala == 0) {
        // Set before the first attempt, so the failures of this stage leave with a text. An
        // authentication failure replaces it further down.
        MessageErreur = MessageLiaison;
        const QFileInfo fichier(executable);
        if (executable.isEmpty() || !fichier.isFile() || fichier.suffix().toUpper() != u"EXE") {
            EcrireLog(Trace + QStringLiteral("ERREUR : executable incorrect: ") + executable);
            AfficherAvertissement(QStringLiteral("Veuillez sélectionner le logiciel de production comptable SAGE."));
            return false;
        }
        // Remembered before the search and the launch, because a starting program usually takes
        // the focus away from the active form.
        vcl::TCustomForm *active = MemoriserFenetreActive();
        // A running instance is preferred: the program is launched only when the search returns 0.
        p.ProcessIDCoala = std::int32_t(RechercherPIDCoala());
        if (p.ProcessIDCoala == 0) {
            p.ProcessIDCoala = std::int32_t(LancerProgramme(executable, QString(), true, false, fichier.absolutePath()));
            if (fichier.fileName().toUpper() == ExeLanceur) {
                // The launcher starts the client and may end: the client is what is attached.
                p.ProcessIDCoala = 0;
                // Searches every 250 ms for up to 30 seconds. The test comes before the pause, so
                // a client that is already there is attached without delay.
                const std::uint32_t debut = Tick();
                for (;;) {
                    p.ProcessIDCoala = std::int32_t(RechercherPIDCoala());
                    if (p.ProcessIDCoala != 0 || Ecoule(debut) >= 30000)
                        break;
                    Dormir(250);
                }
            }
            if (p.ProcessIDCoala == 0)
                EcrireLog(Trace + QStringLiteral("ERREUR: Processus ") + executable + QStringLiteral(" non trouvé"));
        }
        RestaurerFenetreActive(active);

        if (p.ProcessIDCoala > 0) {
            // The port of a former process must not survive: if the loop ends because the process
            // died, 0 is what leads to the detach below.
            PortCoala = 0;
            EcrireLog(Trace + QStringLiteral("Récupération du port COALA - ProcessID=") + pid() + QStringLiteral(" - deb"));
            const std::uint32_t debut = Tick();
            // The process exists before its server listens, hence the wait: every 100 ms for up to
            // 30 seconds. The process is checked on each turn, so a program closed meanwhile ends
            // the wait at once.
            for (;;) {
                if (!ProcessusExiste(std::uint32_t(p.ProcessIDCoala))) {
                    EcrireLog(Trace + QStringLiteral("ERREUR: COALA interrompu"));
                    break;
                }
                PortCoala = RecupererPortSelonPid(p.ProcessIDCoala, mockoon);
                if (PortCoala != 0 || Ecoule(debut) >= 30000)
                    break;
                Dormir(100);
            }
            if (PortCoala != 0) {
                EcrireLog(Trace + QStringLiteral("Récupération du port COALA - port=") + QString::number(PortCoala));
            } else {
                EcrireLog(Trace + QStringLiteral("ERREUR: Impossible de contacter le serveur"));
                // A process without a port cannot be talked to, so it is forgotten; the login
                // stage is skipped and the next call starts over.
                p.ProcessIDCoala = 0;
            }
        }
    }

    if (p.ProcessIDCoala > 0) {
        EcrireLog(Trace + QStringLiteral("Avant tentative de connexion - ProcessID=") + pid());
        EcrireLog(Trace + QStringLiteral("Tentative de connexion à COALA - ProcessID=") + pid());
        QString nom;
        const std::uint32_t debut = Tick();
        // Waits for someone to be logged in, asking every 2 seconds for about 60 seconds. An
        // exception counts as "not yet", since the server may refuse calls while it starts. The
        // loop also ends when the process disappears, and the empty name then leads to the
        // authentication message.
        while (nom.isEmpty() && ProcessusExiste(std::uint32_t(p.ProcessIDCoala))) {
            if (Ecoule(debut) > 59999) {
                EcrireLog(Trace + QStringLiteral("ERREUR: Délai d'authentification épuisé"));
                break;
            }
            try {
                nom = GetLogin();
            } catch (const std::exception &) {
                nom.clear();
            }
            if (nom.isEmpty())
                Dormir(2000);
        }
        if (nom.isEmpty()) {
            EcrireLog(Trace + QStringLiteral("ERREUR: COALA non authentifié"));
            MessageErreur = MessageAuthentification;
            // Detached even though the process may still run, so that the next call goes through
            // the whole connection again.
            p.ProcessIDCoala = 0;
            return false;
        }
        EcrireLog(Trace + QStringLiteral("Liaison COALA établie avec l'utilisateur ") + nom);
    }

    if (p.ProcessIDCoala != 0) {
        EcrireLog(Trace + QStringLiteral("Liaison COALA valide - ProcessID=") + pid() + QStringLiteral(" - Port=") +
                  QString::number(PortCoala));
        return true;
    }
    return false;
}

// Adds the codes of the client files to the list and forgets the file chosen before. A failed link
// shows its own message and gives false.
bool TDataModuleConnexionPlugCOALA::RecupererListeClients(rtl::TStringList &ListeDossiersClients, bool DossiersAExclure)
{
    EcrireLog(Classe + QStringLiteral("RecupererListeClients - Deb"));
    TDataModuleConnexionPlug::RecupererListeClients(ListeDossiersClients, DossiersAExclure);
    ParamsPlug.CodeClient.clear();
    QString message;
    if (!VerifierLiaisonCoala(message)) {
        AfficherAvertissement(message);
        EcrireLog(Classe + QStringLiteral("RecupererListeClients - Fin"));
        return false;
    }
    if (GetListeDossiers())
        for (const StructListeDossier &d : TabListeDossiersCoala)
            ListeDossiersClients.Add(d.CoalaCode);
    // Taken before the exclusion, so true means that files were found, not that some remain after
    // RetirerDossiersExclus.
    const bool resultat = ListeDossiersClients.Count() > 0;
    if (DossiersAExclure && resultat)
        RetirerDossiersExclus(&ListeDossiersClients);
    EcrireLog(Classe + QStringLiteral("RecupererListeClients - Fin"));
    return resultat;
}

// Sends no request: it works on the files that GetListeDossiers has already put in
// TabListeDossiersCoala, so RecupererListeClients has to come first. With nothing loaded
// TabClients is left as received, and the result tells whether it already held entries.
bool TDataModuleConnexionPlugCOALA::RecupererTabClients(rtl::TStringList &, ArrayDossierPlug &TabClients)
{
    if (!TabListeDossiersCoala.empty()) {
        TabClients.assign(TabListeDossiersCoala.size(), StrucDossierPlug());
        for (std::size_t i = 0; i < TabListeDossiersCoala.size(); ++i) {
            TabClients[i].Code = TabListeDossiersCoala[i].CoalaCode;
            TabClients[i].Nom = TabListeDossiersCoala[i].CoalaName;
        }
    }
    return !TabClients.empty();
}

// Tries the company name, then the file name, then the name in the client list, which is loaded
// only if it is empty. An empty result means that none of them knows the code; LireInfos takes
// that as a missing file.
QString TDataModuleConnexionPlugCOALA::RecupererNomDossier()
{
    const QString code = ParamsPlug.CodeClient;
    QString nom = Attribut(code, "RaisonSociale");
    if (nom.isEmpty())
        nom = Attribut(code, "nomDossier");
    if (nom.isEmpty()) {
        if (TabListeDossiersCoala.empty())
            GetListeDossiers();
        for (const StructListeDossier &d : TabListeDossiersCoala) {
            if (d.CoalaCode.compare(code, Qt::CaseInsensitive) == 0) {
                nom = d.CoalaName;
                break;
            }
        }
    }
    return nom;
}

// Links, settles the client file, then loads its fiscal years. A failed link or file check sets
// ContinuerTraitement, while a selection cancelled by the user returns false without touching it.
bool TDataModuleConnexionPlugCOALA::SelectionExercice(const QString &)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Deb"));
    bool lie = false;
    QString message;
    // The check runs behind the splash, and its message is shown only afterwards, once the splash
    // call has returned.
    ExecuterAvecSplash([&] { lie = VerifierLiaisonCoala(message); }, 2);
    if (!lie) {
        AfficherAvertissement(message);
        p.ContinuerTraitement = true;
        EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
        return false;
    }
    bool ok = true;
    ArrayDossierPlug dossiers;
    UtiliserDossiers(ok, dossiers);
    QString code;
    if (ok)
        ok = VerifierCodeDossier(code, dossiers);
    if (!ok) {
        p.ContinuerTraitement = true;
        EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
        return false;
    }
    bool retour = true;
    // The selection window opens only when VerifierCodeDossier has supplied no code.
    if (code.isEmpty() && !AfficherSelectionClient(AideContexte, dossiers, code)) {
        EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
        return false;
    }
    p.CodeClient = code;
    // An empty code means that no file is attached on that side, and it stays so. Only an
    // existing, different code is replaced, together with its file.
    if (!p.CabinetLiaisonCompta.CodeDossier.isEmpty() && p.CabinetLiaisonCompta.CodeDossier != code) {
        p.CabinetLiaisonCompta.CodeDossier = code;
        DeterminerFichierDossier(code, false);
    }
    // Tested before the years are requested, so nothing beyond the protection state is read from a
    // protected file.
    if (DossierProtegeMDP(code)) {
        AfficherInformation(MessageProtege);
        retour = false;
    } else {
        rtl::TStringList liste;
        ExecuterAvecSplash([&] { retour = GetListeExercices(code, liste); }, 2);
        if (retour && liste.Count() == 0) {
            AfficherInformation(MessageAucunExercice);
            retour = false;
        }
        if (retour) {
            std::int16_t forme = 0;
            if (FormeJuridiqueCoala(Attribut(code, "formeJuridique").trimmed(), forme))
                p.FormeJuridique = forme;
            p.RegimeImposition = Attribut(code, "StatutFiscal").trimmed() == u"IS" ? 1 : 0;
            ViderListeExercicesPlug();
            const int n = liste.Count();
            TabListeExercicesCoala.assign(std::size_t(n), StructExerciceCoala());
            int remplies = 0;
            for (int i = 0; i < n; ++i) {
                if (liste[i].isEmpty())
                    continue;
                StructExerciceCoala &e = TabListeExercicesCoala[std::size_t(i)];
                e = ExerciceDeLigne(liste[i]);
                EcrireLog(QStringLiteral("TabListeExercicesCoala[Indice].Exercice = ") + e.Exercice);
                EcrireLog(QStringLiteral("TabListeExercicesCoala[Indice].DebutExercice = ") + e.DebutExercice);
                EcrireLog(QStringLiteral("TabListeExercicesCoala[Indice].FinExercice = ") + e.FinExercice);
                // Fills the target from its end, which reverses the order: with three lines the
                // first goes to slot 2, the second to slot 1 and the third to slot 0. Slots beyond
                // the size of ListeExercicesPlug are skipped. TabListeExercicesCoala itself keeps
                // the order received.
                const std::size_t cible = std::size_t(n - 1 - remplies);
                if (cible < p.ListeExercicesPlug.size())
                    AffecterExercice(p.ListeExercicesPlug[cible], e);
                ++remplies;
            }
        }
    }
    EcrireLog(Classe + QStringLiteral("SelectionExercice - Fin"));
    return retour;
}

// Checks the link, reads the file and hands the caller a copy of the result. LPlug is written only
// on success, so after false it still holds what the caller put in.
bool TDataModuleConnexionPlugCOALA::SynchroniserDossier(std::shared_ptr<TLiaisonPlug> &LPlug, bool,
                                                        bool AvecDonneesComptables, bool)
{
    const StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Deb"));
    // The former result may be the one the application holds: only the reference goes.
    MaLiaisonPlug.reset();
    bool lie = false, lu = false;
    QString message;
    ExecuterAvecSplash(
        [&] {
            lie = VerifierLiaisonCoala(message);
            if (!lie)
                return;
            // -1 stands for a date that is not set. A monthly import needs both ends; with only
            // one of them the read goes by fiscal year.
            const bool mensuel = p.LiaisonComptaDateDeb != -1.0 && p.LiaisonComptaDateFin != -1.0;
            lu = LireInfos(mensuel, AvecDonneesComptables, false);
        },
        2);
    bool resultat = false;
    if (!lie)
        AfficherAvertissement(message);
    else if (lu && MaLiaisonPlug) {
        // A copy keeps the caller's changes, such as the removal of empty lines in
        // SelectionClient, out of the object this module still holds.
        LPlug = MaLiaisonPlug->Copier(true);
        resultat = true;
    }
    EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Fin"));
    return resultat;
}

// Reads one client file into MaLiaisonPlug. A monthly import loads a single period under index -1.
// Otherwise index -2 creates the liaison with its description, and the fiscal years follow under
// 0, 1, 2 and so on. An unknown or protected file leaves the result of the base method.
bool TDataModuleConnexionPlugCOALA::LireInfos(bool ImportMensuel, bool AvecDonneesComptables, bool ImportFEC)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("LireInfos - Deb"));
    bool resultat = TDataModuleConnexionPlug::LireInfos(ImportMensuel, AvecDonneesComptables, ImportFEC);
    const QString code = p.CodeClient;
    // Serves both endings, the normal one and the exception, so the closing trace is written
    // either way. The warning is limited to reads without accounting data.
    const auto fin = [&] {
        if (!resultat && !AvecDonneesComptables)
            AfficherAvertissement(QStringLiteral("Le dossier ") + code + QStringLiteral(" n'est pas présent !"));
        EcrireLog(Classe + QStringLiteral("LireInfos - Fin"));
    };
    try {
        const QString nom = RecupererNomDossier();
        if (nom.isEmpty()) {
            EcrireLog(Classe + QStringLiteral("LireInfos - ERREUR Code dossier:") + code + QStringLiteral(" - Nom dossier:"));
        } else if (DossierProtegeMDP(code)) {
            AfficherInformation(MessageProtege);
        } else if (ImportMensuel) {
            // The period starts with the first fiscal year, not with the first month chosen; only
            // its end follows the chosen month or the situation date.
            const QString debut = p.TabExercices.empty() ? QString() : p.TabExercices[0].DateDebut;
            const QString finPeriode =
                rtl::DateTimeToStr(ConditionSituation() ? p.DateFinSituation : p.LiaisonComptaDateFin);
            resultat = RemplirListeBalance(code, debut, finPeriode);
            if (resultat)
                AlimenterLiaisonCOALA(-1);
            else
                AfficherAvertissement(MessageAucuneDonnee.arg(debut, DateJJMMAAAA(p.LiaisonComptaDateFin)));
            EcrireLog(Classe + QStringLiteral("LireInfos - Result=") + Booleen(resultat));
        } else {
            if (p.ContinuerTraitement)
                VerifierChoixHistorique(AvecDonneesComptables);
            resultat = true;
            // Has to come before the accounts: the description is passed only when the liaison is
            // created, and AffecterTabExercicesCOALA copies the years into it only if it exists.
            AlimenterLiaisonCOALA(-2);
            if (AvecDonneesComptables && p.ChoixHistoriquesCompta) {
                TabListeExercicesCoala.clear();
                rtl::TStringList liste;
                if (GetListeExercices(code, liste)) {
                    for (int i = 0; i < liste.Count(); ++i)
                        if (!liste[i].isEmpty())
                            TabListeExercicesCoala.push_back(ExerciceDeLigne(liste[i]));
                    if (liste.Count() == 0) {
                        EcrireLog(QStringLiteral("TabListeExercicesCoala : Aucun exercice"));
                        AfficherInformation(MessageAucunExercice);
                    }
                }
                AffecterTabExercicesCOALA();
            }
            if (AvecDonneesComptables) {
                // No more than five years are read, the current one and four before it.
                const std::size_t n = std::min<std::size_t>(p.TabExercices.size(), 5);
                for (std::size_t k = 0; k < n; ++k) {
                    const StructExercice e = p.TabExercices[k];
                    // A year without a start date is an unused slot. For applications 0 and 1
                    // without history, only year 0 goes through.
                    if (e.DateDebut.isEmpty() || (!p.ChoixHistoriquesCompta && k >= 1 && Ligne0ou1()))
                        continue;
                    // In a situation import the current year stops at the situation date; the
                    // earlier years keep their own end.
                    const QString finPeriode =
                        k == 0 && ConditionSituation() ? rtl::DateTimeToStr(p.DateFinSituation) : e.DateFin;
                    if (RemplirListeBalance(code, e.DateDebut, finPeriode))
                        AlimenterLiaisonCOALA(std::int16_t(k));
                    else if (Ligne0ou1())
                        AfficherAvertissement(MessageAucuneDonnee.arg(e.DateDebut, e.DateFin));
                }
            }
            if (EstApplication(2) && !p.ImportSituation && !p.TabExercices.empty() &&
                !p.TabExercices[0].DateDebut.isEmpty() && !p.TabExercices[0].DateFin.isEmpty()) {
                // Emptied first, so that loans, leases and assets of a file read earlier do not
                // mix with those of this one.
                p.TabEmpruntExistantCoala.clear();
                p.TabCreditBailExistantCoala.clear();
                p.TabImmoExistantCoala.clear();
                const QStringList immos = {"20", "21", "22", "23", "24", "25", "26", "27"};
                if (MaLiaisonPlug && MaLiaisonPlug->TabBalance()) {
                    // A copy: the schedules only read the accounts.
                    const std::vector<TCompteBalancePlugRef> comptes(MaLiaisonPlug->TabBalance()->begin(),
                                                                     MaLiaisonPlug->TabBalance()->end());
                    for (const TCompteBalancePlugRef &c : comptes) {
                        // The account prefix decides which schedule is requested: 2154 goes to the
                        // fixed assets, 6122 to the leases and 164 to the loans. Account 1661
                        // begins with 16 but is kept out by the test on 166, and the remaining
                        // accounts request nothing.
                        const QString &a = c->Compte();
                        if (CommenceParUnDe(a, immos))
                            GetDonneesExistantImmos(code, a, c->Libelle());
                        else if (CommenceParUnDe(a, {QStringLiteral("612")}))
                            GetDonneesExistantCreditBails(code, a, c->Libelle());
                        else if (CommenceParUnDe(a, {QStringLiteral("16")}) && a.left(3) != u"166")
                            GetDonneesExistantEmprunt(code, a, c->Libelle());
                    }
                }
            }
            EcrireLog(Classe + QStringLiteral("LireInfos - Result=") + Booleen(resultat));
        }
    } catch (...) {
        // The exception goes on to the caller, but the result is set to false first because fin
        // reads it to decide on the warning.
        resultat = false;
        fin();
        throw;
    }
    fin();
    return resultat;
}

void TDataModuleConnexionPlugCOALA::AffecterTabExercicesCOALA()
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("AffecterTabExercicesCOALA - Deb"));
    ViderTabExercicesPlug();
    const rtl::TFormatSettings fr = FormatSettingsFR();
    // The day before the current year starts is where the previous year should end; the loop
    // places the years by comparing their end with it.
    const rtl::TDateTime veille = rtl::StrToDate(p.TabExercicesZEL[0].DateDebut, fr) - 1.0;
    int j = 0;
    for (const StructExerciceCoala &e : TabListeExercicesCoala) {
        const rtl::TDateTime fin = rtl::StrToDate(e.FinExercice, fr);
        // With a current year starting on 01/01/2024 the reference is 31/12/2023. Met in the order
        // 2024, 2023, 2022, the first leaves j at 0 and is skipped, the second ends on the
        // reference and goes to slot 1, and the third ends earlier and goes to slot 2. std::floor
        // drops the time of day, so equality is judged on dates alone.
        if (std::floor(fin) == std::floor(veille))
            j = 1;
        else if (fin < veille)
            ++j;
        // Slots 1 to 4 are for the earlier years, and slot 0 belongs to the current one and is
        // never written here.
        if (j > 4)
            break;
        if (j >= 1)
            AffecterExercice(p.TabExercicesZEL[std::size_t(j)], e);
    }
    if (MaLiaisonPlug)
        MaLiaisonPlug->TabExercices() = p.TabExercicesZEL;
    AffecterExercices();
    EcrireLog(Classe + QStringLiteral("AffecterTabExercicesCOALA - Fin"));
}

// Exercice carries the mode: -2 for the description alone, -1 for a monthly period, 0 and above
// for a fiscal year. The liaison is created on the first call, and later years first add their
// account numbers to it. Amounts are loaded from -1 upwards.
void TDataModuleConnexionPlugCOALA::AlimenterLiaisonCOALA(std::int16_t Exercice)
{
    StructDescriptionPlug description;
    if (Exercice == -2)
        AffecterDescription(description, false);
    if (!MaLiaisonPlug) {
        MaLiaisonPlug = std::make_shared<TLiaisonPlug>(int(TabListeBalanceCoala.size()), description,
                                                       ParamsPlug.TabExercices);
    } else if (Exercice > 0) {
        QStringList comptes;
        for (const StructBalanceCoala &b : TabListeBalanceCoala)
            comptes << b.Compte;
        MaLiaisonPlug->AjouterComptes(comptes);
    }
    if (Exercice >= -1)
        AlimenterTabBalanceLiaison(Exercice);
}

// Reads label, debit and credit of the accounts in TabListeBalanceCoala and gives them to the
// liaison as one period. That makes three calls per account, so the time taken grows with the
// list.
void TDataModuleConnexionPlugCOALA::AlimenterTabBalanceLiaison(std::int16_t Exercice)
{
    const StructParamsPlug &p = ParamsPlug;
    const QString code = p.CodeClient;
    const bool situation = ConditionSituation();
    // A monthly period has no slot of its own and borrows the start date of year 0. An index
    // outside TabExercices gives a blank year instead of an access past the end.
    const std::size_t indice = Exercice == -1 ? 0 : std::size_t(Exercice);
    const StructExercice annee = indice < p.TabExercices.size() ? p.TabExercices[indice] : StructExercice();
    const QString debut = annee.DateDebut;
    QString fin = annee.DateFin;
    if ((Exercice == -1 || Exercice == 0) && situation)
        fin = DateJJMMAAAA(p.DateFinSituation);
    else if (Exercice == -1)
        fin = DateJJMMAAAA(p.LiaisonComptaDateFin);
    const bool solde = Exercice == -1 || Exercice > 0 || situation;
    const rtl::TFormatSettings fr = FormatSettingsFR();
    // Amounts are read with French settings, so "1234,56" is understood whatever the regional
    // options. Empty or unreadable text counts as zero and does not stop the import.
    const auto montant = [&](const QString &texte) {
        return texte.isEmpty() ? rtl::Currency() : rtl::StrToCurrDef(texte, rtl::Currency(), fr);
    };

    std::vector<TCompteBalancePlugRef> liste;
    // Called at the normal end and also before an exception is passed on, so the accounts read up
    // to that point reach the liaison.
    const auto verser = [&] {
        if (MaLiaisonPlug)
            MaLiaisonPlug->AjouterExercice(Exercice, liste);
    };
    try {
        // Runs over a copy of the global list, so the loop stays valid even if something called
        // inside it refills the list.
        for (const StructBalanceCoala &b : std::vector<StructBalanceCoala>(TabListeBalanceCoala)) {
            const QString &a = b.Compte;
            std::int64_t numero = 0;
            // Keeps plain numbers without a leading zero. The smallest value with as many digits
            // is computed: for "411000" it is 100000, so the account passes; "012" is worth 12,
            // below 100, and is left out, as is "0", below 1. The limit of 19 characters keeps
            // that power of ten within 64 bits.
            bool numerique = rtl::TryStrToInt64(a, numero) && a.size() <= 19 && !a.startsWith(u'+');
            if (numerique) {
                std::int64_t plancher = 1;
                for (qsizetype i = 1; i < a.size(); ++i)
                    plancher *= 10;
                numerique = numero >= plancher;
            }
            EcrireLog(QStringLiteral("NoCompte = ") + a);
            EcrireLog(QStringLiteral("TmpNumCompte = ") + QString::number(numero));
            EcrireLog(QStringLiteral("CompteNumerique = ") + Booleen(numerique));
            if (!numerique)
                continue;
            auto compte = std::make_shared<TCompteBalancePlug>(a);
            // Added before its amounts are read: if one of the next calls throws, the account is
            // still in the list that verser hands over.
            liste.push_back(compte);
            compte->SetLibelle(GetLibelleCompte(code, a, fin));
            compte->Debit(Exercice) = montant(GetDebitCompte(code, a, debut, fin, solde));
            compte->Credit(Exercice) = montant(GetCreditCompte(code, a, debut, fin, solde));
        }
    } catch (...) {
        verser();
        throw;
    }
    verser();
}

// The base method fills the description first, so the values set here replace its own for this
// connector. The file is the one in ParamsPlug.CodeClient, which has to be set beforehand.
void TDataModuleConnexionPlugCOALA::AffecterDescription(StructDescriptionPlug &Description, bool ModeListe)
{
    TDataModuleConnexionPlug::AffecterDescription(Description, ModeListe);
    const QString code = ParamsPlug.CodeClient;
    Description.CodeDossier = code;
    Description.RaisonSociale = RecupererNomDossier();
    Description.NomResponsable = Attribut(code, "RepresentantLegal");
    Description.FonctionResponsable = Attribut(code, "QualiteRepresentantLegal");
    Description.FormeJuridiqueComplet = Attribut(code, "formeJuridique");
    Description.Siret = Attribut(code, "Siret");
    Description.Activite = Attribut(code, "Activite");
    Description.RegimeImposition = Attribut(code, "StatutFiscal").trimmed() == u"IS" ? 1 : 0;
    Description.Adresse1 = Attribut(code, "Adresse1");
    Description.Adresse2 = Attribut(code, "Adresse2") + u' ' + Attribut(code, "Adresse3");
    Description.CodePostal = Attribut(code, "CodePostal");
    Description.Ville = Attribut(code, "Ville");
    Description.Telephone = Attribut(code, "Telephone");
    Description.Telecopie = Attribut(code, "Fax");
    Description.Email = Attribut(code, "Email");
}

// Chooses a client file, reads it and publishes the result in ParamsPlug. When ContinuerTraitement
// is false no window opens and the code already in ParamsPlug.CodeClient is used; otherwise the
// user picks a file and may be asked about accounting data and description.
bool TDataModuleConnexionPlugCOALA::SelectionClient(bool ModeGED)
{
    StructParamsPlug &p = ParamsPlug;
    EcrireLog(Classe + QStringLiteral("SelectionClient - Deb"));
    const bool direct = !p.ContinuerTraitement;
    p.AvecDescription = true;
    bool resultat = TDataModuleConnexionPlug::SelectionClient(ModeGED);
    std::shared_ptr<TLiaisonPlug> lplug;
    // Turns the data read into the liaison the application works with, and does nothing when
    // resultat is false. It can also change a true result to false, when no liaison came back, so
    // the return value has to be read after it.
    const auto fin = [&] {
        if (!resultat)
            return;
        if (!lplug) {
            AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
            resultat = false;
            return;
        }
        // With neither date set the import went by fiscal year, and only then are the empty lines
        // removed; a monthly import keeps them.
        if (p.LiaisonComptaDateDeb == -1.0 && p.LiaisonComptaDateFin == -1.0)
            SupprimerLignesVides(*lplug);
        MaLiaisonPlug.reset();
        p.AvecDescription = direct || EstApplication(20)
                                ? true
                                : PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) ==
                                      rtl::IDYES;
        // A second copy, made once the answer about the description is known, so that
        // AvecDescription decides what it contains.
        MaLiaisonPlug = lplug->Copier(p.AvecDescription);
        const TListeBalancePlugRef &balance = MaLiaisonPlug->TabBalance();
        if (balance)
            balance->Trier();
        // Shares the object, not a copy: a change made through ParamsPlug.MaliaisonPlug is seen by
        // this module too.
        p.MaliaisonPlug = MaLiaisonPlug;
        p.ImportBalancePlug = balance && balance->Count() > 0;
        const QString codeDossier = MaLiaisonPlug->Description().CodeDossier;
        if (!codeDossier.isEmpty()) {
            p.LiaisonComptaCodeDossier = codeDossier;
            p.DossierPermanentLiaisonCompta.CodeDossier = codeDossier;
        }
        lplug.reset();
    };
    try {
        bool ok = true;
        bool choisi = true;
        QString precedent;
        if (!direct) {
            ArrayDossierPlug dossiers;
            UtiliserDossiers(ok, dossiers);
            precedent = p.CodeClient;
            QString code;
            choisi = AfficherSelectionClient(AideContexte, dossiers, code);
            p.CodeClient = code;
        }
        if (ok && choisi) {
            // The month range belongs to the file it was chosen for. Picking another file, or
            // having no previous one, sets both dates to -1 and so leads to a read by fiscal year;
            // picking the same file again keeps the range.
            if (precedent.isEmpty() || p.CodeClient != precedent) {
                p.LiaisonComptaDateDeb = -1;
                p.LiaisonComptaDateFin = -1;
            }
            if (direct)
                p.ImportBalancePlug = ApplicationAvecDonneesComptables();
            else if (EstApplication(20))
                p.ImportBalancePlug = false;
            else
                DemanderDonneesComptables();
            resultat = SynchroniserDossier(lplug, true, p.ImportBalancePlug, false);
        }
    } catch (...) {
        // The liaison is settled before the exception goes on, as on the normal path.
        fin();
        throw;
    }
    fin();
    EcrireLog(Classe + QStringLiteral("SelectionClient - Fin"));
    return resultat;
}

// Looks only in the client list already loaded, ignoring case, and sends no request for it.
// CodeClient is set even when the code is not found. LPlug receives the module's own object, not a
// copy as in SynchroniserDossier, so both sides see each other's changes.
bool TDataModuleConnexionPlugCOALA::RecupererDossierClientCOALA(const QString &CodeClient,
                                                                std::shared_ptr<TLiaisonPlug> &LPlug)
{
    ParamsPlug.CodeClient = CodeClient;
    for (const StructListeDossier &d : TabListeDossiersCoala) {
        if (d.CoalaCode.compare(CodeClient, Qt::CaseInsensitive) == 0) {
            CreerMaLiaisonPlug();
            LPlug = MaLiaisonPlug;
            return true;
        }
    }
    return false;
}

bool TDataModuleConnexionPlugCOALA::LireDossierClient(const QString &CodeClient, std::shared_ptr<TLiaisonPlug> &Liaison)
{
    return RecupererDossierClientCOALA(CodeClient, Liaison);
}
