// The editor's GUI object without a window: images come from the built bundle's resources, or from
// another resource folder, found by their file name in its "img" folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/framework/IGraphics.h"
#include "platform/raster/RasterPng.h"

namespace editortest {

class BundleImagesGui : public IGraphics {
public:
    explicit BundleImagesGui(PluginBase* plug, std::string resources = OSTREL_BUNDLE_RESOURCES)
        : IGraphics(plug, 836, 740, 60), mResources(std::move(resources))
    {
    }
    RasterBitmap* LoadBundleImage(int, const char* name) override
    {
        const std::string path = Find(name);
        return path.empty() ? nullptr : RasterLoadPNG(path.c_str());
    }
    std::string FindBundleImageFile(int id, const char* name) override
    {
        loadedIds.insert(id);
        return Find(name);
    }
    // Every size the plug-in asked the window for, in order.
    bool ResizeGUI(int width, int height, bool keepControls) override
    {
        resizes.emplace_back(width, height);
        return IGraphics::ResizeGUI(width, height, keepControls);
    }
    std::vector<std::pair<int, int>> resizes;
    // Every resource id whose file was looked up (once per id: the cache keeps it).
    std::set<int> loadedIds;

private:
    // The file of an image name ("resources/img/x.png"); "" when there is none.
    std::string Find(const char* name) const
    {
        const std::filesystem::path file =
            std::filesystem::path(mResources) / "img" / std::filesystem::path(name).filename();
        return std::filesystem::is_regular_file(file) ? file.string() : std::string();
    }

    std::string mResources;
};

} // namespace editortest
