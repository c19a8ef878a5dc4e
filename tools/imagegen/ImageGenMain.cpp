// ostrel-imagegen: draws the editor's images into a folder, then the list of the files it made
// (OUTDIR/images.list, one name a line, written last), and on request a contact sheet and window
// mock-ups.
//
//   ostrel-imagegen OUTDIR [--sheet FILE] [--mockups DIR]
//
// Every run with the same program writes byte-identical files. The editor's images are written in
// bands of one frame each, so that a frame decodes without the frames above it.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/EditorImageTable.h"
#include "platform/raster/RasterPng.h"
#include "tools/imagegen/ContactSheet.h"
#include "tools/imagegen/FilmStrip.h"
#include "tools/imagegen/ImageCatalog.h"
#include "tools/imagegen/TextFace.h"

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

bool Write(const RasterBitmap* bitmap, const std::string& path, int bandRows = 0)
{
    if (bitmap == nullptr || !RasterWritePNG(bitmap, path.c_str(), bandRows)) {
        std::fprintf(stderr, "ostrel-imagegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The list of the files made, in table order: what the build copies into the bundle.
constexpr const char* kListName = "images.list";

bool WriteList(const std::vector<const EditorImageTable::Entry*>& entries, const std::string& path)
{
    std::string list;
    for (const EditorImageTable::Entry* entry : entries) {
        list += std::string(entry->file) + "\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    const bool written = file && std::fwrite(list.data(), 1, list.size(), file) == list.size();
    if (!file || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "ostrel-imagegen: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Draws and writes every file's strip, spread over up to eight threads. Each strip is drawn on its own from
// the table alone, so the order in which threads take them changes no byte. A strip that could not be drawn
// or written is left null.
std::vector<std::unique_ptr<RasterMemBitmap>>
RenderAll(const std::vector<const EditorImageTable::Entry*>& entries, const std::string& outDir)
{
    std::vector<std::unique_ptr<RasterMemBitmap>> strips(entries.size());
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            for (std::size_t k = next++; k < entries.size(); k = next++) {
                std::unique_ptr<RasterMemBitmap> strip = FilmStrip::Render(*entries[k]);
                const int frameRows = entries[k]->frameHeight * EditorImageTable::kPixelsPerUnit;
                if (Write(strip.get(), outDir + "/" + entries[k]->file, frameRows)) {
                    strips[k] = std::move(strip);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return strips;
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

    // The images are drawn with the editor's named font or not at all: a substitute would change them.
    bool faces = true;
    for (const TextFace* face : {&RegularFace(), &BoldFace()}) {
        if (!face->Ok()) {
            std::fprintf(stderr, "ostrel-imagegen: %s; the editor's images are drawn with it alone\n",
                         face->Error().c_str());
            faces = false;
        }
    }
    if (!faces) {
        return 1;
    }

    // A list is only ever that of a complete run.
    std::remove((outDir + "/" + kListName).c_str());
    std::vector<const EditorImageTable::Entry*> entries;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        if (ImageCatalog::IsFirstOfFile(entry)) {
            entries.push_back(&entry);
        }
    }
    std::vector<std::unique_ptr<RasterMemBitmap>> strips = RenderAll(entries, outDir);
    ContactSheet::Images images;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (strips[i] == nullptr) {
            return 1;
        }
        images.emplace(entries[i]->file, std::move(strips[i]));
    }
    if (!WriteList(entries, outDir + "/" + kListName)) {
        return 1;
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
