// The column grid against QTableView over a QStandardItemModel holding the same data:
// filling 100,000 rows x 10 columns, paging from the top to the bottom one page at a time
// with each page painted in a shown window, and searching a text found only in the last
// cell (QAbstractItemModel::match over every column). Prints each ratio, ours over the
// reference's (target: at most 1.0).
#include "bench/BenchWidgets.h"
#include "bench/RatioReporter.h"
#include "platform/rtl/Application.h"
#include "platform/tms/AdvGrid.h"
#include "platform/vcl/Forms.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vcl;
using namespace tms;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;
constexpr int kWidth = 900;
constexpr int kHeight = 600;
constexpr int kRowHeight = 22;
constexpr int kColWidth = 88;

const QString &Needle()
{
    // None of the patterns in Texts() contains this text, so a search that finds it has gone as
    // far as the last cell.
    static const QString needle = QStringLiteral("Dernière écriture");
    return needle;
}

// The texts of every cell, made once so that both sides only store them.
const std::vector<QString> &Texts()
{
    // Stored row by row: the text of cell (r, c) is at r * kCols + c, an order both fill functions
    // rely on.
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        t.reserve(size_t(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                // The needle takes the place of the last cell's text, which would have been an
                // account. Row 5 begins "Compte 401005", "35,05", "Libellé 5-2": the cents are
                // padded to two digits.
                if (r == kRows - 1 && c == kCols - 1)
                    t.push_back(Needle());
                else if (c % 3 == 0)
                    t.push_back(QStringLiteral("Compte %1").arg(401000 + r));
                else if (c % 3 == 1)
                    t.push_back(QStringLiteral("%1,%2").arg(r * 7 % 10000).arg(r % 100, 2, 10, QChar(u'0')));
                else
                    t.push_back(QStringLiteral("Libellé %1-%2").arg(r).arg(c));
            }
        return t;
    }();
    return texts;
}

void FillOurs(TAdvColumnGrid &grid)
{
    const auto &t = Texts();
    grid.BeginUpdate();
    grid.SetColCount(kCols);
    grid.SetFixedCols(0);
    // Grid row 0 gets no text, so data row r goes to grid row r + 1 and the last one, 99999, to
    // row 100000. With no fixed column, data and grid columns have the same number.
    grid.SetRowCount(kRows + 1);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetCells(c, r + 1, t[size_t(r) * kCols + c]);
    grid.EndUpdate();
}

void FillQt(QStandardItemModel &model)
{
    const auto &t = Texts();
    model.setColumnCount(kCols);
    model.setRowCount(kRows);
    // The model takes ownership of each item given to setItem and frees it. Its size is set
    // beforehand, so it does not have to grow on the way.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            model.setItem(r, c, new QStandardItem(t[size_t(r) * kCols + c]));
}

// Both windows, filled with the same texts and shown once, serve the paging and search benchmarks.
// The struct does not delete form and grid itself. The model is declared before the view so that
// the view, which points to it, is destroyed first.
struct Windows {
    Windows()
    {
        form = new TForm(&rtl::Application());
        form->SetBorderStyle(bsNone);
        form->SetPosition(poDesigned);
        form->SetBounds(0, 0, kWidth, kHeight);
        grid = new TAdvColumnGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDefaultColWidth(kColWidth);
        grid->SetDefaultRowHeight(kRowHeight);
        FillOurs(*grid);
        form->Show();

        FillQt(model);
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        // Fixed heights of kRowHeight, as in our grid, keep the pages of both sides comparable and
        // spare the view any resizing of rows to their contents.
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->hide();
        view.horizontalHeader()->setDefaultSectionSize(kColWidth);
        view.setGeometry(0, 0, kWidth, kHeight);
        view.show();
        // A few turns of the event loop let the pending show and layout events run before anything
        // is measured.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    TForm *form;
    TAdvColumnGrid *grid;
    QStandardItemModel model;
    QTableView view;
};

std::unique_ptr<Windows> gWindows;
// Callers take the windows before their timing loop, so the cost of building them stays out of the
// results.
Windows &TheWindows()
{
    if (!gWindows)
        gWindows = std::make_unique<Windows>();
    return *gWindows;
}

void BM_AdvGrid_Fill(benchmark::State &state)
{
    // Makes the texts before the loop; otherwise the first fill would also pay for formatting a
    // million strings.
    Texts();
    for (auto _ : state) {
        // Making and destroying the grid is timed along with the fill, as it is for the model and
        // view on the other side.
        TAdvColumnGrid grid;
        FillOurs(grid);
        benchmark::DoNotOptimize(grid.RowCount());
    }
}

void BM_QStandardItemModel_Fill(benchmark::State &state)
{
    Texts();
    for (auto _ : state) {
        // filled first, then shown by a view: a view attached during the fill costs far more
        QStandardItemModel model;
        FillQt(model);
        QTableView view;
        view.setModel(&model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_AdvGrid_Paging(benchmark::State &state)
{
    TAdvColumnGrid *grid = TheWindows().grid;
    int pages = 0;
    for (auto _ : state) {
        grid->SetTopRow(1);
        // Paints at once. Without it, successive moves of the top row could end in a single paint
        // of the last position.
        UpdateWindow(grid->Handle());
        // Starts at 1, the first data row. The step is the grid's own count of visible rows, read
        // again after each page, and must stay above zero for the loop to end.
        for (int top = 1; top < grid->RowCount(); top += grid->VisibleRowCount()) {
            grid->SetTopRow(top);
            UpdateWindow(grid->Handle());
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
}

void BM_QTableView_Paging(benchmark::State &state)
{
    QTableView &view = TheWindows().view;
    QScrollBar *bar = view.verticalScrollBar();
    // Whole rows only: a viewport 570 high gives 570 / 22 = 25. Rounding down means no row is
    // skipped between two pages.
    const int page = view.viewport()->height() / kRowHeight;
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        view.viewport()->repaint();
        for (int top = 0; top < kRows; top += page) {
            // With the view's default scrolling by item, the bar's value is a row number. Values
            // beyond its maximum are clamped, so the last step shows the end of the table.
            bar->setValue(top);
            view.viewport()->repaint();
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
}

void BM_AdvGrid_Search(benchmark::State &state)
{
    TAdvColumnGrid *grid = TheWindows().grid;
    for (auto _ : state) {
        const TPoint found = grid->FindFirst(Needle(), fnDirectionLeftRight);
        // The needle is in the last data row, kRows - 1, which is grid row kRows because of the
        // heading row.
        if (found.Y != kRows)
            state.SkipWithError("not found");
    }
}

void BM_QStandardItemModel_Search(benchmark::State &state)
{
    QStandardItemModel &model = TheWindows().model;
    for (auto _ : state) {
        QModelIndexList hits;
        // match() searches the column of its start index, hence one call per column, stopping at
        // the first hit. Columns 0 to 8 are read in full for nothing, and column 9 answers at its
        // last row.
        for (int c = 0; c < kCols && hits.isEmpty(); ++c)
            hits = model.match(model.index(0, c), Qt::DisplayRole, Needle(), 1, Qt::MatchContains);
        if (hits.isEmpty() || hits.first().row() != kRows - 1)
            state.SkipWithError("not found");
    }
}

} // namespace

// The unit has to be the same for both sides of a ratio, since the reporter keeps times in the
// unit of their benchmark. The macro ends on the benchmark pointer, so Iterations can be chained
// after it.
#define REPEATED(bm) BENCHMARK(bm)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
REPEATED(BM_AdvGrid_Fill)->Iterations(1);
REPEATED(BM_QStandardItemModel_Fill)->Iterations(1);
// a whole paging takes seconds: three medians are enough
BENCHMARK(BM_AdvGrid_Paging)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QTableView_Paging)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->Iterations(1);
REPEATED(BM_AdvGrid_Search);
REPEATED(BM_QStandardItemModel_Search);

int main(int argc, char **argv)
{
    // The screen as the program has it: our DPI, no scaling by Qt; no display needed.
    PrepareWidgetEnvironment();
    QApplication app(argc, argv);
    InitialiserEntrelace(argc, argv);
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // The names must match the benchmark functions exactly: PrintRatio prints nothing when either
    // is absent, as when a filter left it out.
    auto ratio = [&](const char *what, const char *ours, const char *theirs, double target) {
        PrintRatio(t, "bench_advgrid", 34, what, ours, theirs, target);
    };
    ratio("fill / QStandardItemModel", "BM_AdvGrid_Fill", "BM_QStandardItemModel_Fill", 1.0);
    ratio("paging / QTableView", "BM_AdvGrid_Paging", "BM_QTableView_Paging", 1.0);
    ratio("search / QStandardItemModel::match", "BM_AdvGrid_Search", "BM_QStandardItemModel_Search", 1.0);
    std::fflush(stdout);
    // The view is a widget and has to go before the QApplication, which is destroyed when main
    // returns.
    gWindows.reset();
    ResetForms();
    benchmark::Shutdown();
    return 0;
}
