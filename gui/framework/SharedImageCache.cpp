// The process-wide image files: lookups under the cache's lock, headers read once per file.
#include "gui/framework/SharedImageCache.h"

#include <filesystem>

#include "platform/raster/RasterPng.h"
#include "platform/raster/RasterPngBands.h"

SharedImageCache& SharedImageCache::Process()
{
    static SharedImageCache cache;
    return cache;
}

SharedImage* SharedImageCache::Open(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error)
        return nullptr;
    const std::string key = resolved.string();
    std::lock_guard<std::mutex> lock(mLock);
    const auto found = mImages.find(key);
    if (found != mImages.end())
        return found->second.get();
    // A header and a band list are a few dozen bytes: reading them under the lock keeps one image
    // per file.
    std::unique_ptr<RasterPngBands> bands = RasterPngBands::Open(key.c_str());
    int width = bands ? bands->Width() : 0, height = bands ? bands->Height() : 0;
    if (!bands && !RasterReadPNGSize(key.c_str(), &width, &height))
        return nullptr;
    auto image = std::make_unique<SharedImage>(key, width, height, std::move(bands), &mDecodes);
    SharedImage* made = image.get();
    mImages.emplace(key, std::move(image));
    return made;
}

int SharedImageCache::Count() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return int(mImages.size());
}
