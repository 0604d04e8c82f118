/*
 * Keeps a font's attributes and works out from them, when first asked, a QFont and a string key.
 * Setters and Assign skip equal values, refresh those two cached results when more than the colour
 * changes, then call OnChange. Face names pass through process-wide family tables under one mutex.
 * The default resolution is copied into a font at construction, so changing it later leaves
 * existing fonts as they are.
 */
#include "platform/vcl/Font.h"

#include "platform/vcl/Geometry.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace vcl {

namespace {

std::atomic<int> gDefaultPpi{0};
std::atomic<TDpiSource> gDpiSource{nullptr};

QMutex gFamiliesLock;

struct FamilyTables {
    QHash<QString, QString> substitutes; // lower-case face -> family
    // Unset means the font database is still to be read, unlike a list that was read and came out
    // empty.
    std::optional<QHash<QString, QString>> installed; // lower-case family -> family
};

// Callers must hold gFamiliesLock while they use the returned reference, since lookups fill the
// tables in place.
FamilyTables &Tables()
{
    static FamilyTables tables = [] {
        FamilyTables t;
        t.substitutes.insert(QStringLiteral("calibri"), QStringLiteral("Carlito"));
        // The packaged faces keep their names even before the font database is read.
        for (const char *own : {"Carlito", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"})
            t.substitutes.insert(QLatin1String(own).toString().toLower(), QLatin1String(own).toString());
        for (const char *mono : {"courier new", "courier", "consolas", "lucida console", "fixedsys"})
            t.substitutes.insert(QLatin1String(mono), QStringLiteral("DejaVu Sans Mono"));
        for (const char *serif : {"times new roman", "times", "georgia", "cambria", "garamond"})
            t.substitutes.insert(QLatin1String(serif), QStringLiteral("DejaVu Serif"));
        return t;
    }();
    return tables;
}

} // namespace

int DefaultFontPixelsPerInch()
{
    if (const int set = gDefaultPpi.load(); set > 0)
        return set;
    if (TDpiSource source = gDpiSource.load())
        if (const int ppi = source(); ppi > 0)
            return ppi;
    return 96;
}

// Zero or a negative value removes the fixed resolution and lets the source, then 96, decide
// again.
void SetDefaultFontPixelsPerInch(int ppi) { gDefaultPpi.store(std::max(ppi, 0)); }
void SetDefaultFontDpiSource(TDpiSource source) { gDpiSource.store(source); }

// Ignores case and surrounding blanks. An installed family wins over a substitute, and DejaVu Sans
// is the last resort: Calibri stays Calibri where the list holds it and otherwise becomes Carlito.
QString SubstituteFontFamily(const QString &name)
{
    QMutexLocker lock(&gFamiliesLock);
    auto &t = Tables();
    const QString key = name.trimmed().toLower();
    // QFontDatabase needs a QGuiApplication; before one exists the substitutes alone answer, and
    // the list stays unread for a later call to fill.
    if (!t.installed && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QHash<QString, QString> families;
        for (const QString &f : QFontDatabase::families())
            families.insert(f.toLower(), f);
        t.installed = std::move(families);
    }
    if (t.installed) {
        if (auto it = t.installed->constFind(key); it != t.installed->constEnd())
            return *it;
    }
    if (auto it = t.substitutes.constFind(key); it != t.substitutes.constEnd())
        return *it;
    return QStringLiteral("DejaVu Sans");
}

void RegisterFontSubstitute(const QString &name, const QString &family)
{
    QMutexLocker lock(&gFamiliesLock);
    Tables().substitutes.insert(name.trimmed().toLower(), family);
}

QString AddPrivateFont(const QByteArray &data)
{
    // The font goes in before the list is dropped; in the reverse order a lookup in between could
    // store a list without the new family.
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QMutexLocker lock(&gFamiliesLock);
    Tables().installed.reset(); // read again with the new family
    return families.isEmpty() ? QString() : families.first();
}

TFont::TFont() : fPixelsPerInch(DefaultFontPixelsPerInch()) {}

TFont::TFont(const QString &name, int size, TFontStyles style) : TFont()
{
    fName = name;
    // Negative heights give the em size in pixels: 9 points at 96 per inch make -(9 * 96 / 72) =
    // -12.
    fHeight = -MulDiv(size, fPixelsPerInch, 72);
    fStyle = style;
}

// The cached QFont and key come along because they describe the same attributes; OnChange is not
// copied.
TFont::TFont(const TFont &other)
    : TPersistent(), fName(other.fName), fHeight(other.fHeight), fPixelsPerInch(other.fPixelsPerInch), fStyle(other.fStyle),
      fColor(other.fColor), fCharset(other.fCharset), fPitch(other.fPitch), fQuality(other.fQuality),
      fOrientation(other.fOrientation), fQFont(other.fQFont), fKey(other.fKey)
{
}

TFont &TFont::operator=(const TFont &other)
{
    Assign(other);
    return *this;
}

void TFont::SetAndNotify(auto &field, auto value)
{
    if (field == value)
        return;
    field = value;
    // The cache must go before the notification, or a handler calling ToQFont would get the old
    // font.
    ForgetQFont();
    Changed();
}

void TFont::SetName(const QString &name) { SetAndNotify(fName, name); }
int TFont::Size() const { return -MulDiv(fHeight, 72, fPixelsPerInch); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, fPixelsPerInch, 72)); }
void TFont::SetHeight(int height) { SetAndNotify(fHeight, height); }
void TFont::SetStyle(TFontStyles style) { SetAndNotify(fStyle, style); }
void TFont::SetColor(TColor color)
{
    // The colour is no part of the Qt font: what was worked out for it stays.
    if (fColor == color)
        return;
    fColor = color;
    Changed();
}
// The pixel height stays, so the point size shifts: height -12 is 9 points at 96 but 6 at 144.
// Values below 1 become 96, which keeps Size from dividing by zero.
void TFont::SetPixelsPerInch(int ppi) { SetAndNotify(fPixelsPerInch, ppi > 0 ? ppi : 96); }
void TFont::SetCharset(TFontCharset charset) { SetAndNotify(fCharset, charset); }
void TFont::SetPitch(TFontPitch pitch) { SetAndNotify(fPitch, pitch); }
void TFont::SetQuality(TFontQuality quality) { SetAndNotify(fQuality, quality); }
void TFont::SetOrientation(int tenthsOfDegree) { SetAndNotify(fOrientation, tenthsOfDegree); }

bool TFont::SameAs(const TFont &o) const
{
    return fName == o.fName && fHeight == o.fHeight && fPixelsPerInch == o.fPixelsPerInch && fStyle == o.fStyle &&
           fColor == o.fColor && fCharset == o.fCharset && fPitch == o.fPitch && fQuality == o.fQuality &&
           fOrientation == o.fOrientation;
}

void TFont::Assign(const rtl::TPersistent *source)
{
    if (auto *font = dynamic_cast<const TFont *>(source))
        Assign(*font);
    else
        TPersistent::Assign(source);
}

void TFont::Assign(const TFont &source)
{
    if (&source == this || SameAs(source))
        return;
    // Must be worked out before the fields are copied, after which the two fonts would always
    // match.
    const bool sameFace = fName == source.fName && fHeight == source.fHeight &&
                          fPixelsPerInch == source.fPixelsPerInch && fStyle == source.fStyle &&
                          fCharset == source.fCharset && fPitch == source.fPitch && fQuality == source.fQuality &&
                          fOrientation == source.fOrientation;
    fName = source.fName;
    fHeight = source.fHeight;
    fPixelsPerInch = source.fPixelsPerInch;
    fStyle = source.fStyle;
    fColor = source.fColor;
    fCharset = source.fCharset;
    fPitch = source.fPitch;
    fQuality = source.fQuality;
    fOrientation = source.fOrientation;
    if (!sameFace) {
        // The source's worked-out Qt font describes these attributes too.
        fQFont = source.fQFont;
        fKey = source.fKey;
    }
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange(*this);
}

int TFont::EmPixels() const
{
    if (fHeight < 0)
        return -fHeight;
    if (fHeight == 0)
        return MulDiv(8, fPixelsPerInch, 72);
    // A cell height: scale from the face's own ascent + descent at a large size.
    QFont probe(SubstituteFontFamily(fName));
    probe.setPixelSize(1000);
    probe.setBold(fStyle.testFlag(fsBold));
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    // If the face measures 1250 at 1000 pixels, a cell height of 20 gives 20 * 1000 / 1250 = 16 em
    // pixels.
    return cell > 0 ? std::max(1, int(std::lround(fHeight * 1000.0 / cell))) : fHeight;
}

// The reference points into the cache and holds until a setter or Assign changes something other
// than the colour.
const QFont &TFont::ToQFont() const
{
    if (fQFont)
        return *fQFont;
    QFont f;
    f.setFamilies({SubstituteFontFamily(fName)});
    f.setPixelSize(std::max(1, EmPixels()));
    f.setWeight(fStyle.testFlag(fsBold) ? QFont::Bold : QFont::Normal);
    f.setItalic(fStyle.testFlag(fsItalic));
    f.setUnderline(fStyle.testFlag(fsUnderline));
    f.setStrikeOut(fStyle.testFlag(fsStrikeOut));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    QFont::StyleStrategy strategy = QFont::NoSubpixelAntialias;
    if (fQuality == fqNonAntialiased || fQuality == fqDraft)
        strategy = QFont::StyleStrategy(strategy | QFont::NoAntialias);
    f.setStyleStrategy(strategy);
    if (fPitch == fpFixed)
        f.setFixedPitch(true);
    fQFont = f;
    return *fQFont;
}

const QString &TFont::MetricsKey() const
{
    if (fKey.isEmpty()) {
        const QFont &q = ToQFont();
        // The separator keeps the parts apart: family A1 at size 2 and family A at size 12 would
        // otherwise both begin with A12. Underline and strikeout are left out, so fonts that
        // differ just in those share a key.
        fKey = q.families().value(0) + u'\x1F' + QString::number(q.pixelSize()) + u'\x1F' +
               QString::number(int(fStyle & (fsBold | fsItalic))) + u'\x1F' + QString::number(int(fQuality));
    }
    return fKey;
}

void TFont::ForgetQFont()
{
    fQFont.reset();
    fKey.clear();
}

} // namespace vcl
