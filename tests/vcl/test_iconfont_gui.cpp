#include "platform/vcl/Font.h"
#include "platform/vcl/IconFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// The glyph drawn black on white in a 100 x 100 cell (em 100 px, baseline at 90).
QImage Render(const char *family, char32_t code)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(0, 90, QString::fromUcs4(&code, 1));
    return image;
}

bool Dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

} // namespace

// First in the program: the family list is read for substitution before the fonts exist,
// as a form's first text does, and the icon names must still find their fonts after.
TEST(IconFontTest, NamesLookedUpBeforeRegistrationFindTheFontsAfter)
{
    const QString mdl2 = QString::fromLatin1(kIconFontFamily);
    (void)SubstituteFontFamily(QStringLiteral("Arial"));
    ASSERT_TRUE(RegisterIconFonts());
    EXPECT_EQ(SubstituteFontFamily(mdl2), mdl2);
    EXPECT_EQ(SubstituteFontFamily(QString::fromLatin1(kFluentIconFontFamily)), QString::fromLatin1(kFluentIconFontFamily));
    // The expanded and collapsed chevrons come from the icon font, not from another face
    // holding something else at those code points.
    TFont font(mdl2, 20);
    const QRawFont raw = QRawFont::fromFont(font.ToQFont());
    EXPECT_EQ(raw.familyName(), mdl2);
}

TEST(IconFontTest, RegistersTheThreeFamiliesWithEveryCharacter)
{
    ASSERT_TRUE(RegisterIconFonts());
    for (const char *family : {kIconFontFamily, kFluentIconFontFamily, kMarlettFamily}) {
        EXPECT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(family))) << family;
        EXPECT_EQ(SubstituteFontFamily(QString::fromLatin1(family).toUpper()), QString::fromLatin1(family));
    }
    const struct {
        const char *family;
        bool marlett;
    } fonts[] = {{kIconFontFamily, false}, {kFluentIconFontFamily, false}, {kMarlettFamily, true}};
    for (const auto &f : fonts) {
        const QList<char32_t> chars = IconFontCharacters(f.marlett);
        ASSERT_FALSE(chars.isEmpty());
        QFont font(QString::fromLatin1(f.family));
        font.setPixelSize(20);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid()) << f.family;
        EXPECT_EQ(raw.familyName(), QString::fromLatin1(f.family));
        for (char32_t c : chars) {
            EXPECT_TRUE(raw.supportsCharacter(uint(c))) << f.family << " " << std::hex << uint(c);
            // one em wide, like the platform's icon fonts
            EXPECT_EQ(QFontMetrics(font).horizontalAdvance(QString::fromUcs4(&c, 1)), 20);
        }
    }
    for (char32_t c : {0xE100, 0xE101, 0xE10A, 0xE10B, 0xE14A, 0xE70D, 0xE70F, 0xE71E, 0xE739, 0xE73A, 0xE74D, 0xE948,
                       0xE96D, 0xE96E, 0xE973, 0xE974, 0xEB9F})
        EXPECT_TRUE(IconFontCharacters(false).contains(c)) << std::hex << uint(c);
    for (char32_t c : {U'r', U'0', U'1', U'2'})
        EXPECT_TRUE(IconFontCharacters(true).contains(c));
}

TEST(IconFontTest, GlyphsAreDrawnWhereTheirShapeSays)
{
    ASSERT_TRUE(RegisterIconFonts());
    // the picture spans y 0..800 units above the baseline: rows 10..90 here, centre row 50
    const QImage cancel = Render(kIconFontFamily, 0xE10A);
    EXPECT_TRUE(Dark(cancel, 50, 50));  // the crossing
    EXPECT_FALSE(Dark(cancel, 50, 25)); // between the arms
    EXPECT_TRUE(Dark(cancel, 25, 25));  // an arm
    const QImage box = Render(kIconFontFamily, 0xE739);
    EXPECT_FALSE(Dark(box, 50, 50));
    EXPECT_TRUE(Dark(box, 15, 50));
    EXPECT_TRUE(Dark(box, 50, 85));
    const QImage checked = Render(kFluentIconFontFamily, 0xE73A);
    EXPECT_TRUE(Dark(checked, 15, 50));
    EXPECT_TRUE(Dark(checked, 39, 72)); // the tick's lowest point
    const QImage minimise = Render(kMarlettFamily, U'0');
    EXPECT_TRUE(Dark(minimise, 50, 75));
    EXPECT_FALSE(Dark(minimise, 50, 40));
    const QImage maximise = Render(kMarlettFamily, U'1');
    EXPECT_FALSE(Dark(maximise, 50, 50));
    EXPECT_TRUE(Dark(maximise, 22, 50));
    const QImage close = Render(kMarlettFamily, U'r');
    EXPECT_TRUE(Dark(close, 50, 50));
}
