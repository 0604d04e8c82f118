// Saves the connector settings file again and again, each time with one large exclusion
// list that does not compress (ListeDeTour of the round): prints "saved" after the first
// save, then goes on until it is killed. Given a LIMIT, the process may write files of at
// most LIMIT bytes: the kernel kills it in the middle of the write that passes it.
//   zel_connectors_saver FILE LENGTH [LIMIT]
#include "connectors/GlobalFichierDossiersZEL.h"
#include "tests/connectors/liste_de_tour.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString fichier = QString::fromLocal8Bit(argv[1]);
    const int longueur = QString::fromLatin1(argv[2]).toInt();
    StructParamsPlug params;
    params.TabPlugs = TabPlugsDefaut;
    params.NomDossiersZEL = fichier;
    params.CheminFichiersParametrage = QFileInfo(fichier).absolutePath();
    if (argc > 3) {
        const rlim_t limite = rlim_t(QString::fromLatin1(argv[3]).toLongLong());
        const rlimit r{limite, limite};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            return 3;
        std::puts("limited");
        std::fflush(stdout);
    }
    for (unsigned tour = 0;; ++tour) {
        params.TabPlugs[0].DossiersExclus = ListeDeTour(tour, longueur);
        EcrireFichierParamsPlug(params);
        if (tour == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
