#include "connectors/OnDemandCommun.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalSplash.h"
#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/UiServices.h"

QString ReglageOnDemand(const char *Nom, const QString &Defaut)
{
    const QString valeur = qEnvironmentVariable(Nom);
    return valeur.isEmpty() ? Defaut : valeur;
}

QString ClientIdOnDemand()
{
    return ReglageOnDemand("ZEL_ONDEMAND_CLIENT_ID", QStringLiteral("c41be07d93a2f58e6b0d7c29e1f4a836"));
}

QString AdresseSansBarre(QString Adresse)
{
    while (Adresse.endsWith(u'/'))
        Adresse.chop(1);
    return Adresse;
}

QString CorpsReponse(const TWebResponse &Reponse)
{
    QString texte = Reponse.Body.Text();
    while (texte.endsWith(u'\n') || texte.endsWith(u'\r'))
        texte.chop(1);
    return texte;
}

void SurFilPrincipal(const std::function<void()> &Appel)
{
    if (rtl::IsMainThread())
        Appel();
    else
        rtl::RunOnMainThreadAndWait(Appel);
}

bool DateISOLue(const QString &Texte, rtl::TDateTime &Date)
{
    try {
        Date = DateISOVersDateTime(Texte);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool LireInfosSousSplash(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug,
                         bool AvecDonneesComptables, bool ImportFEC)
{
    const StructParamsPlug &p = ParamsPlug;
    // The former link may be the published ParamsPlug.MaliaisonPlug: only this reference goes.
    Module.MaLiaisonPlug.reset();
    bool retour = false;
    ExecuterAvecSplash(
        [&] {
            const bool mensuel = p.LiaisonComptaDateDeb != -1.0 && p.LiaisonComptaDateFin != -1.0;
            retour = Module.LireInfos(mensuel, AvecDonneesComptables, ImportFEC);
        },
        2);
    if (!retour)
        return false;
    LPlug = CopierLiaison(Module.MaLiaisonPlug.get(), true);
    return true;
}

bool PublierImportOnDemand(TDataModuleConnexionPlug &Module, std::shared_ptr<TLiaisonPlug> &LPlug, bool Premier,
                           bool Resultat, const QString &Classe, bool AvecDossierPermanent)
{
    StructParamsPlug &p = ParamsPlug;
    if (!Resultat)
        return false;
    if (!LPlug) {
        EcrireLog(Classe + QStringLiteral("SelectionClient - LPlug non assigné = ") + p.LiaisonComptaCodeDossier);
        AfficherInformation(QStringLiteral("Le dossier existe mais aucune donnée n'a pu être récupérée."));
        return false;
    }
    if (p.LiaisonComptaDateDeb == -1.0 && p.LiaisonComptaDateFin == -1.0)
        Module.SupprimerLignesVides(*LPlug);
    Module.MaLiaisonPlug.reset();
    p.AvecDescription = Premier || EstApplication(IndiceZELSuite) ||
                        PoserQuestion(QStringLiteral("Voulez-vous récupérer la description ?"), false, true) == rtl::IDYES;
    Module.MaLiaisonPlug = LPlug->Copier(p.AvecDescription);
    const TListeBalancePlugRef &balance = Module.MaLiaisonPlug->TabBalance();
    if (balance)
        balance->Trier();
    p.MaliaisonPlug = Module.MaLiaisonPlug;
    p.ImportBalancePlug = balance && balance->Count() > 0;
    const QString code = Module.MaLiaisonPlug->Description().CodeDossier;
    if (!code.isEmpty()) {
        EcrireLog(Classe + QStringLiteral("SelectionClient - LiaisonComptaCodeDossier avant = ") + p.LiaisonComptaCodeDossier +
                  QStringLiteral(" - DossierPermanent = ") + p.DossierPermanentLiaisonCompta.CodeDossier);
        p.LiaisonComptaCodeDossier = code;
        if (AvecDossierPermanent)
            p.DossierPermanentLiaisonCompta.CodeDossier = code;
        EcrireLog(Classe + QStringLiteral("SelectionClient - LiaisonComptaCodeDossier après = ") + p.LiaisonComptaCodeDossier +
                  QStringLiteral(" - DossierPermanent = ") + p.DossierPermanentLiaisonCompta.CodeDossier);
    }
    LPlug.reset();
    return true;
}

void AlimenterLiaisonOnDemand(TDataModuleConnexionPlug &Module, std::int16_t Exercice, int NombreComptes,
                              const QStringList &Comptes)
{
    StructDescriptionPlug description;
    if (Exercice == -2)
        Module.AffecterDescription(description, false);
    if (!Module.MaLiaisonPlug)
        Module.MaLiaisonPlug = std::make_shared<TLiaisonPlug>(NombreComptes, description, ParamsPlug.TabExercices);
    else if (Exercice > 0)
        Module.MaLiaisonPlug->AjouterComptes(Comptes);
    if (Exercice >= -1)
        Module.AlimenterTabBalanceLiaison(Exercice);
}
