#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;

TEST(ActionsTest, LinkedControlsFollowTheActionUnlessGivenTheirOwnValue)
{
    TForm form;
    TActionList list(&form);
    TAction save(&form);
    save.SetActionList(&list);
    save.SetCaption(QStringLiteral("Enregistrer"));
    int runs = 0;
    save.OnExecute = [&](TBasicAction *) { ++runs; };
    auto *a = new TButton(&form);
    auto *b = new TButton(&form);
    a->SetParent(&form);
    b->SetParent(&form);
    a->SetAction(&save);
    b->SetAction(&save);
    EXPECT_EQ(a->Caption(), QStringLiteral("Enregistrer"));
    b->SetCaption(QStringLiteral("Sauver")); // its own caption from now on

    save.SetCaption(QStringLiteral("Enregistrer sous"));
    save.SetEnabled(false);
    save.SetHint(QStringLiteral("Écrit le fichier"));
    EXPECT_EQ(a->Caption(), QStringLiteral("Enregistrer sous"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Sauver"));
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(a->Hint(), QStringLiteral("Écrit le fichier"));

    // a click runs the action only while it is enabled, and an OnClick of its own wins
    a->Click();
    EXPECT_EQ(runs, 0);
    save.SetEnabled(true);
    a->Click();
    EXPECT_EQ(runs, 1);
    int own = 0;
    b->OnClick = [&](TControl *) { ++own; };
    b->Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(own, 1);

    // a group keeps one action checked; AutoCheck toggles on execution
    TAction left(&form), right(&form);
    for (TAction *x : {&left, &right}) {
        x->SetActionList(&list);
        x->SetGroupIndex(3);
        x->SetAutoCheck(true);
    }
    left.Execute();
    EXPECT_TRUE(left.Checked());
    right.Execute();
    EXPECT_TRUE(right.Checked());
    EXPECT_FALSE(left.Checked());
    right.Execute(); // the checked one of a group stays checked
    EXPECT_TRUE(right.Checked());

    // an action that goes leaves its controls as they are
    {
        TAction gone;
        gone.SetCaption(QStringLiteral("Passager"));
        a->SetAction(&gone);
        EXPECT_EQ(a->Action(), &gone);
    }
    EXPECT_EQ(a->Action(), nullptr);
    EXPECT_EQ(a->Caption(), QStringLiteral("Passager"));
    a->Click(); // nothing to run, nothing breaks
    a->SetAction(nullptr);
    EXPECT_EQ(a->ActionLink(), nullptr);
}
