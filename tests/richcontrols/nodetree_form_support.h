#pragma once
// A node tree (or one of its descendants) of 200 x 150 pixels without border on a
// borderless 400 x 300 form, its window made, gap animations stepped at once.
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.ZELControls.h"

template <class Tree> Tree *PlaceTreeOnForm(vcl::TForm *&form)
{
    TNodeTree::SetAnimationsTimed(false);
    form = new vcl::TForm(&rtl::Application());
    form->SetBorderStyle(vcl::bsNone);
    form->SetPosition(vcl::poDesigned);
    form->SetBounds(40, 40, 400, 300);
    auto *tree = new Tree(form);
    tree->SetBorderStyle(TNodeBorderStyle::bsNone);
    tree->SetBounds(0, 0, 200, 150);
    tree->SetParent(form);
    tree->HandleNeeded();
    return tree;
}
