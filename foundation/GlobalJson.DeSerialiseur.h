#pragma once
// Records, dynamic arrays and new objects filled from JSON, by the type descriptions and
// the rules of GlobalJson.Serialiseur.h. Tolerant: keys that match no field are ignored,
// missing keys and null leave a field as it was; a few mismatches raise.
//
// Objects the reader creates are owned: by the `std::unique_ptr` or `std::shared_ptr`
// field, the owning list or the caller's variable they are stored in, or freed when the
// reading fails. A raw `T*` field is a reference owned elsewhere and is never replaced.
#include "foundation/GlobalJson.Serialiseur.h"

#include <memory>

class TJSONDeSerialiseur : public TReglagesJSON {
public:
    // Identity and version fields are read unless told otherwise.
    TJSONDeSerialiseur() : TReglagesJSON(false) {}

    // `parent` is the address of the target described by `type`: an object variable (its
    // object is replaced by a new one, or by nothing), a dynamic array variable, or a record
    // filled in place. True when the variable then holds an object or an array of at least
    // one element; for a record, when the JSON value was an object.
    bool JsonVersElement(const rtl::TJSONValue &json, void *parent, const rtl::TTypeInfo *type);
    // Text that is not JSON gives false and leaves the target untouched.
    bool JsonVersElement(const QString &json, void *parent, const rtl::TTypeInfo *type);
    template <class T> bool JsonVersElement(const QString &json, T &target)
    {
        static_assert(!rtl::detail::IsDescribedClass<T>::value,
                      "an object is read into its variable: T*, std::unique_ptr<T> or std::shared_ptr<T>");
        return JsonVersElement(json, &target, rtl::TypeInfoOf<T>());
    }

    // A new object of `cls` (a class type) filled from an object, or from an array for a
    // list class; empty when nothing results.
    rtl::TOwnedObject JsonVersObjet(const rtl::TTypeInfo *cls, const rtl::TJSONValue &json);
    // The text must parse to a JSON object or array, otherwise empty.
    rtl::TOwnedObject JsonVersObjet(const rtl::TTypeInfo *cls, const QString &json);
    template <class T> std::unique_ptr<T> JsonVersObjet(const QString &json)
    {
        return std::unique_ptr<T>(static_cast<T *>(JsonVersObjet(rtl::TypeInfoOf<T>(), json).Release()));
    }

private:
    // Stores the value converted from `json` at `address`; false when nothing resulted.
    bool JSONVersValeur(const rtl::TJSONValue &json, const rtl::TTypeInfo *type, void *address);
    bool FromNumber(const QString &text, const rtl::TTypeInfo *type, void *address);
    bool FromString(const QString &text, const rtl::TTypeInfo *type, void *address);
    bool FromArray(const rtl::TJSONValue &json, const rtl::TTypeInfo *type, void *address);
    bool FromObject(const rtl::TJSONValue &json, const rtl::TTypeInfo *type, void *address);
    void FillFields(const rtl::TJSONValue &json, const rtl::TTypeInfo *type, void *value);
    rtl::TOwnedObject NewList(const rtl::TJSONValue &json, const rtl::TTypeInfo *cls);
    bool StoreObject(rtl::TOwnedObject object, const rtl::TTypeInfo *type, void *address);
};

// A new object of `cls` through its constructor without parameters; raises
// "TJSONDeSerialiseur : La classe %s n'a pas de méthode "Create" sans paramètre" when none.
rtl::TOwnedObject CreerObjetJSON(const rtl::TTypeInfo *cls);
