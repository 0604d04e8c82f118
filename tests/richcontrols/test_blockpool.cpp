// The fixed-size block pool of tree items and atoms: blocks never overlap and keep their
// contents, freed blocks are reused, a page goes back once empty (one spare kept per
// size), and requests above the largest block size go to operator new. Each test owns its
// pool; ASan checks every write stays inside the pages.
#include "richcontrols/Didar.Utils.BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct TBlock {
    unsigned char *p;
    std::size_t size;
};

TEST(BlockPool, BlocksAreDistinctAndKeepTheirBytesAcrossPages)
{
    TBlockPool pool;
    // Odd sizes of several classes, enough blocks to fill many pages of each.
    const std::size_t sizes[] = {1, 13, 104, 136, 500, TBlockPool::MaxBlock};
    std::vector<TBlock> blocks;
    for (int i = 0; i < 3000; ++i)
        for (std::size_t s : sizes) {
            auto *p = static_cast<unsigned char *>(pool.Allocate(s));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(void *), 0u);
            std::memset(p, int(blocks.size() & 0xFF), s);
            blocks.push_back({p, s});
        }
    EXPECT_GT(pool.PageCount(), 7u);
    std::vector<TBlock> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](const TBlock &a, const TBlock &b) { return a.p < b.p; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].p + sorted[i - 1].size, sorted[i].p) << "blocks overlap";
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t k = 0; k < blocks[i].size; ++k)
            ASSERT_EQ(blocks[i].p[k], (i & 0xFF)) << "block " << i << " overwritten";
    for (const TBlock &b : blocks)
        pool.Free(b.p, b.size);
    // Every page is empty: one spare per size class stays.
    EXPECT_EQ(pool.PageCount(), std::size(sizes));
}

TEST(BlockPool, FreedBlocksAreReusedAndEmptyPagesReturned)
{
    TBlockPool pool;
    constexpr std::size_t size = 120;
    std::vector<void *> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(pool.Allocate(size));
    const std::size_t pages = pool.PageCount();
    ASSERT_GT(pages, 2u);

    // Every other block freed, then as many taken: the same addresses come back and no
    // page is added.
    std::set<void *> freed;
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        pool.Free(blocks[i], size);
        freed.insert(blocks[i]);
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        void *p = pool.Allocate(size);
        EXPECT_TRUE(freed.count(p)) << "a fresh block while freed ones wait";
        blocks[i] = p;
    }
    EXPECT_EQ(pool.PageCount(), pages);

    for (void *p : blocks)
        pool.Free(p, size);
    EXPECT_EQ(pool.PageCount(), 1u) << "emptied pages go back to malloc but one";

    // A block taken and freed over and over at the page's edge reuses the spare.
    for (int i = 0; i < 100; ++i)
        pool.Free(pool.Allocate(size), size);
    EXPECT_EQ(pool.PageCount(), 1u);
}

TEST(BlockPool, LargeRequestsGoToOperatorNew)
{
    TBlockPool pool;
    void *big = pool.Allocate(TBlockPool::MaxBlock + 1);
    std::memset(big, 0x5A, TBlockPool::MaxBlock + 1);
    EXPECT_EQ(pool.PageCount(), 0u);
    pool.Free(big, TBlockPool::MaxBlock + 1);
    pool.Free(nullptr, 16);
    EXPECT_EQ(pool.PageCount(), 0u);
}

} // namespace
