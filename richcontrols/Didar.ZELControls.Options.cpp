/*
 * Copies, changes and queries the option objects of a node tree, and publishes them to form files.
 * Each Assign copies fields directly from a source of its own class and hands other sources to the
 * base class. Setters that affect what the tree shows ignore an unchanged value, store a new one
 * and then call the owner if there is one. The key queries combine the stored actions with the
 * held modifiers and the active state, without changing anything. RegisterNodeOptionClasses ties
 * enumeration names and property names to these same getters and setters, so values read through
 * them follow the setters' rules.
 */
#include "richcontrols/Didar.ZELControls.Options.h"

#include "platform/vcl/FormReader.h"

using namespace vcl;

namespace {

// Both arrow setters use this to derive the partner's action, which keeps the pair opposite.
TArrowKeyAction Other(TArrowKeyAction value) { return value == kaScroll ? kaSwapLine : kaScroll; }

} // namespace

// --- keys

void TKeysAction::Assign(const rtl::TPersistent *source)
{
    // The cast also gives null for a null source, so that case takes the base class path as well.
    const auto *other = dynamic_cast<const TKeysAction *>(source);
    if (!other) {
        rtl::TPersistent::Assign(source);
        return;
    }
    fActive = other->fActive;
    // The two arrow fields are copied as a pair without the setters, because the source already
    // holds opposite values.
    fCtrlArrow = other->fCtrlArrow;
    fAltArrow = other->fAltArrow;
    fEnter = other->fEnter;
    fInsert = other->fInsert;
    fDelete = other->fDelete;
    fSpace = other->fSpace;
}

// Writes the partner field directly; going through SetAltArrow is not needed. From the defaults
// (Ctrl kaSwapLine, Alt kaScroll), setting kaScroll here leaves Ctrl kaScroll and Alt kaSwapLine.
// If both properties are written with the same value, the last one written wins.
void TKeysAction::SetCtrlArrow(TArrowKeyAction value)
{
    if (value == fCtrlArrow)
        return;
    fCtrlArrow = value;
    fAltArrow = Other(value);
}

void TKeysAction::SetAltArrow(TArrowKeyAction value)
{
    if (value == fAltArrow)
        return;
    fAltArrow = value;
    fCtrlArrow = Other(value);
}

bool TKeysAction::IsActive() const { return fActive == kaTrue || (fActive == kaAuto && fAutoActived); }

bool TKeysAction::IsScrollAction(TShiftState shift) const
{
    if (!IsActive())
        return shift.testFlag(ssCtrl);
    // The modifiers are tested separately, so other keys held at the same time do not matter.
    return (shift.testFlag(ssCtrl) && fCtrlArrow == kaScroll) || (shift.testFlag(ssAlt) && fAltArrow == kaScroll);
}

bool TKeysAction::IsSwapAction(TShiftState shift) const
{
    // With Ctrl and Alt both held, this and IsScrollAction are both true while active, since one
    // modifier scrolls and the other swaps. The caller's order of tests then decides.
    return IsActive() &&
           ((shift.testFlag(ssCtrl) && fCtrlArrow == kaSwapLine) || (shift.testFlag(ssAlt) && fAltArrow == kaSwapLine));
}

// Does not depend on IsActive, unlike the other queries.
bool TKeysAction::IsSelectAction(TShiftState shift) const { return shift.testFlag(ssShift); }

bool TKeysAction::AllowInsert() const { return IsActive() && fInsert == kaInsertRow; }

bool TKeysAction::AllowDelete() const { return IsActive() && fDelete == kaDeleteRow; }

bool TKeysAction::AllowEdit() const { return IsActive() && fSpace == kaStartEdit; }

// --- clipboard

void TClipboardOptions::Assign(const rtl::TPersistent *source)
{
    const auto *other = dynamic_cast<const TClipboardOptions *>(source);
    if (!other) {
        rtl::TPersistent::Assign(source);
        return;
    }
    fCut = other->fCut;
    fPaste = other->fPaste;
    fPasteMode = other->fPasteMode;
    fCopy = other->fCopy;
    fMove = other->fMove;
}

// --- node defaults

void TNodeDefaults::Assign(const rtl::TPersistent *source)
{
    const auto *other = dynamic_cast<const TNodeDefaults *>(source);
    if (!other) {
        rtl::TPersistent::Assign(source);
        return;
    }
    // The fields are written directly, so the owner is called once, after all the values are in
    // place. It is called even when the height did not change. The target keeps its own owner.
    fCheckbox = other->fCheckbox;
    fChecked = other->fChecked;
    fBoldOnChecked = other->fBoldOnChecked;
    fBoldOnCurrent = other->fBoldOnCurrent;
    fBoldOnModified = other->fBoldOnModified;
    fExpanded = other->fExpanded;
    fSingleLine = other->fSingleLine;
    fRowHeight = other->fRowHeight;
    fWordBreak = other->fWordBreak;
    fEndEllipsis = other->fEndEllipsis;
    if (fOwner)
        fOwner->ApplyDefaultRowHeight();
}

void TNodeDefaults::SetRowHeight(int value)
{
    if (value == fRowHeight)
        return;
    fRowHeight = value;
    if (fOwner)
        fOwner->ApplyDefaultRowHeight();
}

// --- custom settings

TCustomSettings::TCustomSettings() : fValues(rtl::FormatSettings()) {}

void TCustomSettings::Assign(const rtl::TPersistent *source)
{
    const auto *other = dynamic_cast<const TCustomSettings *>(source);
    if (!other) {
        rtl::TPersistent::Assign(source);
        return;
    }
    // The other format fields keep what the constructor copied. The owner is told even if both
    // separators were already equal.
    fValues.DecimalSeparator = other->fValues.DecimalSeparator;
    fValues.ThousandSeparator = other->fValues.ThousandSeparator;
    Changed();
}

void TCustomSettings::SetDecimalSeparator(QChar value)
{
    if (value == fValues.DecimalSeparator)
        return;
    fValues.DecimalSeparator = value;
    Changed();
}

void TCustomSettings::SetThousandSeparator(QChar value)
{
    if (value == fValues.ThousandSeparator)
        return;
    fValues.ThousandSeparator = value;
    Changed();
}

bool TCustomSettings::IsDecimalSeparatorStored() const
{
    // Compares with the process's settings at the time of the call, not with those copied at
    // construction. If they change later, an untouched separator can count as stored.
    return fValues.DecimalSeparator != rtl::FormatSettings().DecimalSeparator;
}

bool TCustomSettings::IsThousandSeparatorStored() const
{
    return fValues.ThousandSeparator != rtl::FormatSettings().ThousandSeparator;
}

void TCustomSettings::Changed()
{
    // The owner is null until SetOwner is called, so separators can be set before that without a
    // repaint.
    if (fOwner)
        fOwner->InvalidateTree();
}

// --- form files

void RegisterNodeOptionClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registration starts, so a nested call returns at once.
    done = true;
    static constexpr TIdentMapEntry kActive[] = {{kaAuto, "kaAuto"}, {kaTrue, "kaTrue"}, {kaFalse, "kaFalse"}};
    static constexpr TIdentMapEntry kArrow[] = {{kaScroll, "kaScroll"}, {kaSwapLine, "kaSwapLine"}};
    static constexpr TIdentMapEntry kSpecial[] = {{kaEnter, "kaEnter"}, {kaTab, "kaTab"}, {kaDblClick, "kaDblClick"}};
    static constexpr TIdentMapEntry kDelete[] = {{dkaNone, "dkaNone"}, {kaDeleteRow, "kaDeleteRow"}};
    static constexpr TIdentMapEntry kInsert[] = {{ikaNone, "ikaNone"}, {kaInsertRow, "kaInsertRow"}};
    static constexpr TIdentMapEntry kSpace[] = {{skaNone, "skaNone"}, {kaStartEdit, "kaStartEdit"}};
    static constexpr TIdentMapEntry kPaste[] = {{pmInsert, "pmInsert"}, {pmOverwrite, "pmOverwrite"}};
    RegisterEnumIdents<TActiveKeyAction>(kActive);
    RegisterEnumIdents<TArrowKeyAction>(kArrow);
    RegisterEnumIdents<TSpecialKeyAction>(kSpecial);
    RegisterEnumIdents<TDeleteKeyAction>(kDelete);
    RegisterEnumIdents<TInsertKeyAction>(kInsert);
    RegisterEnumIdents<TSpaceKeyAction>(kSpace);
    RegisterEnumIdents<TPasteMode>(kPaste);
    RegisterPointerType<TKeysAction>();
    RegisterPointerType<TClipboardOptions>();
    RegisterPointerType<TNodeDefaults>();
    RegisterPointerType<TCustomSettings>();

    using K = TKeysAction;
    // Reading goes through the setters, so CtrlArrow and AltArrow still flip each other.
    // AutoActived is left out because the tree works it out at run time.
    TPublish<K>("TKeysAction")
        .Property("Active", &K::Active, &K::SetActive)
        .Property("CtrlArrow", &K::CtrlArrow, &K::SetCtrlArrow)
        .Property("AltArrow", &K::AltArrow, &K::SetAltArrow)
        .Property("Enter", &K::Enter, &K::SetEnter)
        .Property("Insert", &K::Insert, &K::SetInsert)
        .Property("Delete", &K::Delete, &K::SetDelete)
        .Property("Space", &K::Space, &K::SetSpace);

    using C = TClipboardOptions;
    TPublish<C>("TClipboardOptions")
        .Property("Copy", &C::Copy, &C::SetCopy)
        .Property("Paste", &C::Paste, &C::SetPaste)
        .Property("PasteMode", &C::PasteMode, &C::SetPasteMode)
        .Property("Cut", &C::Cut, &C::SetCut)
        .Property("Move", &C::Move, &C::SetMove);

    using D = TNodeDefaults;
    // RowHeight is the one property here whose setter calls the owner; the others just store their
    // value.
    TPublish<D>("TNodeDefaults")
        .Property("Checkbox", &D::Checkbox, &D::SetCheckbox)
        .Property("Checked", &D::Checked, &D::SetChecked)
        .Property("BoldOnChecked", &D::BoldOnChecked, &D::SetBoldOnChecked)
        .Property("BoldOnCurrent", &D::BoldOnCurrent, &D::SetBoldOnCurrent)
        .Property("BoldOnModified", &D::BoldOnModified, &D::SetBoldOnModified)
        .Property("Expanded", &D::Expanded, &D::SetExpanded)
        .Property("RowHeight", &D::RowHeight, &D::SetRowHeight)
        .Property("SingleLine", &D::SingleLine, &D::SetSingleLine)
        .Property("WordBreak", &D::WordBreak, &D::SetWordBreak)
        .Property("EndEllipsis", &D::EndEllipsis, &D::SetEndEllipsis);

    using S = TCustomSettings;
    TPublish<S>("TCustomSettings")
        .Property("DecimalSeparator", &S::DecimalSeparator, &S::SetDecimalSeparator)
        .Property("ThousandSeparator", &S::ThousandSeparator, &S::SetThousandSeparator);
}
