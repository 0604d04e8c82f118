/*
 * Checks the reference counting of ISmart, the block reuse of Shared::Assign, and the scope-exit
 * actions made by Defer. TCounted records each destruction in gFreed, so the tests see when an
 * object dies and not only that it does. The Defer tests log what ran, and some change the global
 * application state, which the fixture resets after each test.
 */
#include "foundation/SmartPtr.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Ids in order of destruction; shared by all tests here, hence cleared in SetUp.
std::vector<int> gFreed;

struct TCounted {
    explicit TCounted(int id = 0) : id(id) {}
    ~TCounted() { gFreed.push_back(id); }
    int id;
};

class SmartPtrTest : public ::testing::Test {
protected:
    void SetUp() override { gFreed.clear(); }
    // Undoes Terminate and Shutdown, which would otherwise keep deferred actions from running in
    // later tests.
    void TearDown() override { rtl::Application().Reset(); }
};

} // namespace

TEST_F(SmartPtrTest, ObjectGoesWithTheLastReference)
{
    ISmart<TCounted> first = Shared<TCounted>::Make(1);
    ISmart<TCounted> second = first;
    EXPECT_EQ(first.RefCount(), 2);
    EXPECT_EQ(second()->id, 1);
    first.Reset();
    EXPECT_TRUE(gFreed.empty());
    EXPECT_EQ(second.RefCount(), 1);
    second = nullptr;
    EXPECT_EQ(gFreed, std::vector<int>{1});
    EXPECT_EQ(second.Invoke(), nullptr);
}

TEST_F(SmartPtrTest, AssignReusesTheBlockOnlyForItsLastReference)
{
    // The only variable: the old object goes at once and the block stays.
    ISmart<TCounted> only;
    Shared<TCounted>::Assign(only, new TCounted(1));
    // Kept as a bare address for comparison: equality after the next Assign shows that the count
    // block was reused, not allocated again.
    const void *block = only.HolderBlock();
    Shared<TCounted>::Assign(only, new TCounted(2));
    EXPECT_EQ(gFreed, std::vector<int>{1});
    EXPECT_EQ(only.HolderBlock(), block);
    EXPECT_EQ(only.RefCount(), 1);
    EXPECT_EQ(only->id, 2);

    // One of two variables: the other keeps the old object in the old block.
    ISmart<TCounted> other = only;
    // The count is 2 here, so replacing the object in place would change it for other as well;
    // only has to move to a new block.
    Shared<TCounted>::Assign(only, new TCounted(3));
    EXPECT_EQ(gFreed, std::vector<int>{1});
    EXPECT_NE(only.HolderBlock(), other.HolderBlock());
    EXPECT_EQ(other->id, 2);
    EXPECT_EQ(other.RefCount(), 1);
    EXPECT_EQ(only->id, 3);
    EXPECT_EQ(only.RefCount(), 1);

    // Assigning the object it already holds changes nothing.
    Shared<TCounted>::Assign(only, only.Invoke());
    EXPECT_EQ(only->id, 3);
    EXPECT_EQ(gFreed, std::vector<int>{1});
}

TEST_F(SmartPtrTest, CountHoldsUnderConcurrentCopies)
{
    ISmart<TCounted> shared = Shared<TCounted>::Make(7);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                ISmart<TCounted> copy = shared;
                ISmart<TCounted> moved = std::move(copy);
            }
        });
    for (auto &t : threads)
        t.join();
    // All threads are joined and their captures gone, so a lost or doubled count update would show
    // as a value other than 1.
    EXPECT_EQ(shared.RefCount(), 1);
    shared.Reset();
    EXPECT_EQ(gFreed, std::vector<int>{7});
}

TEST_F(SmartPtrTest, DeferRunsOnEveryWayOutUnlessCancelledOrClosing)
{
    std::vector<QString> ran;
    {
        auto d = Defer([&] { ran.push_back("normal"); });
        EXPECT_FALSE(d->Canceled());
    }
    try {
        auto d = Defer([&] { ran.push_back("unwinding"); });
        throw rtl::EConvertError("boom");
    } catch (const rtl::EConvertError &) {
    }
    {
        auto d = Defer([&] { ran.push_back("cancelled"); });
        d->Cancel();
        EXPECT_TRUE(d()->Canceled());
    }
    ISmart<TDeferExec> kept;
    {
        auto d = Defer([&] { ran.push_back("last copy"); });
        // The action belongs to the last reference, not to the scope: d ends here, but the action
        // waits for kept.Reset().
        kept = d;
    }
    EXPECT_EQ(ran, (std::vector<QString>{"normal", "unwinding"}));
    kept.Reset();
    EXPECT_EQ(ran.back(), "last copy");

    // Closing: terminating, or the application being destroyed.
    ran.clear();
    rtl::Application().Terminate();
    { auto d = Defer([&] { ran.push_back("terminated"); }); }
    // Clears the terminated state first, so that the next block tests Shutdown alone.
    rtl::Application().Reset();
    rtl::Application().Shutdown();
    { auto d = Defer([&] { ran.push_back("destroying"); }); }
    EXPECT_TRUE(ran.empty());
}

TEST_F(SmartPtrTest, DeferErrorsComeOutOfTheReleaseExceptWhileUnwinding)
{
    try {
        auto d = Defer([] { throw rtl::EInvalidOperation("fin impossible"); });
        // Releases inside the try block by an explicit call, so the error surfaces here and the
        // line after it must not be reached.
        d.Reset(); // the point of release
        ADD_FAILURE() << "the release did not raise";
    } catch (const rtl::EInvalidOperation &e) {
        EXPECT_EQ(e.Message(), "fin impossible");
    }
    // The usual release: the local variable leaving its scope.
    try {
        {
            auto d = Defer([] { throw rtl::EInvalidOperation("fin de bloc"); });
        }
        ADD_FAILURE() << "leaving the scope did not raise";
    } catch (const rtl::EInvalidOperation &e) {
        EXPECT_EQ(e.Message(), "fin de bloc");
    }

    // During unwinding the first exception goes on; the second is dropped after running.
    bool secondRan = false;
    try {
        // The release happens while "first" is already in flight. An exception leaving a
        // destructor at that point would end the program through std::terminate, so it has to be
        // swallowed.
        auto d = Defer([&] {
            secondRan = true;
            throw rtl::EInvalidOperation("second");
        });
        throw rtl::EConvertError("first");
    } catch (const rtl::EConvertError &e) {
        EXPECT_EQ(e.Message(), "first");
    }
    EXPECT_TRUE(secondRan);
}

TEST_F(SmartPtrTest, SharedStringBuilderIsOneBufferForAllItsReferences)
{
    ISmart<rtl::TStringBuilder> builder = SharedStringBuilder();
    EXPECT_GE(builder->Capacity(), 512);
    ISmart<rtl::TStringBuilder> alias = builder;
    // Both names write to one buffer, so the pieces join in call order: "Ligne ", 3, then "." and
    // "!".
    builder->Append("Ligne ").Append(3);
    alias->Append(u'.').Append('!');
    EXPECT_EQ(builder->ToString(), "Ligne 3.!");
}
