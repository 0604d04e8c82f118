/*
 * Checks which requests carry the user-os.* headers of a TWebClient and what those headers hold.
 * The fixture's server plays the statistics host, and a plain loopback server stands for a foreign
 * host. Expected values are worked out in the test from the Qt screen, the account name and the
 * machine identifier file that the fixture can rewrite. The identity helpers keep a cache, so the
 * tests empty it before they read identity values directly.
 */
#include "tests/web/statistiques_fixture.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>

// A first client tries two foreign addresses and must keep no header. A second one then calls the
// statistics host and keeps them all.
TEST_F(Statistiques, HeadersGoOnlyToTheStatisticsHost)
{
    zeltest::LoopbackServer plain;
    TWebClient other;
    plain.On("GET", "/stats", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    EXPECT_EQ(other.Get(plain.Url("/stats"))->StatusCode, 200);
    // The same host named otherwise is another host.
    EXPECT_EQ(other.Get(QStringLiteral("https://localhost:%1/stats").arg(fServer->Port()))->StatusCode, 200);
    EXPECT_TRUE(StatisticsHeaders(other).isEmpty());

    TWebClient client;
    // The relative "/stats" is joined to this base, so the host is recognised from the complete
    // URL and not from the argument of Get.
    client.SetDebutURL(fServer->Url(""));
    auto response = client.Get("/stats");
    ASSERT_EQ(response->StatusCode, 200) << response->StatusMessage.toStdString();
    EXPECT_EQ(StatisticsHeaders(client),
              QStringList({"user-os.name", "user-os.major", "user-os.minor", "user-os.build", "user-os.server",
                           "user-os.cpu_type", "user-os.nb_monitor", "user-os.current_resolution",
                           "user-os.current_x_resolution", "user-os.current_y_resolution", "user-os.current_zoom",
                           "user-os.unique_machine_id_hashed", "user-os.unique_user_id_hashed"}));
    const auto sent = fServer->LastRequest();
    const QSize size = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(sent.Header("user-os.name"), "Linux");
    // toUInt gives 0 both for "0" and for text that is not a number, so "0" is accepted by its own
    // comparison.
    for (const char *number : {"user-os.major", "user-os.minor", "user-os.build"})
        EXPECT_TRUE(QString::fromStdString(sent.Header(number)).toUInt() || sent.Header(number) == "0") << number;
    EXPECT_EQ(sent.Header("user-os.server"), "False");
    EXPECT_EQ(sent.Header("user-os.nb_monitor"), std::to_string(QGuiApplication::screens().size()));
    EXPECT_EQ(sent.Header("user-os.current_resolution"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    EXPECT_EQ(sent.Header("user-os.current_x_resolution"), std::to_string(size.width()));
    EXPECT_EQ(sent.Header("user-os.current_y_resolution"), std::to_string(size.height()));
    EXPECT_EQ(sent.Header("user-os.unique_machine_id_hashed"), kMachineIdHash);
    // The user digest is the SHA-512 of "name@machine identifier" in hexadecimal, with the
    // identifier in clear and not its own digest.
    const QByteArray identity = (UserName() + "@0123456789abcdef0123456789abcdef").toUtf8();
    EXPECT_EQ(sent.Header("user-os.unique_user_id_hashed"),
              QCryptographicHash::hash(identity, QCryptographicHash::Sha512).toHex().toStdString());

    // They stay on that client for its later requests, to any host.
    client.SetDebutURL("");
    client.Get(plain.Url("/stats"));
    EXPECT_EQ(plain.LastRequest().Header("user-os.unique_machine_id_hashed"), kMachineIdHash);
}

TEST_F(Statistiques, EmptyMachineIdentifierLeavesItsDigestOut)
{
    WriteMachineId("");
    TWebClient client;
    ASSERT_EQ(client.Get(fServer->Url("/stats"))->StatusCode, 200);
    const auto sent = fServer->LastRequest();
    EXPECT_FALSE(sent.HasHeader("user-os.unique_machine_id_hashed"));
    // With no identifier the user digest is still sent, over the name followed by a bare "@".
    EXPECT_EQ(sent.Header("user-os.unique_user_id_hashed"),
              QCryptographicHash::hash((UserName() + "@").toUtf8(), QCryptographicHash::Sha512).toHex().toStdString());

    // An empty value is not cached: the identifier is read again once it exists.
    WriteMachineId("0123456789abcdef0123456789abcdef");
    ViderCacheIdentite();
    EXPECT_EQ(MachineGuid(), "0123456789abcdef0123456789abcdef");
}

TEST(Identite, ZoomPathAndIdentity)
{
    // The zoom is relative to 96 ppi and written as a whole percentage: 100 * 100 / 96 = 104.17
    // gives "104%".
    const std::pair<int, const char *> zooms[] = {{96, "100%"}, {120, "125%"}, {144, "150%"}, {100, "104%"}, {192, "200%"}};
    for (auto [ppi, text] : zooms)
        EXPECT_EQ(FormaterZoomEcran(ppi), text) << ppi;
    EXPECT_EQ(ConstruireCheminLDAP("a.b"), "LDAP://DC=a,DC=b");
    EXPECT_EQ(ConstruireCheminLDAP("corp.zel.fr"), "LDAP://DC=corp,DC=zel,DC=fr");
    // The domain lookup depends on this variable; without it the result is an empty string.
    qunsetenv("USERDNSDOMAIN");
    EXPECT_EQ(RecupererGUIDDomaine(), "");
    ViderCacheIdentite();
    EXPECT_EQ(ConstruireIdentiteUtilisateur(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name) + "@" + MachineGuid());
}
