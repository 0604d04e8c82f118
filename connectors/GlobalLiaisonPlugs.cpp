/*
 * Builds the default connector slots once at start-up from a literal table, then answers code and
 * GUID look-ups from that constant copy. The look-ups do not consult ParamsPlug.TabPlugs, so an
 * index found here fits that array only as long as both keep the same slot order. The settings
 * record, the pointer to the record in use and the last error reply also live here as plain
 * globals.
 */
#include "connectors/GlobalLiaisonPlugs.h"

#include "foundation/GlobalTraces.h"

namespace {

// One literal row per slot. A null guid means that no connector can be found by GUID for the slot;
// it becomes an empty QUuid in the built table.
struct Ligne {
    int slot;
    const char *code, *libelle, *guid;
    int tri;
    const char *connecteurLibelle;
    bool balance, fec;
    const char *logo;
};

const Ligne kLignes[] = {
    {-1, "", "Aucun", nullptr, 0, "", false, false, ""},
    {0, "COALA", "Coala SAGE", "{095861C0-3DCD-4E93-8D7E-8995AA9EF5BB}", 7, "Sage Coala", true, false, "LogoSageCoala"},
    {1, "ACD", "ComptaExpert ACD", "{0C4F2591-7D7C-4EAA-8D79-02B844467DA4}", 6, "ACD ComptaExpert", true, false, "LogoACD"},
    {2, "AGIRIS", "IsaCompta AGIRIS", nullptr, 0, "", false, false, ""},
    {3, "PGI", "Cegid PGI Expert", "{FD6711E6-0495-4D60-B2D6-51E601BEAC58}", 9, "Cegid PGI Expert", true, false, "LogoCegid"},
    {4, "QUADRA", "Quadratus Cegid", "{8EBF7519-1705-4775-A98E-5844A0F501BA}", 8, "Cegid Quadratus", true, false, "LogoCegid"},
    {5, "FULLL", "FULLL", "{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}", 2, "Fulll", true, false, "LogoFulll"},
    {6, "QUADRAOD", "Quadra On Demand", "{14916014-27CC-420A-8E71-78B3DC272124}", 3, "Quadra On Demand", true, true, "LogoCegid"},
    {7, "CEGIDOD", "Cegid On Demand", "{CC7F51C2-9D64-48E6-8AB0-CB7AF95D4633}", 4, "Cegid On Demand", true, false, "LogoCegid"},
    {8, "MyUnisoft", "My Unisoft", "{E6947984-EAEF-4CFE-8779-56D91C63AC86}", 5, "MyUnisoft", true, false, "LogoMyUnisoft"},
    {9, "DOdede", "ACD DOdede", "{B63E4FF1-B2B8-497F-9BCF-7F656BABA5EF}", 0, "ACD Dodede", true, true, "LogoACD"},
    {10, "Pennylane", "Pennylane", "{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}", 1, "Pennylane", true, false, "LogoPennylane"},
};

ArrayPlug ConstruireTabPlugsDefaut()
{
    ArrayPlug table;
    for (const Ligne &l : kLignes) {
        // The row's own slot number picks the destination, so the order of the rows has no effect.
        // Fields not set below, such as Actif and DossiersExclus, keep their defaults.
        StructPlug &plug = table[l.slot];
        plug.Code = QString::fromLatin1(l.code);
        plug.Libelle = QString::fromLatin1(l.libelle);
        plug.Version = l.slot == 2 ? 2 : 0;
        plug.ConnecteurGuid = l.guid ? QUuid::fromString(QLatin1String(l.guid)) : QUuid();
        plug.ConnecteurIndiceTri = l.tri;
        plug.ConnecteurLibelle = QString::fromLatin1(l.connecteurLibelle);
        plug.ConnecteurImportBalance = l.balance;
        plug.ConnecteurImportFec = l.fec;
        plug.ConnecteurLogo = QString::fromLatin1(l.logo);
    }
    return table;
}

} // namespace

StructParamsPlug ParamsPlug;
StructParamsPlug *ParamsPlugActif = nullptr;
const ArrayPlug TabPlugsDefaut = ConstruireTabPlugsDefaut();
StructErreur ErreurPlug;
QString GroupeDossier;
StructParamConnexion ParamConnexion;

std::int16_t IndicePlugDepuisCode(const QString &Code)
{
    // Slot -1 holds the empty code, so an empty Code matches on the first pass, while an unknown
    // one falls through to the same -1.
    for (int i = PremierPlug; i <= DernierPlug; ++i)
        if (TabPlugsDefaut[i].Code.compare(Code, Qt::CaseInsensitive) == 0)
            return std::int16_t(i);
    return -1;
}

std::int16_t RecupererIndicePlug(const QString &Code)
{
    EcrireLog(QStringLiteral("GlobalLiaisonPlugs.RecupererIndicePlug - Deb"));
    const std::int16_t indice = IndicePlugDepuisCode(Code);
    EcrireLog(QStringLiteral("GlobalLiaisonPlugs.RecupererIndicePlug - Fin"));
    return indice;
}

std::int16_t IndicePlugDepuisGuid(const QUuid &Guid)
{
    // Slots -1 and 2 both have an empty GUID; scanning upwards lets -1 win, so slot 2 is not
    // reachable by GUID.
    for (int i = PremierPlug; i <= DernierPlug; ++i)
        if (TabPlugsDefaut[i].ConnecteurGuid == Guid)
            return std::int16_t(i);
    return -1;
}

QUuid GuidDepuisIndicePlug(std::int16_t Indice)
{
    // The range check comes before the indexing: 11 gives an empty GUID, as does the valid slot 2.
    return ArrayPlug::InRange(Indice) ? TabPlugsDefaut[Indice].ConnecteurGuid : QUuid();
}

std::int16_t RecupererPlugActif() { return ParamsPlug.PlugActif; }
