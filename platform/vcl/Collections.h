#pragma once
// Collections: a list of items of one class, owned by the collection, that a form file
// fills with `item ... end` blocks. The owner (a control, a style) learns of changes
// through `Update` and of additions and removals through `Notify`.
#include "platform/rtl/Component.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace vcl {

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    TCollectionItem() = default;
    // Removes the item from its collection (which notifies cnDeleting first).
    ~TCollectionItem() override;

    TCollection *Collection() const { return fCollection; }
    // Moves the item to another collection (null: out of any).
    void SetCollection(TCollection *collection);
    // Position in the collection, -1 outside one.
    int Index() const;
    // Moves the item inside its collection; indexes outside are clamped, as the VCL does.
    void SetIndex(int index);
    // Unique within its collection, never reused: the collection's counter at insertion.
    int ID() const { return fID; }
    // The name shown in lists: the class name unless a derived class says otherwise.
    virtual QString GetDisplayName() const;
    QString DisplayName() const { return GetDisplayName(); }

protected:
    // Tells the collection that this item changed (allItems: that every item did).
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection *fCollection = nullptr;
    int fID = 0;
};

class TCollection : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    using TItemFactory = std::function<TCollectionItem *()>;

    // `factory` makes the items Add and Insert create (new, empty items of one class).
    TCollection(TItemFactory factory, rtl::TPersistent *owner = nullptr);
    // Deletes the items, last first, without notifications to a half-destroyed owner.
    ~TCollection() override;

    rtl::TPersistent *Owner() const { return fOwner; }
    int Count() const { return int(fItems.size()); }
    // EListError outside 0..Count-1.
    TCollectionItem *Items(int index) const;
    template <class T> T *ItemAs(int index) const { return static_cast<T *>(Items(index)); }

    TCollectionItem *Add();
    TCollectionItem *Insert(int index);
    void Delete(int index);
    void Clear();
    // Takes the item out without deleting it; the caller owns it then.
    void Extract(TCollectionItem *item);
    TCollectionItem *FindItemID(int id) const;

    // Update calls are held back until the last EndUpdate, which sends one Update(null).
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return fUpdateCount; }

    // Copies another collection item by item (items of the factory's class, each
    // assigned from its source); any other source raises the assignment error.
    void Assign(const rtl::TPersistent *source) override;

    // Called after an item (or, for null, the whole collection) changed.
    std::function<void(TCollection &, TCollectionItem *)> OnUpdate;

protected:
    // Item changed, or null for the collection as a whole; the default calls OnUpdate.
    virtual void Update(TCollectionItem *item);
    virtual void Notify(TCollectionItem *item, TCollectionNotification action) {}
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem *item, int index);
    void RemoveItem(TCollectionItem *item, TCollectionNotification action);
    void ItemChanged(TCollectionItem *item);

    TItemFactory fFactory;
    rtl::TPersistent *fOwner = nullptr;
    QList<TCollectionItem *> fItems;
    int fNextID = 0;
    int fUpdateCount = 0;
    bool fDestroying = false;
};

// A collection of items of class T (default-constructible, derived from TCollectionItem).
template <class T> class TOwnedCollection : public TCollection {
public:
    explicit TOwnedCollection(rtl::TPersistent *owner = nullptr) : TCollection([] { return new T(); }, owner) {}
    T *Items(int index) const { return static_cast<T *>(TCollection::Items(index)); }
    T *Add() { return static_cast<T *>(TCollection::Add()); }
    T *Insert(int index) { return static_cast<T *>(TCollection::Insert(index)); }
};

} // namespace vcl
