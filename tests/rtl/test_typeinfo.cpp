/*
 * Declares a few sample types with the ZEL_ macros and checks the descriptions that TypeInfoOf
 * returns for them and for built-in types. Descriptions are compared by pointer, since one type
 * has one description. From there the tests follow the links between them: parent, fields, list
 * element and actual class of a held object. They then use the descriptions to reach fields,
 * create objects and read or write ordinals through untyped addresses.
 */
#include "platform/rtl/Generics.h"
#include "platform/rtl/TypeInfo.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace Ventes {

// The macro below repeats the enumerators with their explicit values, and the two lists must
// agree. The recorded names leave out the "= 1".
enum class TCouleur : std::uint8_t { coRouge, coVert = 1, coBleu };
ZEL_ENUM(TCouleur, "Ventes", coRouge, coVert = 1, coBleu)

struct TAdresse {
    QString FRue;
    std::int32_t CodePostal = 0;
    ZEL_RECORD(TAdresse, "Ventes", ZEL_FIELD(FRue), ZEL_FIELD(CodePostal, JsonNameAttribute(QStringLiteral("cp"))))
};

// The virtual destructor makes the class polymorphic, so the real class can be found through a
// TAnimal pointer. The void in the macro stands where a parent class would be named.
class TAnimal {
public:
    virtual ~TAnimal() = default;
    QString FEspece;
    ZEL_CLASS(TAnimal, "Ventes", void, ZEL_FIELD(FEspece))
};

class TChien : public TAnimal {
public:
    // A TDateTime is held in a plain double, so the field must name its description; the C++ type
    // alone would give that of double.
    double FNaissance = 0;
    std::int64_t FPuce = 0;
    ZEL_CLASS(TChien, "Ventes", TAnimal, ZEL_FIELD_T(FNaissance, TypeInfoTDateTime()), ZEL_FIELD(FPuce))
};

// Refers to itself through a list: descriptions must be built without recursing forever.
class TNoeud {
public:
    virtual ~TNoeud() = default;
    std::unique_ptr<TObjectList<TNoeud>> FEnfants;
    // A plain back pointer that deletes nothing, whereas FEnfants owns its list.
    TNoeud *FParent = nullptr;
    ZEL_CLASS(TNoeud, "Ventes", void, ZEL_FIELD(FEnfants), ZEL_FIELD(FParent))
};

// Has no default constructor, so its description offers no Create function.
class TSansCreate {
public:
    explicit TSansCreate(int) {}
    ZEL_CLASS(TSansCreate, "Ventes", void)
};

} // namespace Ventes

using namespace Ventes;

TEST(TypeInfo, NamesKindsAndFieldOrder)
{
    EXPECT_EQ(TypeInfoOf<std::int32_t>()->Name, u"Integer");
    EXPECT_EQ(TypeInfoOf<std::uint8_t>()->Name, u"Byte");
    // These may be distinct C++ types of the same size (long long and long), yet they must share
    // one description.
    EXPECT_EQ(TypeInfoOf<qint64>(), TypeInfoOf<std::int64_t>());
    EXPECT_EQ(TypeInfoOf<long double>()->Name, u"Extended");
    EXPECT_EQ(TypeInfoOf<bool>()->Name, u"Boolean");
    EXPECT_TRUE(TypeInfoOf<QUuid>()->IsGUID());
    EXPECT_EQ(TypeInfoTDateTime()->Kind, TTypeKind::Float);
    EXPECT_NE(TypeInfoTDateTime(), TypeInfoOf<double>());
    EXPECT_EQ(TypeInfoOf<Nullable<std::int64_t>>()->Name, u"Nullable<System.Int64>");
    EXPECT_EQ(TypeInfoOf<TObjectList<TChien>>()->Name, u"TObjectList<Ventes.TChien>");
    EXPECT_EQ(TypeInfoOf<TList<std::int32_t>>()->Name, u"TList<System.Integer>");
    EXPECT_EQ(TypeInfoOf<std::vector<TAdresse>>()->Kind, TTypeKind::DynArray);

    const TTypeInfo *couleur = TypeInfoOf<TCouleur>();
    EXPECT_EQ(couleur->QualifiedName, u"Ventes.TCouleur");
    EXPECT_EQ(couleur->EnumNames, QStringList({"coRouge", "coVert", "coBleu"}));
    // coBleu follows coVert = 1 and so is 2, the highest value.
    EXPECT_EQ(couleur->MaxValue, 2);

    const TTypeInfo *client = TypeInfoOf<TChien>();
    EXPECT_EQ(client->Parent, TypeInfoOf<TAnimal>());
    QStringList names;
    // A class's own fields come before the inherited ones, each still tied to the class that
    // declares it.
    for (const TFieldPath &p : AllFields(client))
        names << p.Field->Name + u'@' + p.Field->DeclaringType->Name;
    EXPECT_EQ(names, QStringList({"FNaissance@TChien", "FPuce@TChien", "FEspece@TAnimal"}));
    EXPECT_EQ(AllFields(client)[0].Field->Type, TypeInfoTDateTime());
    EXPECT_EQ(TypeInfoOf<TAdresse>()->Fields[1].Annotations[0].Value(u"Value").toString(), u"cp");
    EXPECT_EQ(FindType(u"Ventes.TChien"), client);
}

TEST(TypeInfo, ActualClassAddressesAndCreation)
{
    TChien c;
    c.FEspece = QStringLiteral("Loup");
    c.FPuce = 7;
    std::unique_ptr<TAnimal> held = std::make_unique<TChien>();
    // Get receives the address of the unique_ptr, not of the object. It reports TChien although
    // the pointer is declared for TAnimal.
    const TObjectRef ref = TypeInfoOf<std::unique_ptr<TAnimal>>()->RefOps.Get(&held);
    EXPECT_EQ(ref.Class, TypeInfoOf<TChien>());
    EXPECT_EQ(ref.Object, static_cast<void *>(static_cast<TChien *>(held.get())));

    // The slots point into c itself, inherited fields included, so the casts must match each
    // field's real type.
    for (const TFieldSlot &slot : FieldsOf(TypeInfoOf<TChien>(), &c)) {
        if (slot.Field->Name == u"FEspece") {
            EXPECT_EQ(*static_cast<QString *>(slot.Address), u"Loup");
        } else if (slot.Field->Name == u"FPuce") {
            EXPECT_EQ(GetOrdinal(slot.Field->Type, slot.Address), 7);
        }
    }

    EXPECT_EQ(TypeInfoOf<TSansCreate>()->ClassOps.Create, nullptr);
    TOwnedObject created(TypeInfoOf<TNoeud>()->ClassOps.Create(), TypeInfoOf<TNoeud>());
    ASSERT_TRUE(created);
    // Walks the cycle: TNoeud's first field is a unique_ptr to a list, whose element type leads
    // back to the same TNoeud description.
    const TTypeInfo *enfants = AllFields(TypeInfoOf<TNoeud>())[0].Field->Type;
    EXPECT_EQ(enfants->RefOps.Storage, TRefStorage::Unique);
    EXPECT_EQ(enfants->ClassType()->ListOps->SlotType->ClassType(), TypeInfoOf<TNoeud>());
    EXPECT_EQ(ListClassOf(enfants->ClassType()), enfants->ClassType());
}

TEST(TypeInfo, OrdinalStorageBySize)
{
    struct Row {
        const TTypeInfo *type;
        qint64 stored;
        qint64 read;
    };
    // Eight bytes hold the widest value here. Clearing them before each row keeps the previous
    // row's bytes out of the result.
    std::int64_t storage = 0;
    // The size and the sign both matter: int8 -1 and uint8 255 are the same byte, FF, but must
    // read back differently.
    const Row rows[] = {
        {TypeInfoOf<std::int8_t>(), -1, -1},   {TypeInfoOf<std::uint8_t>(), 255, 255},
        {TypeInfoOf<std::int16_t>(), -300, -300}, {TypeInfoOf<std::uint16_t>(), 65535, 65535},
        {TypeInfoOf<std::uint32_t>(), 4294967295LL, 4294967295LL}, {TypeInfoOf<TCouleur>(), 2, 2},
        {TypeInfoOf<bool>(), 1, 1},
    };
    for (const Row &r : rows) {
        storage = 0;
        SetOrdinal(r.type, &storage, r.stored);
        EXPECT_EQ(GetOrdinal(r.type, &storage), r.read) << r.type->Name.toStdString();
    }
}
