/*
 * Builds the suite's catalogue on first use and answers look-ups by code over it. row turns one
 * line of literals into a full record, deriving links, flags and tag from the code and the
 * extension; construireListe then adds the two integers that depend on a row's position. The
 * finished table sits in a function-local static behind a const reference, so callers share one
 * copy and may keep references into it. The identity is also one shared object, but a writable
 * one, so it has to be filled in before other code reads it.
 */
#include "foundation/GlobalTypes.h"

namespace {

// The web pages of a product all live under the suite's site, one folder per kind.
QString lien(const char *kind, const QString &code)
{
    // Both placeholders are filled in a single pass, and the code goes in lower case: kind "aide"
    // with code "ZCPT" ends in "aide/zcpt". Renaming a code therefore moves its five pages too.
    return QStringLiteral("https://www.zel-suite.example/%1/%2").arg(QLatin1String(kind), code.toLower());
}

TInfosApplication row(const char16_t *code, const char16_t *nom, const char16_t *libelle, const char16_t *guid,
                      const char16_t *extension, std::uint32_t couleur)
{
    // The braces zero the plain members, which matters because Options[1], Drapeaux[2] and
    // Drapeaux[3] are not assigned afterwards.
    TInfosApplication a{};
    a.Code = QString::fromUtf16(code);
    a.NomInterne = QString::fromUtf16(nom);
    a.Libelle = QString::fromUtf16(libelle);
    a.GUIDProduit = QString::fromUtf16(guid);
    a.ExtensionDossier = QString::fromUtf16(extension);
    // The document extension alone decides the flags: a row with one gets 1 in Options[0] and in
    // the first two Drapeaux, a row without gets 0.
    const bool produit = !a.ExtensionDossier.isEmpty();
    a.Options[0] = produit ? 1 : 0;
    a.LienMAJ = lien("mises-a-jour", a.Code);
    a.LienAide = lien("aide", a.Code);
    a.LienSupport = lien("assistance", a.Code);
    a.LienProduit = lien("produits", a.Code);
    a.LienFormation = lien("formation", a.Code);
    a.Drapeaux[0] = a.Drapeaux[1] = produit ? 1 : 0;
    a.Couleurs[0] = couleur;
    a.Couleurs[1] = 0x00FFFFFF;
    // The tag is not a key: "ZCPT", "ZCAI", "ZCAC" and "ZCONN" all give "ZC".
    a.Etiquette = a.Code.left(2);
    return a;
}

// A row's position is its identity: the Indice constants (14, 20, 21) and the look-up results are
// positions in this list. Inserting or moving a row shifts them, and the integers below as well.
std::array<TInfosApplication, NombreApplications> construireListe()
{
    // One row too many fails to compile, but one too few is accepted: the array is padded with a
    // blank record, whose empty code would match a look-up of an empty string. Change
    // NombreApplications together with the rows.
    std::array<TInfosApplication, NombreApplications> liste = {
        row(u"ZCPT", u"ZELCompta", u"ZEL Comptabilité", u"{42FDE5EF-632E-445C-97E4-75426B80D0E2}", u"zcp", 0x00A05A1E), // 0
        row(u"ZREV", u"ZELRevision", u"ZEL Révision", u"{6128B403-3E66-4E36-A88D-A9CE236898DE}", u"zrv", 0x0032A0C8), // 1
        row(u"ZLIA", u"ZELLiasse", u"ZEL Liasse fiscale", u"{B113FAE7-A5CC-4805-8195-1E1DACB98D1D}", u"zlf", 0x00785AB4), // 2
        row(u"ZPAI", u"ZELPaie", u"ZEL Paie", u"{863D5F68-B723-471B-BD91-6A989B870630}", u"zpa", 0x003C8C3C), // 3
        row(u"ZIMM", u"ZELImmobilisations", u"ZEL Immobilisations", u"{EAA83C4F-46F1-4F76-A414-B5A7BA210917}", u"zim", 0x00B4783C), // 4
        row(u"ZTVA", u"ZELTVA", u"ZEL TVA", u"{D3B0076D-19AF-49D1-AD1A-B4E9CDBCAE58}", u"ztv", 0x00505AA0), // 5
        row(u"ZBIL", u"ZELBilan", u"ZEL Bilan", u"{802C65F0-3F41-491D-A4FF-2EA82DE0C938}", u"zbi", 0x00A0A03C), // 6
        row(u"ZPREV", u"ZELPrevisionnel", u"ZEL Prévisionnel", u"{79D5F8E1-E55D-486F-8CF4-10EB9C697274}", u"zpv", 0x003C78C8), // 7
        row(u"ZAUD", u"ZELAudit", u"ZEL Audit", u"{596E8665-2201-46D7-BFA1-8EA21BEC8221}", u"zau", 0x00286496), // 8
        row(u"ZJUR", u"ZELJuridique", u"ZEL Juridique", u"{21E8E8C3-6172-49BA-BE6A-9437560F0496}", u"zju", 0x00966428), // 9
        row(u"ZEVAL", u"ZELEvaluation", u"ZEL Évaluation", u"{800BF93C-F6FF-4D86-920E-2BB4C93DF780}", u"zev", 0x00647896), // 10
        row(u"ZTRE", u"ZELTresorerie", u"ZEL Trésorerie", u"{C92B4CBC-0CE9-4950-B83A-A01E45DEE7BD}", u"ztr", 0x00288CB4), // 11
        row(u"ZNDF", u"ZELNotesFrais", u"ZEL Notes de frais", u"{C9443E99-7639-4B84-A901-56D15A7AF3C5}", u"znf", 0x007896B4), // 12
        row(u"ZCAI", u"ZELCaisse", u"ZEL Caisse", u"{B233EF87-FBF7-49AC-AD96-9EE2B43EFEC9}", u"zca", 0x00A08C50), // 13
        row(u"LZEL", u"LanceurZEL", u"Lanceur ZEL", u"", u"", 0x00808080), // 14
        row(u"ZGED", u"ZELGED", u"ZEL GED", u"{A6CD0431-1336-479A-A736-A6A0C02D9B86}", u"zgd", 0x00506E8C), // 15
        row(u"ZLM", u"ZELLettresMission", u"ZEL Lettres de mission", u"{44B9600D-CD28-439C-BD9F-9E6EE670F541}", u"zlm", 0x008C5078), // 16
        row(u"ZTDB", u"ZELTableauxBord", u"ZEL Tableaux de bord", u"{435ED139-C09A-44C9-BFEB-594BA8705C9D}", u"ztb", 0x00B48C28), // 17
        row(u"ZSOC", u"ZELSocial", u"ZEL Social", u"{CC87E738-DD90-414A-9805-F7707D51A8E1}", u"zso", 0x003CA078), // 18
        row(u"ZAGRI", u"ZELAgricole", u"ZEL Agricole", u"{59E19DD0-F447-469D-AFD2-9E166A157A7D}", u"zag", 0x0028A050), // 19
        row(u"ZELS", u"ZELSuite", u"ZEL Suite", u"{192382BD-69C2-4B08-97AA-E8A6DC50C7F7}", u"", 0x00705010), // 20
        row(u"ZELU", u"ZELUpdater", u"ZEL Updater", u"{0EFF049E-27F4-486B-B133-1007688C0D6D}", u"", 0x00606060), // 21
        row(u"ZCAC", u"ZELCommissariat", u"ZEL Commissariat aux comptes", u"{A85BD676-A246-4EB9-B8B3-0B2D0B380B1F}", u"zcc", 0x00503CA0), // 22
        row(u"ZINV", u"ZELInventaire", u"ZEL Inventaire", u"{1F0A2580-A802-4148-BAC0-160D8C278E26}", u"zin", 0x0078A028), // 23
        row(u"ZDECL", u"ZELDeclarations", u"ZEL Déclarations", u"{D7F47D03-4499-4265-B23B-697E72E87212}", u"zdc", 0x00A05050), // 24
        row(u"ZCONN", u"ZELConnecteurs", u"ZEL Connecteurs", u"{23D1F568-5A5E-45FB-A954-F3FE7C371461}", u"zcn", 0x005A5A5A), // 25
        row(u"ZSIGN", u"ZELSignature", u"ZEL Signature", u"{AB729ADF-7235-4E1D-8A24-088BF09E70E8}", u"zsg", 0x003C3CB4), // 26
    };
    // Row 0 gets 1 and 100, row 26 gets 27 and 126.
    for (int i = 0; i < NombreApplications; ++i) {
        liste[i].Entiers[0] = i + 1;
        liste[i].Entiers[1] = 100 + i;
    }
    return liste;
}

} // namespace

const std::array<TInfosApplication, NombreApplications> &ListeApplications()
{
    // The language guarantees that a local static is built once even when several threads make the
    // first call; after that the table is only read.
    static const std::array<TInfosApplication, NombreApplications> liste = construireListe();
    return liste;
}
const std::array<QString, 14> &OrdreInstallation()
{
    // "CZEL" has no row, so RecupererIndiceApplication answers -1 for it. Code that walks this
    // order must test the index before using it on the catalogue.
    static const std::array<QString, 14> ordre = {
        QStringLiteral("ZELS"), QStringLiteral("CZEL"), QStringLiteral("ZCPT"), QStringLiteral("ZREV"),
        QStringLiteral("ZLIA"), QStringLiteral("ZPAI"), QStringLiteral("ZIMM"), QStringLiteral("ZTVA"),
        QStringLiteral("ZBIL"), QStringLiteral("ZAUD"), QStringLiteral("ZJUR"), QStringLiteral("ZTRE"),
        QStringLiteral("ZGED"), QStringLiteral("ZCAC"),
    };
    return ordre;
}

int RecupererIndiceApplication(const QString &code)
{
    // The comparison respects case: "zcpt" gives -1 here, while RecupererIndiceCodeApplication
    // finds row 0.
    const auto &liste = ListeApplications();
    for (int i = 0; i < NombreApplications; ++i)
        if (liste[i].Code == code)
            return i;
    return -1;
}

std::uint16_t RecupererIndiceCodeApplication(const QString &code)
{
    const auto &liste = ListeApplications();
    for (int i = 0; i < NombreApplications; ++i)
        if (liste[i].Code.compare(code, Qt::CaseInsensitive) == 0)
            return std::uint16_t(i);
    // The unsigned result cannot carry -1. Widened to int it stays 65535, so a "< 0" test would
    // let it through as an index; compare with 65535 itself.
    return 0xFFFF;
}

TIdentiteApplication &IdentiteApplication()
{
    // Its construction is thread-safe, but later writes through the reference have no lock.
    static TIdentiteApplication identite;
    return identite;
}
