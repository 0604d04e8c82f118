/*
 * Gives tests one list of button looks to loop over and a lookup that turns a look's enum value
 * into printable text.
 */
#pragma once
// The sixteen looks of TZELButton that have colours, and their names for messages.
#include "controls/Didar.ZELStyleManager.h"

namespace controlstest {

constexpr TZELButtonLook kLooks[] = {
    blPrimary, blSecondary, blOutlinedPrimary, blOutlinedSecondary, blGhost, blGhostSecondary,
    blUnderlined, blAlert, blGhostAlert, blOutlinedIcon, blMinimalIcon, blNavigation,
    blStatusBar, blToolBar, blContentPrimary, blContentSecondary};

inline const char *LookName(TZELButtonLook look)
{
    // Indexed by enum value, not by position in kLooks: "Custom" holds a slot here, so StatusBar
    // is 13 here but 12 there.
    static const char *names[] = {"Primary", "Secondary", "OutlinedPrimary", "OutlinedSecondary", "Ghost",
                                  "GhostSecondary", "Underlined", "Alert", "GhostAlert", "OutlinedIcon",
                                  "MinimalIcon", "Navigation", "Custom", "StatusBar", "ToolBar", "ContentPrimary",
                                  "ContentSecondary"};
    return names[look];
}

} // namespace controlstest
