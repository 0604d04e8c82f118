// The option objects of the node tree: keyboard actions, clipboard permissions, item
// defaults and number format; their defaults, rules, copies and form-file names.
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/FormReader.h"
#include "richcontrols/Didar.ZELControls.Options.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Counts what the options ask of their tree.
struct FakeTree : INodeOptionsOwner {
    // Both counters only go up and are not reset, so the tests compare running totals.
    int rowHeightApplied = 0;
    int invalidated = 0;
    void ApplyDefaultRowHeight() override { ++rowHeightApplied; }
    void InvalidateTree() override { ++invalidated; }
};

const TShiftState kNone, kCtrl(ssCtrl), kAlt(ssAlt), kShift(ssShift), kCtrlAlt(ssCtrl | ssAlt);

// A component holding the four objects as a tree publishes them.
class OptionsHolder : public rtl::TComponent {
public:
    using rtl::TComponent::TComponent;
    // The tree is declared before defaults, which receives its address, so it is also destroyed
    // after it. The settings object gets no owner here, and its changes are therefore not counted.
    FakeTree tree;
    TKeysAction keys;
    TClipboardOptions clipboard;
    TNodeDefaults defaults{&tree};
    TCustomSettings settings;
    // The accessors return references because the form reader sets properties inside the existing
    // objects instead of replacing them.
    TKeysAction &Keys() { return keys; }
    TClipboardOptions &Clipboard() { return clipboard; }
    TNodeDefaults &Defaults() { return defaults; }
    TCustomSettings &Settings() { return settings; }
};

// Registers the option classes and then the holder, once per process however many tests call it.
// The names given here are the prefixes that form text has to use.
void RegisterHolder()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterNodeOptionClasses();
    TPublish<OptionsHolder>("OptionsHolder")
        .Object("KeysAction", &OptionsHolder::Keys)
        .Object("ClipboardOptions", &OptionsHolder::Clipboard)
        .Object("Defaults", &OptionsHolder::Defaults)
        .Object("CustomSettings", &OptionsHolder::Settings);
}

} // namespace

TEST(KeysActionTest, DefaultsAndWhatEachKeyMayDo)
{
    // Only the Ctrl setting is given, since the Alt arrow takes the opposite value through the
    // setter. The second row shows that kaFalse wins over the automatic flag; that flag counts
    // only together with kaAuto.
    struct Case {
        TActiveKeyAction active;
        bool autoActived;
        TArrowKeyAction ctrlArrow;
        bool scrollCtrl, scrollAlt, swapCtrl, swapAlt, allowed; // allowed: insert, delete and edit
    } cases[] = {
        // Inactive: Ctrl scrolls whatever the arrow settings say, nothing swaps or edits.
        {kaAuto, false, kaSwapLine, true, false, false, false, false},
        {kaFalse, true, kaSwapLine, true, false, false, false, false},
        {kaFalse, false, kaScroll, true, false, false, false, false},
        // Active (kaTrue, or kaAuto in a grid with an editable column): the arrow settings.
        {kaTrue, false, kaSwapLine, false, true, true, false, true},
        {kaAuto, true, kaSwapLine, false, true, true, false, true},
        {kaTrue, false, kaScroll, true, false, false, true, true},
    };
    for (const Case &c : cases) {
        TKeysAction k;
        k.SetActive(c.active);
        k.SetAutoActived(c.autoActived);
        k.SetCtrlArrow(c.ctrlArrow);
        const auto what = [&] { return testing::Message() << int(c.active) << c.autoActived << int(c.ctrlArrow); };
        EXPECT_EQ(k.IsScrollAction(kCtrl), c.scrollCtrl) << what();
        EXPECT_EQ(k.IsScrollAction(kAlt), c.scrollAlt) << what();
        EXPECT_EQ(k.IsSwapAction(kCtrl), c.swapCtrl) << what();
        EXPECT_EQ(k.IsSwapAction(kAlt), c.swapAlt) << what();
        EXPECT_FALSE(k.IsScrollAction(kNone)) << what();
        EXPECT_FALSE(k.IsSwapAction(kNone)) << what();
        EXPECT_FALSE(k.IsSwapAction(kShift)) << what();
        // Ctrl and Alt hold opposite settings, so with both pressed one of them is the swap key.
        // While inactive neither swaps, and the answer equals IsActive.
        EXPECT_EQ(k.IsSwapAction(kCtrlAlt), k.IsActive()) << what() << ": one of the two swaps when active";
        EXPECT_EQ(k.AllowInsert(), c.allowed) << what();
        EXPECT_EQ(k.AllowDelete(), c.allowed) << what();
        EXPECT_EQ(k.AllowEdit(), c.allowed) << what();
        // Selecting needs Shift, whatever else is pressed, and works in the inactive cases too.
        EXPECT_TRUE(k.IsSelectAction(kShift | kCtrl));
        EXPECT_FALSE(k.IsSelectAction(kCtrl));
    }

    TKeysAction fresh;
    EXPECT_EQ(fresh.Active(), kaAuto);
    EXPECT_EQ(fresh.CtrlArrow(), kaSwapLine);
    EXPECT_EQ(fresh.AltArrow(), kaScroll);
    EXPECT_EQ(fresh.Enter(), kaTab);
    EXPECT_EQ(fresh.Delete(), kaDeleteRow);
    EXPECT_EQ(fresh.Insert(), kaInsertRow);
    EXPECT_EQ(fresh.Space(), kaStartEdit);
    EXPECT_FALSE(fresh.AutoActived());

    TKeysAction k;
    // The object is made active first, because an inactive one refuses all three actions and would
    // hide the effect of the single key settings.
    k.SetActive(kaTrue);
    k.SetInsert(ikaNone);
    EXPECT_FALSE(k.AllowInsert());
    EXPECT_TRUE(k.AllowDelete()) << "the Delete key keeps working";
    // Insert is restored before Delete is switched off, which shows that each permission reads its
    // own key's setting only.
    k.SetInsert(kaInsertRow);
    k.SetDelete(dkaNone);
    EXPECT_TRUE(k.AllowInsert());
    EXPECT_FALSE(k.AllowDelete());
    k.SetSpace(skaNone);
    EXPECT_FALSE(k.AllowEdit());
}

TEST(KeysActionTest, CtrlAndAltArrowsAlwaysDoOppositeThings)
{
    // The constructor leaves Ctrl on kaSwapLine and Alt on kaScroll, and each setter gives the
    // other arrow the opposite value.
    TKeysAction k;
    k.SetCtrlArrow(kaScroll);
    EXPECT_EQ(k.AltArrow(), kaSwapLine);
    k.SetAltArrow(kaScroll);
    EXPECT_EQ(k.CtrlArrow(), kaSwapLine);
    // A setter that just flipped the other arrow on each call would leave both on kaSwapLine here,
    // so a value already held must change nothing.
    k.SetCtrlArrow(kaSwapLine); // the value held: neither changes
    EXPECT_EQ(k.CtrlArrow(), kaSwapLine);
    EXPECT_EQ(k.AltArrow(), kaScroll);
    k.SetAltArrow(kaScroll);
    EXPECT_EQ(k.CtrlArrow(), kaSwapLine);
}

TEST(KeysActionTest, AssignCopiesThePublishedValuesOnly)
{
    // Each published value differs from its default, so one left out of the copy would show. The
    // automatic flag is false here and true in the target for the same reason.
    TKeysAction source;
    source.SetActive(kaTrue);
    source.SetCtrlArrow(kaScroll);
    source.SetEnter(kaDblClick);
    source.SetDelete(dkaNone);
    source.SetInsert(ikaNone);
    source.SetSpace(skaNone);
    source.SetAutoActived(false);
    TKeysAction dest;
    dest.SetAutoActived(true);
    dest.Assign(&source);
    EXPECT_EQ(dest.Active(), kaTrue);
    EXPECT_EQ(dest.CtrlArrow(), kaScroll);
    EXPECT_EQ(dest.AltArrow(), kaSwapLine);
    EXPECT_EQ(dest.Enter(), kaDblClick);
    EXPECT_EQ(dest.Delete(), dkaNone);
    EXPECT_EQ(dest.Insert(), ikaNone);
    EXPECT_EQ(dest.Space(), skaNone);
    EXPECT_TRUE(dest.AutoActived()) << "the tree's own flag stays";
}

TEST(ClipboardOptionsTest, CopyOnlyByOverwritingAndAssign)
{
    TClipboardOptions fresh;
    EXPECT_TRUE(fresh.Copy());
    EXPECT_FALSE(fresh.Cut());
    EXPECT_FALSE(fresh.Paste());
    EXPECT_FALSE(fresh.Move());
    EXPECT_EQ(fresh.PasteMode(), pmOverwrite);

    // All five values are the opposite of the defaults checked above, so none can match by chance
    // after the copy.
    TClipboardOptions source;
    source.SetCopy(false);
    source.SetCut(true);
    source.SetPaste(true);
    source.SetMove(true);
    source.SetPasteMode(pmInsert);
    fresh.Assign(&source);
    EXPECT_FALSE(fresh.Copy());
    EXPECT_TRUE(fresh.Cut());
    EXPECT_TRUE(fresh.Paste());
    EXPECT_TRUE(fresh.Move());
    EXPECT_EQ(fresh.PasteMode(), pmInsert);
}

TEST(OptionObjectsTest, AssignFromAnotherClassRaisesTheAssignmentError)
{
    TKeysAction keys;
    TClipboardOptions clipboard;
    TNodeDefaults defaults;
    TCustomSettings settings;
    try {
        keys.Assign(&clipboard);
        FAIL() << "no error";
    } catch (const rtl::EConvertError &e) {
        // The message names the source class first and the target class second.
        EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'assigner un TClipboardOptions à un TKeysAction"));
    }
    EXPECT_THROW(clipboard.Assign(&keys), rtl::EConvertError);
    EXPECT_THROW(defaults.Assign(&settings), rtl::EConvertError);
    EXPECT_THROW(settings.Assign(&defaults), rtl::EConvertError);
    // A null source raises the same error class instead of being ignored or read.
    EXPECT_THROW(settings.Assign(nullptr), rtl::EConvertError);
    EXPECT_TRUE(clipboard.Copy()) << "nothing copied";
}

TEST(NodeDefaultsTest, DefaultsRowHeightAndAssign)
{
    FakeTree tree;
    TNodeDefaults d(&tree);
    EXPECT_EQ(d.Owner(), &tree);
    EXPECT_TRUE(d.Expanded());
    EXPECT_EQ(d.RowHeight(), 24);
    EXPECT_FALSE(d.Checked());
    EXPECT_FALSE(d.BoldOnChecked());
    EXPECT_FALSE(d.BoldOnModified());
    EXPECT_FALSE(d.BoldOnCurrent());
    EXPECT_TRUE(d.Checkbox());
    EXPECT_FALSE(d.SingleLine());
    EXPECT_FALSE(d.EndEllipsis());
    EXPECT_TRUE(d.WordBreak());

    // The setter compares first: 24 is the constructor's value, so the tree is not asked to change
    // its rows. The step to 30 asks once.
    d.SetRowHeight(24);
    EXPECT_EQ(tree.rowHeightApplied, 0) << "the height held: nothing applied";
    d.SetRowHeight(30);
    EXPECT_EQ(d.RowHeight(), 30);
    EXPECT_EQ(tree.rowHeightApplied, 1);
    d.SetChecked(true);
    EXPECT_EQ(tree.rowHeightApplied, 1) << "only the height is applied to existing items";

    // With no owner the new row height is only stored, so the setter has to cope with a null
    // owner.
    TNodeDefaults source; // another control's, without owner here
    source.SetCheckbox(false);
    source.SetChecked(true);
    source.SetBoldOnChecked(true);
    source.SetBoldOnCurrent(true);
    source.SetBoldOnModified(true);
    source.SetExpanded(false);
    source.SetSingleLine(true);
    source.SetRowHeight(40);
    source.SetWordBreak(false);
    source.SetEndEllipsis(true);
    TNodeDefaults copy(&tree);
    copy.Assign(&source);
    EXPECT_FALSE(copy.Checkbox());
    EXPECT_TRUE(copy.Checked());
    EXPECT_TRUE(copy.BoldOnChecked());
    EXPECT_TRUE(copy.BoldOnCurrent());
    EXPECT_TRUE(copy.BoldOnModified());
    EXPECT_FALSE(copy.Expanded());
    EXPECT_TRUE(copy.SingleLine());
    EXPECT_EQ(copy.RowHeight(), 40);
    EXPECT_FALSE(copy.WordBreak());
    EXPECT_TRUE(copy.EndEllipsis());
    EXPECT_EQ(copy.Owner(), &tree) << "the owner stays";
    // The count was 1 before the copy, and going from 24 to 40 adds one. Copying the other nine
    // values asks nothing of the tree.
    EXPECT_EQ(tree.rowHeightApplied, 2) << "the row height applied once after the copy";
}

TEST(CustomSettingsTest, AFullCopyOfTheProcessSettingsWithItsOwnSeparators)
{
    rtl::TFormatSettings french = rtl::TFormatSettings::French();
    french.CurrencyString = QStringLiteral("EUR");
    // Replaces the process's format settings until the end of the test. It has to come before the
    // settings object, whose constructor takes its copy at that moment.
    rtl::ScopedFormatSettings scoped(french);
    TCustomSettings s;
    EXPECT_EQ(s.GetOwner(), nullptr);
    EXPECT_EQ(s.Values().CurrencyString, QStringLiteral("EUR")) << "the whole record";
    // The month names count from 0, so index 1 is February.
    EXPECT_EQ(s.Values().LongMonthNames[1], QStringLiteral("février"));
    EXPECT_EQ(s.DecimalSeparator(), QChar(u','));
    EXPECT_FALSE(s.IsStored()) << "separators as the locale's: not written to the form";

    s.SetDecimalSeparator(u','); // no owner yet: fine either way
    FakeTree tree;
    s.SetOwner(&tree);
    s.SetDecimalSeparator(u',');
    EXPECT_EQ(tree.invalidated, 0) << "',' over ',' changes nothing and does not repaint";
    s.SetDecimalSeparator(u'.');
    EXPECT_EQ(tree.invalidated, 1);
    // A separator counts as stored when it differs from the process's current one. Only the
    // decimal separator does so far, and one difference is enough for the whole object to be
    // written.
    EXPECT_TRUE(s.IsDecimalSeparatorStored());
    EXPECT_FALSE(s.IsThousandSeparatorStored());
    EXPECT_TRUE(s.IsStored());
    s.SetThousandSeparator(u' ');
    EXPECT_EQ(tree.invalidated, 2);
    EXPECT_TRUE(s.IsThousandSeparatorStored());
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u',')) << "the process's settings stay";

    // The currency text is changed before the target is built. It then differs between source and
    // target, which shows whether Assign copies more than the separators.
    french.CurrencyString = QStringLiteral("F");
    rtl::ScopedFormatSettings again(french);
    TCustomSettings target;
    target.SetOwner(&tree);
    target.Assign(&s);
    EXPECT_EQ(target.DecimalSeparator(), QChar(u'.'));
    EXPECT_EQ(target.ThousandSeparator(), QChar(u' '));
    EXPECT_EQ(target.Values().CurrencyString, QStringLiteral("F")) << "only the separators are copied";
    // Both separators change in the target, yet the tree is asked to repaint once for the whole
    // copy.
    EXPECT_EQ(tree.invalidated, 3);
}

TEST(NodeOptionsFormTest, AFormFileSetsTheOptionsByTheirNames)
{
    // The classes must be registered before any form text is read, since the reader finds
    // properties by their registered names.
    RegisterHolder();
    OptionsHolder holder;
    ReadFormText(&holder, QStringLiteral("object Holder: OptionsHolder\n"
                                         "  KeysAction.Active = kaTrue\n"
                                         "  KeysAction.AltArrow = kaSwapLine\n"
                                         "  KeysAction.Enter = kaEnter\n"
                                         "  KeysAction.Delete = dkaNone\n"
                                         "  ClipboardOptions.Paste = True\n"
                                         "  ClipboardOptions.PasteMode = pmInsert\n"
                                         "  Defaults.Checked = True\n"
                                         "  Defaults.RowHeight = 32\n"
                                         "  Defaults.WordBreak = False\n"
                                         "  CustomSettings.DecimalSeparator = '.'\n"
                                         "end\n"));
    EXPECT_EQ(holder.keys.Active(), kaTrue);
    EXPECT_EQ(holder.keys.AltArrow(), kaSwapLine);
    // The text sets only the Alt arrow. Had the reader written the field directly, both arrows
    // would now be on kaSwapLine.
    EXPECT_EQ(holder.keys.CtrlArrow(), kaScroll) << "through the setter, which flips the other";
    EXPECT_EQ(holder.keys.Enter(), kaEnter);
    EXPECT_EQ(holder.keys.Delete(), dkaNone);
    EXPECT_EQ(holder.keys.Insert(), kaInsertRow) << "omitted: the constructor's value";
    EXPECT_TRUE(holder.clipboard.Paste());
    EXPECT_EQ(holder.clipboard.PasteMode(), pmInsert);
    EXPECT_TRUE(holder.clipboard.Copy());
    EXPECT_TRUE(holder.defaults.Checked());
    EXPECT_EQ(holder.defaults.RowHeight(), 32);
    // Reading 32 over the default 24 goes through the setter too, which is why the tree was asked
    // once to apply the height.
    EXPECT_EQ(holder.tree.rowHeightApplied, 1);
    EXPECT_FALSE(holder.defaults.WordBreak());
    EXPECT_EQ(holder.settings.DecimalSeparator(), QChar(u'.'));

    // A new holder keeps the values read above out of this case. kaTab is valid for the Enter key
    // but not for Space, so the name is looked up in the property's own enumeration.
    OptionsHolder other;
    EXPECT_THROW(ReadFormText(&other, QStringLiteral("object H: OptionsHolder\n  KeysAction.Space = kaTab\nend\n")),
                 rtl::EReadError)
        << "an identifier of another enumeration";
}
