#pragma once
// The fake provider, the scripted browser engine and a recording of the boxes shown, for
// the sign-in and token-client tests.
#include "platform/net/HttpClient.h"
#include "platform/rtl/UiServices.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/fake_oauth_provider.h"
#include "tests/support/scripted_browser.h"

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
