/*
 * Gives the PGI fiscal-year table its single definition.
 */
#include "connectors/DefPGI.h"

ArrayExercice TabListeExercicesPGI;
