#pragma once
// Rich content: an ordered list of atoms (text runs, labels, glyphs, pictures, images,
// buttons, checks, edits, gauges, paragraphs holding a nested content, and invisible
// control atoms), built by chained calls or read from the library's markup.
//
// A content owns its atoms, its root font and, through paragraphs, their nested contents.
// Font atoms form a stack through their back font; an end-of-font atom returns to the font
// below. Builder operations return the content (those named Add... the new atom); the
// A... setters act on the atom added last.
//
// Main thread only.
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.Svg.h"

#include "controls/Didar.Utils.Align.h"
#include "controls/GDIPUtils.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Geometry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// A set of at most 16 members, bit n for the member of ordinal n.
template <class E> class TSet16 {
public:
    constexpr TSet16() = default;
    constexpr TSet16(std::initializer_list<E> members)
    {
        for (E m : members)
            fBits |= Bit(m);
    }
    static constexpr TSet16 FromBits(std::uint16_t bits)
    {
        TSet16 s;
        s.fBits = bits;
        return s;
    }
    constexpr std::uint16_t Bits() const { return fBits; }
    constexpr bool Has(E m) const { return fBits & Bit(m); }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr void Include(E m) { fBits |= Bit(m); }
    constexpr void Exclude(E m) { fBits &= std::uint16_t(~Bit(m)); }
    constexpr void Set(E m, bool on) { on ? Include(m) : Exclude(m); }
    friend constexpr bool operator==(TSet16, TSet16) = default;

private:
    static constexpr std::uint16_t Bit(E m) { return std::uint16_t(1u << unsigned(m)); }
    std::uint16_t fBits = 0;
};

// Also the order of the markup's tag table.
enum TAtomType : std::uint8_t {
    atA, atP, atBR, atPARAGRAPH, atALIGN, atFONT, atB, atI, atU, atENDFONT, atDATA, atCELL, atBODY,
    atLEFT, atCENTER, atRIGHT, atTEXT, atLABEL, atGLYPH, atIMAGE, atPICTURE, atBUTTON, atCHECK,
    atEDIT, atGAUGE, atSPACE, atDRAWING,
};
constexpr int AtomTypeCount = atDRAWING + 1;

enum TAtomFlag : std::uint8_t {
    afDisabled, afReadonly, afError, afLink, afBorder, afOutline, afRounded, afWinBtn, afDimmed,
    afFixedSize, afFullSize, afPressed, afChecked, afWordBreak, afEndEllipsis,
};
using TAtomFlags = TSet16<TAtomFlag>;

enum TAtomPaintState : std::uint8_t {
    psHover, psPressed, psSelected, psCalcSize, psPaddHover, psPaddDown, psComboHover, psComboDown,
    psWinBtnHover, psWinBtnDown, psCurrent, psEditing, psRounded, psDisabled, psDimmed,
};
using TAtomPaintStates = TSet16<TAtomPaintState>;

enum TAtomDropDownStyle : std::uint8_t { dsNone, dsDropDown, dsDropDownList, dsEllipsis, dsSearch };
// Where the caret goes when the editor opens.
enum TAtomEditOption : std::uint8_t { eoNone, eoSelectAll, eoBeginning, eoEnd };
enum TContentOutline : std::uint8_t { coNone, coRectangle, coRounded, coUnderline };
enum TContentState : std::uint8_t {
    csLoaded, csDisabled, csDimmed, csReadOnly, csFormatted, csPainted, csSingleLine, csWordBreak,
    csEndEllipsis,
};
using TContentStates = TSet16<TContentState>;
enum TDrawTextOption : std::uint8_t { toSingleLine, toWordBreak, toEndEllipsis };
using TDrawTextOptions = TSet16<TDrawTextOption>;

// One line of a laid-out content; `top` is relative to the content body.
struct TContentRow {
    int top = 0;
    int height = 0;
    int leftWidth = 0;
    int centerWidth = 0;
    int rightWidth = 0;
    int TotalWidth() const { return leftWidth + centerWidth + rightWidth; }
};

// Filled by the atom editor: 0-based start.
struct TAtomEditSelection {
    int Start = 0;
    int Stop = 0;
    int len = 0;
};

namespace vcl {
class TCanvas;
}
class TGPBitmap;
class TRichContent;
class TAtomItem;
class TAtomFont;
class TAtomEdit;
class TAtomButton;

// Handlers: an empty function means none.
using TAtomEditChange = std::function<void(TAtomEdit &atom)>;
using TAtomButtonClick = std::function<void(TAtomButton &atom)>;
// Draws an edit's text in its place; setting `handled` keeps the edit from drawing it.
using TAtomEditPaintProc =
    std::function<void(vcl::TCanvas &canvas, const vcl::TRect &textRect, const TSVGIconImageCollection *images,
                       const QString &displayText, const QString &highlightText, bool &handled)>;

// What painting asks of the one in-place editor of edit atoms. The editor installs its
// view with SetAtomEditorView while it exists; without one no atom is being edited.
class IAtomEditorView {
public:
    virtual ~IAtomEditorView() = default;
    // It edits the atom of that ID in the content painted for those tags.
    virtual bool IsTarget(const void *tagX, const void *tagY, std::uint16_t atomID) const = 0;
    virtual bool IsAtom(const TAtomItem *atom) const = 0;
    // 0-based, protected range included.
    virtual TAtomEditSelection Selection() const = 0;
    // The edit rectangle takes that width; then the text scroll follows the caret.
    virtual void SetEditWidth(int width) = 0;
    virtual bool AdjustAtomOffset() = 0;
    virtual bool IsDropListVisible() const = 0;
    virtual bool CursorVisible() const = 0;
    virtual QChar PasswordChar() const = 0;
};
IAtomEditorView *AtomEditorView();
void SetAtomEditorView(IAtomEditorView *view);

class TAtomItem {
public:
    TAtomItem();
    explicit TAtomItem(TAtomType aToken);
    virtual ~TAtomItem();
    TAtomItem(const TAtomItem &) = delete;
    TAtomItem &operator=(const TAtomItem &) = delete;

    TRichContent *Owner() const { return fOwner; }
    std::uint16_t ID() const { return fID; }
    // The ID alone; the link flag is left as it is (SetLink sets both).
    void SetID(std::uint16_t value) { fID = value; }
    std::uint16_t Index() const { return fIndex; }
    TAtomType AType() const { return fAType; }
    // The font in effect before this atom (for a font atom: the font it covers).
    TAtomFont *Font() const;
    TAtomFlags Flags() const { return fFlags; }
    vcl::TColor Color() const { return fExtra ? fExtra->color : vcl::clNone; }
    void SetColor(vcl::TColor value)
    {
        if (value != vcl::clNone || fExtra)
            Extra().color = value;
    }
    QString Text() const { return fText; }
    virtual void SetText(const QString &value);
    QString Hint() const { return fExtra ? fExtra->hint : QString(); }
    void SetHint(const QString &value)
    {
        if (!value.isEmpty() || fExtra)
            Extra().hint = value;
    }
    // The text read with ParseIntLoose; writing stores the decimal text.
    int Int() const { return GetInt(); }
    void SetInt(int value);

    vcl::TRect ClientRect() const;
    void SetClientRect(const vcl::TRect &r);
    vcl::TRect BoundsRect() const;
    int X() const { return clientX; }
    int Y() const { return clientY; }

    // The minimum when minimum = maximum, else 0; writing fixes both and adds afFixedSize.
    int Width() const { return fMinWidth == fMaxWidth ? fMinWidth : 0; }
    void SetWidth(int value);
    int Height() const { return fMinHeight == fMaxHeight ? fMinHeight : 0; }
    void SetHeight(int value);
    int MinWidth() const { return fMinWidth; }
    void SetMinWidth(int value);
    int MaxWidth() const { return fMaxWidth; }
    void SetMaxWidth(int value);
    int MinHeight() const { return fMinHeight; }
    void SetMinHeight(int value);
    int MaxHeight() const { return fMaxHeight; }
    void SetMaxHeight(int value);

    bool Checked() const { return fFlags.Has(afChecked); }
    virtual void SetChecked(bool value);
    bool Enabled() const { return !fFlags.Has(afDisabled); }
    void SetEnabled(bool value) { fFlags.Set(afDisabled, !value); }
    bool Readonly() const { return fFlags.Has(afReadonly); }
    void SetReadonly(bool value) { fFlags.Set(afReadonly, value); }
    bool Error() const { return fFlags.Has(afError); }
    void SetError(bool value) { fFlags.Set(afError, value); }
    bool Border() const { return fFlags.Has(afBorder); }
    void SetBorder(bool value) { fFlags.Set(afBorder, value); }
    bool IsALink() const { return fFlags.Has(afLink); }
    bool FixedSize() const { return fFlags.Has(afFixedSize); }
    bool FullSize() const { return fFlags.Has(afFullSize); }
    void SetFullSize(bool value) { fFlags.Set(afFullSize, value); }
    void SetFlag(TAtomFlag flag, bool on) { fFlags.Set(flag, on); }

    // A font description (name, style, size, colour) from another atom or a font.
    void Assign(const TAtomItem &source);
    void Assign(const vcl::TFont &source);
    // Applies the description to a font, each part only when set and different.
    void AssignTo(vcl::TFont &aFont) const;
    // The same, leaving the colour alone when it is clDefault; a disabled atom takes its
    // colour half and half with aBlendColor.
    void AssignTo(vcl::TFont &aFont, vcl::TColor aBlendColor, bool aEnabled) const;

    // Clamps a size by the non-zero limits.
    void AdjustSize(vcl::TSize &cs) const;
    // Text and every later kind.
    bool IsControl() const { return fAType >= atTEXT; }
    void OffsetBounds(int ofsX, int ofsY);
    void OffsetBounds(const vcl::TPoint &pt) { OffsetBounds(pt.X, pt.Y); }
    // The next atom added to the owner goes before this one (Insert) or after it, by the
    // position of the last layout. Both return the owner.
    TRichContent &Insert();
    TRichContent &InsertAfter();
    // The ID, and the link flag when aIsLink is set and the ID is not 0.
    void SetLink(std::uint16_t aID, bool aIsLink);

    // Paints the atom into rect, its box in canvas coordinates; images may be null. The
    // base paints the text run without a highlight.
    virtual void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
                       const TSVGIconImageCollection *images);
    // The text run, with highlightText marked wherever it occurs.
    virtual void PaintText(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
                           const TSVGIconImageCollection *images, const QString &highlightText);
    // Asks the window (or the control's, when it has one) to repaint the atom's box moved
    // by the owner's location, without erasing.
    void Invalidate(vcl::HWND aWnd) const;
    void Invalidate(vcl::TControl *aCtl) const;

    // Kept by the layout and the painters (public as the library's other units reach them).
    int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
    int fMinWidth = 0, fMaxWidth = 0, fMinHeight = 0, fMaxHeight = 0;
    int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;

protected:
    virtual int GetInt() const;

private:
    friend class TRichContent;
    void AssignShapeTo(vcl::TFont &aFont) const;

    // Null stands for the owner's root font.
    TAtomFont *BackFont() const { return fExtra ? fExtra->backFont : nullptr; }
    void SetBackFont(TAtomFont *font)
    {
        if (font || fExtra)
            Extra().backFont = font;
    }
    // A plain text run under the root font has neither colour nor hint: what the other
    // atoms set waits in a block made on first write. Ordered so that no padding is left.
    struct TExtra {
        TAtomFont *backFont = nullptr;
        QString hint;
        vcl::TColor color = vcl::clNone;
    };
    TExtra &Extra();

    TRichContent *fOwner = nullptr;
    QString fText;
    std::unique_ptr<TExtra> fExtra;
    std::uint16_t fID = 0;
    std::uint16_t fIndex = 0;
    TAtomFlags fFlags;
    TAtomType fAType = atSPACE;
};

// The base of labels, edits and buttons: a glyph string or an image name in Image.
class TAtomGlyphItem : public TAtomItem {
public:
    using TAtomItem::TAtomItem;

    // Either a glyph string (first character below 32: the count 1 or 2, then the glyph
    // and the back glyph) or the name of an image of the collection given to painting.
    QString Image;
    vcl::TColor GlyphColor = vcl::clDefault;
    vcl::TColor GlyphBackColor = vcl::clDefault;

    QChar Glyph() const { return GlyphChar(1); }
    void SetGlyph(QChar value) { SetGlyphChar(1, value); }
    QChar GlyphBack() const { return GlyphChar(2); }
    void SetGlyphBack(QChar value) { SetGlyphChar(2, value); }
    bool IsGlyphString() const { return !Image.isEmpty() && Image.front().unicode() < 32; }

    // The glyph's size at the canvas font size plus 1 (height made even), or for an image
    // name a GlyphSize square bitmap drawn from images when they know it. False for a
    // zero size.
    bool MeasureGlyph(vcl::TCanvas &canvas, std::unique_ptr<TGPBitmap> &bitmap, vcl::TSize &size,
                      const TSVGIconImageCollection *images) const;
    // The bitmap at (x, y), or the glyph (and its back glyph) in GlyphColor.
    void PaintGlyph(vcl::TCanvas &canvas, int x, int y, TGPBitmap *bitmap) const;

private:
    QChar GlyphChar(int index) const;
    void SetGlyphChar(int index, QChar value);
};

class TAtomLabel : public TAtomGlyphItem {
public:
    TAtomLabel();

    TContentHorzAlign Align = haCenter;
    int Radius = 0; // -1: half the height
    TPadd Padding;
    vcl::TColor BackColor = vcl::clNone;
    vcl::TColor BorderColor = vcl::clDefault;

    void PaintText(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
                   const TSVGIconImageCollection *images, const QString &highlightText) override;
};

class TAtomEdit : public TAtomGlyphItem {
public:
    TAtomEdit();

    int MinValue() const { return fMinValue; }
    void SetMinValue(int value) { fMinValue = value; }
    int MaxValue() const { return fMaxValue; }
    void SetMaxValue(int value) { fMaxValue = value; }
    const TAtomEditChange &OnChange() const { return fOnChange; }
    void SetOnChange(TAtomEditChange value) { fOnChange = std::move(value); }
    // True with afWinBtn or for colours.
    bool WinBtn() const { return Flags().Has(afWinBtn) || DataType == dtColor; }
    void SetWinBtn(bool value) { SetFlag(afWinBtn, value); }
    const TAtomEditPaintProc &OnPaint() const { return fOnPaint; }
    void SetOnPaint(TAtomEditPaintProc value) { fOnPaint = std::move(value); }

    void PaintText(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
                   const TSVGIconImageCollection *images, const QString &highlightText) override;

    // While the atom editor edits this atom, the text goes to the editor (which repaints
    // and tells its host); otherwise it is stored and the change handler runs.
    void SetText(const QString &value) override;
    void Change();
    // Ident for a drop-down list, else the text read loosely. Writing clamps by the
    // non-zero MinValue and MaxValue.
    int AsInteger() const;
    void SetAsInteger(int value);
    // Either decimal separator reads; writing uses the invariant one.
    double AsFloat() const;
    void SetAsFloat(double value);
    // The colour the text names (clRed ...), else Ident; writing sets both.
    vcl::TColor AsColor() const;
    void SetAsColor(vcl::TColor value);
    bool AsBool() const { return Ident != 0; }
    void SetAsBool(bool value);

    // The selected item of a drop-down list, or the integer, colour or Boolean value.
    int Ident = -1;
    TAtomDataType DataType = dtText;
    TContentHorzAlign HorzAlign = haLeft;
    TContentVertAlign VertAlign = vaCenter;
    TPadd Padding;
    vcl::TColor BackColor = vcl::clWindow;
    vcl::TColor BorderColor = vcl::clDefault;
    TDropDownList *DropList = nullptr; // not owned
    TAtomDropDownStyle DropDownStyle = dsNone;
    QString PlaceHolder;
    int MaxLength = 0;
    int BoundsOffset = 0; // horizontal scroll of the text, kept by the editor
    int AlignOffset = 0;  // offset of aligned text, kept by painting
    int Radius;
    QChar WinBtnGlyph; // #0: the standard open-window button

private:
    int fMinValue = 0; // 0: no limit
    int fMaxValue = 0;
    TAtomEditChange fOnChange;
    TAtomEditPaintProc fOnPaint;
};

class TAtomButton : public TAtomGlyphItem {
public:
    TAtomButton();

    std::uint16_t Group() const { return fGroup; }
    void SetGroup(std::uint16_t value) { fGroup = value; }
    int CheckedIndex() const { return fCheckedIndex; }
    void SetCheckedIndex(int value) { fCheckedIndex = value; }
    const TAtomButtonClick &OnClick() const { return fOnClick; }
    void SetOnClick(TAtomButtonClick value) { fOnClick = std::move(value); }
    bool Pressed() const { return Flags().Has(afPressed); }
    void SetPressed(bool value) { SetFlag(afPressed, value); }
    // Checking a button of a group unchecks the other buttons of that group in its content.
    void SetChecked(bool value) override;
    // Calls the click handler, when there is one.
    void Click();
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
               const TSVGIconImageCollection *images) override;

    vcl::TColor TextColor = vcl::clDefault;
    vcl::TColor BorderColor = vcl::clBtnShadow;
    int Radius;
    TGPRoundCorners Corners = AllRoundCorners();

private:
    std::uint16_t fGroup = 0;
    int fCheckedIndex = 0;
    TAtomButtonClick fOnClick;
};

// Name in the text, style bits in clientWidth, point size in clientHeight (0 or less:
// unchanged), colour in the colour.
class TAtomFont : public TAtomItem {
public:
    TAtomFont();

    QString Name() const { return Text(); }
    void SetName(const QString &value) { TAtomItem::SetText(value); }
    // Bits: bold 1, italic 2, underline 4, strike-out 8.
    int Style() const { return clientWidth; }
    void SetStyle(int bits) { clientWidth = bits & 15; }
    int Size() const { return clientHeight; }
    void SetSize(int points) { clientHeight = points; }
};

// The text always holds two characters: the glyph and the back glyph (#0: none).
class TAtomGlyph : public TAtomItem {
public:
    TAtomGlyph();

    // Keeps the two characters: the first two of the value, padded with #0.
    void SetText(const QString &value) override;
    TGlyphSet GlyphSet() const { return fGlyphSet; }
    void SetGlyphSet(TGlyphSet value) { fGlyphSet = value; }
    QChar Src() const;
    void SetSrc(QChar value);
    QChar Back() const;
    void SetBack(QChar value);
    vcl::TColor Color2() const { return fColor2; }
    void SetColor2(vcl::TColor value) { fColor2 = value; }
    int Size() const { return fSize; } // below 1: the font size
    void SetSize(int value) { fSize = value; }
    TContentHorzAlign HorzAlign() const { return fAlign; }
    void SetHorzAlign(TContentHorzAlign value) { fAlign = value; }
    TContentVertAlign VertAlign() const { return fVAlign; }
    void SetVertAlign(TContentVertAlign value) { fVAlign = value; }
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
               const TSVGIconImageCollection *images) override;

private:
    TGlyphSet fGlyphSet = gsDefault;
    int fSize = -1;
    vcl::TColor fColor2 = vcl::clDefault;
    TContentHorzAlign fAlign = haCenter;
    TContentVertAlign fVAlign = vaCenter;
};

// A picture of the picture store named by the text; its wanted size in the client size.
class TAtomPicture : public TAtomItem {
public:
    TAtomPicture();

    QString Src() const { return Text(); }
    void SetSrc(const QString &value) { SetText(value); }
    vcl::TSize Size() const { return {clientWidth, clientHeight}; }
    void SetSize(const vcl::TSize &value)
    {
        clientWidth = value.cx;
        clientHeight = value.cy;
    }
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
               const TSVGIconImageCollection *images) override;

protected:
    explicit TAtomPicture(TAtomType aToken) : TAtomItem(aToken) {}
};

// An image of the image collection: a name, or "#" or "@" and a decimal index.
class TAtomImage : public TAtomPicture {
public:
    TAtomImage();
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
               const TSVGIconImageCollection *images) override;
};

class TAtomCheck : public TAtomItem {
public:
    TAtomCheck();

    QChar GlyphChecked() const { return fGlyphChecked; }
    void SetGlyphChecked(QChar value) { fGlyphChecked = value; }
    QChar GlyphUnchecked() const { return fGlyphUnchecked; }
    void SetGlyphUnchecked(QChar value) { fGlyphUnchecked = value; }
    const TAtomEditChange &OnChange() const { return fOnChange; }
    void SetOnChange(TAtomEditChange value) { fOnChange = std::move(value); }
    // Hands the change handler a temporary edit atom that holds the checked state.
    void Change();
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
               const TSVGIconImageCollection *images) override;

private:
    QChar fGlyphChecked = QChar(0xE73A);
    QChar fGlyphUnchecked = QChar(0xE739);
    TAtomEditChange fOnChange;
};

// The value (0..100) kept as text.
class TAtomProgressBar : public TAtomItem {
public:
    TAtomProgressBar();

    int Percent() const { return Int(); }
    void SetPercent(int value);
    vcl::TSize Size() const { return {Width(), Height()}; }
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor value) { fBorderColor = value; }
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rect, TAtomPaintStates paintStates,
               const TSVGIconImageCollection *images) override;

private:
    vcl::TColor fBorderColor = vcl::TColor(0x808080);
};

// Holds a nested content, freed with the paragraph.
class TAtomParagraph : public TAtomItem {
public:
    TAtomParagraph();
    ~TAtomParagraph() override;

    TRichContent &Content() const { return *fContent; }

private:
    std::unique_ptr<TRichContent> fContent;
};

// The top-level atoms of a content as a range of owning pointers; valid until the
// content's atoms change.
class TAtomList {
public:
    using value_type = std::unique_ptr<TAtomItem>;
    using const_iterator = const value_type *;
    using iterator = const_iterator;

    constexpr TAtomList() = default;
    constexpr TAtomList(const value_type *first, std::size_t count) : fFirst(first), fCount(count) {}
    const_iterator begin() const { return fFirst; }
    const_iterator end() const { return fFirst + fCount; }
    std::size_t size() const { return fCount; }
    bool empty() const { return fCount == 0; }
    const value_type &operator[](std::size_t i) const { return fFirst[i]; }
    const value_type &front() const { return fFirst[0]; }
    const value_type &back() const { return fFirst[fCount - 1]; }

private:
    const value_type *fFirst = nullptr;
    std::size_t fCount = 0;
};

// Walks the top-level atoms: `for (TAtomItem *a : content)` or MoveNext / fAtom.
// Atoms added while it walks are reached too.
struct TAtomEnumerator {
    int fIndex = -1;
    const TRichContent *fContent = nullptr;
    TAtomItem *fAtom = nullptr;
    bool MoveNext();
};

class TRichContent {
public:
    TRichContent();
    virtual ~TRichContent();
    TRichContent(const TRichContent &) = delete;
    TRichContent &operator=(const TRichContent &) = delete;

    // The colour of links, blue in BGR.
    static vcl::TColor LinkColor;
    static void Init() { LinkColor = vcl::TColor(0xFF0000); }

    // --- fields
    TRichContent *Parent() const { return fExtra ? fExtra->parent : nullptr; }
    TAtomList AtomList() const;
    // Made on first need: most contents are never laid out with a font of their own.
    TAtomFont &RootFont() const;
    TAtomFont *CurFont() const { return FontPtr() ? FontPtr() : &RootFont(); }
    TAtomItem *Current() const { return fCurrent < 0 ? nullptr : AtomList()[std::size_t(fCurrent)].get(); }
    int InsertPos() const { return fExtra ? fExtra->insertPos : -1; }
    vcl::TColor BackColor() const { return fExtra ? fExtra->backColor : vcl::clWindow; }
    void SetBackColor(vcl::TColor value);
    vcl::TPoint Location() const { return fLocation; }
    void SetLocation(const vcl::TPoint &value) { fLocation = value; }
    int BodyWidth() const { return fBodyWidth; }
    int BodyHeight() const { return fBodyHeight; }
    TContentHorzAlign HorzAlign() const { return fHorzAlign; }
    void SetHorzAlign(TContentHorzAlign value) { fHorzAlign = value; }
    TContentVertAlign VertAlign() const { return fVertAlign; }
    void SetVertAlign(TContentVertAlign value) { fVertAlign = value; }
    TContentStates States() const { return fStates; }
    void SetStates(TContentStates value) { fStates = value; }

    int AtomCount() const { return int(AtomList().size()); }
    bool Loaded() const { return fStates.Has(csLoaded); }
    TAtomItem *First() const { return AtomCount() == 0 ? nullptr : AtomList().front().get(); }
    TAtomItem *Last() const { return AtomCount() == 0 ? nullptr : AtomList().back().get(); }
    bool Enabled() const { return !fStates.Has(csDisabled); }
    void SetEnabled(bool value) { fStates.Set(csDisabled, !value); }
    bool Dimmed() const { return fStates.Has(csDimmed); }
    void SetDimmed(bool value) { fStates.Set(csDimmed, value); }
    bool ReadOnly() const { return fStates.Has(csReadOnly); }
    void SetReadOnly(bool value) { fStates.Set(csReadOnly, value); }
    bool SingleLine() const { return fStates.Has(csSingleLine); }
    void SetSingleLine(bool value) { fStates.Set(csSingleLine, value); }
    bool WordBreak() const { return fStates.Has(csWordBreak); }
    void SetWordBreak(bool value) { fStates.Set(csWordBreak, value); }
    bool EndEllipsis() const { return fStates.Has(csEndEllipsis); }
    void SetEndEllipsis(bool value) { fStates.Set(csEndEllipsis, value); }

    // --- life cycle
    // Frees every atom (and nested content) and empties the states; the root font stays
    // and is current again, no atom is current and the next atom goes to the end. An atom
    // of this content being edited ends its edit first.
    void Clear();
    // The next added atom goes first.
    TRichContent &Insert();
    // Frees the first top-level atom with that ID (paragraphs are not searched); false when
    // none. Atoms whose back font was a removed font atom take that font's own back font.
    bool Remove(std::uint16_t aID);
    // Clear, then read the markup.
    void SetHtmlText(const QString &value);
    // Sets the position kept in each top-level atom's Index (the layout does it too).
    void UpdateIndexes();

    // --- adding (each returns the new atom)
    TRichContent &Add(std::unique_ptr<TAtomItem> aAtom);
    TAtomItem &AddAtom(TAtomType aType);
    TAtomItem &AddBR();
    TAtomParagraph &AddPara(TRichContent *&aParaResult);
    TAtomFont &AddFont();
    TAtomFont &AddFont(int aStyle);
    TAtomLabel &AddLabel();
    TAtomButton &AddButton();
    TAtomCheck &AddCheck();
    TAtomEdit &AddEdit();
    TAtomGlyph &AddGlyph();
    TAtomImage &AddImage();
    TAtomPicture &AddPicture();
    TAtomProgressBar &AddGauge();
    TAtomItem &AddData();

    // --- fluent builder
    TRichContent &Left();
    TRichContent &Center();
    TRichContent &Right();
    TRichContent &SPC(int aWidth);
    TRichContent &Space(int aWidth) { return SPC(aWidth); }
    TRichContent &BR();
    TRichContent &HRef(std::uint16_t aID);
    TRichContent &Font(vcl::TFontStyles aStyles);
    // One style: without it fsBold would promote to the size overload.
    TRichContent &Font(vcl::TFontStyle aStyle) { return Font(vcl::TFontStyles(aStyle)); }
    TRichContent &Font(vcl::TFontStyles aStyles, vcl::TColor aColor);
    TRichContent &Font(int aSize);
    TRichContent &Font(const QString &aFace);
    TRichContent &Font(int aSize, vcl::TFontStyles aStyles);
    TRichContent &Font(int aSize, vcl::TFontStyles aStyles, vcl::TColor aColor);
    TRichContent &Font(const QString &aFace, int aSize, vcl::TFontStyles aStyle);
    TRichContent &Bold();
    TRichContent &Italic();
    // Ends the current font.
    TRichContent &Font();
    TRichContent &_Font() { return Font(); }
    // Adds a paragraph and returns its content.
    TRichContent &P();
    // The parent content, or this one at the root.
    TRichContent &_P();
    TRichContent &Data(std::uint16_t aID, const QString &aText);
    // CR LF pairs become line breaks.
    TRichContent &Text(const QString &aText);
    TRichContent &Title(const QString &aText);
    TRichContent &Glyph(QChar aSrc);
    TRichContent &Glyph(QChar aSrc, vcl::TColor aColor);
    TRichContent &Glyph(QChar aSrc, QChar aBack, vcl::TColor aGlyphBackColor);
    TRichContent &Glyph(QChar aSrc, QChar aBack, vcl::TColor aGlyphColor, vcl::TColor aGlyphBackColor);
    TRichContent &Image(const QString &aSrc);
    TRichContent &Image(const QString &aSrc, int aWidth, int aHeight);
    TRichContent &Image(std::uint16_t aID, const QString &aSrc);
    TRichContent &Picture(const QString &aSrc);
    TRichContent &Picture(const QString &aSrc, int aWidth, int aHeight);
    TRichContent &Picture(const QString &aSrc, int aSize);
    TRichContent &Picture(const QString &aSrc, vcl::TColor aColor);
    TRichContent &Gauge(std::uint16_t aID, int aValue);
    TRichContent &Gauge(int aValue);
    TRichContent &Button(std::uint16_t aID, const QString &aText);
    TRichContent &Button(const QString &aText, TAtomButtonClick aClick);
    // A segmented group: one button per caption, the one at aIndex checked.
    TRichContent &Button(const QStringList &aButtons, int aIndex, TAtomButtonClick aClick);
    TRichContent &Edit(std::uint16_t aID, const QString &aText);
    // A literal text: without it the pointer would convert to the Boolean overload.
    TRichContent &Edit(std::uint16_t aID, const char *aText) { return Edit(aID, QString::fromUtf8(aText)); }
    TRichContent &Edit(std::uint16_t aID, int aValue);
    TRichContent &Edit(std::uint16_t aID, double aValue);
    TRichContent &Edit(std::uint16_t aID, bool aValue);
    TRichContent &Edit(std::uint16_t aID, int aValue, TAtomEditChange aChange);
    TRichContent &Edit(std::uint16_t aID, const QString &aValue, TAtomEditChange aChange);
    TRichContent &Edit(int aValue, TAtomEditChange aChange);
    TRichContent &Edit(const QString &aValue, TAtomEditChange aChange);
    TRichContent &Check(std::uint16_t aID, bool aValue);
    TRichContent &Check(std::uint16_t aID, bool aValue, const QString &aLabel);
    TRichContent &Check(bool aValue, TAtomEditChange aChange);
    TRichContent &Check(bool aValue, const QString &aLabel, TAtomEditChange aChange);
    // The library's markup, read after what the content holds (Didar.Utils.Html.cpp).
    TRichContent &Html(const QString &value);
    // `fmt` with each "%s" or "%d" replaced by the next argument ("%%" is "%"), every
    // argument escaped with HtmlEscape first, so outside texts stay text.
    TRichContent &Html(const QString &fmt, const QStringList &args);

    // --- setters of the current atom (nothing without one or for another kind)
    TRichContent &AID_(std::uint16_t aID, const QString &aHint);
    TRichContent &ALink(std::uint16_t aID, const QString &aHint);
    TRichContent &AHint(const QString &value);
    TRichContent &AWidth(int value);
    TRichContent &AHeight(int value);
    TRichContent &AMinWidth(int value);
    TRichContent &AMaxWidth(int value);
    TRichContent &AMinHeight(int value);
    TRichContent &AMaxHeight(int value);
    TRichContent &AEnabled(bool value);
    TRichContent &ADimmed(bool value);
    TRichContent &AReadOnly(bool value);
    TRichContent &ARounded(bool value);
    TRichContent &AFullSize(bool value);
    TRichContent &ABorder(TContentOutline value);
    TRichContent &AOutline(TContentOutline value);
    TRichContent &AColor(vcl::TColor value);
    TRichContent &ATextColor(vcl::TColor value);
    TRichContent &ABorderColor(vcl::TColor value);
    TRichContent &ARadius(int value);
    TRichContent &AAlign(TContentHorzAlign value);
    TRichContent &AVertAlign(TContentVertAlign value);
    TRichContent &APadd(int value);
    TRichContent &APadd(int aHorz, int aVert);
    TRichContent &APadd(int aLeft, int aTop, int aRight, int aBottom);
    TRichContent &AImage(const QString &aSrc);
    TRichContent &AGlyph(QChar aSrc);
    TRichContent &AGlyph(QChar aSrc, vcl::TColor aColor);
    TRichContent &AGlyphSet(TGlyphSet aSet);
    TRichContent &ASize(int aFontSize);
    TRichContent &ASize(int aWidth, int aHeight);
    TRichContent &AType(TAtomDataType value) { return ADataType(value); }
    TRichContent &ADataType(TAtomDataType aType);
    TRichContent &AText(const QString &aTxt);
    TRichContent &AIdent(int aIdt);
    TRichContent &AMaxLength(int value);
    TRichContent &AMinValue(int value);
    TRichContent &AMaxValue(int value);
    TRichContent &APlaceHolder(const QString &value);
    TRichContent &AWinBtn(bool value);
    TRichContent &AWinBtnGlyph(QChar value);
    TRichContent &ACombo(TDropDownList *aDropListRef, TAtomDropDownStyle aDropStyle);

    // --- queries
    // The top-level atom at index; rtl::EListError outside the list.
    TAtomItem &getAtoms(int index) const;
    TAtomItem &Atoms(int index) const { return getAtoms(index); }
    TAtomEnumerator GetEnumerator() const;
    int InputCount() const;
    int LinkCount() const;
    // The link (or a paragraph's link) under a point relative to the content origin.
    TAtomItem *GetAtom(int x, int y) const;
    std::uint16_t GetAtomID(int x, int y) const;
    // The first atom with that ID, depth-first into paragraphs (a paragraph never matches).
    TAtomItem *GetAtom(std::uint16_t aID) const;
    // Every atom in display order, paragraphs replaced by their atoms.
    std::vector<TAtomItem *> GetAllAtoms() const;
    std::vector<TAtomButton *> GetGroup(std::uint16_t aGroupID) const;
    QString GetData(std::uint16_t aID) const;
    // The last atom with that ID found depth-first, moved by its owner's Location; empty
    // for ID 0 or no match.
    vcl::TRect GetAtomRect(std::uint16_t aID) const;
    // The first edit with that ID, depth-first into paragraphs.
    bool FindEditAtom(TAtomEdit *&atom, std::uint16_t aID) const;
    QString ToText(const QString &aSep) const;
    QString ToString() const { return ToText(QStringLiteral(" ")); }
    // Asks the window to repaint the atom's box moved by the offset (nothing when that box
    // is empty), or its whole client area without an atom; the area is not erased first.
    void Invalidate(vcl::HWND aWnd, const TAtomItem *aAtom, int offsX, int offsY) const;

    // --- layout and painting
    // Lays the content out in rc and draws it. tagX and tagY name the cell or item that
    // owns the content (for the atom editor), atomID is the atom under the mouse (0:
    // none), paintStates what the owner adds. A rectangle no wider than twice the content
    // margin (or no higher) lays out nothing and keeps the last body size.
    void Paint(vcl::TCanvas &canvas, const vcl::TRect &rc, const TSVGIconImageCollection *images,
               const QString &highlightText, const void *tagX, const void *tagY, std::uint16_t atomID,
               TAtomPaintStates paintStates);
    // The layout alone: the body size.
    vcl::TSize CalcSize(vcl::TCanvas &canvas, const vcl::TRect &rc, const TSVGIconImageCollection *images);
    // The whole paint on a throwaway 4 x 4 surface in that font, so that the atoms get
    // their positions for hit tests and repaints.
    void Format(const vcl::TFont &aFont, const vcl::TRect &rc, const TSVGIconImageCollection *images);

    // Range-for over the top-level atoms.
    TAtomList::const_iterator begin() const { return AtomList().begin(); }
    TAtomList::const_iterator end() const { return AtomList().end(); }

private:
    struct TLayout;
    void LayoutPass(vcl::TCanvas &canvas, TLayout &lay, const TSVGIconImageCollection *images);
    void LayoutAtom(vcl::TCanvas &canvas, TLayout &lay, TAtomItem &atom);
    void PaintPass(vcl::TCanvas &canvas, const vcl::TRect &rc, TLayout &lay, const TSVGIconImageCollection *images,
                   const QString &highlightText, const void *tagX, const void *tagY, std::uint16_t atomID,
                   TAtomPaintStates states);
    template <class A> A &AddNew(bool flagged);
    // The current atom as an A, or null.
    template <class A> A *CurrentAs() const;
    TAtomItem &Automatic(TAtomItem &atom);
    void ForgetFont(const TAtomFont *font, TAtomFont *replacement);
    void CollectAll(std::vector<TAtomItem *> &out) const;
    const TAtomItem *LastWithID(std::uint16_t aID) const;

    // A tree holds a content per row, most with one atom and nothing else set: what few
    // contents use waits in a block made on first write.
    struct TExtra {
        // Every atom once there were two (the one-atom slot is empty then).
        std::vector<std::unique_ptr<TAtomItem>> many;
        TRichContent *parent = nullptr;
        TAtomFont *font = nullptr;
        vcl::TColor backColor = vcl::clWindow;
        int insertPos = -1;
        // Automatic IDs handed out in this tree of contents (kept by the root).
        int automaticIDs = 0;
    };
    TExtra &Extra();
    TAtomFont *FontPtr() const { return fExtra ? fExtra->font : nullptr; }
    void SetFontPtr(TAtomFont *font);
    void SetInsertPos(int pos);
    void InsertAtom(std::size_t pos, std::unique_ptr<TAtomItem> atom);
    std::unique_ptr<TAtomItem> TakeAtom(std::size_t pos);
    void FreeAtoms();
    // What adding an atom at that position leaves: it is current and the next one goes to
    // the end.
    void Added(int at);
    // Turns the deferred text into the text atom Text would have added.
    void MakePendingAtom() const;

    // The only atom while there has been at most one.
    mutable std::unique_ptr<TAtomItem> fOne;
    // A tree row is mostly one plain text run that is never drawn: Text on an empty
    // content keeps the text here and makes its atom when the atoms are first asked for.
    mutable QString fPendingText;
    // Null until asked for; a null current or back font stands for it. Painting makes it.
    mutable std::unique_ptr<TAtomFont> fRootFont;
    std::unique_ptr<TExtra> fExtra;
    // Written by every paint and layout: kept here.
    vcl::TPoint fLocation;
    int fBodyWidth = 0;
    int fBodyHeight = 0;
    // The index of the current atom, -1 for none.
    int fCurrent = -1;
    TContentStates fStates;
    TContentHorzAlign fHorzAlign = haLeft;
    TContentVertAlign fVertAlign = vaCenter;
    mutable bool fTextPending = false;

    friend class TAtomItem;
};

// An outside text (a client name, a server message) made safe to put into markup: every
// "<" doubled, the markup's only escape, so it can never open a tag.
QString HtmlEscape(const QString &text);
