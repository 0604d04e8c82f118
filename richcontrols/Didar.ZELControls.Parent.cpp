/*
 * Tells whether a parent leaves its child free to resize; a parent that is no TFond, null
 * included, does.
 */
#include "richcontrols/Didar.ZELControls.Parent_p.h"

#include "controls/Outils.h"

bool BackgroundPanelAllowsResize(const vcl::TWinControl *parent)
{
    const auto *fond = dynamic_cast<const TFond *>(parent);
    return !fond || !(fond->AlignCenter() || fond->AutoSize() || fond->AutoSizeWidth() || fond->AutoSizeHeight());
}
