/*
 * Small helpers for the two On Demand connectors, plus the step that builds the module's link.
 * AlimenterLiaisonOnDemand is called once per year, and the link made by the first call is
 * completed by the later ones.
 */
#include "connectors/OnDemandCommun.h"

#include "connectors/GeneralPlugs.h"
#include "platform/rtl/MainThread.h"

QString ClientIdOnDemand()
{
    return ReglageConnecteur("ZEL_ONDEMAND_CLIENT_ID", QStringLiteral("c41be07d93a2f58e6b0d7c29e1f4a836"));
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
    // Already on the main thread, the call runs directly, as a wait for that same thread could not
    // end.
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

void AlimenterLiaisonOnDemand(TDataModuleConnexionPlug &Module, std::int16_t Exercice, int NombreComptes,
                              const QStringList &Comptes)
{
    StructDescriptionPlug description;
    // Year -2 makes the link with its description and stops there; -1 and 0 go on to the balance;
    // 1 and above add accounts first, since the balance needs them.
    if (Exercice == -2)
        Module.AffecterDescription(description, false);
    if (!Module.MaLiaisonPlug)
        Module.MaLiaisonPlug = std::make_shared<TLiaisonPlug>(NombreComptes, description, ParamsPlug.TabExercices);
    else if (Exercice > 0)
        Module.MaLiaisonPlug->AjouterComptes(Comptes);
    if (Exercice >= -1)
        Module.AlimenterTabBalanceLiaison(Exercice);
}
