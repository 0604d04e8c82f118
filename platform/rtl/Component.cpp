/*
 * Implements assignment by double dispatch and the ownership tree with its names, states and
 * destruction notices. An owner keeps its components in fComponents and each points back through
 * fOwner; Insert and Remove change both sides together. Objects without a common owner keep each
 * other in fFreeNotifies, and opRemove breaks that link on both sides. Destruction runs in a fixed
 * order: mark the whole subtree, tell the listeners, delete the owned components, then leave the
 * owner.
 */
#include "platform/rtl/Component.h"

#include "platform/rtl/Exceptions.h"

namespace rtl {

QString TPersistent::ClassName() const
{
    // The meta-object gives the qualified name: in "rtl::TComponent" the last colon is at index 4,
    // so the text from 5 on is kept.
    const QString full = QString::fromLatin1(MetaObject()->className());
    const qsizetype colon = full.lastIndexOf(u':');
    return colon < 0 ? full : full.mid(colon + 1);
}

void TPersistent::Assign(const TPersistent *source)
{
    if (!source)
        AssignError(nullptr);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent *dest) const
{
    // Raised from the destination, so that its class fills the second place in the message and
    // this one the first.
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(texts::AssignError.arg(sourceName, ClassName()));
}

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // In a destructor virtual calls stop at this class, so TComponent::Destroying runs here even
    // when a derived class overrides it. It is skipped when FreeAndNil or the owner has already
    // marked the object.
    if (!HasState(csDestroying))
        Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (fOwner)
        fOwner->RemoveComponent(this);
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= fComponents.size())
        throw EListError(texts::ListIndexError.arg(index));
    return fComponents.at(index);
}

int TComponent::ComponentIndex() const
{
    return fOwner ? int(fOwner->fComponents.indexOf(const_cast<TComponent *>(this))) : -1;
}

void TComponent::InsertComponent(TComponent *component)
{
    if (!component || component->fOwner == this)
        return;
    // Checked before it leaves its former owner, so that a refusal changes nothing.
    if (FindComponent(component->fName))
        throw EComponentError(texts::DuplicateName.arg(component->fName));
    if (component->fOwner)
        component->fOwner->RemoveComponent(component);
    Insert(component);
    if (HasState(csDesigning))
        component->SetDesigning(true);
    // Sent after Insert, so the default forwarding also reaches the newcomer, which hears of its
    // own arrival along with its siblings.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!component || component->fOwner != this)
        return;
    // Sent while the component is still listed, so the forwarding reaches it and its siblings.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::DestroyComponents()
{
    // The list is read afresh on every pass, as a destructor may take others out of it. Each
    // instance leaves the list before its deletion, so its destructor finds no owner to call back.
    while (!fComponents.isEmpty()) {
        TComponent *instance = fComponents.last();
        // Only a component that others listen to needs the owner-wide opRemove; the rest
        // go quietly, as the owner is going anyway.
        if (instance->HasState(csFreeNotification) || (HasState(csDesigning) && HasState(csInline)))
            RemoveComponent(instance);
        else
            Remove(instance);
        delete instance;
    }
}

void TComponent::Insert(TComponent *component)
{
    fComponents.append(component);
    component->fOwner = this;
}

void TComponent::Remove(TComponent *component)
{
    fComponents.removeOne(component);
    component->fOwner = nullptr;
}

void TComponent::SetName(const QString &name)
{
    if (fName == name)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(texts::InvalidName.arg(name));
    if (fOwner)
        fOwner->ValidateRename(this, fName, name);
    else
        ValidateRename(nullptr, fName, name);
    ChangeName(name);
}

void TComponent::ValidateRename(TComponent *component, const QString &curName, const QString &newName) const
{
    // A change of case alone, "edit1" to "Edit1", passes without a search.
    if (component && component->fOwner == this && newName.compare(curName, Qt::CaseInsensitive) != 0) {
        TComponent *other = FindComponent(newName);
        if (other && other != component)
            throw EComponentError(texts::DuplicateName.arg(newName));
    }
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent *c : fComponents)
        if (c->fName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

bool TComponent::IsValidIdent(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Letters of any script pass, but digits only from 0 to 9 and not in first place: "a1" is
        // accepted, "1a" is not.
        const bool ok = c == u'_' || c.isLetter() || (i > 0 && c >= u'0' && c <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    // The call back to the other side makes the link mutual, and the exchange stops once an entry
    // is already present. Siblings get no entry, just the flag, which makes DestroyComponents
    // announce their removal.
    if (!fOwner || component->fOwner != fOwner) {
        if (!fFreeNotifies.contains(component)) {
            fFreeNotifies.append(component);
            component->FreeNotification(this);
        }
    }
    fState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    RemoveNotification(component);
    if (component)
        component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent *component)
{
    fFreeNotifies.removeOne(component);
    if (fFreeNotifies.isEmpty())
        fState &= ~TComponentState(csFreeNotification);
}

void TComponent::RemoveFreeNotifications()
{
    // Each Notification takes the listener off this list (through RemoveFreeNotification),
    // so the loop always ends; a listener that does not forward is removed here.
    while (!fFreeNotifies.isEmpty()) {
        TComponent *listener = fFreeNotifies.last();
        listener->Notification(this, opRemove);
        if (!fFreeNotifies.isEmpty() && fFreeNotifies.last() == listener)
            RemoveFreeNotification(listener);
    }
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    // The links go first, on both sides, before the owned components are told.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // A handler may free owned components: walk from the end and re-check the bounds.
    for (qsizetype i = fComponents.size() - 1; i >= 0; --i) {
        if (i >= fComponents.size())
            continue;
        fComponents.at(i)->Notification(component, operation);
    }
}

void TComponent::Loaded()
{
    fState &= ~TComponentState(csLoading);
}

void TComponent::SetDesigning(bool designing, bool setChildren)
{
    if (designing)
        fState |= csDesigning;
    else
        fState &= ~TComponentState(csDesigning);
    if (setChildren)
        for (TComponent *c : fComponents)
            c->SetDesigning(designing, true);
}

void TComponent::Destroying()
{
    if (HasState(csDestroying))
        return;
    fState |= csDestroying;
    for (TComponent *c : fComponents)
        c->Destroying();
}

} // namespace rtl
