/*
 * Hands out small blocks from 64 KB pages, grouped in size classes of 8-byte steps, and passes
 * larger requests to operator new. Allocate serves the head of a class's open list, falling back
 * to the spare page and then to NewPage. A page leaves the list when its last block is taken and
 * Free puts it back. One lock guards the lists and the page count.
 */
#include "richcontrols/Didar.Utils.BlockPool.h"

#include <cstdlib>
#include <new>

// The page header; the blocks follow it. A block's page is found by masking its address.
struct TBlockPool::TPage {
    TPage *prev = nullptr;
    TPage *next = nullptr;
    // Freed blocks, linked through their first word.
    void *freeList = nullptr;
    // The first block never handed out.
    char *fresh = nullptr;
    char *end = nullptr;
    std::uint32_t used = 0;
    std::uint32_t blockSize = 0;

    // With 512-byte blocks, 65472 bytes follow the header, so the page is full after 127 blocks
    // and the last 448 bytes stay unused.
    bool Full() const { return !freeList && fresh + blockSize > end; }
};

namespace {

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
constexpr std::size_t kHeader = 64;

} // namespace

TBlockPool::~TBlockPool()
{
    for (TClass &c : fClasses)
        if (c.spare)
            std::free(c.spare);
}

TBlockPool &TBlockPool::Shared()
{
    // Never destroyed: objects freed during static destruction still find it.
    static TBlockPool *pool = new TBlockPool();
    return *pool;
}

std::size_t TBlockPool::PageCount() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fPages;
}

TBlockPool::TPage *TBlockPool::NewPage(std::size_t blockSize)
{
    static_assert(sizeof(TPage) <= kHeader);
    // Alignment equal to the page size is what lets Free find the header by clearing the low 16
    // bits of a block's address.
    void *memory = std::aligned_alloc(PageSize, PageSize);
    if (!memory)
        throw std::bad_alloc();
    auto *page = new (memory) TPage();
    page->fresh = static_cast<char *>(memory) + kHeader;
    page->end = static_cast<char *>(memory) + PageSize;
    page->blockSize = std::uint32_t(blockSize);
    ++fPages;
    return page;
}

void TBlockPool::Unlink(TClass &c, TPage *page)
{
    if (page->prev)
        page->prev->next = page->next;
    else
        c.open = page->next;
    if (page->next)
        page->next->prev = page->prev;
    page->prev = page->next = nullptr;
}

void *TBlockPool::Allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    if (size > MaxBlock)
        return ::operator new(size);
    const std::size_t blockSize = RoundUp(size, Granule);
    // A size of 20 rounds up to 24 and uses class 2. The smallest block, 8 bytes, still has room
    // for the free-list link.
    TClass &c = fClasses[blockSize / Granule - 1];
    std::lock_guard<std::mutex> guard(fLock);
    TPage *page = c.open;
    if (!page) {
        if (c.spare) {
            page = c.spare;
            c.spare = nullptr;
        } else {
            page = NewPage(blockSize);
        }
        c.open = page;
    }
    void *block;
    if (page->freeList) {
        block = page->freeList;
        page->freeList = *static_cast<void **>(block);
    } else {
        block = page->fresh;
        page->fresh += blockSize;
    }
    ++page->used;
    // A full page must leave the list, because Allocate takes a block from the head without
    // checking that one is left.
    if (page->Full())
        Unlink(c, page);
    return block;
}

void TBlockPool::Free(void *p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size == 0)
        size = 1;
    if (size > MaxBlock) {
        ::operator delete(p);
        return;
    }
    auto *page = reinterpret_cast<TPage *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(PageSize - 1));
    TClass &c = fClasses[page->blockSize / Granule - 1];
    std::lock_guard<std::mutex> guard(fLock);
    // Read before p joins the free list, since Full() is false from then on. A full page is in no
    // list, and unlinking it would overwrite c.open.
    const bool wasFull = page->Full();
    *static_cast<void **>(p) = page->freeList;
    page->freeList = p;
    --page->used;
    if (page->used == 0) {
        if (!wasFull)
            Unlink(c, page);
        if (c.spare) {
            page->~TPage();
            std::free(page);
            --fPages;
        } else {
            // Handed out again from the start.
            page->freeList = nullptr;
            page->fresh = reinterpret_cast<char *>(page) + kHeader;
            c.spare = page;
        }
        return;
    }
    if (wasFull) {
        // Open again: served first, as the most recently touched.
        page->next = c.open;
        if (c.open)
            c.open->prev = page;
        c.open = page;
    }
}
