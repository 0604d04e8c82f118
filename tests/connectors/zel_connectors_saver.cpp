// Saves the connector settings file again and again, each time with one large exclusion
// list of a single letter, alternating "A" and "B": prints "saved" after the first save,
// then goes on until it is killed.
//   zel_connectors_saver FILE LENGTH
#include "connectors/GlobalFichierDossiersZEL.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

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
    for (unsigned tour = 0;; ++tour) {
        params.TabPlugs[0].DossiersExclus = QString(longueur, tour % 2 ? u'B' : u'A');
        EcrireFichierParamsPlug(params);
        if (tour == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
