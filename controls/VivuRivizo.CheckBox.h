#pragma once
// Two small controls of the styled forms: a check box whose caption can wrap, size the
// box to itself and light up under the mouse, and a label that opens its address in the
// default browser when clicked.
#include "platform/vcl/StdCtrls.h"

#include <functional>

class TPersoCheckBox : public vcl::TCheckBox {
public:
    explicit TPersoCheckBox(rtl::TComponent *owner = nullptr);

    bool HotTrack() const { return fHotTrack; }
    void SetHotTrack(bool v) { fHotTrack = v; }
    vcl::TColor HotTrackColor() const { return fHotTrackColor; }
    void SetHotTrackColor(vcl::TColor v) { fHotTrackColor = v; }
    // Also underlines the caption under the mouse.
    bool HotTrackLink() const { return fHotTrackLink; }
    void SetHotTrackLink(bool v) { fHotTrackLink = v; }
    bool MultiLine() const { return fMultiLine; }
    void SetMultiLine(bool v);
    // Single line: the width follows the caption; multi-line: the width stays and the
    // height follows the wrapped caption.
    void SetAutoSize(bool v) override;
    void AdjustSize() override;
    void Dispatch(vcl::TMessage &message) override;

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    bool CanAutoSize(int &newWidth, int &newHeight) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    bool fHotTrack = false;
    vcl::TColor fHotTrackColor = vcl::clHighlight;
    bool fHotTrackLink = true;
    bool fOldParentFont = false;
    vcl::TColor fOldFontColor = vcl::clWindowText;
    bool fUnderlineAdded = false;
    bool fTracking = false;
    bool fMultiLine = false;
};

// Opens an address; true when the opener started.
using TUrlOpener = std::function<bool(const QString &url)>;
// Installs `opener` (empty: the default one, xdg-open) and gives back the former one.
TUrlOpener SetUrlOpener(TUrlOpener opener);
// http, https and mailto addresses only: anything else could name a file to run.
bool IsOpenableUrl(const QString &url);
// Refuses what IsOpenableUrl refuses, then runs the opener with the address fully encoded.
bool OpenUrlInBrowser(const QString &url);

class TPersoUrlLabel : public vcl::TLabel {
public:
    explicit TPersoUrlLabel(rtl::TComponent *owner = nullptr);

    vcl::TColor HotTrackColor() const { return fHotTrackColor; }
    void SetHotTrackColor(vcl::TColor v) { fHotTrackColor = v; }
    QString Url() const { return fUrl; }
    void SetUrl(const QString &v) { fUrl = v; }
    // OnClick, then the address opens (a failure is not reported).
    void Click() override;

protected:
    void MouseEnter() override;
    void MouseLeave() override;

private:
    vcl::TColor fHotTrackColor = vcl::clHighlight;
    vcl::TColor fFontColor = vcl::clWindowText;
    vcl::TFontStyles fFontStyle;
    bool fHovered = false;
    QString fUrl;
};

// Registers both with the form reader; again adds nothing.
void RegisterPersoCheckBoxClasses();
