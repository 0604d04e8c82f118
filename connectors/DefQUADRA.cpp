/*
 * Gives the two Quadratus tables their single definition.
 */
#include "connectors/DefQUADRA.h"

ArrayStructExerciceQuadra TabExercicesQuadra;
ArrayDossierPlug TabDossiersQuadra;
