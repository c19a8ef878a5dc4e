// The process's image files, by resolved path: each file's header (and band layout) is read once when
// a GUI object first asks for it, and its pixels are decoded a band at a time when one first draws
// them; every GUI object of the process shares them, and their scaled copies.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "gui/framework/SharedImage.h"

class SharedImageCache {
public:
    // The cache every GUI object of the process uses; it lives until the process (or the library
    // holding it) ends.
    static SharedImageCache& Process();

    SharedImageCache() = default;
    SharedImageCache(const SharedImageCache&) = delete;
    SharedImageCache& operator=(const SharedImageCache&) = delete;

    // The image of the PNG file at path, keyed by the path resolved to its canonical form (so one
    // file reached by two paths is one image). The first request reads the file's header and band
    // layout; nothing is decoded. Null, with nothing kept, when the file does not exist or has no
    // valid PNG header: a later request tries again. The image lives as long as the cache.
    SharedImage* Open(const std::string& path);

    // Decodes made by this cache's images so far (of a band, of rows for a scaled frame, or of a
    // whole file).
    int Decodes() const { return mDecodes.load(); }
    // Images kept.
    int Count() const;

private:
    mutable std::mutex mLock;
    std::map<std::string, std::unique_ptr<SharedImage>> mImages;
    std::atomic<int> mDecodes{0};
};
