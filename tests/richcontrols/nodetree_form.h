#pragma once
// What the node tree's window tests start from: a borderless form at (40, 40) of 400 x 300
// holding one borderless tree, its gap animation stepping at once.
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.ZELControls.h"

#include <QCoreApplication>

namespace nodetreetest {

inline void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct TTreeForm {
    vcl::TForm *form = nullptr;
    TNodeTree *tree = nullptr;
};

inline TTreeForm MakeTreeForm(const vcl::TRect &treeBounds)
{
    TNodeTree::SetAnimationsTimed(false);
    TTreeForm f;
    f.form = new vcl::TForm(&rtl::Application());
    f.form->SetBorderStyle(vcl::bsNone);
    f.form->SetPosition(vcl::poDesigned);
    f.form->SetBounds(40, 40, 400, 300);
    f.tree = new TNodeTree(f.form);
    f.tree->SetBorderStyle(TNodeBorderStyle::bsNone);
    f.tree->SetBounds(treeBounds.Left, treeBounds.Top, treeBounds.Width(), treeBounds.Height());
    f.tree->SetParent(f.form);
    return f;
}

} // namespace nodetreetest
