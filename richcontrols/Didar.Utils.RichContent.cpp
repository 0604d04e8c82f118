/*
 * Builds and queries a tree of rich-text atoms: texts, fonts, buttons, edits, paragraphs and the
 * like. Fluent calls such as Text, Bold or Button create an atom; Add gives it an owner, the font
 * it stands on and that font's ID, then stores it, and the setters named A... change the current
 * atom. Fonts form a stack through their back-font pointers, while P and _P step into and out of a
 * paragraph, which holds a content of its own. Look-ups by point or ID walk this tree, and
 * TAtomEditor is told when atoms or contents go away.
 */
#include "richcontrols/Didar.Utils.RichContent.h"

#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>
#include <utility>

namespace {

// Automatic IDs live in $8001..$FFFF, away from the IDs callers choose.
constexpr std::uint16_t kFirstAutomaticID = 0x8000;

// A fixed number format for floats kept as text, so an edit's stored value does not depend on the
// user's locale. Built once, on the first call.
const rtl::TFormatSettings &InvariantSettings()
{
    static const rtl::TFormatSettings settings = rtl::TFormatSettings::Invariant();
    return settings;
}

} // namespace

// A TColor holds its bytes as $BBGGRR, so this is blue, not red. The value is static and thus
// shared by all contents.
vcl::TColor TRichContent::LinkColor = vcl::TColor(0xFF0000);

// --- TAtomItem

TAtomItem::TAtomItem() = default;

TAtomItem::TAtomItem(TAtomType aToken) : fAType(aToken) {}

// The block is made on first use, so even a read through this accessor allocates it.
TAtomItem::TExtra &TAtomItem::Extra()
{
    if (!fExtra)
        fExtra = std::make_unique<TExtra>();
    return *fExtra;
}

TAtomItem::~TAtomItem()
{
    // The editor never keeps a freed atom.
    TAtomEditor::AtomDestroyed(this);
}

void TAtomItem::SetText(const QString &value) { fText = value; }

void TAtomItem::SetInt(int value) { SetText(QString::number(value)); }

int TAtomItem::GetInt() const { return ParseIntLoose(fText); }

vcl::TRect TAtomItem::ClientRect() const
{
    return {clientX, clientY, clientX + clientWidth, clientY + clientHeight};
}

// Keeps origin and size rather than the two corners: {10, 20, 50, 30} becomes origin 10,20 and
// size 40 by 10.
void TAtomItem::SetClientRect(const vcl::TRect &r)
{
    clientX = r.Left;
    clientY = r.Top;
    clientWidth = r.Right - r.Left;
    clientHeight = r.Bottom - r.Top;
}

vcl::TRect TAtomItem::BoundsRect() const { return {fLeft, fTop, fLeft + fWidth, fTop + fHeight}; }

// Equal limits pin the size: after SetWidth(40), AdjustSize turns any measured width into 40.
void TAtomItem::SetWidth(int value)
{
    fMinWidth = fMaxWidth = value;
    fFlags.Include(afFixedSize);
}

void TAtomItem::SetHeight(int value)
{
    fMinHeight = fMaxHeight = value;
    fFlags.Include(afFixedSize);
}

// Keeps the minimum from passing the maximum: with a maximum of 100, a new minimum of 120 lifts
// the maximum to 120 as well.
void TAtomItem::SetMinWidth(int value)
{
    fMinWidth = value;
    fMaxWidth = std::max(fMaxWidth, value);
}

// The mirror case: with a minimum of 120, a new maximum of 100 pulls the minimum down to 100. The
// setter called last wins.
void TAtomItem::SetMaxWidth(int value)
{
    fMaxWidth = value;
    fMinWidth = std::min(fMinWidth, value);
}

void TAtomItem::SetMinHeight(int value)
{
    fMinHeight = value;
    fMaxHeight = std::max(fMaxHeight, value);
}

void TAtomItem::SetMaxHeight(int value)
{
    fMaxHeight = value;
    fMinHeight = std::min(fMinHeight, value);
}

void TAtomItem::SetChecked(bool value) { fFlags.Set(afChecked, value); }

// Copies content and look but no ID, flags, owner or back font. AddFont relies on this to start a
// new font from the current one without taking over its place in the stack.
void TAtomItem::Assign(const TAtomItem &source)
{
    fText = source.fText;
    clientWidth = source.clientWidth;
    clientHeight = source.clientHeight;
    SetColor(source.Color());
}

// A font atom has no fields of its own for the shape: the face goes into the text, the style bits
// into clientWidth and the size into clientHeight. AssignShapeTo reads them back the same way.
void TAtomItem::Assign(const vcl::TFont &source)
{
    fText = source.Name();
    clientWidth = int(source.Style()) & 15;
    clientHeight = source.Size();
    SetColor(source.Color());
}

// An empty face or a size of 0 or less means "not set" and leaves that part of aFont alone. Style
// has no such mark: 0 is plain text, so it is applied too. Setters run on a real difference only.
void TAtomItem::AssignShapeTo(vcl::TFont &aFont) const
{
    if (!fText.isEmpty() && aFont.Name().compare(fText, Qt::CaseInsensitive) != 0)
        aFont.SetName(fText);
    if (clientHeight > 0 && aFont.Size() != clientHeight)
        aFont.SetSize(clientHeight);
    const vcl::TFontStyles style(clientWidth & 15);
    if (aFont.Style() != style)
        aFont.SetStyle(style);
}

void TAtomItem::AssignTo(vcl::TFont &aFont) const
{
    AssignShapeTo(aFont);
    // A font atom made before any colour was known holds clNone: it has no colour to give.
    const vcl::TColor colour = Color();
    if (colour != vcl::clNone && aFont.Color() != colour)
        aFont.SetColor(colour);
}

// Unlike the overload above, this one also skips clDefault, so the caller's colour stays in place.
// A disabled atom gets its own colour blended with aBlendColor.
void TAtomItem::AssignTo(vcl::TFont &aFont, vcl::TColor aBlendColor, bool aEnabled) const
{
    AssignShapeTo(aFont);
    const vcl::TColor own = Color();
    if (own == vcl::clDefault || own == vcl::clNone)
        return;
    const vcl::TColor color = aEnabled ? own : BlendColors(own, aBlendColor, 128);
    if (aFont.Color() != color)
        aFont.SetColor(color);
}

// A limit of 0 means no limit. The maximum is applied after the minimum, so it would win if the
// two ever disagreed.
void TAtomItem::AdjustSize(vcl::TSize &cs) const
{
    if (fMinWidth != 0)
        cs.cx = std::max(cs.cx, fMinWidth);
    if (fMaxWidth != 0)
        cs.cx = std::min(cs.cx, fMaxWidth);
    if (fMinHeight != 0)
        cs.cy = std::max(cs.cy, fMinHeight);
    if (fMaxHeight != 0)
        cs.cy = std::min(cs.cy, fMaxHeight);
}

// Moves the outer bounds; clientX and clientY keep their values.
void TAtomItem::OffsetBounds(int ofsX, int ofsY)
{
    fLeft += ofsX;
    fTop += ofsY;
}

// Makes the next atom added to the owner land before this one. The position serves a single Add,
// which resets it. The atom must already belong to a content, as fOwner is used unchecked.
TRichContent &TAtomItem::Insert()
{
    fOwner->SetInsertPos(fIndex);
    return *fOwner;
}

TRichContent &TAtomItem::InsertAfter()
{
    fOwner->SetInsertPos(fIndex + 1);
    return *fOwner;
}

// ID 0 means "no ID", so such an atom cannot become a link: SetLink(0, true) clears the flag.
void TAtomItem::SetLink(std::uint16_t aID, bool aIsLink)
{
    fID = aID;
    fFlags.Set(afLink, aIsLink && aID != 0);
}

// --- glyph items

QChar TAtomGlyphItem::GlyphChar(int index) const
{
    // QChar(0) is the answer for "no glyph here", both for an image name and for a glyph string
    // too short for the index.
    if (!IsGlyphString() || Image.size() < index + 1)
        return QChar(0);
    return Image[index];
}

void TAtomGlyphItem::SetGlyphChar(int index, QChar value)
{
    // An image name is replaced: its letters are no glyph string to write into.
    if (!Image.isEmpty() && !IsGlyphString())
        Image.clear();
    // A glyph string starts with a character whose code is the highest index in use, followed by
    // the glyphs. On an empty image, index 2 first gives code 2 and two blanks; the last line of
    // this method then replaces the second blank.
    if (Image.size() < index + 1)
        Image = QString(QChar(index)) + QStringLiteral("  ");
    // Raises the leading code when a higher index is written, and leaves it when a lower one is.
    if (Image[0].unicode() < index)
        Image[0] = QChar(index);
    Image[index] = value;
}

TAtomLabel::TAtomLabel() : TAtomGlyphItem(atLABEL) { SetColor(vcl::clDefault); }

TAtomEdit::TAtomEdit() : TAtomGlyphItem(atEDIT), Radius(EditRadius)
{
    Padding.Assign(EditPaddingX, EditPaddingY);
    SetColor(vcl::clDefault);
    // With this flag the edit can be found by GetAtom(x, y), which passes over atoms that are not
    // links.
    SetFlag(afLink, true);
    SetFlag(afBorder, true);
}

void TAtomEdit::SetText(const QString &value)
{
    // While the editor is open on this atom the new text must go through it, or the editor and the
    // atom would hold different texts. The direct path below stores the text and reports the
    // change itself.
    if (TAtomEditor::IsAtom(this)) {
        TAtomEditor::SetText(value);
        return;
    }
    TAtomItem::SetText(value);
    Change();
}

void TAtomEdit::Change()
{
    if (fOnChange)
        fOnChange(*this);
}

// In a fixed drop-down list the text is what the user sees and Ident is the value, so the text is
// not parsed there.
int TAtomEdit::AsInteger() const { return DropDownStyle == dsDropDownList ? Ident : ParseIntLoose(Text()); }

void TAtomEdit::SetAsInteger(int value)
{
    // A limit of 0 counts as not set. With limits 5 and 10, a value of 3 is stored as 5 and 12 as
    // 10.
    if (fMinValue != 0)
        value = std::max(value, fMinValue);
    if (fMaxValue != 0)
        value = std::min(value, fMaxValue);
    SetText(QString::number(value));
}

double TAtomEdit::AsFloat() const { return ParseFloatLoose(Text()); }

void TAtomEdit::SetAsFloat(double value) { SetText(rtl::FloatToStr(value, InvariantSettings())); }

// A text that names a colour decides; otherwise the number kept in Ident is used.
vcl::TColor TAtomEdit::AsColor() const
{
    int color = 0;
    if (vcl::IdentToColor(Text(), color))
        return vcl::TColor(color);
    return vcl::TColor(Ident);
}

void TAtomEdit::SetAsColor(vcl::TColor value)
{
    // Ident goes first because SetText may call the change handler, which can read AsColor at
    // once.
    Ident = int(value);
    SetText(vcl::ColorToString(value));
}

// Sets Ident before the text for the same reason as SetAsColor: a handler must not see the old
// value.
void TAtomEdit::SetAsBool(bool value)
{
    Ident = value ? 1 : 0;
    SetText(QString(value ? u'1' : u'0'));
}

TAtomButton::TAtomButton() : TAtomGlyphItem(atBUTTON), Radius(ButtonRadius)
{
    SetColor(vcl::clBtnFace);
    SetFlag(afLink, true);
}

// Works as a radio button inside a group: checking one unchecks the others, while unchecking
// leaves the rest as they are. Group 0, or a button not yet added to a content, has no others to
// change.
void TAtomButton::SetChecked(bool value)
{
    TAtomItem::SetChecked(value);
    if (!value || fGroup == 0 || !Owner())
        return;
    // GetGroup looks at this content's direct atoms, so buttons in a nested paragraph are left
    // alone even if they carry the same group number.
    for (TAtomButton *other : Owner()->GetGroup(fGroup))
        if (other != this)
            other->TAtomItem::SetChecked(false);
}

TAtomFont::TAtomFont() : TAtomItem(atFONT) {}

// The text is kept at exactly two characters: the glyph first, the back glyph second. Src, Back
// and their setters index it without a check and depend on that.
TAtomGlyph::TAtomGlyph() : TAtomItem(atGLYPH)
{
    TAtomItem::SetText(QString(2, QChar(0)));
    SetColor(vcl::clDefault);
}

// Cuts or pads to the two characters that the accessors need: "abc" becomes "ab", and "a" becomes
// "a" followed by QChar(0).
void TAtomGlyph::SetText(const QString &value)
{
    QString two = value.left(2);
    while (two.size() < 2)
        two += QChar(0);
    TAtomItem::SetText(two);
}

QChar TAtomGlyph::Src() const { return Text()[0]; }

void TAtomGlyph::SetSrc(QChar value)
{
    QString t = Text();
    t[0] = value;
    TAtomItem::SetText(t);
}

QChar TAtomGlyph::Back() const { return Text()[1]; }

void TAtomGlyph::SetBack(QChar value)
{
    QString t = Text();
    t[1] = value;
    TAtomItem::SetText(t);
}

TAtomPicture::TAtomPicture() : TAtomItem(atPICTURE) {}

TAtomImage::TAtomImage() : TAtomPicture(atIMAGE) { SetColor(vcl::clDefault); }

TAtomCheck::TAtomCheck() : TAtomItem(atCHECK) { SetFlag(afLink, true); }

TAtomProgressBar::TAtomProgressBar() : TAtomItem(atGAUGE) { SetColor(vcl::TColor(0x00FF00)); }

// Limits the value to 0..100 before it is stored as text.
void TAtomProgressBar::SetPercent(int value) { SetInt(ClampInt(0, value, 100)); }

// The nested content exists from the start, so code that walks paragraphs can use Content()
// without a null check.
TAtomParagraph::TAtomParagraph() : TAtomItem(atPARAGRAPH), fContent(std::make_unique<TRichContent>()) {}

TAtomParagraph::~TAtomParagraph() = default;

// The enumerator starts at index -1, so MoveNext must succeed once before fAtom is read. At the
// end it returns false and leaves fAtom on the last atom.
bool TAtomEnumerator::MoveNext()
{
    ++fIndex;
    if (!fContent || fIndex >= fContent->AtomCount())
        return false;
    fAtom = fContent->AtomList()[std::size_t(fIndex)].get();
    return true;
}

// --- TRichContent: life cycle

TRichContent::TRichContent() = default;

// Atoms live in one of three places: the vector in fExtra once there have been two or more, a text
// still waiting in fPendingText, or the single fOne. The result points into that storage, so
// adding or removing atoms makes an earlier list stale.
TAtomList TRichContent::AtomList() const
{
    if (fExtra && !fExtra->many.empty())
        return {fExtra->many.data(), fExtra->many.size()};
    if (fTextPending)
        MakePendingAtom();
    return {&fOne, fOne ? 1u : 0u};
}

// Const because AtomList is, yet it changes the object through mutable fields. A mere read of the
// list can therefore create the atom.
void TRichContent::MakePendingAtom() const
{
    // Deferred only on an empty content under a root font without ID or link, so the atom
    // is the one Add would have made then.
    auto atom = std::make_unique<TAtomItem>(atTEXT);
    atom->fOwner = const_cast<TRichContent *>(this);
    atom->fText = std::exchange(fPendingText, QString());
    fTextPending = false;
    fOne = std::move(atom);
}

// Holds the state a simple content can do without. The setters below avoid calling this for a
// default value, so that resetting a field does not allocate the block.
TRichContent::TExtra &TRichContent::Extra()
{
    if (!fExtra)
        fExtra = std::make_unique<TExtra>();
    return *fExtra;
}

// A null pointer means the root font, and a content without an extra block already stands on it.
void TRichContent::SetFontPtr(TAtomFont *font)
{
    if (font || fExtra)
        Extra().font = font;
}

// A negative position means "append", which is also the state without an extra block.
void TRichContent::SetInsertPos(int pos)
{
    if (pos >= 0 || fExtra)
        Extra().insertPos = pos;
}

void TRichContent::SetBackColor(vcl::TColor value)
{
    if (value != vcl::clWindow || fExtra)
        Extra().backColor = value;
}

void TRichContent::InsertAtom(std::size_t pos, std::unique_ptr<TAtomItem> atom)
{
    // Calling AtomList here also turns a waiting text into fOne, so it is not lost when another
    // atom follows. With an empty list pos has no meaning and is ignored.
    if (AtomList().empty()) {
        fOne = std::move(atom);
        return;
    }
    auto &many = Extra().many;
    // The second atom moves storage from fOne to the vector. Inserting at 0 next to one old atom
    // gives {old} first and then {new, old}.
    if (many.empty()) {
        many.reserve(2);
        many.push_back(std::move(fOne));
    }
    many.insert(many.begin() + std::ptrdiff_t(pos), std::move(atom));
}

// Hands ownership to the caller. A waiting text must have been made into an atom before, and the
// indexes of later atoms are not renumbered here; Remove sees to both.
std::unique_ptr<TAtomItem> TRichContent::TakeAtom(std::size_t pos)
{
    if (!fExtra || fExtra->many.empty())
        return std::move(fOne);
    auto &many = fExtra->many;
    std::unique_ptr<TAtomItem> taken = std::move(many[pos]);
    many.erase(many.begin() + std::ptrdiff_t(pos));
    return taken;
}

// Empties all three storage places, since any of them may be the one in use.
void TRichContent::FreeAtoms()
{
    if (fExtra)
        fExtra->many.clear();
    fOne.reset();
    fPendingText = QString();
    fTextPending = false;
}

// Made on demand, even from const code. Places that merely want to know whether a root font has
// something to pass on test fRootFont instead, which avoids creating it.
TAtomFont &TRichContent::RootFont() const
{
    if (!fRootFont)
        fRootFont = std::make_unique<TAtomFont>();
    return *fRootFont;
}

// An atom without a back font stands on the owner's root font. The result is null for an atom that
// has neither.
TAtomFont *TAtomItem::Font() const
{
    if (TAtomFont *back = BackFont())
        return back;
    return fOwner ? &fOwner->RootFont() : nullptr;
}

TRichContent::~TRichContent()
{
    // An edit inside ends while its atom is whole; the editor forgets this content.
    TAtomEditor::ContentDestroyed(this);
}

// Removes the atoms and resets insert position, current atom and states. The root font is not
// touched, so its ID, link and look also apply to what is added next.
void TRichContent::Clear()
{
    TAtomEditor::ContentCleared(this);
    // Back to the root font first: the list frees every other font atom.
    SetFontPtr(nullptr);
    fCurrent = -1;
    SetInsertPos(-1);
    FreeAtoms();
    fStates = {};
    // The counter belongs to the top content. Clearing a paragraph must not restart the numbering,
    // as its siblings may still use those IDs.
    if (fExtra && !fExtra->parent)
        fExtra->automaticIDs = 0;
}

TRichContent &TRichContent::Insert()
{
    SetInsertPos(0);
    return *this;
}

// Removes the first direct atom with this ID; atoms inside paragraphs are not searched. Returns
// false if there is none.
bool TRichContent::Remove(std::uint16_t aID)
{
    const TAtomList list = AtomList();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &a) { return a->fID == aID; });
    if (it == list.end())
        return false;
    // The position is worked out before TakeAtom, because the list and its iterators are stale
    // afterwards.
    const int at = int(it - list.begin());
    std::unique_ptr<TAtomItem> removed = TakeAtom(std::size_t(at));
    // Keeps fCurrent on the same atom: with atom 3 current, removing atom 1 makes it 2. If the
    // current atom itself goes, there is no current one until the next add.
    if (fCurrent == at)
        fCurrent = -1;
    else if (fCurrent > at)
        --fCurrent;
    if (removed->fAType == atFONT) {
        // Whatever stood on the removed font now stands on the font it covered.
        const auto *font = static_cast<const TAtomFont *>(removed.get());
        ForgetFont(font, font->BackFont() ? font->BackFont() : &RootFont());
    }
    // Closes the gap in fIndex, which Insert and InsertAfter use as a position.
    UpdateIndexes();
    return true;
}

// Redirects every pointer to a font about to be freed, in this content and in nested paragraphs.
// It has to run while the removed font is still alive and before anything reads a back font again.
void TRichContent::ForgetFont(const TAtomFont *font, TAtomFont *replacement)
{
    // The current font is stored as null when it is the root font, so a replacement that is the
    // root is turned into null here.
    if (FontPtr() == font)
        SetFontPtr(replacement == fRootFont.get() ? nullptr : replacement);
    for (const auto &a : AtomList()) {
        if (a->BackFont() == font)
            a->SetBackFont(replacement);
        if (a->fAType == atPARAGRAPH)
            static_cast<TAtomParagraph &>(*a).Content().ForgetFont(font, replacement);
    }
}

void TRichContent::UpdateIndexes()
{
    const TAtomList list = AtomList();
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->fIndex = std::uint16_t(i);
}

void TRichContent::SetHtmlText(const QString &value)
{
    Clear();
    Html(value);
}

// --- adding

TRichContent &TRichContent::Add(std::unique_ptr<TAtomItem> aAtom)
{
    // The raw pointer stays good after the move: the list takes over the owner, while the atom
    // itself stays where it is on the heap.
    TAtomItem *atom = aAtom.get();
    atom->fOwner = this;
    atom->SetBackFont(FontPtr());
    // A root font not made yet has no ID and no link.
    if (const TAtomFont *current = FontPtr() ? FontPtr() : fRootFont.get()) {
        // Overwrites whatever ID the atom had, so builder methods set their own ID after Add. This
        // is how the texts after HRef(5) all get ID 5.
        atom->fID = current->fID;
        if (current->fFlags.Has(afLink))
            atom->fFlags.Include(afLink);
    }
    const int count = AtomCount();
    const int insertPos = InsertPos();
    // A position outside the list appends. With 3 atoms, position 1 inserts before the second one,
    // while -1, 3 or 7 add at the end.
    const int at = insertPos >= 0 && insertPos < count ? insertPos : count;
    InsertAtom(std::size_t(at), std::move(aAtom));
    atom->fIndex = std::uint16_t(at);
    Added(at);
    return *this;
}

// Every way of adding ends here. The insert position is used up, the new atom becomes the one the
// A... setters work on, and the layout is marked as out of date.
void TRichContent::Added(int at)
{
    SetInsertPos(-1);
    fCurrent = at;
    fStates.Exclude(csFormatted);
}

// Adds an atom of the wanted class and returns it by its real type. The reference holds as long as
// the atom stays in the content.
template <class A> A &TRichContent::AddNew(bool flagged)
{
    auto atom = std::make_unique<A>();
    A &ref = *atom;
    if (flagged)
        ref.fFlags.Include(afLink);
    Add(std::move(atom));
    return ref;
}

TAtomItem &TRichContent::AddAtom(TAtomType aType)
{
    auto atom = std::make_unique<TAtomItem>(aType);
    TAtomItem &ref = *atom;
    Add(std::move(atom));
    return ref;
}

TAtomItem &TRichContent::AddBR() { return AddAtom(atBR); }

// The paragraph is one atom in this list with a separate content inside. Its content is also
// returned through aParaResult, so that a caller can fill it directly.
TAtomParagraph &TRichContent::AddPara(TRichContent *&aParaResult)
{
    TAtomParagraph &para = AddNew<TAtomParagraph>(false);
    // Add may have passed on the link flag of the current font, but the links of a paragraph are
    // the atoms inside it.
    para.fFlags.Exclude(afLink);
    // The parent pointer leads _P back out and lets Automatic find the top content.
    para.Content().Extra().parent = this;
    aParaResult = &para.Content();
    return para;
}

// Pushes a font. Add runs while the old font is still current, so the new one gets it as its back
// font; then the new font becomes current. That chain is what Font() without arguments steps back
// along.
TAtomFont &TRichContent::AddFont()
{
    auto font = std::make_unique<TAtomFont>();
    TAtomFont &ref = *font;
    // A root font not made yet describes nothing: the new font starts as plain as it.
    if (const TAtomFont *current = FontPtr() ? FontPtr() : fRootFont.get())
        ref.Assign(*current);
    Add(std::move(font));
    ref.fFlags.Exclude(afLink);
    SetFontPtr(&ref);
    return ref;
}

TAtomFont &TRichContent::AddFont(int aStyle)
{
    TAtomFont &font = AddFont();
    font.SetStyle(aStyle);
    return font;
}

TAtomLabel &TRichContent::AddLabel() { return AddNew<TAtomLabel>(false); }
TAtomButton &TRichContent::AddButton() { return AddNew<TAtomButton>(true); }
TAtomCheck &TRichContent::AddCheck() { return AddNew<TAtomCheck>(true); }
TAtomEdit &TRichContent::AddEdit() { return AddNew<TAtomEdit>(true); }
TAtomGlyph &TRichContent::AddGlyph() { return AddNew<TAtomGlyph>(false); }
TAtomImage &TRichContent::AddImage() { return AddNew<TAtomImage>(false); }
TAtomPicture &TRichContent::AddPicture() { return AddNew<TAtomPicture>(false); }
TAtomProgressBar &TRichContent::AddGauge() { return AddNew<TAtomProgressBar>(false); }
TAtomItem &TRichContent::AddData() { return AddAtom(atDATA); }

TAtomItem &TRichContent::Automatic(TAtomItem &atom)
{
    // One counter for the whole tree of contents: an ID never repeats within it (not
    // across paragraphs, not after a Remove), so a look-up by ID finds the right atom.
    TRichContent *root = this;
    // Climbs from a nested paragraph to the top content, where the shared counter is kept.
    while (root->Parent())
        root = root->Parent();
    int &ids = root->Extra().automaticIDs;
    // The counter runs from 1 to 0x7FFF, so IDs run from 0x8001 to 0xFFFF and fit 16 bits. After
    // the last one it starts again at 1, which also keeps the ID from being 0.
    if (++ids > 0x7FFF)
        ids = 1;
    atom.SetLink(std::uint16_t(kFirstAutomaticID + ids), true);
    return atom;
}

// --- fluent builder

TRichContent &TRichContent::Left()
{
    // In an alignment atom clientWidth is a code, not a width: 0 is left, 1 is centre and 2 is
    // right.
    AddAtom(atALIGN).clientWidth = 0;
    return *this;
}

TRichContent &TRichContent::Center()
{
    AddAtom(atALIGN).clientWidth = 1;
    return *this;
}

TRichContent &TRichContent::Right()
{
    AddAtom(atALIGN).clientWidth = 2;
    return *this;
}

TRichContent &TRichContent::SPC(int aWidth)
{
    // The atom has no content to measure; the fixed width is what makes the gap.
    AddAtom(atSPACE).SetWidth(aWidth);
    return *this;
}

TRichContent &TRichContent::BR()
{
    // A break inside a linked font would take over the link flag and become a clickable atom
    // itself.
    AddBR().fFlags.Exclude(afLink);
    return *this;
}

// Opens a font that carries the ID, and what is added on it takes the ID over in Add. Font()
// without arguments ends the range.
TRichContent &TRichContent::HRef(std::uint16_t aID)
{
    AddFont().fID = aID;
    return *this;
}

// Replaces the style but keeps face, size and colour, which AddFont copied from the current font.
TRichContent &TRichContent::Font(vcl::TFontStyles aStyles)
{
    AddFont().SetStyle(int(aStyles));
    return *this;
}

TRichContent &TRichContent::Font(vcl::TFontStyles aStyles, vcl::TColor aColor)
{
    TAtomFont &f = AddFont();
    f.SetStyle(int(aStyles));
    f.SetColor(aColor);
    return *this;
}

TRichContent &TRichContent::Font(int aSize)
{
    AddFont().SetSize(aSize);
    return *this;
}

TRichContent &TRichContent::Font(const QString &aFace)
{
    AddFont().SetName(aFace);
    return *this;
}

TRichContent &TRichContent::Font(int aSize, vcl::TFontStyles aStyles)
{
    TAtomFont &f = AddFont();
    f.SetSize(aSize);
    f.SetStyle(int(aStyles));
    return *this;
}

TRichContent &TRichContent::Font(int aSize, vcl::TFontStyles aStyles, vcl::TColor aColor)
{
    TAtomFont &f = AddFont();
    f.SetSize(aSize);
    f.SetStyle(int(aStyles));
    f.SetColor(aColor);
    return *this;
}

TRichContent &TRichContent::Font(const QString &aFace, int aSize, vcl::TFontStyles aStyle)
{
    TAtomFont &f = AddFont();
    f.SetName(aFace);
    f.SetSize(aSize);
    f.SetStyle(int(aStyle));
    return *this;
}

// Adds to the current style instead of replacing it, so Bold().Italic() gives bold italic. Two
// fonts are then open and need two closing Font() calls.
TRichContent &TRichContent::Bold()
{
    TAtomFont &f = AddFont();
    f.SetStyle(f.Style() | vcl::fsBold);
    return *this;
}

TRichContent &TRichContent::Italic()
{
    TAtomFont &f = AddFont();
    f.SetStyle(f.Style() | vcl::fsItalic);
    return *this;
}

// Pops one font and leaves an end marker in the list. With Bold().Italic().Font() the text after
// it is bold again. If no font is open, the marker is still added and the root font stays current.
TRichContent &TRichContent::Font()
{
    TAtomFont *below = FontPtr() ? FontPtr()->BackFont() : nullptr;
    // After a Remove, a back font can point to the root font itself. Elsewhere null stands for the
    // root, so it is brought back to that form.
    if (below == fRootFont.get())
        below = nullptr;
    TAtomItem &end = AddAtom(atENDFONT);
    end.fFlags.Exclude(afLink);
    // Add put the marker on the font being closed; it has to stand on the one below.
    end.SetBackFont(below);
    SetFontPtr(below);
    return *this;
}

// Returns the content of the new paragraph, so the rest of the call chain fills the paragraph
// until _P goes back to the parent.
TRichContent &TRichContent::P()
{
    TRichContent *para = nullptr;
    AddPara(para);
    return *para;
}

// At the top there is no parent, and an extra _P stays in the same content.
TRichContent &TRichContent::_P() { return Parent() ? *Parent() : *this; }

// Stores a text under an ID for GetData. ToText leaves such atoms out.
TRichContent &TRichContent::Data(std::uint16_t aID, const QString &aText)
{
    TAtomItem &data = AddData();
    data.fID = aID;
    data.fText = aText;
    return *this;
}

TRichContent &TRichContent::Text(const QString &aText)
{
    // A waiting text counts as an atom here: the second Text makes it first.
    const bool plainRoot = !fRootFont || (fRootFont->fID == 0 && !fRootFont->fFlags.Has(afLink));
    // A first plain text is just kept as a string until something asks for the atom. Any carriage
    // return takes the long way below, which may have to split the text.
    if (AtomList().empty() && !FontPtr() && plainRoot && !aText.contains(u'\r')) {
        fPendingText = aText;
        fTextPending = true;
        Added(0);
        return *this;
    }
    qsizetype from = 0;
    for (;;) {
        // Splits at CR LF pairs: "a\r\nb" gives text, break, text, and a pair at the end leaves an
        // empty last text. A lone CR or LF stays inside its piece.
        const qsizetype pair = aText.indexOf(QLatin1String("\r\n"), from);
        AddAtom(atTEXT).fText = aText.mid(from, pair < 0 ? -1 : pair - from);
        if (pair < 0)
            return *this;
        BR();
        from = pair + 2;
    }
}

TRichContent &TRichContent::Title(const QString &aText)
{
    TAtomLabel &label = AddLabel();
    label.Align = haLeft;
    label.fText = aText;
    return *this;
}

TRichContent &TRichContent::Glyph(QChar aSrc) { return Glyph(aSrc, QChar(0), vcl::clDefault, vcl::clDefault); }

TRichContent &TRichContent::Glyph(QChar aSrc, vcl::TColor aColor)
{
    return Glyph(aSrc, QChar(0), aColor, vcl::clDefault);
}

TRichContent &TRichContent::Glyph(QChar aSrc, QChar aBack, vcl::TColor aGlyphBackColor)
{
    return Glyph(aSrc, aBack, vcl::clDefault, aGlyphBackColor);
}

TRichContent &TRichContent::Glyph(QChar aSrc, QChar aBack, vcl::TColor aGlyphColor, vcl::TColor aGlyphBackColor)
{
    TAtomGlyph &glyph = AddGlyph();
    glyph.SetSrc(aSrc);
    glyph.SetBack(aBack);
    glyph.SetColor(aGlyphColor);
    glyph.SetColor2(aGlyphBackColor);
    return *this;
}

TRichContent &TRichContent::Image(const QString &aSrc)
{
    TAtomImage &image = AddImage();
    image.SetSrc(aSrc);
    image.SetColor(vcl::clDefault);
    return *this;
}

TRichContent &TRichContent::Image(const QString &aSrc, int aWidth, int aHeight)
{
    Image(aSrc);
    // The cast holds because the line above has just added an image and made it the current atom.
    static_cast<TAtomImage &>(*Current()).SetSize({aWidth, aHeight});
    return *this;
}

TRichContent &TRichContent::Image(std::uint16_t aID, const QString &aSrc)
{
    Image(aSrc);
    // Has to come after the add, which gave the atom the ID of the current font.
    Current()->fID = aID;
    return *this;
}

TRichContent &TRichContent::Picture(const QString &aSrc) { return Picture(aSrc, vcl::clDefault); }

TRichContent &TRichContent::Picture(const QString &aSrc, int aWidth, int aHeight)
{
    Picture(aSrc);
    static_cast<TAtomPicture &>(*Current()).SetSize({aWidth, aHeight});
    return *this;
}

// A plain int as second argument is a size and gives a square; a colour must be passed as
// vcl::TColor to reach the overload below.
TRichContent &TRichContent::Picture(const QString &aSrc, int aSize) { return Picture(aSrc, aSize, aSize); }

TRichContent &TRichContent::Picture(const QString &aSrc, vcl::TColor aColor)
{
    TAtomPicture &picture = AddPicture();
    picture.SetSrc(aSrc);
    picture.SetColor(aColor);
    return *this;
}

TRichContent &TRichContent::Gauge(std::uint16_t aID, int aValue)
{
    Gauge(aValue);
    Current()->fID = aID;
    return *this;
}

TRichContent &TRichContent::Gauge(int aValue)
{
    AddGauge().SetInt(aValue);
    return *this;
}

TRichContent &TRichContent::Button(std::uint16_t aID, const QString &aText)
{
    TAtomButton &button = AddButton();
    button.fID = aID;
    button.fText = aText;
    return *this;
}

TRichContent &TRichContent::Button(const QString &aText, TAtomButtonClick aClick)
{
    TAtomButton &button = AddButton();
    // Gives the button an ID that look-ups can find, although the caller did not choose one. It
    // follows the add because Add sets the ID as well.
    Automatic(button);
    button.fText = aText;
    button.SetOnClick(std::move(aClick));
    return *this;
}

// Makes a row of buttons that act as one choice. They all share the handler, and an aIndex outside
// the list leaves none checked.
TRichContent &TRichContent::Button(const QStringList &aButtons, int aIndex, TAtomButtonClick aClick)
{
    // The number cannot be 0, which would mean no group. With 3 atoms present the group is 4;
    // after adding three buttons, a second row gets 7.
    const auto group = std::uint16_t(AtomCount() + 1);
    const int last = int(aButtons.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        Button(aButtons[i], aClick);
        auto &button = static_cast<TAtomButton &>(*Current());
        // The group has to be set before SetChecked, which uses it to uncheck the others.
        button.SetGroup(group);
        button.SetCheckedIndex(i);
        if (i == aIndex)
            button.SetChecked(true);
        // The outer ends of the row are round and the inner edges square, so that the buttons look
        // joined.
        if (i == 0) {
            button.Corners = TGPRoundCorners(rcTopLeft | rcBottomLeft);
        } else if (i == last) {
            button.Corners = TGPRoundCorners(rcTopRight | rcBottomRight);
        } else {
            button.Corners = AllRoundCorners();
            button.Radius = 0;
        }
    }
    return *this;
}

TRichContent &TRichContent::Edit(std::uint16_t aID, const QString &aText)
{
    TAtomEdit &edit = AddEdit();
    edit.fID = aID;
    // Writes the field directly: filling in the first value is no change, so no handler runs and
    // no limits apply.
    edit.fText = aText;
    return *this;
}

TRichContent &TRichContent::Edit(std::uint16_t aID, int aValue)
{
    Edit(aID, QString::number(aValue));
    auto &edit = static_cast<TAtomEdit &>(*Current());
    // Text and Ident hold the same number, so AsInteger is right whether it parses the text or,
    // for a drop-down list, reads Ident.
    edit.Ident = aValue;
    edit.DataType = dtInteger;
    return *this;
}

TRichContent &TRichContent::Edit(std::uint16_t aID, double aValue)
{
    Edit(aID, rtl::FloatToStr(aValue, InvariantSettings()));
    static_cast<TAtomEdit &>(*Current()).DataType = dtFloat;
    return *this;
}

TRichContent &TRichContent::Edit(std::uint16_t aID, bool aValue)
{
    Edit(aID, QString(aValue ? u'1' : u'0'));
    auto &edit = static_cast<TAtomEdit &>(*Current());
    edit.DataType = dtBool;
    // A Boolean edit reads its value from Ident, so it must match the text.
    edit.Ident = aValue ? 1 : 0;
    return *this;
}

TRichContent &TRichContent::Edit(std::uint16_t aID, int aValue, TAtomEditChange aChange)
{
    Edit(aID, aValue);
    static_cast<TAtomEdit &>(*Current()).SetOnChange(std::move(aChange));
    return *this;
}

TRichContent &TRichContent::Edit(std::uint16_t aID, const QString &aValue, TAtomEditChange aChange)
{
    Edit(aID, aValue);
    auto &edit = static_cast<TAtomEdit &>(*Current());
    edit.DataType = dtText;
    edit.SetOnChange(std::move(aChange));
    return *this;
}

TRichContent &TRichContent::Edit(int aValue, TAtomEditChange aChange)
{
    // The typed zero selects the overload with an ID. Automatic then replaces it with a real one.
    Edit(std::uint16_t(0), aValue, std::move(aChange));
    Automatic(*Current());
    return *this;
}

TRichContent &TRichContent::Edit(const QString &aValue, TAtomEditChange aChange)
{
    Edit(std::uint16_t(0), aValue, std::move(aChange));
    Automatic(*Current());
    return *this;
}

TRichContent &TRichContent::Check(std::uint16_t aID, bool aValue) { return Check(aID, aValue, QString()); }

TRichContent &TRichContent::Check(std::uint16_t aID, bool aValue, const QString &aLabel)
{
    TAtomCheck &check = AddCheck();
    check.fID = aID;
    check.SetChecked(aValue);
    check.fText = aLabel;
    return *this;
}

TRichContent &TRichContent::Check(bool aValue, TAtomEditChange aChange) { return Check(aValue, QString(), std::move(aChange)); }

TRichContent &TRichContent::Check(bool aValue, const QString &aLabel, TAtomEditChange aChange)
{
    // As with edits, the check is first added with ID 0 and then numbered by Automatic. The
    // handler comes last, when the value is already in place.
    Check(std::uint16_t(0), aValue, aLabel);
    auto &check = static_cast<TAtomCheck &>(*Current());
    Automatic(check);
    check.SetOnChange(std::move(aChange));
    return *this;
}

// --- setters of the current atom

template <class A> A *TRichContent::CurrentAs() const { return dynamic_cast<A *>(Current()); }

// These setters work on the current atom and return the content for chaining. With no current atom
// they do nothing. This one sets the ID without making the atom a link.
TRichContent &TRichContent::AID_(std::uint16_t aID, const QString &aHint)
{
    if (Current()) {
        Current()->fID = aID;
        Current()->SetHint(aHint);
    }
    return *this;
}

// Sets the ID and makes the atom clickable; an ID of 0 removes the link instead.
TRichContent &TRichContent::ALink(std::uint16_t aID, const QString &aHint)
{
    if (Current()) {
        Current()->SetLink(aID, true);
        Current()->SetHint(aHint);
    }
    return *this;
}

TRichContent &TRichContent::AHint(const QString &value)
{
    if (Current())
        Current()->SetHint(value);
    return *this;
}

TRichContent &TRichContent::AWidth(int value)
{
    if (Current())
        Current()->SetWidth(value);
    return *this;
}

TRichContent &TRichContent::AHeight(int value)
{
    if (Current())
        Current()->SetHeight(value);
    return *this;
}

TRichContent &TRichContent::AMinWidth(int value)
{
    if (Current())
        Current()->SetMinWidth(value);
    return *this;
}

TRichContent &TRichContent::AMaxWidth(int value)
{
    if (Current())
        Current()->SetMaxWidth(value);
    return *this;
}

TRichContent &TRichContent::AMinHeight(int value)
{
    if (Current())
        Current()->SetMinHeight(value);
    return *this;
}

TRichContent &TRichContent::AMaxHeight(int value)
{
    if (Current())
        Current()->SetMaxHeight(value);
    return *this;
}

TRichContent &TRichContent::AEnabled(bool value)
{
    // The flag is stored the other way round: enabled is the absence of afDisabled.
    if (Current())
        Current()->fFlags.Set(afDisabled, !value);
    return *this;
}

TRichContent &TRichContent::ADimmed(bool value)
{
    if (Current())
        Current()->fFlags.Set(afDimmed, value);
    return *this;
}

TRichContent &TRichContent::AReadOnly(bool value)
{
    if (Current())
        Current()->fFlags.Set(afReadonly, value);
    return *this;
}

TRichContent &TRichContent::ARounded(bool value)
{
    if (Current())
        Current()->fFlags.Set(afRounded, value);
    return *this;
}

TRichContent &TRichContent::AFullSize(bool value)
{
    if (Current())
        Current()->fFlags.Set(afFullSize, value);
    return *this;
}

TRichContent &TRichContent::ABorder(TContentOutline value)
{
    if (Current()) {
        Current()->fFlags.Set(afBorder, value != coNone);
        // Rounding is added here but not taken away by other values, since ABorder and AOutline
        // share the one flag. ARounded(false) clears it.
        if (value == coRounded)
            Current()->fFlags.Include(afRounded);
    }
    return *this;
}

TRichContent &TRichContent::AOutline(TContentOutline value)
{
    if (Current()) {
        Current()->fFlags.Set(afOutline, value != coNone);
        if (value == coRounded)
            Current()->fFlags.Include(afRounded);
    }
    return *this;
}

// An edit uses its own colour for the text, so here the background is meant. Other atoms take the
// value as their main colour.
TRichContent &TRichContent::AColor(vcl::TColor value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->BackColor = value;
    else if (Current())
        Current()->SetColor(value);
    return *this;
}

// The counterpart of AColor: a button's own colour is its face, so the text has a separate field.
// Atoms other than buttons, edits and texts are left unchanged.
TRichContent &TRichContent::ATextColor(vcl::TColor value)
{
    if (auto *button = CurrentAs<TAtomButton>())
        button->TextColor = value;
    else if (Current() && (Current()->fAType == atEDIT || Current()->fAType == atTEXT))
        Current()->SetColor(value);
    return *this;
}

TRichContent &TRichContent::ABorderColor(vcl::TColor value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->BorderColor = value;
    else if (auto *label = CurrentAs<TAtomLabel>())
        label->BorderColor = value;
    else if (auto *gauge = CurrentAs<TAtomProgressBar>())
        gauge->SetBorderColor(value);
    return *this;
}

TRichContent &TRichContent::ARadius(int value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->Radius = value;
    else if (auto *label = CurrentAs<TAtomLabel>())
        label->Radius = value;
    return *this;
}

TRichContent &TRichContent::AAlign(TContentHorzAlign value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->HorzAlign = value;
    else if (auto *label = CurrentAs<TAtomLabel>())
        label->Align = value;
    return *this;
}

TRichContent &TRichContent::AVertAlign(TContentVertAlign value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->VertAlign = value;
    return *this;
}

TRichContent &TRichContent::APadd(int value) { return APadd(value, value, value, value); }

TRichContent &TRichContent::APadd(int aHorz, int aVert) { return APadd(aHorz, aVert, aHorz, aVert); }

TRichContent &TRichContent::APadd(int aLeft, int aTop, int aRight, int aBottom)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->Padding.Assign(aLeft, aTop, aRight, aBottom);
    else if (auto *label = CurrentAs<TAtomLabel>())
        label->Padding.Assign(aLeft, aTop, aRight, aBottom);
    return *this;
}

// The type test also covers a missing current atom, since dynamic_cast of null gives null. Calls
// for the wrong kind of atom are skipped without an error.
TRichContent &TRichContent::AImage(const QString &aSrc)
{
    if (auto *button = CurrentAs<TAtomButton>())
        button->Image = aSrc;
    return *this;
}

TRichContent &TRichContent::AGlyph(QChar aSrc) { return AGlyph(aSrc, vcl::clDefault); }

TRichContent &TRichContent::AGlyph(QChar aSrc, vcl::TColor aColor)
{
    if (auto *button = CurrentAs<TAtomButton>()) {
        // Forms a glyph string as SetGlyphChar does: code 1 as the highest index, then the glyph
        // at index 1. This replaces an image name set earlier.
        button->Image = QString(QChar(1)) + aSrc;
        button->GlyphColor = aColor;
    } else if (auto *check = CurrentAs<TAtomCheck>()) {
        check->SetGlyphChecked(aSrc);
        check->SetColor(aColor);
    }
    return *this;
}

TRichContent &TRichContent::AGlyphSet(TGlyphSet aSet)
{
    if (auto *glyph = CurrentAs<TAtomGlyph>())
        glyph->SetGlyphSet(aSet);
    return *this;
}

// For a glyph the number is a font size; for a picture it is both width and height. Images count
// as pictures here, as their class derives from TAtomPicture.
TRichContent &TRichContent::ASize(int aFontSize)
{
    if (auto *glyph = CurrentAs<TAtomGlyph>())
        glyph->SetSize(aFontSize);
    else if (auto *picture = CurrentAs<TAtomPicture>())
        picture->SetSize({aFontSize, aFontSize});
    return *this;
}

TRichContent &TRichContent::ASize(int aWidth, int aHeight)
{
    if (auto *picture = CurrentAs<TAtomPicture>())
        picture->SetSize({aWidth, aHeight});
    return *this;
}

TRichContent &TRichContent::ADataType(TAtomDataType aType)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->DataType = aType;
    return *this;
}

// Sets the text without calling the change handler or the editor, unlike TAtomEdit::SetText.
TRichContent &TRichContent::AText(const QString &aTxt)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->fText = aTxt;
    return *this;
}

TRichContent &TRichContent::AIdent(int aIdt)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->Ident = aIdt;
    return *this;
}

TRichContent &TRichContent::AMaxLength(int value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->MaxLength = value;
    return *this;
}

TRichContent &TRichContent::AMinValue(int value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->SetMinValue(value);
    return *this;
}

TRichContent &TRichContent::AMaxValue(int value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->SetMaxValue(value);
    return *this;
}

TRichContent &TRichContent::APlaceHolder(const QString &value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->PlaceHolder = value;
    return *this;
}

TRichContent &TRichContent::AWinBtn(bool value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->SetWinBtn(value);
    return *this;
}

TRichContent &TRichContent::AWinBtnGlyph(QChar value)
{
    if (auto *edit = CurrentAs<TAtomEdit>())
        edit->WinBtnGlyph = value;
    return *this;
}

// The order of calls matters: ADataType has to come before ACombo, because the data type helps to
// decide the drop-down style.
TRichContent &TRichContent::ACombo(TDropDownList *aDropListRef, TAtomDropDownStyle aDropStyle)
{
    if (auto *edit = CurrentAs<TAtomEdit>()) {
        // An edit that is not of type text becomes a fixed list whatever style was asked for, and
        // its value is then read from Ident.
        edit->DropDownStyle = edit->DataType != dtText ? dsDropDownList : aDropStyle;
        edit->DropList = aDropListRef;
        // The list's data type is taken over when the caller asked for a fixed list, not when the
        // line above forced one; then the edit keeps its own type.
        if (aDropStyle == dsDropDownList && aDropListRef)
            edit->DataType = aDropListRef->DataType();
    }
    return *this;
}

// --- queries

TAtomItem &TRichContent::getAtoms(int index) const
{
    // Valid indexes run from 0 to AtomCount() - 1; anything else throws instead of reading past
    // the list.
    if (index < 0 || index >= AtomCount())
        throw rtl::EListError(rtl::texts::ListIndexError.arg(index));
    return *AtomList()[std::size_t(index)];
}

TAtomEnumerator TRichContent::GetEnumerator() const { return TAtomEnumerator{-1, this, nullptr}; }

int TRichContent::InputCount() const
{
    return int(std::count_if(begin(), end(), [](const auto &a) { return a->fAType == atEDIT; }));
}

int TRichContent::LinkCount() const
{
    return int(std::count_if(begin(), end(), [](const auto &a) { return a->fFlags.Has(afLink); }));
}

// Finds the link under a point given in this content's coordinates. Other atoms are passed over,
// and paragraphs are searched but not returned themselves.
TAtomItem *TRichContent::GetAtom(int x, int y) const
{
    for (const auto &a : AtomList()) {
        const bool para = a->fAType == atPARAGRAPH;
        if (!para && !a->fFlags.Has(afLink))
            continue;
        // Right and bottom edges are outside: an atom at left 10 with width 20 covers x from 10 to
        // 29, so neighbours that touch do not both match.
        if (x < a->fLeft || x >= a->fLeft + a->fWidth || y < a->fTop || y >= a->fTop + a->fHeight)
            continue;
        if (!para)
            return a.get();
        // Atoms in a paragraph are placed relative to it: with the paragraph at 10,20 the point
        // 15,26 becomes 5,6. If nothing is hit inside, the search goes on with the next atom.
        if (TAtomItem *inner = static_cast<TAtomParagraph &>(*a).Content().GetAtom(x - a->fLeft, y - a->fTop))
            return inner;
    }
    return nullptr;
}

// Returns 0 both when no link is hit and when the link found has no ID.
std::uint16_t TRichContent::GetAtomID(int x, int y) const
{
    const TAtomItem *a = GetAtom(x, y);
    return a ? a->fID : 0;
}

// Returns the first match in reading order, going into paragraphs. One ID can be on several atoms,
// as Add copies it from the font.
TAtomItem *TRichContent::GetAtom(std::uint16_t aID) const
{
    for (const auto &a : AtomList()) {
        if (a->fAType == atPARAGRAPH) {
            if (TAtomItem *inner = static_cast<TAtomParagraph &>(*a).Content().GetAtom(aID))
                return inner;
        } else if (a->fID == aID) {
            return a.get();
        }
    }
    return nullptr;
}

// Flattens the tree in reading order: a paragraph is replaced by its atoms and does not appear
// itself. The pointers are borrowed and end with their atoms.
void TRichContent::CollectAll(std::vector<TAtomItem *> &out) const
{
    for (const auto &a : AtomList()) {
        if (a->fAType == atPARAGRAPH)
            static_cast<TAtomParagraph &>(*a).Content().CollectAll(out);
        else
            out.push_back(a.get());
    }
}

std::vector<TAtomItem *> TRichContent::GetAllAtoms() const
{
    std::vector<TAtomItem *> all;
    CollectAll(all);
    return all;
}

std::vector<TAtomButton *> TRichContent::GetGroup(std::uint16_t aGroupID) const
{
    std::vector<TAtomButton *> group;
    for (const auto &a : AtomList())
        if (a->fAType == atBUTTON && static_cast<TAtomButton &>(*a).Group() == aGroupID)
            group.push_back(static_cast<TAtomButton *>(a.get()));
    return group;
}

// The type is checked as well as the ID, so a visible atom with the same ID does not hide the
// data. An unknown ID gives an empty string.
QString TRichContent::GetData(std::uint16_t aID) const
{
    for (const auto &a : AtomList())
        if (a->fAType == atDATA && a->fID == aID)
            return a->fText;
    return {};
}

// Runs to the end instead of stopping at the first match, so of several atoms sharing an ID the
// last one counts.
const TAtomItem *TRichContent::LastWithID(std::uint16_t aID) const
{
    const TAtomItem *found = nullptr;
    for (const auto &a : AtomList()) {
        if (a->fAType == atPARAGRAPH) {
            if (const TAtomItem *inner = static_cast<TAtomParagraph &>(*a).Content().LastWithID(aID))
                found = inner;
        } else if (a->fID == aID) {
            found = a.get();
        }
    }
    return found;
}

// Gives an empty rectangle for ID 0 or an unknown ID. Where an ID covers several atoms, this is
// the rectangle of the last one, not of their union.
vcl::TRect TRichContent::GetAtomRect(std::uint16_t aID) const
{
    const TAtomItem *a = aID == 0 ? nullptr : LastWithID(aID);
    if (!a)
        return {};
    vcl::TRect r = a->BoundsRect();
    // Bounds are relative to the owning content. With fLocation 100,50 the bounds {5, 5, 25, 15}
    // become {105, 55, 125, 65}. For an atom in a paragraph the paragraph's content is that owner.
    const vcl::TPoint at = a->fOwner ? a->fOwner->fLocation : vcl::TPoint{};
    return {r.Left + at.X, r.Top + at.Y, r.Right + at.X, r.Bottom + at.Y};
}

// Skips other kinds of atoms with the same ID. The atom argument is written on success only, so a
// caller must go by the result.
bool TRichContent::FindEditAtom(TAtomEdit *&atom, std::uint16_t aID) const
{
    for (const auto &a : AtomList()) {
        if (a->fAType == atPARAGRAPH) {
            if (static_cast<TAtomParagraph &>(*a).Content().FindEditAtom(atom, aID))
                return true;
        } else if (a->fAType == atEDIT && a->fID == aID) {
            atom = static_cast<TAtomEdit *>(a.get());
            return true;
        }
    }
    return false;
}

QString TRichContent::ToText(const QString &aSep) const
{
    // Sorting and look-ups read every row's text: no atom made for that.
    if (fTextPending)
        return fPendingText;
    QString result;
    for (const auto &a : AtomList()) {
        QString piece;
        switch (a->fAType) {
        case atTEXT:
        case atLABEL:
        case atBUTTON:
        case atCHECK:
        case atEDIT:
            piece = a->fText;
            break;
        case atPARAGRAPH:
            // The separator given by the caller is not passed on to the paragraph's own text.
            piece = static_cast<TAtomParagraph &>(*a).Content().ToString();
            break;
        default:
            continue;
        }
        // Depends on the text so far, not on the atom count: the pieces "", "a" and "" with
        // separator ", " give "a, ".
        if (!result.isEmpty())
            result += aSep;
        result += piece;
    }
    return result;
}

void TRichContent::Invalidate(vcl::HWND aWnd, const TAtomItem *aAtom, int offsX, int offsY) const
{
    // Without an atom the whole window is redrawn.
    if (!aAtom) {
        vcl::InvalidateRect(aWnd, nullptr, false);
        return;
    }
    // An atom without a size takes up no space on screen, so there is nothing to redraw.
    if (aAtom->fWidth <= 0 || aAtom->fHeight <= 0)
        return;
    const vcl::TRect r = aAtom->BoundsRect();
    const vcl::TRect moved{r.Left + offsX, r.Top + offsY, r.Right + offsX, r.Bottom + offsY};
    vcl::InvalidateRect(aWnd, &moved, false);
}

// Doubles each '<', so "a<b" becomes "a<<b". Other characters stay as they are, and the reserved
// length is exactly what the result needs.
QString HtmlEscape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + text.count(u'<'));
    for (QChar c : text) {
        escaped += c;
        if (c == u'<')
            escaped += c;
    }
    return escaped;
}
