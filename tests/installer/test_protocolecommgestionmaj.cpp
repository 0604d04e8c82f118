/*
 * Builds the messages that report an installation or an uninstallation, decodes them again and
 * compares texts and fields, with no pipe or process involved. Round trips show that builder and
 * decoder agree; messages written by hand cover what the builder does not produce, such as missing
 * keys, malformed GUIDs or a NUL character. Install messages go through a small helper that
 * gathers the output parameters, while uninstall messages are decoded directly. The tests share
 * only a constant GUID, so their order does not matter.
 */
#include "installer/ProtocoleCommGestionMAJ.h"

#include <gtest/gtest.h>

namespace {

const QUuid Produit = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));

struct Install {
    bool valide;
    QUuid guid;
    std::int32_t config, version, commun, offline, erreur;
    bool succes;
};

// The struct is zeroed first, so a field the decoder leaves alone reads as 0 or false rather than
// as garbage. Refused messages return normally, with valide false.
Install decoder(const QString &message)
{
    Install r{};
    r.valide = DecoderMessageInstall(message, r.guid, r.config, r.version, r.commun, r.offline, r.succes, r.erreur);
    return r;
}

TEST(ProtocoleInstall, BuildsPairsInOrderAndLeavesOutCommonNumberUpToZero)
{
    // Success is written as -1 and failure as 0. The common version is 0 here, so its key is
    // absent, whereas VersionOFFLine is written even when it is 0.
    EXPECT_EQ(ConstruireMessageInstall(Produit, 0, 57, 0, 0, true, 0),
              QStringLiteral("INSTALL?GUIDProduit={0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}&IdentConfig=0&Succes=-1"
                             "&ErreurDeploiement=0&Version=57&VersionOFFLine=0"));
    EXPECT_EQ(ConstruireMessageInstall(Produit, 3, 57, 12, 4, false, 1),
              QStringLiteral("INSTALL?GUIDProduit={0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}&IdentConfig=3&Succes=0"
                             "&ErreurDeploiement=1&Version=57&VersionCommun=12&VersionOFFLine=4"));
    EXPECT_FALSE(ConstruireMessageInstall(Produit, 3, 57, -1, 4, false, 1).contains(QLatin1String("VersionCommun")));
}

TEST(ProtocoleInstall, RoundTripsEveryField)
{
    const Install r = decoder(ConstruireMessageInstall(Produit, 7, 57, 12, 4, false, 1));
    EXPECT_TRUE(r.valide);
    EXPECT_EQ(r.guid, Produit);
    EXPECT_EQ(r.config, 7);
    EXPECT_EQ(r.version, 57);
    EXPECT_EQ(r.commun, 12);
    EXPECT_EQ(r.offline, 4);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.erreur, 1);

    const Install sansCommun = decoder(ConstruireMessageInstall(Produit, 0, 57, 0, 0, true, 0));
    EXPECT_TRUE(sansCommun.valide);
    // The omitted key comes back as -1 and not as the 0 that was passed in, so this one value does
    // not survive the round trip.
    EXPECT_EQ(sansCommun.commun, -1);
    EXPECT_TRUE(sansCommun.succes);
}

TEST(ProtocoleInstall, ValidityAndDefaults)
{
    const QString g = QStringLiteral("GUIDProduit={0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    // A valid message needs the upper-case INSTALL prefix, a GUID in braces, a configuration of at
    // least 0 and one version above zero: Version=0 passes with VersionCommun=3 but not with
    // VersionCommun=0. Key names and the GUID's letters may be in either case.
    struct Cas {
        QString message;
        bool valide;
    } cas[] = {
        {QStringLiteral("INSTALL?") + g + QStringLiteral("&IdentConfig=0&Version=0&VersionCommun=0"), false},
        {QStringLiteral("INSTALL?") + g + QStringLiteral("&IdentConfig=0&Version=0&VersionCommun=3"), true},
        {QStringLiteral("INSTALL?") + g + QStringLiteral("&IdentConfig=-1&Version=5"), false},
        {QStringLiteral("INSTALL?") + g + QStringLiteral("&Version=5"), false},  // no configuration: -1
        {QStringLiteral("INSTALL?GUIDProduit={not-a-guid}&IdentConfig=0&Version=5"), false},
        {QStringLiteral("INSTALL?GUIDProduit=0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9&IdentConfig=0&Version=5"), false},
        {QStringLiteral("install?") + g + QStringLiteral("&IdentConfig=0&Version=5"), false},
        {QStringLiteral("UNINSTALL?") + g + QStringLiteral("&IdentConfig=0&Version=5"), false},
        {QStringLiteral("INSTALL?") + g.toLower() + QStringLiteral("&identconfig=2&VERSION=5"), true},
        {QString(), false},
        // an unquoted NUL once made the split loop for ever
        {QStringLiteral("INSTALL?") + g + QString(QChar(0)) + QStringLiteral("&IdentConfig=0&Version=5"), true},
        {QStringLiteral("INSTALL?") + QString(QChar(0)), false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(decoder(c.message).valide, c.valide) << c.message.toStdString();

    // Unreadable or missing values do not invalidate the message: "abc" counts as failure, a
    // missing error number gives 0 and a missing offline version gives -1.
    const Install d = decoder(QStringLiteral("INSTALL?") + g + QStringLiteral("&identconfig=2&VERSION=5&Succes=abc"));
    EXPECT_EQ(d.config, 2);
    EXPECT_EQ(d.version, 5);
    EXPECT_FALSE(d.succes);
    EXPECT_EQ(d.erreur, 0);
    EXPECT_EQ(d.offline, -1);
}

TEST(ProtocoleInstall, SuccessSpellings)
{
    const QString debut = QStringLiteral("INSTALL?GUIDProduit={0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}&IdentConfig=0"
                                         "&Version=5&Succes=");
    // Any non-zero number means success, so "7" passes like "-1"; among words, only "True" does
    // here. Empty or unknown text counts as failure.
    const std::pair<const char *, bool> cas[] = {{"-1", true}, {"0", false}, {"True", true}, {"False", false},
                                                 {"7", true},  {"", false}, {"oui", false}};
    for (const auto &[texte, attendu] : cas)
        EXPECT_EQ(decoder(debut + QLatin1String(texte)).succes, attendu) << texte;
}

TEST(ProtocoleUninstall, RoundTripAndValidity)
{
    QUuid guid;
    // Starts at a value no message here carries, so the 4 must come from the decoder.
    std::int32_t config = 99;
    bool succes = false;
    ASSERT_TRUE(DecoderMessageUninstall(ConstruireMessageUninstall(Produit, 4, true), guid, config, succes));
    EXPECT_EQ(guid, Produit);
    EXPECT_EQ(config, 4);
    EXPECT_TRUE(succes);

    // A negative configuration, a null GUID and an install message are each refused. The variables
    // are reused, and only the return value counts here.
    EXPECT_FALSE(DecoderMessageUninstall(ConstruireMessageUninstall(Produit, -1, true), guid, config, succes));
    EXPECT_FALSE(DecoderMessageUninstall(ConstruireMessageUninstall(QUuid(), 1, true), guid, config, succes));
    EXPECT_FALSE(DecoderMessageUninstall(ConstruireMessageInstall(Produit, 1, 5, 0, 0, true, 0), guid, config, succes));
    // The separator after the prefix may be any character.
    EXPECT_TRUE(DecoderMessageUninstall(
        QStringLiteral("UNINSTALL|GUIDProduit={0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}&IdentConfig=0&Succes=0"), guid,
        config, succes));
    // The message is valid although it reports a failure: the return value concerns its form, and
    // succes its content.
    EXPECT_FALSE(succes);
}

TEST(ProtocoleNom, PipeNameCarriesTheProcessId) { EXPECT_EQ(NomServeurPipeMAJ(4242), QStringLiteral("Pipe_ZELSuite4242")); }

} // namespace
