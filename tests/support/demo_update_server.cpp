// Serves a small scenario of the fake update server for the demo: the common files and
// two products of the catalogue on channel "PROD", until stdin closes or a signal comes.
#include "foundation/GlobalTypes.h"
#include "installer/DefGestionMAJ.h"
#include "tests/support/fake_update_server.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

volatile std::sig_atomic_t stop = 0;

zeltest::FakeDelivery Livraison(const QString &code, int premierId)
{
    zeltest::FakeDelivery d;
    d.Guid = code == QStringLiteral("CZEL") ? GUIDCommun
                                             : ListeApplications()[RecupererIndiceApplication(code)].GUIDProduit;
    d.NumLivraison = 3;
    d.NomVersion = QStringLiteral("2026.3");
    d.Fichiers.push_back({premierId, 3, code + QStringLiteral(".bin"), QStringLiteral("<EXE>"),
                          QByteArray(300000, char('A' + premierId % 26)), 65536, false, 0});
    d.Fichiers.push_back({premierId + 1, 3, QStringLiteral("lisezmoi.txt"), QStringLiteral("<EXE>\\Aide"),
                          QByteArray("Version de démonstration\r\n"), 0, true, 0});
    return d;
}

} // namespace

int main()
{
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    zeltest::FakeUpdateServer server;
    server.AddChannel(QStringLiteral("PROD"));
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
    }
    return 0;
}
