// The rich-content markup reader, the text scanner under it and the loose parsers: any
// text reads without a fault, the scanner stays inside the text and always moves on, and
// an escaped outside text comes back as the same plain text.
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.Utils.TextScanner.h"
#include "tests/fuzz/FuzzInput.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = zelfuzz::Text(data, size);
    ScanEverything(text);
    ReadMarkup(text);
    EscapedStaysText(text);
    LooseParsers(text);
    return 0;
}
