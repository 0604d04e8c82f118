/*
 * Runs the file, picture and colour dialogs on local copies of a component's settings, so
 * FileName, FilterIndex and Color change only on confirmation. Two file-level hooks decide who
 * shows them, a null provider or an empty picker meaning Qt's. Execute looks its hook up on each
 * call, so a replacement counts from the next dialog on.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Controls.h"

#include <utility>

namespace vcl {

namespace {
IDialogProvider *gProvider = nullptr;
TColorPicker gColorPicker;
}

TColorPicker SetColorPicker(TColorPicker picker) { return std::exchange(gColorPicker, std::move(picker)); }

bool TColorDialog::Execute()
{
    TColor color = Color;
    // Null when the owner is missing or is no window control, so a picker must cope with a null
    // owner.
    auto *owner = dynamic_cast<TWinControl *>(Owner());
    if (!(gColorPicker ? gColorPicker(color, owner) : QtPickColor(color, owner)))
        return false;
    Color = color;
    return true;
}

IDialogProvider &DialogProvider() { return gProvider ? *gProvider : QtDialogProvider(); }

IDialogProvider *SetDialogProvider(IDialogProvider *provider)
{
    IDialogProvider *former = gProvider;
    gProvider = provider;
    return former;
}

bool TOpenDialog::Execute()
{
    TFileDialogRequest request;
    request.Mode = Mode();
    request.Pictures = Pictures();
    request.FileName = FileName;
    request.DefaultExt = DefaultExt;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.Options = Options;
    request.Title = Title;
    if (!DialogProvider().ExecuteFileDialog(request))
        return false;
    FileName = request.FileName;
    FilterIndex = request.FilterIndex;
    return true;
}

QString GraphicFilter()
{
    return QStringLiteral("Toutes les images|*.bmp;*.png;*.ico;*.svg;*.gif;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|"
                          "Images PNG (*.png)|*.png|Icônes (*.ico)|*.ico|Images SVG (*.svg)|*.svg|"
                          "Images GIF (*.gif)|*.gif|Images JPEG (*.jpg)|*.jpg;*.jpeg");
}

bool TOpenPictureDialog::Execute()
{
    // The default goes into the component itself and stays there after a cancel.
    if (Filter.isEmpty())
        Filter = GraphicFilter();
    return TOpenDialog::Execute();
}

bool TSavePictureDialog::Execute()
{
    if (Filter.isEmpty())
        Filter = GraphicFilter();
    return TSaveDialog::Execute();
}

} // namespace vcl
