/*
 * Checks the constant table of connector slots, which runs from -1 to 10, and the look-ups that go
 * from a code or a GUID to a slot and back. The first test compares each slot with a literal copy
 * of its values and feeds its code and GUID to the look-ups; the second gives them unknown or
 * out-of-range input. The third checks that slot access is checked at the bounds and that the
 * global settings record starts at zero. That record is shared by the whole process, so the test
 * that changes it puts the value back.
 */
#include "connectors/GlobalLiaisonPlugs.h"

#include "tests/support/qstring_printer.h"
#include "tests/web/debug_trace.h"

#include <gtest/gtest.h>

namespace {

// fromString gives a null GUID for malformed text. The table test skips the GUID look-ups for a
// null GUID, so a mistyped literal shows up as a mismatch with the table instead.
QUuid G(const char *text) { return QUuid::fromString(QLatin1String(text)); }

TEST(TabPlugsDefaut, EveryRowAsTheTableSays)
{
    struct Row {
        int slot;
        QString code, libelle;
        QUuid guid;
        int tri;
        QString connecteurLibelle;
        bool balance, fec;
        QString logo;
    } rows[] = {
        {-1, "", "Aucun", QUuid(), 0, "", false, false, ""},
        {0, "COALA", "Coala SAGE", G("{095861C0-3DCD-4E93-8D7E-8995AA9EF5BB}"), 7, "Sage Coala", true, false, "LogoSageCoala"},
        {1, "ACD", "ComptaExpert ACD", G("{0C4F2591-7D7C-4EAA-8D79-02B844467DA4}"), 6, "ACD ComptaExpert", true, false, "LogoACD"},
        {2, "AGIRIS", "IsaCompta AGIRIS", QUuid(), 0, "", false, false, ""},
        {3, "PGI", "Cegid PGI Expert", G("{FD6711E6-0495-4D60-B2D6-51E601BEAC58}"), 9, "Cegid PGI Expert", true, false, "LogoCegid"},
        {4, "QUADRA", "Quadratus Cegid", G("{8EBF7519-1705-4775-A98E-5844A0F501BA}"), 8, "Cegid Quadratus", true, false, "LogoCegid"},
        {5, "FULLL", "FULLL", G("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}"), 2, "Fulll", true, false, "LogoFulll"},
        {6, "QUADRAOD", "Quadra On Demand", G("{14916014-27CC-420A-8E71-78B3DC272124}"), 3, "Quadra On Demand", true, true, "LogoCegid"},
        {7, "CEGIDOD", "Cegid On Demand", G("{CC7F51C2-9D64-48E6-8AB0-CB7AF95D4633}"), 4, "Cegid On Demand", true, false, "LogoCegid"},
        {8, "MyUnisoft", "My Unisoft", G("{E6947984-EAEF-4CFE-8779-56D91C63AC86}"), 5, "MyUnisoft", true, false, "LogoMyUnisoft"},
        {9, "DOdede", "ACD DOdede", G("{B63E4FF1-B2B8-497F-9BCF-7F656BABA5EF}"), 0, "ACD Dodede", true, true, "LogoACD"},
        {10, "Pennylane", "Pennylane", G("{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}"), 1, "Pennylane", true, false, "LogoPennylane"},
    };
    // Slots -1 to 10 make twelve rows. The loop below visits the rows and not the table, so this
    // stops the test when a slot is added without its row.
    ASSERT_EQ(std::size(rows), std::size_t(ArrayPlug::Length));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.slot);
        const StructPlug &p = TabPlugsDefaut[r.slot];
        EXPECT_EQ(p.Code, r.code);
        EXPECT_EQ(p.Libelle, r.libelle);
        EXPECT_EQ(p.ConnecteurGuid, r.guid);
        EXPECT_EQ(p.ConnecteurIndiceTri, r.tri);
        EXPECT_EQ(p.ConnecteurLibelle, r.connecteurLibelle);
        EXPECT_EQ(p.ConnecteurImportBalance, r.balance);
        EXPECT_EQ(p.ConnecteurImportFec, r.fec);
        EXPECT_EQ(p.ConnecteurLogo, r.logo);
        EXPECT_EQ(p.Version, r.slot == 2 ? 2 : 0);
        EXPECT_FALSE(p.Actif || p.ConnecteurViaOrvane || p.ConnecteurActif);
        EXPECT_TRUE(p.DossiersExclus.isEmpty());
        // Each connector's code and GUID lead back to its slot.
        if (!r.code.isEmpty()) {
            EXPECT_EQ(IndicePlugDepuisCode(r.code.toLower()), r.slot);
        }
        // Slots -1 and 2 both have a null GUID, so no slot can be told from it; the next test
        // expects -1 for it.
        if (!r.guid.isNull()) {
            EXPECT_EQ(IndicePlugDepuisGuid(r.guid), r.slot);
            EXPECT_EQ(GuidDepuisIndicePlug(std::int16_t(r.slot)), r.guid);
        }
    }
}

TEST(TabPlugsDefaut, LookUpsAnswerNoneOutsideTheTable)
{
    struct Row {
        QString code;
        int slot;
    } codes[] = {{"quadra", 4}, {"AGIRIS", 2}, {"", -1}, {"SAGE", -1}, {"quadra ", -1}, {"mYuNiSoFt", 8}};
    // Case is ignored but blanks are not trimmed: "quadra" gives 4 and "quadra " gives -1. "SAGE"
    // is part of a label, not a code.
    for (const Row &r : codes) {
        EXPECT_EQ(IndicePlugDepuisCode(r.code), r.slot) << r.code.toStdString();
        EXPECT_EQ(RecupererIndicePlug(r.code), r.slot) << r.code.toStdString();
    }
    {
        ScopedDebugTrace trace(QStringLiteral("TracePlugs"));
        ASSERT_TRUE(ModeDebugActif());
        EXPECT_EQ(RecupererIndicePlug("FULLL"), 5);
        const QString log = ScopedDebugTrace::AllTraces();
        const qsizetype deb = log.indexOf("GlobalLiaisonPlugs.RecupererIndicePlug - Deb");
        EXPECT_GE(deb, 0) << log.toStdString();
        // A missing end mark gives -1, which cannot exceed deb, so this checks both that the mark
        // is there and that it follows the start.
        EXPECT_GT(log.indexOf("GlobalLiaisonPlugs.RecupererIndicePlug - Fin"), deb);
    }
    EXPECT_EQ(IndicePlugDepuisGuid(QUuid()), -1);
    EXPECT_EQ(IndicePlugDepuisGuid(G("{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}")), 10);
    EXPECT_EQ(IndicePlugDepuisGuid(G("{523A3B85-AEB1-4CDA-A1F9-C17EB837E538}")), -1);
    // One step past each end of the table, then the limits of the 16-bit parameter.
    for (int outside : {11, -2, 32767, -32768})
        EXPECT_TRUE(GuidDepuisIndicePlug(std::int16_t(outside)).isNull()) << outside;
}

TEST(ParamsPlug, SlotsAreIndexedFromMinusOneAndCheckedAtTheBounds)
{
    StructParamsPlug p;
    p.TabPlugs = TabPlugsDefaut;
    p.TabPlugs[-1].DossiersExclus = QStringLiteral("aucun");
    p.TabPlugs[10].DossiersExclus = QStringLiteral("dernier");
    // begin() is slot -1, so slot i sits at position i + 1 and slot 10 is the last of the twelve.
    EXPECT_EQ(p.TabPlugs.begin()->DossiersExclus, "aucun");
    EXPECT_EQ(std::prev(p.TabPlugs.end())->DossiersExclus, "dernier");
    EXPECT_EQ(p.TabPlugs[4].Code, "QUADRA");
    EXPECT_THROW(p.TabPlugs[11], rtl::ERangeError);
    EXPECT_THROW(p.TabPlugs[-2], rtl::ERangeError);

    // Zero at start, as the record the calling application fills.
    EXPECT_EQ(ParamsPlug.PlugActif, 0);
    EXPECT_FALSE(ParamsPlug.MaliaisonPlug);
    EXPECT_EQ(ParamsPlugActif, nullptr);
    ParamsPlug.PlugActif = 7;
    EXPECT_EQ(RecupererPlugActif(), 7);
    ParamsPlug.PlugActif = 0;
}

} // namespace
