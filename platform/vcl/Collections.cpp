/*
 * Keeps a list of owned items and each item's link back to its collection in step, whichever side
 * starts the change. Apart from the collection's own destructor, insertions and removals run
 * through InsertItem and RemoveItem, which set the link, notify and then report a change. Reports
 * are held back while the update count is above zero, and the last EndUpdate sends one for the
 * whole collection.
 */
#include "platform/vcl/Collections.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace vcl {

TCollectionItem::~TCollectionItem()
{
    // The derived part of the item is already destroyed here, so a cnDeleting handler may use only
    // what TCollectionItem itself holds.
    if (fCollection)
        fCollection->RemoveItem(this, cnDeleting);
}

void TCollectionItem::SetCollection(TCollection *collection)
{
    if (collection == fCollection)
        return;
    if (fCollection)
        fCollection->RemoveItem(this, cnExtracting);
    // The item enters at the end and gets a new ID from the new collection's counter.
    if (collection)
        collection->InsertItem(this, collection->Count());
}

int TCollectionItem::Index() const
{
    return fCollection ? int(fCollection->fItems.indexOf(this)) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    if (current < 0 || index < 0 || index == current)
        return;
    // With 3 items, index 9 becomes 2.
    index = std::min(index, fCollection->Count() - 1);
    fCollection->fItems.move(current, index);
    Changed(true);
}

QString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::Changed(bool allItems)
{
    if (fCollection && fCollection->fUpdateCount == 0)
        fCollection->ItemChanged(allItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory factory, rtl::TPersistent *owner) : fFactory(std::move(factory)), fOwner(owner) {}

TCollection::~TCollection()
{
    fDestroying = true;
    while (!fItems.isEmpty()) {
        TCollectionItem *item = fItems.takeLast();
        // With the link cut first, the item's destructor does not call back into this
        // half-destroyed collection.
        item->fCollection = nullptr;
        delete item;
    }
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw rtl::EListError(rtl::texts::ListIndexError.arg(index));
    return fItems[index];
}

TCollectionItem *TCollection::Add()
{
    return Insert(Count());
}

TCollectionItem *TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw rtl::EListError(rtl::texts::ListIndexError.arg(index));
    auto *item = fFactory();
    InsertItem(item, index);
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index); // the item's destructor takes it out
}

void TCollection::Clear()
{
    if (fItems.isEmpty())
        return;
    BeginUpdate();
    // Each delete shortens the list through RemoveItem, so the loop ends.
    while (!fItems.isEmpty())
        delete fItems.last();
    EndUpdate();
}

void TCollection::Extract(TCollectionItem *item)
{
    if (item && item->fCollection == this)
        RemoveItem(item, cnExtracting);
}

TCollectionItem *TCollection::FindItemID(int id) const
{
    for (TCollectionItem *item : fItems)
        if (item->fID == id)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++fUpdateCount;
}

void TCollection::EndUpdate()
{
    if (fUpdateCount > 0 && --fUpdateCount == 0)
        Changed();
}

void TCollection::Assign(const rtl::TPersistent *source)
{
    auto *other = dynamic_cast<const TCollection *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem *item : other->fItems)
            Add()->Assign(item);
    } catch (...) {
        // The count must come down on failure too, or the collection would report no change from
        // then on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem *item)
{
    if (OnUpdate)
        OnUpdate(*this, item);
}

void TCollection::Changed()
{
    if (fUpdateCount == 0 && !fDestroying)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *item, int index)
{
    item->fCollection = this;
    item->fID = fNextID++;
    fItems.insert(index, item);
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *item, TCollectionNotification action)
{
    // The item is still in the list during Notify, so its Index is valid there.
    if (!fDestroying)
        Notify(item, action);
    fItems.removeOne(item);
    item->fCollection = nullptr;
    Changed();
}

void TCollection::ItemChanged(TCollectionItem *item)
{
    if (!fDestroying)
        Update(item);
}

} // namespace vcl
