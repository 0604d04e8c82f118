/*
 * Reads the text of a form file by recursive descent into a tree of objects, properties and
 * values, and can turn one value back into text for messages. A single position and line counter
 * move forward through the text, and the methods pick up where the previous one stopped. An object
 * takes its properties and nested objects until its end word; a property hands over to the value
 * reader, which calls itself for lists and collections. The first error throws, so a caller gets a
 * whole tree or nothing. Bytes are decoded to text first and then take the same path.
 */
#include "platform/vcl/FormFile.h"

#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"

#include <QStringDecoder>
#include <cmath>

namespace vcl {

namespace {

// Fail puts in the line first and the description second, so a percent sign inside the description
// is not taken for a place marker.
const QString kSyntaxError = QStringLiteral("Erreur de lecture du fichier fiche à la ligne %1 : %2");
// Far beyond any real form; the parse recurses once per level and must not exhaust the stack.
constexpr int kMaxDepth = 200;

class Parser {
public:
    explicit Parser(const QString &text) : s(text) {}

    TFormObject Root()
    {
        Skip();
        TFormObject root = Object();
        Skip();
        // After the root's end word just blanks and comments may follow; a second object in the
        // same text is an error.
        if (!AtEnd())
            Fail(QStringLiteral("texte après la fin de l'objet racine"));
        return root;
    }

private:
    // The line reported is where reading stopped, not where the broken construct began: a missing
    // end word is reported at the last line of the text.
    [[noreturn]] void Fail(const QString &what) const { throw rtl::EReadError(kSyntaxError.arg(line).arg(what)); }

    // Counts one level of objects, lists or collections while it lives.
    class Level {
    public:
        explicit Level(Parser &p) : fParser(p)
        {
            // Level 200 is accepted and level 201 fails. When this throws, the destructor does not
            // run and the count stays one too high, which has no effect because the parse is
            // abandoned.
            if (++fParser.depth > kMaxDepth)
                fParser.Fail(QStringLiteral("imbrication de plus de %1 niveaux").arg(kMaxDepth));
        }
        ~Level() { --fParser.depth; }
        // A copy would lower the count twice for one increase.
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Parser &fParser;
    };

    bool AtEnd() const { return pos >= s.size(); }
    // At the end of the text this gives a null character, which is no letter, digit or punctuation
    // mark the parser tests for, so callers can compare without checking for the end first.
    QChar Peek() const { return AtEnd() ? QChar() : s[pos]; }

    // The one place where lines are counted. That works because no other method steps over a line
    // break: identifiers and numbers stop at it and strings refuse it.
    void Skip()
    {
        while (!AtEnd()) {
            const QChar c = s[pos];
            if (c == u'\n') {
                ++line;
                ++pos;
            } else if (c.isSpace()) {
                ++pos;
            } else if (c == u'/' && pos + 1 < s.size() && s[pos + 1] == u'/') {
                // Stops on the line break without taking it, so the next round of the outer loop
                // counts the line.
                while (!AtEnd() && s[pos] != u'\n')
                    ++pos;
            } else {
                break;
            }
        }
    }

    static bool IdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool IdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    QString Ident()
    {
        Skip();
        if (!IdentStart(Peek()))
            Fail(QStringLiteral("identificateur attendu"));
        const qsizetype start = pos;
        while (!AtEnd() && IdentPart(s[pos]))
            ++pos;
        return s.mid(start, pos - start);
    }

    // An identifier with dots (property paths, references to other modules).
    QString DottedIdent()
    {
        QString name = Ident();
        // The dot must touch the name before it, as nothing skips blanks here, while Ident does
        // allow blanks after the dot.
        while (Peek() == u'.') {
            ++pos;
            name += u'.' + Ident();
        }
        return name;
    }

    // Takes the word in upper or lower case and moves past it, or returns false with the position
    // left at the start of the next token.
    bool Keyword(QStringView word)
    {
        Skip();
        const qsizetype n = word.size();
        if (pos + n > s.size() || QStringView(s).mid(pos, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The word must end here: a property called EndDate must not close the object as "end".
        if (pos + n < s.size() && IdentPart(s[pos + n]))
            return false;
        pos += n;
        return true;
    }

    void Expect(QChar c)
    {
        Skip();
        if (Peek() != c)
            Fail(QStringLiteral("'%1' attendu").arg(c));
        ++pos;
    }

    TFormObject Object()
    {
        const Level level(*this);
        TFormObject o;
        // The callers have already skipped blanks, so this is the line of the opening keyword.
        o.Line = line;
        if (Keyword(u"object"))
            o.Kind = TFormObjectKind::Object;
        else if (Keyword(u"inherited"))
            o.Kind = TFormObjectKind::Inherited;
        else if (Keyword(u"inline"))
            o.Kind = TFormObjectKind::Inline;
        else
            Fail(QStringLiteral("« object » attendu"));
        // This is the component's name if a colon follows, otherwise the class of an unnamed
        // object.
        const QString first = Ident();
        Skip();
        if (Peek() == u':') {
            ++pos;
            o.Name = first;
            o.ClassName = Ident();
        } else {
            o.ClassName = first;
        }
        Skip();
        if (Peek() == u'[') { // a creation index: kept by the order of the file anyway
            ++pos;
            Number();
            Expect(u']');
        }
        for (;;) {
            Skip();
            if (AtEnd())
                Fail(QStringLiteral("« end » attendu"));
            if (Keyword(u"end"))
                return o;
            // Object reads its own keyword, so the word found by this look ahead is given back,
            // with the line kept in step. It also means that a property cannot be named after one
            // of these keywords.
            const qsizetype save = pos;
            const int saveLine = line;
            if (Keyword(u"object") || Keyword(u"inherited") || Keyword(u"inline")) {
                pos = save;
                line = saveLine;
                o.Children.append(Object());
            } else {
                o.Properties.append(Property());
            }
        }
    }

    TFormProperty Property()
    {
        TFormProperty p;
        p.Line = line;
        p.Name = DottedIdent();
        Expect(u'=');
        p.Value = Value();
        return p;
    }

    // The first character decides the kind of value, so the branches need no backtracking. Names
    // such as True, nil or alClient come out as plain identifiers; their meaning depends on the
    // property and is settled by the reader of the tree.
    TFormValue Value()
    {
        Skip();
        TFormValue v;
        v.Line = line;
        const QChar c = Peek();
        if (c == u'\'' || c == u'#') {
            v.Data = String();
        } else if (c == u'-' || c == u'+' || c == u'$' || c.isDigit()) {
            Number(&v);
        } else if (c == u'[') {
            ++pos;
            TFormSet set;
            Skip();
            // An empty set is allowed, but after a comma Ident insists on another name, so
            // "[fsBold,]" fails.
            if (Peek() != u']') {
                for (;;) {
                    set.Names.append(Ident());
                    Skip();
                    if (Peek() == u',') {
                        ++pos;
                        continue;
                    }
                    break;
                }
            }
            Expect(u']');
            v.Data = set;
        } else if (c == u'(') {
            const Level level(*this);
            ++pos;
            TFormList list;
            for (;;) {
                Skip();
                if (Peek() == u')')
                    break;
                if (AtEnd())
                    Fail(QStringLiteral("')' attendu"));
                // Elements have no separator and may be of different kinds. A value either
                // consumes text or throws, so the loop cannot stand still.
                list.append(Value());
            }
            ++pos;
            v.Data = list;
        } else if (c == u'<') {
            const Level level(*this);
            ++pos;
            TFormCollection items;
            for (;;) {
                Skip();
                if (Peek() == u'>')
                    break;
                // This also catches the end of the text, where no keyword can match.
                if (!Keyword(u"item"))
                    Fail(QStringLiteral("« item » attendu"));
                Skip();
                if (Peek() == u'[') {
                    ++pos;
                    Number();
                    Expect(u']');
                }
                TFormItem item;
                while (!Keyword(u"end")) {
                    if (AtEnd())
                        Fail(QStringLiteral("« end » attendu"));
                    item.Properties.append(Property());
                }
                items.append(item);
            }
            ++pos;
            v.Data = items;
        } else if (c == u'{') {
            ++pos;
            QByteArray hex;
            for (;;) {
                // Skipping before each digit lets the data run over several lines.
                Skip();
                if (AtEnd())
                    Fail(QStringLiteral("'}' attendu"));
                const QChar h = s[pos];
                if (h == u'}')
                    break;
                // isxdigit is defined for a limited range of values, so a character outside ASCII
                // is replaced by 'g', which is not a hex digit and leads to the same error.
                if (!isxdigit(h.unicode() < 128 ? h.toLatin1() : 'g'))
                    Fail(QStringLiteral("chiffre hexadécimal attendu"));
                hex.append(h.toLatin1());
                ++pos;
            }
            ++pos;
            // Two digits make one byte: 0A1B gives the bytes 0A and 1B, while 0A1 is refused.
            if (hex.size() % 2)
                Fail(QStringLiteral("nombre impair de chiffres hexadécimaux"));
            v.Data = QByteArray::fromHex(hex);
        } else if (IdentStart(c)) {
            v.Data = TFormIdent{DottedIdent()};
        } else {
            Fail(QStringLiteral("valeur attendue"));
        }
        return v;
    }

    // Quoted runs and #n characters, joined by '+' across lines.
    QString String()
    {
        // Pieces that touch form one run: 'Texte '#233 gives "Texte é". A blank ends the run, and
        // without a '+' it ends the string, which is how ('a' 'b') yields two elements.
        QString out;
        for (;;) {
            Skip();
            bool any = false;
            while (Peek() == u'\'' || Peek() == u'#') {
                any = true;
                if (Peek() == u'\'') {
                    ++pos;
                    for (;;) {
                        if (AtEnd() || s[pos] == u'\n')
                            Fail(QStringLiteral("chaîne non terminée"));
                        if (s[pos] == u'\'') {
                            // A doubled quote stands for one quote: 'l''an' reads as l'an.
                            if (pos + 1 < s.size() && s[pos + 1] == u'\'') {
                                out += u'\'';
                                pos += 2;
                                continue;
                            }
                            ++pos;
                            break;
                        }
                        out += s[pos++];
                    }
                } else {
                    ++pos;
                    TFormValue code;
                    // Number also understands $ notation, so #$E9 equals #233. The range is one
                    // UTF-16 unit; a character above FFFF needs two codes in a row.
                    Number(&code);
                    if (!code.IsInteger() || std::get<qint64>(code.Data) < 0 || std::get<qint64>(code.Data) > 0xFFFF)
                        Fail(QStringLiteral("code de caractère incorrect"));
                    out += QChar(char16_t(std::get<qint64>(code.Data)));
                }
            }
            // Reached with nothing read when a '+' is not followed by another string piece.
            if (!any)
                Fail(QStringLiteral("chaîne attendue"));
            Skip();
            if (Peek() != u'+')
                return out;
            ++pos;
        }
    }

    // Stores a qint64 or a double in the target; without a target it checks and steps over the
    // number, as for creation indexes.
    void Number(TFormValue *v = nullptr)
    {
        Skip();
        const qsizetype start = pos;
        bool negative = false;
        if (Peek() == u'-' || Peek() == u'+') {
            // Used by the hexadecimal branch alone; the decimal one converts the text from its
            // sign onwards.
            negative = Peek() == u'-';
            ++pos;
        }
        if (Peek() == u'$') {
            ++pos;
            const qsizetype digits = pos;
            // Takes letters beyond F too, so $12G fails as a whole instead of leaving a stray G
            // behind.
            while (!AtEnd() && s[pos].isLetterOrNumber())
                ++pos;
            bool ok = false;
            // Values of up to 32 bits are sign-extended below: $80000000 becomes -2147483648,
            // while $100000000 stays 4294967296.
            const quint64 n = QStringView(s).mid(digits, pos - digits).toULongLong(&ok, 16);
            if (!ok)
                Fail(QStringLiteral("nombre hexadécimal incorrect"));
            // $FFFFFFFF is the 32-bit pattern of -1, as colours write it
            const qint64 value = n <= 0xFFFFFFFFull ? qint64(qint32(quint32(n))) : qint64(n);
            if (v)
                v->Data = negative ? -value : value;
            return;
        }
        while (!AtEnd() && s[pos].isDigit())
            ++pos;
        bool isFloat = false;
        // The dot belongs to the number only if a digit follows it.
        if (Peek() == u'.' && pos + 1 < s.size() && s[pos + 1].isDigit()) {
            isFloat = true;
            ++pos;
            while (!AtEnd() && s[pos].isDigit())
                ++pos;
        }
        // An exponent makes the value a float even when it is whole: 1e3 is the double 1000, not
        // an integer.
        if (Peek() == u'e' || Peek() == u'E') {
            isFloat = true;
            ++pos;
            if (Peek() == u'-' || Peek() == u'+')
                ++pos;
            while (!AtEnd() && s[pos].isDigit())
                ++pos;
        }
        const QStringView text = QStringView(s).mid(start, pos - start);
        bool ok = false;
        if (isFloat) {
            const double d = text.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                Fail(QStringLiteral("nombre incorrect"));
            if (v)
                v->Data = d;
        } else {
            const qint64 n = text.toLongLong(&ok);
            if (!ok)
                Fail(QStringLiteral("nombre incorrect"));
            if (v)
                v->Data = n;
        }
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString &s;
    qsizetype pos = 0;
    int line = 1;
    int depth = 0;
};

QString Quote(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

} // namespace

// The result is close to the file's notation but not identical: $FFFFFFFF was stored as -1 and
// prints so, and a collection is reduced to its item count. Lists call this method again for their
// elements.
QString TFormValue::ToText() const
{
    struct Visitor {
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(double d) const { return QString::number(d, 'g', 15); }
        QString operator()(const QString &s) const { return Quote(s); }
        QString operator()(const TFormIdent &i) const { return i.Name; }
        QString operator()(const TFormSet &set) const { return u'[' + set.Names.join(QStringLiteral(", ")) + u']'; }
        QString operator()(const TFormList &list) const
        {
            QStringList parts;
            for (const TFormValue &v : list)
                parts.append(v.ToText());
            return u'(' + parts.join(u' ') + u')';
        }
        QString operator()(const TFormCollection &items) const { return QStringLiteral("<%1 éléments>").arg(items.size()); }
        QString operator()(const QByteArray &b) const { return u'{' + QString::fromLatin1(b.toHex().toUpper()) + u'}'; }
    };
    return std::visit(Visitor{}, Data);
}

TFormObject ParseFormText(const QString &text)
{
    // The parser is a temporary that ends with this statement, so its reference to the text holds
    // throughout.
    return Parser(text).Root();
}

TFormObject ParseFormData(const QByteArray &data)
{
    QByteArray bytes = data;
    // The mark is removed before either decoding, or it would reach the parser as a character of
    // the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One invalid UTF-8 sequence sends the whole input through the ANSI decoding; the two are not
    // mixed within a file. Pure ASCII reads the same either way.
    if (utf8.hasError())
        text = rtl::AnsiDecode(bytes);
    return ParseFormText(text);
}

} // namespace vcl
