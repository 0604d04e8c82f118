/*
 * Reads a connector's data under the splash, builds balance accounts holding one exercise's
 * amounts, and publishes the resulting link. LireInfosSousSplash fills LPlug with a copy of the
 * module's link; PublierLiaison later copies LPlug back into the module, shares that copy with
 * ParamsPlug and clears LPlug. The period dates in ParamsPlug must stay the same between the two,
 * as both depend on them.
 */
#include "connectors/ImportPlugWeb.h"

#include "connectors/GlobalSplash.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"

bool LireInfosSousSplash(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug,
                         bool AvecDonneesComptables, bool ImportFEC, const QString &Classe)
{
    // The calling application may still hold the former result: it lives on there.
    Module.MaLiaisonPlug.reset();
    const StructParamsPlug &p = ParamsPlug;
    const bool mensuel = p.LiaisonComptaDateDeb != -1.0 && p.LiaisonComptaDateFin != -1.0;
    bool lu = false;
    QString erreur;
    // False here means that an exception or an unfinished run stopped the reading, and the user is
    // warned. A LireInfos that merely answers false ends below without a box from this function.
    if (!ExecuterAvecSplashControle([&] { lu = Module.LireInfos(mensuel, AvecDonneesComptables, ImportFEC); },
                                    erreur)) {
        EcrireLog(Classe + QStringLiteral("SynchroniserDossier - Erreur ") + erreur);
        AfficherAvertissement(erreur);
        return false;
    }
    if (!lu)
        return false;
    LPlug = CopierLiaison(Module.MaLiaisonPlug.get(), true);
    return true;
}

TCompteBalancePlugRef CompteExercice(const QString &Compte, const QString &Libelle, std::int16_t Exercice,
                                     rtl::Currency Debit, rtl::Currency Credit)
{
    auto c = std::make_shared<TCompteBalancePlug>(Compte);
    c->SetLibelle(Libelle);
    // Amounts are stored only for exercises -1 to 4. With 5, the account still comes back with its
    // number and label, but Debit and Credit are not applied.
    if (Exercice >= -1 && Exercice <= 4) {
        c->Debit(Exercice) = Debit;
        c->Credit(Exercice) = Credit;
    }
    return c;
}

// LPlug is dereferenced at once, so the caller must pass a link that is not null. No question is
// asked: AvecDescription must already hold the choice.
void PublierLiaison(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, const QString &Classe)
{
    StructParamsPlug &p = ParamsPlug;
    if (p.LiaisonComptaDateDeb == -1 && p.LiaisonComptaDateFin == -1)
        Module.SupprimerLignesVides(*LPlug);
    Module.MaLiaisonPlug = LPlug->Copier(p.AvecDescription);
    const TListeBalancePlugRef &balance = Module.MaLiaisonPlug->TabBalance();
    if (balance)
        balance->Trier();
    p.MaliaisonPlug = Module.MaLiaisonPlug;
    // True only when at least one row remains once empty rows have been dropped.
    p.ImportBalancePlug = balance && balance->Count() > 0;
    EcrireLog(Classe + QStringLiteral("SelectionClient - LiaisonComptaCodeDossier avant = ") + p.LiaisonComptaCodeDossier);
    const QString code = Module.MaLiaisonPlug->Description().CodeDossier;
    // An empty code in the link must not erase the folder code already known.
    if (!code.isEmpty())
        p.LiaisonComptaCodeDossier = code;
    EcrireLog(Classe + QStringLiteral("SelectionClient - LiaisonComptaCodeDossier après = ") + p.LiaisonComptaCodeDossier);
    LPlug.reset();
}
