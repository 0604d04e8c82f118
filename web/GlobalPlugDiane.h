#pragma once
// The client side of the company-data web service of an outside provider: the data
// classes, arrays and enumerations of its messages and the service interface
// RemoteAccessSoap. Nothing obtains a client for it; the library's start-up call
// (EnregistrerDeclarationsSoap) registers the declarations with the SOAP registry.
#include "web/RegistreSoap.h"

// The provider's web-services namespace.
QString EspaceNomsPlugDiane();

// Registers the interface and its types; done once at start-up, again does nothing.
void EnregistrerGlobalPlugDiane();

// clang-format off
SOAP_ENUM(CandidateState, SelectedCandidate, PotentialCandidate, UnlikelyCandidate, RejectedCandidate)
SOAP_ENUM(BOType, PhysicalPerson, MoralPerson)
SOAP_ENUM(Gender, None, Male, Female)
SOAP_ENUM(IndividualsTopPathOption, DoNotAdd, WithRequestedPercentAtFurtherLevels, With100PercentAtEachLevel)
SOAP_ENUM(EDimensionType, None, Linear, Yearly, Quarterly, Monthly, Weekly, YearlyWithoutPreliminaryData)
SOAP_ENUM(GeoLocation, International, Regional, National)
SOAP_ENUM(PeerRankType, Decile, Quartile, Position)
SOAP_ENUM(PeerGroupValueType, AllValues, RecordCount, AvailableCount, Sum, Average, Median, Minimum, Maximum, StandardDeviation, Decile0, Decile1, Decile2, Decile3, Decile4, Decile5, Decile6, Decile7, Decile8, Decile9, Decile10, Quartile0, Quartile1, Quartile2, Quartile3, Quartile4, Info)
SOAP_ENUM(EValueType, AccountValue, PeerValue, PeerPosition)
SOAP_ENUM(ERequestType, Standard, RelativeSize, RelativeVariationPercentage, RelativeVariationValue, AbsoluteVariationPercentage, AbsoluteVariationValue, Average, AverageScaleToYear)
SOAP_ENUM(PeerGroupType, StandardPeerGroup, OwnPeerGroup, RecordsPeerGroup)
SOAP_ENUM(ListFormatType, PredefinedFormat, UserFormat, BothPredefinedAndUserFormats)
SOAP_ENUM(StrategyType, WizardStrategy, RemoteAccessStrategy)
SOAP_ENUM(GroupSize, Size4, Size10, Size20)
SOAP_ENUM(SavedSearchType, Strategies, RecordSets)
SOAP_ENUM(BOTypeOption, All, OnlyPhysicalPersons, OnlyMoralPersons)
SOAP_ENUM(ResultFormatting, XML, XMLDynamicTags, XBRL, HTML, CSV, MSDataSet, Custom, QualifiedXML, XML_UTF8, MSDataSet_2)
SOAP_ENUM(UEDFieldType, String_, Date, ChoiceValue, Number, Double_, Currency)
SOAP_ENUM(UEDDimensionType, None, Linear, Yearly)

SOAP_TEXTE(ExclusionFilterFlags)
SOAP_TEXTE(DataRequestParametersFlags)

#define PROPS_BOThresholdEdge(X) \
    X(QString, ParentBvDID, Optionnelle) \
    X(QString, ChildBvDID, Optionnelle) \
    X(bool, IsAlsoAManager, Toujours) \
    X(QString, DirectPercentage, Optionnelle) \
    X(QString, TotalPercentage, Optionnelle) \
    X(QString, CTPPercentage, Optionnelle) \
    X(QString, Source, Optionnelle) \
    X(TXSDateTime, Date, Nillable)
SOAP_CLASSE(BOThresholdEdge, TRemotable, PROPS_BOThresholdEdge)

SOAP_TABLEAU(ArrayOfBOThresholdEdge, std::unique_ptr<BOThresholdEdge>)

#define PROPS_BOThresholdNode(X) \
    X(QString, BvDID, Optionnelle) \
    X(bool, IsBO, Toujours) \
    X(QString, UCI, Optionnelle) \
    X(BOType, Type_, Toujours) \
    X(QString, EntityType, Optionnelle) \
    X(QString, FullName, Optionnelle) \
    X(QString, FirstName, Optionnelle) \
    X(QString, LastName, Optionnelle) \
    X(QString, Salutation, Optionnelle) \
    X(Gender, Gender, Toujours) \
    X(QString, DateOfBirth, Optionnelle) \
    X(QString, Address, Optionnelle) \
    X(QString, City, Optionnelle) \
    X(QString, Postcode, Optionnelle) \
    X(QString, CountryISO2Code, Optionnelle) \
    X(std::uint32_t, Distance, Toujours)
SOAP_CLASSE(BOThresholdNode, TRemotable, PROPS_BOThresholdNode)

SOAP_TABLEAU(ArrayOfBOThresholdNode, std::unique_ptr<BOThresholdNode>)

#define PROPS_BOThresholdGraph(X) \
    X(ArrayOfBOThresholdNode, Nodes, Optionnelle) \
    X(ArrayOfBOThresholdEdge, Edges, Optionnelle)
SOAP_CLASSE(BOThresholdGraph, TRemotable, PROPS_BOThresholdGraph)

#define PROPS_CorporateGroupOptions(X) \
    X(std::int32_t, UnfoldLevels, Toujours) \
    X(std::int32_t, LimitCompanies, Toujours)
SOAP_CLASSE(CorporateGroupOptions, TRemotable, PROPS_CorporateGroupOptions)

#define PROPS_FieldDefinition(X) \
    X(QString, FieldCode, Optionnelle) \
    X(QString, PresentationLineId, Optionnelle) \
    X(QString, ModelId, Optionnelle)
SOAP_CLASSE(FieldDefinition, TRemotable, PROPS_FieldDefinition)

#define PROPS_CorporateGroupTreeNode(X) \
    X(QString, Name_, Optionnelle) \
    X(QString, BvDId, Optionnelle) \
    X(QString, CountryISOCode, Optionnelle) \
    X(QString, Type_, Optionnelle) \
    X(std::int32_t, Level, Toujours) \
    X(QString, DirectPct, Optionnelle) \
    X(QString, TotalPct, Optionnelle) \
    X(QString, InformationSource, Optionnelle) \
    X(QString, InformationDate, Optionnelle)
SOAP_CLASSE(CorporateGroupTreeNode, TRemotable, PROPS_CorporateGroupTreeNode)

#define PROPS_ExchangeRateRequest(X) \
    X(TXSDateTime, RateDate, Toujours) \
    X(QString, FromCurrency, Optionnelle) \
    X(QString, ToCurrency, Optionnelle)
SOAP_CLASSE(ExchangeRateRequest, TRemotable, PROPS_ExchangeRateRequest)

#define PROPS_SelectionParameter(X) \
    X(QString, ParameterId, Optionnelle) \
    X(QString, ParameterValue, Optionnelle)
SOAP_CLASSE(SelectionParameter, TRemotable, PROPS_SelectionParameter)

#define PROPS_MatchResult(X) \
    X(QString, BvDID, Optionnelle) \
    X(double, Score, Toujours) \
    X(CandidateState, Hint, Toujours) \
    X(QString, Name_, Optionnelle) \
    X(QString, NameInLocalAlphabet, Optionnelle) \
    X(QString, Address, Optionnelle) \
    X(QString, PostCode, Optionnelle) \
    X(QString, City, Optionnelle) \
    X(QString, Country, Optionnelle) \
    X(QString, Region, Optionnelle) \
    X(QString, AddressType, Optionnelle) \
    X(QString, PhoneOrFax, Optionnelle) \
    X(QString, EMailOrWebsite, Optionnelle) \
    X(QString, NationalId, Optionnelle) \
    X(QString, Ticker, Optionnelle) \
    X(QString, Isin, Optionnelle) \
    X(QString, State, Optionnelle) \
    X(QString, Status, Optionnelle) \
    X(QString, BvD9, Optionnelle) \
    X(QString, LegalForm, Optionnelle) \
    X(QString, ConsolidationCode, Optionnelle) \
    X(QString, CustomRule, Optionnelle)
SOAP_CLASSE(MatchResult, TRemotable, PROPS_MatchResult)

#define PROPS_ComparablesParameters(X) \
    X(QString, ActivityCodeType, Optionnelle) \
    X(QString, ActivityCodeValue, Optionnelle) \
    X(QString, CountryISOCode, Optionnelle) \
    X(QString, AdditionalInfo, Optionnelle)
SOAP_CLASSE(ComparablesParameters, TRemotable, PROPS_ComparablesParameters)

#define PROPS_MatchCriteria(X) \
    X(QString, Name_, Optionnelle) \
    X(QString, Address, Optionnelle) \
    X(QString, PostCode, Optionnelle) \
    X(QString, City, Optionnelle) \
    X(QString, Country, Optionnelle) \
    X(QString, PhoneOrFax, Optionnelle) \
    X(QString, EMailOrWebsite, Optionnelle) \
    X(QString, NationalId, Optionnelle) \
    X(QString, Ticker, Optionnelle) \
    X(QString, Isin, Optionnelle) \
    X(QString, State, Optionnelle) \
    X(QString, BvD9, Optionnelle)
SOAP_CLASSE(MatchCriteria, TRemotable, PROPS_MatchCriteria)

#define PROPS_SelectionResult(X) \
    X(QString, Token, Optionnelle) \
    X(std::uint32_t, SelectionCount, Toujours)
SOAP_CLASSE(SelectionResult, TRemotable, PROPS_SelectionResult)

#define PROPS_AccountTypePreference(X) \
    X(QString, Code, Optionnelle) \
    X(QString, Description, Optionnelle)
SOAP_CLASSE(AccountTypePreference, TRemotable, PROPS_AccountTypePreference)

#define PROPS_BOThresholdDefinition(X) \
    X(double, MinPercentageFirstLevel, Toujours) \
    X(double, MinPercentageFurtherLevels, Toujours) \
    X(bool, AcceptNaPercentageAtLastLevel, Toujours) \
    X(IndividualsTopPathOption, IndividualsTopPathOption, Toujours) \
    X(bool, ShowAllPathsToBO, Toujours)
SOAP_CLASSE(BOThresholdDefinition, TRemotable, PROPS_BOThresholdDefinition)

#define PROPS_ExchangeRatesEntry(X) \
    X(TXSDateTime, RateDate, Toujours) \
    X(double, ExchangeRateValue, Toujours) \
    X(bool, IsOwnRate, Toujours) \
    X(bool, IsDateIndependant, Toujours) \
    X(std::unique_ptr<ExchangeRateRequest>, Request, Optionnelle)
SOAP_CLASSE(ExchangeRatesEntry, TRemotable, PROPS_ExchangeRatesEntry)

#define PROPS_PeerGroupAdditionalParameters(X) \
    X(GeoLocation, Area, Toujours) \
    X(bool, UseOwnPeerGroup, Toujours)
SOAP_CLASSE(PeerGroupAdditionalParameters, TRemotable, PROPS_PeerGroupAdditionalParameters)

SOAP_TABLEAU(ArrayOfInt, std::int32_t)

#define PROPS_AdvancedRequestOptions(X) \
    X(std::unique_ptr<FieldDefinition>, Field, Optionnelle) \
    X(std::int32_t, Units, Toujours) \
    X(QString, CurrencyISOCode, Optionnelle) \
    X(QString, Dimension, Optionnelle) \
    X(EDimensionType, DefaultDimensionType, Toujours) \
    X(bool, HasDimensionSelection, Toujours) \
    X(bool, IsAbsolute, Toujours) \
    X(std::int32_t, Year, Toujours) \
    X(std::int32_t, Period, Toujours) \
    X(std::int32_t, Index_, Toujours) \
    X(ArrayOfInt, MultiDimIndices, Optionnelle) \
    X(DataRequestParametersFlags, RequestFlags, Toujours) \
    X(ERequestType, RequestType, Toujours) \
    X(std::int32_t, VariationTimeSpan, Toujours) \
    X(EValueType, ValueType, Toujours)
SOAP_CLASSE(AdvancedRequestOptions, TRemotable, PROPS_AdvancedRequestOptions)

#define PROPS_PeerGroupSelection(X) \
    X(PeerGroupType, GroupType, Toujours) \
    X(QString, Token, Optionnelle)
SOAP_CLASSE(PeerGroupSelection, TRemotable, PROPS_PeerGroupSelection)

#define PROPS_UEDUpdateError(X) \
    X(QString, ErrorLabel, Optionnelle) \
    X(QString, FieldId, Optionnelle)
SOAP_CLASSE(UEDUpdateError, TRemotable, PROPS_UEDUpdateError)

#define PROPS_UploadValue(X) \
    X(QString, CustomDataFieldId, Optionnelle)
SOAP_CLASSE(UploadValue, TRemotable, PROPS_UploadValue)

#define PROPS_UploadStringValue(X) \
    X(QString, Value, Optionnelle)
SOAP_CLASSE(UploadStringValue, UploadValue, PROPS_UploadStringValue)

SOAP_TABLEAU(ArrayOfUploadValue, std::unique_ptr<UploadValue>)

#define PROPS_UploadDataRow(X) \
    X(QString, BvDID, Optionnelle) \
    X(ArrayOfUploadValue, Values, Optionnelle)
SOAP_CLASSE(UploadDataRow, TRemotable, PROPS_UploadDataRow)

SOAP_TABLEAU(ArrayOfUEDUpdateError, std::unique_ptr<UEDUpdateError>)

#define PROPS_UEDUpdateResult(X) \
    X(ArrayOfUEDUpdateError, Errors, Optionnelle)
SOAP_CLASSE(UEDUpdateResult, TRemotable, PROPS_UEDUpdateResult)

#define PROPS_UploadNumericValue(X) \
    X(std::int32_t, Value, Toujours)
SOAP_CLASSE(UploadNumericValue, UploadValue, PROPS_UploadNumericValue)

#define PROPS_UploadDoubleValue(X) \
    X(double, Value, Toujours)
SOAP_CLASSE(UploadDoubleValue, UploadValue, PROPS_UploadDoubleValue)

#define PROPS_UploadMoneyValue(X) \
    X(QString, Currency, Optionnelle)
SOAP_CLASSE(UploadMoneyValue, UploadDoubleValue, PROPS_UploadMoneyValue)

#define PROPS_UploadNAValue(X)
SOAP_CLASSE(UploadNAValue, UploadValue, PROPS_UploadNAValue)

SOAP_TABLEAU(ArrayOfString, QString)

#define PROPS_UploadResult(X) \
    X(bool, Success, Toujours) \
    X(std::int32_t, IndexationProcessId, Toujours) \
    X(ArrayOfString, Errors, Optionnelle) \
    X(ArrayOfString, Warnings, Optionnelle) \
    X(ArrayOfString, UnMatchedRecords, Optionnelle)
SOAP_CLASSE(UploadResult, TRemotable, PROPS_UploadResult)

#define PROPS_UploadDateTimeValue(X) \
    X(TXSDateTime, Value, Toujours)
SOAP_CLASSE(UploadDateTimeValue, UploadValue, PROPS_UploadDateTimeValue)

#define PROPS_UEDModel(X) \
    X(QString, Id, Optionnelle) \
    X(QString, Name_, Optionnelle)
SOAP_CLASSE(UEDModel, TRemotable, PROPS_UEDModel)

#define PROPS_ChoiceValue2(X) \
    X(QString, Code, Optionnelle) \
    X(QString, Label_, Optionnelle)
SOAP_CLASSE(ChoiceValue2, TRemotable, PROPS_ChoiceValue2)

#define PROPS_CF_BaseValue(X)
SOAP_CLASSE(CF_BaseValue, TRemotable, PROPS_CF_BaseValue)

#define PROPS_CF_IntegerValue(X) \
    X(std::int32_t, Value, Toujours)
SOAP_CLASSE(CF_IntegerValue, CF_BaseValue, PROPS_CF_IntegerValue)

#define PROPS_CF_DoubleValue(X) \
    X(double, Value, Toujours)
SOAP_CLASSE(CF_DoubleValue, CF_BaseValue, PROPS_CF_DoubleValue)

#define PROPS_CF_DateValue(X) \
    X(TXSDateTime, Value, Toujours)
SOAP_CLASSE(CF_DateValue, CF_BaseValue, PROPS_CF_DateValue)

#define PROPS_SavedSearch(X) \
    X(QString, Id, Optionnelle) \
    X(QString, Label_, Optionnelle)
SOAP_CLASSE(SavedSearch, TRemotable, PROPS_SavedSearch)

SOAP_TABLEAU(ArrayOfCF_BaseValue, std::unique_ptr<CF_BaseValue>)

#define PROPS_CF_RepeatableValues(X) \
    X(ArrayOfCF_BaseValue, Values, Optionnelle)
SOAP_CLASSE(CF_RepeatableValues, CF_BaseValue, PROPS_CF_RepeatableValues)

#define PROPS_CF_ResetValue(X)
SOAP_CLASSE(CF_ResetValue, CF_BaseValue, PROPS_CF_ResetValue)

#define PROPS_CF_StringValue(X) \
    X(QString, Value, Optionnelle)
SOAP_CLASSE(CF_StringValue, CF_BaseValue, PROPS_CF_StringValue)

#define PROPS_UEDValue(X) \
    X(QString, FieldDescriptionId, Optionnelle)
SOAP_CLASSE(UEDValue, TRemotable, PROPS_UEDValue)

#define PROPS_UEDYearlyValue(X) \
    X(std::unique_ptr<UEDValue>, YearlyValue, Optionnelle) \
    X(std::int32_t, Day, Toujours) \
    X(std::int32_t, Month, Toujours) \
    X(std::int32_t, Year, Toujours)
SOAP_CLASSE(UEDYearlyValue, UEDValue, PROPS_UEDYearlyValue)

#define PROPS_UEDDateValue(X) \
    X(std::int32_t, Day, Toujours) \
    X(std::int32_t, Month, Toujours) \
    X(std::int32_t, Year, Toujours)
SOAP_CLASSE(UEDDateValue, UEDValue, PROPS_UEDDateValue)

#define PROPS_UEDStringValue(X) \
    X(QString, StringValue, Optionnelle)
SOAP_CLASSE(UEDStringValue, UEDValue, PROPS_UEDStringValue)

#define PROPS_UEDDoubleValue(X) \
    X(double, DoubleValue, Toujours)
SOAP_CLASSE(UEDDoubleValue, UEDValue, PROPS_UEDDoubleValue)

#define PROPS_UEDNumberValue(X) \
    X(std::int64_t, NumberValue, Toujours)
SOAP_CLASSE(UEDNumberValue, UEDValue, PROPS_UEDNumberValue)

#define PROPS_UEDChoiceValue(X) \
    X(std::unique_ptr<ChoiceValue2>, Choice, Optionnelle)
SOAP_CLASSE(UEDChoiceValue, UEDValue, PROPS_UEDChoiceValue)

#define PROPS_UEDCurrencyValue(X) \
    X(QString, CurrencyCode, Optionnelle)
SOAP_CLASSE(UEDCurrencyValue, UEDValue, PROPS_UEDCurrencyValue)

#define PROPS_UEDNAValue(X)
SOAP_CLASSE(UEDNAValue, UEDValue, PROPS_UEDNAValue)

SOAP_TABLEAU(ArrayOfUEDValue, std::unique_ptr<UEDValue>)

#define PROPS_UEDRepeatingValue(X) \
    X(ArrayOfUEDValue, Values, Optionnelle)
SOAP_CLASSE(UEDRepeatingValue, UEDValue, PROPS_UEDRepeatingValue)

#define PROPS_UEDFieldDescription(X) \
    X(QString, FieldId, Optionnelle) \
    X(QString, Label_, Optionnelle) \
    X(UEDFieldType, FieldType, Toujours) \
    X(QString, CurrencyFieldId, Optionnelle) \
    X(UEDDimensionType, DimensionType, Toujours)
SOAP_CLASSE(UEDFieldDescription, TRemotable, PROPS_UEDFieldDescription)

SOAP_TABLEAU(ArrayOfChoiceValue, std::unique_ptr<ChoiceValue2>)

#define PROPS_UEDFieldWithChoicesDescription(X) \
    X(ArrayOfChoiceValue, PossibleChoices, Optionnelle)
SOAP_CLASSE(UEDFieldWithChoicesDescription, UEDFieldDescription, PROPS_UEDFieldWithChoicesDescription)

SOAP_TABLEAU(ArrayOfExchangeRateRequest, std::unique_ptr<ExchangeRateRequest>)

SOAP_TABLEAU(ArrayOfMatchResult, std::unique_ptr<MatchResult>)

SOAP_TABLEAU(ArrayOfExchangeRatesEntry, std::unique_ptr<ExchangeRatesEntry>)

SOAP_TABLEAU(ArrayOfSavedSearch, std::unique_ptr<SavedSearch>)

SOAP_TABLEAU(ArrayOfCorporateGroupTreeNode, std::unique_ptr<CorporateGroupTreeNode>)

SOAP_TABLEAU(ArrayOfSelectionParameter, std::unique_ptr<SelectionParameter>)

SOAP_TABLEAU(ArrayOfAdvancedRequestOptions, std::unique_ptr<AdvancedRequestOptions>)

SOAP_TABLEAU(ArrayOfAccountTypePreference, std::unique_ptr<AccountTypePreference>)

SOAP_TABLEAU(ArrayOfPeerRankType, PeerRankType)

SOAP_TABLEAU(ArrayOfPeerGroupValueType, PeerGroupValueType)

SOAP_TABLEAU(ArrayOfFieldDefinition, std::unique_ptr<FieldDefinition>)

SOAP_TABLEAU(ArrayOfUploadDataRow, std::unique_ptr<UploadDataRow>)

SOAP_TABLEAU(ArrayOfUEDModel, std::unique_ptr<UEDModel>)

SOAP_TABLEAU(ArrayOfUEDFieldDescription, std::unique_ptr<UEDFieldDescription>)

#define OPERATIONS_RemoteAccessSoap(X) \
    X(SelectionResult, FindBySirenNumber, (QString, sessionHandle), (QString, sirenNumber)) \
    X(ArrayOfAccountTypePreference, GetAvailableAccountTypePreferences, (QString, sessionHandle)) \
    X(void, SetAccountTypePreference, (QString, sessionHandle), (AccountTypePreference, atp)) \
    X(QString, CreateQuery, (QString, sessionHandle), (QString, fieldCode)) \
    X(QString, CreateQueryExt, (QString, sessionHandle), (ArrayOfString, fieldCodes)) \
    X(QString, CreateQuery2, (QString, sessionHandle), (QString, fieldCode), (std::int32_t, year), (QString, currency)) \
    X(QString, CreateQuery2Ext, (QString, sessionHandle), (ArrayOfString, fieldCodes), (ArrayOfInt, years), (ArrayOfString, currencies)) \
    X(QString, CreateAdvancedQueryExt, (QString, sessionHandle), (ArrayOfAdvancedRequestOptions, requests)) \
    X(QString, CreateAdvancedQuery, (QString, sessionHandle), (AdvancedRequestOptions, req)) \
    X(QString, GetData, (QString, sessionHandle), (SelectionResult, selection), (QString, query), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (ResultFormatting, resultFormat)) \
    X(ArrayOfString, GetLabels, (QString, sessionHandle), (ArrayOfString, fieldCodes), (bool, fullLabels)) \
    X(ArrayOfString, GetLabelsFromModel, (QString, sessionHandle), (ArrayOfFieldDefinition, fieldDefs), (bool, fullLabels)) \
    X(QString, GetAvailableModels, (QString, sessionHandle)) \
    X(QString, GetYearlyDependantDataModelId, (QString, sessionHandle), (QString, recordUniqueId), (std::int32_t, absoluteOrRelativeYear)) \
    X(QString, GetAvailableFields, (QString, sessionHandle), (QString, modelId)) \
    X(QString, GetAllAvailableFields, (QString, sessionHandle), (QString, modelId)) \
    X(QString, CreateQueryFromListFormat, (QString, sessionHandle), (QString, listFormatName)) \
    X(QString, GetListData, (QString, sessionHandle), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (QString, listFormatName), (ResultFormatting, resultformat)) \
    X(PeerGroupSelection, GetStandardPeerGroup, (QString, sessionHandle)) \
    X(PeerGroupSelection, GetOwnPeerGroup, (QString, sessionHandle)) \
    X(PeerGroupSelection, GetRecordsPeerGroup, (QString, sessionHandle), (SelectionResult, selection)) \
    X(SelectionResult, GetPeerGroupFromParameters, (QString, sessionHandle), (QString, subjectCompanyUniqueId), (QString, proximityVariableLineId), (std::int32_t, year), (GroupSize, groupSize), (QString, currencyISOCode), (PeerGroupAdditionalParameters, additionalParams)) \
    X(QString, GetPeerValue, (QString, sessionHandle), (PeerGroupSelection, peerGroup), (QString, query), (PeerGroupValueType, valueType), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (ResultFormatting, resultFormat)) \
    X(QString, GetPeerValues, (QString, sessionHandle), (PeerGroupSelection, peerGroup), (QString, query), (ArrayOfPeerGroupValueType, valueTypes), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (ResultFormatting, resultFormat)) \
    X(QString, GetPeerPosition, (QString, sessionHandle), (PeerGroupSelection, peerGroup), (QString, query), (PeerRankType, rankType), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (ResultFormatting, resultFormat)) \
    X(QString, GetPeerPositions, (QString, sessionHandle), (PeerGroupSelection, peerGroup), (QString, query), (ArrayOfPeerRankType, rankTypes), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (ResultFormatting, resultFormat)) \
    X(ArrayOfString, GetReportSectionIds, (QString, sessionHandle)) \
    X(ArrayOfString, GetReportLayoutNames, (QString, sessionHandle)) \
    X(QString, GetReportSectionWithColumnLayout, (QString, sessionHandle), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (QString, sectionId), (QString, layout), (ResultFormatting, format)) \
    X(QString, GetReportSection, (QString, sessionHandle), (SelectionResult, selection), (std::int32_t, fromRecord), (std::int32_t, nrRecords), (QString, sectionId), (QString, currency), (ResultFormatting, format)) \
    X(ArrayOfString, GetReportLayoutHeader, (QString, sessionHandle), (SelectionResult, selection), (std::int32_t, position), (QString, layoutDescriptionXml), (QString, headerDefinition)) \
    X(SelectionResult, FindByName, (QString, sessionHandle), (QString, name_)) \
    X(SelectionResult, FindByBVDId, (QString, sessionHandle), (QString, id)) \
    X(SelectionResult, FindByRecordId, (QString, sessionHandle), (QString, id)) \
    X(SelectionResult, FindWithRecordSet, (QString, sessionHandle), (QString, recordset)) \
    X(ArrayOfString, GetAvailableSearches, (QString, session)) \
    X(ArrayOfString, GetAvailableSearchStepParameters, (QString, session), (QString, stepId)) \
    X(void, ClearSelection, (QString, sessionHandle)) \
    X(SelectionResult, Find, (QString, sessionHandle), (QString, selectionId), (ArrayOfSelectionParameter, parameters)) \
    X(SelectionResult, FindOr, (QString, sessionHandle), (QString, selectionToken)) \
    X(SelectionResult, FindAnd, (QString, sessionHandle), (QString, selectionToken)) \
    X(SelectionResult, FindNot, (QString, sessionHandle)) \
    X(SelectionResult, FindFormula, (QString, sessionHandle), (QString, formulaMadeOfSelectionToken)) \
    X(QString, GetStrategyDescription, (QString, sessionHandle), (StrategyType, strategyType)) \
    X(SelectionResult, LoadStrategyFromXml, (QString, sessionHandle), (QString, xml), (StrategyType, strategyType)) \
    X(QString, SaveStrategyToXml, (QString, sessionHandle), (StrategyType, strategyType)) \
    X(SelectionResult, FindWithStrategy, (QString, sessionHandle), (QString, strategy)) \
    X(void, AddRecordInRecordSet, (QString, sessionHandle), (ArrayOfString, uniqueIds), (QString, recordSetName)) \
    X(void, AddBvDIdInRecordSet, (QString, sessionHandle), (ArrayOfString, bvdIds), (QString, recordSetName)) \
    X(void, AddRecordInAlertSet, (QString, sessionHandle), (ArrayOfString, uniqueIds), (QString, recordSetName)) \
    X(void, AddRecordInAlertSetForRecipient, (QString, sessionHandle), (ArrayOfString, uniqueIds), (QString, recordSetName), (QString, recipientsEmails)) \
    X(void, RemoveRecordFromRecordSet, (QString, sessionHandle), (ArrayOfString, uniqueIds), (QString, recordSetName)) \
    X(void, RemoveRecordFromAlertSet, (QString, sessionHandle), (ArrayOfString, uniqueIds), (QString, recordSetName)) \
    X(ArrayOfExchangeRatesEntry, GetExchangeRates, (QString, sessionHandle), (QString, fromCurrencyIsoCode), (QString, toCurrencyIsoCode), (bool, useOwnRatesWhenAvailable), (TXSDateTime, lowerDateBound), (TXSDateTime, upperDateBound)) \
    X(ArrayOfExchangeRatesEntry, GetExchangeRateTable, (QString, sessionHandle), (bool, useOwnRatesWhenAvailable), (ArrayOfExchangeRateRequest, requestedExchangeRates)) \
    X(ArrayOfExchangeRatesEntry, GetAllExchangeRates, (QString, sessionHandle), (QString, fromCurrencyIsoCode), (QString, toCurrencyIsoCode), (bool, useOwnRatesWhenAvailable)) \
    X(ExchangeRatesEntry, GetExchangeRate, (QString, sessionHandle), (QString, fromCurrencyIsoCode), (QString, toCurrencyIsoCode), (TXSDateTime, rateDate), (bool, useOwnRatesWhenAvailable)) \
    X(ArrayOfString, GetListFormatNames, (QString, sessionHandle), (ListFormatType, listFormatType)) \
    X(SelectionResult, GetComparables, (QString, sessionHandle), (QString, targetId), (std::int32_t, groupSize), (ComparablesParameters, parameters)) \
    X(void, RemoveBvDIDFromRecordSet, (QString, sessionHandle), (ArrayOfString, bvdIds), (QString, recordSetName)) \
    X(bool, RemoveRecordSet, (QString, sessionHandle), (QString, recordSetName)) \
    X(ArrayOfMatchResult, Match, (QString, sessionHandle), (MatchCriteria, criteria), (ExclusionFilterFlags, exclusionFlags)) \
    X(ArrayOfMatchResult, MatchWithCustomRules, (QString, sessionHandle), (MatchCriteria, criteria), (ExclusionFilterFlags, exclusionFlags), (bool, strictSelection), (QString, customRules)) \
    X(ArrayOfCorporateGroupTreeNode, GetCorporateGroup, (QString, sessionHandle), (QString, bvdid), (CorporateGroupOptions, options)) \
    X(BOThresholdGraph, GetBOByThresholdAtEachLevel, (QString, sessionHandle), (QString, subjectCompanyBvDID), (BOTypeOption, type_), (bool, includeEdges), (bool, includeCTPIntermediaries), (BOThresholdDefinition, definition)) \
    X(ArrayOfSavedSearch, GetSavedSearches, (QString, sessionHandle), (SavedSearchType, itemType)) \
    X(void, UploadCustomFieldValues, (QString, sessionHandle), (QString, CF_Code), (ArrayOfString, bvdIds), (ArrayOfCF_BaseValue, values)) \
    X(void, DeleteAllCustomFieldData, (QString, sessionHandle), (QString, CF_Code)) \
    X(std::uint32_t, GetRemainingBvDCredits, (QString, sessionHandle)) \
    X(QString, GetDefaultRecordUniqueId, (QString, sessionHandle), (QString, model)) \
    X(QString, UED_CreateNewCompany, (QString, sessionHandle), (QString, modelId)) \
    X(QString, UED_CreateNewCompanyWithDefaultModel, (QString, sessionHandle)) \
    X(void, UED_DeleteAddedCompany, (QString, sessionHandle), (QString, id)) \
    X(void, UED_DeleteUserEditedData, (QString, sessionHandle), (QString, id)) \
    X(ArrayOfChoiceValue, UED_GetActivitiesCodes, (QString, sessionHandle), (QString, activityCodeType)) \
    X(ArrayOfString, UED_GetActivitiesTypes, (QString, sessionHandle)) \
    X(UEDModel, UED_GetDefaultNewCompanyModel, (QString, sessionHandle)) \
    X(UEDModel, UED_GetModelForRecord, (QString, sessionHandle), (QString, id)) \
    X(ArrayOfUEDModel, UED_GetNewCompanyPossibleModels, (QString, sessionHandle)) \
    X(ArrayOfUEDFieldDescription, UED_GetUserEditableFieldsForDefaultModel, (QString, sessionHandle)) \
    X(ArrayOfUEDFieldDescription, UED_GetUserEditableFieldsForModel, (QString, sessionHandle), (QString, modelId)) \
    X(ArrayOfUEDFieldDescription, UED_GetUserEditableFieldsForRecord, (QString, sessionHandle), (QString, id)) \
    X(void, UED_MergeAddedCompanyWithExistingCompany, (QString, sessionHandle), (QString, addedCompanyId), (QString, existingCompanyId)) \
    X(void, UED_SetMainActivityCode, (QString, sessionHandle), (QString, id), (QString, activityCodeType), (QString, activityCode)) \
    X(UEDUpdateResult, UED_UpdateCompany, (QString, sessionHandle), (QString, id), (ArrayOfUEDValue, values)) \
    X(UploadResult, UpdateMyDataTable, (QString, sessionHandle), (QString, table), (ArrayOfUploadDataRow, data), (bool, appendData)) \
    X(bool, DeleteMyDataAllValues, (QString, sessionHandle)) \
    X(bool, DeleteMyDataRecordsValues, (QString, sessionHandle), (ArrayOfString, bvdids)) \
    X(bool, DeleteMyDataTableValues, (QString, sessionHandle), (QString, table)) \
    X(QString, Open, (QString, username), (QString, password)) \
    X(QString, OpenToken, (QString, apitoken)) \
    X(QString, OpenProject, (QString, username), (QString, password), (QString, project)) \
    X(void, Close, (QString, sessionHandle)) \
    X(void, SetLanguage, (QString, sessionHandle), (QString, languageIsoAbbreviation))
SOAP_INTERFACE(RemoteAccessSoap, OPERATIONS_RemoteAccessSoap)
// clang-format on
