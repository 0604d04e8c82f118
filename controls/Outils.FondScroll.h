#pragma once
// The library's scroll box for long forms: bars that track the thumb while the content
// waits for its release, an optional centred single child, end-of-scroll events in both
// directions, and a wheel that leaves lists and open drop-downs alone.
#include "platform/vcl/ExtCtrls.h"

#include <functional>

// Declared whole in Outils.h, which this header leaves out: the rich content's headers
// name the same alignment enumerators as the layout grid that Outils.h brings.
enum TFillDirection : std::uint8_t;

// Posted to the scroll box after a vertical scroll: its visible children repaint at once.
constexpr vcl::UINT WM_FONDSCROLL_RAFRAICHIR = 1296;

class TFondScroll;
using TEndScrollEvent = std::function<void(TFondScroll *sender, int ANouvellePosition)>;

class TFondScroll : public vcl::TScrollBox {
public:
    explicit TFondScroll(rtl::TComponent *owner = nullptr);

    bool AlignCenter() const { return fAlignCenter; }
    void SetAlignCenter(bool v) { fAlignCenter = v; }
    bool AutoScrollFocus() const { return fAutoScrollFocus; }
    void SetAutoScrollFocus(bool v) { fAutoScrollFocus = v; }
    // Kept and copied; the background is the scroll box's own colour.
    vcl::TBitmap &BackBitmap() { return fBackBitmap; }
    void SetBackBitmap(const vcl::TBitmap &bitmap);
    bool ColorCenter() const { return fColorCenter; }
    void SetColorCenter(bool v);
    int ColorStep() const { return fColorStep; }
    void SetColorStep(int v);
    TFillDirection ColorDirection() const { return fColorDirection; }
    void SetColorDirection(TFillDirection v);
    vcl::TColor ColorTo() const { return fColorTo; }
    void SetColorTo(vcl::TColor v);
    bool Degrade() const { return fDegrade; }
    bool EnableMouseWheel() const { return fEnableMouseWheel; }
    void SetEnableMouseWheel(bool v) { fEnableMouseWheel = v; }
    // Kept for form files; composition is Qt's.
    bool DoubleBuffered() const { return fDoubleBuffered; }
    void SetDoubleBuffered(bool v) { fDoubleBuffered = v; }

    TEndScrollEvent OnVEndScrollEvent;
    TEndScrollEvent OnHEndScrollEvent;

    void Dispatch(vcl::TMessage &message) override;

protected:
    void AutoScrollInView(vcl::TControl *control) override;
    void Resize() override;
    virtual void VEndScroll(int position);
    virtual void HEndScroll(int position);

private:
    void ScrollMessage(vcl::TMessage &message, bool vertical);
    void MouseWheel(vcl::TMessage &message);
    void EraseBackground(vcl::TMessage &message);
    template <class V> void SetAndRepaint(V &field, V v)
    {
        if (field == v)
            return;
        field = v;
        Invalidate();
    }

    bool fAlignCenter = false;
    bool fAutoScrollFocus = true;
    vcl::TBitmap fBackBitmap;
    bool fColorCenter = false;
    int fColorStep = 32;
    TFillDirection fColorDirection;
    vcl::TColor fColorTo = vcl::clNone;
    bool fDegrade = true;
    bool fEnableMouseWheel = false;
    bool fDoubleBuffered = true;
};

// Whether the wheel belongs to the focused control (a list, a combo box or a dropped-down
// grid combo, a calendar view, a smooth list box) rather than to the scroll box around it.
bool MouseWheelForFocusedControl(const vcl::TWinControl *focused);

// Closes the rich-content atom editor's drop-down when one is shown.
void FermerListeAtomeOuverte();

void RegisterFondScrollClasses();
