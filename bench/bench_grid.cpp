// The grid against QTableView over a QStandardItemModel behind a QSortFilterProxyModel,
// both holding the same 100,000 rows of 10 columns (integers, amounts and texts; numbers
// held as numbers): filling it, sorting by an amount column, sorting by a text column (case
// ignored on both sides), scrolling from the top to the bottom one page at a time with each
// page shown and then rendered into an image, and copying every row to the clipboard as quoted
// tab-separated text (the reference builds the same text from its model, having no such
// copy of its own). The two sides alternate. Prints one ratio per step, ours over the
// reference's (target: at most 1.0), and whether both copies gave the same text.
#include "bench/BenchWidgets.h"
#include "bench/RatioReporter.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/rtl/Application.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.ZELGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace vcl;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;
constexpr int kWidth = 900;
constexpr int kHeight = 500;
// Both sides show as many rows per page: ours take the reference's row height.
int gRowHeight = 30;

// The columns: what each holds, as both sides type it.
enum TKind { kInt, kAmount, kText };
constexpr TKind kKinds[kCols] = {kInt, kText, kAmount, kText, kInt, kAmount, kText, kInt, kAmount, kText};
constexpr int kAmountCol = 2;
constexpr int kTextCol = 1;
constexpr int kIdCol = 0;

// One row of values, the same for both sides.
struct TRowData {
    int ints[kCols] = {};
    double amounts[kCols] = {};
    QString texts[kCols];
};

std::vector<TRowData> MakeData()
{
    std::mt19937 random(20261227);
    static const char *const words[] = {"compte", "Client", "FOURNISSEUR", "banque", "Caisse", "tva", "Achats",
                                        "ventes", "Immobilisation", "charges", "Produits", "capital"};
    std::vector<TRowData> data(kRows);
    for (int r = 0; r < kRows; ++r) {
        TRowData &d = data[std::size_t(r)];
        for (int c = 0; c < kCols; ++c) {
            switch (kKinds[c]) {
            case kInt: d.ints[c] = c == kIdCol ? r + 1 : int(random() % 100000) + 1; break;
            // Cents: both sides write them the same way (no binary noise in 15 digits).
            case kAmount: d.amounts[c] = double(std::int64_t(random() % 200000000) - 100000000) / 100.0 + 0.01; break;
            case kText:
                d.texts[c] = QStringLiteral("%1 %2").arg(QLatin1String(words[random() % std::size(words)])).arg(random() % 1000000);
                break;
            }
        }
    }
    return data;
}

const std::vector<TRowData> &Data()
{
    static const std::vector<TRowData> data = MakeData();
    return data;
}

// --- ours

struct Ours {
    TForm *form = nullptr;
    TZELGrid *grid = nullptr;
    void Build()
    {
        form = new TForm();
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, kWidth, kHeight);
        grid = new TZELGrid(form);
        grid->SetBounds(0, 0, kWidth, kHeight);
        grid->SetParent(form);
        grid->SetColCount(kCols);
        for (int c = 0; c < kCols; ++c) {
            TZELColumn *column = grid->ColumnAt(c);
            column->SetDataType(kKinds[c] == kInt ? dtInteger : kKinds[c] == kAmount ? dtFloat : dtText);
            column->SetWidth(kWidth / kCols);
        }
        grid->Defaults().SetRowHeight(gRowHeight);
        grid->BeginUpdate();
        for (const TRowData &d : Data())
            grid->AddRow({d.ints[0], d.texts[1], d.amounts[2], d.texts[3], d.ints[4], d.amounts[5], d.texts[6],
                          d.ints[7], d.amounts[8], d.texts[9]});
        grid->EndUpdate(true);
        form->Show();
        QCoreApplication::processEvents();
    }
    void Free()
    {
        delete form;
        form = nullptr;
        grid = nullptr;
        QCoreApplication::processEvents();
    }
    void PaintPage(QImage &image) { ClientWidgetOf(grid)->render(&image); }
};

// --- the reference

struct Theirs {
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    std::unique_ptr<QTableView> view;
    void Build()
    {
        model = std::make_unique<QStandardItemModel>(0, kCols);
        for (const TRowData &d : Data()) {
            QList<QStandardItem *> items;
            items.reserve(kCols);
            for (int c = 0; c < kCols; ++c) {
                auto *item = new QStandardItem();
                switch (kKinds[c]) {
                case kInt: item->setData(d.ints[c], Qt::DisplayRole); break;
                case kAmount: item->setData(d.amounts[c], Qt::DisplayRole); break;
                case kText: item->setData(d.texts[c], Qt::DisplayRole); break;
                }
                items << item;
            }
            model->appendRow(items);
        }
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
        proxy->setSourceModel(model.get());
        view = std::make_unique<QTableView>();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(gRowHeight);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setDefaultSectionSize(kWidth / kCols);
        view->setModel(proxy.get());
        view->resize(kWidth, kHeight);
        view->show();
        QCoreApplication::processEvents();
    }
    void Free()
    {
        view.reset();
        proxy.reset();
        model.reset();
        QCoreApplication::processEvents();
    }
    void PaintPage(QImage &image) { view->viewport()->render(&image); }
    // The grid's copy: every row in display order, fields quoted when they hold a tab, a
    // quote or a line break, empty for zero numbers, lines ending with CR LF.
    QString CopyText() const
    {
        QString text;
        const int rows = proxy->rowCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c > 0)
                    text += u'\t';
                const QVariant v = proxy->data(proxy->index(r, c));
                QString field;
                switch (kKinds[c]) {
                case kInt:
                    if (const int n = v.toInt())
                        field = QString::number(n);
                    break;
                case kAmount:
                    if (const double x = v.toDouble())
                        field = QString::number(x, 'g', 15);
                    break;
                case kText: field = v.toString(); break;
                }
                if (field.contains(u'\t') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n'))
                    field = u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
                text += field;
            }
            text += QStringLiteral("\r\n");
        }
        return text;
    }
};

int ReferenceRowHeight()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Compte 1"));
    QTableView view;
    view.setModel(&model);
    return std::max(1, view.verticalHeader()->defaultSectionSize());
}

std::unique_ptr<Ours> gOurs;
std::unique_ptr<Theirs> gTheirs;
Ours &TheOurs() { return BuiltOnce(gOurs); }
Theirs &TheTheirs() { return BuiltOnce(gTheirs); }

void BM_Grid_Fill(benchmark::State &state)
{
    Data();
    TimeBuild<Ours>(state);
}

void BM_QTableView_Fill(benchmark::State &state)
{
    Data();
    TimeBuild<Theirs>(state);
}

// --- sorting: each run starts from the rows in their first order

void SortOurs(TZELGrid &grid, int col)
{
    grid.SetSortCol(col);
    grid.SetSortOrder(TNodeTree::soAsc);
    grid.SortRows();
}

// The sorted column's keys in display order (texts without case), to compare both sides.
std::map<int, QStringList> gOursOrder, gTheirsOrder;
QString OrderKey(const QVariant &v, int col)
{
    return kKinds[col] == kText ? v.toString().toLower() : QString::number(v.toDouble(), 'g', 17);
}

void BenchSortOurs(benchmark::State &state, int col)
{
    Ours &o = TheOurs();
    for (auto _ : state) {
        state.PauseTiming();
        SortOurs(*o.grid, kIdCol);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        SortOurs(*o.grid, col);
        QCoreApplication::processEvents();
    }
    QStringList &keys = gOursOrder[col];
    keys.clear();
    for (int r = 0; r < o.grid->RowCount(); ++r) {
        const TZELValue v = o.grid->Cells(col, r);
        keys << OrderKey(kKinds[col] == kText ? QVariant(v.AsString()) : QVariant(v.AsFloat()), col);
    }
}
void BM_Grid_SortAmount(benchmark::State &state) { BenchSortOurs(state, kAmountCol); }
void BM_Grid_SortText(benchmark::State &state) { BenchSortOurs(state, kTextCol); }

void SortTheirs(benchmark::State &state, int col)
{
    Theirs &t = TheTheirs();
    for (auto _ : state) {
        state.PauseTiming();
        t.view->sortByColumn(kIdCol, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        t.view->sortByColumn(col, Qt::AscendingOrder);
        QCoreApplication::processEvents();
    }
    QStringList &keys = gTheirsOrder[col];
    keys.clear();
    for (int r = 0; r < t.proxy->rowCount(); ++r)
        keys << OrderKey(t.proxy->data(t.proxy->index(r, col)), col);
}
void BM_QTableView_SortAmount(benchmark::State &state) { SortTheirs(state, kAmountCol); }
void BM_QTableView_SortText(benchmark::State &state) { SortTheirs(state, kTextCol); }

// --- paging

// ZEL_BENCH_PAGES names a folder where each side's last page is saved, to look at.
void SavePage(const char *side, const QImage &image)
{
    if (const char *folder = getenv("ZEL_BENCH_PAGES"))
        image.save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(folder), QLatin1String(side)));
}

void BM_Grid_Paging(benchmark::State &state)
{
    Ours &o = TheOurs();
    o.grid->Selection().Hide(); // both sides page without a selection
    QImage image(ClientWidgetOf(o.grid)->size(), QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        const int page = o.grid->GetViewHeight();
        for (int top = 0; top < o.grid->TotalHeight(); top += page) {
            o.grid->SetTopPos(top);
            o.PaintPage(image);
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    SavePage("grid", image);
}

void BM_QTableView_Paging(benchmark::State &state)
{
    Theirs &t = TheTheirs();
    t.view->clearSelection();
    QImage image(t.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = t.view->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        for (int top = 0; top <= bar->maximum(); top += bar->pageStep()) {
            bar->setValue(top);
            // Shown at once, as ours shows the page its scroll uncovers before it returns.
            t.view->viewport()->repaint();
            t.PaintPage(image);
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    SavePage("qtableview", image);
}

// --- copying everything

QString gOursCopy, gTheirsCopy;

void BM_Grid_Copy(benchmark::State &state)
{
    Ours &o = TheOurs();
    SortOurs(*o.grid, kIdCol); // the rows as the reference's copy holds them
    o.grid->SetMultiSelect(msRow);
    o.grid->SetItemIndex(0);
    o.grid->Selection().SetSelStart(0);
    o.grid->Selection().SetSelEnd(o.grid->RowCount() - 1);
    for (auto _ : state) {
        o.grid->CopyToClipboard();
        state.PauseTiming();
        gOursCopy = Clipboard().AsText(); // as the program reads it back: lines end with CR LF
        state.ResumeTiming();
    }
}

void BM_QTableView_Copy(benchmark::State &state)
{
    Theirs &t = TheTheirs();
    t.view->sortByColumn(kIdCol, Qt::AscendingOrder); // the rows as ours hold them
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const QString text = t.CopyText();
        QGuiApplication::clipboard()->setText(text);
        state.PauseTiming();
        gTheirsCopy = text;
        state.ResumeTiming();
    }
}

} // namespace

#define STEP(bm, reps) BENCHMARK(bm)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->Iterations(1)
STEP(BM_Grid_Fill, 5);
STEP(BM_QTableView_Fill, 5);
STEP(BM_Grid_SortAmount, 5);
STEP(BM_QTableView_SortAmount, 5);
STEP(BM_Grid_SortText, 5);
STEP(BM_QTableView_SortText, 5);
// a whole paging takes a while: two medians
STEP(BM_Grid_Paging, 2);
STEP(BM_QTableView_Paging, 2);
STEP(BM_Grid_Copy, 5);
STEP(BM_QTableView_Copy, 5);

int main(int argc, char **argv)
{
    PrepareWidgetEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    gRowHeight = ReferenceRowHeight();
    std::printf("bench_grid: %d rows x %d columns, row height %d\n", kRows, kCols, gRowHeight);
    InitialiserEntrelace(argc, argv);
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    auto ratio = [&](const char *what, const char *ours, const char *theirs) {
        PrintRatio(t, "bench_grid", 28, what, ours, theirs);
    };
    ratio("fill", "BM_Grid_Fill", "BM_QTableView_Fill");
    ratio("sort by an amount column", "BM_Grid_SortAmount", "BM_QTableView_SortAmount");
    ratio("sort by a text column", "BM_Grid_SortText", "BM_QTableView_SortText");
    ratio("page scroll with painting", "BM_Grid_Paging", "BM_QTableView_Paging");
    ratio("tab-separated copy", "BM_Grid_Copy", "BM_QTableView_Copy");
    for (const auto &[col, keys] : gOursOrder)
        if (gTheirsOrder.count(col))
            std::printf("bench_grid: both sorts by column %d give the same order: %s\n", col,
                        keys == gTheirsOrder[col] ? "yes" : "NO");
    if (!gOursCopy.isEmpty() && !gTheirsCopy.isEmpty())
        std::printf("bench_grid: both copies give the same text: %s (%lld characters)\n",
                    gOursCopy == gTheirsCopy ? "yes" : "NO", static_cast<long long>(gOursCopy.size()));
    if (gOursCopy != gTheirsCopy) {
        const QStringList a = gOursCopy.split(QStringLiteral("\r\n")), b = gTheirsCopy.split(QStringLiteral("\r\n"));
        for (qsizetype k = 0; k < std::min(a.size(), b.size()); ++k)
            if (a[k] != b[k]) {
                std::printf("bench_grid: first different line %lld:\n  ours   %s\n  theirs %s\n", static_cast<long long>(k),
                            qPrintable(a[k]), qPrintable(b[k]));
                break;
            }
    }
    std::fflush(stdout);
    gOurs.reset();
    gTheirs.reset();
    ResetForms();
    benchmark::Shutdown();
    return 0;
}
