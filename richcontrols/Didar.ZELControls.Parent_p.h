#pragma once
// Parent questions the tree's automatic bounds asks, kept apart: the background panel's
// header cannot share a unit with the rich content's alignment names.
namespace vcl {
class TWinControl;
}

// False when `parent` is a background panel that sizes or centres itself.
bool BackgroundPanelAllowsResize(const vcl::TWinControl *parent);
