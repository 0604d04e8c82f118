/*
 * Describes the company-data web service to the SOAP registry, once per process. The interface
 * description is completed with the namespace, result names and array item names and registered
 * first; the classes, arrays, enumerations and text types follow. Last, some registered classes
 * are fetched again to correct names whose C++ spelling differs from the wire. That last step
 * needs the types to be there already, so the order inside Enregistrer matters.
 */
#include "web/GlobalPlugDiane.h"

#include <mutex>

namespace {

// One item name with the places it applies to. The list only refers to its strings and does not
// own them, which works here because the table lives as long as the program.
struct TNomsItems {
    const char *item;
    std::initializer_list<const char *> ou; // "Operation" for its result, "Operation.param"
};

// Item element names of the array parameters and results.
const TNomsItems ItemsOperations[] = {
    {"AccountTypePreference", {"GetAvailableAccountTypePreferences"}},
    {"string",
     {"CreateQueryExt.fieldCodes",
      "CreateQuery2Ext.fieldCodes",
      "CreateQuery2Ext.currencies",
      "GetLabels.fieldCodes",
      "GetLabels",
      "GetLabelsFromModel",
      "GetReportSectionIds",
      "GetReportLayoutNames",
      "GetReportLayoutHeader",
      "GetAvailableSearches",
      "GetAvailableSearchStepParameters",
      "AddRecordInRecordSet.uniqueIds",
      "AddBvDIdInRecordSet.bvdIds",
      "AddRecordInAlertSet.uniqueIds",
      "AddRecordInAlertSetForRecipient.uniqueIds",
      "RemoveRecordFromRecordSet.uniqueIds",
      "RemoveRecordFromAlertSet.uniqueIds",
      "GetListFormatNames",
      "RemoveBvDIDFromRecordSet.bvdIds",
      "UploadCustomFieldValues.bvdIds",
      "UED_GetActivitiesTypes",
      "DeleteMyDataRecordsValues.bvdids"}},
    {"int", {"CreateQuery2Ext.years"}},
    {"AdvancedRequestOptions", {"CreateAdvancedQueryExt.requests"}},
    {"FieldDefinition", {"GetLabelsFromModel.fieldDefs"}},
    {"PeerGroupValueType", {"GetPeerValues.valueTypes"}},
    {"PeerRankType", {"GetPeerPositions.rankTypes"}},
    {"SelectionParameter", {"Find.parameters"}},
    {"ExchangeRatesEntry", {"GetExchangeRates", "GetExchangeRateTable", "GetAllExchangeRates"}},
    {"ExchangeRateRequest", {"GetExchangeRateTable.requestedExchangeRates"}},
    {"MatchResult", {"Match", "MatchWithCustomRules"}},
    {"CorporateGroupTreeNode", {"GetCorporateGroup"}},
    {"SavedSearch", {"GetSavedSearches"}},
    {"CF_BaseValue", {"UploadCustomFieldValues.values"}},
    {"ChoiceValue", {"UED_GetActivitiesCodes"}},
    {"UEDModel", {"UED_GetNewCompanyPossibleModels"}},
    {"UEDFieldDescription",
     {"UED_GetUserEditableFieldsForDefaultModel", "UED_GetUserEditableFieldsForModel",
      "UED_GetUserEditableFieldsForRecord"}},
    {"UEDValue", {"UED_UpdateCompany.values"}},
    {"UploadDataRow", {"UpdateMyDataTable.data"}},
};

// Results always present in the answer.
const char *const RetoursObligatoires[] = {"RemoveRecordSet", "GetRemainingBvDCredits", "DeleteMyDataAllValues",
                                           "DeleteMyDataRecordsValues", "DeleteMyDataTableValues"};

// Completes a local description of the interface and returns it; registering it is left to the
// caller. Operations and parameters are looked up by their C++ names, so the names used here must
// match the declaration.
TInterfaceSoap DecrireInterface(const QString &espace)
{
    TInterfaceSoap info = RemoteAccessSoap::InfoInterface();
    info.Espace = espace;
    info.Encodage = QStringLiteral("utf-8");
    info.ActionSoap = espace + QStringLiteral("%operationName%");
    info.Style = TStyleInvocation::Document;
    for (TOperationSoap &op : info.Operations) {
        if (op.TypeResultat.isEmpty())
            continue;
        op.NomRetour = op.Nom + QStringLiteral("Result");
        // Comparing with a std::string makes the search compare text, not the addresses of the
        // literals. Reaching the end means the name is not in the list, so the result is optional:
        // that of GetLabels is, that of RemoveRecordSet is not.
        op.RetourOptionnel = std::find(std::begin(RetoursObligatoires), std::end(RetoursObligatoires),
                                       op.Nom.toStdString()) == std::end(RetoursObligatoires);
    }
    info.Operation(QStringLiteral("FindByName")).Parametre(QStringLiteral("name_")).NomExterne = QStringLiteral("name");
    info.Operation(QStringLiteral("GetBOByThresholdAtEachLevel")).Parametre(QStringLiteral("type_")).NomExterne =
        QStringLiteral("type");
    for (const TNomsItems &noms : ItemsOperations) {
        for (const char *ou : noms.ou) {
            // CreateQuery2Ext.years splits in two and sets the item name of the parameter years; a
            // name without a dot stays whole and sets that of the result. An operation may appear
            // in both forms, as GetLabels does.
            const QStringList parties = QString::fromLatin1(ou).split(u'.');
            TOperationSoap &op = info.Operation(parties[0]);
            (parties.size() == 1 ? op.NomItemRetour : op.Parametre(parties[1]).NomItem) =
                QString::fromLatin1(noms.item);
        }
    }
    return info;
}

// The comma fold makes one registration call per type argument, in the order listed, so a further
// class needs only its name in the argument list. The two templates below work the same way for
// enumerations and arrays.
template <class... C> void EnregistrerClasses(TRegistreSoap &registre, const QString &espace)
{
    (registre.EnregistrerType(TypeClasseSoap<C>(espace)), ...);
}
template <class... E> void EnregistrerEnums(TRegistreSoap &registre, const QString &espace)
{
    (registre.EnregistrerType(TypeEnumSoap<E>(espace)), ...);
}
template <class... A> void EnregistrerTableaux(TRegistreSoap &registre, const QString &espace)
{
    (registre.EnregistrerType(TypeTableauSoap<A>(espace)), ...);
}

// Gives one property the same external name on several classes. Each class is copied from the
// registry, changed and registered again. Every class named must already be registered, because
// the result of the lookup is dereferenced at once.
void NommerProprietes(TRegistreSoap &registre, const QString &espace, const QString &propriete, const QString &externe,
                      std::initializer_list<const char *> classes)
{
    for (const char *classe : classes) {
        TTypeSoap t = *registre.Type(espace, QString::fromLatin1(classe));
        t.Propriete(propriete).NomExterne = externe;
        registre.EnregistrerType(std::move(t));
    }
}

// Takes the same copy, change and register-again path as NommerProprietes, with the same
// precondition, but sets the name of the entries inside one array property.
void NommerItem(TRegistreSoap &registre, const QString &espace, const char *classe, const char *propriete,
                const char *item)
{
    TTypeSoap t = *registre.Type(espace, QString::fromLatin1(classe));
    t.Propriete(QString::fromLatin1(propriete)).NomItem = QString::fromLatin1(item);
    registre.EnregistrerType(std::move(t));
}

void Enregistrer()
{
    TRegistreSoap &registre = RegistreSoap();
    const QString espace = EspaceNomsPlugDiane();
    registre.EnregistrerInterface(DecrireInterface(espace));

    EnregistrerClasses<BOThresholdGraph, CorporateGroupOptions, FieldDefinition, CorporateGroupTreeNode,
                       ExchangeRateRequest, SelectionParameter, MatchResult, ComparablesParameters, MatchCriteria,
                       SelectionResult, AccountTypePreference, BOThresholdDefinition, BOThresholdEdge, BOThresholdNode,
                       ExchangeRatesEntry, PeerGroupAdditionalParameters, AdvancedRequestOptions, PeerGroupSelection,
                       UEDUpdateError, UploadValue, UploadStringValue, UploadDataRow, UEDUpdateResult,
                       UploadNumericValue, UploadDoubleValue, UploadMoneyValue, UploadNAValue, UploadResult,
                       UploadDateTimeValue, UEDModel, CF_BaseValue, CF_IntegerValue, CF_DoubleValue, CF_DateValue,
                       SavedSearch, CF_RepeatableValues, CF_ResetValue, CF_StringValue, UEDValue, UEDYearlyValue,
                       UEDDateValue, UEDStringValue, UEDDoubleValue, UEDNumberValue, UEDChoiceValue, UEDCurrencyValue,
                       UEDNAValue, UEDRepeatingValue, UEDFieldDescription, UEDFieldWithChoicesDescription>(registre,
                                                                                                           espace);
    // The C++ type is ChoiceValue2 while the wire knows it as ChoiceValue. The name has to be set
    // before registration: Label_ is corrected further down through a lookup of ChoiceValue, and
    // no other class registered here supplies that name.
    TTypeSoap choix = TypeClasseSoap<ChoiceValue2>(espace);
    choix.NomXml = QStringLiteral("ChoiceValue");
    registre.EnregistrerType(std::move(choix));

    EnregistrerTableaux<ArrayOfExchangeRateRequest, ArrayOfMatchResult, ArrayOfExchangeRatesEntry,
                        ArrayOfBOThresholdEdge, ArrayOfSavedSearch, ArrayOfCorporateGroupTreeNode,
                        ArrayOfBOThresholdNode, ArrayOfSelectionParameter, ArrayOfAdvancedRequestOptions, ArrayOfInt,
                        ArrayOfString, ArrayOfAccountTypePreference, ArrayOfPeerRankType, ArrayOfPeerGroupValueType,
                        ArrayOfFieldDefinition, ArrayOfUploadDataRow, ArrayOfUploadValue, ArrayOfUEDUpdateError,
                        ArrayOfChoiceValue, ArrayOfCF_BaseValue, ArrayOfUEDModel, ArrayOfUEDFieldDescription,
                        ArrayOfUEDValue>(registre, espace);

    // Handled apart from the other enumerations because two of its values have other names on the
    // wire; the case differs between them, String but double.
    TTypeSoap typeChamp = TypeEnumSoap<UEDFieldType>(espace);
    typeChamp.NommerValeur(QStringLiteral("String_"), QStringLiteral("String"));
    typeChamp.NommerValeur(QStringLiteral("Double_"), QStringLiteral("double"));
    registre.EnregistrerType(std::move(typeChamp));
    EnregistrerEnums<CandidateState, BOType, Gender, IndividualsTopPathOption, EDimensionType, GeoLocation,
                     PeerRankType, PeerGroupValueType, EValueType, ERequestType, PeerGroupType, ListFormatType,
                     StrategyType, GroupSize, SavedSearchType, BOTypeOption, ResultFormatting, UEDDimensionType>(
        registre, espace);
    registre.EnregistrerType(TypeTexteSoap<ExclusionFilterFlags>(espace));
    registre.EnregistrerType(TypeTexteSoap<DataRequestParametersFlags>(espace));

    // From here on the calls look registered types up again, so they must stay after the
    // registrations above.
    NommerProprietes(registre, espace, QStringLiteral("Name_"), QStringLiteral("Name"),
                     {"CorporateGroupTreeNode", "MatchResult", "MatchCriteria", "UEDModel"});
    NommerProprietes(registre, espace, QStringLiteral("Type_"), QStringLiteral("Type"),
                     {"CorporateGroupTreeNode", "BOThresholdNode"});
    NommerProprietes(registre, espace, QStringLiteral("Index_"), QStringLiteral("Index"), {"AdvancedRequestOptions"});
    NommerProprietes(registre, espace, QStringLiteral("Label_"), QStringLiteral("Label"),
                     {"ChoiceValue", "SavedSearch", "UEDFieldDescription"});

    // ItemsOperations names the entries of array parameters and results; these lines do the same
    // for arrays held as class properties, such as Nodes, whose entries are written as
    // BOThresholdNode.
    NommerItem(registre, espace, "BOThresholdGraph", "Nodes", "BOThresholdNode");
    NommerItem(registre, espace, "BOThresholdGraph", "Edges", "BOThresholdEdge");
    NommerItem(registre, espace, "AdvancedRequestOptions", "MultiDimIndices", "int");
    NommerItem(registre, espace, "UploadDataRow", "Values", "UploadValue");
    NommerItem(registre, espace, "UEDUpdateResult", "Errors", "UEDUpdateError");
    NommerItem(registre, espace, "UploadResult", "Errors", "string");
    NommerItem(registre, espace, "UploadResult", "Warnings", "string");
    NommerItem(registre, espace, "UploadResult", "UnMatchedRecords", "string");
    NommerItem(registre, espace, "CF_RepeatableValues", "Values", "CF_BaseValue");
    NommerItem(registre, espace, "UEDRepeatingValue", "Values", "UEDValue");
    NommerItem(registre, espace, "UEDFieldWithChoicesDescription", "PossibleChoices", "ChoiceValue");
}

} // namespace

// The closing slash is needed: DecrireInterface puts the operation name directly after this text
// to form the SOAP action, so GetLabels gives one ending in webservices/GetLabels.
QString EspaceNomsPlugDiane() { return QStringLiteral("http://remoteaccess.diane.example/webservices/"); }

void EnregistrerGlobalPlugDiane()
{
    // Callers arriving during the first run wait until it has finished. If it throws, the flag
    // stays unset and the next call runs Enregistrer again from the start.
    static std::once_flag fait;
    std::call_once(fait, Enregistrer);
}
