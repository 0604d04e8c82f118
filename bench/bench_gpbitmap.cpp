// The drawing surface against the same work done directly with QPainter on a QImage:
// filling, blending and copying a 1920 x 1080 surface, and drawing 10,000 rounded panels.
// Prints our time over the painter's for each, and for the four together.
#include "bench/RatioReporter.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace vcl;

namespace {

constexpr int kW = 1920, kH = 1080, kPanels = 10000;

// The steps scatter the panels while the modulos keep each one whole on the surface. Panel 100
// gets x = 3700 % 1860 = 1840 and y = 2300 % 1050 = 200, so its right edge is at 1900, within
// 1920.
QRect PanelRect(int i) { return QRect((i * 37) % (kW - 60), (i * 23) % (kH - 30), 60, 30); }

// The blended source: a half-transparent premultiplied gradient.
void PaintSource(std::uint32_t *bits)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Premultiplied colours may not exceed their alpha. The divisions keep red and green
            // between 0 and 127 under the alpha of 128: x = 960 gives red 64, x = 1919 gives 127.
            const std::uint32_t a = 128, r = (x * 128 / kW), g = (y * 128 / kH);
            // Indexing by y * kW needs rows that follow each other without padding, which holds
            // for 32-bit pixels in a QImage.
            bits[y * kW + x] = (a << 24) | (r << 16) | (g << 8) | 64;
        }
}

struct Ours {
    TGPBitmap dest{kW, kH};
    TGPBitmap source{kW, kH};
    TGPBitmap target{kW, kH};
    Ours() { PaintSource(source.Bits()); }
};

struct Reference {
    QImage dest{kW, kH, QImage::Format_ARGB32_Premultiplied};
    QImage source{kW, kH, QImage::Format_ARGB32_Premultiplied};
    QImage target{kW, kH, QImage::Format_ARGB32_Premultiplied};
    // Painted by the same function as our source, so both sides blend and copy identical pixels.
    Reference() { PaintSource(reinterpret_cast<std::uint32_t *>(source.bits())); }
};

void BM_Fill_Ours(benchmark::State &state)
{
    Ours o;
    for (auto _ : state) {
        o.dest.FillRect(0, 0, kW, kH, 0xFF336699u);
        benchmark::DoNotOptimize(o.dest.Bits());
    }
}

void BM_Fill_Painter(benchmark::State &state)
{
    Reference r;
    for (auto _ : state) {
        QPainter p(&r.dest);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r.dest.rect(), QColor(0x33, 0x66, 0x99));
        p.end();
        // Read after end(), when the painter has finished with the image; constBits() never
        // detaches, so no copy of the pixels slips into the timing.
        benchmark::DoNotOptimize(r.dest.constBits());
    }
}

void BM_Blend_Ours(benchmark::State &state)
{
    Ours o;
    // White is laid once, outside the loop. Later rounds blend over the previous result, which
    // changes the colours but not the number of pixels to blend.
    o.dest.Clear(0xFFFFFFFFu);
    for (auto _ : state) {
        o.dest.Draw(0, 0, &o.source, 200);
        benchmark::DoNotOptimize(o.dest.Bits());
    }
}

void BM_Blend_Painter(benchmark::State &state)
{
    Reference r;
    r.dest.fill(0xFFFFFFFFu);
    for (auto _ : state) {
        QPainter p(&r.dest);
        // The same opacity as the 200 given to our Draw, on the painter's 0 to 1 scale: about
        // 0.78.
        p.setOpacity(200 / 255.0);
        p.drawImage(0, 0, r.source);
        p.end();
        benchmark::DoNotOptimize(r.dest.constBits());
    }
}

void BM_Copy_Ours(benchmark::State &state)
{
    Ours o;
    for (auto _ : state) {
        o.source.DrawTo(o.target.Handle(), 0, 0);
        benchmark::DoNotOptimize(o.target.Bits());
    }
}

void BM_Copy_Painter(benchmark::State &state)
{
    Reference r;
    for (auto _ : state) {
        QPainter p(&r.target);
        // The source is half transparent, so the painter's default mode would blend it into the
        // target; this mode replaces the target's pixels, alpha included.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, r.source);
        p.end();
        benchmark::DoNotOptimize(r.target.constBits());
    }
}

void BM_Panels_Ours(benchmark::State &state)
{
    Ours o;
    for (auto _ : state) {
        // the painter's grid: pixel centres at half coordinates, as the controls draw
        o.dest.Graphics().SetSmoothingMode(SmoothingModeAntiAlias);
        o.dest.Graphics().SetPixelOffsetMode(PixelOffsetModeHalf);
        for (int i = 0; i < kPanels; ++i) {
            const QRect q = PanelRect(i);
            o.dest.SetBrushColor(TColor(0x00102030 + (i & 0xFF)));
            // The path is built anew for each panel, as on the painter's side, so both timings
            // cover construction as well as filling.
            const auto path = CreateRoundRectPath(Bounds(q.x(), q.y(), q.width(), q.height()), 6, AllRoundCorners());
            o.dest.FillPath(*path);
        }
        benchmark::DoNotOptimize(o.dest.Bits());
    }
}

void BM_Panels_Painter(benchmark::State &state)
{
    Reference r;
    for (auto _ : state) {
        QPainter p(&r.dest);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kPanels; ++i) {
            QPainterPath path;
            path.addRoundedRect(QRectF(PanelRect(i)), 6, 6);
            p.fillPath(path, QColor(0x30 + (i & 0xFF), 0x20, 0x10));
        }
        p.end();
        benchmark::DoNotOptimize(r.dest.constBits());
    }
}

// Each entry is the middle of two benchmark names: "Fill" stands for BM_Fill_Ours and
// BM_Fill_Painter. Renaming a benchmark without its entry here makes main() miss the pair.
const char *const kWork[] = {"Fill", "Blend", "Copy", "Panels"};


} // namespace

BENCHMARK(BM_Fill_Ours)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Fill_Painter)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Blend_Ours)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Blend_Painter)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Copy_Ours)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Copy_Painter)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Panels_Ours)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_Panels_Painter)->Unit(benchmark::kMillisecond)->Repetitions(9);

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed. No display is needed this way.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InitialiserEntrelace(argc, argv);
    MedianRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    double ours = 0, painter = 0;
    bool all = true;
    for (const char *work : kWork) {
        const std::string o = std::string("BM_") + work + "_Ours", p = std::string("BM_") + work + "_Painter";
        // A filtered run may lack one side of a pair. That work is skipped, and the combined ratio
        // with it, since a sum over fewer works could not be held against the target.
        if (!t.count(o) || !t.count(p)) {
            all = false;
            continue;
        }
        // Times are summed before dividing, so slow works weigh more than quick ones. With 1 ms
        // against 1 and 9 ms against 6, the total is 10 / 7 = 1.43, whereas the mean of the two
        // ratios would be 1.25.
        ours += t.at(o);
        painter += t.at(p);
        std::printf("bench_gpbitmap: %s ours / QPainter %.2f\n", work, t.at(o) / t.at(p));
    }
    if (all)
        std::printf("bench_gpbitmap: ratio ours / QPainter, the four together %.2f (target <= 1.3)\n", ours / painter);
    benchmark::Shutdown();
    return 0;
}
