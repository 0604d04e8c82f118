/*
 * Checks how objects described by field tables are written to JSON and read back. TLivraison owns
 * a list of TFichier, and their fields cover integers of three widths, text, an enum, a date, a
 * boolean and a nested list. An object is filled, written, compared with the exact text, read back
 * and written again, so a change on either side shows. Texts of the wrong shape, type or range
 * must raise EConvertError.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RestJson.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace Livraisons {

enum class TEtat : std::uint8_t { efATelecharger, efDeployé, efErreur };
ZEL_ENUM(TEtat, "Livraisons", efATelecharger, efDeployé, efErreur)

class TFichier {
public:
    virtual ~TFichier() = default;
    std::int32_t FIdFichier = 0;
    QString FNom;
    TEtat FEtatFichier = TEtat::efATelecharger;
    std::int64_t FTailleFichier = 0;
    double FDatePublication = 0;
    QString FURL_CDN;
    bool FVisible = false;
    // The order here is the order of the JSON keys. FDatePublication is a plain double, so its
    // date type has to be named for it to be written as a date.
    ZEL_CLASS(TFichier, "Livraisons", void, ZEL_FIELD(FIdFichier), ZEL_FIELD(FNom), ZEL_FIELD(FEtatFichier),
              ZEL_FIELD(FTailleFichier), ZEL_FIELD_T(FDatePublication, TypeInfoTDateTime()), ZEL_FIELD(FURL_CDN),
              ZEL_FIELD(FVisible))
};

class TLivraison {
public:
    virtual ~TLivraison() = default;
    std::vector<std::unique_ptr<TFichier>> FListeFichierMAJ;
    std::int16_t FModeInstall = 0;
    std::int64_t FTailleTotale = 0;
    ZEL_CLASS(TLivraison, "Livraisons", void, ZEL_FIELD(FListeFichierMAJ), ZEL_FIELD(FModeInstall),
              ZEL_FIELD(FTailleTotale))
};

} // namespace Livraisons

using namespace Livraisons;

TEST(RestJson, KeysValuesAndRoundTrip)
{
    // A leading F is dropped and the next letter lowered; Nom has no F and is only lowered.
    EXPECT_EQ(RestJsonKey("FURL_CDN"), u"uRL_CDN");
    EXPECT_EQ(RestJsonKey("FListeFichierMAJ"), u"listeFichierMAJ");
    EXPECT_EQ(RestJsonKey("Nom"), u"nom");

    TLivraison l;
    l.FModeInstall = 2;
    auto f = std::make_unique<TFichier>();
    f->FIdFichier = 7;
    f->FNom = "a\\b";
    f->FEtatFichier = TEtat::efDeployé;
    // Too large for 32 bits, so a narrowed size would show.
    f->FTailleFichier = 5000000000LL;
    f->FDatePublication = EncodeDateTime(2024, 3, 5, 14, 7, 9, 120);
    f->FURL_CDN = "https://cdn/x";
    f->FVisible = true;
    l.FListeFichierMAJ.push_back(std::move(f));
    const QString json = RestObjectToJsonString(&l);
    EXPECT_EQ(json, QString::fromUtf8("{\"listeFichierMAJ\":[{\"idFichier\":7,\"nom\":\"a\\\\b\",\"etatFichier\":\"efDeploy\\u00E9\","
                                      "\"tailleFichier\":5000000000,\"datePublication\":\"2024-03-05T14:07:09.120Z\","
                                      "\"uRL_CDN\":\"https://cdn/x\",\"visible\":true}],\"modeInstall\":2,\"tailleTotale\":0}"));

    const std::unique_ptr<TLivraison> back = RestJsonToObject<TLivraison>(json);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->FListeFichierMAJ.size(), 1u);
    const TFichier &g = *back->FListeFichierMAJ[0];
    EXPECT_EQ(g.FEtatFichier, TEtat::efDeployé);
    EXPECT_EQ(g.FTailleFichier, 5000000000LL);
    // Compared exactly: the milliseconds in the text must be enough to rebuild the same double.
    EXPECT_EQ(g.FDatePublication, l.FListeFichierMAJ[0]->FDatePublication);
    EXPECT_EQ(g.FURL_CDN, u"https://cdn/x");
    EXPECT_TRUE(g.FVisible);
    EXPECT_EQ(RestObjectToJsonString(back.get()), json);

    const std::unique_ptr<TLivraison> empty = RestJsonToObject<TLivraison>("{\"listeFichierMAJ\":[]}");
    EXPECT_TRUE(empty->FListeFichierMAJ.empty());
    EXPECT_EQ(RestObjectToJsonString(empty.get()), u"{\"listeFichierMAJ\":[],\"modeInstall\":0,\"tailleTotale\":0}");
}

TEST(RestJson, ConversionErrors)
{
    // 70000 is beyond the 32767 of an int16 field and must raise, not wrap around.
    for (const char *text : {"[1]", "42", "pas du json", "{\"modeInstall\":\"2\"}", "{\"modeInstall\":70000}",
                             "{\"listeFichierMAJ\":[{\"etatFichier\":\"efInconnu\"}]}", "{\"listeFichierMAJ\":{}}"})
        EXPECT_THROW(RestJsonToObject<TLivraison>(QString::fromUtf8(text)), EConvertError) << text;
}
