/*
 * Checks how a TFont turns point sizes, pixel heights, styles and face names into a Qt font, and
 * how text is measured with it. Height is the value a font keeps; Size is worked out from it and
 * the pixels per inch. Measuring goes through TextMetrics(), which uses real font data until a
 * TScopedTextMetrics puts a fixed-width fake in its place. The tests on real faces therefore need
 * the substitute families installed, while the fake gives the same numbers everywhere.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/TextMetrics.h"

#include <QFile>
#include <QFontInfo>
#include <QMetaProperty>
#include <QVariant>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace vcl;

TEST(Font, SizeAndHeightFollowThePixelsPerInch)
{
    struct Row {
        int ppi, size, height;
    };
    // The height is minus size times ppi over 72, rounded: 8 at 96 gives 10.67, so -11. Reading it
    // back rounds again: 11 * 72 / 96 = 8.25, so 8.
    const Row rows[] = {{96, 9, -12}, {96, 8, -11}, {120, 9, -15}, {144, 9, -18}, {144, 10, -20}, {96, 11, -15}};
    for (const auto &r : rows) {
        TFont f;
        // The resolution must be set before the size, since changing it later keeps the height and
        // so changes the points.
        f.SetPixelsPerInch(r.ppi);
        f.SetSize(r.size);
        EXPECT_EQ(f.Height(), r.height) << r.ppi << " " << r.size;
        EXPECT_EQ(f.Size(), r.size);
        EXPECT_EQ(f.ToQFont().pixelSize(), -r.height);
    }
    // A DPI change keeps the pixel height; the points read back differently.
    TFont f;
    f.SetHeight(-12);
    f.SetPixelsPerInch(144);
    EXPECT_EQ(f.Height(), -12);
    // 12 pixels at 144 per inch are 12 * 72 / 144 = 6 points.
    EXPECT_EQ(f.Size(), 6);
}

TEST(Font, ChangesNotifyOnceAndOnlyWhenSomethingDiffers)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&](TFont &sender) {
        EXPECT_EQ(&sender, &f);
        ++changes;
    };
    // Setting a value the font already has must not call OnChange.
    f.SetName(f.Name());
    f.SetHeight(f.Height());
    f.SetColor(f.Color());
    EXPECT_EQ(changes, 0);
    f.SetStyle(fsBold | fsItalic);
    EXPECT_EQ(changes, 1);

    TFont other("Calibri", 11, fsUnderline);
    other.SetColor(clRed);
    f.Assign(other);
    // Name, size, style and colour may all differ, yet one Assign counts as one change.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(f.SameAs(other));
    EXPECT_EQ(f.Style(), TFontStyles(fsUnderline));
    f.Assign(other);
    EXPECT_EQ(changes, 2);
    // The QFont follows the change.
    EXPECT_TRUE(f.ToQFont().underline());
    // SetStyle replaces the whole set, so underline goes when strikeout comes. The QFont was
    // already asked for above, so this also shows that no old one is handed out.
    f.SetStyle(fsStrikeOut);
    EXPECT_FALSE(f.ToQFont().underline());
    EXPECT_TRUE(f.ToQFont().strikeOut());
}

TEST(Font, MapsToAQtFontWithAdditiveMetrics)
{
    struct Row {
        const char *name;
        const char *family;
    };
    const Row rows[] = {{"Calibri", "Carlito"},          {"CALIBRI", "Carlito"},
                        {"Segoe UI", "DejaVu Sans"},     {"Tahoma", "DejaVu Sans"},
                        {"Courier New", "DejaVu Sans Mono"}, {"Times New Roman", "DejaVu Serif"},
                        {"dejavu sans mono", "DejaVu Sans Mono"}, {"Carlito", "Carlito"}};
    // The first check is the family asked for, the second the one Qt really found, so a missing
    // font fails only the second. Names match in any case.
    for (const auto &r : rows) {
        TFont f(r.name, 10);
        const QFont q = f.ToQFont();
        EXPECT_EQ(q.families().value(0), QString::fromLatin1(r.family)) << r.name;
        EXPECT_EQ(QFontInfo(q).family(), QString::fromLatin1(r.family)) << r.name << " is not installed";
        // Kerning would make a pair of letters narrower than the two apart, and the sums below
        // would no longer hold.
        EXPECT_FALSE(q.kerning());
        EXPECT_EQ(q.hintingPreference(), QFont::PreferFullHinting);
        EXPECT_TRUE(q.styleStrategy() & QFont::NoSubpixelAntialias);
    }
    TFont bold("Segoe UI", 9, fsBold | fsItalic);
    EXPECT_EQ(bold.ToQFont().weight(), QFont::Bold);
    EXPECT_TRUE(bold.ToQFont().italic());

    // Widths are integers that add up, piece by piece, for real font data.
    const ITextMetrics &m = TextMetrics();
    for (const char *face : {"Calibri", "Segoe UI", "Courier New"}) {
        TFont f(face, 9);
        const QString text = QStringLiteral("Mise à jour « WAVE » terminée");
        const auto ends = m.CharEnds(f, text);
        ASSERT_EQ(ends.size(), size_t(text.size()));
        int sum = 0;
        // CharEnds gives the right edge after each character, so each entry must equal the sum of
        // the single widths up to there.
        for (qsizetype i = 0; i < text.size(); ++i) {
            sum += m.TextWidth(f, QStringView(text).mid(i, 1));
            EXPECT_EQ(ends[i], sum) << face << " at " << i;
        }
        EXPECT_EQ(m.TextWidth(f, text), sum);
        EXPECT_EQ(m.TextWidth(f, text), QFontMetrics(f.ToQFont()).horizontalAdvance(text)) << face;
        const TTextMetric tm = m.GetTextMetrics(f);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // 9 points are an em of 12 pixels; the internal leading is what the cell has beyond that.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 12);
        // Empty text has no width but still the height of a line.
        EXPECT_EQ(m.TextExtent(f, u""), (TSize{0, tm.tmHeight}));
    }
}

TEST(Font, PositiveHeightIsTheCellHeight)
{
    TFont f("Segoe UI", 9);
    const int cell = TextMetrics().GetTextMetrics(f).tmHeight;
    TFont byCell("Segoe UI", 9);
    // A negative height sets the em, a positive one the whole cell. Giving the measured cell back
    // should lead to the same em of 12, within a pixel of rounding.
    byCell.SetHeight(cell);
    EXPECT_NEAR(TextMetrics().GetTextMetrics(byCell).tmHeight, cell, 1);
    EXPECT_NEAR(byCell.EmPixels(), 12, 1);
}

TEST(TextMetrics, FixedAdvanceFakeIsExact)
{
    const TFixedTextMetrics fake(7);
    // From here to the end of the test, TextMetrics() returns the fake.
    const TScopedTextMetrics use(fake);
    ASSERT_EQ(&TextMetrics(), &fake);
    TFont f;
    f.SetHeight(-16);
    EXPECT_EQ(TextMetrics().TextWidth(f, u"abc"), 21);
    const QString pair = QString::fromUcs4(U"a\U0001F600b");
    // The character outside the basic plane takes two UTF-16 units but one advance, so both halves
    // end at 14 and the list has four entries for three characters.
    EXPECT_EQ(TextMetrics().CharEnds(f, pair), (std::vector<int>{7, 14, 14, 21}));
    // The fake's ascent is the em and its descent a quarter of it: 16 + 4 = 20.
    const TTextMetric tm = TextMetrics().GetTextMetrics(f);
    EXPECT_EQ(tm.tmAscent, 16);
    EXPECT_EQ(tm.tmDescent, 4);
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmInternalLeading, 4);
    // A positive height is the cell: 20 gives the em of 16 back.
    f.SetHeight(20);
    EXPECT_EQ(TextMetrics().GetTextMetrics(f).tmAscent, 16);
    // Without a fixed advance, half the em rounded up.
    EXPECT_EQ(TFixedTextMetrics().Advance(f), 8);
    f.SetHeight(-11);
    // Half of 11 is 5.5, rounded up to 6.
    EXPECT_EQ(TFixedTextMetrics().Advance(f), 6);
}

TEST(Font, IsAPersistentWithPublishedProperties)
{
    TFont f;
    const QMetaObject *meta = f.MetaObject();
    for (const char *name : {"Name", "Height", "Size", "Style", "Color", "Charset"})
        EXPECT_GE(meta->indexOfProperty(name), 0) << name;
    // A form file writes Height, never Size.
    EXPECT_FALSE(meta->property(meta->indexOfProperty("Size")).isStored());
    const QMetaProperty color = meta->property(meta->indexOfProperty("Color"));
    EXPECT_EQ(color.metaType(), QMetaType::fromType<TColor>());
    // Writing through the property system must reach the font itself, as loading a form by
    // property name would.
    ASSERT_TRUE(color.writeOnGadget(&f, QVariant::fromValue(clRed)));
    EXPECT_EQ(f.Color(), clRed);

    TFont source("Calibri", 12);
    // The cast picks the Assign that takes any persistent object. It must recognise a font behind
    // the base pointer and throw for anything else.
    f.Assign(static_cast<const rtl::TPersistent *>(&source));
    EXPECT_EQ(f.Name(), "Calibri");
    rtl::TComponent notAFont;
    EXPECT_THROW(f.Assign(&notAFont), rtl::EConvertError);
}

TEST(Font, PrivateFontsAreUsableByName)
{
    QFile file("/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(AddPrivateFont(file.readAll()), "Carlito");
    EXPECT_EQ(SubstituteFontFamily("carlito"), "Carlito");
    EXPECT_EQ(AddPrivateFont("not a font"), "");
    // A substitute registered for a missing face (the icon fonts' remaps go this way).
    RegisterFontSubstitute("Segoe MDL2 Assets", "DejaVu Sans Mono");
    // The lookup ignores case here too, although the name was registered with capitals.
    EXPECT_EQ(SubstituteFontFamily("segoe mdl2 assets"), "DejaVu Sans Mono");
}
