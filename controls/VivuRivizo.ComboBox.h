#pragma once
// The library's older combo box: an office-style box in the house colours, a drop-down
// glyph chosen for the monitor's resolution, a height that follows the font, and
// completion of what the user types (prefix search, optionally case-sensitive, with a
// 500 ms type-ahead window in the list styles).
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

// The office box's colour presets; esCustom keeps the colours set on the box.
enum TAdvComboStyle : std::uint8_t { esOffice2003Blue, esOffice2007Luna, esWindows10, esCustom };

// The drop-down button of an office box: gradients per state and a glyph per state.
struct TAdvComboButtonLook {
    vcl::TColor Color = vcl::clBtnFace;
    vcl::TColor ColorTo = vcl::clNone;
    vcl::TColor ColorHot = vcl::clBtnFace;
    vcl::TColor ColorHotTo = vcl::clNone;
    vcl::TColor ColorDown = vcl::clBtnFace;
    vcl::TColor ColorDownTo = vcl::clNone;
    vcl::TBitmap Glyph;
    vcl::TBitmap GlyphHot;
    vcl::TBitmap GlyphDown;
    int Width = 12;
};

class TPersoComboBox : public vcl::TCustomComboBox {
public:
    explicit TPersoComboBox(rtl::TComponent *owner = nullptr);

    bool AutoComplete() const { return fAutoComplete; }
    void SetAutoComplete(bool v) { fAutoComplete = v; }
    bool AutoCompleteCaseSensitive() const { return fAutoCompleteCaseSensitive; }
    void SetAutoCompleteCaseSensitive(bool v) { fAutoCompleteCaseSensitive = v; }
    // Stored for form files; the box has no data binding to look up through.
    bool LookUp() const { return fLookUp; }
    void SetLookUp(bool v) { fLookUp = v; }
    bool DisplayRecentSelection() const { return fDisplayRecentSelection; }
    void SetDisplayRecentSelection(bool v) { fDisplayRecentSelection = v; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool v) { fReadOnly = v; }
    TAdvComboStyle AppearanceStyle() const { return fAppearanceStyle; }
    void SetAppearanceStyle(TAdvComboStyle v) { fAppearanceStyle = v; }

    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor v);
    vcl::TColor BorderHotColor() const { return fBorderHotColor; }
    void SetBorderHotColor(vcl::TColor v);
    vcl::TColor SelectionColor() const { return fSelectionColor; }
    void SetSelectionColor(vcl::TColor v);
    vcl::TColor SelectionColorTo() const { return fSelectionColorTo; }
    void SetSelectionColorTo(vcl::TColor v);
    vcl::TColor SelectionTextColor() const { return fSelectionTextColor; }
    void SetSelectionTextColor(vcl::TColor v);
    TAdvComboButtonLook &Button() { return fButton; }
    const TAdvComboButtonLook &Button() const { return fButton; }

    // The house colours, height 23 (scaled for the active DPI with avecZoom) and a
    // 17-pixel button.
    virtual void ForcerStyleZEL(bool avecZoom);
    // "Combo96_BMP", "Combo120_BMP" or "Combo144_BMP" for the active DPI, into the
    // button's three glyphs.
    void ChargerGlyph();
    // The text, then the items.
    void Clear();
    // The first item that `text` begins (exactly, or without regard to case) becomes the
    // selection; true when one was found. An empty text clears the selection.
    bool SelectItem(const QString &text);
    // What completion has gathered of the typed text.
    QString Filter() const { return fFilter; }

    void Loaded() override;
    void ChangeScale(int m, int d, bool isDpiChange) override;
    void Dispatch(vcl::TMessage &message) override;
    // The painting of Paint, on any canvas.
    void PaintOn(vcl::TCanvas &canvas);
    // The drop-down button: Button().Width wide at the right end.
    vcl::TRect ButtonRect() const override;

protected:
    void KeyPress(QChar &key) override;
    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void Recolor();
    vcl::DWORD fLastTime = 0;
    bool fAutoComplete = true;
    bool fAutoCompleteCaseSensitive = true;
    QString fFilter;
    bool fLookUp = false;
    bool fDisplayRecentSelection = false;
    bool fReadOnly = false;
    bool fHot = false;
    TAdvComboStyle fAppearanceStyle = esOffice2003Blue;
    vcl::TColor fBorderColor = vcl::clNone;
    vcl::TColor fBorderHotColor = vcl::clNone;
    vcl::TColor fSelectionColor = vcl::clHighlight;
    vcl::TColor fSelectionColorTo = vcl::clNone;
    vcl::TColor fSelectionTextColor = vcl::clHighlightText;
    TAdvComboButtonLook fButton;
};

void RegisterPersoComboBoxClasses();
