// Serves a small scenario of the fake update server for the demo: the suite (with its
// program), the common files and two products of the catalogue on channel "PROD", until
// stdin closes or a signal comes. On stdin, "publier" publishes the first product's next
// delivery, "requetes" prints and clears the counts of the requests served, and "lent" makes
// every chunk wait 150 ms (so that a window shows the download under way).
#include "foundation/GlobalTypes.h"
#include "installer/DefGestionMAJ.h"
#include "tests/support/fake_update_server.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

volatile std::sig_atomic_t stop = 0;

zeltest::FakeDelivery Livraison(const QString &code, int premierId, int numLivraison = 3)
{
    zeltest::FakeDelivery d;
    d.Guid = code == QStringLiteral("CZEL") ? GUIDCommun
                                             : ListeApplications()[RecupererIndiceApplication(code)].GUIDProduit;
    d.NumLivraison = numLivraison;
    d.NomVersion = QStringLiteral("2026.%1").arg(numLivraison);
    if (code == ListeApplications()[IndiceZELSuite].Code)
        d.Fichiers.push_back({premierId + 50, numLivraison, QStringLiteral("ZELSuite.exe"), QStringLiteral("<EXE>"),
                              QByteArray("#!/bin/sh\necho \"ZEL Suite de démonstration\"\n"), 65536, false, 0, {}});
    d.Fichiers.push_back({premierId, numLivraison, code + QStringLiteral(".bin"), QStringLiteral("<EXE>"),
                          QByteArray(300000, char('A' + (premierId + numLivraison) % 26)), 65536, false, 0, {}});
    d.Fichiers.push_back({premierId + 1, numLivraison, QStringLiteral("lisezmoi.txt"), QStringLiteral("<EXE>\\Aide"),
                          QByteArray("Version de démonstration ") + QByteArray::number(numLivraison) + "\r\n", 0, true, 0, {}});
    return d;
}

} // namespace

int main()
{
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    zeltest::FakeUpdateServer server;
    server.AddChannel(QStringLiteral("PROD"));
    server.AddDelivery(Livraison(OrdreInstallation()[0], 10));
    server.AddDelivery(Livraison(QStringLiteral("CZEL"), 100));
    const QString produits[] = {OrdreInstallation()[2], OrdreInstallation()[3]};
    int id = 200;
    for (const QString &code : produits) {
        server.AddDelivery(Livraison(code, id));
        id += 100;
    }
    std::cout << server.BaseUrl().toStdString() << std::endl;
    std::string line;
    while (!stop && std::getline(std::cin, line)) {
        if (line == "publier") {
            server.AddDelivery(Livraison(produits[0], 1000, 4));
            std::cout << "publié : " << produits[0].toStdString() << " livraison 4" << std::endl;
        } else if (line == "lent") {
            zeltest::Fault lent;
            lent.Operation = "Fichier";
            lent.Kind = zeltest::FaultKind::Delay;
            lent.DelayMs = 150;
            server.InjectFault(lent);
            std::cout << "morceaux ralentis" << std::endl;
        } else if (line == "requetes") {
            std::cout << "requêtes : InfoMAJ " << server.Count("InfoMAJ") << ", morceaux " << server.Count("Fichier")
                      << ", CDN " << server.Count("cdn") << std::endl;
            server.ClearRequests();
        }
    }
    return 0;
}
