/*
 * Implements a one-line edit field that can restrict or reshape what is typed, format numbers, and
 * carry a clickable button strip, a corner mark and a grey hint. Window messages come in through
 * Dispatch, which hands focus, paste and posted-error messages to this class and passes the rest
 * to the base control. On entry the current text is remembered in fOldText and a number is put
 * into its plain form. On exit the text is compared with fOldText, checked, and reported through
 * OnExitChange if it differs. Typing and pasting share one character filter, and FormatValueText
 * is the common route for turning number text into its displayed form. Changes to border, button
 * side or button width must end in SetEditRect, or the text would run under the button.
 */
#include "controls/VivuRivizo.Edit.h"

#include "controls/ZoneCalculatrice.h"

#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalTextes.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WindowSystem.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

// Holds the function that F7 runs. Being a local static, it is built on first use with
// AfficherCalculatrice as the default, so start-up order does not matter.
TCalculatorRunner &Calculator()
{
    static TCalculatorRunner runner = &AfficherCalculatrice;
    return runner;
}

// What a paste would insert into a one-line field: the clipboard's first line.
QString ClipboardLine()
{
    QString text = Clipboard().AsText();
    // Cuts at the first carriage return or line feed: "12\r\n34" gives "12", and a text that
    // starts with a line break gives an empty string.
    if (const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))); end >= 0)
        text.truncate(end);
    return text;
}

const QChar kEllipsis(0x2026);

} // namespace

// Installs another runner and hands back the previous one, so a caller can put it back afterwards.
// An empty runner is accepted: F7 then does nothing in a number field.
TCalculatorRunner SetCalculatorRunner(TCalculatorRunner runner)
{
    return std::exchange(Calculator(), std::move(runner));
}

TCustomPersoEdit::TCustomPersoEdit(rtl::TComponent *owner) : TCustomMaskEdit(owner)
{
    SetBounds(Left(), Top(), Width(), 21);
    // The link fires when the image list changes. Without a window there is nothing to repaint,
    // hence the handle test.
    fButtonImageListChangeLink.OnChange = [this] {
        if (HandleAllocated())
            Invalidate();
    };
}

TCustomPersoEdit::~TCustomPersoEdit()
{
    // Capture must not stay with a control that is being destroyed, or later mouse messages would
    // be routed to it.
    if (GetCaptureControl() == this)
        ReleaseCapture();
    // The change link is a member of this object, so a list that outlives the field must forget it
    // before the memory goes.
    if (fButtonImageList)
        fButtonImageList->UnRegisterChanges(&fButtonImageListChangeLink);
}

// --- properties

void TCustomPersoEdit::SetAlignment(TAlignment v)
{
    if (StoreChanged(fAlignment, v))
        Rebuild();
}

void TCustomPersoEdit::SetButtonLeft(bool v)
{
    if (StoreChanged(fButtonLeft, v))
        Rebuild();
}

void TCustomPersoEdit::SetButtonWidth(int v)
{
    if (StoreChanged(fButtonWidth, v))
        Rebuild();
}

void TCustomPersoEdit::SetShowButton(bool v)
{
    if (StoreChanged(fShowButton, v))
        Rebuild();
}

void TCustomPersoEdit::SetCharCase(TCharCase v)
{
    if (!StoreChanged(fCharCase, v))
        return;
    ApplyWindowCase();
    Rebuild();
}

// Shared by the setters whose value affects the window style or the layout. They call it only when
// StoreChanged reports a new value, because making the window again is costly.
void TCustomPersoEdit::Rebuild()
{
    // style, frame and formatting rectangle are made again; without a window the frame
    // and the rectangle
    if (HandleAllocated())
        RecreateWnd();
    else
        UpdateFrame();
    SetEditRect();
    Invalidate();
}

// Translates the field's case rule into the window's. Only upper and lower have a window style;
// mixed, numeric and value stay normal here and are enforced while typing and pasting.
void TCustomPersoEdit::ApplyWindowCase()
{
    // the case rule belongs to the window's style, which a password field does not get
    TEditCharCase windowCase = ecNormal;
    if (PasswordChar().isNull())
        windowCase = fCharCase == ccUpper ? ecUpperCase : fCharCase == ccLower ? ecLowerCase : ecNormal;
    // The call is qualified because this class has its own SetCharCase, which takes a TCharCase
    // and itself calls this method.
    TCustomMaskEdit::SetCharCase(windowCase);
}

void TCustomPersoEdit::SetButtonMark(bool v)
{
    if (StoreChanged(fButtonMark, v))
        ButtonChanged();
}

void TCustomPersoEdit::SetButtonMarkColor(TColor v)
{
    if (StoreChanged(fButtonMarkColor, v))
        ButtonChanged();
}

void TCustomPersoEdit::SetButtonImageList(TPngImageList *list)
{
    if (LinkImageList(this, fButtonImageList, list, fButtonImageListChangeLink))
        Invalidate();
}

void TCustomPersoEdit::SetButtonImageIndex(int v)
{
    if (StoreChanged(fButtonImageIndex, v))
        Invalidate();
}

void TCustomPersoEdit::SetButtonPicture(const TPicture &picture)
{
    fButtonPicture.Assign(picture);
    Invalidate();
}

void TCustomPersoEdit::SetTextHintStyle(TFontStyles v)
{
    if (StoreChanged(fTextHintStyle, v))
        Invalidate();
}

void TCustomPersoEdit::SetFormatValue(const QString &v)
{
    fFormatValue = v;
    ReformatText();
}

void TCustomPersoEdit::SetShowSign(bool v)
{
    fShowSign = v;
    ReformatText();
}

// Shows the present text again under the new format or sign rule. Text that is not a number, or a
// field that is neither numeric nor value, makes FormatValueText return false and stays as it is.
void TCustomPersoEdit::ReformatText()
{
    QString s = Text();
    if (FormatValueText(s, true))
        SetText(s);
}

// Switches the mask off and on without losing it: switching off saves the current mask in
// fOldEditMask and clears it, switching on puts the saved one back. The early return matters,
// since a second switch-off would save the already empty mask over the real one.
void TCustomPersoEdit::SetActiveEditMask(bool v)
{
    if (v == fActiveEditMask)
        return;
    fActiveEditMask = v;
    if (!v) {
        fOldEditMask = EditMask();
        SetEditMask(QString());
    } else {
        SetEditMask(fOldEditMask);
    }
}

// --- values

rtl::Currency TCustomPersoEdit::AsCurrency() const
{
    rtl::Currency value;
    if (!rtl::TryStrToCurr(SupprimerSeparateurMilliers(Text()), value))
        return {};
    return value;
}

void TCustomPersoEdit::SetAsCurrency(rtl::Currency v)
{
    const QString s = rtl::FormatCurr(fFormatValue, v);
    // The sign is added by hand for values above zero only: with fShowSign set, 5 gets a "+",
    // while 0 and negative values are shown as formatted.
    SetText(fShowSign && v > rtl::Currency() ? u'+' + s : s);
}

double TCustomPersoEdit::AsFloat() const
{
    double value = 0;
    if (!rtl::TryStrToFloat(SupprimerSeparateurMilliers(Text()), value))
        return 0;
    return value;
}

void TCustomPersoEdit::SetAsFloat(double v)
{
    const QString s = rtl::FormatFloat(fFormatValue, v);
    SetText(fShowSign && v > 0 ? u'+' + s : s);
}

int TCustomPersoEdit::AsInteger() const
{
    int value = 0;
    if (!rtl::TryStrToInt(SupprimerSeparateurMilliers(Text()), value))
        return 0;
    return value;
}

// Unlike the currency and float setters, this one ignores fFormatValue and writes plain digits.
void TCustomPersoEdit::SetAsInteger(int v)
{
    const QString s = rtl::IntToStr(v);
    SetText(fShowSign && v > 0 ? u'+' + s : s);
}

// Sets the text and the reference text together, so leaving the field straight afterwards does not
// count as a change and Escape comes back to this text.
void TCustomPersoEdit::RAZText(const QString &text)
{
    SetText(text);
    fOldText = text;
}

// True when the trimmed text contains the part exactly once: "a@b" passes for "@", "a@b@c" does
// not. The second search starts one character after the first hit, so overlaps count too, and
// "wwww" holds "www" twice.
bool TCustomPersoEdit::CheckInputObligatory(const QString &part) const
{
    const QString text = Text().trimmed();
    const qsizetype first = text.indexOf(part);
    return !text.isEmpty() && first >= 0 && text.indexOf(part, first + 1) < 0;
}

void TCustomPersoEdit::DoExitChange()
{
    if (OnExitChange)
        OnExitChange(this);
}

// Rewrites number text in place and returns whether it could be read; on false, s is untouched and
// callers rely on that. With formatted set, a value field uses fFormatValue, otherwise the plain
// form meant for editing. For case rules other than ccNumeric and ccValue the answer is false.
bool TCustomPersoEdit::FormatValueText(QString &s, bool formatted) const
{
    const QString plain = SupprimerSeparateurMilliers(s);
    if (fCharCase == ccValue) {
        double v = 0;
        if (!rtl::TryStrToFloat(plain, v))
            return false;
        const QString shown = formatted ? rtl::FormatFloat(fFormatValue, v) : rtl::FloatToStr(v);
        s = fShowSign && v > 0 ? u'+' + shown : shown;
        return true;
    }
    if (fCharCase == ccNumeric) {
        // the whole text must be one 64-bit integer: a longer number or a sign inside fails
        std::int64_t v = 0;
        if (!rtl::TryStrToInt64(plain, v))
            return false;
        // one leading "+" for a positive value, however many were typed
        if (fShowSign && v > 0) {
            QString digits = s.trimmed();
            while (digits.startsWith(u'+'))
                digits.remove(0, 1);
            s = u'+' + digits;
        }
        return true;
    }
    return false;
}

// --- geometry and painting

TRect TCustomPersoEdit::InnerRect() const
{
    TRect r = ClientRect();
    if (TCustomMaskEdit::BorderStyle() == bsSingleBorder)
        r.Inflate(-2, -2);
    return r;
}

// The strip used for painting and for hit tests. With an inner area from 2 to 98 and a button 17
// wide, it runs from 81 to 98 on the right, or from 2 to 19 on the left.
TRect TCustomPersoEdit::ButtonRect() const
{
    TRect r = InnerRect();
    if (fButtonLeft)
        r.Right = r.Left + fButtonWidth;
    else
        r.Left = r.Right - fButtonWidth;
    return r;
}

// Tells the window where text may be laid out, leaving out the button strip. It must run again
// whenever the window, size, font, border or button width changes.
void TCustomPersoEdit::SetEditRect()
{
    TRect r = TextArea();
    if (TCustomMaskEdit::BorderStyle() == bsNoBorder)
        r.Top += 1;
    if (fShowButton) {
        if (fButtonLeft)
            r.Left += fButtonWidth;
        else
            r.Right -= fButtonWidth;
    }
    // EM_SETRECTNP does not repaint, so a caller that needs a fresh picture has to invalidate. The
    // caret is then scrolled into view, since the narrower area may have hidden it.
    Perform(EM_SETRECTNP, 0, LPARAM(&r));
    Perform(EM_SCROLLCARET);
}

// The case rule goes in before the base creates the window, because it is part of the window's
// style. The formatting rectangle belongs to the window itself, so it is set again after each
// creation.
void TCustomPersoEdit::CreateWnd()
{
    ApplyWindowCase();
    TCustomMaskEdit::CreateWnd();
    SetEditRect();
}

// The base draws first; the button and the hint go on top of its output, so this order must stay.
void TCustomPersoEdit::Paint()
{
    TCustomMaskEdit::Paint();
    TCanvas &c = Canvas();
    c.Lock();
    PaintButton(c);
    PaintTextHint(c);
    c.Unlock();
}

void TCustomPersoEdit::PaintButton(TCanvas &c)
{
    if (!fShowButton)
        return;
    const TRect r = ButtonRect();
    const int p = fPressed ? 1 : 0;
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(TColor(16053490));
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(TColor(16053490));
    c.FillRect(r);
    c.Pen().SetColor(clSilver);
    c.MoveTo(r.Left, r.Top);
    c.LineTo(r.Left, r.Bottom);
    // The image list wins if its index is valid, then the picture, and the ellipsis is the
    // fallback. An index outside the list therefore falls through instead of drawing nothing.
    const bool fromList = fButtonImageList && fButtonImageList->IsValidIndex(fButtonImageIndex);
    if (fromList) {
        const int w = fButtonImageList->Width(), h = fButtonImageList->Height();
        fButtonImageList->Draw(c, r.Left + 1 + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, fButtonImageIndex,
                               Enabled());
    } else if (!fButtonPicture.Empty()) {
        const TGraphic &g = *fButtonPicture.Graphic();
        c.Draw(r.Left + 1 + (r.Width() - g.Width()) / 2, r.Top + (r.Height() - g.Height()) / 2, g);
    } else {
        c.SetFont(Font());
        c.Font().SetColor(Enabled() ? clBlack : TColor(8684415));
        c.Brush().SetStyle(bsClear);
        const QString dots(kEllipsis);
        // Only the ellipsis and the corner mark move by p, one pixel right and down while the
        // button is pressed; list images and pictures stay in place.
        c.TextOut(r.Left + (r.Width() - c.TextWidth(dots)) / 2 + p, r.Top + 1 + p, dots);
    }
    if (fButtonMark) {
        const TColor mark = Enabled() ? fButtonMarkColor : clBtnShadow;
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(mark);
        c.Pen().SetColor(mark);
        // A small triangle in the top right corner of the strip. For a right edge at 98 and a top
        // at 2, its unpressed corners are (90,3), (96,3) and (96,9).
        const TPoint points[] = {{r.Right + p - 8, r.Top + p + 1}, {r.Right + p - 2, r.Top + p + 1},
                                 {r.Right + p - 2, r.Top + p + 7}};
        c.Polygon(points);
    }
}

void TCustomPersoEdit::PaintTextHint(TCanvas &c)
{
    const TRect inner = InnerRect();
    if (Text().isEmpty() && !TextHint().isEmpty()) {
        c.Brush().SetStyle(bsClear);
        c.SetFont(Font());
        c.Font().SetStyle(fTextHintStyle);
        c.Font().SetColor(clGray);
        c.TextOut(inner.Left + 3, inner.Top + 2, TextHint());
    }
    // Without a button the mark moves to the field's top left corner, mirrored. With a button
    // PaintButton has already drawn it, so it appears once.
    if (!fShowButton && fButtonMark) {
        const TColor mark = Enabled() ? fButtonMarkColor : clBtnShadow;
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(mark);
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(mark);
        const TPoint points[] = {{inner.Left + 8, inner.Top + 1}, {inner.Left + 1, inner.Top + 1},
                                 {inner.Left + 1, inner.Top + 8}};
        c.Polygon(points);
    }
}

void TCustomPersoEdit::ButtonChanged()
{
    Repaint();
}

void TCustomPersoEdit::MouseClickChanged()
{
    Repaint();
}

void TCustomPersoEdit::ValidateError()
{
    rtl::UiServices().Beep(rtl::MB_OK);
}

// --- mouse

void TCustomPersoEdit::UpdateButtonPressed(int x, int y)
{
    const TRect r = ButtonRect();
    if (StoreChanged(fPressed, r.Contains(TPoint{x, y})))
        InvalidateRect(r);
}

void TCustomPersoEdit::StopTracking()
{
    if (!fTracking)
        return;
    // The point (-1,-1) lies outside the strip, so this lifts a pressed button and repaints it.
    UpdateButtonPressed(-1, -1);
    fTracking = false;
    if (GetCaptureControl() == this)
        ReleaseCapture();
}

void TCustomPersoEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (fShowButton && button == mbLeft && ButtonRect().Contains(TPoint{x, y})) {
        // Capture keeps the moves coming when the pointer leaves the field, which lets the button
        // rise and sink as the pointer slides off and back on.
        SetCaptureControl(this);
        fTracking = true;
        UpdateButtonPressed(x, y);
    }
    TCustomMaskEdit::MouseDown(button, shift, x, y);
    if (fShowButton && button == mbLeft)
        Repaint();
}

void TCustomPersoEdit::MouseMove(TShiftState shift, int x, int y)
{
    if (fShowButton && fTracking)
        UpdateButtonPressed(x, y);
    TCustomMaskEdit::MouseMove(shift, x, y);
}

void TCustomPersoEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // A click counts only if the pointer is over the button at release. Pressing, sliding off and
    // letting go leaves fPressed false, and nothing is called.
    if (fShowButton && button == mbLeft && fPressed)
        DoButtonClick();
    StopTracking();
    TCustomMaskEdit::MouseUp(button, shift, x, y);
}

void TCustomPersoEdit::DoButtonClick()
{
    if (!fShowButton || !OnButtonClick)
        return;
    OnButtonClick(this);
    // Whatever the handler put into the field becomes the new reference text: Escape returns to
    // it, and leaving the field does not report it as a change. F3 comes through here as well.
    fOldText = Text();
}

// --- keys

void TCustomPersoEdit::KeyDown(WORD &key, TShiftState shift)
{
    // The base goes first and takes the key by reference, so a key cleared there matches no case
    // below.
    TCustomMaskEdit::KeyDown(key, shift);
    switch (key) {
    case VK_ESCAPE:
        SetText(fOldText);
        SelectAll();
        break;
    case VK_DECIMAL:
        // Notes that the keypad's decimal key was used; the KeyPress that follows replaces its
        // character by the locale's separator, so a keypad "." becomes "," where the comma is in
        // use.
        if (fCharCase == ccValue)
            fActionDecimal = true;
        break;
    case VK_F3: DoButtonClick(); break;
    case VK_F7:
        if (ReadOnly() || !Enabled()) {
            AfficherAvertissement(QStringLiteral("Ce champ n'est pas modifiable !"));
        } else if (fCharCase == ccNumeric || fCharCase == ccValue) {
            // The calculator starts from the field's amount, zero if the field is empty or
            // unreadable, and writes back only when the runner returns true.
            rtl::Currency value = AsCurrency();
            if (Calculator() && Calculator()(value, true, 0))
                SetAsCurrency(value);
        } else {
            AfficherAvertissement(QStringLiteral("Ce champ n'est pas calculable !"));
        }
        break;
    default: break;
    }
}

// Each active filter can refuse the character, and passing one does not excuse it from the next.
// Letters are plain ASCII, so fAlphaOnly refuses "é". A numeric field takes "+" and "-" regardless
// of fSigned, while a value field takes them only when fSigned is set.
bool TCustomPersoEdit::CharAllowed(QChar c) const
{
    const char16_t u = c.unicode();
    const bool digit = u >= '0' && u <= '9';
    if (fAlphaOnly && !(u == ' ' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
        return false;
    if (fNoChar.contains(c))
        return false;
    if (fCharCase == ccNumeric && !(digit || u == '+' || u == '-'))
        return false;
    if (fCharCase == ccValue &&
        !(digit || c == rtl::FormatSettings().DecimalSeparator || (fSigned && (u == '+' || u == '-'))))
        return false;
    return true;
}

void TCustomPersoEdit::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull())
        return;
    if (fActionDecimal) {
        key = rtl::FormatSettings().DecimalSeparator;
        fActionDecimal = false;
    }
    const char16_t u = key.unicode();
    // The control characters for Ctrl+A, Ctrl+C, Backspace, Ctrl+V and Ctrl+X skip the filters;
    // otherwise a numeric field would refuse even Backspace.
    const bool editing = u == 1 || u == 3 || u == 8 || u == 22 || u == 24;
    if (u == 13) {
        key = QChar();
        // Enter acts as Tab by way of a posted key message, which Dispatch recognises by its zero
        // LParam. The key itself is cleared in either case.
        if (fReturnTab)
            rtl::PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
        return;
    }
    if (!editing && !CharAllowed(key)) {
        key = QChar();
        return;
    }
    // Select-all and copy leave the text alone, and Paste capitalises by itself, so these three
    // are left out. Backspace and cut can change where words begin and stay in.
    const bool mixed = fCharCase == ccMixed && u != 1 && u != 3 && u != 22;
    EditChar(key);
    if (mixed) {
        // the caret stays where the typed character put it (after Backspace or over a
        // selection too), not one place after where it was before
        const int caret = CaretPos();
        if (const QString capitalised = CapitaliserMots(Text()); capitalised != Text()) {
            SetText(capitalised);
            SetSelStart(caret);
        }
    }
    if (fShowButton)
        Repaint();
}

void TCustomPersoEdit::Paste()
{
    if (ReadOnly() || !Clipboard().HasFormat(CF_TEXT))
        return;
    const QString text = ClipboardLine();
    if (fCharCase == ccValue) {
        double v = 0;
        // A negative number is refused with a beep when the field is unsigned. The test comes
        // before formatting so that the existing text is kept.
        if (!fSigned && rtl::TryStrToFloat(SupprimerSeparateurMilliers(text), v) && v < 0) {
            ValidateError();
            return;
        }
        QString s = text;
        // A pasted number replaces the whole content, in its displayed format. Text that is not a
        // number is ignored without a beep.
        if (FormatValueText(s, true)) {
            SelectAll();
            UserReplace(s);
        }
        return;
    }
    // the filters of typing hold for pasting: a text with one refused character is
    // refused whole, never inserted in part
    if (!std::all_of(text.begin(), text.end(), [this](QChar c) { return CharAllowed(c); })) {
        ValidateError();
        return;
    }
    PasteFromClipboard();
    if (fCharCase == ccMixed) {
        const int caret = CaretPos();
        if (const QString capitalised = CapitaliserMots(Text()); capitalised != Text()) {
            SetText(capitalised);
            SetSelStart(caret);
        }
    }
}

// --- focus

void TCustomPersoEdit::EnterField()
{
    // After ShowInputErrors brings the focus back, the earlier reference text is kept, so Escape
    // still returns to the text from before the refused input.
    if (fReentry) {
        fReentry = false;
    } else {
        SetModified(false);
        fOldText = Text();
    }
    QString s = Text();
    if (FormatValueText(s, false))
        SetText(s);
    SelectAll();
}

void TCustomPersoEdit::ExitField()
{
    const bool number = fCharCase == ccNumeric || fCharCase == ccValue;
    if (number && !Text().isEmpty()) {
        if (fIgnoreFormatageValeurOnExit && fCharCase == ccValue) {
            double a = 0;
            if (TexteVersReel(SupprimerSeparateurMilliers(fOldText), a)) {
                const double b = AsCurrency().ToDouble();
                // Two doubles count as equal within a relative 1E-12, and never less than an
                // absolute 1E-12 so that values near zero can match. For 1234.5 on both sides the
                // tolerance is about 1.2E-9 and the difference 0, so the entry text returns
                // exactly as it was displayed.
                const double tolerance = std::max(std::min(std::abs(a), std::abs(b)) * 1E-12, 1E-12);
                if (std::abs(a - b) <= tolerance) {
                    SetText(fOldText);
                } else {
                    QString s = Text();
                    if (FormatValueText(s, true))
                        SetText(s);
                }
            }
        } else if (fIgnoreFormatageValeurOnExit) {
            // Whole numbers are compared as text without separators: an entry text of "1 234"
            // retyped as "1234" gets its old form back, provided the space is the thousands
            // separator.
            if (Text().trimmed().compare(SupprimerSeparateurMilliers(fOldText), Qt::CaseInsensitive) == 0)
                SetText(fOldText);
        } else {
            QString s = Text();
            // Input that cannot be read as a number gives way to the text the field had on entry.
            if (!FormatValueText(s, true))
                SetText(fOldText);
        }
    }
    QStringList errors;
    const QString trimmed = Text().trimmed();
    // Only text the user has modified is checked, and an empty field passes, so neither the
    // minimum length nor the format check makes an entry compulsory.
    if (Modified() && !trimmed.isEmpty()) {
        if (trimmed.size() < fMinLength)
            errors << QStringLiteral("La saisie doit avoir au moins %1 caractères.").arg(fMinLength);
        switch (fCheckInput) {
        case ciEmail:
            if (!CheckInputObligatory(QStringLiteral("@")))
                errors << QStringLiteral("Cet email est incorrect.");
            break;
        case ciURL:
            if (!CheckInputObligatory(QStringLiteral("www")))
                errors << QStringLiteral("Cette adresse Web est incorrecte.");
            break;
        case ciNone:
            // The handler is called only when no built-in check is selected.
            if (OnCheckInput)
                OnCheckInput(this);
            break;
        }
    }
    if (Text() != fOldText)
        DoExitChange();
    if (!errors.isEmpty()) {
        // shown once the focus has gone where it was going: a box and a focus change
        // inside the exit would make two invalid fields take the focus from each other
        fPendingErrors += errors;
        rtl::PostMessage(Handle(), WM_PERSOEDIT_INPUTERROR);
    }
}

void TCustomPersoEdit::ShowInputErrors()
{
    // The list is emptied before any box opens. A message box runs its own message loop, so a
    // second posted message may arrive meanwhile; it then finds nothing to show and returns.
    const QStringList errors = std::exchange(fPendingErrors, {});
    if (errors.isEmpty())
        return;
    for (const QString &text : errors)
        rtl::UiServices().MessageBox(text, rtl::Application().Title(), rtl::MB_OK);
    if (!Focused() && CanFocus()) {
        // Set before SetFocus, because EnterField reads the flag as the focus arrives.
        fReentry = true;
        SetFocus();
    }
}

// --- messages

void TCustomPersoEdit::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_ENTER:
        // On entry the base runs first and this class then adjusts the text and selection; on exit
        // the order is reversed, so the base's exit handling meets the text in its final state.
        TCustomMaskEdit::Dispatch(m);
        EnterField();
        return;
    case CM_EXIT:
        ExitField();
        TCustomMaskEdit::Dispatch(m);
        return;
    case WM_PASTE: Paste(); return;
    case WM_PERSOEDIT_INPUTERROR: ShowInputErrors(); return;
    case WM_KEYDOWN:
        // the Tab that Enter posts goes through the form's dialog keys as a typed one does
        if (m.WParam == VK_TAB && m.LParam == 0 && Perform(CN_KEYDOWN, VK_TAB, 0) != 0)
            return;
        break;
    case WM_SETCURSOR:
        if (fShowButton) {
            const TPoint p = ScreenToClient(GetCursorPos());
            // This strip is measured from the control's outer edge, not from the inner area: at
            // width 100 with a 17-pixel button on the right, it covers x from 83 to 99.
            const bool inStrip = fButtonLeft ? p.X >= 0 && p.X < fButtonWidth
                                             : p.X >= Width() - fButtonWidth && p.X < Width();
            if (inStrip && p.Y >= 0 && p.Y < Height()) {
                PlatformWindow()->SetCursorShape(crArrow);
                // A non-zero result tells the system that the cursor has been set, so the text
                // cursor does not replace the arrow over the button.
                m.Result = 1;
                return;
            }
        }
        break;
    case WM_SIZE:
    case CM_FONTCHANGED:
        TCustomMaskEdit::Dispatch(m);
        // The base settles the new size or font first; the rectangle is then worked out from the
        // result.
        SetEditRect();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        TCustomMaskEdit::Dispatch(m);
        if (fShowButton)
            MouseClickChanged();
        return;
    case CM_ENABLEDCHANGED:
        TCustomMaskEdit::Dispatch(m);
        if (fShowButton)
            ButtonChanged();
        return;
    default: break;
    }
    TCustomMaskEdit::Dispatch(m);
}

void TCustomPersoEdit::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomMaskEdit::Notification(component, operation);
    // the list is going: it is no longer asked anything
    if (operation == rtl::opRemove && component == fButtonImageList) {
        fButtonImageList = nullptr;
        Invalidate();
    }
}

void TCustomPersoEdit::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomMaskEdit::ChangeScale(m, d, isDpiChange);
    // The button grows with the field: a width of 16 scaled by 120/96 becomes 20. The rectangle is
    // set afterwards because it depends on this width.
    fButtonWidth = MulDiv(fButtonWidth, m, d);
    SetEditRect();
}

// --- form files

void RegisterPersoEditClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static constexpr TIdentMapEntry kCases[] = {{ccNormal, "ccNormal"}, {ccUpper, "ccUpper"}, {ccLower, "ccLower"},
                                                {ccMixed, "ccMixed"},   {ccNumeric, "ccNumeric"}, {ccValue, "ccValue"}};
    static constexpr TIdentMapEntry kChecks[] = {{ciNone, "ciNone"}, {ciEmail, "ciEmail"}, {ciURL, "ciURL"}};
    RegisterEnumIdents<TCharCase>(kCases);
    RegisterEnumIdents<TCheckInput>(kChecks);
    using E = TCustomPersoEdit;
    TPublish<E>("TCustomPersoEdit")
        .Property("Alignment", &E::Alignment, &E::SetAlignment)
        .Property("AlphaOnly", &E::AlphaOnly, &E::SetAlphaOnly)
        .Property("ButtonLeft", &E::ButtonLeft, &E::SetButtonLeft)
        .Property("ButtonWidth", &E::ButtonWidth, &E::SetButtonWidth)
        .Property("ButtonMark", &E::ButtonMark, &E::SetButtonMark)
        .Property("ButtonMarkColor", &E::ButtonMarkColor, &E::SetButtonMarkColor)
        .Property("ButtonImageIndex", &E::ButtonImageIndex, &E::SetButtonImageIndex)
        .Property<TPngImageList *>("ButtonImageList", [](E &e) { return e.ButtonImageList(); },
                                   [](E &e, TPngImageList *list) { e.SetButtonImageList(list); })
        .Property<TPicture *>("ButtonPicture", [](E &e) { return &e.ButtonPicture(); }, nullptr)
        .Property("CharCase", &E::CharCase, &E::SetCharCase)
        .Property("CheckInput", &E::CheckInput, &E::SetCheckInput)
        .Property("FormatValue", &E::FormatValue, &E::SetFormatValue)
        .Property("MinLength", &E::MinLength, &E::SetMinLength)
        .Property("NoChar", &E::NoChar, &E::SetNoChar)
        .Property("ReturnTab", &E::ReturnTab, &E::SetReturnTab)
        .Property("Signed", &E::Signed, &E::SetSigned)
        .Property("ShowSign", &E::ShowSign, &E::SetShowSign)
        .Property("ShowButton", &E::ShowButton, &E::SetShowButton)
        .Property("TextHintStyle", &E::TextHintStyle, &E::SetTextHintStyle)
        .Property("IgnoreFormatageValeurOnExit", &E::IgnoreFormatageValeurOnExit, &E::SetIgnoreFormatageValeurOnExit)
        .Property("EditMask", &E::EditMask, &E::SetEditMask)
        .Event("OnButtonClick", &E::OnButtonClick)
        .Event("OnCheckInput", &E::OnCheckInput)
        .Event("OnExitChange", &E::OnExitChange);
    RegisterClass<TCustomPersoEdit>(QStringLiteral("TCustomPersoEdit"));
    RegisterClass<TPersoEdit>(QStringLiteral("TPersoEdit"));
}
