/*
 * Checks the form and window helpers through effects visible from outside: the screen cursor, the
 * active form, window bounds and the order of focus messages. The fixture resets the helpers
 * before and after a test, because busy levels, disabled-window levels and the screen outlive it.
 * Small controls append what they receive to one shared log, so a test drives a helper and then
 * compares the log with an exact list. Two small forms serve the creation test, one recording the
 * cursor during construction and one throwing.
 */
#include "foundation/GlobalFenetres.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/FixedDpi.h"
#include "tests/support/qstring_printer.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace vcl;
using zeltest::FixedDpi;

namespace {

// Shared by both control classes, in order of arrival. A test clears it just before the step it
// measures, since showing a form also moves the focus.
QStringList gLog;

// Logs the focus notifications it gets, and ends a pending edit when asked.
class Champ : public TCustomControl, public IEditionEnCours {
public:
    explicit Champ(rtl::TComponent *owner, const QString &name) : TCustomControl(owner) { SetName(name); }
    bool enEdition = false;
    QString texte;
    bool EditionEnCours() const override { return enEdition; }
    // Dropping the flag makes a later EditionEnCours answer false, so the same edit is not ended
    // twice.
    void TerminerEdition() override
    {
        enEdition = false;
        gLog << Name() + ":fin";
    }
    void Dispatch(TMessage &m) override
    {
        // Logged before the inherited Dispatch, so an entry keeps its place even if handling the
        // message sends others.
        if (m.Msg == CM_ENTER)
            gLog << Name() + ":enter";
        if (m.Msg == CM_EXIT)
            gLog << Name() + ":exit";
        TCustomControl::Dispatch(m);
    }
};

class Panneau : public TCustomControl {
public:
    explicit Panneau(rtl::TComponent *owner, const QString &name) : TCustomControl(owner) { SetName(name); }
    void Dispatch(TMessage &m) override
    {
        // Enter messages are not logged here, so an expected list cannot tell whether the panel
        // received one.
        if (m.Msg == CM_EXIT)
            gLog << Name() + ":exit";
        TCustomControl::Dispatch(m);
    }
};

TCursor gCursorInConstructor = crDefault;

class FicheTest : public TForm {
public:
    // The cursor is copied during construction because the busy level is closed again before the
    // test can look.
    explicit FicheTest(rtl::TComponent *owner) : TForm(owner) { gCursorInConstructor = Screen().Cursor(); }
};

class FicheQuiEchoue : public TForm {
public:
    // The TForm base is already built when this throws, so C++ destroys it while unwinding and the
    // caller gets no object.
    explicit FicheQuiEchoue(rtl::TComponent *owner) : TForm(owner) { throw rtl::Exception("échec"); }
};

class GlobalFenetres : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReinitialiserGlobalFenetres();
        gLog.clear();
    }
    void TearDown() override
    {
        // Forms go before the helpers' state, so whatever their destruction touches is reset too.
        ResetForms();
        ReinitialiserGlobalFenetres();
    }
};

} // namespace

TEST_F(GlobalFenetres, BusyLevelsNestAndTheCursorFollowsTheOutermost)
{
    EXPECT_TRUE(SablierInactif());
    DebuterSablier(true);
    DebuterSablier(true);
    // One of the two levels is still open after this, which is why the hourglass must stay.
    TerminerSablier(true);
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    EXPECT_FALSE(SablierInactif());
    TerminerSablier(true);
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_TRUE(SablierInactif());

    // Without the cursor flag the level counts but the cursor stays.
    DebuterSablier(false);
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_FALSE(SablierInactif());
    TerminerSablier(false);
}

TEST_F(GlobalFenetres, CreatingAFormRunsUnderABusyLevelClosedEvenOnFailure)
{
    // Null at first, so the assertion after the call proves that CreerFiche filled it in.
    FicheTest *fiche = nullptr;
    CreerFiche(fiche, 42, false);
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(gCursorInConstructor, crHourGlass);
    EXPECT_EQ(fiche->HelpContext(), 42);
    EXPECT_EQ(fiche->Owner(), &rtl::Application());
    EXPECT_TRUE(SablierInactif());
    EXPECT_EQ(Screen().Cursor(), crDefault);

    FicheQuiEchoue *rate = nullptr;
    EXPECT_THROW(CreerFiche(rate, 1, false), rtl::Exception);
    // The constructor threw inside the busy level; a level left open here would keep the hourglass
    // and block later validations.
    EXPECT_TRUE(SablierInactif());
    EXPECT_EQ(Screen().Cursor(), crDefault);
}

TEST_F(GlobalFenetres, ValidatingSendsExitUpTheParentsThenEnterTwice)
{
    auto *form = new TForm(&rtl::Application());
    form->SetName("Fiche");
    auto *panel = new Panneau(form, "Panneau");
    panel->SetParent(form);
    auto *champ = new Champ(form, "Champ");
    champ->SetParent(panel);
    // Makes the field the place where Show puts the focus; the assertion on ActiveControl guards
    // this precondition.
    champ->SetTabStop(true);
    form->Show();
    ASSERT_EQ(Screen().ActiveControl(), champ);
    gLog.clear();

    champ->enEdition = true;
    // Passing true ends the edit before the first exit goes out and lets the exit climb to the
    // panel. Passing false, further down, stops at the control and gives one enter.
    ValiderControleActif(true);
    EXPECT_EQ(gLog, QStringList({"Champ:fin", "Champ:exit", "Panneau:exit", "Champ:enter", "Champ:enter"}));

    gLog.clear();
    ValiderControle(champ, false);
    EXPECT_EQ(gLog, QStringList({"Champ:exit", "Champ:enter"}));

    // Nothing while a busy level is open, and nothing for no control.
    gLog.clear();
    // Set again so that an unwanted validation would show both in the log and in the flag.
    champ->enEdition = true;
    DebuterSablier(false);
    ValiderControleActif(true);
    TerminerSablier(false);
    ValiderControle(nullptr, true);
    EXPECT_TRUE(gLog.isEmpty());
    EXPECT_TRUE(champ->enEdition);
}

TEST_F(GlobalFenetres, ParentAndActiveForms)
{
    auto *form = new TForm(&rtl::Application());
    auto *panel = new Panneau(form, "P");
    panel->SetParent(form);
    auto *champ = new Champ(form, "C");
    champ->SetParent(panel);
    EXPECT_EQ(RecupererFicheParente(champ), form);
    EXPECT_EQ(RecupererFicheParente(form), nullptr); // the control itself is not considered
    EXPECT_EQ(RecupererFicheParente(nullptr), nullptr);
    // The form exists but has not been shown, so it does not count as active yet.
    EXPECT_EQ(RecupererFicheActive(), nullptr);
    form->Show();
    EXPECT_EQ(RecupererFicheActive(), form);
}

TEST_F(GlobalFenetres, CentringFormsAndControls)
{
    auto *reference = new TForm(&rtl::Application());
    reference->SetBounds(100, 50, 401, 300);
    auto *fiche = new TForm(&rtl::Application());
    // Any value other than poDesigned would do: centring has to replace it, or the computed bounds
    // could be overridden.
    fiche->SetPosition(poScreenCenter);
    fiche->SetBounds(0, 0, 200, 101);
    CentrerFiche(fiche, reference);
    EXPECT_EQ(fiche->Position(), poDesigned);
    // Halves are cut to integers: (401 - 200) / 2 = 100 and (300 - 101) / 2 = 99, added to the
    // reference's corner, give left 200 and top 149.
    EXPECT_EQ(fiche->BoundsRect(), Bounds(100 + 100, 50 + 99, 200, 101));
    CentrerFiche(nullptr, reference); // nothing to do
    CentrerFiche(fiche, nullptr);
    EXPECT_EQ(fiche->Left(), 200);

    auto *parent = new Panneau(reference, "P");
    parent->SetParent(reference);
    parent->SetBounds(0, 0, 101, 51);
    auto *c = new Champ(reference, "C");
    c->SetParent(parent);
    struct Row {
        // Mode 0 centres both ways, 1 takes the parent's width, 2 its height. In a 101 by 51
        // parent, a 40 by 20 control goes to (101 - 40) / 2 = 30 and (51 - 20) / 2 = 15.
        int width, height, mode;
        TRect expected;
    } rows[] = {
        {40, 20, 0, Bounds(30, 15, 40, 20)},
        {40, 20, 1, Bounds(0, 15, 101, 20)},
        {40, 20, 2, Bounds(30, 0, 40, 51)},
        {150, 80, 0, Bounds(0, 0, 150, 80)}, // wider and taller than the parent: at 0
    };
    for (const Row &r : rows) {
        // No expected corner is at 7, 7, so a control left where it was fails.
        c->SetBounds(7, 7, r.width, r.height);
        CentrerControle(parent, c, r.mode);
        EXPECT_EQ(c->BoundsRect(), r.expected) << r.mode << " " << r.width;
    }
}

TEST_F(GlobalFenetres, ResolutionComesFromTheActiveFormsMonitorUnlessItIsNotScaled)
{
    struct Row {
        // Values scale by dpi / 96 with halves rounded away from zero: 10 * 120 / 96 = 12.5 gives
        // 13, and -10 gives -13.
        int dpi, value, expected;
    } rows[] = {{96, 10, 10}, {144, 10, 15}, {120, 10, 13}, {120, -10, -13}, {144, 0, 0}};
    for (const Row &r : rows) {
        FixedDpi provider(r.dpi);
        Screen().SetDpiProvider(&provider);
        EXPECT_EQ(RecupererResolution(), r.dpi);
        EXPECT_EQ(AdapterResolution(r.value), r.expected) << r.dpi << " " << r.value;
        // The provider dies at the end of this iteration, so the screen must drop its address
        // first.
        Screen().SetDpiProvider(nullptr);
    }

    FixedDpi dpi144(144);
    Screen().SetDpiProvider(&dpi144);
    auto *form = new TForm(&rtl::Application());
    form->SetScaled(false);
    form->Show();
    ASSERT_EQ(Screen().ActiveForm(), form);
    EXPECT_EQ(RecupererResolution(), 96);
    EXPECT_EQ(AdapterResolution(10), 10);
    form->SetScaled(true);
    EXPECT_EQ(RecupererResolution(), 144);
}

TEST_F(GlobalFenetres, DisabledWindowLevelsRestoreOnlyWhatTheyDisabled)
{
    auto *main = new TForm(&rtl::Application());
    auto *other = new TForm(&rtl::Application());
    auto *alreadyOff = new TForm(&rtl::Application());
    other->Show();
    alreadyOff->Show();
    alreadyOff->SetEnabled(false);
    // Shown last to be the active form, the one that DesactiverFenetres leaves enabled.
    main->Show();
    ASSERT_EQ(Screen().ActiveForm(), main);

    DesactiverFenetres(true);
    DesactiverFenetres(true);
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(other->Enabled());
    other->Show(); // something else takes the activation meanwhile
    ReactiverFenetres(true);
    EXPECT_FALSE(other->Enabled()); // one level is still open
    ReactiverFenetres(true);
    EXPECT_TRUE(other->Enabled());
    // It was disabled before the first level opened, so closing the last one must not enable it.
    EXPECT_FALSE(alreadyOff->Enabled());
    EXPECT_EQ(Screen().ActiveForm(), main);
    EXPECT_EQ(Screen().Cursor(), crDefault);
}
