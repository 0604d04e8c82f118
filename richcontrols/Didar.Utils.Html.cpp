// The library's markup read into a content through the builder. The reader never fails:
// an unknown tag stays literal text, what it does not understand is skipped.
#include "richcontrols/Didar.Utils.RichContent.h"

#include "richcontrols/Didar.Utils.TextScanner.h"

#include "platform/rtl/StrUtils.h"

#include <array>
#include <string_view>

namespace {

// The position of a name is its TAtomType value, because OpeningTag casts the index found here.
// The order must follow that enumeration. Names that OpeningTag has no use for still belong here:
// they keep their positions filled and their tags are swallowed, not shown as text.
constexpr std::array<std::u16string_view, AtomTypeCount> kTags = {
    u"a",    u"p",    u"br",    u"paragraph", u"align", u"font",  u"b",      u"i",     u"u",
    u"endfont", u"data", u"cell", u"body",  u"left",  u"center", u"right", u"text",  u"label",
    u"glyph", u"img",  u"pic",   u"button", u"check", u"edit",  u"gauge",  u"space", u"drawing",
};

// Values are positions in kAttributes. AttributeCount stays last, since it sizes that table.
enum TAttribute : std::uint8_t {
    aId, aHref, aText, aValue, aSrc, aGlyph, aGlyphSet, aDataType, aType, aLink, aWinBtn, aAlign,
    aVAlign, aEnabled, aChecked, aBorder, aOutline, aColor, aBorderColor, aBackColor, aPlaceHolder,
    aHint, aTitle, aGroup, aReadonly, aMaxLength, aPassword, aFace, aStyle, aSize, aCombo, aRounded,
    aRadius, aWidth, aHeight, aMinWidth, aMinHeight, aMaxWidth, aMaxHeight, AttributeCount
};

// Same order as TAttribute. A new attribute goes in at the same place in both; otherwise all names
// after it are taken for their neighbours.
constexpr std::array<std::u16string_view, AttributeCount> kAttributes = {
    u"id",        u"href",      u"text",        u"value",     u"src",      u"glyph",     u"glyphset",
    u"datatype",  u"type",      u"link",        u"winbtn",    u"align",    u"valign",    u"enabled",
    u"checked",   u"border",    u"outline",     u"color",     u"bordercolor", u"backcolor", u"placeholder",
    u"hint",      u"title",     u"group",       u"readonly",  u"maxlength", u"password", u"face",
    u"style",     u"size",      u"combo",       u"rounded",   u"radius",   u"width",     u"height",
    u"minwidth",  u"minheight", u"maxwidth",    u"maxheight",
};

// Indexed by TAtomDataType: EditAttribute casts the position found here, so the order must follow
// that enumeration.
constexpr std::array<std::u16string_view, AtomDataTypeCount> kDataTypes = {
    u"text",   u"html",  u"password",    u"url",   u"image",    u"picture", u"integer", u"color",
    u"glyph",  u"progressbar", u"float", u"currency", u"date", u"rate",    u"bool",    u"row",
};

// A paragraph holds a content that holds paragraphs: markup nests them no deeper than this,
// so freeing, searching and painting a content never recurse without bound.
constexpr int kMaxParagraphDepth = 64;

// Compares without regard to case, so "BR" and "br" find the same entry. Gives the position of the
// first match, or -1.
template <std::size_t N> int IndexIn(const std::array<std::u16string_view, N> &table, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (rtl::SameText(name, QStringView(table[i].data(), qsizetype(table[i].size()))))
            return int(i);
    return -1;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool Is(QStringView text, const char16_t *word) { return rtl::SameText(text, QStringView(word)); }

// The last value read: its kind (the scanner's), text and number.
struct TValue {
    // A copy of what the scanner read, because the next read reuses the scanner's own Token and
    // Value.
    int kind = 0;
    QString text;
    int number = 0;

    bool Quoted() const { return kind == TTextScanner::kQuoted; }
    // The number is taken only when no text was read; otherwise the text is looked up as a colour.
    vcl::TColor Colour() const { return text.isEmpty() ? vcl::TColor(number) : TextToColor(text); }
};

// Any word other than "center" and "right" gives left, so a misspelt alignment falls back to the
// default. VertAlignOf does the same with top.
TContentHorzAlign HorzAlignOf(QStringView text)
{
    if (Is(text, u"center"))
        return haCenter;
    return Is(text, u"right") ? haRight : haLeft;
}

TContentVertAlign VertAlignOf(QStringView text)
{
    if (Is(text, u"center"))
        return vaCenter;
    return Is(text, u"bottom") ? vaBottom : vaTop;
}

// A glyph description: glyph[:colour][(,|;)back[:colour]], read until a part does not fit.
struct TGlyphDescription {
    QChar glyph, back;
    vcl::TColor color = vcl::clDefault, backColor = vcl::clDefault;
    int parts = 0; // 1 glyph, 2 + colour, 3 + back, 4 + back colour
};

// Reads "65:255;66" as glyph 'A', colour 255 and back glyph 'B', which makes parts 3. Since parts
// is raised only after a value has been read, a caller that tests it uses no field that was left
// unread.
TGlyphDescription ReadGlyphDescription(const QString &text)
{
    TGlyphDescription g;
    TTextScanner sc;
    sc.Init();
    sc.SetText(text);
    // A part that is not there (the text ended) does not read as the number 0.
    const auto read = [&] { return sc.SkipBlanks() ? sc.ReadValue() : int(TTextScanner::tkEnd); };
    const auto readColour = [&](vcl::TColor &colour) {
        const int kind = read();
        if (kind == TTextScanner::tkIdent)
            colour = TextToColor(sc.Token);
        else if (kind == TTextScanner::tkNumber)
            colour = vcl::TColor(sc.Value);
        else
            return false;
        return true;
    };
    // For a separator the scanner's Value holds the character code, so it can be compared with the
    // characters directly.
    const auto separator = [&](int kind, char16_t a, char16_t b) {
        return kind == TTextScanner::tkSep && (sc.Value == a || sc.Value == b);
    };
    // Called on the spot so that each early return still reaches Done below, which pairs with
    // Init.
    [&] {
        if (read() != TTextScanner::tkNumber)
            return;
        g.glyph = QChar(char16_t(sc.Value));
        g.parts = 1;
        int kind = read();
        if (separator(kind, u':', u':')) {
            if (!readColour(g.color))
                return;
            g.parts = 2;
            kind = read();
        }
        // After a colour, kind was read anew; without one it still holds the token that followed
        // the glyph. Both forms therefore meet here, and "65;66" gives a back glyph without a
        // colour, leaving parts at 3 and the colour at its default.
        if (!separator(kind, u',', u';') || read() != TTextScanner::tkNumber)
            return;
        g.back = QChar(char16_t(sc.Value));
        g.parts = 3;
        if (separator(read(), u':', u':') && readColour(g.backColor))
            g.parts = 4;
    }();
    sc.Done();
    return g;
}

void ApplyGlyph(TAtomGlyphItem &atom, const TValue &v)
{
    // An unquoted number is the character code itself, so 65 sets 'A'. A quoted value is a
    // description, and only the parts it really holds are applied; the atom's other glyph settings
    // stay.
    if (!v.Quoted()) {
        atom.SetGlyph(QChar(char16_t(v.number)));
        return;
    }
    const TGlyphDescription g = ReadGlyphDescription(v.text);
    if (g.parts >= 1)
        atom.SetGlyph(g.glyph);
    if (g.parts >= 2)
        atom.GlyphColor = g.color;
    if (g.parts >= 3)
        atom.SetGlyphBack(g.back);
    if (g.parts >= 4)
        atom.GlyphBackColor = g.backColor;
}

// Run looks at the next characters and hands over to a tag or text method, each of which moves the
// scanner forward. New atoms go to fReceiver, which a p tag points at the new paragraph's content
// and its closing tag moves back to the parent. Attributes are read one at a time into fValue and
// applied at once, so when two set the same property the later one wins.
class TMarkupReader {
public:
    TMarkupReader(TRichContent &content, const QString &markup) : fReceiver(&content)
    {
        fScan.Init();
        fScan.SetText(markup);
    }
    // Pairs with the Init in the constructor, whichever way Run ends.
    ~TMarkupReader() { fScan.Done(); }

    void Run()
    {
        for (;;) {
            if (!fScan.SkipControls())
                return;
            // Remembered to detect a step that consumed nothing, which would otherwise loop
            // forever.
            const qsizetype before = fScan.Cur;
            // A "<" opens a tag only in front of an ASCII letter, an underscore or a slash, so "1
            // < 2" stays text.
            const char16_t c = fScan.Peek(), next = fScan.Peek(1);
            if (c == u'/' && next == u'/') {
                fScan.SkipComment();
                TextRun();
            } else if (c == u'<' && (IsAsciiLetter(next) || next == u'_')) {
                OpeningTag();
            } else if (c == u'<' && next == u'/') {
                ClosingTag();
            } else {
                TextRun();
            }
            // Every step takes at least one character; should one ever not, it is text.
            if (fScan.Cur == before) {
                fReceiver->Text(QString(QChar(fScan.Peek())));
                ++fScan.Cur;
            }
        }
    }

private:
    void TextRun()
    {
        if (fScan.ReadText() && !fScan.Token.isEmpty())
            fReceiver->Text(fScan.Token);
    }

    void EndOfTag() { fScan.SkipPast(u'>'); }

    void OpeningTag()
    {
        // Kept so that an unknown tag can be read again from its "<" and put out as literal text.
        const qsizetype lt = fScan.Cur;
        ++fScan.Cur;
        const int tag = fScan.ReadIdent() ? IndexIn(kTags, fScan.Token) : -1;
        if (tag < 0) {
            fScan.Cur = lt;
            fReceiver->Text(fScan.ReadUntil(u'>', true));
            return;
        }
        // Bound before the switch because a p tag changes fReceiver: the paragraph atom is added
        // to the outer content while what follows goes to the inner one.
        TRichContent &into = *fReceiver;
        TAtomItem *atom = nullptr;
        switch (TAtomType(tag)) {
        case atA:
        case atFONT:
            atom = &into.AddFont();
            break;
        case atB:
            atom = &into.AddFont(vcl::fsBold);
            break;
        case atI:
            atom = &into.AddFont(vcl::fsItalic);
            break;
        case atU:
            atom = &into.AddFont(vcl::fsUnderline);
            break;
        case atP:
            // At the depth limit no paragraph is added. Its text then runs on in the current
            // content, and its attributes are skipped because atom stays null.
            if (fDepth < kMaxParagraphDepth) {
                TRichContent *para = nullptr;
                atom = &into.AddPara(para);
                fReceiver = para;
                ++fDepth;
            }
            break;
        case atBR:
            atom = &into.AddBR();
            break;
        case atDATA:
            atom = &into.AddData();
            break;
        case atBODY:
            // A body tag creates no atom; its attributes set the content being filled, which
            // inside a paragraph is that paragraph's.
            BodyAttributes(into);
            break;
        case atLEFT:
            into.Left();
            break;
        case atCENTER:
            into.Center();
            break;
        case atRIGHT:
            into.Right();
            break;
        case atLABEL:
            atom = &into.AddLabel();
            break;
        case atGLYPH:
            atom = &into.AddGlyph();
            break;
        case atIMAGE:
            atom = &into.AddImage();
            break;
        case atPICTURE:
            atom = &into.AddPicture();
            break;
        case atBUTTON:
            atom = &into.AddButton();
            break;
        case atCHECK:
            atom = &into.AddCheck();
            break;
        case atEDIT:
            atom = &into.AddEdit();
            break;
        case atGAUGE:
            atom = &into.AddGauge();
            break;
        case atSPACE:
            atom = &into.AddAtom(atSPACE);
            break;
        default: // paragraph, align, endfont, cell, text, drawing
            break;
        }
        // The atom exists before its attributes are read, because OfKind chooses by its type. Tags
        // without an atom have theirs dropped by EndOfTag.
        if (atom)
            Attributes(*atom);
        EndOfTag();
    }

    void ClosingTag()
    {
        ++fScan.Cur; // "<"
        ++fScan.Cur; // "/"
        if (fScan.ReadIdent()) {
            const int tag = IndexIn(kTags, fScan.Token);
            // All five font tags end with the same call. The name is not checked against the tag
            // that was opened, so closing b after opening i has the same effect as closing i.
            if (tag == atA || tag == atFONT || tag == atB || tag == atI || tag == atU) {
                fReceiver->Font();
            } else if (tag == atP && fReceiver->Parent()) {
                // Only reached when there is a parent to go back to; a stray closing p at the
                // outermost content is skipped. The receiver and the depth must change together,
                // or the limit in OpeningTag would count wrongly.
                fReceiver = &fReceiver->_P();
                --fDepth;
            }
        }
        // An unknown closing tag is swallowed, whereas an unknown opening tag is shown as text.
        EndOfTag();
    }

    // The next "name ... = value" of the tag; false when the attributes end.
    bool NextAttribute(int &attribute)
    {
        for (;;) {
            if (!fScan.ReadIdent())
                return false;
            // A name missing from the table yields no attribute; the loop goes on to the next
            // identifier.
            attribute = IndexIn(kAttributes, fScan.Token);
            if (attribute < 0)
                continue;
            // Whatever lies before the next "=" belongs to this attribute.
            if (!fScan.SkipPast(u'='))
                return false;
            // Each attribute needs its own "=". In "checked width=20" the 20 goes to checked and
            // width is never seen.
            fValue.kind = fScan.ReadValue();
            fValue.text = fScan.Token;
            fValue.number = fScan.Value;
            return true;
        }
    }

    void BodyAttributes(TRichContent &content)
    {
        int attribute = 0;
        while (NextAttribute(attribute)) {
            if (attribute == aAlign)
                content.SetHorzAlign(HorzAlignOf(fValue.text));
            else if (attribute == aVAlign)
                content.SetVertAlign(VertAlignOf(fValue.text));
            else if (attribute == aBackColor)
                content.SetBackColor(fValue.Colour());
        }
    }

    void Attributes(TAtomItem &atom)
    {
        // Common has first call on every attribute. Adding one there takes it away from all the
        // type-specific branches of OfKind, which see only what Common refuses.
        int attribute = 0;
        while (NextAttribute(attribute))
            if (!Common(atom, TAttribute(attribute)))
                OfKind(atom, TAttribute(attribute));
    }

    bool Common(TAtomItem &atom, TAttribute attribute)
    {
        const TValue &v = fValue;
        switch (attribute) {
        case aId:
            // The word "submit" stands for id 999. Other ids are cut to 16 bits, so 65537 becomes
            // 1.
            atom.SetID(Is(v.text, u"submit") ? 999 : std::uint16_t(v.number));
            return true;
        case aHref:
            atom.SetLink(std::uint16_t(v.number), true);
            return true;
        case aText:
            atom.SetText(v.text);
            return true;
        case aEnabled:
            // As with the border and outline flags below, 0 turns it off and any other number
            // turns it on.
            atom.SetEnabled(v.number != 0);
            return true;
        case aBorder:
            atom.SetFlag(afBorder, v.number != 0);
            return true;
        case aOutline:
            atom.SetFlag(afOutline, v.number != 0);
            return true;
        case aColor:
            atom.SetColor(v.Colour());
            return true;
        case aHint:
        case aTitle:
            atom.SetHint(v.text);
            return true;
        case aWidth:
            atom.SetWidth(v.number);
            return true;
        case aHeight:
            atom.SetHeight(v.number);
            return true;
        case aMinWidth:
            atom.SetMinWidth(v.number);
            return true;
        case aMinHeight:
            atom.SetMinHeight(v.number);
            return true;
        case aMaxWidth:
            atom.SetMaxWidth(v.number);
            return true;
        case aMaxHeight:
            atom.SetMaxHeight(v.number);
            return true;
        default:
            return false;
        }
    }

    void OfKind(TAtomItem &atom, TAttribute attribute)
    {
        const TValue &v = fValue;
        // The static_casts below rest on AType naming the atom's real class; a new case must cast
        // to the class that reports that type.
        switch (atom.AType()) {
        case atFONT: {
            auto &font = static_cast<TAtomFont &>(atom);
            if (attribute == aFace)
                font.SetName(v.text);
            else if (attribute == aStyle)
                font.SetStyle(StyleOf(v.text));
            else if (attribute == aSize)
                font.SetSize(v.number);
            break;
        }
        case atPARAGRAPH: {
            // Alignment and background belong to the content inside the paragraph, not to the atom
            // around it. They are the same three attributes a body tag accepts.
            TRichContent &content = static_cast<TAtomParagraph &>(atom).Content();
            if (attribute == aAlign)
                content.SetHorzAlign(HorzAlignOf(v.text));
            else if (attribute == aVAlign)
                content.SetVertAlign(VertAlignOf(v.text));
            else if (attribute == aBackColor)
                content.SetBackColor(v.Colour());
            break;
        }
        case atLABEL: {
            auto &label = static_cast<TAtomLabel &>(atom);
            if (attribute == aGlyph) {
                ApplyGlyph(label, v);
            } else if (attribute == aAlign) {
                label.Align = HorzAlignOf(v.text);
            } else if (attribute == aBackColor) {
                label.BackColor = v.Colour();
            } else if (attribute == aRounded || attribute == aRadius) {
                // One number serves both attributes: it is the radius, and 0 also clears the
                // rounded flag. So rounded=1 gives a radius of 1.
                label.Radius = v.number;
                label.SetFlag(afRounded, v.number != 0);
            }
            break;
        }
        case atGLYPH: {
            auto &glyph = static_cast<TAtomGlyph &>(atom);
            if (attribute == aSrc) {
                // Same convention as ApplyGlyph, but a glyph atom has its own setters: the
                // description's colours go to SetColor and SetColor2. The backcolor attribute sets
                // the second colour too, so whichever comes later in the tag counts.
                if (!v.Quoted()) {
                    glyph.SetSrc(QChar(char16_t(v.number)));
                    break;
                }
                const TGlyphDescription g = ReadGlyphDescription(v.text);
                if (g.parts >= 1)
                    glyph.SetSrc(g.glyph);
                if (g.parts >= 2)
                    glyph.SetColor(g.color);
                if (g.parts >= 3)
                    glyph.SetBack(g.back);
                if (g.parts >= 4)
                    glyph.SetColor2(g.backColor);
            } else if (attribute == aGlyphSet) {
                // Accepts the word or the text of its number; anything else selects the default
                // set.
                if (Is(v.text, u"emoji") || v.text == u"1")
                    glyph.SetGlyphSet(gsEmoji);
                else if (Is(v.text, u"symbol") || v.text == u"2")
                    glyph.SetGlyphSet(gsSymbol);
                else
                    glyph.SetGlyphSet(gsDefault);
            } else if (attribute == aBackColor) {
                glyph.SetColor2(v.Colour());
            } else if (attribute == aSize) {
                glyph.SetSize(v.number);
            }
            break;
        }
        case atIMAGE:
            // An unquoted number is passed on with a "#" in front, so src=12 becomes "#12". Other
            // values are passed as the text read.
            if (attribute == aSrc)
                static_cast<TAtomImage &>(atom).SetSrc(v.kind == TTextScanner::tkNumber ? u'#' + QString::number(v.number)
                                                                                     : v.text);
            break;
        case atPICTURE:
            if (attribute == aSrc)
                static_cast<TAtomPicture &>(atom).SetSrc(v.text);
            break;
        case atBUTTON: {
            auto &button = static_cast<TAtomButton &>(atom);
            // For a button, rounded and radius set only the radius; unlike for a label, no flag
            // goes with them.
            if (attribute == aGlyph)
                ApplyGlyph(button, v);
            else if (attribute == aGroup)
                button.SetGroup(std::uint16_t(v.number));
            else if (attribute == aRounded || attribute == aRadius)
                button.Radius = v.number;
            break;
        }
        case atCHECK:
            if (attribute == aChecked)
                atom.SetChecked(v.number != 0);
            break;
        case atEDIT:
            EditAttribute(static_cast<TAtomEdit &>(atom), attribute);
            break;
        case atGAUGE:
            if (attribute == aValue)
                static_cast<TAtomProgressBar &>(atom).SetPercent(v.number);
            break;
        default:
            break;
        }
    }

    void EditAttribute(TAtomEdit &edit, TAttribute attribute)
    {
        const TValue &v = fValue;
        switch (attribute) {
        case aGlyph:
            ApplyGlyph(edit, v);
            break;
        case aDataType:
        case aType: {
            // The attributes type and datatype are synonyms here. An unknown name makes a plain
            // text edit.
            const int type = IndexIn(kDataTypes, v.text);
            edit.DataType = type < 0 ? dtText : TAtomDataType(type);
            // An empty date edit starts with its slashes in place: two, two and four blanks, ten
            // characters in all. A text given earlier in the tag is kept, and one given later
            // replaces this mask.
            if (edit.DataType == dtDate && edit.Text().isEmpty())
                edit.SetText(QStringLiteral("  /  /    "));
            break;
        }
        case aWinBtn:
            edit.SetWinBtn(v.number != 0);
            // The number does double duty. winbtn=1 only turns the button on, while 59153 (0xE711)
            // is also its glyph. The limit 0xDFFF is the end of the surrogate range, whose codes
            // are not characters by themselves.
            edit.WinBtnGlyph = v.number > 0xDFFF ? QChar(char16_t(v.number)) : QChar(0);
            break;
        case aAlign:
            edit.HorzAlign = HorzAlignOf(v.text);
            break;
        case aVAlign:
            edit.VertAlign = VertAlignOf(v.text);
            break;
        case aBorderColor:
            edit.BorderColor = v.Colour();
            break;
        case aBackColor:
            edit.BackColor = v.Colour();
            break;
        case aPlaceHolder:
            edit.PlaceHolder = v.text;
            break;
        case aMaxLength:
            edit.MaxLength = v.number;
            break;
        case aCombo:
            // Any other word, a misspelt one included, gives the ordinary drop-down with free
            // text.
            if (Is(v.text, u"list"))
                edit.DropDownStyle = dsDropDownList;
            else if (Is(v.text, u"ellipsis"))
                edit.DropDownStyle = dsEllipsis;
            else if (Is(v.text, u"search"))
                edit.DropDownStyle = dsSearch;
            else
                edit.DropDownStyle = dsDropDown;
            break;
        case aRounded:
        case aRadius:
            edit.Radius = v.number;
            break;
        default:
            break;
        }
    }

    static int StyleOf(const QString &text)
    {
        // Only the first visible character of each piece counts, so "Bold, italic" and "b;i" both
        // give bold and italic. Unknown pieces add nothing, and a repeated one sets the same bit
        // again.
        int bits = 0;
        bool atPieceStart = true;
        for (QChar c : text) {
            if (c == u',' || c == u';') {
                atPieceStart = true;
                continue;
            }
            // Blanks before a piece are passed over without ending its start, which is why "
            // italic" after a comma is still recognised.
            if (!atPieceStart || c.unicode() <= 32)
                continue;
            atPieceStart = false;
            // Setting bit 0x20 lowers an ASCII letter: 'B' (0x42) becomes 'b' (0x62).
            const char16_t first = char16_t(c.unicode() | 0x20);
            if (first == u'b')
                bits |= vcl::fsBold;
            else if (first == u'i')
                bits |= vcl::fsItalic;
            else if (first == u'u')
                bits |= vcl::fsUnderline;
        }
        return bits;
    }

    TTextScanner fScan;
    // Not owned: the content given to the constructor, or that of the innermost paragraph still
    // open.
    TRichContent *fReceiver;
    TValue fValue;
    // Counts the paragraphs this reader has opened and not yet closed; each Html call starts again
    // at 0.
    int fDepth = 0;
};

} // namespace

TRichContent &TRichContent::Html(const QString &value)
{
    fStates.Include(csLoaded);
    // The temporary reader lives until the end of this statement, so its scanner is released
    // before the return. Nothing is cleared here beforehand.
    TMarkupReader(*this, value).Run();
    return *this;
}

// Both %s and %d insert the next argument as escaped text, so a "<" in an argument cannot start a
// tag, while the markup in fmt itself stays active. A placeholder with no argument left vanishes,
// and surplus arguments are ignored.
TRichContent &TRichContent::Html(const QString &fmt, const QStringList &args)
{
    QString markup;
    markup.reserve(fmt.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        // At the last character this is 0, so a closing "%" is copied as it stands, like one in
        // front of any other letter.
        const char16_t conversion = i + 1 < fmt.size() ? fmt[i + 1].unicode() : 0;
        if (c != u'%' || (conversion != u's' && conversion != u'd' && conversion != u'%')) {
            markup += c;
            continue;
        }
        // Steps over the conversion letter. The loop walks only fmt, so a "%s" inside an argument
        // is not expanded again.
        ++i;
        if (conversion == u'%')
            markup += u'%';
        else if (next < args.size())
            markup += HtmlEscape(args[next++]);
    }
    return Html(markup);
}
