#pragma once
// Date arithmetic of the library.
#include "platform/rtl/DateTime.h"

// Whole months from the first date to the second: the month difference, one less when
// the second date's day is lower than the first's; negative when the second lies before.
// 0 when both are the same moment.
int NombreMoisEntre(rtl::TDateTime premiere, rtl::TDateTime seconde);
