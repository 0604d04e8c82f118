// Reading and writing fields whatever control holds them: one table of every kind built so
// far for texts, amounts and check states, the rule order where a kind derives from
// another, silent check changes (the event back even when the change raises), the change
// tests under a busy cursor, and a kind that arrives later through the registry.
#include "controls/Didar.ZELEdit.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "tests/controls/controls_support.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

using namespace vcl;
using namespace controlstest;

namespace {

// A descendant of the styled edit that is not the styled edit itself.
class TZELFileNameEdit : public TZELEdit {
public:
    using TZELEdit::TZELEdit;
};

// A radio group of a later unit: items and an index, no text of its own.
class TRadioGroupTest : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Hands out the address of the member, so the list stays owned by the control and must not be
    // used after it.
    rtl::TStrings *Items() { return &items; }
    int ItemIndex() const { return index; }
    // Stores the index as given, with no range check and no event; the tests read the field
    // directly to see what the writing code chose.
    void SetItemIndex(int i) { index = i; }
    rtl::TStringList items;
    // -1 means that no item is selected.
    int index = -1;
};

class ValeursControlesTest : public FormFixture {
protected:
    // The base fixture is set up first, then the style manager, and the global window state is
    // reset so that a test does not start from what an earlier one left.
    void SetUp() override
    {
        FormFixture::SetUp();
        InitialiserStyleManager();
        ReinitialiserGlobalFenetres();
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the base fixture is torn down while the style
        // manager still exists, and the manager is finalised last.
        FormFixture::TearDown();
        FinaliserStyleManager();
    }
public:
    // Public because the factories below are free functions that call it from outside the class.
    // Controls made in the same test share the same bounds, which does not matter here since none
    // of these tests looks at positions.
    template <class T> T *Make() { return Place<T>(10, 10, 120, 24); }
    // As a member it is built before SetUp runs and lives as long as the fixture object, so
    // amounts are written and read back under the same French settings throughout a test.
    rtl::ScopedFormatSettings french{rtl::TFormatSettings::French()};
};

// One row of the text table. The fields follow the order of the checks: write, look at Text, read,
// look at Text again. The control is given as a factory because it can be created only once a
// fixture with its form exists.
struct TextCase {
    const char *name;
    std::function<TControl *(ValeursControlesTest &)> make;
    QString written;
    QString textAfterWrite;  // the control's Text
    QString read;            // LireTexteControle
    QString textAfterRead;   // the control's Text after the read
    // The default is a marker that skips the check. It differs from an empty string, which demands
    // that the text to restore be empty, as in the file-name edit's row.
    QString oldTextAfterWrite = QStringLiteral("<none>"); // the text Esc restores, for the library's edits
};

// Wraps the creation of a T in a function returning the common base, so that controls of unrelated
// classes fit into one table.
template <class T> std::function<TControl *(ValeursControlesTest &)> Plain()
{
    return [](ValeursControlesTest &t) -> TControl * { return t.template Make<T>(); };
}

// Like Plain, but fills the list first: "Nord" is 0, the padded "Sud" 1 and "Est" 2. The spaces
// around "Sud" show whether a lookup compares the raw item and whether a read trims it.
template <class T> std::function<TControl *(ValeursControlesTest &)> WithItems()
{
    return [](ValeursControlesTest &t) -> TControl * {
        T *c = t.template Make<T>();
        c->Items()->Add(QStringLiteral("Nord"));
        c->Items()->Add(QStringLiteral("  Sud  "));
        c->Items()->Add(QStringLiteral("Est"));
        return c;
    };
}

} // namespace

TEST_F(ValeursControlesTest, TextsOfEveryKind)
{
    const QString padded = QStringLiteral("  abc  ");
    const QString abc = QStringLiteral("abc");
    // Three behaviours appear for padded text. The edit and the label return "abc" and are
    // themselves changed to "abc"; the memo returns the text with its spaces and keeps them; the
    // masked edit and its relatives return "abc" but still show the spaces. A list box never shows
    // its selection in Text, so its rows expect an empty Text even when "Sud" was found.
    const TextCase cases[] = {
        // otherwise: the trimmed text goes back into the control
        {"edit", Plain<TEdit>(), padded, padded, abc, abc},
        {"label", Plain<TLabel>(), padded, padded, abc, abc},
        {"memo", Plain<TMemo>(), padded, padded, padded, padded},
        {"masked edit", Plain<TMaskEdit>(), padded, padded, abc, padded},
        {"perso edit", Plain<TPersoEdit>(), padded, padded, abc, padded, padded},
        {"styled edit", Plain<TZELEdit>(), padded, padded, abc, padded, padded},
        // not exactly the styled edit: the masked edit's rule, the text to restore untouched
        {"file-name edit", Plain<TZELFileNameEdit>(), padded, padded, abc, padded, QString()},
        {"combo item", WithItems<TComboBox>(), QStringLiteral("Est"), QStringLiteral("Est"), QStringLiteral("Est"),
         QStringLiteral("Est")},
        {"combo free text", WithItems<TComboBox>(), QStringLiteral("Ouest"), QStringLiteral("Ouest"),
         QStringLiteral("Ouest"), QStringLiteral("Ouest")},
        {"combo empty", WithItems<TComboBox>(), QString(), QString(), QString(), QString()},
        {"list item", WithItems<TListBox>(), QStringLiteral("  Sud  "), QString(), QStringLiteral("Sud"), QString()},
        {"list absent", WithItems<TListBox>(), QStringLiteral("Ouest"), QString(), QString(), QString()},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        TControl *control = c.make(*this);
        EcrireValeurControle(control, c.written);
        EXPECT_EQ(control->Text(), c.textAfterWrite);
        // The cast picks out the library's own edits, since the other controls have no text to
        // restore.
        if (auto *perso = dynamic_cast<TCustomPersoEdit *>(control); perso && c.oldTextAfterWrite != u"<none>") {
            EXPECT_EQ(perso->OldText(), c.oldTextAfterWrite);
        }
        // The read has to come before the last check, because reading is what may rewrite the
        // control's text.
        EXPECT_EQ(LireTexteControle(control), c.read);
        EXPECT_EQ(control->Text(), c.textAfterRead);
    }
}

TEST_F(ValeursControlesTest, ListIndexesAndTheTrimWriteBack)
{
    auto *combo = static_cast<TComboBox *>(WithItems<TComboBox>()(*this));
    EcrireValeurControle(combo, QStringLiteral("Est"));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EcrireValeurControle(combo, QString());
    // The earlier write left index 2, so -1 shows that the selection is actively cleared and not
    // just left at its initial value.
    EXPECT_EQ(combo->ItemIndex(), -1) << "no empty item";
    EXPECT_EQ(combo->Text(), QString());

    auto *list = static_cast<TListBox *>(WithItems<TListBox>()(*this));
    EcrireValeurControle(list, QStringLiteral("Est"));
    EXPECT_EQ(list->ItemIndex(), 2);
    EcrireValeurControle(list, QStringLiteral("Ouest"));
    // Text that is not in the list clears the selection, from 2 back to -1, and does not keep the
    // former item.
    EXPECT_EQ(list->ItemIndex(), -1);

    auto *edit = Make<TEdit>();
    edit->SetText(QStringLiteral(" x "));
    int changes = 0;
    // Attached after the text is set, so the count covers the read alone.
    edit->OnChange = [&](TControl *) { ++changes; };
    EXPECT_EQ(LireTexteControle(edit), QStringLiteral("x"));
    EXPECT_EQ(changes, 1) << "the trimmed text is written back like any change";
    EXPECT_EQ(LireTexteControle(nullptr), QString());
    // There is nothing to compare here: the test passes if writing to a null control returns
    // quietly.
    EcrireValeurControle(nullptr, QStringLiteral("x"));
}

TEST_F(ValeursControlesTest, AmountsOnlyForTheExactClasses)
{
    // The raw value counts ten-thousandths: 12345600 / 10000 = 1234.56.
    const rtl::Currency amount = rtl::Currency::FromRaw(12345600); // 1234,56
    struct Case {
        const char *name;
        std::function<TControl *(ValeursControlesTest &)> make;
        bool takesAmounts;
    };
    const Case cases[] = {
        {"perso edit", Plain<TPersoEdit>(), true},
        {"styled edit", Plain<TZELEdit>(), true},
        {"text zone", Plain<TZoneTexte>(), true},
        {"file-name edit", Plain<TZELFileNameEdit>(), false},
        {"edit", Plain<TEdit>(), false},
        {"label", Plain<TLabel>(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TControl *control = c.make(*this);
        // The file-name edit passes this cast too and gets the same character case, so its refusal
        // of amounts below comes from its class and not from a missing setting.
        if (auto *edit = dynamic_cast<TCustomPersoEdit *>(control))
            edit->SetCharCase(ccValue);
        // A known starting text, so that both outcomes can be seen: replaced where amounts are
        // taken, still "7" where they are not.
        control->SetText(QStringLiteral("7"));
        EcrireMontantControle(control, amount);
        if (c.takesAmounts) {
            EXPECT_EQ(LireMontantControle(control), amount);
            EXPECT_NE(control->Text(), QStringLiteral("7"));
        } else {
            EXPECT_EQ(control->Text(), QStringLiteral("7")) << "left alone";
            // Zero is expected although the text "7" is a valid number: a control that takes no
            // amounts is not parsed either.
            EXPECT_EQ(LireMontantControle(control), rtl::Currency());
        }
    }
    EXPECT_EQ(LireMontantControle(nullptr), rtl::Currency());
    EcrireMontantControle(nullptr, amount);
}

TEST_F(ValeursControlesTest, CheckStatesWithAndWithoutTheirEvent)
{
    struct Case {
        const char *name;
        std::function<TControl *(ValeursControlesTest &)> make;
        // Returns a reference, so the test can install its handler and later check that the same
        // event is still set. The check label needs its own accessor because its event is
        // OnCheckClick, not OnClick.
        std::function<TNotifyEvent &(TControl *)> event;
    };
    const auto onClick = [](TControl *c) -> TNotifyEvent & { return c->OnClick; };
    const Case cases[] = {
        {"check box", Plain<TCheckBox>(), onClick},
        {"radio button", Plain<TRadioButton>(), onClick},
        {"check label", Plain<TPersoCheckLabel>(),
         [](TControl *c) -> TNotifyEvent & { return static_cast<TAdvGraphicCheckLabel *>(c)->OnCheckClick; }},
        {"toggle switch", Plain<TZELToggleSwitch>(), onClick},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TControl *control = c.make(*this);
        int fired = 0;
        c.event(control) = [&](TControl *) { ++fired; };
        // The last argument says whether the event may fire. With false the state changes but the
        // handler must stay silent.
        EcrireCocheControle(control, true, false);
        EXPECT_TRUE(LireCocheControle(control));
        EXPECT_EQ(fired, 0);
        // Stops the test if the handler is gone, since a lost handler would also give a count of 0
        // and make the silent checks below meaningless.
        ASSERT_TRUE(bool(c.event(control))) << "the event is put back";
        // Clearing the state again also ensures that the next write, to true, is a real change
        // that can fire the event.
        EcrireCocheControle(control, false, false);
        EXPECT_FALSE(LireCocheControle(control));
        EXPECT_EQ(fired, 0);
        EcrireCocheControle(control, true, true);
        EXPECT_TRUE(LireCocheControle(control));
        // the switch's setter runs no click at all
        EXPECT_EQ(fired, dynamic_cast<TZELToggleSwitch *>(control) ? 0 : 1);
    }
    EXPECT_FALSE(LireCocheControle(nullptr));
    EcrireCocheControle(nullptr, true, true);
}

TEST_F(ValeursControlesTest, SilentSwitchStillReportsItsChangeAndGetsItsEventBackWhenTheChangeRaises)
{
    auto *toggle = Make<TZELToggleSwitch>();
    toggle->HandleNeeded();
    int clicks = 0, changes = 0;
    toggle->OnClick = [&](TControl *) { ++clicks; };
    toggle->OnChange = [&](TControl *) { ++changes; };
    EcrireCocheControle(toggle, true, false);
    EXPECT_TRUE(toggle->Checked());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 1) << "its own change event is not suspended";

    // Replaces the counting handler by one that throws. The switch is on at this point, so the
    // next write is a change and reaches the handler.
    toggle->OnChange = [](TControl *) { throw std::runtime_error("refus"); };
    EXPECT_THROW(EcrireCocheControle(toggle, false, false), std::runtime_error);
    ASSERT_TRUE(bool(toggle->OnClick)) << "restored although the change raised";
    // Calling the event shows that it is the original handler and not just a non-empty one: the
    // count goes from 0 to 1.
    toggle->OnClick(toggle);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ValeursControlesTest, ChangeTestsAreMutedUnderABusyCursor)
{
    auto *edit = Make<TEdit>();
    auto *box = Make<TCheckBox>();
    // Both known values are passed by reference: a change test compares them with the control and,
    // when it reports a change, stores the new value in them.
    QString knownText = QStringLiteral("avant");
    bool knownCheck = false;
    edit->SetText(QStringLiteral("après"));
    box->SetChecked(true);

    // Must be matched by TerminerSablier below. In between, both controls differ from the known
    // values, yet the tests answer false and leave those values alone, so the change is not lost
    // but reported once the cursor is back.
    DebuterSablier(false);
    EXPECT_FALSE(TexteControleModifie(edit, knownText));
    EXPECT_FALSE(CocheControleModifiee(box, knownCheck));
    EXPECT_EQ(knownText, QStringLiteral("avant"));
    EXPECT_FALSE(knownCheck);
    TerminerSablier(false);

    EXPECT_TRUE(TexteControleModifie(edit, knownText));
    EXPECT_EQ(knownText, QStringLiteral("après"));
    // The first call stored the new text, so asking again reports nothing: each change is reported
    // once.
    EXPECT_FALSE(TexteControleModifie(edit, knownText));
    EXPECT_TRUE(CocheControleModifiee(box, knownCheck));
    EXPECT_TRUE(knownCheck);
    EXPECT_FALSE(CocheControleModifiee(box, knownCheck));
}

TEST_F(ValeursControlesTest, ALaterKindTakesItsPlaceInTheRuleOrder)
{
    auto *group = Make<TRadioGroupTest>();
    group->items.Add(QStringLiteral("Oui"));
    group->items.Add(QStringLiteral("Non"));
    // A precondition for the first half: with the kind already registered, the write below would
    // go through the items and not through the plain text rule.
    ASSERT_FALSE(IsValueKindRegistered(vkPersoRadioGroup));
    EcrireValeurControle(group, QStringLiteral("Non"));
    EXPECT_EQ(group->Text(), QStringLiteral("Non")) << "unregistered: the plain text rule";
    EXPECT_EQ(group->index, -1);

    // Starts from the type tests for the class; the three accessors that follow tell the shared
    // code how to reach its items and index.
    TValueKindAccess access = ValueKindTests<TRadioGroupTest>();
    access.Items = [](TControl *c) -> rtl::TStrings * { return static_cast<TRadioGroupTest *>(c)->Items(); };
    access.ItemIndex = [](const TControl *c) { return static_cast<const TRadioGroupTest *>(c)->ItemIndex(); };
    access.SetItemIndex = [](TControl *c, int i) { static_cast<TRadioGroupTest *>(c)->SetItemIndex(i); };
    // The former entry is kept because registration outlives this test; it is put back at the end.
    const TValueKindAccess former = RegisterValueKind(vkPersoRadioGroup, access);
    // Removes the "Non" left by the unregistered write, so that an empty Text further down shows
    // that the registered rule wrote none.
    group->SetText(QString());
    EcrireValeurControle(group, QStringLiteral("Non"));
    // "Non" is the second item, so its index is 1.
    EXPECT_EQ(group->index, 1);
    EXPECT_EQ(LireTexteControle(group), QStringLiteral("Non"));
    EcrireValeurControle(group, QStringLiteral("Peut-être"));
    // Text outside the items drops the selection from 1 to -1, and the read that follows finds
    // nothing.
    EXPECT_EQ(group->index, -1);
    EXPECT_EQ(group->Text(), QString()) << "a radio group shows no free text";
    EXPECT_EQ(LireTexteControle(group), QString());
    // Puts the kind back as it was, so that later tests in the same process see it unregistered.
    // The checks since the registration are EXPECTs, which do not leave the test early, so a
    // failed one still reaches this line.
    RegisterValueKind(vkPersoRadioGroup, former);
}
