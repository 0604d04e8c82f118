#pragma once
// The Cegid Quadratus connector's own records and its two unit-wide tables.
#include "connectors/GlobalLiaisonPlugs.h"

#include <QString>
#include <cstdint>
#include <vector>

// One fiscal year found in the Quadratus files.
struct StructExerciceQuadra {
    QString DateDebut;      // "dd/mm/yyyy"
    QString DateFin;        // "dd/mm/yyyy"
    std::int32_t Duree = 0; // months
    // The folder that holds the client folders of that year: the "DC" folder of CPTA for
    // the current year, an archive ("DA*") folder for a closed one.
    QString CheminDossier;
    QString NomBase;        // "QCompta.accdb" or "QCompta.mdb", as spelt on disk
    friend bool operator==(const StructExerciceQuadra &, const StructExerciceQuadra &) = default;
};
using ArrayStructExerciceQuadra = std::vector<StructExerciceQuadra>;

// The years of the client read last: entry 0 the current year, then the archives, newest
// first, each starting on another date than the entry before it.
extern ArrayStructExerciceQuadra TabExercicesQuadra;
// The pick list of clients, filled once and kept between selections (the picker's reload
// fills it again).
extern ArrayDossierPlug TabDossiersQuadra;
