// Raster kit speed: window-sized blits in each common mode and 2x scaled blits, at 100 % and 200 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/raster/RasterBlit.h"

namespace {

constexpr int kWindowW = 836;
constexpr int kWindowH = 740;

// Opaque noise-like colours, or the same with a soft round alpha mask per 64-pixel cell (image
// controls: knobs and buttons on transparent ground).
std::unique_ptr<RasterMemBitmap> Image(int w, int h, bool translucent)
{
    auto bm = std::make_unique<RasterMemBitmap>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int a = 255;
            if (translucent) {
                const double dx = (x % 64) - 31.5, dy = (y % 64) - 31.5;
                // Alpha is full up to 29 pixels from the cell's middle, falls linearly over the
                // next pixel and is 0 from 30 on: a distance of 29.5 gives 127, and a cell corner,
                // about 44.5 away, clamps to 0.
                a = int(std::clamp(255.0 * (30.0 - std::sqrt(dx * dx + dy * dy)), 0.0, 255.0));
            }
            bm->Row(y)[x] = RasterColor(a, (x * 7) & 0xff, (y * 3) & 0xff, (x ^ y) & 0xff);
        }
    }
    return bm;
}

// Times one unscaled blit of the whole surface per iteration; both images are made before the
// loop, so their cost stays out of the figure.
void Blit(benchmark::State& state, bool translucent, float weight, int mode)
{
    const int scale = int(state.range(0));
    const int w = kWindowW * scale, h = kWindowH * scale;
    auto src = Image(w, h, translucent);
    RasterSysBitmap dest(w, h);
    // The destination is filled once, before the loop, so each later iteration blends over what
    // the one before left rather than over this grey.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            dest.Row(y)[x] = RasterColor(255, 30, 30, 30);
        }
    }
    for (auto _ : state) {
        RasterBlit(&dest, src.get(), 0, 0, 0, 0, w, h, weight, mode);
        // Makes the compiler treat the written pixels as read elsewhere, so it cannot drop the
        // stores as unused.
        benchmark::ClobberMemory();
    }
    // Counting pixels makes items/s comparable between the scales: 836 x 740 = 618640 per
    // iteration at scale 1, four times that at 2.
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void BM_RasterBlitOpaqueByAlpha(benchmark::State& s)
{
    Blit(s, false, 1.0f, kRasterBlendUseSourceAlpha);
}
void BM_RasterBlitTranslucentByAlpha(benchmark::State& s)
{
    Blit(s, true, 1.0f, kRasterBlendUseSourceAlpha);
}
// Same image and mode as the translucent case, so the gap between the two figures comes from the
// 0.25 weight.
void BM_RasterBlitGreyedByAlpha(benchmark::State& s)
{
    Blit(s, true, 0.25f, kRasterBlendUseSourceAlpha);
}
void BM_RasterBlitPlainCopy(benchmark::State& s)
{
    Blit(s, true, 1.0f, kRasterBlendCopy);
}
void BM_RasterBlitAddByAlpha(benchmark::State& s)
{
    Blit(s, true, 1.0f, kRasterBlendAdd | kRasterBlendUseSourceAlpha);
}

// range(0) = 1: a 2x image shrunk to the window (100 %); 2: the window image doubled.
void BM_RasterScaledBlit2x(benchmark::State& state)
{
    const bool shrink = state.range(0) == 1;
    const int sw = shrink ? 2 * kWindowW : kWindowW, sh = shrink ? 2 * kWindowH : kWindowH;
    const int dw = shrink ? kWindowW : 2 * kWindowW, dh = shrink ? kWindowH : 2 * kWindowH;
    auto src = Image(sw, sh, true);
    RasterMemBitmap dest(dw, dh);
    for (auto _ : state) {
        RasterScaledBlit(&dest, src.get(), 0, 0, dw, dh, 0.0f, 0.0f, float(sw), float(sh), 1.0f,
                         kRasterBlendFilterBilinear);
        benchmark::ClobberMemory();
    }
    // Counts destination pixels, not source ones, so an iteration that doubles has four times the
    // items of one that shrinks.
    state.SetItemsProcessed(state.iterations() * int64_t(dw) * dh);
}

} // namespace

BENCHMARK(BM_RasterBlitOpaqueByAlpha)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterBlitTranslucentByAlpha)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterBlitGreyedByAlpha)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterBlitPlainCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterBlitAddByAlpha)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterScaledBlit2x)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
