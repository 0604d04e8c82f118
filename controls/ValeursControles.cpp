/*
 * Reads and writes a control's value through a table of function pointers indexed by kind. A
 * routine searches an ordered rule list for the first kind whose class test accepts the control,
 * then calls that kind's operations, so list order decides when several tests would pass. Without
 * a match the amount and check routines do nothing or return a default, while the text routines
 * fall back on the control's own text. The change tests compare a fresh reading with a value the
 * caller keeps, and update it. The table is one shared object, built on first use and altered only
 * through RegisterValueKind.
 */
#include "controls/ValeursControles.h"

#include "controls/Didar.ZELEdit.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/Outils.h"
#include "controls/VivuRivizo.Edit.h"
#include "foundation/GlobalFenetres.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/PackControls.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <utility>

using namespace vcl;

namespace {

// The casts are unchecked: they rely on the kind's class test having accepted the control before
// an operation runs.
template <class T> T *As(TControl *c) { return static_cast<T *>(c); }
template <class T> const T *As(const TControl *c) { return static_cast<const T *>(c); }

// SetText stays null here, so a kind built from this alone suits the List action but not
// ListOrText, which needs SetText for a value missing from the list.
template <class T> TValueKindAccess ListKind()
{
    TValueKindAccess a = ValueKindTests<T>();
    a.Items = [](TControl *c) -> rtl::TStrings * { return As<T>(c)->Items(); };
    a.ItemIndex = [](const TControl *c) { return As<T>(c)->ItemIndex(); };
    a.SetItemIndex = [](TControl *c, int i) { As<T>(c)->SetItemIndex(i); };
    a.Text = [](const TControl *c) { return c->Text(); };
    return a;
}

template <class T> TValueKindAccess ComboKind()
{
    TValueKindAccess a = ListKind<T>();
    a.SetText = [](TControl *c, const QString &v) { As<T>(c)->SetComboText(v); };
    return a;
}

// The library's edits: a written value is also the text Esc goes back to.
template <class T> TValueKindAccess PersoEditKind()
{
    TValueKindAccess a = ValueKindTests<T>();
    a.Text = [](const TControl *c) { return c->Text(); };
    a.SetText = [](TControl *c, const QString &v) { As<T>(c)->RAZText(v); };
    a.Amount = [](const TControl *c) { return As<T>(c)->AsCurrency(); };
    a.SetAmount = [](TControl *c, rtl::Currency v) { As<T>(c)->SetAsCurrency(v); };
    return a;
}

template <class T> TValueKindAccess PlainTextKind()
{
    TValueKindAccess a = ValueKindTests<T>();
    a.Text = [](const TControl *c) { return c->Text(); };
    a.SetText = [](TControl *c, const QString &v) { c->SetText(v); };
    return a;
}

// Kinds that the constructor does not fill keep null tests and operations until RegisterValueKind
// installs them.
struct TRegistry {
    TRegistry()
    {
        kinds[vkZELEdit] = PersoEditKind<TZELEdit>();
        kinds[vkPersoEdit] = PersoEditKind<TPersoEdit>();
        kinds[vkComboBox] = ComboKind<TComboBox>();
        kinds[vkCustomComboBox] = ComboKind<TCustomComboBox>();
        kinds[vkCustomListBox] = ListKind<TCustomListBox>();
        kinds[vkCustomMaskEdit] = PlainTextKind<TCustomMaskEdit>();
        kinds[vkCustomMemo] = PlainTextKind<TCustomMemo>();

        // Only the amount operations are given, so this kind may stand in the amount rules but not
        // in the text rules.
        TValueKindAccess zone = ValueKindTests<TZoneTexte>();
        zone.Amount = [](const TControl *c) { return As<TZoneTexte>(c)->AsCurrency(); };
        zone.SetAmount = [](TControl *c, rtl::Currency v) { As<TZoneTexte>(c)->SetAsCurrency(v); };
        kinds[vkZoneTexte] = zone;

        TValueKindAccess label = ValueKindTests<TAdvGraphicCheckLabel>();
        label.Checked = [](const TControl *c) { return As<TAdvGraphicCheckLabel>(c)->Checked(); };
        label.SetChecked = [](TControl *c, bool v) { As<TAdvGraphicCheckLabel>(c)->SetChecked(v); };
        // Gives the address of the event, not its value, so that a silent change can empty it in
        // place and restore it.
        label.CheckEvent = [](TControl *c) { return &As<TAdvGraphicCheckLabel>(c)->OnCheckClick; };
        kinds[vkGraphicCheckLabel] = label;

        TValueKindAccess toggle = ValueKindTests<TZELToggleSwitch>();
        toggle.Checked = [](const TControl *c) { return As<TZELToggleSwitch>(c)->Checked(); };
        toggle.SetChecked = [](TControl *c, bool v) { As<TZELToggleSwitch>(c)->SetChecked(v); };
        toggle.CheckEvent = [](TControl *c) { return &c->OnClick; };
        kinds[vkZELToggleSwitch] = toggle;
    }
    std::array<TValueKindAccess, kValueKindCount> kinds{};
};

TRegistry &Registry()
{
    // Built on the first call, so another unit may register a kind during static initialisation,
    // whatever the order in which units start.
    static TRegistry registry;
    return registry;
}

// The index is not checked: kind must be below kValueKindCount.
const TValueKindAccess &Access(TValueKind kind) { return Registry().kinds[kind]; }

bool Matches(const TControl *c, TValueKind kind, bool exact)
{
    const TValueKindAccess &a = Access(kind);
    // Must come before the calls below, which would go through a null pointer for an unregistered
    // kind. Only IsA is looked at, so a registration has to supply IsExactly as well.
    if (!a.IsA)
        return false;
    return exact ? a.IsExactly(c) : a.IsA(c);
}

struct TRule {
    TValueKind kind;
    bool exact;
    // ListOrText selects the matching item and writes the text when there is none; MemoText reads
    // without trimming.
    enum Action : std::uint8_t { Text, ListOrText, List, MemoText } action;
};

// The first match wins. The exact tests lead, so a TZELEdit itself is settled at once, while a
// class derived from it goes on to the broader tests further down. Moving a line can change how
// derived controls are written.
constexpr TRule kWriteRules[] = {
    {vkZELEdit, true, TRule::Text},
    {vkZELComboBox, true, TRule::ListOrText},
    {vkCustomComboBox, false, TRule::ListOrText},
    {vkPersoComboBox, false, TRule::ListOrText},
    {vkZELComboBox, false, TRule::ListOrText},
    {vkCustomListBox, false, TRule::List},
    {vkPersoRadioGroup, false, TRule::List},
    {vkRadioGroup, false, TRule::List},
    {vkPersoEdit, false, TRule::Text},
    {vkCustomMaskEdit, false, TRule::Text},
};

// Combo boxes are read through their text rather than their index, so a typed value that matches
// no item is returned too.
constexpr TRule kReadRules[] = {
    {vkZELEdit, true, TRule::Text},
    {vkZELComboBox, true, TRule::Text},
    {vkComboBox, false, TRule::Text},
    {vkPersoComboBox, false, TRule::Text},
    {vkZELComboBox, false, TRule::Text},
    {vkCustomListBox, false, TRule::List},
    {vkPersoRadioGroup, false, TRule::List},
    {vkRadioGroup, false, TRule::List},
    {vkCustomMemo, false, TRule::MemoText},
    {vkCustomMaskEdit, false, TRule::Text},
};

// All tests are exact: a class merely derived from one of these gets no amount written and reads
// as a default Currency.
constexpr TRule kAmountRules[] = {
    {vkPersoEdit, true, TRule::Text},
    {vkZELEdit, true, TRule::Text},
    {vkZELZoneTexte, true, TRule::Text},
    {vkZoneTexte, true, TRule::Text},
};

constexpr TValueKind kCheckKinds[] = {
    vkPersoGroupBox, vkOfficeCheckBox, vkGraphicCheckLabel, vkToggleSwitch, vkZELToggleSwitch,
};

template <std::size_t N> const TRule *FindRule(const TControl *c, const TRule (&rules)[N])
{
    // The result points into a constant table, so it stays valid after the call.
    for (const TRule &rule : rules)
        if (Matches(c, rule.kind, rule.exact))
            return &rule;
    return nullptr;
}

// The kind whose check rule applies; null for a platform check box or radio button.
const TValueKindAccess *CheckAccess(const TControl *c)
{
    for (TValueKind kind : kCheckKinds)
        if (Matches(c, kind, false))
            return &Access(kind);
    return nullptr;
}

// Empties an event and puts it back when it goes out of scope.
class TSuspendedEvent {
public:
    // A null event makes the object do nothing, which is how EcrireCocheControle lets the handlers
    // run.
    explicit TSuspendedEvent(TNotifyEvent *event) : fEvent(event)
    {
        if (fEvent)
            fSaved = std::exchange(*fEvent, {});
    }
    ~TSuspendedEvent()
    {
        // Overwrites whatever was assigned to the event in the meantime.
        if (fEvent)
            *fEvent = std::move(fSaved);
    }
    // Two copies would each write the event back, the later one perhaps with an outdated handler.
    TSuspendedEvent(const TSuspendedEvent &) = delete;
    TSuspendedEvent &operator=(const TSuspendedEvent &) = delete;

private:
    // Not owned: the control holding the event must outlive this object.
    TNotifyEvent *fEvent;
    TNotifyEvent fSaved;
};

} // namespace

TValueKindAccess RegisterValueKind(TValueKind kind, const TValueKindAccess &access)
{
    // The entry is replaced whole, not merged, so an operation left null in access is gone even if
    // the former entry had it. Passing the returned value back in restores the former state.
    return std::exchange(Registry().kinds[kind], access);
}

bool IsValueKindRegistered(TValueKind kind) { return Access(kind).IsA != nullptr; }

void EcrireMontantControle(TControl *Controle, rtl::Currency Montant)
{
    if (!Controle)
        return;
    // SetAmount is called without a null test, so a kind named in the amount rules must be
    // registered with both amount operations.
    if (const TRule *rule = FindRule(Controle, kAmountRules))
        Access(rule->kind).SetAmount(Controle, Montant);
}

rtl::Currency LireMontantControle(TControl *Controle)
{
    if (!Controle)
        return rtl::Currency();
    if (const TRule *rule = FindRule(Controle, kAmountRules))
        return Access(rule->kind).Amount(Controle);
    return rtl::Currency();
}

void EcrireValeurControle(TControl *Controle, const QString &Valeur)
{
    if (!Controle)
        return;
    const TRule *rule = FindRule(Controle, kWriteRules);
    if (!rule) {
        Controle->SetText(Valeur);
        return;
    }
    const TValueKindAccess &a = Access(rule->kind);
    switch (rule->action) {
    case TRule::Text:
        a.SetText(Controle, Valeur);
        break;
    case TRule::ListOrText:
    case TRule::List:
        // IndexOf gives -1 for an unknown value, which clears the selection. With items A and B,
        // writing C leaves a pure list with nothing selected, while a ListOrText control then
        // receives C as its text.
        a.SetItemIndex(Controle, a.Items(Controle)->IndexOf(Valeur));
        if (rule->action == TRule::ListOrText && a.ItemIndex(Controle) == -1)
            a.SetText(Controle, Valeur);
        break;
    // No write rule carries this action; the case completes the switch.
    case TRule::MemoText:
        break;
    }
}

QString LireTexteControle(TControl *Controle)
{
    if (!Controle)
        return QString();
    const TRule *rule = FindRule(Controle, kReadRules);
    if (!rule) {
        const QString text = Controle->Text();
        const QString trimmed = rtl::Trim(text);
        // Writes back only when trimming changed something, for example " 12 " to "12". The write
        // goes through the write rules, which are searched separately from the read rules.
        if (trimmed != text)
            EcrireValeurControle(Controle, trimmed);
        return trimmed;
    }
    const TValueKindAccess &a = Access(rule->kind);
    switch (rule->action) {
    case TRule::List: {
        const int index = a.ItemIndex(Controle);
        rtl::TStrings *items = a.Items(Controle);
        // Covers both no selection and an index past the end of the items.
        if (index < 0 || index >= items->Count())
            return QString();
        return rtl::Trim(items->Strings(index));
    }
    case TRule::MemoText:
        return a.Text(Controle);
    case TRule::Text:
    case TRule::ListOrText:
        break;
    }
    return rtl::Trim(a.Text(Controle));
}

bool TexteControleModifie(TControl *Controle, QString &Connu)
{
    // Connu is left alone here, so an edit made meanwhile is still reported by a later call.
    if (!SablierInactif())
        return false;
    // The comparison uses the text as read, so blanks added around a trimmed value do not count as
    // a change. A null control reads as empty.
    const QString texte = LireTexteControle(Controle);
    if (texte == Connu)
        return false;
    Connu = texte;
    return true;
}

void EcrireCocheControle(TControl *Controle, bool Coche, bool DeclencherEvenement)
{
    if (!Controle)
        return;
    // The registered kinds are tried first, so a control that is also a TButtonControl is still
    // handled through its own operations.
    const TValueKindAccess *a = CheckAccess(Controle);
    auto *button = a ? nullptr : dynamic_cast<TButtonControl *>(Controle);
    if (!a && !button)
        return;
    TNotifyEvent *event = a ? a->CheckEvent(Controle) : &Controle->OnClick;
    // Lives until the function returns, so it covers both ways of setting the check below.
    TSuspendedEvent suspended(DeclencherEvenement ? nullptr : event);
    if (a)
        a->SetChecked(Controle, Coche);
    else
        button->SetChecked(Coche);
}

bool LireCocheControle(TControl *Controle)
{
    if (!Controle)
        return false;
    if (const TValueKindAccess *a = CheckAccess(Controle))
        return a->Checked(Controle);
    if (auto *button = dynamic_cast<TButtonControl *>(Controle))
        return button->Checked();
    return false;
}

bool CocheControleModifiee(TControl *Controle, bool &Connu)
{
    if (!SablierInactif())
        return false;
    // A control that is null or holds no check state reads as false, so a Connu of true is then
    // reported as changed once.
    const bool coche = LireCocheControle(Controle);
    if (coche == Connu)
        return false;
    Connu = coche;
    return true;
}
