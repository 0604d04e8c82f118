#pragma once
// The exclusion list the saver writes at one round: "round:" then letters and digits from a
// generator seeded by the round, so that the file does not compress and each round's list
// is known to the test.
#include <QString>
#include <random>

inline QString ListeDeTour(unsigned tour, int longueur)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString texte = QString::number(tour) + u':';
    std::mt19937 generateur(tour);
    texte.reserve(longueur);
    while (texte.size() < longueur)
        texte += QChar(alphabet[generateur() % 36]);
    return texte;
}

// The round a list was written at, or -1 when it is not one whole list of that length.
inline long long TourDeListe(const QString &texte, int longueur)
{
    bool ok = false;
    const unsigned tour = texte.section(u':', 0, 0).toUInt(&ok);
    return ok && texte == ListeDeTour(tour, longueur) ? (long long)tour : -1;
}
