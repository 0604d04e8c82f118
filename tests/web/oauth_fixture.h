#pragma once
// The fake provider, the scripted browser engine and a recording of the boxes shown, for
// the sign-in and token-client tests.
#include "platform/net/HttpClient.h"
#include "platform/rtl/UiServices.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/fake_oauth_provider.h"
#include "tests/support/scripted_browser.h"
#include "web/GlobalWeb.OAuth.h"

#include <QStringList>
#include <gtest/gtest.h>

class OAuthFixture : public ::testing::Test {
protected:
    OAuthFixture()
        : fEngine(QString::fromStdString(zeltest::TestCertificates::Get().CAFile)), fUi(fRecorder)
    {
        net::THTTPClient::SetCABundle(QString::fromStdString(zeltest::TestCertificates::Get().CAFile));
    }
    ~OAuthFixture() override { net::THTTPClient::SetCABundle(QString()); }

    // A sign-in against the fake provider, its browser profile in the named folder.
    void PrepareSignIn(TWebAuthent &auth, const QString &cacheName) const
    {
        auth.OAuth2Option().ClientId = QString::fromStdString(fProvider.ClientId);
        auth.OAuth2Option().ClientSecret = QString::fromStdString(fProvider.ClientSecret);
        auth.OAuth2Option().Scopes = QStringList{"openid", "offline access"};
        auth.RequeteAuthent().URL = fProvider.AuthorizeUrl();
        auth.RequeteToken().URL = fProvider.TokenUrl();
        auth.CallBackID = fProvider.CallbackUrl();
        auth.NomRepertoireCache = cacheName;
    }

    // A sign-in that went through: no box, a token the provider issued, its lifetime.
    void ExpectSignedIn(const TWebReponseAuthent &reply) const
    {
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('|').toStdString();
        EXPECT_TRUE(reply.AuthentificationReussie);
        EXPECT_TRUE(fProvider.Issued(reply.AccessToken.toStdString())) << reply.AccessToken.toStdString();
        EXPECT_EQ(reply.ExpiresIn, 3600);
    }

    // Each fault the provider makes shows its boxes and gives an empty result; a refused
    // authorization exchanges nothing.
    void ExpectProviderFaultsRefused(TWebAuthent &auth)
    {
        using Fault = zeltest::FakeOAuthProvider::Fault;
        struct Row { Fault fault; QStringList boxes; } rows[] = {
            {Fault::AccessDenied, {"L'erreur suivante a été renvoyée par le serveur d'authentification :\r\naccess_denied"}},
            {Fault::WrongState, {"La réponse ne semble pas venir du même serveur."}},
            {Fault::TokenStatus400, {"Erreur renvoyée par le serveur : Bad Request", "Le token renvoyé par le serveur est vide."}},
            {Fault::TokenStatus500,
             {"Erreur renvoyée par le serveur : Internal Server Error", "Le token renvoyé par le serveur est vide."}},
            {Fault::TokenNotJson, {"La réponse reçue ne vient pas du serveur.", "Le token renvoyé par le serveur est vide."}},
            // "code=" is not read out of "error_code=": nothing is exchanged.
            {Fault::ErrorCodeOnly, {"Le token renvoyé par le serveur est vide."}},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(int(row.fault));
            fRecorder.Clear();
            fProvider.Faults = row.fault;
            fProvider.Server().ClearRequests();
            const TWebReponseAuthent reply = auth.AfficherAuthentification();
            EXPECT_EQ(Boxes(), row.boxes);
            EXPECT_FALSE(reply.AuthentificationReussie);
            EXPECT_TRUE(reply.AccessToken.isEmpty());
            EXPECT_TRUE(reply.ReponseComplete.isEmpty());
            if (row.fault == Fault::ErrorCodeOnly || row.fault == Fault::WrongState || row.fault == Fault::AccessDenied) {
                EXPECT_EQ(fProvider.Server().RequestCount("/token"), 0u);
            }
        }
        fProvider.Faults = Fault::None;
        fRecorder.Clear();
    }

    QStringList Boxes() const
    {
        QStringList texts;
        for (const auto &call : fRecorder.Boxes())
            texts << call.text;
        return texts;
    }

    zeltest::FakeOAuthProvider fProvider;
    zeltest::ScopedScriptedEngine fEngine;
    zeltest::RecordingUiServices fRecorder;
    rtl::ScopedUiServices fUi;
};
