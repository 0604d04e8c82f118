/*
 * Checks that only one process at a time holds a key, and that a refused claim brings the holder
 * forward. The rival claims come from separate peer processes, which report through their exit
 * code or a line of output. The handler has to run on the main thread, so the test waits for it
 * with WaitUntil.
 */
#include "platform/os/SingleInstance.h"

#include "platform/rtl/MainThread.h"
#include "tests/support/peer_process.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

int claimFromAnotherProcess(const QString &key)
{
    QProcess peer;
    peer.start(zeltest::PeerProgram(), {"claim", key});
    // The peer exits with 0 when it got the key and 1 when another copy holds it; -1 means it did
    // not end in time.
    return peer.waitForFinished(10000) ? peer.exitCode() : -1;
}

} // namespace

TEST(SingleInstance, TheRunningCopyIsFoundAndComesForwardOnItsMainThread)
{
    int activations = 0;
    bool onMainThread = false;
    os::SetActivationHandler([&] {
        ++activations;
        onMainThread = rtl::IsMainThread();
    });
    const QString key = QStringLiteral("TApplication|Probe %1").arg(getpid());
    ASSERT_TRUE(os::ClaimSingleInstance(key));

    EXPECT_EQ(claimFromAnotherProcess(key), 1);
    EXPECT_TRUE(rtl::WaitUntil([&] { return activations == 1; }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(onMainThread);

    // Another key is another program: it starts, and nobody comes forward.
    EXPECT_EQ(claimFromAnotherProcess(key + " bis"), 0);

    // Once released, the next copy runs on its own.
    os::ReleaseSingleInstance();
    EXPECT_EQ(claimFromAnotherProcess(key), 0);
    // Runs what may still be queued for the main thread, so that a late activation would be
    // counted below.
    rtl::CheckSynchronize();
    EXPECT_EQ(activations, 1);
    // The handler refers to locals of this test and must be gone before they are.
    os::SetActivationHandler(nullptr);
}

TEST(SingleInstance, CopiesStartingTogetherElectOne)
{
    const QString key = QStringLiteral("TApplication|Together %1").arg(getpid());
    std::vector<std::unique_ptr<QProcess>> copies;
    // The copies are given 30 seconds so that the winner still holds the key while the others try.
    for (int i = 0; i < 6; ++i)
        copies.push_back(zeltest::StartPeer({"claim", key, "30000"}));
    int winners = 0, losers = 0;
    for (auto &copy : copies) {
        const QString outcome = zeltest::ReadPeerLine(*copy, 10000);
        // A copy that gives no answer counts for neither side, so the totals would fall short of 1
        // and 5.
        winners += outcome == "won";
        losers += outcome == "lost";
    }
    for (auto &copy : copies)
        copy->kill();
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(losers, 5);
}
