#pragma once
// What the node tree's window tests start from: a borderless form at (40, 40) of 400 x 300
// holding one borderless tree (or a descendant), its gap animation stepping at once.
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.ZELControls.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// A tree of class Tree (TNodeTree or a descendant) placed at treeBounds on a new form.
template <class Tree = TNodeTree> Tree *PlaceTreeOnForm(vcl::TForm *&form, const vcl::TRect &treeBounds)
{
    TNodeTree::SetAnimationsTimed(false);
    form = new vcl::TForm(&rtl::Application());
    form->SetBorderStyle(vcl::bsNone);
    form->SetPosition(vcl::poDesigned);
    form->SetBounds(40, 40, 400, 300);
    auto *tree = new Tree(form);
    tree->SetBorderStyle(TNodeBorderStyle::bsNone);
    tree->SetBounds(treeBounds.Left, treeBounds.Top, treeBounds.Width(), treeBounds.Height());
    tree->SetParent(form);
    return tree;
}

// Shows the form and waits until the window system has it on screen.
inline bool ShowAndWait(vcl::TForm *form)
{
    form->Show();
    const bool exposed = QTest::qWaitForWindowExposed(vcl::FrameWidgetOf(form)->windowHandle());
    Pump();
    return exposed;
}

inline TTreeForm MakeTreeForm(const vcl::TRect &treeBounds)
{
    TTreeForm f;
    f.tree = PlaceTreeOnForm(f.form, treeBounds);
    return f;
}

} // namespace nodetreetest
