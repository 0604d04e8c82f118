/*
 * Checks what the SOAP declaration units put in the shared registry: interfaces, operations,
 * parameters, types, properties and their XML names. A global test environment makes the start-up
 * call first, and the tests then look entries up by interface name, or by namespace and type name.
 * Expected names sit in plain tables, and small helpers flatten registry records to short strings,
 * so that one list comparison covers names, types and order at once. The last two tests go
 * further: one compares this registry with the output of a separate program, the other fills a
 * private registry to exercise replacement, inheritance and unknown names.
 */
#include "web/DeclarationsSoap.h"
#include "web/EDocAccount.h"
#include "web/EDocAuthentication.h"
#include "web/EDocSignBook.h"
#include "web/GlobalPlugDiane.h"

#include "tests/support/qstring_printer.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <set>

namespace {

// This program starts as the library's users do: the start-up call registers everything.
class DemarrageBibliotheque : public ::testing::Environment {
public:
    // GoogleTest calls this inside RUN_ALL_TESTS, before the first test, so the registry is filled
    // by the time a test reads it. Code that runs during static initialisation is too early to
    // count on these entries.
    void SetUp() override { EnregistrerDeclarationsSoap(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may delete it. The
// variable exists for its initialiser, which adds the environment before main runs; nothing reads
// it afterwards, hence the attribute.
[[maybe_unused]] ::testing::Environment *const gDemarrage =
    ::testing::AddGlobalTestEnvironment(new DemarrageBibliotheque);

// Order matters here: the list is compared whole with the registered operations, so an operation
// added, dropped or moved in the declarations has to change at the same place in this table. It
// holds 94 names; 77 of these operations return a result, which leaves 17 without one.
const char *const OperationsPlugDiane[] = {
    "FindBySirenNumber",
    "GetAvailableAccountTypePreferences",
    "SetAccountTypePreference",
    "CreateQuery",
    "CreateQueryExt",
    "CreateQuery2",
    "CreateQuery2Ext",
    "CreateAdvancedQueryExt",
    "CreateAdvancedQuery",
    "GetData",
    "GetLabels",
    "GetLabelsFromModel",
    "GetAvailableModels",
    "GetYearlyDependantDataModelId",
    "GetAvailableFields",
    "GetAllAvailableFields",
    "CreateQueryFromListFormat",
    "GetListData",
    "GetStandardPeerGroup",
    "GetOwnPeerGroup",
    "GetRecordsPeerGroup",
    "GetPeerGroupFromParameters",
    "GetPeerValue",
    "GetPeerValues",
    "GetPeerPosition",
    "GetPeerPositions",
    "GetReportSectionIds",
    "GetReportLayoutNames",
    "GetReportSectionWithColumnLayout",
    "GetReportSection",
    "GetReportLayoutHeader",
    "FindByName",
    "FindByBVDId",
    "FindByRecordId",
    "FindWithRecordSet",
    "GetAvailableSearches",
    "GetAvailableSearchStepParameters",
    "ClearSelection",
    "Find",
    "FindOr",
    "FindAnd",
    "FindNot",
    "FindFormula",
    "GetStrategyDescription",
    "LoadStrategyFromXml",
    "SaveStrategyToXml",
    "FindWithStrategy",
    "AddRecordInRecordSet",
    "AddBvDIdInRecordSet",
    "AddRecordInAlertSet",
    "AddRecordInAlertSetForRecipient",
    "RemoveRecordFromRecordSet",
    "RemoveRecordFromAlertSet",
    "GetExchangeRates",
    "GetExchangeRateTable",
    "GetAllExchangeRates",
    "GetExchangeRate",
    "GetListFormatNames",
    "GetComparables",
    "RemoveBvDIDFromRecordSet",
    "RemoveRecordSet",
    "Match",
    "MatchWithCustomRules",
    "GetCorporateGroup",
    "GetBOByThresholdAtEachLevel",
    "GetSavedSearches",
    "UploadCustomFieldValues",
    "DeleteAllCustomFieldData",
    "GetRemainingBvDCredits",
    "GetDefaultRecordUniqueId",
    "UED_CreateNewCompany",
    "UED_CreateNewCompanyWithDefaultModel",
    "UED_DeleteAddedCompany",
    "UED_DeleteUserEditedData",
    "UED_GetActivitiesCodes",
    "UED_GetActivitiesTypes",
    "UED_GetDefaultNewCompanyModel",
    "UED_GetModelForRecord",
    "UED_GetNewCompanyPossibleModels",
    "UED_GetUserEditableFieldsForDefaultModel",
    "UED_GetUserEditableFieldsForModel",
    "UED_GetUserEditableFieldsForRecord",
    "UED_MergeAddedCompanyWithExistingCompany",
    "UED_SetMainActivityCode",
    "UED_UpdateCompany",
    "UpdateMyDataTable",
    "DeleteMyDataAllValues",
    "DeleteMyDataRecordsValues",
    "DeleteMyDataTableValues",
    "Open",
    "OpenToken",
    "OpenProject",
    "Close",
    "SetLanguage",
};
// These are XML names, not C++ class names: "ChoiceValue" stands here although its type is
// declared as ChoiceValue2. The order is free, because each name is looked up on its own, but the
// 51 entries must be distinct, since a later check counts them through a set.
const char *const ClassesPlugDiane[] = {
    "BOThresholdGraph",
    "CorporateGroupOptions",
    "FieldDefinition",
    "CorporateGroupTreeNode",
    "ExchangeRateRequest",
    "SelectionParameter",
    "MatchResult",
    "ComparablesParameters",
    "MatchCriteria",
    "SelectionResult",
    "AccountTypePreference",
    "BOThresholdDefinition",
    "BOThresholdEdge",
    "BOThresholdNode",
    "ExchangeRatesEntry",
    "PeerGroupAdditionalParameters",
    "AdvancedRequestOptions",
    "PeerGroupSelection",
    "UEDUpdateError",
    "UploadValue",
    "UploadStringValue",
    "UploadDataRow",
    "UEDUpdateResult",
    "UploadNumericValue",
    "UploadDoubleValue",
    "UploadMoneyValue",
    "UploadNAValue",
    "UploadResult",
    "UploadDateTimeValue",
    "UEDModel",
    "ChoiceValue",
    "CF_BaseValue",
    "CF_IntegerValue",
    "CF_DoubleValue",
    "CF_DateValue",
    "SavedSearch",
    "CF_RepeatableValues",
    "CF_ResetValue",
    "CF_StringValue",
    "UEDValue",
    "UEDYearlyValue",
    "UEDDateValue",
    "UEDStringValue",
    "UEDDoubleValue",
    "UEDNumberValue",
    "UEDChoiceValue",
    "UEDCurrencyValue",
    "UEDNAValue",
    "UEDRepeatingValue",
    "UEDFieldDescription",
    "UEDFieldWithChoicesDescription",
};
// The 23 array types are registered in their own right, beside their element types. An element may
// be a simple type (ArrayOfInt), an enumeration (ArrayOfPeerRankType) or a class
// (ArrayOfUEDValue).
const char *const TableauxPlugDiane[] = {
    "ArrayOfExchangeRateRequest",
    "ArrayOfMatchResult",
    "ArrayOfExchangeRatesEntry",
    "ArrayOfBOThresholdEdge",
    "ArrayOfSavedSearch",
    "ArrayOfCorporateGroupTreeNode",
    "ArrayOfBOThresholdNode",
    "ArrayOfSelectionParameter",
    "ArrayOfAdvancedRequestOptions",
    "ArrayOfInt",
    "ArrayOfString",
    "ArrayOfAccountTypePreference",
    "ArrayOfPeerRankType",
    "ArrayOfPeerGroupValueType",
    "ArrayOfFieldDefinition",
    "ArrayOfUploadDataRow",
    "ArrayOfUploadValue",
    "ArrayOfUEDUpdateError",
    "ArrayOfChoiceValue",
    "ArrayOfCF_BaseValue",
    "ArrayOfUEDModel",
    "ArrayOfUEDFieldDescription",
    "ArrayOfUEDValue",
};
// The 19 enumerations. ExclusionFilterFlags and DataRequestParametersFlags are left out on
// purpose: they are registered as text, and the type test adds them separately under that kind.
const char *const EnumsPlugDiane[] = {
    "CandidateState",   "BOType",       "Gender",           "IndividualsTopPathOption",
    "EDimensionType",   "GeoLocation",  "PeerRankType",     "PeerGroupValueType",
    "EValueType",       "ERequestType", "PeerGroupType",    "ListFormatType",
    "StrategyType",     "GroupSize",    "SavedSearchType",  "BOTypeOption",
    "ResultFormatting", "UEDFieldType", "UEDDimensionType",
};

// Serves the lists written in place between braces. The names are plain ASCII, so the Latin-1
// conversion leaves them unchanged.
QStringList Liste(std::initializer_list<const char *> noms)
{
    QStringList out;
    for (const char *n : noms)
        out << QString::fromLatin1(n);
    return out;
}
// Serves the named tables above. N is deduced from the array itself, so a table can grow without a
// separate count to maintain; a bare pointer would not match, its length being lost.
template <size_t N> QStringList Liste(const char *const (&noms)[N])
{
    QStringList out;
    for (const char *n : noms)
        out << QString::fromLatin1(n);
    return out;
}

// Keeps the order of info.Operations, so that comparing the result with a table checks the order
// as well as the names.
QStringList NomsOperations(const TInterfaceSoap &info)
{
    QStringList out;
    for (const TOperationSoap &op : info.Operations)
        out << op.Nom;
    return out;
}

// Writes each property as name:type, then "?" if it is optional or "~" if it is nillable, then its
// XML name and its item element name where they are set. An optional string Type_ whose XML name
// is Type gives "Type_:string? as Type"; a property that is neither optional nor nillable gets no
// mark.
QStringList Decrire(const QList<TProprieteSoap> &proprietes)
{
    QStringList out;
    for (const TProprieteSoap &p : proprietes) {
        QString ligne = p.Nom + u':' + p.Type;
        if (p.Option == TOptionPropriete::Optionnelle)
            ligne += QStringLiteral("?");
        if (p.Option == TOptionPropriete::Nillable)
            ligne += QStringLiteral("~");
        if (!p.NomExterne.isEmpty())
            ligne += QStringLiteral(" as ") + p.NomExterne;
        if (!p.NomItem.isEmpty())
            ligne += QStringLiteral(" items ") + p.NomItem;
        out << ligne;
    }
    return out;
}

// Uses the notation of the property version without the "?" and "~" marks, so a parameter reads
// "name_:string as name" or "years:ArrayOfInt items int".
QStringList Decrire(const QList<TParametreSoap> &parametres)
{
    QStringList out;
    for (const TParametreSoap &p : parametres)
        out << p.Nom + u':' + p.Type + (p.NomExterne.isEmpty() ? QString() : QStringLiteral(" as ") + p.NomExterne) +
                   (p.NomItem.isEmpty() ? QString() : QStringLiteral(" items ") + p.NomItem);
    return out;
}

} // namespace

// Compares the interface as a whole: its namespace, encoding and style, the full operation list,
// then the return convention of each operation.
TEST(DeclarationsPlugDiane, InterfaceRegisteredAtStartUp)
{
    const auto info = RegistreSoap().Interface(QStringLiteral("RemoteAccessSoap"));
    // This has to stop the test, because the lines below dereference the optional.
    ASSERT_TRUE(info.has_value());
    const QString espace = EspaceNomsPlugDiane();
    // Only the end of the namespace is fixed here; the rest is taken from EspaceNomsPlugDiane, so
    // a different base does not break the test. The trailing slash matters, because the action
    // below is the namespace followed directly by the operation name.
    EXPECT_TRUE(espace.endsWith(QStringLiteral("/webservices/")));
    EXPECT_EQ(info->Espace, espace);
    EXPECT_EQ(info->Encodage, "utf-8");
    EXPECT_EQ(info->Style, TStyleInvocation::Document);
    EXPECT_EQ(info->ActionOperation(QStringLiteral("FindBySirenNumber")), espace + "FindBySirenNumber");
    EXPECT_EQ(NomsOperations(*info), Liste(OperationsPlugDiane));

    int avecResultat = 0;
    // The five operations whose result element must be present in the answer. Every other
    // operation that has a result is expected to mark it optional, so a new mandatory result has
    // to be added to this list.
    const QStringList obligatoires = Liste({"RemoveRecordSet", "GetRemainingBvDCredits", "DeleteMyDataAllValues",
                                            "DeleteMyDataRecordsValues", "DeleteMyDataTableValues"});
    for (const TOperationSoap &op : info->Operations) {
        // An operation with no result type must not name a return element either. It is skipped
        // before the naming rule below, which would otherwise ask Close for a "CloseResult".
        if (op.TypeResultat.isEmpty()) {
            EXPECT_TRUE(op.NomRetour.isEmpty()) << op.Nom;
            continue;
        }
        ++avecResultat;
        EXPECT_EQ(op.NomRetour, op.Nom + "Result");
        EXPECT_EQ(op.RetourOptionnel, !obligatoires.contains(op.Nom)) << op.Nom;
    }
    // Guards against result types that go missing: an operation that lost its type would pass the
    // loop as one without a result, and only this total would show it.
    EXPECT_EQ(avecResultat, 77);
}

// Samples operations whose declarations differ in shape: renamed parameters, arrays with item
// names, array results, simple results and no result at all. The parameters are compared in order.
TEST(DeclarationsPlugDiane, OperationsCarryTheirParametersAndWireNames)
{
    const auto info = RegistreSoap().Interface(QStringLiteral("RemoteAccessSoap"));
    ASSERT_TRUE(info.has_value());
    // An empty resultat means that the operation returns nothing, and an empty itemRetour that its
    // result has no item element name. Array results appear both with an item name (ArrayOfString
    // with "string") and, for parameters, in the "items" part of the notation.
    struct Row {
        const char *operation;
        QStringList parametres;
        QString resultat;
        QString itemRetour;
    } rows[] = {
        {"GetPeerValue",
         {"sessionHandle:string", "peerGroup:PeerGroupSelection", "query:string", "valueType:PeerGroupValueType",
          "selection:SelectionResult", "fromRecord:int", "nrRecords:int", "resultFormat:ResultFormatting"},
         "string",
         ""},
        {"FindByName", {"sessionHandle:string", "name_:string as name"}, "SelectionResult", ""},
        {"GetBOByThresholdAtEachLevel",
         {"sessionHandle:string", "subjectCompanyBvDID:string", "type_:BOTypeOption as type", "includeEdges:boolean",
          "includeCTPIntermediaries:boolean", "definition:BOThresholdDefinition"},
         "BOThresholdGraph",
         ""},
        {"CreateQuery2Ext",
         {"sessionHandle:string", "fieldCodes:ArrayOfString items string", "years:ArrayOfInt items int",
          "currencies:ArrayOfString items string"},
         "string",
         ""},
        {"GetExchangeRateTable",
         {"sessionHandle:string", "useOwnRatesWhenAvailable:boolean",
          "requestedExchangeRates:ArrayOfExchangeRateRequest items ExchangeRateRequest"},
         "ArrayOfExchangeRatesEntry",
         "ExchangeRatesEntry"},
        {"GetExchangeRate",
         {"sessionHandle:string", "fromCurrencyIsoCode:string", "toCurrencyIsoCode:string", "rateDate:dateTime",
          "useOwnRatesWhenAvailable:boolean"},
         "ExchangeRatesEntry",
         ""},
        {"UED_GetActivitiesCodes",
         {"sessionHandle:string", "activityCodeType:string"},
         "ArrayOfChoiceValue",
         "ChoiceValue"},
        {"Match",
         {"sessionHandle:string", "criteria:MatchCriteria", "exclusionFlags:ExclusionFilterFlags"},
         "ArrayOfMatchResult",
         "MatchResult"},
        {"GetRemainingBvDCredits", {"sessionHandle:string"}, "unsignedInt", ""},
        {"UpdateMyDataTable",
         {"sessionHandle:string", "table:string", "data:ArrayOfUploadDataRow items UploadDataRow",
          "appendData:boolean"},
         "UploadResult",
         ""},
        {"Close", {"sessionHandle:string"}, "", ""},
        {"GetAvailableSearches", {"session:string"}, "ArrayOfString", "string"},
    };
    for (const Row &row : rows) {
        // An unknown name gives a null pointer, so the check below must end the test before op is
        // used.
        const TOperationSoap *op = info->TrouverOperation(QString::fromLatin1(row.operation));
        ASSERT_TRUE(op) << row.operation;
        EXPECT_EQ(Decrire(op->Parametres), row.parametres) << row.operation;
        EXPECT_EQ(op->TypeResultat, row.resultat) << row.operation;
        EXPECT_EQ(op->NomItemRetour, row.itemRetour) << row.operation;
    }
    // Item element names are given at 45 places (parameters and results), nowhere else.
    int items = 0;
    // Each comparison adds 0 or 1. GetExchangeRateTable, for example, adds 2: one for its result
    // and one for requestedExchangeRates. CreateQuery2Ext adds 3, all from its parameters.
    for (const TOperationSoap &op : info->Operations) {
        items += !op.NomItemRetour.isEmpty();
        for (const TParametreSoap &p : op.Parametres)
            items += !p.NomItem.isEmpty();
    }
    EXPECT_EQ(items, 45);
}

// Shows that the namespace holds the expected types and no others: each listed name is found with
// the right kind, and the totals then agree.
TEST(DeclarationsPlugDiane, EveryTypeUnderItsNameInTheNamespace)
{
    const QString espace = EspaceNomsPlugDiane();
    std::set<QString> attendus;
    // Looks each name up, checks its kind and records it in the set. A failed ASSERT leaves only
    // this lambda, not the test: the rest of that list is then not recorded, and the count further
    // down fails too.
    auto verifier = [&](const QStringList &noms, TGenreTypeSoap genre) {
        for (const QString &nom : noms) {
            const auto t = RegistreSoap().Type(espace, nom);
            ASSERT_TRUE(t.has_value()) << nom;
            EXPECT_EQ(t->Genre, genre) << nom;
            attendus.insert(nom);
        }
    };
    verifier(Liste(ClassesPlugDiane), TGenreTypeSoap::Classe);
    verifier(Liste(TableauxPlugDiane), TGenreTypeSoap::Tableau);
    verifier(Liste(EnumsPlugDiane), TGenreTypeSoap::Enumeration);
    verifier(Liste({"ExclusionFilterFlags", "DataRequestParametersFlags"}), TGenreTypeSoap::Texte);
    // 51 classes, 23 arrays, 19 enumerations and 2 text types make 95. The set drops repeats, so
    // reaching 95 also proves that no name occurs twice, within a table or across them.
    EXPECT_EQ(attendus.size(), 51u + 23u + 19u + 2u);
    // All 95 names were found above, so an equal size means that the namespace has no type missing
    // from the tables.
    EXPECT_EQ(size_t(RegistreSoap().Types(espace).size()), attendus.size());

    // Types are looked up by XML name, while Nom holds the declared name. The two differ here, so
    // "ChoiceValue" finds the type and "ChoiceValue2" finds nothing.
    EXPECT_EQ(RegistreSoap().Type(espace, "ChoiceValue")->Nom, "ChoiceValue2");
    EXPECT_FALSE(RegistreSoap().Type(espace, "ChoiceValue2").has_value());
    // TypeElement holds the declared name of the element, which is why ArrayOfChoiceValue gives
    // ChoiceValue2 and not the XML name used for the lookup.
    struct Row {
        const char *tableau, *element;
    } tableaux[] = {{"ArrayOfChoiceValue", "ChoiceValue2"},
                    {"ArrayOfInt", "int"},
                    {"ArrayOfString", "string"},
                    {"ArrayOfPeerRankType", "PeerRankType"},
                    {"ArrayOfUEDValue", "UEDValue"}};
    for (const Row &row : tableaux)
        EXPECT_EQ(RegistreSoap().Type(espace, row.tableau)->TypeElement, row.element);

    const auto champ = RegistreSoap().Type(espace, "UEDFieldType");
    // The two lists run in parallel: a value at one position has its XML text at the same position
    // in the other. String_ is written "String", while Double_ is written "double" with a small d,
    // so the XML text cannot be derived by dropping the underscore.
    EXPECT_EQ(champ->Valeurs, Liste({"String_", "Date", "ChoiceValue", "Number", "Double_", "Currency"}));
    EXPECT_EQ(champ->ValeursExternes, Liste({"String", "Date", "ChoiceValue", "Number", "double", "Currency"}));
    EXPECT_EQ(RegistreSoap().Type(espace, "PeerGroupValueType")->Valeurs.size(), 26);
    EXPECT_EQ(RegistreSoap().Type(espace, "ResultFormatting")->Valeurs.last(), "MSDataSet_2");
}

TEST(DeclarationsPlugDiane, ClassesKeepTheirPropertiesInOrderWithWireNames)
{
    const QString espace = EspaceNomsPlugDiane();
    // A property list starts with what the class inherits. UploadMoneyValue shows it:
    // CustomDataFieldId and Value come before its own Currency. An empty list, as for
    // CF_ResetValue, states that the class has no property of its own or inherited.
    struct Row {
        const char *classe;
        QStringList proprietes; // the base's first
    } rows[] = {
        {"BOThresholdGraph",
         {"Nodes:ArrayOfBOThresholdNode? items BOThresholdNode",
          "Edges:ArrayOfBOThresholdEdge? items BOThresholdEdge"}},
        {"BOThresholdEdge",
         {"ParentBvDID:string?", "ChildBvDID:string?", "IsAlsoAManager:boolean", "DirectPercentage:string?",
          "TotalPercentage:string?", "CTPPercentage:string?", "Source:string?", "Date:dateTime~"}},
        {"CorporateGroupTreeNode",
         {"Name_:string? as Name", "BvDId:string?", "CountryISOCode:string?", "Type_:string? as Type", "Level:int",
          "DirectPct:string?", "TotalPct:string?", "InformationSource:string?", "InformationDate:string?"}},
        {"ExchangeRatesEntry",
         {"RateDate:dateTime", "ExchangeRateValue:double", "IsOwnRate:boolean", "IsDateIndependant:boolean",
          "Request:ExchangeRateRequest?"}},
        {"UploadMoneyValue", {"CustomDataFieldId:string?", "Value:double", "Currency:string?"}},
        {"UploadNAValue", {"CustomDataFieldId:string?"}},
        {"UEDYearlyValue", {"FieldDescriptionId:string?", "YearlyValue:UEDValue?", "Day:int", "Month:int", "Year:int"}},
        {"UEDNumberValue", {"FieldDescriptionId:string?", "NumberValue:long"}},
        {"ChoiceValue", {"Code:string?", "Label_:string? as Label"}},
        {"UEDFieldWithChoicesDescription",
         {"FieldId:string?", "Label_:string? as Label", "FieldType:UEDFieldType", "CurrencyFieldId:string?",
          "DimensionType:UEDDimensionType", "PossibleChoices:ArrayOfChoiceValue? items ChoiceValue"}},
        {"UploadResult",
         {"Success:boolean", "IndexationProcessId:int", "Errors:ArrayOfString? items string",
          "Warnings:ArrayOfString? items string", "UnMatchedRecords:ArrayOfString? items string"}},
        {"CF_RepeatableValues", {"Values:ArrayOfCF_BaseValue? items CF_BaseValue"}},
        {"CF_ResetValue", {}},
    };
    for (const Row &row : rows) {
        const auto t = RegistreSoap().Type(espace, row.classe);
        ASSERT_TRUE(t.has_value()) << row.classe;
        // The lookup above goes by XML name, but the walk through the bases starts from the
        // declared name. For the row "ChoiceValue" this passes ChoiceValue2, hence t->Nom and not
        // row.classe.
        EXPECT_EQ(Decrire(RegistreSoap().ToutesProprietes(espace, t->Nom)), row.proprietes) << row.classe;
    }
    // Base names the direct parent only. TRemotable is the root given to a class with no other
    // declared parent, as UEDValue shows.
    EXPECT_EQ(RegistreSoap().Type(espace, "UploadMoneyValue")->Base, "UploadDoubleValue");
    EXPECT_EQ(RegistreSoap().Type(espace, "UEDValue")->Base, "TRemotable");
    // Proprietes holds the class's own properties without the inherited ones, unlike
    // ToutesProprietes. The index in the next check counts from 0, so it reads the tenth property.
    EXPECT_EQ(RegistreSoap().Type(espace, "MatchResult")->Proprietes.size(), 22);
    EXPECT_EQ(RegistreSoap().Type(espace, "AdvancedRequestOptions")->Proprietes[9].NomExterne, "Index");
}

TEST(DeclarationsPlugDiane, DataObjectsFlagOptionalValuesAndOwnWhatTheyHold)
{
    MatchResult resultat;
    // A new object starts with the value unspecified, and the setter is what raises the flag. That
    // lets an optional value that was never given be told from one that was set.
    EXPECT_FALSE(resultat.BvDID_Specified());
    resultat.SetBvDID(QStringLiteral("FR123"));
    EXPECT_TRUE(resultat.BvDID_Specified());
    EXPECT_EQ(resultat.GetBvDID(), "FR123");

    UploadDataRow ligne;
    ArrayOfUploadValue valeurs;
    auto texte = std::make_unique<UploadStringValue>();
    texte->SetValue(QStringLiteral("x"));
    valeurs.push_back(std::move(texte));
    valeurs.push_back(std::make_unique<UploadMoneyValue>());
    // Ownership moves twice: each element goes into the array through its unique_ptr, then the
    // whole array goes into the row. After this line texte and valeurs no longer hold the objects,
    // so the checks read them through the row.
    ligne.SetValues(std::move(valeurs));
    ASSERT_EQ(ligne.GetValues().size(), 2u);
    // The elements are stored by pointer to their base, so each keeps its real class; storing them
    // by value would cut them down to UploadValue.
    EXPECT_EQ(ligne.GetValues()[0]->ClassName(), "UploadStringValue");
    EXPECT_EQ(ligne.GetValues()[1]->ClassName(), "UploadMoneyValue");

    // The interface is abstract: a client would implement it.
    static_assert(std::is_abstract_v<RemoteAccessSoap>);
    // Fixes the exact signature at compile time: a unique_ptr result, which the caller owns, and
    // parameters by const reference. Changing any part of it stops the build instead of failing a
    // test.
    static_assert(
        std::is_same_v<decltype(&RemoteAccessSoap::GetExchangeRate),
                       std::unique_ptr<ExchangeRatesEntry> (RemoteAccessSoap::*)(
                           const QString &, const QString &, const QString &, const TXSDateTime &, const bool &)>);
}

// Runs the same checks on three interfaces whose namespaces share some type names.
// PublicWSResponse exists in all three, and a lookup has to give the one from the namespace asked
// for.
TEST(DeclarationsEDoc, ThreeServicesInTheirOwnNamespaces)
{
    struct Row {
        const char *interface, *espace;
        QStringList operations;
        QStringList types;
    } rows[] = {
        {"AuthenticationServicePortType",
         "urn:AuthenticationServicewsdl",
         {"authenticateAccount", "closeSession"},
         {"PublicWSResponse"}},
        {"AccountServicePortType",
         "urn:AccountServicewsdl",
         {"exists", "create", "update", "searchByMail", "delete", "createFinalizedAccount"},
         {"PublicWSCredential", "PublicWSResponse", "PublicWSAccount"}},
        {"SignBookServicePortType",
         "urn:SignBookServicewsdl",
         {"create", "createWithJSON", "sign", "signWithJSON", "getArchive"},
         {"stringArray", "PublicWSDocument", "PublicWSSignbookJSON", "PublicWSSignbook", "PublicWSResponse",
          "PublicWSStep", "PublicWSDocumentArray", "PublicWSStepArray"}},
    };
    for (const Row &row : rows) {
        const auto info = RegistreSoap().Interface(QString::fromLatin1(row.interface));
        ASSERT_TRUE(info.has_value()) << row.interface;
        EXPECT_EQ(info->Espace, row.espace);
        // These services join namespace and operation with "#", as in
        // "urn:AccountServicewsdl#exists", where the PlugDiane interface puts nothing between
        // them.
        EXPECT_EQ(info->ActionOperation(row.operations[0]), QString::fromLatin1(row.espace) + u'#' + row.operations[0]);
        // No encoding and the default style are expected here, against "utf-8" and Document for
        // PlugDiane.
        EXPECT_TRUE(info->Encodage.isEmpty());
        EXPECT_EQ(info->Style, TStyleInvocation::ParDefaut);
        EXPECT_EQ(NomsOperations(*info), row.operations);
        QStringList types;
        // The types are compared as a list, so the order in which Types returns them counts too.
        for (const TTypeSoap &t : RegistreSoap().Types(row.espace))
            types << t.NomXml;
        EXPECT_EQ(types, row.types) << row.interface;
        EXPECT_EQ(Decrire(RegistreSoap().Type(row.espace, "PublicWSResponse")->Proprietes),
                  Liste({"status:string", "code:int", "content:string"}));
    }
}

// Covers what the loop over the three services leaves out: parameters of an operation, properties
// in order, and members whose XML name differs from the declared one.
TEST(DeclarationsEDoc, MessagesAndWireNames)
{
    const auto compte = RegistreSoap().Interface("AccountServicePortType");
    ASSERT_TRUE(compte.has_value());
    EXPECT_EQ(Decrire(compte->TrouverOperation("createFinalizedAccount")->Parametres),
              Liste({"sessionId:string", "wsAccount:PublicWSAccount", "wsCredential:PublicWSCredential",
                     "optionPerimeterName:string"}));
    EXPECT_EQ(compte->TrouverOperation("delete")->TypeResultat, "PublicWSResponse");
    EXPECT_EQ(RegistreSoap().Type("urn:AccountServicewsdl", "PublicWSAccount")->Proprietes[10].NomExterne, "function");

    const QString espace = QStringLiteral("urn:SignBookServicewsdl");
    EXPECT_EQ(Decrire(RegistreSoap().Type(espace, "PublicWSSignbook")->Proprietes),
              Liste({"signBookId:int", "endingDate:string", "name_:string as name",
                     "steps:PublicWSStepArray items PublicWSStep",
                     "documents:PublicWSDocumentArray items PublicWSDocument", "parapherReference:string"}));
    // The JSON variant has the same six members as PublicWSSignbook, but steps and documents are
    // plain strings here instead of arrays.
    EXPECT_EQ(Decrire(RegistreSoap().Type(espace, "PublicWSSignbookJSON")->Proprietes),
              Liste({"signBookId:int", "endingDate:string", "name_:string as name", "steps:string", "documents:string",
                     "parapherReference:string"}));
    EXPECT_EQ(Decrire(RegistreSoap().Type(espace, "PublicWSStep")->Proprietes),
              Liste({"signBookStepId:int", "date:string", "userId:string", "docIdsToSign:stringArray items string",
                     "signatureParams:string"}));
    EXPECT_EQ(Decrire(RegistreSoap().Type(espace, "PublicWSDocument")->Proprietes),
              Liste({"id:string", "name_:string as name", "fileContent:string", "extension:string", "sha1:string",
                     "filePath:string", "isEfolia:boolean"}));
    EXPECT_EQ(RegistreSoap().Type(espace, "PublicWSStepArray")->TypeElement, "PublicWSStep");
}

// A program that references no service unit, only the start-up call, holds the same four
// interfaces as this one: nothing is left to the units being linked in by chance.
TEST(DeclarationsSoap, AProgramOfItsOwnRegistersEveryServiceAtStartUp)
{
    QProcess programme;
    programme.start(QStringLiteral(ZEL_DECLARATIONS_SOAP_EXE), {});
    // Waits at most 10 seconds. A program that cannot be started fails here as well, and the two
    // checks below then tell a crash from an ordinary non-zero exit.
    ASSERT_TRUE(programme.waitForFinished(10000));
    ASSERT_EQ(programme.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(programme.exitCode(), 0);
    QStringList attendu;
    for (const char *nom : {"RemoteAccessSoap", "AuthenticationServicePortType", "AccountServicePortType",
                            "SignBookServicePortType"}) {
        const auto info = RegistreSoap().Interface(QString::fromLatin1(nom));
        ASSERT_TRUE(info.has_value()) << nom;
        // Without this, an interface registered empty in both programs would give equal lines and
        // pass.
        ASSERT_FALSE(info->Operations.isEmpty()) << nom;
        // One line holds the interface name, its namespace, its number of operations and the
        // number of types in that namespace, separated by spaces. The separate program has to
        // print exactly this form.
        attendu << QStringLiteral("%1 %2 %3 %4")
                       .arg(info->Nom, info->Espace)
                       .arg(info->Operations.size())
                       .arg(RegistreSoap().Types(info->Espace).size());
    }
    // Both sides are sorted before they are compared, so the order in which the program prints its
    // interfaces does not matter.
    QStringList lignes = QString::fromUtf8(programme.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    lignes.sort();
    attendu.sort();
    EXPECT_EQ(lignes, attendu);
}

TEST(RegistreSoap, ReplacesByNameAndRefusesUnknownNames)
{
    // A registry of its own keeps these made-up types out of the shared one, whose totals other
    // tests check.
    TRegistreSoap registre;
    TTypeSoap base = NouveauTypeSoap("B", TGenreTypeSoap::Classe, "TRemotable");
    base.Espace = "urn:t";
    base.Proprietes << NouvelleProprieteSoap("a", "string", TOptionPropriete::Toujours);
    registre.EnregistrerType(base);
    TTypeSoap derivee = NouveauTypeSoap("D", TGenreTypeSoap::Classe, "B");
    derivee.Espace = "urn:t";
    derivee.Proprietes << NouvelleProprieteSoap("b", "int", TOptionPropriete::Optionnelle);
    registre.EnregistrerType(derivee);
    // The walk puts the base's properties first: "a" from B, then "b" from D. TRemotable, named as
    // the base of B, adds nothing.
    EXPECT_EQ(Decrire(registre.ToutesProprietes("urn:t", "D")), Liste({"a:string", "b:int?"}));
    // The same type name in another namespace is unknown and gives an empty list, not an error.
    EXPECT_TRUE(registre.ToutesProprietes("urn:autre", "D").isEmpty());

    base.Proprietes[0].NomExterne = "A";
    // Registering the same name again replaces the entry: the namespace still counts 2 types. D is
    // not registered again, yet it shows the new XML name, because its bases are looked up when
    // the list is asked for.
    registre.EnregistrerType(base);
    EXPECT_EQ(registre.Types("urn:t").size(), 2);
    EXPECT_EQ(Decrire(registre.ToutesProprietes("urn:t", "D")), Liste({"a:string as A", "b:int?"}));

    // A base that loops back on itself ends the walk.
    TTypeSoap boucle = NouveauTypeSoap("L", TGenreTypeSoap::Classe, "L");
    boucle.Espace = "urn:t";
    registre.EnregistrerType(boucle);
    EXPECT_TRUE(registre.ToutesProprietes("urn:t", "L").isEmpty());

    // Propriete, NommerValeur and Operation throw on an unknown name, so a misspelt declaration is
    // noticed at once. TrouverOperation is the form for callers that expect a name to be absent:
    // it returns null.
    EXPECT_THROW(base.Propriete("absente"), std::logic_error);
    EXPECT_THROW(base.NommerValeur("absente", "x"), std::logic_error);
    TInterfaceSoap info;
    EXPECT_THROW(info.Operation("absente"), std::logic_error);
    EXPECT_EQ(info.TrouverOperation("absente"), nullptr);
}
