/*
 * Wraps std::vector as a list of values and a list of object pointers, both of which describe
 * themselves at run time. The friend functions are found through the argument's type and lead to
 * Describe, which registers a table of callbacks. Through that table, code that knows neither T
 * nor the list class can count, reach, append and drop items.
 */
#pragma once
// The generic lists of the runtime, described for the converters as "TList<...>" and
// "TObjectList<...>". TObjectList owns its objects unless told otherwise.
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace rtl {

template <class T> class TList {
public:
    TList() = default;
    virtual ~TList() = default;

    // Growth may move the items, so references from operator[] or the callbacks do not survive an
    // Add.
    void Add(T item) { fItems.push_back(std::move(item)); }
    int Count() const { return int(fItems.size()); }
    // at() checks the range; a negative index converts to a huge size_t and also throws
    // std::out_of_range, which is not an rtl::Exception.
    const T &operator[](int index) const { return fItems.at(std::size_t(index)); }
    T &operator[](int index) { return fItems.at(std::size_t(index)); }
    void Clear() { fItems.clear(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    friend const TTypeInfo *ZelTypeInfo(TList *) { return Describe(); }
    friend constexpr std::true_type ZelIsClass(TList *) { return {}; }

protected:
    std::vector<T> fItems;

private:
    static const TTypeInfo *Describe()
    {
        // The entries are positional and must keep the order of TListOps. The null one is the
        // ownership switch, which a list of values has no use for.
        static const TListOps ops = {
            [](const void *l) { return static_cast<const TList *>(l)->Count(); },
            [](void *l, int i) -> void * { return &static_cast<TList *>(l)->fItems[std::size_t(i)]; },
            [](void *l) -> void * { return &static_cast<TList *>(l)->fItems.emplace_back(); },
            [](void *l) { static_cast<TList *>(l)->fItems.pop_back(); },
            nullptr,
            TypeInfoOf<T>(),
        };
        return detail::DescribeClass<TList, void>(QStringLiteral("TList<") + TypeInfoOf<T>()->QualifiedName + u'>',
                                                  QStringLiteral("System.Generics.Collections"), {},
                                                  [] { return std::vector<TField>{}; }, &ops);
    }
};

template <class T> class TObjectList {
public:
    explicit TObjectList(bool ownsObjects = true) : fOwnsObjects(ownsObjects) {}
    // A copy would hold the same pointers, and two owning lists would delete them twice.
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;
    virtual ~TObjectList() { Clear(); }

    // Takes the object over when the list owns its objects.
    void Add(T *item) { fItems.push_back(item); }
    int Count() const { return int(fItems.size()); }
    T *operator[](int index) const { return fItems.at(std::size_t(index)); }
    // Deletes the last added object first. In an owning list each object may appear only once;
    // null slots are harmless to delete.
    void Clear()
    {
        if (fOwnsObjects)
            for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
                delete *it;
        fItems.clear();
    }
    bool OwnsObjects() const { return fOwnsObjects; }
    // Deletes nothing by itself: it only decides what a later Clear or the destructor does.
    void SetOwnsObjects(bool owns) { fOwnsObjects = owns; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    friend const TTypeInfo *ZelTypeInfo(TObjectList *) { return Describe(); }
    friend constexpr std::true_type ZelIsClass(TObjectList *) { return {}; }

protected:
    std::vector<T *> fItems;
    bool fOwnsObjects;

private:
    static const TTypeInfo *Describe()
    {
        // The append callback adds a null slot and returns its address for the caller to fill. The
        // remove callback drops the last pointer without deleting its object.
        static const TListOps ops = {
            [](const void *l) { return static_cast<const TObjectList *>(l)->Count(); },
            [](void *l, int i) -> void * { return &static_cast<TObjectList *>(l)->fItems[std::size_t(i)]; },
            [](void *l) -> void * { return &static_cast<TObjectList *>(l)->fItems.emplace_back(nullptr); },
            [](void *l) { static_cast<TObjectList *>(l)->fItems.pop_back(); },
            [](void *l, bool owns) { static_cast<TObjectList *>(l)->SetOwnsObjects(owns); },
            detail::OwnedReference<T>(),
        };
        return detail::DescribeClass<TObjectList, void>(
            QStringLiteral("TObjectList<") + TypeInfoOf<T>()->QualifiedName + u'>', QStringLiteral("System.Generics.Collections"),
            {}, [] { return std::vector<TField>{}; }, &ops);
    }
};

} // namespace rtl
