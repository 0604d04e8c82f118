/*
 * Checks that a single start-up call registers a factory for every connector and a version check
 * for the ACD library. The test builds a module for each connector value, compares its concrete
 * class with a table, then reads the installed check by swapping it out.
 */
#include "connectors/InstallationConnecteurs.h"

#include "connectors/DMConnexionPLugCOALA.h"
#include "connectors/DMConnexionPLugCegidOd.h"
#include "connectors/DMConnexionPLugPGI.h"
#include "connectors/DMConnexionPLugQuadraOd.h"
#include "connectors/DMConnexionPlugFULLL.h"
#include "connectors/DMConnexionPlugMyUnisoft.h"
#include "connectors/DMConnexionPlugPennylane.h"
#include "connectors/DMConnexionPlugQuadra.h"
#include "connectors/DMConnexionPlugdOdede.h"
#include "connectors/GeneralPlugs.h"

#include <gtest/gtest.h>
#include <memory>
#include <typeindex>
#include <typeinfo>

// One call gives every connector its own data module and the ACD library its check: a
// connector left out of the start-up would import nothing.
TEST(InstallationConnecteurs, EveryConnectorGetsItsOwnModule)
{
    InstallerConnecteurs();
    const struct {
        TModulePlug module;
        std::type_index type;
    } attendus[] = {
        {TModulePlug::Quadra, typeid(TDataModuleConnexionPlugQuadra)},
        {TModulePlug::PGI, typeid(TDataModuleConnexionPlugPGI)},
        {TModulePlug::COALA, typeid(TDataModuleConnexionPlugCOALA)},
        {TModulePlug::FULLL, typeid(TDataModuleConnexionPlugFULLL)},
        {TModulePlug::QuadraOd, typeid(TDataModuleConnexionPlugQuadraOd)},
        {TModulePlug::CegidOd, typeid(TDataModuleConnexionPlugCegidOd)},
        {TModulePlug::MyUnisoft, typeid(TDataModuleConnexionPlugMyUnisoft)},
        {TModulePlug::dOdede, typeid(TDataModuleConnexionPlugdOdede)},
        {TModulePlug::Pennylane, typeid(TDataModuleConnexionPlugPennylane)},
    };
    // Stops the build when the number of connectors changes without the table following, so a new
    // one cannot go untested.
    static_assert(std::size(attendus) == NombreModulesPlug);
    for (const auto &a : attendus) {
        // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
        const std::unique_ptr<TDataModuleConnexionPlug> module(FabriquerModulePlug(a.module));
        ASSERT_NE(module, nullptr) << int(a.module);
        // Dereferencing inside typeid yields the class of the object itself rather than that of
        // the base pointer, which would be the same for all rows.
        EXPECT_EQ(std::type_index(typeid(*module)), a.type) << int(a.module);
    }
    // The setter returns the check it replaces, so passing nullptr is a way to read it; the last
    // line puts it back.
    const TVerificationVersionACD verification = DefinirVerificationVersionDllACD(nullptr);
    EXPECT_TRUE(bool(verification));
    DefinirVerificationVersionDllACD(verification);
}
