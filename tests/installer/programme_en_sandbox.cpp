// The installer's journal and data folder sit beside the program. Its tests reach the
// program through a link in the sandbox, so that they write there and not in the build
// tree, where the other test programs write too.
#include "foundation/GlobalAppQuorlin.h"
#include "platform/rtl/Application.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ProgrammeEnSandbox : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString reel = rtl::Application().ExeName();
        const QString dossier = zeltest::SandboxRoot() + QStringLiteral("/programme");
        const QString lien = dossier + u'/' + QFileInfo(reel).fileName();
        ASSERT_TRUE(QDir().mkpath(dossier));
        ASSERT_TRUE(QFile::link(reel, lien));
        rtl::Application().SetExeName(lien);
        // Kept for the run, even by tests that put the program's own name back.
        ASSERT_EQ(RecupererRepertoireDonnees(), dossier + u'/');
    }
};

[[maybe_unused]] const ::testing::Environment *const gProgrammeEnSandbox =
    ::testing::AddGlobalTestEnvironment(new ProgrammeEnSandbox);

} // namespace
