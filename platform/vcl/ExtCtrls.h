#pragma once
// Further standard controls: pictures (bitmap, PNG, icon, and animated GIF), panels with
// bevels, timers on an injectable clock, link labels, and a minimal scroll box.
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
// text runs OnLinkClick with its target (or its text when it has none).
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
    // The caption split into plain and link runs, laid out on one line.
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
    bool fLaidOut = false;
};

// Parses <a href="x">y</a> markup into runs (entities &amp; &lt; &gt; &quot; decoded).
QList<TLinkLabel::TRun> ParseLinkMarkup(const QString &caption);

class TScrollBox : public TCustomControl {
public:
    explicit TScrollBox(rtl::TComponent *owner = nullptr);
    TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    bool AutoScroll() const { return fAutoScroll; }
    void SetAutoScroll(bool v) { fAutoScroll = v; }

protected:
    void Paint() override;

private:
    TBorderStyle fBorderStyle = bsSingleBorder;
    bool fAutoScroll = true;
};

} // namespace vcl
