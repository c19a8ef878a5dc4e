// ostrel-imagegen: draws the editor's images into a folder, and on request a contact sheet and window
// mock-ups.
//
//   ostrel-imagegen OUTDIR [--sheet FILE] [--mockups DIR]
//
// Every run with the same program writes byte-identical files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/EditorImageTable.h"
#include "platform/raster/RasterPng.h"
#include "tools/imagegen/ContactSheet.h"
#include "tools/imagegen/FilmStrip.h"
#include "tools/imagegen/ImageCatalog.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ostrel-imagegen OUTDIR [--sheet FILE] [--mockups DIR]\n");
    return 2;
}

bool MakeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "ostrel-imagegen: cannot make %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

bool Write(const RasterBitmap* bitmap, const std::string& path)
{
    if (bitmap == nullptr || !RasterWritePNG(bitmap, path.c_str())) {
        std::fprintf(stderr, "ostrel-imagegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir, sheetPath, mockupDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc) {
            sheetPath = argv[++i];
        } else if (std::strcmp(argv[i], "--mockups") == 0 && i + 1 < argc) {
            mockupDir = argv[++i];
        } else if (argv[i][0] != '-' && outDir.empty()) {
            outDir = argv[i];
        } else {
            return Usage();
        }
    }
    if (outDir.empty() || !MakeFolder(outDir)) {
        return outDir.empty() ? Usage() : 1;
    }

    ContactSheet::Images images;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        if (!ImageCatalog::IsFirstOfFile(entry)) {
            continue;
        }
        std::unique_ptr<RasterMemBitmap> strip = FilmStrip::Render(entry);
        if (!Write(strip.get(), outDir + "/" + entry.file)) {
            return 1;
        }
        images.emplace(entry.file, std::move(strip));
    }

    if (!sheetPath.empty() && !Write(ContactSheet::Sheet(images).get(), sheetPath)) {
        return 1;
    }
    if (!mockupDir.empty()) {
        if (!MakeFolder(mockupDir)) {
            return 1;
        }
        for (int panel = 0; panel < 9; ++panel) {
            for (int theme = 0; theme < 4; ++theme) {
                if (theme != 0 && panel != 4) {
                    continue; // every panel in the default theme, every theme with the compressor
                }
                const std::string path = mockupDir + "/window_theme" + std::to_string(theme) + "_panel" +
                                         std::to_string(panel) + ".png";
                if (!Write(ContactSheet::Mockup(images, theme, panel).get(), path)) {
                    return 1;
                }
            }
        }
        if (!Write(ContactSheet::Mockup(images, 0, 4, 2).get(),
                   mockupDir + "/window_theme0_panel4_200.png")) {
            return 1;
        }
    }
    return 0;
}
