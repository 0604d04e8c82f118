// The deserialiser and the one-call JSON routines over the test types of every kind:
// records, objects, lists, owned and raw references, wrappers.
#include "foundation/GlobalJson.h"
#include "platform/rtl/Exceptions.h"
#include "tests/foundation/JsonTestTypes.h"
#include "tests/fuzz/FuzzInput.h"

using namespace Ventes;

namespace {

// Reading and writing share one try block, so a text that fails to read is never written. Only
// rtl::Exception counts as a normal refusal; anything else thrown leaves the function and ends the
// run.
template <class T> void Read(const QString &json)
{
    try {
        T target{};
        TJSONDeSerialiseur reader;
        reader.JsonVersElement(json, target);
        TJsonSerialiseur writer;
        // The condition is settled at compile time: for a type that is not WrittenInPlace the
        // writing call is not even instantiated, and the type is only read.
        if constexpr (rtl::WrittenInPlace<T>)
            writer.ElementVersJSONString(target);
    } catch (const rtl::Exception &) {
    }
}

// The reader creates the object here instead of filling a given one. The unique_ptr keeps
// ownership while the writer borrows the raw pointer, so the object is freed even when writing
// throws.
template <class T> void ReadObject(const QString &json)
{
    try {
        TJSONDeSerialiseur reader;
        std::unique_ptr<T> object = reader.JsonVersObjet<T>(json);
        TJsonSerialiseur writer;
        writer.ObjetVersJSONString(object.get());
    } catch (const rtl::Exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString json = zelfuzz::Text(data, size);
    Read<TValeurs>(json);
    Read<TLot>(json);
    Read<std::vector<TAdresse>>(json);
    Read<std::unique_ptr<TClient>>(json);
    Read<std::unique_ptr<TCommande>>(json);
    Read<std::unique_ptr<TNoeud>>(json);
    Read<std::shared_ptr<TCompte>>(json);
    Read<std::vector<std::unique_ptr<TPersonne>>>(json);
    ReadObject<TClients>(json);
    ReadObject<TEntite>(json);
    ReadObject<TAvecEntiers>(json);
    ReadObject<TMaListe>(json);
    try {
        TValeurs v;
        JsonVersRecord(json, v, TFormatDateJSON::Concatener);
        QString back;
        RecordVersJson(back, v);
    } catch (const rtl::Exception &) {
    }
    try {
        LireChaineJson(QStringLiteral("a.b[1].c"), json, QString());
        LireEntierJson(QStringLiteral("items[0]"), json, 0);
        // The name searched for is the input's own first eight characters.
        TrouverValeurTexteJson(json.left(8), json);
    } catch (const rtl::Exception &) {
    }
    return 0;
}
