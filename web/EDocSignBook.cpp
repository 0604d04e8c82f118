/*
 * Registers the sign-book interface and its types under one namespace. Descriptors that need other
 * names on the wire are built as local variables, adjusted, and only then moved into the registry;
 * the rest go in directly.
 */
#include "web/EDocSignBook.h"

#include <mutex>

namespace {

void Enregistrer()
{
    TRegistreSoap &registre = RegistreSoap();
    const QString &espace = EspaceEDocSignBook;
    registre.EnregistrerInterface(InterfaceEDoc(SignBookServicePortType::InfoInterface(), espace));

    registre.EnregistrerType(TypeTableauSoap<stringArray>(espace));
    TTypeSoap document = TypeClasseSoap<PublicWSDocument>(espace);
    TTypeSoap json = TypeClasseSoap<PublicWSSignbookJSON>(espace);
    TTypeSoap parapheur = TypeClasseSoap<PublicWSSignbook>(espace);
    // All three classes declare name_. The loop goes over pointers so that it changes the
    // descriptors themselves and not copies of them.
    for (TTypeSoap *t : {&document, &json, &parapheur})
        t->Propriete(QStringLiteral("name_")).NomExterne = QStringLiteral("name");
    // Names the element that stands for each entry of an array property, so an entry of steps is
    // written as PublicWSStep.
    parapheur.Propriete(QStringLiteral("steps")).NomItem = QStringLiteral("PublicWSStep");
    parapheur.Propriete(QStringLiteral("documents")).NomItem = QStringLiteral("PublicWSDocument");
    TTypeSoap etape = TypeClasseSoap<PublicWSStep>(espace);
    etape.Propriete(QStringLiteral("docIdsToSign")).NomItem = QStringLiteral("string");

    registre.EnregistrerType(std::move(document));
    registre.EnregistrerType(std::move(json));
    registre.EnregistrerType(std::move(parapheur));
    registre.EnregistrerType(TypeClasseSoap<PublicWSResponse>(espace));
    registre.EnregistrerType(std::move(etape));
    registre.EnregistrerType(TypeTableauSoap<PublicWSDocumentArray>(espace));
    registre.EnregistrerType(TypeTableauSoap<PublicWSStepArray>(espace));
}

} // namespace

void EnregistrerEDocSignBook()
{
    static std::once_flag fait;
    std::call_once(fait, Enregistrer);
}
