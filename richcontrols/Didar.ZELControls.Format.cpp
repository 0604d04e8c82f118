/*
 * Turns one grid cell into rich content. Column and row yield a parameter record, an optional hook
 * may change the value and that record, and the build then picks one kind of atom for the data
 * type and adds border, padding, outline and state flags. The float and date formatters are called
 * from the build and take the settings it resolved. Nothing is kept between calls: the content
 * passed in is cleared and refilled. The record must be filled before the build, which reads
 * editability, drop-down and length limit from it and not from the row.
 */
#include "richcontrols/Didar.ZELControls.Format.h"

#include "richcontrols/Didar.Utils.AtomEditor.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.Columns.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"

#include <cmath>

namespace {

constexpr vcl::TColor ColorBrandGrey900 = vcl::TColor(3879724);

// A NaN is "not 0", so it shows.
bool IsZero(double v) { return v == 0; }

// Takes away only dsDropDown; every other style passes through whatever the cell's state.
TAtomDropDownStyle CurrentOrHoveredStyle(TAtomDropDownStyle style, const TCellFormatContext &context)
{
    return style == dsDropDown && !context.CurrentOrHovered ? dsNone : style;
}

// Asked only when the column's own alignment is haDefault. Types without a case, such as dtText,
// dtUrl, dtBool and dtPassword, go left.
TContentHorzAlign DefaultHorzAlign(TAtomDataType type)
{
    switch (type) {
    case dtImage:
    case dtPicture:
    case dtInteger:
    case dtColor:
    case dtGlyph:
    case dtDate:
    case dtRate:
    case dtRowNumber:
    case dtHtml:
        return haCenter;
    case dtFloat:
    case dtCurrency:
        return haRight;
    default:
        return haLeft;
    }
}

// The image or picture name: the list's description with dsDropDownList.
QString PictureName(const TZELValue &value, const TCellParams &params)
{
    QString name = value.AsString();
    if (params.DropDownStyle == dsDropDownList && params.DropDownList)
        params.DropDownList->TryGet(name, value.AsInteger());
    return name;
}

// A limit below 1 counts as not set: an integer cell passes 10 as fallback, so MaxLength 0 gives
// 10 and MaxLength 4 gives 4.
int MaxLengthOr(const TCellParams &params, int fallback) { return params.MaxLength < 1 ? fallback : params.MaxLength; }

} // namespace

TCellParams InitCellParams(const TZELColumn &column, const TZELRow &row, bool controlEnabled)
{
    const int col = column.Index();
    const TXNodeFlags flags = row.Flags();
    TCellParams p;
    p.DataType = column.DataType();
    p.Enabled = controlEnabled && !flags.Contains(nfDisabled);
    p.Editable = column.Editable() && row.getIsEditable(col);
    p.Dimmed = flags.Contains(nfDimmed);
    p.DropDownList = column.DropDownList();
    p.DropDownStyle = column.DropDownStyle();
    p.MaxLength = column.EditLength();
    // One reason is enough to lock the cell: its node, the cell itself, the column, or a total or
    // summary row. The hook in FormatCell can still change the result.
    p.Readonly = flags.Contains(nfReadOnly) || row.getIsReadOnly(col) || !column.Editable() ||
                 row.RowType() == rtTotal || row.RowType() == rtSummary;
    p.WinBtn = row.getWinBtn(col);
    p.ShowEmpty = column.ShowZeroValue();
    p.ShowDecimal = column.ShowDecimal() || row.getShowDecimal(col);
    p.DisplayFormat = column.DisplayFormat();
    return p;
}

QString FormatIntegerCell(const TZELValue &value, const TCellParams &params)
{
    // A list cell shows the description of its number, 0 included, so ShowEmpty is not consulted
    // here. A number the list lacks shows NullText.
    if (params.DropDownStyle == dsDropDownList && params.DropDownList) {
        QString desc;
        return params.DropDownList->TryGet(desc, value.AsInteger()) ? desc : params.DropDownList->NullText();
    }
    const int n = value.AsInteger();
    if (n == 0 && !params.ShowEmpty)
        return {};
    // A display format is the user's text: the safe Format, never a C format function.
    return params.DisplayFormat.isEmpty() ? value.AsString() : rtl::Format(params.DisplayFormat, {n});
}

QString FormatFloatCell(TAtomDataType type, const TZELValue &value, const TCellParams &params,
                        const rtl::TFormatSettings &settings)
{
    const double v = value.AsFloat();
    // Negative zero also compares equal to 0 and is hidden with it.
    if (IsZero(v) && !params.ShowEmpty)
        return {};
    QString format = params.DisplayFormat;
    // Currency is formatted from AsCurrency and not from the double. ShowDecimal has no effect on
    // it; only a display format changes its decimals.
    if (type == dtCurrency) {
        if (format.isEmpty())
            format = QStringLiteral("#,##0.00 €");
        return rtl::FormatCurr(format, value.AsCurrency(), settings);
    }
    // ShowDecimal only chooses among these defaults; a display format of the column or the hook
    // wins over it.
    if (format.isEmpty()) {
        if (type == dtRate)
            format = params.ShowDecimal ? QStringLiteral("#,##0.00%") : QStringLiteral("0%");
        else
            format = params.ShowDecimal ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
    }
    return rtl::FormatFloat(format, v, settings);
}

QString FormatDateCell(const TZELValue &value, const TCellParams &params, const rtl::TFormatSettings &settings)
{
    const QString format = params.DisplayFormat.isEmpty() ? settings.ShortDateFormat : params.DisplayFormat;
    return FormatDateBlank(value.AsFloat(), format, settings);
}

void BuildCellContent(TRichContent &content, const TZELColumn &column, const TZELRow &row, const TZELValue &value,
                      const TCellParams &params, const TCellFormatContext &context)
{
    const rtl::TFormatSettings &settings = context.Settings ? *context.Settings : rtl::FormatSettings();
    const int col = column.Index();
    // Column index plus one, so that 0 is free to stand for a cell that cannot be edited: column 0
    // gets id 1, or 0 when it is read-only.
    const std::uint16_t id = params.Enabled && params.Editable && !params.Readonly ? std::uint16_t(col + 1) : 0;
    content.Clear();
    content.SetSingleLine(context.SingleLine);
    const TContentVertAlign vert = column.VertAlign() == vaDefault ? vaCenter : column.VertAlign();
    content.SetVertAlign(vert);
    // Provisional: haDefault becomes haLeft here and is replaced by the type's default further
    // down, once the type is known.
    content.SetHorzAlign(column.HorzAlign() == haDefault ? haLeft : column.HorzAlign());
    // A read-only null cell stays without an atom and keeps only the layout set so far; the state
    // setters at the end are not reached.
    if (params.Readonly && value.Type() == vtNull)
        return;

    // An HTML value overrides the data type, so a single cell of a text column can hold HTML.
    const TAtomDataType type = value.Type() == vtHtml ? dtHtml : params.DataType;
    if (column.HorzAlign() == haDefault)
        content.SetHorzAlign(DefaultHorzAlign(type));
    const TContentHorzAlign horz = content.HorzAlign();

    // Starts the atom that the A... calls after it refine, so it must come first in each case that
    // uses it.
    auto edit = [&](const QString &text, int maxLength) {
        content.Edit(id, text).AAlign(horz).AMaxLength(MaxLengthOr(params, maxLength));
    };
    switch (type) {
    case dtText:
        edit(value.AsString(), 0);
        content.ACombo(params.DropDownList, CurrentOrHoveredStyle(params.DropDownStyle, context))
            .ADataType(type)
            .AWinBtn(params.WinBtn);
        break;
    case dtHtml:
        content.SetHtmlText(value.AsRawString());
        // Sets the layout chosen above once more, now that the text is in; the values are the
        // same, since dtHtml defaults to haCenter.
        content.SetSingleLine(context.SingleLine);
        if (column.HorzAlign() == haDefault)
            content.SetHorzAlign(haCenter);
        content.SetVertAlign(column.VertAlign() == vaDefault ? vaCenter : column.VertAlign());
        content.SetEnabled(context.ControlEnabled);
        content.SetReadOnly(params.Readonly);
        // Leaves before the common part, so border, padding, outline, dimming, end ellipsis and
        // the button glyph are not applied to HTML content.
        return;
    case dtUrl:
        // The link carries the column's id even in a read-only or disabled cell, where an image or
        // picture link gets 0.
        content.Text(value.AsString()).ALink(std::uint16_t(col + 1), QString());
        break;
    case dtImage: {
        const QString name = PictureName(value, params);
        content.Image(name).ALink(id, name);
        break;
    }
    case dtPicture: {
        const QString name = PictureName(value, params);
        // The picture is fitted into the cell less 8 scaled units each way: a cell of 100 by 24 at
        // scale 1 gives 92 by 16.
        content.Picture(name, column.Width() - ScaleToDpi(8), row.Height() - ScaleToDpi(8)).ALink(id, name);
        break;
    }
    case dtInteger:
        edit(FormatIntegerCell(value, params), 10);
        // The style is passed on unfiltered, so unlike a text cell the button does not depend on
        // hovering. AIdent keeps the raw number, because the text may be a description from the
        // list.
        content.ACombo(params.DropDownList ? params.DropDownList : &TAtomEditor::DropList(), params.DropDownStyle)
            .ADataType(type)
            .AIdent(value.AsInteger())
            .AWinBtn(params.WinBtn);
        break;
    case dtColor:
        edit(ColorToText(vcl::TColor(value.AsInteger())), 20);
        content.ACombo(params.DropDownList ? params.DropDownList : &ColorDropDownList(), params.DropDownStyle)
            .ADataType(type)
            .AIdent(value.AsInteger())
            .AWinBtn(params.WinBtn);
        break;
    case dtGlyph: {
        const int code = value.AsInteger();
        const QString text = value.AsString();
        // Without a code and a text there is no atom; this also keeps front() below from running
        // on an empty string.
        if (code == 0 && text.isEmpty())
            break;
        const QChar glyph = code != 0 ? QChar(char16_t(code)) : text.front();
        content.Glyph(glyph, row.FontColor()).AGlyphSet(column.GlyphSet()).ALink(id, QString()).ASize(context.FontSize + 2);
        break;
    }
    case dtProgressBar:
        content.Gauge(value.AsInteger());
        break;
    case dtFloat:
    case dtCurrency:
    case dtRate: {
        // A hidden zero gets no atom at all, whereas an integer cell with a hidden zero still gets
        // an edit atom with empty text.
        if (IsZero(value.AsFloat()) && !params.ShowEmpty)
            break;
        edit(FormatFloatCell(type, value, params, settings), type == dtFloat ? 15 : type == dtCurrency ? 24 : 8);
        content.ACombo(params.DropDownList, CurrentOrHoveredStyle(params.DropDownStyle, context)).ADataType(type);
        if (type == dtRate)
            content.ARadius(-1);
        content.AWinBtn(params.WinBtn);
        break;
    }
    case dtDate:
        edit(FormatDateCell(value, params, settings), 12);
        // The column's own list and style play no part: a date cell offers dsDropDown whenever it
        // is current or hovered.
        content.ACombo(nullptr, CurrentOrHoveredStyle(dsDropDown, context)).ADataType(type).AWinBtn(params.WinBtn);
        break;
    case dtBool: {
        vcl::TColor color = row.FontColor();
        if (color == vcl::clDefault || color == ColorBrandGrey900)
            color = BoolGlyphColor;
        content.Font(14).Glyph(value.AsBoolean() ? BoolGlyphChecked : BoolGlyphUnchecked, color);
        break;
    }
    case dtRowNumber:
        // Rows count from 0, so the first shows 1. The cell's value is not read.
        content.Text(QString::number(row.Index() + 1));
        break;
    case dtPassword:
        // Only the display is masked: the value itself stays in the row.
        content.Text(QString(value.AsString().size(), PasswordMaskChar));
        break;
    }

    // Setters act on the atom just built; without one they do nothing.
    content.ABorder(column.Border()).ARadius(column.BorderRadius());
    const int pad = ScaleToDpi(2);
    content.APadd(pad, pad, pad, pad);
    // The outline's radius replaces the border radius set just above. A default outline colour
    // leaves the border colour as it is.
    if (column.Outline() != coNone) {
        content.AOutline(column.Outline()).ARadius(column.OutlineRadius());
        if (column.OutlineColor() != vcl::clDefault)
            content.ABorderColor(column.OutlineColor());
    }
    content.AVertAlign(vert);

    content.SetEnabled(params.Enabled);
    content.SetDimmed(params.Dimmed);
    content.SetReadOnly(params.Readonly);
    content.SetEndEllipsis(column.EndEllipsis());
    // Only characters from 0xE000 up, where Unicode's private use area begins, replace the
    // button's glyph; a null or ordinary character leaves it alone.
    if (params.WinBtnGlyph.unicode() > 0xDFFF)
        content.AWinBtnGlyph(params.WinBtnGlyph);
}

bool FormatCell(TRichContent &content, const TZELColumn &column, const TZELRow &row,
                       const TCellFormatContext &context, const TCellDataHook &cellData)
{
    TZELValue value = row.GetCell(column.Index());
    TCellParams params = InitCellParams(column, row, context.ControlEnabled);
    // The hook works on the two locals between filling and building, so it can override whatever
    // the build reads from them.
    if (cellData)
        cellData(value, params);
    BuildCellContent(content, column, row, value, params, context);
    return true;
}
