/*
 * Turns the styled edit into a file picker. Button and picture clicks both end in the virtual
 * ClickButton, where the file-name edit builds a dialog, fills it from its stored settings and
 * runs it. A confirmed choice flows back into the text and the filter index, so the next opening
 * starts from them. The text is the only store of the file name. The registration at the end makes
 * the edit and its settings readable from form files.
 */
#include "controls/Didar.ZELFileNameEdit.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/WinApi.h"

#include <QFileInfo>

using namespace vcl;

TZELPathEdit::TZELPathEdit(rtl::TComponent *owner, const QString &pictureResource)
    : TZELEdit(owner), fPictureResource(pictureResource)
{
    // Both handlers call the virtual ClickButton at click time, so they may be set here although
    // this class has no body for it.
    OnButtonClick = [this](TControl *) { ClickButton(); };
    OnImageClick = [this](TControl *) { ClickButton(); };
    // Called from a constructor, this runs the version of this class even if a descendant
    // overrides it; fPictureResource is already set by the initialiser list.
    ChargerRessourcePicture();
}

void TZELPathEdit::CreateWnd()
{
    TZELEdit::CreateWnd();
    // Whatever suffix mode was set before the window was created is replaced by the image here.
    SetAffichageSuffixe(asImage);
}

void TZELPathEdit::ChargerRessourcePicture()
{
    SetAffichageSuffixe(asImage);
    SetRessourceName(fPictureResource);
}

TZELFileNameEdit::TZELFileNameEdit(rtl::TComponent *owner) : TZELPathEdit(owner, QStringLiteral("fichier")) {}

void TZELFileNameEdit::ClickButton()
{
    std::unique_ptr<TOpenDialog> dialog;
    switch (fDialogKind) {
    case fdSave: dialog = std::make_unique<TSaveDialog>(); break;
    case fdOpenPicture: dialog = std::make_unique<TOpenPictureDialog>(); break;
    case fdSavePicture: dialog = std::make_unique<TSavePictureDialog>(); break;
    default: dialog = std::make_unique<TOpenDialog>(); break;
    }
    QString name = Text();
    // "docs/" is offered to the dialog as "docs", and "/" becomes empty, which ends the loop. The
    // edit's own text is not touched.
    while (name.endsWith(u'/'))
        name.chop(1);
    dialog->FileName = name;
    dialog->DefaultExt = fDefaultExt;
    dialog->Filter = fFilter;
    dialog->FilterIndex = fFilterIndex;
    dialog->InitialDir = fInitialDir;
    dialog->Options = fDialogOptions;
    dialog->Title = fDialogTitle;
    const bool ok = dialog->Execute();
    // A cancelled dialog leaves text and filter index as they were; OnDialogExit is told of both
    // outcomes through ok.
    if (ok) {
        SetText(dialog->FileName);
        fFilterIndex = dialog->FilterIndex;
    }
    if (OnDialogExit)
        OnDialogExit(this, ok);
}

void TZELFileNameEdit::ValidateValue(const QString &value, bool &isValid)
{
    // A folder fails this test, and a relative name is looked up from the current directory.
    isValid = value.isEmpty() || QFileInfo(value).isFile();
}

void TZELFileNameEdit::KeyUp(WORD &key, TShiftState shift)
{
    // The base goes first and gets the key by reference, so F4 opens the dialog only if the key is
    // still F4 afterwards.
    TZELPathEdit::KeyUp(key, shift);
    if (key == VK_F4)
        ClickButton();
    if (CanFocus())
        SetFocus();
}

void RegisterZELFileNameEditClasses()
{
    static constexpr TIdentMapEntry kKinds[] = {{fdOpen, "fdOpen"}, {fdSave, "fdSave"},
                                                {fdOpenPicture, "fdOpenPicture"}, {fdSavePicture, "fdSavePicture"}};
    static constexpr TIdentMapEntry kOptions[] = {
        {ofReadOnly, "ofReadOnly"}, {ofOverwritePrompt, "ofOverwritePrompt"}, {ofHideReadOnly, "ofHideReadOnly"},
        {ofNoChangeDir, "ofNoChangeDir"}, {ofShowHelp, "ofShowHelp"}, {ofNoValidate, "ofNoValidate"},
        {ofAllowMultiSelect, "ofAllowMultiSelect"}, {ofExtensionDifferent, "ofExtensionDifferent"},
        {ofPathMustExist, "ofPathMustExist"}, {ofFileMustExist, "ofFileMustExist"},
        {ofCreatePrompt, "ofCreatePrompt"}, {ofShareAware, "ofShareAware"},
        {ofNoReadOnlyReturn, "ofNoReadOnlyReturn"}, {ofNoTestFileCreate, "ofNoTestFileCreate"},
        {ofNoNetworkButton, "ofNoNetworkButton"}, {ofNoLongNames, "ofNoLongNames"},
        {ofOldStyleDialog, "ofOldStyleDialog"}, {ofNoDereferenceLinks, "ofNoDereferenceLinks"},
        {ofEnableIncludeNotify, "ofEnableIncludeNotify"}, {ofEnableSizing, "ofEnableSizing"},
        {ofDontAddToRecent, "ofDontAddToRecent"}, {ofForceShowHidden, "ofForceShowHidden"}};
    RegisterEnumIdents<TFileDialogKind>(kKinds);
    RegisterSetIdents<TOpenOptions>(kOptions);
    RegisterZELEditClasses();
    using E = TZELFileNameEdit;
    TPublish<E>("TZELFileNameEdit")
        .Property("DefaultExt", &E::DefaultExt, &E::SetDefaultExt)
        .Property("Filter", &E::Filter, &E::SetFilter)
        .Property("FilterIndex", &E::FilterIndex, &E::SetFilterIndex)
        .Property("InitialDir", &E::InitialDir, &E::SetInitialDir)
        .Property("DialogOptions", &E::DialogOptions, &E::SetDialogOptions)
        .Property("DialogTitle", &E::DialogTitle, &E::SetDialogTitle)
        .Property("DialogKind", &E::DialogKind, &E::SetDialogKind)
        .Event("OnDialogExit", &E::OnDialogExit);
    RegisterClass<E>(QStringLiteral("TZELFileNameEdit"));
}
