#include "installer/DefGestionMAJ.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/RestJson.h"
#include "platform/rtl/Streams.h"

#include <QFileInfo>
#include <algorithm>

QString GUIDVersTexte(const QUuid &guid)
{
    return guid.isNull() ? QString() : guid.toString(QUuid::WithBraces).toUpper();
}

bool EstProduitCommun(const QUuid &guid) { return !guid.isNull() && guid == QUuid::fromString(GUIDCommun); }

TFichierMAJ::TFichierMAJ(std::int32_t AIDFchier, std::int32_t AIDVersion, const QString &ANom,
                         const QString &ADestination, const QString &AEmplacementActuel)
    : FIdFichier(AIDFchier), FIdVersion(AIDVersion), FNom(ANom), FDestination(ADestination),
      FEmplacementActuel(AEmplacementActuel.isEmpty() ? ANom : AEmplacementActuel)
{
}

bool TFichierMAJ::EstRepertoire() const { return !FNom.isEmpty() && FNom.endsWith(u'\\'); }

QString TFichierMAJ::EmplacementBackup(const QString &ADossierSource, const QString &ADossierBackup) const
{
    QString result = FFichierTemp;
    const qsizetype at = result.indexOf(ADossierSource, 0, Qt::CaseInsensitive);
    if (at >= 0 && !ADossierSource.isEmpty())
        result.replace(at, ADossierSource.size(), AjouterAntiSlash(ADossierSource) + ADossierBackup);
    return result;
}

TMiseAJour::~TMiseAJour()
{
    while (!FListeFichierMAJ.empty())
        FListeFichierMAJ.pop_back();
}

void TMiseAJour::Add(std::unique_ptr<TFichierMAJ> AFichier)
{
    FListeFichierMAJ.push_back(std::move(AFichier));
    FTailleTotale = 0;
}

TFichierMAJ *TMiseAJour::FichierMAJ(int Index) const
{
    if (Index < 0 || Index >= FichierCount())
        throw rtl::EListError(QStringLiteral("Indice de liste hors limite : ") + QString::number(Index));
    return FListeFichierMAJ[std::size_t(Index)].get();
}

bool ContientCaracteresControle(const QString &Texte)
{
    return std::any_of(Texte.begin(), Texte.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString EchapperCaracteresControle(const QString &Texte)
{
    QString resultat;
    resultat.reserve(Texte.size());
    for (const QChar c : Texte) {
        if (c.category() == QChar::Other_Control)
            resultat += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            resultat += c;
    }
    return resultat;
}

QString VerifierTaillesLivraison(const TMiseAJour &MiseAJour)
{
    std::int64_t total = 0;
    for (int i = 0; i < MiseAJour.FichierCount(); ++i) {
        const TFichierMAJ &f = *MiseAJour.FichierMAJ(i);
        const QString nom = EchapperCaracteresControle(f.Destination() + u'\\' + f.Nom());
        if (f.TailleFichier() < 0 || f.TailleFichier() > TailleLivraisonMax)
            return QStringLiteral("taille du fichier %1 refusée : %2").arg(nom).arg(f.TailleFichier());
        if (f.TailleMorceaux() < 0 || f.TailleMorceaux() > TailleLivraisonMax)
            return QStringLiteral("taille des morceaux du fichier %1 refusée : %2").arg(nom).arg(f.TailleMorceaux());
        // Both terms are at most TailleLivraisonMax: the sum cannot overflow.
        total += f.TailleFichier();
        if (total > TailleLivraisonMax)
            return QStringLiteral("taille totale de la livraison refusée (au fichier %1)").arg(nom);
    }
    return QString();
}

std::int64_t TMiseAJour::TailleTotale()
{
    if (FTailleTotale != 0)
        return FTailleTotale;
    std::int64_t total = 0;
    for (const auto &fichier : FListeFichierMAJ)
        total += fichier->TailleFichier();
    FTailleTotale = total;
    return total;
}

QString TMiseAJour::ToJson() const { return rtl::RestObjectToJsonString(this); }

std::unique_ptr<TMiseAJour> TMiseAJour::FromJson(const QString &Value)
{
    if (Value.trimmed().isEmpty())
        return nullptr;
    const std::optional<rtl::TJSONValue> json = rtl::TJSONValue::Parse(QStringView(Value));
    if (!json)
        rtl::RestJsonNotJson(Value);
    if (json->IsNull())
        return nullptr;
    return std::unique_ptr<TMiseAJour>(
        static_cast<TMiseAJour *>(rtl::RestJsonToObject(rtl::TypeInfoOf<TMiseAJour>(), *json).Release()));
}

void EnregistrerMiseAJour(const TMiseAJour &MiseAJour, const QString &NomFichier)
{
    rtl::SafeSaveFile(NomFichier, rtl::AnsiEncode(MiseAJour.ToJson()));
}

std::unique_ptr<TMiseAJour> ChargerMiseAJour(const QString &NomFichier)
{
    if (!QFileInfo(NomFichier).isFile())
        throw rtl::Exception(QStringLiteral("Immpossible de trouver le fichier : ") + NomFichier);
    return TMiseAJour::FromJson(rtl::DecodeText(rtl::ReadWholeFile(NomFichier)));
}
