/*
 * Implements images with GIF animation, bevelled panels, timers, link labels, scrolling containers
 * and a progress bar. Many setters go on to a new layout or a repaint only when Store returns
 * true. Timers get their ticks from a replaceable scheduler, either the event loop or one whose
 * clock is moved by hand. The scrolling container has no separate view offset: its bars hold
 * positions and ScrollBy moves the children themselves, so code that needs unscrolled coordinates
 * adds the position back. Link labels cache their layout and rebuild it when text or font changes.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/rtl/Messages.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlHelpers_p.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/Resources.h"

#include <QBuffer>
#include <QHash>
#include <QMovie>
#include <QRegularExpression>
#include <algorithm>

namespace vcl {

using namespace detail;

// --- images

TImage::TImage(rtl::TComponent *owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 105, 105);
    fPicture.OnChange = [this](TPicture &) { PictureChanged(); };
}

TImage::~TImage()
{
    // The callback captures this, so it is cut off before the members go; a late change notice
    // would otherwise reach an image being destroyed.
    fPicture.OnChange = nullptr;
}

// Defines one setter per option. None of these options enters into ContentSize, so a repaint is
// enough and the control need not be resized.
#define ZEL_IMAGE_SETTER(Name, field)                                                                        \
    void TImage::Set##Name(bool v)                                                                           \
    {                                                                                                        \
        if (Store(field, v))                                                                                 \
            Invalidate();                                                                                    \
    }
ZEL_IMAGE_SETTER(Stretch, fStretch)
ZEL_IMAGE_SETTER(Proportional, fProportional)
ZEL_IMAGE_SETTER(Center, fCenter)
ZEL_IMAGE_SETTER(Transparent, fTransparent)

void TImage::PictureChanged()
{
    AdjustSize();
    Invalidate();
}

// Replaces the animation; empty data just removes it. The old one is released before the new data
// is checked, so when EInvalidGraphic is thrown the image has no animation left.
void TImage::LoadAnimation(const QByteArray &gif)
{
    // The movie reads from the buffer through a plain pointer, so it goes first.
    fMovie.reset();
    fGifBuffer.reset();
    fGif.clear();
    fAnimationResource.clear();
    if (!gif.isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(gif);
        buffer->open(QIODevice::ReadOnly);
        auto movie = std::make_unique<QMovie>(buffer.get(), QByteArrayLiteral("gif"));
        // Jumping to frame 0 both tests the data and makes a current image, which gives
        // ContentSize a size before the animation runs. The signal is connected afterwards, so
        // this jump causes no repaint.
        if (!movie->isValid() || movie->frameCount() == 0 || !movie->jumpToFrame(0))
            throw EInvalidGraphic(texts::InvalidImage);
        QObject::connect(movie.get(), &QMovie::frameChanged, [this](int) { Invalidate(); });
        fGif = gif;
        fGifBuffer = std::move(buffer);
        fMovie = std::move(movie);
        if (fAnimate)
            fMovie->start();
    }
    PictureChanged();
}

void TImage::LoadAnimationResource(const QString &name)
{
    LoadAnimation(name.isEmpty() ? QByteArray() : LoadResource(name));
    // Set last because LoadAnimation clears the name; if that call throws, the name stays empty.
    fAnimationResource = name;
}

void TImage::SetAnimate(bool v)
{
    // Without a movie the flag is only kept, and LoadAnimation starts the next one by it.
    if (!Store(fAnimate, v) || !fMovie)
        return;
    // Switching off pauses instead of stopping, so the current frame stays and start() resumes
    // from it.
    if (v)
        fMovie->start();
    else
        fMovie->setPaused(true);
}

int TImage::FrameCount() const
{
    return fMovie ? fMovie->frameCount() : 0;
}

int TImage::CurrentFrame() const
{
    return fMovie ? fMovie->currentFrameNumber() : -1;
}

void TImage::NextFrame()
{
    if (!fMovie)
        return;
    if (!fMovie->jumpToNextFrame())
        fMovie->jumpToFrame(0); // loop, as the file asks
    Invalidate();
}

QSize TImage::ContentSize() const
{
    // An animation takes precedence over the picture, here as in Paint.
    if (fMovie)
        return fMovie->currentImage().size();
    return QSize(fPicture.Width(), fPicture.Height());
}

bool TImage::CanAutoSize(int &newWidth, int &newHeight)
{
    const QSize s = ContentSize();
    // With no content there is no size to offer, so newWidth and newHeight are left alone.
    if (s.isEmpty())
        return false;
    newWidth = s.width();
    newHeight = s.height();
    return true;
}

TRect TImage::DestRect() const
{
    const QSize s = ContentSize();
    int w = s.width(), h = s.height();
    const int cw = ClientWidth(), ch = ClientHeight();
    // Without fStretch, fProportional only shrinks: content that fits the client keeps its own
    // size.
    if (fStretch || (fProportional && (w > cw || h > ch))) {
        // The products compare the two ratios without division, in 64 bits against overflow. For
        // 200 x 100 content in a 100 x 100 client, 10000 is not above 20000, so the width becomes
        // 100 and the height MulDiv(100, 100, 200) = 50.
        if (fProportional && w > 0 && h > 0) {
            // the larger ratio decides, the picture keeps its shape
            if (qint64(cw) * h > qint64(ch) * w) {
                w = MulDiv(w, ch, h);
                h = ch;
            } else {
                h = MulDiv(h, cw, w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r = Rect(0, 0, w, h);
    // Content larger than the client gets a negative offset and loses both sides alike: 140 in a
    // width of 100 starts at -20.
    if (fCenter)
        r = Bounds((cw - w) / 2, (ch - h) / 2, w, h);
    return r;
}

void TImage::Paint()
{
    TCanvas &c = Canvas();
    const TRect r = DestRect();
    if (fMovie) {
        TBitmap frame;
        // The pixel format and afPremultiplied have to agree, as the colours already carry their
        // alpha.
        frame.MutableImage() = fMovie->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        frame.SetAlphaFormat(afPremultiplied);
        frame.Draw(c, r, 255);
        return;
    }
    if (TGraphic *g = fPicture.Graphic(); g && !g->Empty())
        g->Draw(c, r, 255);
}

// --- panels

TCustomPanel::TCustomPanel(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 185, 41);
    SetControlStyle(ControlStyle() | csAcceptsControls | csParentBackground | csOpaque);
    SetColor(clBtnFace);
}

void TCustomPanel::Changed()
{
    // Bevels take room from the children through AdjustClientRect, so a repaint alone would leave
    // them in the old places.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v)
{
    if (Store(fBevelOuter, v))
        Changed();
}

void TCustomPanel::SetBevelInner(TBevelCut v)
{
    if (Store(fBevelInner, v))
        Changed();
}

void TCustomPanel::SetBevelWidth(int v)
{
    // A bevel that shows is at least one pixel wide; bvNone is the way to have none.
    if (Store(fBevelWidth, std::max(1, v)))
        Changed();
}

void TCustomPanel::SetAlignment(TAlignment v)
{
    StoreAndRepaint(*this, fAlignment, v);
}

void TCustomPanel::SetShowCaption(bool v)
{
    StoreAndRepaint(*this, fShowCaption, v);
}

void TCustomPanel::SetParentBackground(bool v)
{
    StoreAndRepaint(*this, fParentBackground, v);
}

int TCustomPanel::BevelExtent() const
{
    // Each bevel that is not bvNone counts once, so two bevels of width 2 take 4 pixels from every
    // side.
    return ((fBevelOuter != bvNone) + (fBevelInner != bvNone)) * fBevelWidth;
}

void TCustomPanel::AdjustClientRect(TRect &rect)
{
    TCustomControl::AdjustClientRect(rect);
    const int e = BevelExtent();
    rect = Rect(rect.Left + e, rect.Top + e, rect.Right - e, rect.Bottom - e);
}

void TCustomPanel::Dispatch(TMessage &message)
{
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED)
        Invalidate();
    TCustomControl::Dispatch(message);
}

void TCustomPanel::Paint()
{
    TCanvas &c = Canvas();
    TRect r = ClientRect();
    FillSolid(c, r, Color());
    for (TBevelCut cut : {fBevelOuter, fBevelInner}) {
        if (cut == bvNone)
            continue;
        // A cut that is neither lowered nor raised is drawn in the panel's own colour: it looks
        // like a gap but takes its width all the same.
        const TColor topLeft = cut == bvLowered ? clBtnShadow : cut == bvRaised ? clBtnHighlight : Color();
        const TColor bottomRight = cut == bvLowered ? clBtnHighlight : cut == bvRaised ? clBtnShadow : Color();
        // One ring a turn, each a pixel further in. After both bevels r is the area inside
        // BevelExtent, where the caption goes.
        for (int i = 0; i < fBevelWidth; ++i) {
            c.Brush().SetColor(topLeft);
            c.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1));
            c.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom));
            c.Brush().SetColor(bottomRight);
            c.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
            c.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
            r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
    }
    if (!fShowCaption || Caption().isEmpty())
        return;
    c.Brush().SetStyle(bsClear);
    c.SetFont(Font());
    if (!IsEnabledChain())
        c.Font().SetColor(clGrayText);
    c.TextRect(r, Caption(), AlignmentFlags(fAlignment, tlCenter, false, true));
}

// --- timers

namespace {

// Ticks from the event loop: one message window, one timer id per running timer.
class TEventLoopScheduler : public ITimerScheduler {
public:
    int Start(int intervalMs, std::function<void()> tick) override
    {
        // The message window is made with the first timer, and again after Stop has released it.
        if (!fWindow)
            fWindow = rtl::AllocateHWnd([this](TMessage &m) {
                if (m.Msg != WM_TIMER)
                    return;
                // copied: the handler may stop or start timers
                if (auto it = fTicks.constFind(int(m.WParam)); it != fTicks.constEnd()) {
                    const std::function<void()> tick = *it;
                    tick();
                }
            });
        // Ids only go up and are not used again, so a WM_TIMER still queued for a stopped timer
        // finds no entry in fTicks and is ignored.
        const int id = fNextId++;
        fTicks.insert(id, std::move(tick));
        rtl::SetTimer(fWindow, rtl::UINT_PTR(id), UINT(std::max(intervalMs, 1)));
        return id;
    }
    void Stop(int id) override
    {
        // An id that is unknown or already stopped does nothing.
        if (!fTicks.remove(id) || !fWindow)
            return;
        rtl::KillTimer(fWindow, rtl::UINT_PTR(id));
        // the window lives only while a timer runs
        if (fTicks.isEmpty()) {
            rtl::DeallocateHWnd(fWindow);
            fWindow = 0;
        }
    }

private:
    HWND fWindow = 0;
    QHash<int, std::function<void()>> fTicks;
    int fNextId = 1;
};

ITimerScheduler *gScheduler = nullptr;

ITimerScheduler &EventLoopScheduler()
{
    static TEventLoopScheduler scheduler;
    return scheduler;
}

} // namespace

ITimerScheduler &TimerScheduler()
{
    return gScheduler ? *gScheduler : EventLoopScheduler();
}

ITimerScheduler *SetTimerScheduler(ITimerScheduler *scheduler)
{
    ITimerScheduler *former = gScheduler;
    // Running timers are not moved over. A TTimer stops on the scheduler it started on and takes
    // the new one at its next Update, so a replaced scheduler must outlive the timers still
    // running on it.
    gScheduler = scheduler;
    return former;
}

int TDrivenTimerScheduler::Start(int intervalMs, std::function<void()> tick)
{
    const int id = fNextId++;
    // The interval is at least 1, since Advance would never get past a timer whose due time stood
    // still.
    fTimers.append({id, std::max(intervalMs, 1), fNow + std::max(intervalMs, 1), std::move(tick)});
    return id;
}

void TDrivenTimerScheduler::Stop(int id)
{
    fTimers.removeIf([id](const Timer &t) { return t.Id == id; });
}

// Runs the due ticks in order of time. With timers of 10 and 15 ms started in that order at 0,
// Advance(30) ticks at 10, 15, 20, 30 and 30, the 10 ms timer first on the tie.
void TDrivenTimerScheduler::Advance(int ms)
{
    const qint64 end = fNow + std::max(ms, 0);
    for (;;) {
        // the earliest due tick within the step, the first started on a tie
        const Timer *next = nullptr;
        for (const Timer &t : fTimers)
            if (t.Due <= end && (!next || t.Due < next->Due))
                next = &t;
        if (!next)
            break;
        // The clock stands at the due time during the tick, so a timer started by the handler
        // counts from there and can still fall due within this step.
        fNow = next->Due;
        const int id = next->Id;
        // Id and handler are copied because the tick may start or stop timers, after which next
        // may point nowhere. The due time moves on before the call for the same reason.
        const std::function<void()> tick = next->Tick;
        for (Timer &t : fTimers)
            if (t.Id == id)
                t.Due += t.Interval;
        tick();
    }
    fNow = end;
}

TTimer::TTimer(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TTimer::~TTimer()
{
    // fScheduler is used only while fId is set; an idle timer has nothing to stop.
    if (fId)
        fScheduler->Stop(fId);
}

void TTimer::SetEnabled(bool v)
{
    if (Store(fEnabled, v))
        Update();
}

void TTimer::SetInterval(int ms)
{
    // Negative values become 0, which Update takes as switched off.
    if (Store(fInterval, std::max(0, ms)))
        Update();
}

void TTimer::SetOnTimer(TTimerEvent handler)
{
    // Handlers cannot be compared, so each assignment restarts the timer and its interval counts
    // anew.
    fOnTimer = std::move(handler);
    Update();
}

void TTimer::Loaded()
{
    rtl::TComponent::Loaded();
    // Update starts nothing while csLoading is set, so it is called once more after the inherited
    // Loaded.
    Update();
}

void TTimer::Update()
{
    // Stops on the scheduler that gave the id, before fScheduler may change below. A running timer
    // is therefore always restarted, not adjusted.
    if (fId) {
        fScheduler->Stop(fId);
        fId = 0;
    }
    if (!fEnabled || fInterval <= 0 || !fOnTimer || HasState(rtl::csLoading) || HasState(rtl::csDesigning))
        return;
    fScheduler = &TimerScheduler();
    fId = fScheduler->Start(fInterval, [this] {
        // copied: the handler may free or reassign it
        const TTimerEvent handler = fOnTimer;
        if (handler)
            handler(this);
    });
}

// --- link labels

QList<TLinkLabel::TRun> ParseLinkMarkup(const QString &caption)
{
    const auto decode = [](QString s) {
        s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        // The ampersand comes last, so "&amp;lt;" ends as the text "&lt;" and is not decoded a
        // second time into "<".
        s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return s;
    };
    QList<TLinkLabel::TRun> runs;
    qsizetype pos = 0;
    // Each turn takes the text before a link and the link itself: 'See <a href="x">it</a>.' gives
    // "See ", then "it" with the link x, then ".".
    while (pos < caption.size()) {
        const qsizetype open = caption.indexOf(QStringLiteral("<a"), pos, Qt::CaseInsensitive);
        const qsizetype tagEnd = open < 0 ? -1 : caption.indexOf(u'>', open);
        const qsizetype close = tagEnd < 0 ? -1 : caption.indexOf(QStringLiteral("</a>"), tagEnd, Qt::CaseInsensitive);
        // A blank or ">" must follow "<a", so "<abbr>" is no link. The test for the end comes
        // first to keep caption[open + 2] in range.
        const bool isTag = open >= 0 && (open + 2 == caption.size() || caption[open + 2] == u'>' || caption[open + 2].isSpace());
        if (!isTag || close < 0) {
            // unmatched markup stays text
            runs.append({decode(caption.mid(pos)), {}, false, {}});
            break;
        }
        if (open > pos)
            runs.append({decode(caption.mid(pos, open - pos)), {}, false, {}});
        const QString tag = caption.mid(open, tagEnd - open);
        QString href;
        const qsizetype h = tag.indexOf(QStringLiteral("href"), 0, Qt::CaseInsensitive);
        if (h >= 0) {
            // Only a value in double quotes is read; otherwise href stays empty and a click
            // reports the link's text.
            const qsizetype q1 = tag.indexOf(u'"', h);
            const qsizetype q2 = q1 < 0 ? -1 : tag.indexOf(u'"', q1 + 1);
            if (q2 > q1)
                href = decode(tag.mid(q1 + 1, q2 - q1 - 1));
        }
        runs.append({decode(caption.mid(tagEnd + 1, close - tagEnd - 1)), href, true, {}});
        pos = close + 4;
    }
    return runs;
}

TLinkLabel::TLinkLabel(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 53, 17);
    SetAutoSize(true);
}

void TLinkLabel::Layout()
{
    if (fLaidOut)
        return;
    Canvas().SetFont(Font());
    const int h = Canvas().TextHeight(QStringLiteral("0"));
    // "\r\n" stands first so that the pair counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    // a line break ends the line: a run that holds one goes on as runs of the next lines
    fRuns.clear();
    int x = 0, y = 0;
    fLineCount = 1;
    for (const TRun &parsed : ParseLinkMarkup(Caption())) {
        const QStringList pieces = parsed.Text.split(lineBreak);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                x = 0;
                y += h;
                ++fLineCount;
            }
            // An empty piece next to a break makes no run, but the move to the next line above has
            // already counted.
            if (pieces[i].isEmpty() && pieces.size() > 1)
                continue;
            // Copying the parsed run keeps link and target on each piece, so a link broken over
            // two lines can be clicked on both.
            TRun run = parsed;
            run.Text = pieces[i];
            const int w = Canvas().TextWidth(run.Text);
            run.Bounds = Rect(x, y, x + w, y + h);
            x += w;
            fRuns.append(run);
        }
    }
    fLaidOut = true;
}

const QList<TLinkLabel::TRun> &TLinkLabel::Runs()
{
    Layout();
    return fRuns;
}

// The result points into fRuns and holds only until the next layout.
const TLinkLabel::TRun *TLinkLabel::LinkAt(TPoint p)
{
    Layout();
    for (const TRun &run : fRuns)
        if (run.IsLink && run.Bounds.Contains(p))
            return &run;
    return nullptr;
}

void TLinkLabel::Dispatch(TMessage &message)
{
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) {
        // Dropped before AdjustSize, so that measuring and hit tests work on the new text or font.
        fLaidOut = false;
        AdjustSize();
        Invalidate();
    }
    TCustomControl::Dispatch(message);
}

bool TLinkLabel::CanAutoSize(int &newWidth, int &newHeight)
{
    fLaidOut = false;
    Layout();
    newWidth = 0;
    for (const TRun &run : std::as_const(fRuns))
        newWidth = std::max(newWidth, run.Bounds.Right);
    Canvas().SetFont(Font());
    // Counts lines, not runs, so blank lines have their height too: "a\n\nb" has two runs but is
    // three lines high.
    newHeight = Canvas().TextHeight(QStringLiteral("0")) * fLineCount;
    return true;
}

void TLinkLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !OnLinkClick)
        return;
    if (const TRun *run = LinkAt({x, y})) {
        // A link without a target reports its text as sltID: "<a>Help</a>" sends "Help". The
        // values are copies, so the handler may change the caption and with it the runs.
        const QString link = run->Link.isEmpty() ? run->Text : run->Link;
        const TSysLinkType type = run->Link.isEmpty() ? sltID : sltURL;
        OnLinkClick(this, link, type);
    }
}

void TLinkLabel::Paint()
{
    Layout();
    TCanvas &c = Canvas();
    FillSolid(c, ClientRect(), Color());
    c.Brush().SetStyle(bsClear);
    for (const TRun &run : std::as_const(fRuns)) {
        // Set anew for each run, or a link's colour and underline would carry over to the text
        // after it.
        c.SetFont(Font());
        if (run.IsLink) {
            c.Font().SetColor(IsEnabledChain() ? clHotLight : clGrayText);
            c.Font().SetStyle(c.Font().Style() | fsUnderline);
        } else if (!IsEnabledChain()) {
            c.Font().SetColor(clGrayText);
        }
        c.TextOut(run.Bounds.Left, run.Bounds.Top, run.Text);
    }
}

// --- scroll boxes

// --- scrolling controls

int TControlScrollBar::ControlSize() const
{
    return fKind == sbHorizontal ? fControl.ClientWidth() : fControl.ClientHeight();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    return fVisible && fRange > ControlSize();
}

void TControlScrollBar::SetPosition(int v)
{
    // The last position shows the end of the content at the client's edge: range 500 in a client
    // of 200 ends at 300, and a range that fits allows only 0.
    const int pos = std::clamp(v, 0, std::max(0, fRange - ControlSize()));
    const int delta = fPosition - pos;
    if (delta == 0)
        return;
    // Set before ScrollBy, because layouts that follow read fPosition in AdjustClientRect and
    // CalcAutoRange. Going from 0 to 50 gives a delta of -50, so the children move up or left.
    fPosition = pos;
    if (fKind == sbHorizontal)
        fControl.ScrollBy(delta, 0);
    else
        fControl.ScrollBy(0, delta);
    if (fControl.HandleAllocated()) {
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = pos;
        SetScrollInfo(fControl.Handle(), fKind == sbHorizontal ? SB_HORZ : SB_VERT, info, true);
    }
}

void TControlScrollBar::SetRange(int v)
{
    // Must come first: with automatic scrolling on, UpdateScrollBars would replace the given range
    // with a computed one.
    fControl.SetAutoScroll(false);
    fRange = std::max(0, v);
    fControl.UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v)
{
    fVisible = v;
    fControl.UpdateScrollBars();
}

void TControlScrollBar::ScrollMessage(TMessage &m)
{
    const int bar = fKind == sbHorizontal ? SB_HORZ : SB_VERT;
    switch (LOWORD(m.WParam)) {
    case SB_LINEUP: SetPosition(fPosition - fIncrement); break;
    case SB_LINEDOWN: SetPosition(fPosition + fIncrement); break;
    case SB_PAGEUP: SetPosition(fPosition - ControlSize()); break;
    case SB_PAGEDOWN: SetPosition(fPosition + ControlSize()); break;
    case SB_TOP: SetPosition(0); break;
    // SetPosition cuts the full range down to the last valid position.
    case SB_BOTTOM: SetPosition(fRange); break;
    case SB_THUMBTRACK:
        // Without tracking, a drag moves nothing until the thumb is released and SB_THUMBPOSITION
        // arrives.
        if (!fTracking)
            break;
        [[fallthrough]];
    case SB_THUMBPOSITION: {
        // the track position is kept in full: the message's 16 bits would cut it
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        if (fControl.HandleAllocated() && GetScrollInfo(fControl.Handle(), bar, info))
            SetPosition(info.nTrackPos);
        else
            SetPosition(HIWORD(m.WParam));
        break;
    }
    default: break;
    }
    m.Result = 0;
}

TScrollingWinControl::TScrollingWinControl(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

void TScrollingWinControl::SetAutoScroll(bool v)
{
    if (!Store(fAutoScroll, v))
        return;
    if (v)
        UpdateScrollBars();
}

void TScrollingWinControl::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // While this is set, AlignControls leaves the bars alone, as the children are only partly
    // moved. It is cleared before EnableAlign, so an alignment run from there updates them again.
    fScrolling = true;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    fScrolling = false;
    EnableAlign();
    Invalidate();
}

// Starts at minus the scroll position and is at least as large as the range: a client 200 high
// with range 500 and position 50 spans -50 to 450.
void TScrollingWinControl::AdjustClientRect(TRect &rect)
{
    TCustomControl::AdjustClientRect(rect);
    // aligned children lay out over the whole scrolled extent
    rect = Bounds(rect.Left - fHorz.fPosition, rect.Top - fVert.fPosition,
                  std::max(rect.Width(), fHorz.fRange), std::max(rect.Height(), fVert.fRange));
}

void TScrollingWinControl::AlignControls(TControl *control, TRect &rect)
{
    TCustomControl::AlignControls(control, rect);
    if (!fScrolling)
        UpdateScrollBars();
}

// Finds the extent of the visible children in unscrolled coordinates: a child at Top -30 with
// height 100 and position 50 reaches down to 120.
void TScrollingWinControl::CalcAutoRange()
{
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl *c = Controls(i);
        if (!c->Visible())
            continue;
        // alLeft counts only for the width and alTop only for the height. Other alignments are
        // left out, since those children take their place from the client area and would feed the
        // range back into itself.
        const TAlign a = c->Align();
        if (a == alNone || a == alLeft)
            right = std::max(right, c->Left() + c->Width() + fHorz.fPosition);
        if (a == alNone || a == alTop)
            bottom = std::max(bottom, c->Top() + c->Height() + fVert.fPosition);
    }
    fHorz.fRange = right;
    fVert.fRange = bottom;
}

void TScrollingWinControl::UpdateScrollBars()
{
    // Setting a bar can change the client size and lead back here through WM_SIZE; the flag ends
    // that circle.
    if (fUpdatingBars || HasState(rtl::csLoading))
        return;
    fUpdatingBars = true;
    if (fAutoScroll)
        CalcAutoRange();
    // a bar that shows narrows the other side: twice settles both
    for (int pass = 0; pass < 2 && HandleAllocated(); ++pass)
        for (TControlScrollBar *bar : {&fHorz, &fVert}) {
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            const bool shows = bar->IsScrollBarVisible();
            info.nMin = 0;
            // The bar's maximum is inclusive, hence the -1: range 500 and page 200 give 0 to 499
            // and a last position of 300, the limit SetPosition uses.
            info.nMax = shows ? bar->fRange - 1 : 0;
            info.nPage = shows ? UINT(bar->ControlSize()) : 0;
            info.nPos = bar->fPosition;
            SetScrollInfo(Handle(), bar->fKind == sbHorizontal ? SB_HORZ : SB_VERT, info, true);
        }
    // Cleared before the positions are corrected, so that scrolling can update the bars. With
    // range 500 at position 300, a client grown from 200 to 400 goes back to 100.
    fUpdatingBars = false;
    // a grown client or a shrunk range leaves no room past the content
    for (TControlScrollBar *bar : {&fHorz, &fVert})
        if (bar->fPosition > 0 && (!bar->IsScrollBarVisible() || bar->fPosition > bar->fRange - bar->ControlSize()))
            bar->SetPosition(bar->IsScrollBarVisible() ? bar->fRange - bar->ControlSize() : 0);
}

void TScrollingWinControl::CreateWnd()
{
    TCustomControl::CreateWnd();
    // Bars can be set only once there is a handle; earlier calls could at most compute the range.
    UpdateScrollBars();
}

void TScrollingWinControl::Resize()
{
    UpdateScrollBars();
    TCustomControl::Resize();
}

void TScrollingWinControl::ScrollInView(TControl *control)
{
    if (!control || control == this || !ContainsControl(control))
        return;
    const TPoint origin = control->ClientToParent({0, 0}, this);
    // ClientToParent gives the client origin; a window's frame starts before it
    TPoint corner = origin;
    if (control->IsWindowed()) {
        const TRect inWindow = static_cast<TWinControl *>(control)->ClientInWindow();
        corner = {origin.X - inWindow.Left, origin.Y - inWindow.Top};
    }
    const TRect r = Bounds(corner.X, corner.Y, control->Width(), control->Height());
    // An edge before the client is brought to 0. One past the far side is brought in only as far
    // as the near edge allows: at left 150, width 300 and client 200 the move is min(250, 150) =
    // 150, so the control's start shows.
    if (r.Left < 0)
        fHorz.SetPosition(fHorz.fPosition + r.Left);
    else if (r.Right > ClientWidth())
        fHorz.SetPosition(fHorz.fPosition + std::min(r.Right - ClientWidth(), r.Left));
    if (r.Top < 0)
        fVert.SetPosition(fVert.fPosition + r.Top);
    else if (r.Bottom > ClientHeight())
        fVert.SetPosition(fVert.fPosition + std::min(r.Bottom - ClientHeight(), r.Top));
}

void TScrollingWinControl::AutoScrollInView(TControl *control)
{
    if (control && fAutoScroll)
        ScrollInView(control);
}

bool TScrollingWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // Shift, or a vertical bar that does not show, turns the wheel to the horizontal bar.
    TControlScrollBar &bar = (shift & ssShift) || !fVert.IsScrollBarVisible() ? fHorz : fVert;
    if (!bar.IsScrollBarVisible())
        return false;
    // three line steps a notch; parts of a notch add up
    fWheelRest += wheelDelta;
    // A full notch of 120 gives 3 steps. Two turns of 30 give 0 steps, then 60 * 3 / 120 = 1,
    // which uses up 40 and leaves 20 for the next.
    const int steps = fWheelRest * 3 / 120;
    fWheelRest -= steps * 120 / 3;
    bar.SetPosition(bar.Position() - steps * bar.Increment());
    return true;
}

void TScrollingWinControl::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_HSCROLL: fHorz.ScrollMessage(m); return;
    case WM_VSCROLL: fVert.ScrollMessage(m); return;
    case WM_SIZE:
        // The inherited handling goes first, so that the bars are worked out from the new size.
        TCustomControl::Dispatch(m);
        UpdateScrollBars();
        return;
    // Brings a control inside this one into view when it gets the focus; the message still goes on
    // to the inherited Dispatch.
    case CM_FOCUSCHANGED: {
        auto *focused = reinterpret_cast<TControl *>(m.LParam);
        if (focused && focused != this && ContainsControl(focused))
            AutoScrollInView(focused);
        break;
    }
    default: break;
    }
    TCustomControl::Dispatch(m);
}

TScrollBox::TScrollBox(rtl::TComponent *owner) : TScrollingWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetTabStop(false);
}

void TScrollBox::CreateParams(TCreateParams &params)
{
    TScrollingWinControl::CreateParams(params);
    if (fBorderStyle == bsSingleBorder)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::SetBorderStyle(TBorderStyle v)
{
    // The border is a window style read in CreateParams, so an existing window has to be made
    // again; without one the value waits for its creation.
    if (Store(fBorderStyle, v) && HandleAllocated())
        RecreateWnd();
}

void TScrollBox::Paint()
{
    FillSolid(Canvas(), ClientRect(), Color());
}

// --- progress bars

TProgressBar::TProgressBar(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 150, 17);
    SetColor(clBtnFace);
}

void TProgressBar::SetRange(int min, int max)
{
    if (min == fMin && max == fMax)
        return;
    fMin = min;
    // A maximum below the minimum is raised to it, as std::clamp needs ordered bounds. The range
    // is then empty and Paint draws no bar.
    fMax = std::max(min, max);
    fPosition = std::clamp(fPosition, fMin, fMax);
    Invalidate();
}

void TProgressBar::SetPosition(int v)
{
    StoreAndRepaint(*this, fPosition, std::clamp(v, fMin, fMax));
}

void TProgressBar::StepIt()
{
    const int next = fPosition + fStep;
    // Steps past the maximum wrap round: in 0 to 100, position 95 and step 10 give 105 and then 5,
    // while exactly 100 stays. The lower bound of 1 avoids a division by zero on an empty range.
    SetPosition(next > fMax ? fMin + (next - fMax) % std::max(1, fMax - fMin) : next);
}

void TProgressBar::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    FillSolid(c, all, clBtnFace);
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect(all);
    if (fMax <= fMin || fPosition <= fMin)
        return;
    const TRect inner = Rect(all.Left + 1, all.Top + 1, all.Right - 1, all.Bottom - 1);
    // Multiplied in 64 bits, since width times position can exceed an int. An inner width of 148
    // at 50 out of 100 fills 74 pixels.
    const int filled = int((long long)inner.Width() * (fPosition - fMin) / (fMax - fMin));
    FillSolid(c, Rect(inner.Left, inner.Top, inner.Left + filled, inner.Bottom), clHighlight);
}

} // namespace vcl
