// The style manager's life cycle, ApplyTo over every kind of control, and the style form
// with its message 3329.
#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/Outils.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/FixedDpi.h"

#include <QCoreApplication>
#include <QHash>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Values by property name, and the order in which controls were first written.
QStringList gWriteOrder;

template <class Base> class TBag : public Base {
public:
    using Base::Base;
    // Returns -1 for a property that was not written, so a test can tell "left alone" from a value
    // of 0 that was really written.
    qint64 Get(const char *name) const { return fValues.value(QLatin1String(name), -1); }
    void Put(const char *name, qint64 v)
    {
        // The key is the component's name, so controls need distinct names before their first
        // write. Two unnamed ones would share a single entry.
        if (!gWriteOrder.contains(this->Name()))
            gWriteOrder.append(this->Name());
        fValues[QLatin1String(name)] = v;
    }

private:
    QHash<QString, qint64> fValues;
};

// Publishes `names` on T as properties of type V, stored in the bag.
template <class T, class V> void PublishBag(const char *className, std::initializer_list<const char *> names)
{
    TPublish<T> publish(className);
    // The lambdas keep the bare char pointer, which outlives them because the callers pass string
    // literals. Values pass through the qint64 store by plain conversion, so V must convert to and
    // from an integer that way.
    for (const char *name : names)
        publish.template Property<V>(
            name, [name](T &o) { return V(o.Get(name)); }, [name](T &o, V v) { o.Put(name, qint64(v)); });
}

// Stand-ins of the kinds later units build, with the properties the styles write.
class TTestEdit : public TBag<TCustomControl> {
public:
    using TBag::TBag;
};
class TTestCombo : public TTestEdit {
public:
    using TTestEdit::TTestEdit;
};
class TTestStyled : public TBag<TCustomControl> {
public:
    using TBag::TBag;
};
class TTestGrid : public TTestStyled {
public:
    using TTestStyled::TTestStyled;
};
class TTestTree : public TTestStyled {
public:
    using TTestStyled::TTestStyled;
};
class TTestTitleBar : public TTestStyled {
public:
    using TTestStyled::TTestStyled;
};
class TTestSwitch : public TTestStyled {
public:
    using TTestStyled::TTestStyled;
};
void PublishTestKinds()
{
    // The static initialiser runs on the first call only, so later guards do not publish the same
    // properties again.
    static bool done = [] {
        PublishBag<TTestEdit, TColor>("TTestEdit", {"TextColor", "BorderColor"});
        PublishBag<TTestEdit, int>("TTestEdit", {"BorderWidth", "RoundRadius", "SymbolWidth"});
        // Published apart from the others because a corner set needs fromInt and toInt, where
        // PublishBag uses a plain conversion.
        TPublish<TTestEdit>("TTestEdit")
            .Property<TGPRoundCorners>(
                "RoundCorners", [](TTestEdit &o) { return TGPRoundCorners::fromInt(int(o.Get("RoundCorners"))); },
                [](TTestEdit &o, TGPRoundCorners v) { o.Put("RoundCorners", v.toInt()); });
        PublishBag<TTestStyled, TColor>("TTestStyled", {"TextColor", "BorderColor"});
        return true;
    }();
    (void)done;
}

// Registers the test kinds where no unit registered the real class, and puts the
// registry back afterwards.
class KindsGuard {
public:
    KindsGuard()
    {
        PublishTestKinds();
        Take<TTestCombo>(skComboBox);
        Take<TTestEdit>(skEdit);
        Take<TTestGrid>(skGrid);
        Take<TTestTree>(skTreeView);
        Take<TTestTitleBar>(skPopupTitleBar);
        Take<TTestSwitch>(skToggleSwitch);
    }
    ~KindsGuard()
    {
        // Puts back the tests that Take saved. No kind is taken twice, so the order of restoring
        // does not matter.
        for (auto [kind, test] : fSaved)
            RegisterStyledKind(kind, test);
    }

private:
    // Registering returns the test that was in place before, and the pair remembers which kind it
    // belongs to.
    template <class T> void Take(TZELStyledKind kind) { fSaved.append({kind, RegisterStyledKind<T>(kind)}); }
    QList<std::pair<TZELStyledKind, TZELKindTest>> fSaved;
};

// A manager that counts its changes.
class TCountingManager : public TZELStyleManager {
public:
    using TZELStyleManager::TZELStyleManager;
    // Does not call the base version, so a counting manager records the notification and does
    // nothing else with it.
    void Changed() override { ++changes; }
    int changes = 0;
};

// Gives each test registered classes and a freshly created default manager, so that "current",
// "default" and the list of managers start from a known state.
class StyleManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        InitialiserStyleManager();
    }
    void TearDown() override
    {
        // The managers are finalised first and the queue is emptied afterwards, so that messages
        // left by one test do not run during the next.
        FinaliserStyleManager();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(StyleManager, DefaultManagerAfterInitialisation)
{
    TZELStyleManager *def = DefaultStyleManager();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(CurrentStyleManager(), def);
    EXPECT_TRUE(def->Active());
    EXPECT_EQ(def->Name(), "ZELStyleManager0_default");
    EXPECT_EQ(def->Description(), "Style 1");
    EXPECT_EQ(StyleManagers(), QList<TZELStyleManager *>{def});
    // the table's creation values
    EXPECT_EQ(def->Font().Name(), "Segoe UI");
    EXPECT_EQ(def->Font().Size(), 9);
    // A font still at its creation value need not be stored. SettersNotifyOnlyOnChange shows the
    // opposite answer after SetFont.
    EXPECT_FALSE(def->IsFontStored());
    EXPECT_EQ(def->Color(), clWindow);
    EXPECT_EQ(def->SelectionColor(), TColor(13606400));
    EXPECT_EQ(def->SelectionTextColor(), clWhite);
    EXPECT_EQ(def->BorderColor(), clSilver);
    EXPECT_EQ(def->RoundRadius(), 4);
    EXPECT_EQ(def->RoundCorners(), AllRoundCorners());
    // Follows the screen the test runs on, so no fixed number can be expected here.
    EXPECT_EQ(def->BaseDPI(), Screen().PixelsPerInch());
    EXPECT_EQ(def->IconFontName(), "Segoe MDL2 Assets");
}

// One manager is current at a time. Switching one on switches the previous one off, and switching
// the current one off hands the role back to the default, which becomes active again.
TEST_F(StyleManager, ActivationMovesTheCurrentManager)
{
    TZELStyleManager *def = DefaultStyleManager();
    auto *second = new TZELStyleManager();
    EXPECT_EQ(second->Description(), "Style 2");
    EXPECT_FALSE(second->Active());
    EXPECT_EQ(CurrentStyleManager(), def);

    second->SetActive(true);
    EXPECT_EQ(CurrentStyleManager(), second);
    EXPECT_FALSE(def->Active());

    second->SetActive(false);
    EXPECT_EQ(CurrentStyleManager(), def);
    EXPECT_TRUE(def->Active());
    EXPECT_FALSE(second->Active());

    // the default cannot be switched off
    def->SetActive(false);
    EXPECT_TRUE(def->Active());
    EXPECT_EQ(CurrentStyleManager(), def);
    // Deleting takes the manager out of the global list, which leaves the default alone in it.
    delete second;
    EXPECT_EQ(StyleManagers().size(), 1);
}

// Destruction has to give up the current role too, otherwise CurrentStyleManager would return a
// dangling pointer. Both ways of dying are tried: a direct delete, and deletion by the owner.
TEST_F(StyleManager, DestroyingTheCurrentManagerFallsBackToTheDefault)
{
    auto *second = new TZELStyleManager();
    second->SetActive(true);
    ASSERT_EQ(CurrentStyleManager(), second);
    delete second;
    EXPECT_EQ(CurrentStyleManager(), DefaultStyleManager());
    EXPECT_TRUE(DefaultStyleManager()->Active());

    // owned by a form that goes: same fall-back
    auto *form = new TForm();
    auto *owned = new TZELStyleManager(form);
    owned->SetActive(true);
    // The form frees the components it owns, so the manager goes here without a delete of its own.
    delete form;
    EXPECT_EQ(CurrentStyleManager(), DefaultStyleManager());
}

TEST_F(StyleManager, SettersNotifyOnlyOnChange)
{
    TCountingManager manager;
    manager.SetColor(manager.Color());
    manager.SetSelectionColor(manager.SelectionColor());
    manager.SetRoundCorners(manager.RoundCorners());
    EXPECT_EQ(manager.changes, 0);
    // The nested style compares before it notifies, just as the manager's own setters do.
    manager.Edit()->SetBorderFocusedColor(manager.Edit()->BorderFocusedColor());
    EXPECT_EQ(manager.changes, 0);
    // A change inside a nested style travels up to the manager: its Change reaches Changed, and
    // the count goes from 0 to 1.
    manager.Edit()->SetBorderFocusedColor(clRed);
    EXPECT_EQ(manager.changes, 1);
    // Brings the count to 2. The description set next must leave it there.
    manager.SetTextColor(clRed);
    manager.SetDescription(QStringLiteral("Sombre")); // no notification
    EXPECT_EQ(manager.changes, 2);
    TFont font(QStringLiteral("Calibri"), 11);
    // Name and size both differ from the creation font, yet the font is set as one value and
    // counts once, from 2 to 3.
    manager.SetFont(font);
    EXPECT_EQ(manager.changes, 3);
    EXPECT_EQ(manager.Font().Name(), "Calibri");
    EXPECT_TRUE(manager.IsFontStored());
}

// The setter receives a pointer to a local object. Keeping that pointer would leave the manager
// with a dead style once the local goes, so the values must be copied into the object the manager
// already has.
TEST_F(StyleManager, StyleSetterCopiesIntoTheManagersOwnObject)
{
    TCountingManager manager;
    TZELDefaultCheckBoxStyle given;
    given.SetColor(clRed);
    given.SetTextColor(clBlue);
    // Remembered so that the test can show that assigning the check box style leaves a
    // neighbouring style alone.
    const TColor editColour = manager.Edit()->Color();
    manager.SetCheckBox(&given);
    EXPECT_NE(manager.CheckBox(), &given);
    EXPECT_EQ(manager.CheckBox()->Color(), clRed);
    EXPECT_EQ(manager.CheckBox()->TextColor(), clBlue);
    EXPECT_EQ(manager.Edit()->Color(), editColour);
    // Two colours differ, but the assignment as a whole notifies once.
    EXPECT_EQ(manager.changes, 1);
}

// The manager refers to an image list it does not own. When the list's owner deletes it, the
// manager must reset its pointer to null.
TEST_F(StyleManager, ImagesAreForgottenWhenTheyGo)
{
    TZELStyleManager manager;
    auto *owner = new rtl::TComponent();
    auto *images = new TSvgImageList(owner);
    manager.SetImages(images);
    EXPECT_EQ(manager.Images(), images);
    delete owner;
    EXPECT_EQ(manager.Images(), nullptr);
}

// Gives the styles colours that differ from one another, so that a control dressed with the wrong
// style fails its own comparison. The tree mixes nesting levels, kinds with a style, and controls
// that must stay untouched.
TEST_F(StyleManager, ApplyToGivesEachKindItsStyleChildrenFirst)
{
    KindsGuard kinds;
    gWriteOrder.clear();
    auto *manager = new TZELStyleManager();
    manager->Form()->SetColor(TColor(0x101010));
    manager->Form()->SetTextColor(TColor(0x202020));
    manager->Form()->SetFontName(QStringLiteral("Calibri"));
    manager->Form()->SetFontSize(11);
    manager->Edit()->SetColor(TColor(0x303030));
    manager->Edit()->SetTextColor(TColor(0x313131));
    manager->Edit()->SetBorderWidth(3);
    manager->Edit()->SetRoundRadius(7);
    manager->Edit()->SetSymbolWidth(14);
    // A single corner, which differs from the creation value of all corners, so the check cannot
    // pass on an unwritten default.
    manager->Edit()->SetRoundCorners(TGPRoundCorners(rcTopLeft));
    manager->ComboBox()->SetColor(TColor(0x404040));
    manager->ComboBox()->SetTextColor(TColor(0x414141));
    manager->Grid()->SetColor(TColor(0x505050));
    manager->List()->SetColor(TColor(0x606060));
    manager->PopupTitleBar()->SetColor(TColor(0x707070));
    manager->PopupTitleBar()->SetTitleColor(TColor(0x717171));
    manager->ToggleSwitch()->SetColor(TColor(0x808080));
    manager->CheckBox()->SetColor(TColor(0x909090));
    manager->Panel()->SetColor(TColor(0xA0A0A0));
    manager->Button()->Primary()->SetColorHot(TColor(0xB0B0B0));
    manager->Button()->Primary()->SetCaptionMargin(21);
    TFont font(QStringLiteral("Carlito"), 13);
    // The manager's font is Carlito 13 and the form style's is Calibri 11. The checks can then
    // tell which of the two a control received.
    manager->SetFont(font);
    manager->SetActive(true);

    TForm form;
    form.SetName(QStringLiteral("Fiche"));
    auto *fond = new TFond(&form);
    fond->SetName(QStringLiteral("Fond"));
    fond->SetParent(&form);
    fond->SetColor(clYellow);
    // The form owns the controls while the parent argument decides the nesting that ApplyTo walks.
    // The name is set before the parent, so that any write from then on is recorded under it.
    auto place = [&](auto *c, const char *name, TWinControl *parent) {
        c->SetName(QString::fromLatin1(name));
        c->SetParent(parent);
        return c;
    };
    auto *grid = place(new TTestGrid(&form), "Grille", fond);
    // Its parent is the grid, two levels below the form, so the walk has to go down through a
    // control that is itself styled.
    auto *edit = place(new TTestEdit(&form), "Saisie", grid);
    auto *combo = place(new TTestCombo(&form), "Combo", fond);
    auto *tree = place(new TTestTree(&form), "Arbre", fond);
    auto *title = place(new TTestTitleBar(&form), "Titre", &form);
    auto *toggle = place(new TTestSwitch(&form), "Bascule", fond);
    auto *check = place(new TCheckBox(&form), "Coche", fond);
    auto *button = place(new TZELButton(&form), "Bouton", fond);
    auto *custom = place(new TZELButton(&form), "Perso", fond);
    auto *zone = place(new TZoneTexte(&form), "Zone", fond);
    button->Appearance().SetLook(blPrimary);
    button->Appearance().SetNotificationColor(clRed);
    // The custom look has no entry among the button style's appearances, so this button has to
    // keep the fuchsia it is given.
    custom->Appearance().SetLook(blCustom);
    custom->Appearance().SetColorHot(clFuchsia);
    zone->SetColor(clLime);
    // Drops whatever was recorded while the controls were being built. For this tree ApplyTo must
    // then give Saisie before its parent Grille, next Combo, Arbre and Bascule, and Titre last,
    // because it hangs directly on the form after Fond. The check box, the buttons and the text
    // zone keep no bag and so do not appear in the list.
    gWriteOrder.clear();

    manager->ApplyTo(&form);

    // the form
    EXPECT_EQ(form.Color(), TColor(0x101010));
    EXPECT_EQ(form.Font().Color(), TColor(0x202020));
    EXPECT_EQ(form.Font().Name(), "Calibri");
    EXPECT_EQ(form.Font().Size(), 11);
    // the edit, nested in the grid
    EXPECT_EQ(edit->Color(), TColor(0x303030));
    EXPECT_EQ(edit->Get("TextColor"), 0x313131);
    EXPECT_EQ(edit->Get("BorderWidth"), 3);
    EXPECT_EQ(edit->Get("RoundRadius"), 7);
    EXPECT_EQ(edit->Get("SymbolWidth"), 14);
    EXPECT_EQ(edit->Get("RoundCorners"), rcTopLeft);
    EXPECT_EQ(edit->Font().Name(), "Carlito");
    EXPECT_EQ(edit->Font().Size(), 13);
    // the combo box takes the combo style, not the edit's
    EXPECT_EQ(combo->Color(), TColor(0x404040));
    EXPECT_EQ(combo->Get("TextColor"), 0x414141);
    EXPECT_EQ(combo->Get("BorderWidth"), 1);
    EXPECT_EQ(combo->Font().Name(), "Carlito");
    EXPECT_EQ(grid->Color(), TColor(0x505050));
    EXPECT_EQ(tree->Color(), TColor(0x606060));
    // a title bar gets only the three base colours
    EXPECT_EQ(title->Color(), TColor(0x707070));
    // The title colour 0x717171 must not end up here: the text colour comes from the style's
    // TextColor.
    EXPECT_EQ(title->Get("TextColor"), manager->PopupTitleBar()->TextColor());
    EXPECT_EQ(toggle->Color(), TColor(0x808080));
    EXPECT_EQ(check->Color(), TColor(0x909090));
    // the button: its look's appearance (the notification colour stays its own)
    EXPECT_EQ(button->Appearance().ColorHot(), TColor(0xB0B0B0));
    EXPECT_EQ(button->Appearance().CaptionMargin(), 21);
    // Not changed on the manager, so the primary look's creation colour arrives together with the
    // two changed values.
    EXPECT_EQ(button->Appearance().Color(), ColorBrandPrimary500);
    EXPECT_EQ(button->Appearance().NotificationColor(), clRed);
    EXPECT_EQ(custom->Appearance().ColorHot(), clFuchsia);
    // the panel and the text zone are of no kind
    EXPECT_EQ(fond->Color(), clYellow);
    EXPECT_EQ(zone->Color(), clLime);
    // depth first, children before their parent, the form last
    EXPECT_EQ(gWriteOrder, (QStringList{"Saisie", "Grille", "Combo", "Arbre", "Bascule", "Titre"}));
    // The manager has no owner and must be freed by hand. It was current, so the default takes
    // over again.
    delete manager;
}

// The form style's points are the form's: on a 144-DPI screen a form still at 96 gets the
// 96-DPI height, which its scaling then brings to 144 once.
TEST_F(StyleManager, TheFormStylesFontSizeIsTakenAtTheFormsDpi)
{
    // Nine points make 9 * 96 / 72 = 12 pixels at 96 DPI and 18 at 144, and font heights are
    // negative. Scaled to 192 DPI, both rows must meet at -24. Using the screen's 144 for the
    // 96-DPI form would give -18 at once and -36 after scaling.
    struct Row {
        int formDpi, expected, expectedAt192;
    } rows[] = {{96, -12, -24}, {144, -18, -24}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "form at " << row.formDpi);
        // Declared before the manager and the form so that both are created on the 144-DPI screen.
        // The form is then brought to the row's DPI.
        zeltest::ScreenAtDpi screen(144);
        TZELStyleManager manager;
        manager.Form()->SetFontSize(9);
        TForm form;
        form.ScaleForPPI(row.formDpi);
        manager.Form()->AssignTo(&form);
        EXPECT_EQ(form.Font().Height(), row.expected);
        // The size in points is the same in both rows: the height and the form's DPI have to agree
        // for it to read 9.
        EXPECT_EQ(form.Font().Size(), 9);
        form.ScaleForPPI(192);
        EXPECT_EQ(form.Font().Height(), row.expectedAt192);
    }
}

TEST_F(StyleManager, ComboKindIsTestedBeforeTheEditKind)
{
    KindsGuard kinds;
    TForm form;
    TTestCombo combo(&form);
    TTestEdit edit(&form);
    TCheckBox check(&form);
    TZoneTexte zone(&form);
    TZELButton button(&form);
    EXPECT_EQ(StyledKindOf(&button), skButton);
    EXPECT_EQ(StyledKindOf(&combo), skComboBox);
    EXPECT_EQ(StyledKindOf(&edit), skEdit);
    EXPECT_EQ(StyledKindOf(&check), skCheckBox);
    EXPECT_EQ(StyledKindOf(&form), skForm);
    // -1 means that no kind claims the control. ApplyTo leaves such controls alone, as the text
    // zone in the earlier test shows.
    EXPECT_EQ(StyledKindOf(&zone), -1);
}

namespace {

// Runs the posted messages, then tells how often the style form restyled.
int Applied(int &count)
{
    // Handling a message may post another, so a second pass picks up what the first one left in
    // the queue.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Returns the count and resets it, so each expectation covers what happened since the previous
    // call.
    return std::exchange(count, 0);
}

} // namespace

namespace {

// The form's own procedure counts the style messages it gets.
void CountApplyMessages(TForm &form, int &count)
{
    // The previous procedure is copied into the new one, which passes every message on to it. The
    // counter is held by reference and must stay alive as long as messages arrive. Tests call this
    // before they create a style form, so that the style form hooks in front of it.
    const TWndMethod own = form.WindowProc;
    form.WindowProc = [&count, own](TMessage &m) {
        if (m.Msg == WM_ZEL_APPLYSTYLE)
            ++count;
        own(m);
    };
}

} // namespace

// Follows the moments at which a style form asks for a restyle. The count comes from OnChange,
// which runs when the message is handled, so the queue must be emptied before it is read.
TEST_F(StyleManager, StyleFormPostsOnLoadedInsertionAndActivation)
{
    int applied = 0;
    TMethodTable methods;
    // Ties the handler name used in the form text to a lambda, so the event is already connected
    // when loading ends and the message is posted.
    methods.Add<TZELStyleChangeEvent>(QStringLiteral("StyleChange"), [&](rtl::TComponent *, bool &) { ++applied; });

    // loaded from a form file
    TForm loaded;
    ReadFormText(&loaded, QStringLiteral("object Fiche: TForm\n"
                                         "  object StyleForm: TZELStyleForm\n"
                                         "    OnChange = StyleChange\n"
                                         "  end\n"
                                         "end\n"),
                 methods);
    auto *fromFile = FormComponent<TZELStyleForm>(&loaded, QStringLiteral("StyleForm"));
    EXPECT_EQ(Applied(applied), 1);
    EXPECT_TRUE(StyleForms().contains(fromFile));
    // The form has a name here, so that is what is reported. The next form has none, and its
    // caption takes the place.
    EXPECT_EQ(fromFile->FormName(), "Fiche");

    // created by code: nothing posted until it is switched on again or joins its form again
    TForm form;
    form.SetCaption(QStringLiteral("Sans nom"));
    auto *style = new TZELStyleForm(&form);
    // Connected after construction. The count still stays 0, because creation in code posts
    // nothing that could arrive later.
    style->OnChange = [&](rtl::TComponent *, bool &) { ++applied; };
    EXPECT_EQ(Applied(applied), 0);
    EXPECT_EQ(style->FormName(), "Sans nom");
    // Switching off posts nothing. The switch back on is what asks for a restyle.
    style->SetActive(false);
    EXPECT_EQ(Applied(applied), 0);
    style->SetActive(true);
    EXPECT_EQ(Applied(applied), 1);
    // Removing takes the style form off its form and out of the global list without destroying it,
    // so the same object can be inserted again below.
    form.RemoveComponent(style);
    EXPECT_FALSE(StyleForms().contains(style));
    form.InsertComponent(style);
    EXPECT_TRUE(StyleForms().contains(style));
    EXPECT_EQ(Applied(applied), 1);
    // an inactive style form still applies the message it gets
    style->SetActive(false);
    // Perform handles the message before it returns, so the count is already 1 when Applied
    // empties the queue.
    form.Perform(WM_ZEL_APPLYSTYLE);
    EXPECT_EQ(Applied(applied), 1);
}

// The handler receives the cancel flag by reference. Leaving it true stops the restyle, so the
// form stays white on the first message and takes the manager's colour on the second.
TEST_F(StyleManager, StyleFormAppliesTheCurrentManagerUnlessCancelled)
{
    TZELStyleManager manager;
    manager.Form()->SetColor(TColor(0x123456));
    manager.SetActive(true);
    TForm form;
    form.SetColor(clWhite);
    auto *style = new TZELStyleForm(&form);
    bool cancel = true;
    style->OnChange = [&](rtl::TComponent *sender, bool &c) {
        EXPECT_EQ(sender, style);
        c = cancel;
    };
    form.Perform(WM_ZEL_APPLYSTYLE);
    EXPECT_EQ(form.Color(), clWhite);
    cancel = false;
    // Sent through the queue this time, so nothing changes until processEvents runs. The cancelled
    // attempt used the direct route.
    rtl::PostMessage(form.Handle(), WM_ZEL_APPLYSTYLE);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Color(), TColor(0x123456));
    EXPECT_EQ(style->Description(), manager.Description());
}

TEST_F(StyleManager, OneStyleFormPerFormAndTheWindowProcedureGivenBack)
{
    TForm form;
    int reached = 0;
    // Installed first, so it stands for the form's own procedure. It must be reached once per
    // message, whether or not a style form is in front of it.
    CountApplyMessages(form, reached);
    int firstApplied = 0, secondApplied = 0;
    auto *first = new TZELStyleForm(&form);
    first->OnChange = [&](rtl::TComponent *, bool &) { ++firstApplied; };
    form.Perform(WM_ZEL_APPLYSTYLE);
    EXPECT_EQ(firstApplied, 1);
    EXPECT_EQ(reached, 1); // the hook first, then the form's own procedure

    // A second style form on the same form replaces the first and destroys it, so the pointer
    // first must not be used after this line.
    auto *second = new TZELStyleForm(&form);
    second->OnChange = [&](rtl::TComponent *, bool &) { ++secondApplied; };
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), second);
    EXPECT_EQ(StyleForms().size(), 1);
    form.Perform(WM_ZEL_APPLYSTYLE);
    EXPECT_EQ(secondApplied, 1);
    // One more and not two: the first hook was taken out before the second went in, so the form's
    // procedure does not run twice for a message.
    EXPECT_EQ(reached, 2);

    // Deletion puts the form's earlier procedure back. The next message still raises reached to 3,
    // while the style form's counter stays at 1.
    delete second;
    EXPECT_TRUE(StyleForms().isEmpty());
    form.Perform(WM_ZEL_APPLYSTYLE);
    EXPECT_EQ(secondApplied, 1);
    EXPECT_EQ(reached, 3);

    // owned by a data module: no form to restyle
    TDataModule module;
    // The owner is not a form, so there is no window to hook and no name to show. FormName answers
    // with a fixed text instead.
    auto *loose = new TZELStyleForm(&module);
    EXPECT_EQ(loose->FormName(), "(nil)");
    loose->ApplyStyle(); // nothing to restyle, nothing asked
}

TEST_F(StyleManager, AStyleFormGoesWithItsForm)
{
    auto *form = new TForm();
    auto *style = new TZELStyleForm(form);
    ASSERT_TRUE(StyleForms().contains(style));
    // The message is left in the queue on purpose, so that the form and its style form are gone
    // before it could be delivered.
    rtl::PostMessage(form->Handle(), WM_ZEL_APPLYSTYLE);
    delete form; // the posted message is dropped with the window
    QCoreApplication::processEvents();
    EXPECT_TRUE(StyleForms().isEmpty());
}

TEST_F(StyleManager, ReadFromAFormFile)
{
    // The reader needs the brand colour names to be registered before it can resolve
    // ColorBrandSecondary500 in the text. The registration is global, hence the matching call at
    // the end of the test.
    RegisterColorBrand();
    rtl::TComponent root;
    // Dotted names go down into nested objects, up to two levels for Button.Primary.ColorHot. The
    // root passed in is a plain component although the text calls it a data module.
    ReadFormText(&root, QStringLiteral("object Module: TDataModule\n"
                                       "  object Sombre: TZELStyleManager\n"
                                       "    Active = True\n"
                                       "    Description = 'Sombre'\n"
                                       "    Color = clBlack\n"
                                       "    SelectionColor = ColorBrandSecondary500\n"
                                       "    Font.Name = 'Calibri'\n"
                                       "    Font.Size = 11\n"
                                       "    Edit.BorderWidth = 2\n"
                                       "    Button.Primary.ColorHot = ColorBrandPrimary900\n"
                                       "    Form.FontName = 'Calibri'\n"
                                       "  end\n"
                                       "end\n"));
    auto *manager = FormComponent<TZELStyleManager>(&root, QStringLiteral("Sombre"));
    // Active = True in the text has the same effect as SetActive: the manager read becomes current
    // and the default is switched off.
    EXPECT_EQ(CurrentStyleManager(), manager);
    EXPECT_FALSE(DefaultStyleManager()->Active());
    EXPECT_EQ(manager->Description(), "Sombre");
    EXPECT_EQ(manager->Color(), clBlack);
    EXPECT_EQ(manager->SelectionColor(), ColorBrandSecondary500);
    EXPECT_EQ(manager->Font().Name(), "Calibri");
    EXPECT_EQ(manager->Edit()->BorderWidth(), 2);
    EXPECT_EQ(manager->Button()->Primary()->ColorHot(), ColorBrandPrimary900);
    EXPECT_EQ(manager->Form()->FontName(), "Calibri");
    UnregisterColorBrand();
}

// The handler deletes the very object whose hook is running. After OnChange returns, the hook must
// not touch the style form again, yet it still has to hand the message to the form's own
// procedure.
TEST_F(StyleManager, AStyleFormMayGoWhileItHandlesAMessage)
{
    TForm form;
    int reached = 0;
    CountApplyMessages(form, reached);
    auto *style = new TZELStyleForm(&form);
    style->OnChange = [&](rtl::TComponent *, bool &cancel) {
        cancel = true;
        // Must stay the last statement: the handler is stored in the object being deleted, so its
        // captures may be gone afterwards.
        delete style;
    };
    rtl::PostMessage(form.Handle(), WM_ZEL_APPLYSTYLE);
    QCoreApplication::processEvents();
    EXPECT_EQ(reached, 1); // the form's own procedure still got it
    EXPECT_TRUE(StyleForms().isEmpty());
    EXPECT_EQ(form.ComponentCount(), 0);
}
