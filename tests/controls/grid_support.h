#pragma once
// What the grid tests share: an object that counts its destructions, and a grid of one
// fixed row whose data rows read "r1", "r2" ... in column 1.
#include "platform/tms/AdvGridModel.h"

#include <QString>
#include <QStringList>

namespace gridtest {

struct Tracked {
    explicit Tracked(int &deaths) : deaths(&deaths) {}
    ~Tracked() { ++*deaths; }
    int *deaths;
};

inline void Rows(tms::TGridModel &grid, int n)
{
    grid.SetRowCount(grid.FixedRows() + n + grid.FixedFooters());
    for (int r = 1; r <= n; ++r)
        grid.SetCells(1, r, QStringLiteral("r%1").arg(r));
}

inline QStringList Column1(const tms::TGridModel &grid)
{
    QStringList out;
    for (int r = grid.FirstDataRow(); r <= grid.LastDataRow(); ++r)
        out << grid.Cells(1, r);
    return out;
}

} // namespace gridtest
