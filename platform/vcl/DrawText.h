#pragma once
// DrawText: formatted text in a rectangle with the selected font, colour and background
// mode of a DC, measured through the text-metrics interface.
#include "platform/vcl/DC.h"

namespace vcl {

enum : unsigned {
    DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000,
    DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000,
    DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000,
};

// Draws (or with DT_CALCRECT measures, widening or narrowing rect to the text and
// setting its bottom) and returns the text's height; with DT_VCENTER or DT_BOTTOM, the
// distance from rect's top to the bottom of the text. Lines break at CR, LF and CR LF
// unless DT_SINGLELINE; DT_WORDBREAK breaks between words, DT_EDITCONTROL also inside
// a word wider than the rectangle and shows no partly visible last line. DT_VCENTER and
// DT_BOTTOM apply to single lines. "&" underlines the next character ("&&" is "&")
// unless DT_NOPREFIX. Ellipses are "..." at the end of the line, for the word and path
// ellipsis flags too; DT_MODIFYSTRING is not supported (the text is not changed).
int DrawTextW(HDC dc, QStringView text, TRect &rect, unsigned format);

} // namespace vcl
