// The editor's images as the first drawing of a window meets them: one frame of a shipped file decoded
// on its own (the background, a large knob's middle frame, a VU needle's middle frame), and the same
// frame decoded and scaled for 100 % and 200 % as a shared scaled copy makes it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/framework/SharedImage.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPngBands.h"

namespace {

struct ShippedImage {
    const char* file;
    int frames;
};
constexpr ShippedImage kImages[] = {
    {"BG_default.png", 1}, {"knob_large_grey.png", 101}, {"VUneedle.png", 101}};

std::string ImagePath(const char* file)
{
    // The bundle's library lies in Contents/<arch>/; its images in Contents/Resources/img/.
    const std::filesystem::path library(OSTREL_BENCH_BUNDLE);
    return (library.parent_path().parent_path() / "Resources" / "img" / file).string();
}

// The argument picks the image.
void BM_EditorImageFrameDecode(benchmark::State& state)
{
    const ShippedImage& image = kImages[state.range(0)];
    const auto bands = RasterPngBands::Open(ImagePath(image.file).c_str());
    if (!bands) {
        state.SkipWithError("the shipped image is not in bands");
        return;
    }
    const int rows = bands->Height() / image.frames;
    const int first = image.frames / 2 * rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bands->DecodeRows(first, first + rows));
    }
    state.SetLabel(image.file);
    state.SetBytesProcessed(state.iterations() * std::int64_t(bands->Width()) * rows * 4);
}
BENCHMARK(BM_EditorImageFrameDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Arguments: the image and the GUI scale in percent. A fresh copy every time, so every frame is made.
void BM_EditorImageScaledFrame(benchmark::State& state)
{
    const ShippedImage& image = kImages[state.range(0)];
    const std::string path = ImagePath(image.file);
    auto bands = RasterPngBands::Open(path.c_str());
    if (!bands) {
        state.SkipWithError("the shipped image is not in bands");
        return;
    }
    const int width = bands->Width(), height = bands->Height();
    SharedImage file(path, width, height, std::move(bands));
    // The images hold two pixels per design unit.
    const int scaledWidth = width / 2 * int(state.range(1)) / 100;
    const int scaledHeight = height / 2 * int(state.range(1)) / 100;
    for (auto _ : state) {
        std::shared_ptr<ScaledImage> copy = file.Scaled(scaledWidth, scaledHeight, image.frames);
        benchmark::DoNotOptimize(copy->Pixels(image.frames / 2).pixels);
    }
    state.SetLabel(image.file);
}
BENCHMARK(BM_EditorImageScaledFrame)->ArgsProduct({{0, 1, 2}, {100, 200}})->Unit(benchmark::kMicrosecond);

} // namespace
