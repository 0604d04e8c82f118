#pragma once
// The common file dialogs (open, save and their picture kinds) and the folder browser, as
// components that copy their settings into a request and hand it to one replaceable
// dialog provider: Qt's dialogs by default, a scripted double in tests.
#include "platform/rtl/Component.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Geometry.h"

#include <QFlags>
#include <QString>
#include <functional>

namespace vcl {

class TWinControl;

enum TOpenOption : std::uint32_t {
    ofReadOnly = 1u << 0, ofOverwritePrompt = 1u << 1, ofHideReadOnly = 1u << 2, ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4, ofNoValidate = 1u << 5, ofAllowMultiSelect = 1u << 6, ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8, ofFileMustExist = 1u << 9, ofCreatePrompt = 1u << 10, ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12, ofNoTestFileCreate = 1u << 13, ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15, ofOldStyleDialog = 1u << 16, ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18, ofEnableSizing = 1u << 19, ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)

enum TFileDialogMode : std::uint8_t { fdmOpen, fdmSave };

// One file dialog: what the component holds; FileName and FilterIndex come back changed
// when the user confirms.
struct TFileDialogRequest {
    TFileDialogMode Mode = fdmOpen;
    bool Pictures = false;   // the picture kinds: a preview-minded dialog
    QString FileName;
    QString DefaultExt;      // without its dot
    QString Filter;          // "desc|mask;mask|desc|mask", the runtime's form
    int FilterIndex = 1;     // counted from 1
    QString InitialDir;
    TOpenOptions Options;
    QString Title;
    TWinControl *Owner = nullptr;
};

// The folder browser: the folder it opens on, and where it goes once its size is known
// (screen coordinates; unset: where the window system puts it).
struct TFolderBrowseRequest {
    QString Title;
    QString StartPath;
    bool AllowNewFolder = false;
    bool Shares = false;
    TWinControl *Owner = nullptr;
    std::function<TPoint(TSize dialogSize)> Place;
};

class IDialogProvider {
public:
    virtual ~IDialogProvider() = default;
    // True when the user confirmed; the request's FileName and FilterIndex then hold the
    // choice.
    virtual bool ExecuteFileDialog(TFileDialogRequest &request) = 0;
    // True with the chosen folder when the user confirmed; `folder` unchanged otherwise.
    virtual bool BrowseForFolder(const TFolderBrowseRequest &request, QString &folder) = 0;
};

// The current provider (Qt's unless another was installed). Main thread.
IDialogProvider &DialogProvider();
// Installs `provider` (not owned; null: Qt's) and returns the former one.
IDialogProvider *SetDialogProvider(IDialogProvider *provider);
// Qt's dialogs (QFileDialog, not the desktop's native ones, so that every option holds).
IDialogProvider &QtDialogProvider();

class TOpenDialog : public rtl::TComponent {
public:
    explicit TOpenDialog(rtl::TComponent *owner = nullptr) : TComponent(owner) {}
    QString FileName;
    QString DefaultExt;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    TOpenOptions Options = TOpenOptions(ofHideReadOnly | ofEnableSizing);
    QString Title;
    // True when the user confirmed: FileName and FilterIndex hold the choice.
    virtual bool Execute();

protected:
    virtual TFileDialogMode Mode() const { return fdmOpen; }
    virtual bool Pictures() const { return false; }
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    TFileDialogMode Mode() const override { return fdmSave; }
};

// Without a filter of their own they offer the picture formats the layer reads.
class TOpenPictureDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    bool Execute() override;

protected:
    bool Pictures() const override { return true; }
};

class TSavePictureDialog : public TSaveDialog {
public:
    using TSaveDialog::TSaveDialog;
    bool Execute() override;

protected:
    bool Pictures() const override { return true; }
};

// The colour dialog: Color comes back changed when the user confirms. The picker is
// replaceable like the file dialogs' provider.
using TColorPicker = std::function<bool(TColor &color, TWinControl *owner)>;
// Installs `picker` (empty: Qt's) and returns the former one.
TColorPicker SetColorPicker(TColorPicker picker);
bool QtPickColor(TColor &color, TWinControl *owner);

class TColorDialog : public rtl::TComponent {
public:
    explicit TColorDialog(rtl::TComponent *owner = nullptr) : TComponent(owner) {}
    TColor Color = TColor(0);
    virtual bool Execute();
};

// "Images|*.bmp;*.png;*.ico;*.svg;*.gif|..." : the picture dialogs' own filter.
QString GraphicFilter();

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TOpenOptions)
