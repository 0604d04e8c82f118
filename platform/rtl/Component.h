#pragma once
// The component core: `TPersistent` (assignment between objects) and `TComponent`
// (owner and owned list, names, free notification, the loading, designing and destroying
// states). Controls and forms derive from `TComponent`.
//
// Published properties: every class is a Q_GADGET, so a form-file reader can walk its
// Q_PROPERTY list through `MetaObject()` and write them with QMetaProperty::writeOnGadget.
// A class that publishes properties declares Q_GADGET and overrides `MetaObject()` with
// `ZEL_PUBLISHED_CLASS` (moc must see Q_GADGET itself, so the macro cannot hold it).
#include <QFlags>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <type_traits>

namespace rtl {

#define ZEL_PUBLISHED_CLASS                                                               \
public:                                                                                   \
    const QMetaObject *MetaObject() const override { return &staticMetaObject; }         \
                                                                                          \
private:

class TPersistent {
    Q_GADGET
public:
    TPersistent() = default;
    virtual ~TPersistent() = default;
    TPersistent(const TPersistent &) = delete;
    TPersistent &operator=(const TPersistent &) = delete;

    // The class's meta-object: its published properties and Delphi class name.
    virtual const QMetaObject *MetaObject() const { return &staticMetaObject; }
    // The class name without its C++ namespace ("TComponent"), as traces and errors show it.
    virtual QString ClassName() const;

    // Copies `source` into this object; asks `source` to do it (AssignTo) when this class
    // does not know the source's class. Raises EConvertError when neither does, or for null.
    virtual void Assign(const TPersistent *source);

protected:
    // Copies this object into `dest`; the default does not know how and raises.
    virtual void AssignTo(TPersistent *dest) const;
    // "Impossible d'assigner un <source> à un <this>" as EConvertError.
    [[noreturn]] void AssignError(const TPersistent *source) const;
};

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
    csFreeNotification = 1u << 8,
    csInline = 1u << 9,
    csDesignInstance = 1u << 10,
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

// A component lives on the heap when it has an owner: the owner deletes it. Deleting an
// owned component removes it from its owner first. Main thread only.
class TComponent : public TPersistent {
    Q_GADGET
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qlonglong Tag READ TagValue WRITE SetTagValue)
    ZEL_PUBLISHED_CLASS
public:
    explicit TComponent(TComponent *owner = nullptr);
    ~TComponent() override;

    TComponent *Owner() const { return fOwner; }
    int ComponentCount() const { return int(fComponents.size()); }
    // The owned component at `index` (0-based, in insertion order); EListError outside.
    TComponent *Components(int index) const;
    // Position of this component in its owner's list, -1 without an owner.
    int ComponentIndex() const;

    // Takes ownership of `component` (removing it from its former owner) and notifies
    // opInsert. EComponentError when its name is already taken under this owner.
    void InsertComponent(TComponent *component);
    // Gives up ownership without deleting; notifies opRemove.
    void RemoveComponent(TComponent *component);
    // Deletes every owned component, last first.
    void DestroyComponents();

    const QString &Name() const { return fName; }
    // EComponentError for a name that is not an identifier or is taken under the owner
    // (compared without regard to case). An empty name is always allowed.
    void SetName(const QString &name);
    // The owned component of that name (without regard to case), or null.
    TComponent *FindComponent(const QString &name) const;

    std::intptr_t Tag() const { return fTag; }
    void SetTag(std::intptr_t tag) { fTag = tag; }

    TComponentState ComponentState() const { return fState; }
    bool HasState(TComponentStateFlag flag) const { return fState.testFlag(flag); }

    // Asks for a Notification(this, opRemove) to reach `component` when this component
    // goes. Components of one owner need none: the owner tells all of them. Both ways.
    void FreeNotification(TComponent *component);
    void RemoveFreeNotification(TComponent *component);

    // Told when `component` is inserted in or removed from an owner it listens to, or is
    // destroyed; the default forwards to every owned component. Public so that derived
    // classes can forward it through base pointers.
    virtual void Notification(TComponent *component, TOperation operation);

    // Called by a reader when every property has been read; clears csLoading.
    virtual void Loaded();
    // Set by a reader before it reads the properties of this component.
    void BeginReading() { fState |= csLoading | csReading; }
    void EndReading() { fState &= ~TComponentState(csReading); }
    void SetDesigning(bool designing, bool setChildren = true);

    // Marks this component and those it owns as being destroyed. Derived destructors call
    // it first when their own clean-up must see csDestroying; FreeAndNil calls it too.
    virtual void Destroying();

    // Whether `name` is an identifier: a letter or '_' then letters, digits or '_'.
    static bool IsValidIdent(const QString &name);

protected:
    // Checks a rename of an owned component; raises EComponentError for a duplicate.
    virtual void ValidateRename(TComponent *component, const QString &curName, const QString &newName) const;
    virtual void ChangeName(const QString &newName) { fName = newName; }
    void SetComponentState(TComponentState state) { fState = state; }

private:
    qlonglong TagValue() const { return fTag; }
    void SetTagValue(qlonglong tag) { fTag = std::intptr_t(tag); }
    void Insert(TComponent *component);
    void Remove(TComponent *component);
    void RemoveFreeNotifications();
    void RemoveNotification(TComponent *component);

    TComponent *fOwner = nullptr;
    QList<TComponent *> fComponents;
    QList<TComponent *> fFreeNotifies;
    QString fName;
    std::intptr_t fTag = 0;
    TComponentState fState;
};

// Sets csDestroying before any destructor runs, deletes, and clears the pointer.
template <class T>
void FreeAndNil(T *&component)
{
    T *doomed = component;
    component = nullptr;
    if (!doomed)
        return;
    if constexpr (std::is_base_of_v<TComponent, T>)
        if (!doomed->HasState(csDestroying))
            doomed->Destroying();
    delete doomed;
}

} // namespace rtl
