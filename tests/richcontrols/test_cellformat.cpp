// Cell formatting through a stand-in tree: the text, atom and alignment of each data type
// with French separators, zero and empty values, drop-down lists, read-only rows, markup
// values, the Boolean glyph colours, the cell-data hook and its re-entry guard.
#include "nodetree_support.h"

// Both alignment vocabularies in one unit: they share one definition.
#include "controls/Didar.ZELVirtualGrid.h"
#include "richcontrols/Didar.Utils.h"
#include "platform/rtl/Format.h"
#include "richcontrols/Didar.ZELControls.Format.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each test sets properties on the column, row or context, calls Format, then looks at content,
// which holds the result of the last FormatCell call. The test framework builds a new fixture for
// each test, so settings carry over only between the steps of one test.
class CellFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the tree is set up, so that DPI metrics changed by an earlier test do not
        // reach the sizes checked here, such as the padding of 2.
        ResetDpiMetrics();
        tree.defaults.SetRowHeight(20);
        tree.grid = true;
        column = tree.columns.Add();
        column->SetEditable(true);
        tree.columns.Add();
        tree.AddChildNode(nullptr, new TZELRow());
        row = static_cast<TZELRow *>(tree.AddChildNode(nullptr, new TZELRow()));
        // Replaces the thousands separator of the French settings with a plain space, so the
        // expected texts can be typed as "1 234,50".
        settings.ThousandSeparator = u' ';
        // The context holds only a pointer. Both are fixture members, and settings is declared
        // first, so it outlives the context.
        context.Settings = &settings;
    }

    // The content of the first cell of the second row for this value.
    void Format(const TZELValue &value)
    {
        row->SetCell(0, value);
        FormatCell(content, *column, *row, context, hook);
    }
    TAtomEdit *Edit() const
    {
        // Null when the cell has no atom, several atoms or one of another class, so a test must
        // assert on it before using its fields.
        return content.AtomCount() == 1 ? dynamic_cast<TAtomEdit *>(&content.Atoms(0)) : nullptr;
    }
    // The marker text turns a missing edit atom into a readable mismatch instead of a null
    // dereference.
    QString EditText() const { return Edit() ? Edit()->Text() : QStringLiteral("<no edit atom>"); }

    TestTree tree;
    TZELColumn *column = nullptr;
    TZELRow *row = nullptr;
    rtl::TFormatSettings settings = rtl::TFormatSettings::French();
    TCellFormatContext context;
    // Stays empty except in the test that retypes the cell.
    TCellDataHook hook;
    TRichContent content;
};

// An empty displayFormat asks for the type's own format. When one is given it decides the
// decimals, whatever showDecimal says.
struct NumberRow {
    TAtomDataType type;
    TZELValue value;
    bool showDecimal;
    QString displayFormat;
    QString expected;
    TContentHorzAlign align;
};

} // namespace

TEST_F(CellFormatTest, NumberTextsUseTheTreeSeparatorsAndTypeAlignment)
{
    // Without decimals 1234.5 rounds up to "1 235". A currency keeps two decimals even with
    // showDecimal off, and a display format replaces its euro sign too: 12.3456 gives "12,35 €",
    // but "12,3456" with "0.0000". A date counts days, so the .75 of 45292.75 is a time of day and
    // does not show. Zero, null and unreadable dates all give the blank date mask.
    const NumberRow rows[] = {
        {dtFloat, 0.0, false, {}, "0", haRight},
        {dtFloat, 1234.5, true, {}, "1 234,50", haRight},
        {dtFloat, 1234.5, false, {}, "1 235", haRight},
        {dtFloat, -0.5, true, {}, "-0,50", haRight},
        {dtFloat, 1234.5, false, "0.000", "1234,500", haRight},
        {dtCurrency, 12.3456, false, {}, "12,35 €", haRight},
        {dtCurrency, 12.3456, false, "0.0000", "12,3456", haRight},
        {dtCurrency, 1234.5, false, {}, "1 234,50 €", haRight},
        {dtRate, 12.5, true, {}, "12,50%", haCenter},
        {dtRate, 12.4, false, {}, "12%", haCenter},
        {dtInteger, 1234, false, {}, "1234", haCenter},
        {dtInteger, 1234, false, "%d €", "1234 €", haCenter},
        {dtInteger, 7, false, "%.3d%%", "007%", haCenter},
        {dtDate, 45292.75, false, {}, "01/01/2024", haCenter},
        {dtDate, 45292.0, false, "mmmm yyyy", "janvier 2024", haCenter},
        {dtDate, 0.0, false, {}, "  /  /    ", haCenter},
        {dtDate, TZELValue(), false, {}, "  /  /    ", haCenter},
        {dtDate, "pas une date", false, {}, "  /  /    ", haCenter},
        {dtColor, 255, false, {}, "clRed", haCenter},
        {dtColor, 0x123456, false, {}, "$00123456", haCenter},
    };
    for (const NumberRow &r : rows) {
        SCOPED_TRACE(QString("%1 %2").arg(DataTypeName(r.type), r.value.AsString()).toStdString());
        // One column serves all rows of the table, so the three properties are set on each turn;
        // otherwise a display format would leak into the next row.
        column->SetDataType(r.type);
        column->SetShowDecimal(r.showDecimal);
        column->SetDisplayFormat(r.displayFormat);
        Format(r.value);
        EXPECT_EQ(EditText(), r.expected);
        EXPECT_EQ(content.HorzAlign(), r.align);
        ASSERT_TRUE(Edit());
        EXPECT_EQ(Edit()->DataType, r.type);
        EXPECT_EQ(Edit()->HorzAlign, r.align);
        EXPECT_EQ(Edit()->ID(), 1) << "an editable cell takes its column index + 1";
    }
}

TEST_F(CellFormatTest, ColumnAlignmentWinsOverTheTypeDefault)
{
    column->SetDataType(dtFloat);
    column->SetHorzAlign(haLeft);
    column->SetVertAlign(vaBottom);
    // A float is right-aligned by default, so haLeft can only come from the column.
    Format(2.0);
    EXPECT_EQ(content.HorzAlign(), haLeft);
    EXPECT_EQ(content.VertAlign(), vaBottom);
    ASSERT_TRUE(Edit());
    EXPECT_EQ(Edit()->VertAlign, vaBottom);
    EXPECT_EQ(Edit()->Padding, TPadd::Create(2, 2, 2, 2));
}

TEST_F(CellFormatTest, ZeroNumbersShowOnlyWithShowZeroValue)
{
    column->SetShowZeroValue(false);
    for (TAtomDataType type : {dtFloat, dtCurrency, dtRate}) {
        column->SetDataType(type);
        Format(0.0);
        EXPECT_EQ(content.AtomCount(), 0) << DataTypeName(type).toStdString();
        // The text is read with the French decimal comma, so "0,00" counts as zero just as the
        // number does.
        Format("0,00");
        EXPECT_EQ(content.AtomCount(), 0) << "a text reading as 0";
        Format(std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(content.AtomCount(), 1) << "a NaN is not 0";
    }
    column->SetDataType(dtInteger);
    Format(0);
    EXPECT_EQ(EditText(), "") << "an integer keeps its edit atom, empty";
    column->SetShowZeroValue(true);
    Format(0);
    EXPECT_EQ(EditText(), "0");
}

TEST_F(CellFormatTest, HostileDisplayFormatsShowAsWritten)
{
    column->SetDataType(dtInteger);
    // Every format is applied to 12. Only the first usable %d takes the value, a specifier that
    // does not fit an integer stays as literal text, and a huge width is capped: FormatMaxWidth -
    // 2 spaces plus the two digits.
    const std::pair<QString, QString> rows[] = {
        {"%s", "%s"},
        {"%d %d", "12 %d"},
        {"%*d", "%*d"},
        {"%2147483647d", QString(rtl::FormatMaxWidth - 2, u' ') + "12"},
        {"%", "%"},
        {"%f", "%f"},
    };
    for (const auto &[format, expected] : rows) {
        column->SetDisplayFormat(format);
        Format(12);
        EXPECT_EQ(EditText(), expected) << format.toStdString();
    }
}

TEST_F(CellFormatTest, DropDownListsGiveDescriptionsOrTheNullText)
{
    TDropDownList list;
    list.Add(3, "Trois");
    list.Add(5, "Cinq");
    column->SetDataType(dtInteger);
    column->SetDropDownList(&list);
    column->SetDropDownStyle(dsDropDownList);
    Format(3);
    EXPECT_EQ(EditText(), "Trois");
    // The atom shows the description but keeps the ident 3 beside it, along with the address of
    // the list itself.
    EXPECT_EQ(Edit()->Ident, 3);
    EXPECT_EQ(Edit()->DropList, &list);
    EXPECT_EQ(Edit()->MaxLength, 10);
    // 4 is not in the list, so the null text shows rather than the number.
    Format(4);
    EXPECT_EQ(EditText(), ".../...");

    // An image column uses the same list differently: the description becomes both text and hint,
    // and an unknown ident falls back to its own text instead of the null text.
    column->SetDataType(dtImage);
    Format(5);
    ASSERT_EQ(content.AtomCount(), 1);
    EXPECT_EQ(content.Atoms(0).AType(), atIMAGE);
    EXPECT_EQ(content.Atoms(0).Text(), "Cinq");
    EXPECT_EQ(content.Atoms(0).Hint(), "Cinq");
    Format(9);
    EXPECT_EQ(content.Atoms(0).Text(), "9") << "an unknown ident keeps the value's text";
}

TEST_F(CellFormatTest, DropDownButtonOnlyOnTheCurrentOrHoveredCell)
{
    TDropDownList list;
    list.Add("un");
    column->SetDropDownList(&list);
    column->SetDropDownStyle(dsDropDown);
    for (TAtomDataType type : {dtText, dtFloat, dtRate}) {
        column->SetDataType(type);
        // The flag is read while the cell is formatted, so the same value has to be formatted
        // again after each change.
        context.CurrentOrHovered = false;
        Format(1.5);
        ASSERT_TRUE(Edit());
        EXPECT_EQ(Edit()->DropDownStyle, dsNone) << DataTypeName(type).toStdString();
        context.CurrentOrHovered = true;
        Format(1.5);
        EXPECT_EQ(Edit()->DropDownStyle, dsDropDown);
    }
}

TEST_F(CellFormatTest, ReadOnlyCellsHaveNoInputAndStayEmptyWithoutValue)
{
    column->SetDataType(dtText);
    // The column is still editable here; the total row alone makes the cell read-only and takes
    // its input id away.
    row->SetRowType(rtTotal);
    Format("total");
    ASSERT_TRUE(Edit());
    EXPECT_EQ(Edit()->ID(), 0);
    EXPECT_TRUE(content.ReadOnly());
    Format(TZELValue());
    EXPECT_EQ(content.AtomCount(), 0);

    row->SetRowType(rtNormal);
    Format(TZELValue());
    EXPECT_EQ(EditText(), "") << "an editable empty cell still gets its field";
    EXPECT_EQ(Edit()->ID(), 1);
    context.ControlEnabled = false;
    Format("x");
    EXPECT_EQ(Edit()->ID(), 0);
    EXPECT_FALSE(content.Enabled());
    // Enabled again before the column is made read-only, so the lost id below has a single cause.
    context.ControlEnabled = true;
    column->SetEditable(false);
    Format("x");
    EXPECT_EQ(Edit()->ID(), 0);
    EXPECT_TRUE(content.ReadOnly());
}

TEST_F(CellFormatTest, MarkupValuesAreShownAsMarkupInAnyColumn)
{
    // The value's own type wins over the column's number formatting, while the alignment still
    // comes from the integer column.
    column->SetDataType(dtInteger);
    Format(THtml{"<b>gras</b> et <i>italique</i>"});
    EXPECT_EQ(Edit(), nullptr);
    EXPECT_EQ(content.ToText(""), "gras et italique");
    EXPECT_EQ(content.HorzAlign(), haCenter);
}

TEST_F(CellFormatTest, OtherTypesBuildTheirOwnAtom)
{
    column->SetDataType(dtPassword);
    Format("secret");
    ASSERT_EQ(content.AtomCount(), 1);
    EXPECT_EQ(content.Atoms(0).AType(), atTEXT);
    EXPECT_EQ(content.Atoms(0).Text(), QString(6, PasswordMaskChar));
    // The mask alone is not enough: the clear text must not survive anywhere in the content's
    // markup either.
    EXPECT_FALSE(content.ToString().contains("secret"));

    column->SetDataType(dtUrl);
    column->SetEditable(false);
    Format("https://example.org");
    ASSERT_EQ(content.AtomCount(), 1);
    EXPECT_TRUE(content.Atoms(0).Flags().Has(afLink));
    EXPECT_EQ(content.Atoms(0).ID(), 1) << "a link keeps its id even when read-only";

    column->SetDataType(dtProgressBar);
    Format(40);
    ASSERT_EQ(content.AtomCount(), 1);
    EXPECT_EQ(content.Atoms(0).AType(), atGAUGE);

    // A number is taken as a character code and a text gives its first character, so "★x" shows
    // the star only. An empty text builds no atom.
    column->SetDataType(dtGlyph);
    Format(0xE10A);
    ASSERT_EQ(content.AtomCount(), 1);
    EXPECT_EQ(static_cast<TAtomGlyph &>(content.Atoms(0)).Src(), QChar(0xE10A));
    Format("★x");
    EXPECT_EQ(static_cast<TAtomGlyph &>(content.Atoms(0)).Src(), QChar(u'★'));
    Format("");
    EXPECT_EQ(content.AtomCount(), 0);
}

TEST_F(CellFormatTest, BooleanGlyphTakesTheRowFontColourOrTheBrandColour)
{
    column->SetDataType(dtBool);
    // The value picks the glyph and the row's font colour picks its colour: clDefault and 3879724
    // both give BoolGlyphColor, while clRed passes through unchanged.
    const std::tuple<vcl::TColor, bool, QChar, vcl::TColor> rows[] = {
        {vcl::clDefault, true, BoolGlyphChecked, BoolGlyphColor},
        {vcl::TColor(3879724), false, BoolGlyphUnchecked, BoolGlyphColor},
        {vcl::clRed, true, BoolGlyphChecked, vcl::clRed},
    };
    for (const auto &[font, value, glyph, color] : rows) {
        row->SetFontColor(font);
        Format(value);
        ASSERT_EQ(content.AtomCount(), 2);
        EXPECT_EQ(content.Atoms(0).AType(), atFONT);
        EXPECT_EQ(static_cast<TAtomFont &>(content.Atoms(0)).Size(), 14);
        auto &g = static_cast<TAtomGlyph &>(content.Atoms(1));
        EXPECT_EQ(g.Src(), glyph);
        EXPECT_EQ(g.Color(), color);
    }
}

TEST_F(CellFormatTest, CellDataHookMayRetypeTheCell)
{
    column->SetDataType(dtFloat);
    TCellParams seen;
    // The parameters are copied before they are changed, so seen holds what FormatCell offered.
    // The new type then decides the atom, and the row number replaces 3.5.
    hook = [&](TZELValue &, TCellParams &params) {
        seen = params;
        params.DataType = dtRowNumber;
    };
    // Set on the row for column 0, since the column's own flag is not touched in this test.
    row->setShowDecimal(0, true);
    Format(3.5);
    EXPECT_EQ(seen.DataType, dtFloat);
    EXPECT_TRUE(seen.ShowDecimal) << "from the cell's own flag";
    EXPECT_TRUE(seen.Enabled);
    EXPECT_TRUE(seen.Editable);
    EXPECT_FALSE(seen.Readonly);
    ASSERT_EQ(content.AtomCount(), 1);
    EXPECT_EQ(content.Atoms(0).Text(), QString::number(row->Index() + 1));
}

// A Scope marks one cell as being served for as long as it lives, and CanRaise refuses that cell.
// (2, 1) stays free while (1, 2) is served, so both coordinates count, in their order.
TEST(CellDataGuard, BlocksOnlyTheCellsBeingServed)
{
    TCellDataGuard guard;
    EXPECT_TRUE(guard.CanRaise(0, 0));
    {
        TCellDataGuard::Scope a(guard, 1, 2);
        EXPECT_FALSE(guard.CanRaise(1, 2));
        EXPECT_TRUE(guard.CanRaise(2, 1));
        {
            // The end of the inner scope must bring back the outer mark, not merely clear it, or
            // (1, 2) could be raised again while still being served.
            TCellDataGuard::Scope b(guard, 3, 4);
            EXPECT_FALSE(guard.CanRaise(3, 4));
        }
        EXPECT_FALSE(guard.CanRaise(1, 2)) << "served again once the inner cell is done";
    }
    EXPECT_TRUE(guard.CanRaise(1, 2));
    // With no scope alive, a cell that shares just one coordinate with the None marker must not
    // pass for a served one.
    EXPECT_TRUE(guard.CanRaise(TCellDataGuard::None + 1, TCellDataGuard::None));
}
