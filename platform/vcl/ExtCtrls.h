#pragma once
// Further standard controls: pictures (bitmap, PNG, icon, and animated GIF), panels with
// bevels, timers on an injectable clock, link labels, scrolling controls and the scroll box, progress bars.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class QMovie;
class QBuffer;

namespace vcl {

class TImage : public TGraphicControl {
public:
    explicit TImage(rtl::TComponent *owner = nullptr);
    ~TImage() override;

    TPicture *Picture() { return &fPicture; }
    bool Stretch() const { return fStretch; }
    void SetStretch(bool v);
    bool Proportional() const { return fProportional; }
    void SetProportional(bool v);
    bool Center() const { return fCenter; }
    void SetCenter(bool v);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v);

    // An animated GIF shown in place of the picture; EInvalidGraphic when the bytes are
    // no GIF. Empty bytes remove it.
    void LoadAnimation(const QByteArray &gif);
    // The named resource (empty: none); form files set it as "AnimationResource".
    void LoadAnimationResource(const QString &name);
    QString AnimationResource() const { return fAnimationResource; }
    bool Animate() const { return fAnimate; }
    // Plays or stops (on the current frame) the animation.
    void SetAnimate(bool v);
    int FrameCount() const;
    int CurrentFrame() const;
    // Shows the next frame now (tests drive the animation with it).
    void NextFrame();

    // Where the picture goes in the client area for the current settings.
    TRect DestRect() const;

protected:
    void Paint() override;
    bool CanAutoSize(int &newWidth, int &newHeight) override;

private:
    void PictureChanged();
    QSize ContentSize() const;
    TPicture fPicture;
    bool fStretch = false;
    bool fProportional = false;
    bool fCenter = false;
    bool fTransparent = false;
    bool fAnimate = false;
    QByteArray fGif;
    QString fAnimationResource;
    std::unique_ptr<QBuffer> fGifBuffer;
    std::unique_ptr<QMovie> fMovie;
};

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(rtl::TComponent *owner = nullptr);
    TBevelCut BevelOuter() const { return fBevelOuter; }
    void SetBevelOuter(TBevelCut v);
    TBevelCut BevelInner() const { return fBevelInner; }
    void SetBevelInner(TBevelCut v);
    int BevelWidth() const { return fBevelWidth; }
    void SetBevelWidth(int v);
    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment v);
    bool ShowCaption() const { return fShowCaption; }
    void SetShowCaption(bool v);
    bool ParentBackground() const { return fParentBackground; }
    void SetParentBackground(bool v);
    // The width the bevels take on each side.
    int BevelExtent() const;
    void AdjustClientRect(TRect &rect) override;
    void Dispatch(TMessage &message) override;

protected:
    void Paint() override;

private:
    void Changed();
    TBevelCut fBevelOuter = bvRaised;
    TBevelCut fBevelInner = bvNone;
    int fBevelWidth = 1;
    TAlignment fAlignment = taCenter;
    bool fShowCaption = true;
    bool fParentBackground = true;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

// Where timers get their ticks from. The default runs on the event loop; tests install
// a driven one and move its clock.
class ITimerScheduler {
public:
    virtual ~ITimerScheduler() = default;
    // Calls `tick` every `intervalMs` until stopped; returns a non-zero identifier.
    virtual int Start(int intervalMs, std::function<void()> tick) = 0;
    virtual void Stop(int id) = 0;
};
ITimerScheduler &TimerScheduler();
// Installs a scheduler (not owned; null: the event loop's) and returns the former one.
// Running timers keep the scheduler they started on.
ITimerScheduler *SetTimerScheduler(ITimerScheduler *scheduler);

// A clock that moves only when told: each Advance fires the ticks that fall due, in time
// order (a timer due several times fires several times).
class TDrivenTimerScheduler : public ITimerScheduler {
public:
    int Start(int intervalMs, std::function<void()> tick) override;
    void Stop(int id) override;
    void Advance(int ms);
    qint64 Now() const { return fNow; }
    int ActiveCount() const { return int(fTimers.size()); }

private:
    struct Timer {
        int Id;
        int Interval;
        qint64 Due;
        std::function<void()> Tick;
    };
    QList<Timer> fTimers;
    qint64 fNow = 0;
    int fNextId = 1;
};

class TTimer : public rtl::TComponent {
public:
    using TTimerEvent = std::function<void(TTimer *sender)>;
    explicit TTimer(rtl::TComponent *owner = nullptr);
    ~TTimer() override;
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool v);
    // Milliseconds; 0 stops the timer.
    int Interval() const { return fInterval; }
    void SetInterval(int ms);
    TTimerEvent OnTimer() const { return fOnTimer; }
    // A timer without handler does not run.
    void SetOnTimer(TTimerEvent handler);
    bool Running() const { return fId != 0; }
    void Loaded() override;

private:
    void Update();
    bool fEnabled = true;
    int fInterval = 1000;
    TTimerEvent fOnTimer;
    ITimerScheduler *fScheduler = nullptr;
    int fId = 0;
};

enum TSysLinkType : std::uint8_t { sltURL, sltID };

// A label whose caption marks links as <a href="target">text</a>; a click on a link's
// text runs OnLinkClick with its target (or its text when it has none). Line breaks in
// the caption start new lines.
class TLinkLabel : public TCustomControl {
public:
    using TLinkClickEvent = std::function<void(TLinkLabel *sender, const QString &link, TSysLinkType type)>;
    explicit TLinkLabel(rtl::TComponent *owner = nullptr);

    struct TRun {
        QString Text;
        QString Link; // empty for plain text
        bool IsLink = false;
        TRect Bounds; // client coordinates, set by the last layout
    };
    // The caption split into plain and link runs, laid out line after line (a run never
    // holds a line break).
    const QList<TRun> &Runs();
    // The link run at `p`, or null.
    const TRun *LinkAt(TPoint p);
    TLinkClickEvent OnLinkClick;
    void Dispatch(TMessage &message) override;

protected:
    void Paint() override;
    bool CanAutoSize(int &newWidth, int &newHeight) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void Layout();
    QList<TRun> fRuns;
    int fLineCount = 1;
    bool fLaidOut = false;
};

// Parses <a href="x">y</a> markup into runs (entities &amp; &lt; &gt; &quot; decoded).
QList<TLinkLabel::TRun> ParseLinkMarkup(const QString &caption);

enum TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };

class TScrollingWinControl;

// One of a scrolling control's two bars: the content's extent (Range, from the children
// when AutoScroll), the position the content is scrolled to, and whether dragging the
// thumb moves the content live (Tracking) or only when the thumb is released.
class TControlScrollBar {
public:
    TControlScrollBar(TScrollingWinControl &control, TScrollBarKind kind) : fControl(control), fKind(kind) {}
    TScrollBarKind Kind() const { return fKind; }
    int Position() const { return fPosition; }
    // Clamped to 0 .. Range - the client size; the content moves at once.
    void SetPosition(int v);
    int Range() const { return fRange; }
    void SetRange(int v);
    bool Visible() const { return fVisible; }
    void SetVisible(bool v);
    bool Tracking() const { return fTracking; }
    void SetTracking(bool v) { fTracking = v; }
    // Pixels of a line step (the bar's arrows, the wheel three times a notch).
    int Increment() const { return fIncrement; }
    void SetIncrement(int v) { fIncrement = std::max(1, v); }
    // Whether the bar shows now (the range exceeds the client size).
    bool IsScrollBarVisible() const;
    // The client size along the bar.
    int ControlSize() const;
    // A WM_HSCROLL or WM_VSCROLL for this bar.
    void ScrollMessage(TMessage &message);

private:
    friend class TScrollingWinControl;
    TScrollingWinControl &fControl;
    TScrollBarKind fKind;
    int fPosition = 0;
    int fRange = 0;
    int fIncrement = 8;
    bool fVisible = true;
    bool fTracking = false;
};

// A window whose children may extend past its client area: with AutoScroll the bars'
// ranges follow the children, the bars show when needed, scrolling moves the children,
// and a child taking the focus is scrolled into view (AutoScrollInView).
class TScrollingWinControl : public TCustomControl {
public:
    explicit TScrollingWinControl(rtl::TComponent *owner = nullptr);
    TControlScrollBar &HorzScrollBar() { return fHorz; }
    TControlScrollBar &VertScrollBar() { return fVert; }
    bool AutoScroll() const { return fAutoScroll; }
    void SetAutoScroll(bool v);
    // Moves every child by (dx, dy) and repaints.
    void ScrollBy(int dx, int dy);
    // Scrolls the least that shows `control` (a child or a deeper descendant) whole.
    void ScrollInView(TControl *control);
    void AdjustClientRect(TRect &rect) override;
    void AlignControls(TControl *control, TRect &rect) override;
    void Dispatch(TMessage &message) override;
    // Recomputes the ranges (AutoScroll) and pushes both bars to the window.
    void UpdateScrollBars();

protected:
    friend class TControlScrollBar;
    // Called when a descendant takes the focus.
    virtual void AutoScrollInView(TControl *control);
    void CreateWnd() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;

private:
    void CalcAutoRange();
    TControlScrollBar fHorz{*this, sbHorizontal};
    TControlScrollBar fVert{*this, sbVertical};
    bool fAutoScroll = true;
    bool fUpdatingBars = false;
    bool fScrolling = false;
    int fWheelRest = 0;
};

// The scroll box: a scrolling control in a sunken border (outside its client area).
class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(rtl::TComponent *owner = nullptr);
    TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TBorderStyle v);

protected:
    void CreateParams(TCreateParams &params) override;
    void Paint() override;

private:
    TBorderStyle fBorderStyle = bsSingleBorder;
};

// A bar that fills from Min to Max as Position grows.
class TProgressBar : public TCustomControl {
public:
    explicit TProgressBar(rtl::TComponent *owner = nullptr);
    int Min() const { return fMin; }
    void SetMin(int v) { SetRange(v, std::max(v, fMax)); }
    int Max() const { return fMax; }
    void SetMax(int v) { SetRange(std::min(fMin, v), v); }
    void SetRange(int min, int max);
    int Position() const { return fPosition; }
    // Clamped to Min .. Max.
    void SetPosition(int v);
    int Step() const { return fStep; }
    void SetStep(int v) { fStep = v; }
    // Position + Step; past Max the bar starts again from Min, as the system's does.
    void StepIt();
    void StepBy(int delta) { SetPosition(fPosition + delta); }

protected:
    void Paint() override;

private:
    int fMin = 0;
    int fMax = 100;
    int fPosition = 0;
    int fStep = 10;
};

} // namespace vcl
