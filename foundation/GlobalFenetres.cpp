#include "foundation/GlobalFenetres.h"

void ValiderControleActif(bool) {}

void DonnerFocusControle(rtl::TComponent *) {}
