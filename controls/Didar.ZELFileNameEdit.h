#pragma once
// A styled edit that picks a file name with the open or save dialog (or their picture
// kinds), opened from its button, its file picture or F4.
#include "controls/Didar.ZELEdit.h"
#include "platform/vcl/Dialogs.h"

enum TFileDialogKind : std::uint8_t { fdOpen, fdSave, fdOpenPicture, fdSavePicture };
using TDialogExitEvent = std::function<void(vcl::TControl *sender, bool ExitOK)>;
using TValueValidateEvent = std::function<void(vcl::TControl *sender, const QString &Value, bool &IsValid)>;

// What the file-name and folder edits share: their picture (an SVG resource) as suffix
// image, and their dialog opened from the button (mouse or F3) and from the picture.
class TZELPathEdit : public TZELEdit {
public:
    TZELPathEdit(rtl::TComponent *owner, const QString &pictureResource);
    // Opens the edit's dialog.
    virtual void ClickButton() = 0;

protected:
    void CreateWnd() override;
    void ChargerRessourcePicture() override;
    void ButtonClick() override { ClickButton(); }

private:
    QString fPictureResource;
};

class TZELFileNameEdit : public TZELPathEdit {
public:
    explicit TZELFileNameEdit(rtl::TComponent *owner = nullptr);

    QString DefaultExt() const { return fDefaultExt; }
    void SetDefaultExt(const QString &v) { fDefaultExt = v; }
    // "desc|mask;mask|desc|mask"
    QString Filter() const { return fFilter; }
    void SetFilter(const QString &v) { fFilter = v; }
    // Counted from 1; the dialog's choice comes back here.
    int FilterIndex() const { return fFilterIndex; }
    void SetFilterIndex(int v) { fFilterIndex = v; }
    QString InitialDir() const { return fInitialDir; }
    void SetInitialDir(const QString &v) { fInitialDir = v; }
    vcl::TOpenOptions DialogOptions() const { return fDialogOptions; }
    void SetDialogOptions(vcl::TOpenOptions v) { fDialogOptions = v; }
    QString DialogTitle() const { return fDialogTitle; }
    void SetDialogTitle(const QString &v) { fDialogTitle = v; }
    TFileDialogKind DialogKind() const { return fDialogKind; }
    void SetDialogKind(TFileDialogKind v) { fDialogKind = v; }
    QString FileName() const { return Text(); }
    void SetFileName(const QString &v) { SetText(v); }
    TDialogExitEvent OnDialogExit;

    // Opens the dialog of DialogKind on the text; a confirmed name becomes the text.
    void ClickButton() override;
    // An existing file or nothing.
    virtual void ValidateValue(const QString &value, bool &isValid);

protected:
    void KeyUp(vcl::WORD &key, vcl::TShiftState shift) override;

private:
    QString fDefaultExt;
    QString fFilter;
    int fFilterIndex = 0;
    QString fInitialDir;
    vcl::TOpenOptions fDialogOptions;
    QString fDialogTitle;
    TFileDialogKind fDialogKind = fdOpen;
};

void RegisterZELFileNameEditClasses();
