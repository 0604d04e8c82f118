/*
 * Sizes and highlights a check box around its caption, and opens a label's address on a click. The
 * check box measures its caption again after its font or text changes. Both controls save their
 * font settings when the mouse enters and put them back when it leaves, with a flag that pairs the
 * two steps. A clicked address goes through OpenableForm, which lets only web and mail addresses
 * pass, and then to an opener shared by the whole process that SetUrlOpener can replace.
 */
#include "controls/VivuRivizo.CheckBox.h"

#include "platform/os/Processes.h"
#include "platform/os/Shell.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/FormReader.h"

#include <QUrl>

using namespace vcl;

namespace {

bool Designing(const rtl::TComponent *c) { return c->HasState(rtl::csDesigning); }

// Room for the box left of the caption.
constexpr int kCaptionLeft = 20;

bool DefaultOpener(const QString &url)
{
    // an argument vector: the address is one argument, never read by a shell
    QStringList command = os::OpenerCommand();
    // takeFirst below needs a non-empty list.
    if (command.isEmpty())
        return false;
    const QString program = command.takeFirst();
    command << url;
    // Tells whether the process started, not whether the address was shown.
    return os::SpawnProcess(program, command) != 0;
}

TUrlOpener &Opener()
{
    static TUrlOpener opener = DefaultOpener;
    return opener;
}

} // namespace

// --- TPersoCheckBox

TPersoCheckBox::TPersoCheckBox(rtl::TComponent *owner) : TCheckBox(owner)
{
    SetControlStyle(ControlStyle() | csOpaque);
}

void TPersoCheckBox::CreateParams(TCreateParams &params)
{
    TCheckBox::CreateParams(params);
    params.Style |= BS_TOP;
    // The bit is cleared as well as set, because the base class may already have put it in Style.
    if (fMultiLine)
        params.Style |= BS_MULTILINE;
    else
        params.Style &= ~DWORD(BS_MULTILINE);
}

void TPersoCheckBox::SetMultiLine(bool v)
{
    fMultiLine = v;
    SetWordWrap(v);
    // CreateParams reads fMultiLine only when the window is created, so the window is rebuilt
    // after the field changes and measured last.
    RecreateWnd();
    AdjustSize();
}

void TPersoCheckBox::SetAutoSize(bool v)
{
    TCheckBox::SetAutoSize(v);
    AdjustSize();
}

void TPersoCheckBox::AdjustSize() { TCheckBox::AdjustSize(); }

// Measures the caption without drawing it. In a multi-line box 120 wide, the text wraps between 20
// and 120 and newWidth is untouched; on a single line, a caption 60 wide gives a width of 80.
bool TPersoCheckBox::CanAutoSize(int &newWidth, int &newHeight)
{
    TCanvas &c = Canvas();
    c.SetFont(Font());
    const QString text = Caption();
    TRect r;
    if (fMultiLine) {
        r = Rect(kCaptionLeft, 0, Width(), 0);
        c.TextRect(r, text, DT_CALCRECT | DT_WORDBREAK);
    } else {
        r = Rect(kCaptionLeft, 0, 0, Height());
        c.TextRect(r, text, DT_CALCRECT | DT_SINGLELINE);
        newWidth = r.Right;
    }
    // The text height is a floor, so an empty caption does not flatten the box.
    newHeight = std::max(r.Bottom + 4, c.TextHeight(QStringLiteral("0")));
    return true;
}

void TPersoCheckBox::Dispatch(TMessage &m)
{
    // The base class goes first, so that the measure sees the new font or caption.
    TCheckBox::Dispatch(m);
    if (m.Msg == CM_FONTCHANGED || m.Msg == CM_TEXTCHANGED)
        AdjustSize();
}

void TPersoCheckBox::MouseEnter()
{
    TCheckBox::MouseEnter();
    // The fTracking test keeps a second enter from saving the highlight colour as the original
    // one.
    if (Designing(this) || !fHotTrack || fTracking)
        return;
    fTracking = true;
    fOldParentFont = ParentFont();
    fOldFontColor = Font().Color();
    Font().SetColor(fHotTrackColor);
    // Remembered so that leaving removes only an underline added here, not one the caption already
    // had.
    fUnderlineAdded = fHotTrackLink && !Font().Style().testFlag(fsUnderline);
    if (fUnderlineAdded)
        Font().SetStyle(Font().Style() | fsUnderline);
}

void TPersoCheckBox::MouseLeave()
{
    TCheckBox::MouseLeave();
    // Tests fTracking rather than fHotTrack, so the font is restored even if HotTrack was turned
    // off under the mouse.
    if (!fTracking)
        return;
    fTracking = false;
    Font().SetColor(fOldFontColor);
    if (fUnderlineAdded)
        Font().SetStyle(Font().Style() & ~TFontStyles(fsUnderline));
    fUnderlineAdded = false;
    // Comes last, since changing the font in the VCL makes ParentFont false again.
    SetParentFont(fOldParentFont);
}

// --- the opener

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    TUrlOpener former = std::move(Opener());
    // An empty opener becomes the default one, so OpenUrlInBrowser can call it without a test.
    Opener() = opener ? std::move(opener) : TUrlOpener(DefaultOpener);
    return former;
}

namespace {

// The address as the opener gets it (fully encoded: no spaces or quotes reach xdg-open's
// own script), or empty when it is no web or mail address.
QString OpenableForm(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid())
        return {};
    const QString scheme = parsed.scheme().toLower();
    // A bare scheme is not enough: a web address needs a host and a mail address a path. Text
    // without a scheme is refused too.
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !parsed.path().isEmpty();
    return web || mail ? parsed.toString(QUrl::FullyEncoded) : QString();
}

} // namespace

bool IsOpenableUrl(const QString &url) { return !OpenableForm(url).isEmpty(); }

bool OpenUrlInBrowser(const QString &url)
{
    // a form's address may still name a program or a local file: only web and mail
    // addresses go to the opener
    const QString openable = OpenableForm(url);
    if (openable.isEmpty())
        return false;
    return Opener()(openable);
}

// --- TPersoUrlLabel

TPersoUrlLabel::TPersoUrlLabel(rtl::TComponent *owner) : TLabel(owner)
{
    SetCursor(crHandPoint);
    SetAutoSize(true);
}

void TPersoUrlLabel::Click()
{
    TLabel::Click();
    // Read after the base Click, so an OnClick handler can still set or clear the address.
    if (!fUrl.isEmpty())
        OpenUrlInBrowser(fUrl);
}

void TPersoUrlLabel::MouseEnter()
{
    // the label's own: OnMouseEnter is not raised
    if (Designing(this) || fHovered)
        return;
    fHovered = true;
    fFontColor = Font().Color();
    // The whole style is saved and later restored, so a style change made while the mouse is over
    // the label is lost.
    fFontStyle = Font().Style();
    Font().SetColor(fHotTrackColor);
    Font().SetStyle(fFontStyle | fsUnderline);
    Refresh();
}

void TPersoUrlLabel::MouseLeave()
{
    if (!fHovered)
        return;
    fHovered = false;
    Font().SetColor(fFontColor);
    Font().SetStyle(fFontStyle);
    Refresh();
}

void RegisterPersoCheckBoxClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using C = TPersoCheckBox;
    TPublish<C>("TPersoCheckBox")
        .Property<bool>("AutoSize", [](C &c) { return c.AutoSize(); }, [](C &c, bool v) { c.SetAutoSize(v); })
        .Property("HotTrack", &C::HotTrack, &C::SetHotTrack)
        .Property("HotTrackColor", &C::HotTrackColor, &C::SetHotTrackColor)
        .Property("HotTrackLink", &C::HotTrackLink, &C::SetHotTrackLink)
        .Property("MultiLine", &C::MultiLine, &C::SetMultiLine);
    using U = TPersoUrlLabel;
    TPublish<U>("TPersoUrlLabel")
        .Property("HotTrackColor", &U::HotTrackColor, &U::SetHotTrackColor)
        .Property("Url", &U::Url, &U::SetUrl);
    RegisterClass<TPersoCheckBox>(QStringLiteral("TPersoCheckBox"));
    RegisterClass<TPersoUrlLabel>(QStringLiteral("TPersoUrlLabel"));
}
