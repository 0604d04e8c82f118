// The rich-content markup reader, the text scanner under it, the loose parsers and the cell
// values: any text reads without a fault, the scanner stays inside the text and always
// moves on, an escaped outside text comes back as the same plain text, and markup never
// turns into a longer plain text. The value parsers also get the bytes as raw UTF-16, lone
// surrogate halves included.
#include "platform/rtl/FormatSettings.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.TextScanner.h"
#include "tests/fuzz/FuzzInput.h"

#include <cmath>
#include <cstring>

namespace {

void ScanEverything(const QString &text)
{
    TTextScanner sc;
    sc.Init();
    sc.SetText(text);
    // Each operation in turn, chosen by the character under the scanner, until the end.
    for (int guard = 0; !sc.AtEnd() && guard <= 4 * text.size() + 8; ++guard) {
        const qsizetype before = sc.Cur;
        switch (sc.Peek() % 9) {
        case 0: sc.ReadIdent(); break;
        case 1: sc.ReadInt(7); break;
        case 2: sc.ReadToken(); break;
        case 3: sc.ReadValue(); break;
        case 4: sc.ReadText(); break;
        case 5: sc.PeekKind(); sc.SkipComment(); break;
        case 6: sc.ReadValueIfIn(u':', u','); break;
        case 7: sc.ReadUntil(u'>', true); break;
        default: sc.SkipPast(u'='); break;
        }
        zelfuzz::Check(sc.Cur >= sc.Start && sc.Cur <= sc.Stop, "the scanner stays inside the text");
        if (sc.Cur == before)
            ++sc.Cur; // an operation that takes nothing here; step over the character
    }
    zelfuzz::Check(sc.AtEnd(), "the scanner reaches the end");
    sc.Done();
}

void ReadMarkup(const QString &text)
{
    TRichContent content;
    content.Html(text);
    zelfuzz::Check(content.Loaded(), "markup marks the content loaded");
    // Every query walks the whole tree of contents.
    const std::vector<TAtomItem *> all = content.GetAllAtoms();
    zelfuzz::Check(all.size() <= std::size_t(text.size()) + 1, "no more atoms than characters");
    for (TAtomItem *atom : all) {
        if (atom->AType() == atGLYPH)
            zelfuzz::Check(atom->Text().size() == 2, "a glyph atom keeps its two characters");
        content.GetAtom(atom->ID());
        content.GetAtomRect(atom->ID());
    }
    content.ToText(QStringLiteral(", "));
    content.GetAtom(3, 3);
    TAtomEdit *edit = nullptr;
    content.FindEditAtom(edit, 999);
    // Removing atoms and building on must never reach a freed font.
    for (int i = 0; i < 4 && content.AtomCount() > 0; ++i)
        content.Remove(content.getAtoms(content.AtomCount() / 2).ID());
    content.Bold().Text(QStringLiteral("x"))._Font().Font(10);
    content.SetHtmlText(text);
    content.Clear();
    content.AddFont();
}

void EscapedStaysText(const QString &text)
{
    QString plain;
    for (QChar c : text)
        if (c.unicode() >= 32)
            plain += c;
    TRichContent content;
    content.Html(QStringLiteral("x") + HtmlEscape(plain));
    QString read;
    for (const auto &atom : content) {
        zelfuzz::Check(atom->AType() == atTEXT, "an escaped text makes text atoms only");
        read += atom->Text();
    }
    zelfuzz::Check(read == QStringLiteral("x") + plain, "an escaped text reads back as itself");
}

void LooseParsers(const QString &text)
{
    ParseIntLoose(text);
    ParseFloatLoose(text);
    ParseFloatLoose(text, u'.');
    TextToColor(text);
    const QString over = OverwriteChars(text, text.mid(text.size() / 2), int(text.size() % 7));
    zelfuzz::Check(over.size() == text.size(), "overwriting never changes the length");
    TDropDownList list;
    for (const QString &line : text.split(u'\n'))
        list.Add(line);
    QString desc;
    int ident = 0;
    list.TryGet(desc, int(text.size() % 5));
    list.TryGet(ident, text.left(2));
    for (int i = 0; i < list.Count(); ++i) {
        list.GetIdent(i);
        list.getDesc(i);
    }
}

void ValueParsers(const QString &text)
{
    ParseCurrencyText(text);
    {
        // Settings made of the text itself: whatever they hold, the currency parser's
        // character class stays what it is.
        rtl::TFormatSettings fs = rtl::TFormatSettings::French();
        if (!text.isEmpty())
            fs.ThousandSeparator = text.front();
        fs.CurrencyString = text.left(4);
        rtl::ScopedFormatSettings scope(fs);
        ParseCurrencyText(text);
        ParseFloatLoose(text);
    }
    const QString plain = HtmlToPlainText(text);
    zelfuzz::Check(plain.size() <= text.size(), "plain text is never longer than its markup");
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (plain.at(i).unicode() < 32)
            zelfuzz::Check(plain.at(i) == u'\r' ? i + 1 < plain.size() && plain.at(i + 1) == u'\n'
                                                 : plain.at(i) == u'\n' && i > 0 && plain.at(i - 1) == u'\r',
                           "the only control characters left are the line breaks of tags");
    ContainsMarkup(text);
    for (const TZELValue &v : {TZELValue(text), TZELValue(THtml{text})}) {
        v.AsInteger();
        v.AsFloat();
        v.AsBoolean();
        v.AsCurrency();
        v.IsEmpty();
        zelfuzz::Check(v == v, "a text value equals itself");
        zelfuzz::Check(v.AsRawString() == text, "the raw text is kept as given");
        TZELValue copy = v;
        ++copy;
        --copy;
        zelfuzz::Check(copy == v, "a text is left alone by increments");
    }
    const TZELValue number(ParseFloatLoose(text));
    // The loose reading knows no exponent; a fixed text must come back as the same float.
    if (!number.AsString().contains(u'e') && std::isfinite(number.AsFloat()))
        zelfuzz::Check(TZELValue(number.AsString()).AsFloat() == number.AsFloat(), "a float's text reads back as the same float");
    FormatDateBlank(number.AsFloat(), QStringLiteral("dd/mm/yyyy"));
    const vcl::TColor colour = TextToColor(text);
    const QString colourText = ColorToText(colour);
    if (colourText.startsWith(u'$'))
        zelfuzz::Check(TextToColor(colourText) == colour, "a colour written as a number reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = zelfuzz::Text(data, size);
    ScanEverything(text);
    ReadMarkup(text);
    EscapedStaysText(text);
    LooseParsers(text);
    ValueParsers(text);
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2); // the bytes need not be aligned for UTF-16
    LooseParsers(units);
    ValueParsers(units);
    return 0;
}
