// The GUI's image caches: rasters by resource id, each behind its own recursive lock.
#pragma once

#include "core/PtrList.h"
#include "core/RecMutex.h"

class RasterBitmap;

class BitmapStorage {
public:
    struct BitmapKey {
        int id = 0;
        RasterBitmap* bitmap = nullptr;
        // Every pixel has alpha 255: an alpha copy of it is a plain copy.
        bool opaque = false;
    };

    BitmapStorage() = default;
    // Deletes every bitmap, then every key.
    ~BitmapStorage() { Clear(); }
    BitmapStorage(const BitmapStorage&) = delete;
    BitmapStorage& operator=(const BitmapStorage&) = delete;

    // The first key's raster for the id, under the lock; null when none has one. opaque, when
    // given, receives whether the raster is opaque.
    RasterBitmap* Find(int id, bool* opaque = nullptr);
    // Appends a key under the lock; the storage owns the bitmap from now on. Answers whether the
    // raster is opaque (found outside the lock).
    bool Add(int id, RasterBitmap* bitmap);
    // Deletes every bitmap, then every key. Takes the lock, so it never frees under a search.
    void Clear();
    int Count();

private:
    RecMutex mMutex;
    PtrList<BitmapKey> mKeys;
};
