// The tree view in form files: its published properties read by name, references to an
// image collection and an action bar, the other platform's properties taken without
// effect, and which properties a form file holds (those that differ from their default).
#include "richcontrols/Didar.ZELTreeView.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StandardClasses.h"
#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Each test gets a fresh form and a registered set of classes. The tests reach the tree view
// either through form text or by constructing it with this form as owner, so the form has to exist
// before a test body starts.
class TreeViewFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Form text names its classes as plain strings such as TZELTreeView, so registration has
        // to come before the first ReadFormText call.
        RegisterStandardClasses();
        RegisterZELTreeViewClasses();
        root = new TForm(&rtl::Application());
    }
    void TearDown() override
    {
        // Deleting the form also frees the components it owns, such as the ones a form text
        // created. Pointers taken from it in a test are dead after this line.
        delete root;
        // Events still queued when the form goes are run here, so they do not spill over into the
        // next test.
        QCoreApplication::processEvents();
    }
    TForm *root = nullptr;
};

} // namespace

// One form text goes through the whole path: the reader creates the objects, sets properties by
// name, resolves references to sibling components and binds the event. The test then reads the
// results through the C++ getters, and finally asks which of those properties would be stored.
TEST_F(TreeViewFormTest, APublishedTreeIsReadWithItsReferencesAndSubObjects)
{
    TMethodTable methods;
    int clicked = 0;
    // The table links the name in the form text to a callable, and the counter is captured by
    // reference so the call can be checked below. ArbreDragDrop, which the text gives to
    // OnDragDrop, has no entry here, so the read must also get through with a handler name it
    // cannot find.
    methods.Add<TNodeClickEvent>(QStringLiteral("ArbreClick"), [&](TControl *, TNodeItem *) { ++clicked; });
    // Icones and Barre stand before Arbre, so both exist by the time the tree's Images and
    // ActionBar lines name them. The values are chosen to differ from the defaults, except for
    // BorderColor, which is checked separately at the end.
    ReadFormText(root, QStringLiteral("object F: TForm\n"
                                      "  object Icones: TSVGIconImageList\n"
                                      "  end\n"
                                      "  object Barre: TZELActionBar\n"
                                      "  end\n"
                                      "  object Arbre: TZELTreeView\n"
                                      "    Left = 8\n"
                                      "    Top = 8\n"
                                      "    Width = 240\n"
                                      "    Height = 180\n"
                                      "    BevelEdges = []\n"
                                      "    Ctl3D = False\n"
                                      "    ParentCtl3D = False\n"
                                      "    DragMode = dmAutomatic\n"
                                      "    OnDragDrop = ArbreDragDrop\n"
                                      "    BorderColor = 12632256\n"
                                      "    Caption = 'Plan comptable'\n"
                                      "    CaptionHeight = 26\n"
                                      "    CaptionStyle = csExpanded\n"
                                      "    CaptionIcon = 'livre'\n"
                                      "    CaptionFont.Name = 'DejaVu Sans'\n"
                                      "    Checkboxes = True\n"
                                      "    FolderMode = fmEnclose\n"
                                      "    FolderGlyphStyle = fgChevron\n"
                                      "    EncloseRadius = 6\n"
                                      "    GridLines = glHorizontal\n"
                                      "    Images = Icones\n"
                                      "    ActionBar = Barre\n"
                                      "    AutoBounds = [abHeight]\n"
                                      "    MultiSelect = msRow\n"
                                      "    EmptyMsg = 'Aucun compte'\n"
                                      "    FooterHeight = 22\n"
                                      "    FooterText = 'Total'\n"
                                      "    Defaults.BoldOnCurrent = True\n"
                                      "    ClipboardOptions.Copy = True\n"
                                      "    TabAction = taIndentation\n"
                                      "    OnClick = ArbreClick\n"
                                      "  end\n"
                                      "end\n"),
                 methods);
    auto *tree = FormComponent<TZELTreeView>(root, QStringLiteral("Arbre"));
    EXPECT_EQ(tree->CaptionHeight(), 26);
    EXPECT_EQ(tree->CaptionStyle(), csExpanded);
    EXPECT_EQ(tree->CaptionIcon(), QStringLiteral("livre"));
    EXPECT_EQ(tree->CaptionFont().Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(tree->Checkboxes());
    EXPECT_EQ(tree->FolderMode(), fmEnclose);
    EXPECT_EQ(tree->FolderGlyphStyle(), fgChevron);
    EXPECT_EQ(tree->EncloseRadius(), 6);
    EXPECT_EQ(tree->GridLines(), glHorizontal);
    // The reference must be the very object the form holds under that name, hence a comparison of
    // pointers.
    EXPECT_EQ(tree->Images(), root->FindComponent(QStringLiteral("Icones")));
    auto *bar = FormComponent<TZELActionBar>(root, QStringLiteral("Barre"));
    EXPECT_EQ(tree->ActionBar(), bar);
    // The link works both ways: the text sets ActionBar on the tree alone, yet the bar knows the
    // tree as its attached control.
    EXPECT_EQ(bar->AttachedCtrl(), tree);
    EXPECT_EQ(tree->AutoBounds(), TAutoBounds{abHeight});
    EXPECT_EQ(tree->MultiSelect(), msRow);
    EXPECT_EQ(tree->EmptyMsg(), QStringLiteral("Aucun compte"));
    EXPECT_EQ(tree->FooterHeight(), 22);
    // Dotted names such as Defaults.BoldOnCurrent set a member of a sub-object that the tree
    // already has; the text creates no object for them.
    EXPECT_TRUE(tree->Defaults().BoldOnCurrent());
    EXPECT_TRUE(tree->ClipboardOptions().Copy());
    EXPECT_EQ(tree->TabAction(), taIndentation);
    EXPECT_EQ(tree->ScrollBars(), ssVertical) << "the tree view's own constructor value";
    // The assertion stops the test if the handler was not bound, so the call on the next line has
    // a target. The node may be null here because the handler ignores its arguments.
    ASSERT_TRUE(tree->OnClick);
    tree->OnClick(tree, nullptr);
    EXPECT_EQ(clicked, 1);

    // What the file wrote differs from the defaults and would be written again.
    for (const char *name : {"CaptionHeight", "CaptionStyle", "CaptionFont", "Checkboxes", "FolderMode", "Images",
                             "ActionBar", "AutoBounds", "EmptyMsg", "FooterHeight", "TabAction", "gridlines"})
        EXPECT_TRUE(tree->IsPropertyStored(QString::fromLatin1(name))) << name;
    // The stored test compares with the declared default and not with the value the constructor
    // gives: writing 12632256 did change the colour from 14078927, but the result equals the
    // declaration, so it is left out. The loop above also asks for gridlines in lower case, so the
    // name lookup must ignore case.
    EXPECT_FALSE(tree->IsPropertyStored(u"BorderColor")) << "12632256 is the declared default";
}

// The first half asks an untouched tree view, the second changes one property at a time and
// expects it to become stored. The same object serves throughout, so later steps build on earlier
// ones.
TEST_F(TreeViewFormTest, ANewTreeViewHoldsOnlyWhatDiffersFromItsDefaults)
{
    // The tree lives on the stack although the form is its owner. It leaves scope at the end of
    // the test, before TearDown deletes the form, and that order keeps it from being destroyed
    // twice.
    TZELTreeView tree(root);
    // Left out of a form file while they keep their defaults.
    for (const char *name : {"CaptionFont", "HeaderFont", "FooterFont", "HeaderColor", "HeaderGridColor", "HeaderHeight",
                             "CheckboxWidth", "FolderWidth", "RowEvenColor", "RowOddColor", "Columns", "CustomSettings",
                             "AutoBounds", "AutoBoundsMargin", "AutoSize", "EncloseMargin", "EncloseRadius",
                             "FolderMode", "ForceRepaint", "HotTrack", "KeepFocusEffect", "AutoEdit", "GridLines",
                             "CheckedColor", "GutterColor", "GutterWidth", "FooterHeight", "FooterColor", "TabAction",
                             "EmptyMsg", "Images", "ActionBar"})
        EXPECT_FALSE(tree.IsPropertyStored(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(tree.IsPropertyStored(u"BorderColor")) << "created at 14078927, declared 12632256";
    EXPECT_TRUE(tree.IsPropertyStored(u"OnClick")) << "no default: held";

    // Each entry pairs a property name with the call that moves it off its default. CaptionFont
    // and Columns are changed through the sub-object itself, so their stored state has to follow
    // from its contents and not from a setter on the tree.
    struct Change {
        const char *name;
        std::function<void()> apply;
    } changes[] = {
        {"CaptionFont", [&] { tree.CaptionFont().SetSize(11); }},
        {"HeaderHeight", [&] { tree.SetHeaderHeight(28); }},
        {"CheckboxWidth", [&] { tree.SetCheckboxWidth(22); }},
        {"RowOddColor", [&] { tree.SetRowOddColor(TColor(0xEEEEEE)); }},
        {"Columns", [&] { tree.ColumnsRef().Add(); }},
        {"AutoBoundsMargin", [&] { tree.SetAutoBoundsMargin(-1); }},
        {"HotTrack", [&] { tree.SetHotTrack(false); }},
        {"FooterColor", [&] { tree.SetFooterColor(clWhite); }},
    };
    // Changes are not undone between rounds, so the header height of 28 set here is still in force
    // when grid mode is switched on below.
    for (const Change &c : changes) {
        c.apply();
        EXPECT_TRUE(tree.IsPropertyStored(QString::fromLatin1(c.name))) << c.name;
    }
    // Either of the library's two stripe values means "no stripe of its own".
    tree.SetRowEvenColor(clDefault);
    EXPECT_FALSE(tree.IsPropertyStored(u"RowEvenColor"));
    // A grid keeps a 28-pixel header without writing it.
    tree.SetGridMode(true);
    // The same 28 was reported as stored in the loop above. Grid mode alone turns it into the
    // default, so the answer depends on the mode as well as on the value.
    EXPECT_FALSE(tree.IsPropertyStored(u"HeaderHeight"));
}
