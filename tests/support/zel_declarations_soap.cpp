// A program that uses the web library as the suite's programs do: it makes the library's
// start-up call and references no service unit itself, then prints what the SOAP registry
// holds, one line per interface: name, namespace, operations, types of its namespace.
#include "web/DeclarationsSoap.h"
#include "web/RegistreSoap.h"

#include <cstdio>

int main()
{
    EnregistrerDeclarationsSoap();
    for (const TInterfaceSoap &info : RegistreSoap().Interfaces()) {
        const QString ligne = QStringLiteral("%1 %2 %3 %4\n")
                                  .arg(info.Nom, info.Espace)
                                  .arg(info.Operations.size())
                                  .arg(RegistreSoap().Types(info.Espace).size());
        std::fputs(ligne.toUtf8().constData(), stdout);
    }
    return 0;
}
