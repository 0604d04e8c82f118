// A content asks its host window to repaint one atom's box, or the whole client area.
#include "richcontrols/Didar.Utils.RichContent.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "tests/support/qstring_printer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vcl;

namespace {

class Host : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

} // namespace

TEST(RichContentInvalidate, RepaintsTheAtomsBoxOrTheWholeClient)
{
    auto *form = new TForm();
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 300, 200);
    auto *host = new Host(form);
    host->SetBounds(10, 20, 100, 50);
    host->SetParent(form);
    form->Show();
    QCoreApplication::processEvents();

    TRichContent c;
    c.Button(1, QStringLiteral("b")).Text(QStringLiteral("empty"));
    TAtomItem &button = c.getAtoms(0);
    button.fLeft = 4;
    button.fTop = 2;
    button.fWidth = 20;
    button.fHeight = 10;

    // Drops whatever showing the form left pending, so the update rectangle read next can only
    // come from the call under test.
    host->ValidateAll();
    c.Invalidate(host->Handle(), &button, 3, 5);
    TRect update;
    ASSERT_TRUE(GetUpdateRect(host->Handle(), &update, false));
    // The box is moved by the offset (3, 5): left 4 + 3 = 7, top 2 + 5 = 7, right 7 + 20 = 27,
    // bottom 7 + 10 = 17.
    EXPECT_EQ(update, (TRect{7, 7, 27, 17}));

    host->ValidateAll();
    c.Invalidate(host->Handle(), &c.getAtoms(1), 0, 0);
    EXPECT_FALSE(GetUpdateRect(host->Handle(), nullptr, false)) << "an empty box asks for nothing";

    // Without an atom the request covers the client area, 100 by 50 from the host's bounds. No
    // validation is needed first, since the check above has just shown that nothing is pending.
    c.Invalidate(host->Handle(), nullptr, 0, 0);
    ASSERT_TRUE(GetUpdateRect(host->Handle(), &update, false));
    EXPECT_EQ(update, (TRect{0, 0, 100, 50}));
    delete form;
}
