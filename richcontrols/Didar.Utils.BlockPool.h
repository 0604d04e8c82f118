#pragma once
// Fixed-size blocks for the small objects a tree holds by the million (its items, their
// atoms): malloc's per-chunk header and its rounding to 16 bytes cost a fifth of a row.
// Blocks of one size share pages of PageSize bytes taken from malloc (so the heap's own
// counts see them); a freed block is reused by the next of its size, and a page goes
// back to malloc as soon as its last block is freed.
//
// TBlockPooled gives a class (and every class derived from it) the pool's operator new
// and delete. Sanitized builds leave the objects to malloc, so that a use after free or
// an overflow of one of them is still caught; TBlockPool itself is tested there.
#include <cstddef>
#include <cstdint>
#include <mutex>

class TBlockPool {
public:
    static constexpr std::size_t PageSize = 64 * 1024;
    // Larger requests go to operator new.
    static constexpr std::size_t MaxBlock = 512;
    static constexpr std::size_t Granule = 8;

    TBlockPool() = default;
    // Pages still holding blocks stay allocated: their objects may outlive the pool.
    ~TBlockPool();
    TBlockPool(const TBlockPool &) = delete;
    TBlockPool &operator=(const TBlockPool &) = delete;

    void *Allocate(std::size_t size);
    // size: the size given to Allocate.
    void Free(void *p, std::size_t size) noexcept;
    // Pages held, empty spare pages included.
    std::size_t PageCount() const;

    // The pool of the pooled classes.
    static TBlockPool &Shared();

private:
    struct TPage;
    struct TClass {
        // Pages with a free block, the first one served first.
        TPage *open = nullptr;
        // One emptied page is kept, so that a block freed and taken again at a page's
        // edge does not return the page to malloc each time.
        TPage *spare = nullptr;
    };
    static constexpr std::size_t ClassCount = MaxBlock / Granule;
    TPage *NewPage(std::size_t blockSize);
    static void Unlink(TClass &c, TPage *page);

    mutable std::mutex fLock;
    TClass fClasses[ClassCount];
    std::size_t fPages = 0;
};

class TBlockPooled {
public:
#if defined(__SANITIZE_ADDRESS__)
#define ZEL_BLOCKPOOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_BLOCKPOOL_OFF 1
#endif
#endif
#ifndef ZEL_BLOCKPOOL_OFF
    static void *operator new(std::size_t size) { return TBlockPool::Shared().Allocate(size); }
    // Virtual destructors pass the size of the object's own class.
    static void operator delete(void *p, std::size_t size) noexcept { TBlockPool::Shared().Free(p, size); }
#endif
};
