/*
 * Carries a full import from the choice of client to the published link. The steps communicate
 * through ParamsPlug and the module's MaLiaisonPlug: ChoisirClientImport settles the period dates,
 * LireSousSplash derives the monthly mode from them, and PublierImport uses them to decide whether
 * empty rows go. The choices must therefore precede the reading, and the reading the publication,
 * which consumes the LPlug it filled.
 */
#include "connectors/ImportConnecteurWeb.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "connectors/SelectionListeExclusion.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTraces.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/UiServices.h"

bool ChoisirClientImport(TDataModuleConnexionPlug &Module, bool Choix, ArrayDossierPlug &TabClients, QString &Code)
{
    StructParamsPlug &p = ParamsPlug;
    if (!Choix) {
        Code = p.CodeClient;
    } else {
        // A failed listing still leads to the dialog, over an empty list.
        rtl::TStringList liste;
        // The table is built only when the listing succeeded, so this returns false only for a
        // listing that could not be turned into a table.
        if (Module.RecupererListeClients(liste, false) && !Module.RecupererTabClients(liste, TabClients))
            return false;
        const QString precedent = p.CodeClient;
        Code.clear();
        if (!AfficherSelectionClient(1002, TabClients, Code))
            return false;
        // With "A1" as the former code, picking "A1" again keeps the dates, while picking "B2"
        // goes on to reset them. The pick goes back through Code; this function does not write it
        // to ParamsPlug.CodeClient.
        if (Code == precedent)
            return true;
    }
    // -1 marks a missing date. An import without the pick also comes through here, so it never
    // keeps a monthly period.
    p.LiaisonComptaDateDeb = -1;
    p.LiaisonComptaDateFin = -1;
    return true;
}

void ChoisirDonneesComptablesImport(bool Choix)
{
    if (!Choix)
        ParamsPlug.ImportBalancePlug = ApplicationAvecDonneesComptables();
    else if (EstApplication(IndiceZELSuite))
        ParamsPlug.ImportBalancePlug = false;
    else
        DemanderDonneesComptables();
}

bool LireSousSplash(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, bool AvecDonneesComptables)
{
    // The calling application may still hold the former result: it is not freed here.
    Module.MaLiaisonPlug.reset();
    // Two separate answers are needed: fini tells that no exception ended the reading, lu that
    // LireInfos itself reported success.
    bool lu = false;
    QString erreur;
    const bool fini = ExecuterAvecSplashControle(
        [&] {
            // Both bounds are required: 45000 and 45030 give a monthly reading, 45000 and -1 do
            // not.
            const bool mensuel = ParamsPlug.LiaisonComptaDateDeb != -1 && ParamsPlug.LiaisonComptaDateFin != -1;
            lu = Module.LireInfos(mensuel, AvecDonneesComptables, false);
        },
        erreur);
    const bool resultat = fini && lu;
    // A failed reading leaves the caller's LPlug as it was. A successful one may set it to null,
    // the case PublierImport reports to the user.
    if (resultat)
        LPlug = Module.MaLiaisonPlug ? Module.MaLiaisonPlug->Copier(true) : nullptr;
    return resultat;
}

bool PublierImport(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, bool Choix, bool Resultat,
                   const QString &Classe)
{
    StructParamsPlug &p = ParamsPlug;
    if (!Resultat)
        return false;
    if (!LPlug) {
        EcrireLog(Classe + QStringLiteral("SelectionClient - LPlug non assigné = ") + p.LiaisonComptaCodeDossier);
        AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
        return false;
    }
    // Done on LPlug before the copy below, so the published link, its row count and its sort
    // already exclude the empty rows.
    if (p.LiaisonComptaDateDeb == -1 && p.LiaisonComptaDateFin == -1)
        Module.SupprimerLignesVides(*LPlug);
    Module.MaLiaisonPlug.reset();
    // Settled before the copy, since Copier takes the answer as its argument.
    if (!Choix || EstApplication(IndiceZELSuite))
        p.AvecDescription = true;
    else
        p.AvecDescription = PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) == rtl::IDYES;
    Module.MaLiaisonPlug = LPlug->Copier(p.AvecDescription);
    const TListeBalancePlugRef &balance = Module.MaLiaisonPlug->TabBalance();
    if (balance)
        balance->Trier();
    // The module and ParamsPlug refer to the same link, so a later change made through one is seen
    // through the other.
    p.MaliaisonPlug = Module.MaLiaisonPlug;
    // Replaces the earlier accounting-data choice by the actual outcome: a missing balance or one
    // with no rows gives false.
    p.ImportBalancePlug = balance && balance->Count() > 0;
    EcrireLog(Classe + QStringLiteral("SelectionClient - Avant affectation ParamsPlug.LiaisonComptaCodeDossier=") +
              p.LiaisonComptaCodeDossier);
    const QString code = Module.MaLiaisonPlug->Description().CodeDossier;
    EcrireLog(Classe + QStringLiteral("SelectionClient - MaLiaisonPlug.Description.CodeDossier=") + code);
    // A link without a folder code keeps the code already in ParamsPlug instead of blanking it.
    if (!code.isEmpty())
        p.LiaisonComptaCodeDossier = code;
    EcrireLog(Classe + QStringLiteral("SelectionClient - Apres affectation ParamsPlug.LiaisonComptaCodeDossier=") +
              p.LiaisonComptaCodeDossier);
    // The caller's pointer is null after success; the link is then reached through the module or
    // ParamsPlug.
    LPlug.reset();
    return true;
}
