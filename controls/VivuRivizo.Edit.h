#pragma once
// The library's one-line entry field: a masked edit with an optional push button inside
// one end, character-case and character-filter modes, integer and amount modes shown
// formatted and edited plain, checks on leaving (minimum length, e-mail, web address),
// Esc to restore the text of entry, Enter as Tab, F3 for the button and F7 for the
// calculator on amount fields.
#include "platform/rtl/Currency.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

#include <QStringList>
#include <functional>
#include <memory>

// Replaces the platform's character case in this unit: ccUpper and ccLower by the
// window's case rule, ccMixed capitalises each word, ccNumeric takes an integer, ccValue
// a decimal amount.
enum TCharCase : std::uint8_t { ccNormal, ccUpper, ccLower, ccMixed, ccNumeric, ccValue };
enum TCheckInput : std::uint8_t { ciNone, ciEmail, ciURL };

// The calculator popup: opened on `value`; true with the result in `value` when the
// user validated it. The library's calculator (AfficherCalculatrice) unless another is
// installed; with an empty runner F7 opens nothing and changes nothing.
using TCalculatorRunner = std::function<bool(rtl::Currency &value, bool arrondi, int helpContext)>;
// Installs the runner (empty: none) and returns the former one.
TCalculatorRunner SetCalculatorRunner(TCalculatorRunner runner);

// Posted to itself by a field whose exit checks failed: the boxes come after the focus
// change that caused them has finished.
inline constexpr vcl::UINT WM_PERSOEDIT_INPUTERROR = vcl::WM_USER + 0x3F0;

class TCustomPersoEdit : public vcl::TCustomMaskEdit {
public:
    explicit TCustomPersoEdit(rtl::TComponent *owner = nullptr);
    ~TCustomPersoEdit() override;

    vcl::TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(vcl::TAlignment v);
    bool AlphaOnly() const { return fAlphaOnly; }
    void SetAlphaOnly(bool v) { fAlphaOnly = v; }
    bool ButtonLeft() const { return fButtonLeft; }
    void SetButtonLeft(bool v);
    int ButtonWidth() const { return fButtonWidth; }
    void SetButtonWidth(int v);
    bool ButtonMark() const { return fButtonMark; }
    void SetButtonMark(bool v);
    vcl::TColor ButtonMarkColor() const { return fButtonMarkColor; }
    void SetButtonMarkColor(vcl::TColor v);
    vcl::TPngImageList *ButtonImageList() const { return fButtonImageList; }
    void SetButtonImageList(vcl::TPngImageList *list);
    int ButtonImageIndex() const { return fButtonImageIndex; }
    void SetButtonImageIndex(int v);
    vcl::TPicture &ButtonPicture() { return fButtonPicture; }
    const vcl::TPicture &ButtonPicture() const { return fButtonPicture; }
    void SetButtonPicture(const vcl::TPicture &picture);
    TCharCase CharCase() const { return fCharCase; }
    void SetCharCase(TCharCase v);
    TCheckInput CheckInput() const { return fCheckInput; }
    void SetCheckInput(TCheckInput v) { fCheckInput = v; }
    // Reformats the current text when it passes.
    QString FormatValue() const { return fFormatValue; }
    void SetFormatValue(const QString &v);
    int MinLength() const { return fMinLength; }
    void SetMinLength(int v) { fMinLength = v; }
    QString NoChar() const { return fNoChar; }
    void SetNoChar(const QString &v) { fNoChar = v; }
    bool ReturnTab() const { return fReturnTab; }
    void SetReturnTab(bool v) { fReturnTab = v; }
    bool Signed() const { return fSigned; }
    void SetSigned(bool v) { fSigned = v; }
    bool ShowSign() const { return fShowSign; }
    void SetShowSign(bool v);
    bool ShowButton() const { return fShowButton; }
    void SetShowButton(bool v);
    vcl::TFontStyles TextHintStyle() const { return fTextHintStyle; }
    void SetTextHintStyle(vcl::TFontStyles v);
    bool IgnoreFormatageValeurOnExit() const { return fIgnoreFormatageValeurOnExit; }
    void SetIgnoreFormatageValeurOnExit(bool v) { fIgnoreFormatageValeurOnExit = v; }
    // False keeps the mask aside and clears it; True puts it back.
    bool ActiveEditMask() const { return fActiveEditMask; }
    void SetActiveEditMask(bool v);

    // Unreadable text reads as 0.
    rtl::Currency AsCurrency() const;
    void SetAsCurrency(rtl::Currency v);
    double AsFloat() const;
    void SetAsFloat(double v);
    int AsInteger() const;
    void SetAsInteger(int v);

    // The text when the field was entered: Esc and the exit rules go back to it.
    QString OldText() const { return fOldText; }
    void RAZText(const QString &text);
    void RAZOldText(const QString &text) { fOldText = text; }
    bool EnCoursDeSaisie() const { return Text() != fOldText; }
    // The trimmed text holds `part` exactly once.
    bool CheckInputObligatory(const QString &part) const;
    void DoExitChange();
    // The amount or integer forms of S (thousand separators taken out): `formatted` with
    // FormatValue, else plain; false (S unchanged) for other modes or unreadable text.
    bool FormatValueText(QString &s, bool formatted) const;

    bool Pressed() const { return fPressed; }
    bool Tracking() const { return fTracking; }
    // The button's rectangle (client coordinates).
    vcl::TRect ButtonRect() const;

    vcl::TNotifyEvent OnButtonClick;
    vcl::TNotifyEvent OnCheckInput;
    vcl::TNotifyEvent OnExitChange;

    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;
    void ChangeScale(int m, int d, bool isDpiChange) override;

    // The button's action: OnButtonClick, then the text becomes the text to restore.
    virtual void DoButtonClick();

protected:
    virtual void PaintButton(vcl::TCanvas &canvas);
    virtual void PaintTextHint(vcl::TCanvas &canvas);
    virtual void SetEditRect();
    virtual void StopTracking();
    virtual void UpdateButtonPressed(int x, int y);
    virtual void ButtonChanged();
    virtual void MouseClickChanged();
    // A refused paste or a failed mask check: a beep.
    virtual void ValidateError();

    void CreateWnd() override;
    void Paint() override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    bool PaintsTextHint() const override { return false; }
    vcl::TAlignment TextAlignment() const override { return fAlignment; }
    // The client area inside the platform border: what the window system calls client.
    vcl::TRect InnerRect() const;
    // Whether the character passes the mode's filters (AlphaOnly, NoChar, the number modes).
    bool CharAllowed(QChar c) const;
    void Paste();
    void EnterField();
    void ExitField();
    void ShowInputErrors();

private:
    void ApplyWindowCase();
    void ReformatText();
    void Rebuild();
    vcl::TAlignment fAlignment = vcl::taLeftJustify;
    bool fAlphaOnly = false;
    TCharCase fCharCase = ccNormal;
    TCheckInput fCheckInput = ciNone;
    QString fNoChar;
    vcl::TFontStyles fTextHintStyle;
    QString fFormatValue;
    int fMinLength = 0;
    bool fSigned = false;
    bool fShowSign = false;
    bool fActionDecimal = false;
    QString fOldText;
    bool fReturnTab = false;
    bool fShowButton = false;
    bool fButtonLeft = false;
    bool fButtonMark = false;
    vcl::TColor fButtonMarkColor = vcl::clRed;
    int fButtonWidth = 23;
    vcl::TChangeLink fButtonImageListChangeLink;
    vcl::TPngImageList *fButtonImageList = nullptr;
    int fButtonImageIndex = -1;
    vcl::TPicture fButtonPicture;
    bool fPressed = false;
    bool fTracking = false;
    bool fActiveEditMask = true;
    QString fOldEditMask;
    bool fIgnoreFormatageValeurOnExit = false;
    // Set while a failed check takes the focus back: that entry keeps the old text.
    bool fReentry = false;
    QStringList fPendingErrors;
};

class TPersoEdit : public TCustomPersoEdit {
public:
    using TCustomPersoEdit::TCustomPersoEdit;
};

// The field's classes and their published properties for form files; once.
void RegisterPersoEditClasses();
