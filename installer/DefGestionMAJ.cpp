/*
 * Converts deliveries to and from JSON text, copies them, and checks the texts and sizes they
 * declare. A stored delivery goes from file bytes to decoded text to FromJson, which builds the
 * object and then refuses control characters; saving takes the opposite path through ToJson. Copie
 * ends with the same refusal, so both ways of obtaining a delivery apply one rule. Sizes are a
 * separate matter: neither FromJson nor Copie calls VerifierTaillesLivraison, so a caller that
 * relies on the size limits has to call it.
 */
#include "installer/DefGestionMAJ.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/RestJson.h"
#include "platform/rtl/Streams.h"

#include <QFileInfo>
#include <algorithm>

#include <algorithm>
#include <utility>

QString GUIDVersTexte(const QUuid &guid)
{
    return guid.isNull() ? QString() : guid.toString(QUuid::WithBraces).toUpper();
}

// Compares GUID values, not texts, so letter case plays no part; the null GUID is never the common
// product.
bool EstProduitCommun(const QUuid &guid) { return !guid.isNull() && guid == QUuid::fromString(GUIDCommun); }

// An empty AEmplacementActuel falls back to the name. Only this constructor does so:
// SetEmplacementActuel stores an empty text as it is.
TFichierMAJ::TFichierMAJ(std::int32_t AIDFchier, std::int32_t AIDVersion, const QString &ANom,
                         const QString &ADestination, const QString &AEmplacementActuel)
    : FIdFichier(AIDFchier), FIdVersion(AIDVersion), FNom(ANom), FDestination(ADestination),
      FEmplacementActuel(AEmplacementActuel.isEmpty() ? ANom : AEmplacementActuel)
{
}

bool TFichierMAJ::EstRepertoire() const { return !FNom.isEmpty() && FNom.endsWith(u'\\'); }

// With FichierTemp "C:\App\a.dll", source "C:\App" and backup "Sauve", the result is
// "C:\App\Sauve\a.dll": the separator already following the source in the path ends the backup
// folder's name. When the source is empty or not found, FichierTemp comes back unchanged.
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
    // Frees the files from last to first, an order the vector's own destructor does not promise.
    while (!FListeFichierMAJ.empty())
        FListeFichierMAJ.pop_back();
}

void TMiseAJour::Add(std::unique_ptr<TFichierMAJ> AFichier)
{
    FListeFichierMAJ.push_back(std::move(AFichier));
    // 0 marks the total as not computed, so TailleTotale sums again with the new file.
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
    // This category covers U+0000 to U+001F and U+007F to U+009F, so a tab counts as well as a
    // line break.
    return std::any_of(Texte.begin(), Texte.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString EchapperCaracteresControle(const QString &Texte)
{
    QString resultat;
    resultat.reserve(Texte.size());
    for (const QChar c : Texte) {
        // A line feed becomes "\x0A"; toUpper applies to the digits alone, so the "x" stays
        // lower-case. A backslash already in the text is not escaped, so the result cannot be
        // reliably turned back.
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
        // Escaped because the name goes into the returned reason, which must stay on one line.
        const QString nom = EchapperCaracteresControle(f.Destination() + u'\\' + f.Nom());
        if (f.TailleFichier() < 0 || f.TailleFichier() > TailleLivraisonMax)
            return QStringLiteral("taille du fichier %1 refusée : %2").arg(nom).arg(f.TailleFichier());
        if (f.TailleMorceaux() < 0 || f.TailleMorceaux() > TailleLivraisonMax)
            return QStringLiteral("taille des morceaux du fichier %1 refusée : %2").arg(nom).arg(f.TailleMorceaux());
        // Both terms are at most TailleLivraisonMax: the sum cannot overflow.
        total += f.TailleFichier();
        // Tested after each file, not once at the end: the total is at most 2^50 before an
        // addition and 2^51 after it, however many files there are. A total of exactly 2^50 is
        // accepted.
        if (total > TailleLivraisonMax)
            return QStringLiteral("taille totale de la livraison refusée (au fichier %1)").arg(nom);
    }
    return QString();
}

std::int64_t TMiseAJour::TailleTotale()
{
    // The cached value may also come from JSON or from Copie, as the field is carried by both.
    // SetTailleFichier on a file already added does not reset it, so sizes have to be set before
    // the first call.
    if (FTailleTotale != 0)
        return FTailleTotale;
    std::int64_t total = 0;
    for (const auto &fichier : FListeFichierMAJ)
        total += fichier->TailleFichier();
    FTailleTotale = total;
    return total;
}

QString TMiseAJour::ToJson() const { return rtl::RestObjectToJsonString(this); }

namespace {

void RefuserTexteLivraison(const TMiseAJour &MiseAJour)
{
    // The message gives the JSON key, not the refused text, so the control character does not
    // reach whoever displays it.
    if (const QString champ = TexteLivraisonRefuse(MiseAJour); !champ.isEmpty())
        throw rtl::EConvertError(
            QStringLiteral("Livraison refusée : le champ \"%1\" contient un caractère de contrôle.").arg(champ));
}

// A date as its JSON text gives it back.
rtl::TDateTime DateCommeJson(rtl::TDateTime Date) { return rtl::ISO8601ToDate(rtl::DateToISO8601(Date, true), true); }

} // namespace

std::unique_ptr<TMiseAJour> TMiseAJour::FromJson(const QString &Value)
{
    if (Value.trimmed().isEmpty())
        return nullptr;
    const std::optional<rtl::TJSONValue> json = rtl::TJSONValue::Parse(QStringView(Value));
    if (!json)
        rtl::RestJsonNotJson(Value);
    if (json->IsNull())
        return nullptr;
    // Owned before the check below, so a refused delivery is freed when the exception leaves. The
    // cast relies on the type information passed being that of TMiseAJour.
    std::unique_ptr<TMiseAJour> maj(
        static_cast<TMiseAJour *>(rtl::RestJsonToObject(rtl::TypeInfoOf<TMiseAJour>(), *json).Release()));
    RefuserTexteLivraison(*maj);
    return maj;
}


// Fields are copied by hand: one added to the class and its ZEL_CLASS list must be added here too,
// or copies lose it while the JSON form keeps it.
std::unique_ptr<TMiseAJour> TMiseAJour::Copie() const
{
    auto copie = std::make_unique<TMiseAJour>();
    copie->FListeFichierMAJ.reserve(FListeFichierMAJ.size());
    for (const auto &fichier : FListeFichierMAJ) {
        // A null entry keeps its place, so indexes match those of the source.
        if (!fichier) {
            copie->FListeFichierMAJ.push_back(nullptr);
            continue;
        }
        auto f = std::make_unique<TFichierMAJ>(*fichier);
        f->SetDatePublication(DateCommeJson(fichier->DatePublication()));
        copie->FListeFichierMAJ.push_back(std::move(f));
    }
    copie->FCodeAppli = FCodeAppli;
    copie->FNumLivraison = FNumLivraison;
    copie->FFichierIni = FFichierIni;
    copie->FNomAppli = FNomAppli;
    copie->FFichierIniCommun = FFichierIniCommun;
    copie->FNumLivraisonCommun = FNumLivraisonCommun;
    copie->FNumLivraisonOFFLine = FNumLivraisonOFFLine;
    copie->FModeInstall = FModeInstall;
    copie->FFichierDat = FFichierDat;
    copie->FTypeTraitement = FTypeTraitement;
    copie->FFichierRedir = FFichierRedir;
    copie->FCheminExe = FCheminExe;
    copie->FTailleTotale = FTailleTotale;
    copie->FDateVersion = DateCommeJson(FDateVersion);
    copie->FNumVersion = FNumVersion;
    copie->FNumVersionCommun = FNumVersionCommun;
    RefuserTexteLivraison(*copie);
    return copie;
}

QString TexteLivraisonRefuse(const TMiseAJour &MiseAJour)
{
    // Pointers to the delivery's own strings, so nothing is copied. The keys follow the field
    // names, not the accessors: NomVersion reads FNumVersion, hence "numVersion". The order
    // decides which key is reported when several texts are at fault.
    const std::pair<const char *, const QString *> textes[] = {
        {"codeAppli", &MiseAJour.CodeAppCourt()},       {"nomAppli", &MiseAJour.NomAppli()},
        {"numVersion", &MiseAJour.NomVersion()},         {"numVersionCommun", &MiseAJour.NomVersionCommun()},
        {"fichierIni", &MiseAJour.FichierIni()},         {"fichierIniCommun", &MiseAJour.FichierIniCommun()},
        {"fichierDat", &MiseAJour.FichierDat()},         {"fichierRedir", &MiseAJour.FichierRedir()},
        {"cheminExe", &MiseAJour.CheminExe()},
    };
    for (const auto &[cle, texte] : textes)
        if (ContientCaracteresControle(*texte))
            return QString::fromLatin1(cle);
    return QString();
}

void EnregistrerMiseAJour(const TMiseAJour &MiseAJour, const QString &NomFichier)
{
    rtl::SafeSaveFile(NomFichier, rtl::AnsiEncode(MiseAJour.ToJson()));
}

std::unique_ptr<TMiseAJour> ChargerMiseAJour(const QString &NomFichier)
{
    // A folder at that path fails this test too and raises the same error.
    if (!QFileInfo(NomFichier).isFile())
        throw rtl::Exception(QStringLiteral("Immpossible de trouver le fichier : ") + NomFichier);
    return TMiseAJour::FromJson(rtl::DecodeText(rtl::ReadWholeFile(NomFichier)));
}
