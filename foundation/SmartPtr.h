#pragma once
// Shared holders and deferred execution.
//
// `ISmart<T>` is a reference to a holder block that owns one T; the T is deleted when the
// last reference goes. The count is atomic, so references may be taken and dropped on
// several threads; the held object itself is not protected, and one variable belongs to
// one thread. `Shared<T>::Assign` puts a new object in a variable, reusing the block when
// the variable held its last reference.
//
// `Defer(proc)` returns a holder whose release runs `proc`, unless it was cancelled or the
// application is closing. `proc` may raise: the exception comes out of the release (the
// holder's destructor lets it through). While the stack is already unwinding from another
// exception, a second one would end the process, so it is traced and dropped instead.
// Holders of other types release without raising, so they fit in lambdas and containers.
#include "platform/rtl/StringBuilder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

template <class T>
class Shared;

namespace smartptr_detail {
// Only holders of objects whose destructor may raise (TDeferExec) let exceptions through.
template <class T>
inline constexpr bool kQuietRelease = std::is_nothrow_destructible_v<T>;

template <class T>
struct Holder {
    std::atomic<std::int32_t> count{1};
    T *object = nullptr;

    std::int32_t AddRef() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Frees the object, then the block, with the last reference; the block goes even when
    // the object's destructor raises.
    static std::int32_t Release(Holder *block) noexcept(kQuietRelease<T>)
    {
        const std::int32_t left = block->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            struct FreeBlock {
                Holder *block;
                ~FreeBlock() { delete block; }
            } freeBlock{block};
            delete block->object;
        }
        return left;
    }
};
} // namespace smartptr_detail

template <class T>
class ISmart {
public:
    ISmart() = default;
    ISmart(std::nullptr_t) {}
    ISmart(const ISmart &other) : fHolder(other.fHolder)
    {
        if (fHolder)
            fHolder->AddRef();
    }
    ISmart(ISmart &&other) noexcept : fHolder(std::exchange(other.fHolder, nullptr)) {}
    ISmart &operator=(const ISmart &other) noexcept(smartptr_detail::kQuietRelease<T>)
    {
        if (other.fHolder)
            other.fHolder->AddRef();
        Drop(std::exchange(fHolder, other.fHolder));
        return *this;
    }
    ISmart &operator=(ISmart &&other) noexcept(smartptr_detail::kQuietRelease<T>)
    {
        if (this != &other)
            Drop(std::exchange(fHolder, std::exchange(other.fHolder, nullptr)));
        return *this;
    }
    ~ISmart() noexcept(smartptr_detail::kQuietRelease<T>) { Drop(std::exchange(fHolder, nullptr)); }

    // Clears the variable, releasing its reference.
    void Reset() noexcept(smartptr_detail::kQuietRelease<T>) { Drop(std::exchange(fHolder, nullptr)); }

    // The held object (the interface's Invoke), or null for an empty variable.
    T *Invoke() const { return fHolder ? fHolder->object : nullptr; }
    T *operator()() const { return Invoke(); }
    T *operator->() const { return Invoke(); }
    T &operator*() const { return *Invoke(); }
    explicit operator bool() const { return fHolder != nullptr; }

    // The number of references to the holder, 0 for an empty variable.
    std::int32_t RefCount() const { return fHolder ? fHolder->count.load() : 0; }
    // Identifies the holder block (for checks that a block was reused).
    const void *HolderBlock() const { return fHolder; }

private:
    friend class Shared<T>;
    static void Drop(smartptr_detail::Holder<T> *holder) noexcept(smartptr_detail::kQuietRelease<T>)
    {
        if (holder)
            smartptr_detail::Holder<T>::Release(holder);
    }

    smartptr_detail::Holder<T> *fHolder = nullptr;
};

template <class T>
class Shared {
public:
    // Puts `object` (owned from now on) into `variable`. When the variable held the last
    // reference to its holder, the old object is freed and the block reused; otherwise the
    // other references keep the old holder and a new block is taken.
    static void Assign(ISmart<T> &variable, T *object) noexcept(smartptr_detail::kQuietRelease<T>)
    {
        using Block = smartptr_detail::Holder<T>;
        Block *block = variable.fHolder;
        if (block && block->object == object)
            return; // freeing it would leave the variable on a dead object
        if (block && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            T *old = std::exchange(block->object, object);
            block->count.store(1, std::memory_order_relaxed);
            delete old; // last: an exception here leaves the variable on the new object
            return;
        }
        block = new Block;
        block->object = object;
        variable.fHolder = block;
    }

    // A holder of a new default-constructed T (or one built from `args`).
    template <class... Args>
    static ISmart<T> Make(Args &&...args)
    {
        ISmart<T> variable;
        Assign(variable, new T(std::forward<Args>(args)...));
        return variable;
    }
};

// Runs its procedure when destroyed: see Defer.
class TDeferExec {
public:
    TDeferExec() = default;
    virtual ~TDeferExec() noexcept(false);
    TDeferExec(const TDeferExec &) = delete;
    TDeferExec &operator=(const TDeferExec &) = delete;

    void Cancel() { fProc = nullptr; }
    bool Canceled() const { return !fProc; }

private:
    friend ISmart<TDeferExec> Defer(std::function<void()> proc);
    std::function<void()> fProc;
};

// Keep the result in a local variable: `proc` runs when the last reference goes, unless
// cancelled through it (`d->Cancel()`), or the application is terminating or being
// destroyed, or its object is gone.
[[nodiscard]] ISmart<TDeferExec> Defer(std::function<void()> proc);

// A holder of a new text builder (capacity 512).
ISmart<rtl::TStringBuilder> SharedStringBuilder();
