/*
 * Counts whole months between two dates from their decoded year, month and day.
 */
#include "foundation/GlobalCalculDates.h"

int NombreMoisEntre(rtl::TDateTime premiere, rtl::TDateTime seconde)
{
    if (premiere == seconde)
        return 0;
    rtl::Word y1, m1, d1, y2, m2, d2;
    rtl::DecodeDate(premiere, y1, m1, d1);
    rtl::DecodeDate(seconde, y2, m2, d2);
    // 31 January to 28 February counts 1 here, then 0 because 28 is below 31.
    int mois = (y2 * 12 + m2) - (y1 * 12 + m1);
    if (d2 < d1)
        --mois;
    return mois;
}
