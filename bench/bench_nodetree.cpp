// The node tree against QTreeView (uniform row heights) over a QStandardItemModel holding
// the same tree of 1,010,100 items in three levels (100 x 100 x 100): building it,
// expanding every item, scrolling from the top to the bottom one page at a time with each
// page rendered into an image, selecting 100,000 shown rows, collapsing every item. The
// two sides alternate. Prints one ratio per step, ours over the reference's (target: at
// most 1.0), the heap each side holds once built (mallinfo2), and the cost of one page at
// the top over one at the bottom (target: about 1).
#include "bench/BenchWidgets.h"
#include "bench/RatioReporter.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "platform/rtl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.ZELControls.h"

#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

using namespace vcl;

namespace {

constexpr int kFanOut = 100; // roots, children of each root, children of each child
constexpr int kWidth = 600;
constexpr int kHeight = 500;
// Both sides show as many rows per page: ours take the reference's row height.
int gRowHeight = 22;
constexpr int kSelected = 100000;

// Chunks in use, those glibc maps on their own (the large arrays) included.
std::size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

QString Label(int a, int b, int c) { return QStringLiteral("Compte %1-%2-%3").arg(a).arg(b).arg(c); }

// One plain text run, as a QStandardItem holds plain text (no markup to read), set with
// the builder's text call as the tree view's own AddNode does.
void SetText(TNodeItem &item, const QString &text) { item.Content().Text(text); }

// --- ours

struct Ours {
    TForm *form = nullptr;
    TNodeTree *tree = nullptr;
    void Build()
    {
        form = new TForm();
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, kWidth, kHeight);
        tree = new TNodeTree(form);
        tree->SetBounds(0, 0, kWidth, kHeight);
        tree->SetParent(form);
        tree->SetMultiSelect(msRow);
        tree->Defaults().SetRowHeight(gRowHeight);
        tree->BeginUpdate();
        for (int a = 0; a < kFanOut; ++a) {
            TNodeItem *root = tree->AddNode();
            SetText(*root, Label(a, 0, 0));
            for (int b = 0; b < kFanOut; ++b) {
                TNodeItem *child = tree->AddNode(root);
                SetText(*child, Label(a, b, 0));
                for (int c = 0; c < kFanOut; ++c)
                    SetText(*tree->AddNode(child), Label(a, b, c));
                child->SetExpanded(false);
            }
            root->SetExpanded(false);
        }
        tree->EndUpdate(true);
        form->Show();
        QCoreApplication::processEvents();
    }
    void Free()
    {
        delete form;
        form = nullptr;
        tree = nullptr;
        QCoreApplication::processEvents();
    }
    void Toggle(bool expand)
    {
        tree->BeginUpdate();
        for (TNodeItem *root = tree->First(); root; root = root->Next())
            expand ? root->ExpandAll() : root->CollapseAll();
        tree->EndUpdate(true);
    }
    void PaintPage(QImage &image) { ClientWidgetOf(tree)->render(&image); }
};

// --- the reference

struct Theirs {
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QTreeView> view;
    void Build()
    {
        model = std::make_unique<QStandardItemModel>();
        QStandardItem *top = model->invisibleRootItem();
        for (int a = 0; a < kFanOut; ++a) {
            auto *root = new QStandardItem(Label(a, 0, 0));
            for (int b = 0; b < kFanOut; ++b) {
                auto *child = new QStandardItem(Label(a, b, 0));
                QList<QStandardItem *> leaves;
                leaves.reserve(kFanOut);
                for (int c = 0; c < kFanOut; ++c)
                    leaves << new QStandardItem(Label(a, b, c));
                child->appendRows(leaves);
                root->appendRow(child);
            }
            top->appendRow(root);
        }
        view = std::make_unique<QTreeView>();
        view->setUniformRowHeights(true);
        view->setHeaderHidden(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setModel(model.get());
        view->resize(kWidth, kHeight);
        view->show();
        QCoreApplication::processEvents();
    }
    void Free()
    {
        view.reset();
        model.reset();
        QCoreApplication::processEvents();
    }
    void PaintPage(QImage &image) { view->viewport()->render(&image); }
};

int ReferenceRowHeight()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(Label(0, 0, 0)));
    QTreeView view;
    view.setModel(&model);
    return std::max(1, view.sizeHintForRow(0));
}

std::unique_ptr<Ours> gOurs;
std::unique_ptr<Theirs> gTheirs;
Ours &TheOurs() { return BuiltOnce(gOurs); }
Theirs &TheTheirs() { return BuiltOnce(gTheirs); }

std::size_t gOursHeap = 0, gTheirsHeap = 0;

void BM_NodeTree_Build(benchmark::State &state)
{
    for (auto _ : state) {
        Ours o;
        const std::size_t before = HeapInUse();
        o.Build();
        gOursHeap = HeapInUse() - before;
        state.PauseTiming();
        o.Free();
        state.ResumeTiming();
    }
}

void BM_QTreeView_Build(benchmark::State &state)
{
    for (auto _ : state) {
        Theirs t;
        const std::size_t before = HeapInUse();
        t.Build();
        gTheirsHeap = HeapInUse() - before;
        state.PauseTiming();
        t.Free();
        state.ResumeTiming();
    }
}

void BM_NodeTree_ExpandAll(benchmark::State &state)
{
    Ours &o = TheOurs();
    for (auto _ : state) {
        state.PauseTiming();
        o.Toggle(false);
        state.ResumeTiming();
        o.Toggle(true);
    }
}

void BM_QTreeView_ExpandAll(benchmark::State &state)
{
    Theirs &t = TheTheirs();
    for (auto _ : state) {
        state.PauseTiming();
        t.view->collapseAll();
        state.ResumeTiming();
        t.view->expandAll();
        QCoreApplication::processEvents();
    }
}

void BM_NodeTree_Paging(benchmark::State &state)
{
    Ours &o = TheOurs();
    o.Toggle(true);
    o.tree->Selection().Hide(); // both sides page without a selection
    // Each side paints a page once, into the image: the reference's scroll only schedules
    // its repaint, so ours does not repaint the window at once either (ForceRepaint would
    // paint every page twice, on the window and into the image, and the scroll bar too).
    o.tree->SetForceRepaint(false);
    QImage image(ClientWidgetOf(o.tree)->size(), QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        const int page = o.tree->GetViewHeight();
        for (int top = 0; top < o.tree->TotalHeight(); top += page) {
            o.tree->SetTopPos(top);
            o.PaintPage(image);
            ++pages;
        }
    }
    o.tree->SetForceRepaint(true);
    state.counters["pages"] = double(pages) / double(state.iterations());
}

void BM_QTreeView_Paging(benchmark::State &state)
{
    Theirs &t = TheTheirs();
    t.view->expandAll();
    t.view->selectionModel()->clearSelection();
    QImage image(t.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = t.view->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        for (int top = 0; top <= bar->maximum(); top += bar->pageStep()) {
            bar->setValue(top);
            t.PaintPage(image);
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
}

// One page from row 10, or the page ending at the last row (rows 999,990 and on).
void OnePage(benchmark::State &state, bool bottom)
{
    Ours &o = TheOurs();
    o.Toggle(true);
    QImage image(ClientWidgetOf(o.tree)->size(), QImage::Format_ARGB32_Premultiplied);
    // A full page either way: from row 10, or the last page, ending at the last row.
    if (bottom)
        o.tree->SetTopPos(o.tree->TotalHeight() - o.tree->GetViewHeight());
    else
        o.tree->SetTopRow(10);
    for (auto _ : state)
        o.PaintPage(image);
}
void BM_NodeTree_PageAtTop(benchmark::State &state) { OnePage(state, false); }
void BM_NodeTree_PageAtBottom(benchmark::State &state) { OnePage(state, true); }

void BM_NodeTree_Select(benchmark::State &state)
{
    Ours &o = TheOurs();
    o.Toggle(true);
    for (auto _ : state) {
        o.tree->Selection().Hide();
        o.tree->Selection().SetSelStart(10);
        o.tree->Selection().SetSelEnd(10 + kSelected - 1);
        benchmark::DoNotOptimize(o.tree->Selection().Count());
    }
}

// The same shown rows 10 .. 10 + kSelected - 1, as ranges of siblings.
QItemSelection ShownRange(const QStandardItemModel &model)
{
    QItemSelection sel;
    int row = 0;
    const int first = 10, last = first + kSelected - 1;
    auto take = [&](const QModelIndex &parent, int from, int to) {
        sel.select(model.index(from, 0, parent), model.index(to, 0, parent));
    };
    for (int a = 0; a < kFanOut && row <= last; ++a) {
        const QModelIndex root = model.index(a, 0);
        if (row >= first)
            take({}, a, a);
        ++row;
        for (int b = 0; b < kFanOut && row <= last; ++b) {
            const QModelIndex child = model.index(b, 0, root);
            if (row >= first)
                take(root, b, b);
            ++row;
            const int from = std::max(first - row, 0);
            const int to = std::min(kFanOut - 1, last - row);
            if (from <= to)
                take(child, from, to);
            row += kFanOut;
        }
    }
    return sel;
}

void BM_QTreeView_Select(benchmark::State &state)
{
    Theirs &t = TheTheirs();
    t.view->expandAll();
    const QItemSelection sel = ShownRange(*t.model);
    for (auto _ : state) {
        t.view->selectionModel()->clearSelection();
        t.view->selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
    }
}

void BM_NodeTree_CollapseAll(benchmark::State &state)
{
    Ours &o = TheOurs();
    for (auto _ : state) {
        state.PauseTiming();
        o.Toggle(true);
        state.ResumeTiming();
        o.Toggle(false);
    }
}

void BM_QTreeView_CollapseAll(benchmark::State &state)
{
    Theirs &t = TheTheirs();
    for (auto _ : state) {
        state.PauseTiming();
        t.view->expandAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        t.view->collapseAll();
        QCoreApplication::processEvents();
    }
}

} // namespace

#define STEP(bm, reps) BENCHMARK(bm)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->Iterations(1)
STEP(BM_NodeTree_Build, 3);
STEP(BM_QTreeView_Build, 3);
STEP(BM_NodeTree_ExpandAll, 3);
STEP(BM_QTreeView_ExpandAll, 3);
// a whole paging takes a minute: two medians
STEP(BM_NodeTree_Paging, 2);
STEP(BM_QTreeView_Paging, 2);
STEP(BM_NodeTree_Select, 3);
STEP(BM_QTreeView_Select, 3);
STEP(BM_NodeTree_CollapseAll, 3);
STEP(BM_QTreeView_CollapseAll, 3);
BENCHMARK(BM_NodeTree_PageAtTop)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeTree_PageAtBottom)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    PrepareWidgetEnvironment();
    QApplication app(argc, argv);
    InitialiserGDIPBitmap();
    gRowHeight = ReferenceRowHeight();
    std::printf("bench_nodetree: row height %d\n", gRowHeight);
    InitialiserEntrelace(argc, argv);
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    auto ratio = [&](const char *what, const char *ours, const char *theirs) {
        PrintRatio(t, "bench_nodetree", 28, what, ours, theirs);
    };
    ratio("build", "BM_NodeTree_Build", "BM_QTreeView_Build");
    ratio("expand all", "BM_NodeTree_ExpandAll", "BM_QTreeView_ExpandAll");
    ratio("page scroll with painting", "BM_NodeTree_Paging", "BM_QTreeView_Paging");
    ratio("select 100,000 rows", "BM_NodeTree_Select", "BM_QTreeView_Select");
    ratio("collapse all", "BM_NodeTree_CollapseAll", "BM_QTreeView_CollapseAll");
    if (gOursHeap && gTheirsHeap)
        std::printf("bench_nodetree: heap once built: ours %.1f MB, reference %.1f MB, ratio %.2f (target <= 1.0)\n",
                    gOursHeap / 1e6, gTheirsHeap / 1e6, double(gOursHeap) / double(gTheirsHeap));
    if (t.count("BM_NodeTree_PageAtTop") && t.count("BM_NodeTree_PageAtBottom"))
        std::printf("bench_nodetree: one page at the top / at the bottom %.2f (target about 1)\n",
                    t.at("BM_NodeTree_PageAtTop") / t.at("BM_NodeTree_PageAtBottom"));
    std::fflush(stdout);
    gOurs.reset();
    gTheirs.reset();
    ResetForms();
    benchmark::Shutdown();
    return 0;
}
