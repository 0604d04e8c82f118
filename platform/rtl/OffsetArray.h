#pragma once
// A static array whose indices run from Low to High, as a Pascal "array[Low..High] of T".
// Indexing outside the bounds raises ERangeError instead of reading beside the storage.
#include "platform/rtl/Exceptions.h"

#include <array>
#include <cstddef>

namespace rtl {

template <class T, int Low, int High> class TOffsetArray {
    static_assert(Low <= High, "empty index range");

public:
    static constexpr int LowIndex = Low;
    static constexpr int HighIndex = High;
    static constexpr int Length = High - Low + 1;

    static constexpr bool InRange(int index) { return index >= Low && index <= High; }

    T &operator[](int index) { return fItems[Position(index)]; }
    const T &operator[](int index) const { return fItems[Position(index)]; }

    // In index order, Low first.
    auto begin() { return fItems.begin(); }
    auto end() { return fItems.end(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    friend bool operator==(const TOffsetArray &, const TOffsetArray &) = default;

private:
    static std::size_t Position(int index)
    {
        if (!InRange(index))
            throw ERangeError(texts::RangeError);
        return std::size_t(index - Low);
    }

    std::array<T, std::size_t(Length)> fItems{};
};

} // namespace rtl
