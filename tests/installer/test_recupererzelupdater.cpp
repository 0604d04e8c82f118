// The fetch of the updater program from an HTTPS update server, and its offline copy.
#include "installer/RecupererZELUpdater.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "installer/GlobalMAJ.h"
#include "installer/GlobalMiseAJourManager.h"
#include "platform/net/HttpClient.h"
#include "tests/installer/attendre.h"
#include "tests/installer/livraison_fixture.h"
#include "tests/support/loopback_http.h"
#include "tests/support/peer_process.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <sys/stat.h>

using namespace zeltest;
using namespace std::chrono_literals;

namespace {

// These bytes are both the body the server sends and the input of the expected MD5, so the handler
// and the checks work from one source.
const std::string Programme = "programme de mise à jour";

// Each test gets its own HTTPS loopback server and an empty list of products. recuperer() runs one
// complete fetch against whatever address URLServeurMAJ holds at that moment, so a test can
// redirect it before calling.
class Recuperation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any fetch, so that the client accepts the certificate the loopback server
        // presents.
        net::THTTPClient::SetCABundle(QString::fromStdString(TestCertificates::Get().CAFile));
        // A request whose md5 equals the digest of Programme gets 204 without a body. Any other
        // value, "vide" included, gets the program itself.
        serveur.On("GET", "/api/maj_logiciel/ZELUpdater", [](const httplib::Request &req, httplib::Response &res) {
            const QByteArray attendu = QCryptographicHash::hash(QByteArray::fromStdString(Programme), QCryptographicHash::Md5).toHex();
            if (req.get_param_value("md5") == attendu.toStdString()) {
                res.status = 204;
                return;
            }
            res.set_content(Programme, "application/octet-stream");
        });
        // The address is a global that outlives the fixture, which is why TearDown clears it.
        URLServeurMAJ = serveur.BaseUrl();
        // The folder carries the test's name, so a copy fetched by one test cannot turn another
        // test's first fetch into a 204 or take the file name it expects.
        dossier = SandboxRoot() + QStringLiteral("/maj-") + QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u'/';
        QDir().mkpath(dossier);
    }
    void TearDown() override { URLServeurMAJ.clear(); }

    // Runs one fetch to its end.
    std::unique_ptr<TRecupererZELUpdaterThread> recuperer()
    {
        // The results are read from the thread object after WaitFor, so the caller receives it
        // finished and owns it.
        auto t = std::make_unique<TRecupererZELUpdaterThread>(produits, dossier, verrou, QStringLiteral("PROD"));
        t->Start();
        t->WaitFor();
        return t;
    }

    LoopbackServer serveur{LoopbackServer::Mode::Https};
    TProduitsMAJ produits;
    std::shared_ptr<rtl::TCriticalSection> verrou = std::make_shared<rtl::TCriticalSection>();
    QString dossier;
};

TEST_F(Recuperation, FirstFetchSendsVideAndWritesAPrivateCopy)
{
    const auto t = recuperer();
    ASSERT_TRUE(t->FichierOK());
    EXPECT_EQ(t->CheminZELUpdater(), dossier + QStringLiteral("ZELUpdater.exe"));
    EXPECT_EQ(Lire(t->CheminZELUpdater()).toStdString(), Programme);
    EXPECT_EQ(t->MD5ZELUpdater(),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(Programme), QCryptographicHash::Md5).toHex()));
    // The mask covers the read and write bits of group and others. Execute bits are outside it and
    // are not checked here.
    EXPECT_EQ(QFileInfo(t->CheminZELUpdater()).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    const RecordedRequest r = serveur.LastRequest();
    // With no copy on disk there is no digest to send, and the word vide takes its place.
    EXPECT_NE(r.target.find("md5=vide"), std::string::npos) << r.target;
    EXPECT_NE(r.target.find("canal=PROD"), std::string::npos) << r.target;

    // The copy is current now: 204, and nothing is written again.
    const QDateTime avant = QFileInfo(t->CheminZELUpdater()).lastModified();
    const auto t2 = recuperer();
    EXPECT_TRUE(t2->FichierOK());
    EXPECT_EQ(t2->CheminZELUpdater(), t->CheminZELUpdater());
    EXPECT_EQ(QFileInfo(t->CheminZELUpdater()).lastModified(), avant);
}

TEST_F(Recuperation, RunningCopyKeepsItsNameAndTheNewOneTakesTheNext)
{
    // The peer program is copied under the name for index 0 and started from there, so that name
    // belongs to a running executable during the fetch.
    const QString enCours = NomFichierZELUpdater(dossier, 0);
    QFile::copy(PeerProgram(), enCours);
    QFile::setPermissions(enCours, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto programme = StartPeer({QStringLiteral("sleep"), QStringLiteral("20000")}, {}, enCours);
    EXPECT_EQ(NomLibreZELUpdater(dossier), dossier + QStringLiteral("ZELUpdater-1.exe"));
    const auto t = recuperer();
    ASSERT_TRUE(t->FichierOK());
    EXPECT_EQ(t->CheminZELUpdater(), dossier + QStringLiteral("ZELUpdater-1.exe"));
    EXPECT_EQ(Lire(t->CheminZELUpdater()).toStdString(), Programme);
    // The peer has to outlive the fetch for its name to stay busy. It is stopped only here, and
    // waited for so that no process remains.
    programme->kill();
    programme->waitForFinished();
}

TEST_F(Recuperation, PlainHttpIsNeverTrustedWithTheProgram)
{
    LoopbackServer http;
    http.On("GET", "/api/maj_logiciel/ZELUpdater", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(Programme, "application/octet-stream");
    });
    // This server would hand over the program if asked, so a request count of zero shows that the
    // refusal comes before anything is sent.
    URLServeurMAJ = http.BaseUrl();
    const auto t = recuperer();
    EXPECT_FALSE(t->FichierOK());
    EXPECT_EQ(http.RequestCount("/api/maj_logiciel/ZELUpdater"), 0u);
    EXPECT_FALSE(QFileInfo::exists(NomFichierZELUpdater(dossier, 0)));
}

ino_t numeroInode(const QString &chemin)
{
    // Zero-initialised, so a failed stat yields inode 0.
    struct stat st {};
    ::stat(QFile::encodeName(chemin).constData(), &st);
    return st.st_ino;
}

// Adds nothing to the manager; it gives New a type of the test's own to build.
class TManagerOffLine : public TGlobalMAJManager {};

TEST(RecuperationOffLine, IdenticalCopyIsNotCopiedAgain)
{
    auto manager = TGlobalMAJManager::New<TManagerOffLine>();
    const QString source = SandboxRoot() + QStringLiteral("/source-offline");
    Ecrire(source + QStringLiteral("/ZELUpdater.exe"), "programme hors ligne");
    manager->SetDossierInstallOffLine(source);
    manager->CopierZELUpdaterOffLine();
    ASSERT_TRUE(manager->ZELUpdaterPret());
    const QString copie = manager->CheminZELUpdater();
    EXPECT_EQ(Lire(copie), QByteArray("programme hors ligne"));
    // A copy would be a new file (written beside, then renamed): the same inode means none.
    const ino_t inode = numeroInode(copie);
    // The source still has the same content as the copy, so this call has to succeed without
    // writing.
    manager->CopierZELUpdaterOffLine();
    EXPECT_TRUE(manager->ZELUpdaterPret());
    EXPECT_EQ(numeroInode(copie), inode);

    // With the source gone the call throws, and the ready state left by the two earlier successes
    // must not survive it.
    QFile::remove(source + QStringLiteral("/ZELUpdater.exe"));
    EXPECT_THROW(manager->CopierZELUpdaterOffLine(), rtl::Exception);
    EXPECT_FALSE(manager->ZELUpdaterPret());
}

} // namespace
