#include "connectors/DMConnexionPLugCOALA.h"
#include <gtest/gtest.h>
