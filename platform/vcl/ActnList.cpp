/*
 * Connects actions to the controls that show them. A link enters itself in its action's client
 * list, and a changed action property is passed to those links before the action stores it. A
 * control link takes the new value only while its control still matches the action's former one,
 * so a control given its own caption keeps it. Links, actions and lists refer to each other
 * without ownership, and their destructors undo these references.
 */
#include "platform/vcl/ActnList.h"

#include "platform/vcl/Controls.h"

namespace vcl {

// --- links

TBasicActionLink::~TBasicActionLink()
{
    if (fAction)
        fAction->fClients.removeOne(this);
}

// Only moves the registration from one action to the other; the new action's values are not copied
// to the client here.
void TBasicActionLink::SetAction(TBasicAction *action)
{
    if (action == fAction)
        return;
    if (fAction)
        fAction->fClients.removeOne(this);
    fAction = action;
    if (fAction)
        fAction->fClients << this;
}

bool TBasicActionLink::Execute()
{
    return fAction && fAction->Execute();
}

bool TBasicActionLink::Update()
{
    return fAction && fAction->Update();
}

void TBasicActionLink::Change()
{
    if (OnChange)
        OnChange(fAction);
}

// Null without an action or when the action is a plain TBasicAction; the linked tests below then
// answer false.
TCustomAction *TActionLink::CustomAction() const
{
    return dynamic_cast<TCustomAction *>(Action());
}

bool TActionLink::IsCaptionLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() const { return CustomAction() != nullptr; }

bool TControlActionLink::IsCaptionLinked() const
{
    // The base test comes first because it proves CustomAction() non-null for the comparison. If
    // action and control both say "Save", a new action caption reaches the control; a control
    // renamed "Save as" is left alone.
    return TActionLink::IsCaptionLinked() && fClient && fClient->Caption() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked() const
{
    return TActionLink::IsEnabledLinked() && fClient && fClient->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsHintLinked() const
{
    return TActionLink::IsHintLinked() && fClient && fClient->Hint() == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked() const
{
    return TActionLink::IsVisibleLinked() && fClient && fClient->Visible() == CustomAction()->Visible();
}

void TControlActionLink::SetCaption(const QString &v)
{
    // Relies on the action still holding its former caption; a true answer also means fClient is
    // set.
    if (IsCaptionLinked())
        fClient->SetCaption(v);
}

void TControlActionLink::SetEnabled(bool v)
{
    if (IsEnabledLinked())
        fClient->SetEnabled(v);
}

void TControlActionLink::SetHint(const QString &v)
{
    if (IsHintLinked())
        fClient->SetHint(v);
}

void TControlActionLink::SetVisible(bool v)
{
    if (IsVisibleLinked())
        fClient->SetVisible(v);
}

// --- actions

TBasicAction::TBasicAction(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TBasicAction::~TBasicAction()
{
    // the clients keep working without it
    const QList<TBasicActionLink *> clients = std::exchange(fClients, {});
    for (TBasicActionLink *link : clients) {
        // Cleared before Change, so that OnChange receives null and not the action being
        // destroyed.
        link->fAction = nullptr;
        link->Change();
    }
}

bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::Change()
{
    // Runs over a copy, since an OnChange handler may add or remove links.
    for (TBasicActionLink *link : QList<TBasicActionLink *>(fClients))
        link->Change();
}

TCustomAction::TCustomAction(rtl::TComponent *owner) : TBasicAction(owner) {}

TCustomAction::~TCustomAction()
{
    SetActionList(nullptr);
}

namespace {

// The links see the new value before the action stores it: each compares its client with
// the former one.
template <class T, class Apply> void Propagate(TCustomAction &action, T &field, const T &value, Apply apply)
{
    if (field == value)
        return;
    // A link that is not a TActionLink is skipped, as it has no property setters to call.
    for (TBasicActionLink *link : QList<TBasicActionLink *>(action.Clients()))
        if (auto *l = dynamic_cast<TActionLink *>(link))
            apply(*l, value);
    field = value;
}

} // namespace

void TCustomAction::SetCaption(const QString &v)
{
    Propagate(*this, fCaption, v, [](TActionLink &l, const QString &x) { l.SetCaption(x); });
}

void TCustomAction::SetChecked(bool v)
{
    // Keeps a repeated true from going through the group again.
    if (v == fChecked)
        return;
    Propagate(*this, fChecked, v, [](TActionLink &l, bool x) { l.SetChecked(x); });
    // Works like radio buttons: checking B in group 1 unchecks A of the same group and list. The
    // nested calls pass false, so they do not start another round. Group 0 and actions without a
    // list stay independent.
    if (v && fGroupIndex > 0 && fActionList)
        for (TCustomAction *other : QList<TCustomAction *>(fActionList->fActions))
            if (other != this && other->fGroupIndex == fGroupIndex)
                other->SetChecked(false);
}

void TCustomAction::SetEnabled(bool v)
{
    Propagate(*this, fEnabled, v, [](TActionLink &l, bool x) { l.SetEnabled(x); });
}

void TCustomAction::SetGroupIndex(int v)
{
    Propagate(*this, fGroupIndex, v, [](TActionLink &l, int x) { l.SetGroupIndex(x); });
}

void TCustomAction::SetHint(const QString &v)
{
    Propagate(*this, fHint, v, [](TActionLink &l, const QString &x) { l.SetHint(x); });
}

void TCustomAction::SetImageIndex(int v)
{
    Propagate(*this, fImageIndex, v, [](TActionLink &l, int x) { l.SetImageIndex(x); });
}

void TCustomAction::SetVisible(bool v)
{
    Propagate(*this, fVisible, v, [](TActionLink &l, bool x) { l.SetVisible(x); });
}

void TCustomAction::SetActionList(TCustomActionList *list)
{
    if (list == fActionList)
        return;
    if (fActionList)
        fActionList->fActions.removeOne(this);
    fActionList = list;
    if (fActionList)
        fActionList->fActions << this;
}

bool TCustomAction::Execute()
{
    if (!fEnabled)
        return false;
    // A checked member of a group stays checked when executed again. The state changes before the
    // handler runs, so OnExecute sees the new one; without a handler the result is false even
    // though the check changed.
    if (fAutoCheck && !(fChecked && fGroupIndex > 0))
        SetChecked(!fChecked);
    return TBasicAction::Execute();
}

TCustomActionList::TCustomActionList(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TCustomActionList::~TCustomActionList()
{
    // Clears the back pointers directly, so that an action outliving the list does not reach into
    // it from its own destructor.
    for (TCustomAction *a : QList<TCustomAction *>(fActions))
        a->fActionList = nullptr;
}

} // namespace vcl
