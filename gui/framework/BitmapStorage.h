// The GUI's image caches: images by resource id, each cache behind its own recursive lock.
#pragma once

#include <memory>
#include <vector>

#include "core/PtrList.h"
#include "core/RecMutex.h"

class BandedImage;
class RasterBitmap;

class BitmapStorage {
public:
    // An id's image: a raster the storage owns, or an image file or scaled copy it refers to (and
    // keeps alive, for a copy that the process shares).
    struct BitmapKey {
        int id = 0;
        RasterBitmap* bitmap = nullptr;
        BandedImage* image = nullptr;
        std::shared_ptr<BandedImage> held;
        // Every pixel of the raster has alpha 255: an alpha copy of it is a plain copy.
        bool opaque = false;
    };

    BitmapStorage() = default;
    // Deletes every bitmap, then every key.
    ~BitmapStorage() { Clear(); }
    BitmapStorage(const BitmapStorage&) = delete;
    BitmapStorage& operator=(const BitmapStorage&) = delete;

    // Copies the first key for the id that has a raster or an image into *found, under the lock.
    // False, *found unchanged, when there is none.
    bool Find(int id, BitmapKey* found);
    // Appends a key under the lock; the storage owns the bitmap from now on. Answers whether the
    // raster is opaque (found outside the lock).
    bool Add(int id, RasterBitmap* bitmap);
    // Appends a key for an image file, which lives as long as the process's cache.
    void Add(int id, BandedImage* image);
    // Appends a key for a shared copy, which the storage holds until it is cleared.
    void Add(int id, std::shared_ptr<BandedImage> image);
    // Deletes every bitmap, then every key. Takes the lock, so it never frees under a search.
    void Clear();
    // As Clear, but the shared copies the keys held are handed to *held instead of let go.
    void Clear(std::vector<std::shared_ptr<BandedImage>>* held);
    int Count();

private:
    RecMutex mMutex;
    PtrList<BitmapKey> mKeys;
};
