#pragma once
// What the library's interactive controls (the rich panel, the node tree) report of the
// mouse: the parts a hit test found under it and the states of a press, and their tab and
// focus settings.
#include "richcontrols/Didar.Utils.RichContent.h"

#include <cstdint>

// Bits in this order; a set of 23 members.
enum TNodeItemPart : std::uint8_t {
    nipOutside, nipFixedLeft, nipFixedTop, nipFixedRight, nipFixedBottom, nipItem, nipPadd, nipFolder, nipCheck,
    nipContent, nipCell, nipLink, nipButton, nipEdit, nipLinkWinBtn, nipDropDownList, nipLinkCombo, nipEllipsis,
    nipPartChanged, nipRowChanged, nipColChanged, nipLinkChanged, nipHitSelection,
};

template <class E> class TSet32 {
public:
    constexpr TSet32() = default;
    constexpr TSet32(std::initializer_list<E> members)
    {
        for (E m : members)
            fBits |= Bit(m);
    }
    constexpr bool Has(E m) const { return fBits & Bit(m); }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr void Include(E m) { fBits |= Bit(m); }
    constexpr void Exclude(E m) { fBits &= ~Bit(m); }
    constexpr void Set(E m, bool on) { on ? Include(m) : Exclude(m); }
    constexpr void Clear() { fBits = 0; }
    constexpr std::uint32_t Bits() const { return fBits; }
    friend constexpr bool operator==(TSet32, TSet32) = default;

private:
    static constexpr std::uint32_t Bit(E m) { return std::uint32_t(1u) << unsigned(m); }
    std::uint32_t fBits = 0;
};
using TNodeItemParts = TSet32<TNodeItemPart>;

enum TMouseState : std::uint8_t {
    msNONCLIENT, msCAPTION, msISDOWN, msDONEINDOWN, msWHEELED, msITEMCLICK, msEXTITEMCLICK, msDBLCLICK,
    msNONDBLCLICK, msCOLDOWN, msCOLSIZING, msSELECTING, msDRAGGING,
};
using TMouseStates = TSet16<TMouseState>;

enum TNodeTabAction : std::uint8_t { taDefault, taInternal, taIndentation };
enum TDefaultFocus : std::uint8_t { dfNone, dfFirst, dfLast };
