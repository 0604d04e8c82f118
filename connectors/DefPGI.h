#pragma once
// The Cegid PGI Expert connector's one table.
#include "connectors/GlobalLiaisonPlugs.h"

// The fiscal years of the current client as the last fiscal-year statement read them, most
// recent code first; CodeExercice, DateDebut and DateFin as the server wrote them.
extern ArrayExercice TabListeExercicesPGI;
