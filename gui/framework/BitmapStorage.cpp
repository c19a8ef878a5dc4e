// Image cache: lookups and additions under the lock; loading and scaling happen outside it.
#include "gui/framework/BitmapStorage.h"

#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPixel.h"

namespace {

bool IsOpaque(const RasterBitmap* bitmap)
{
    if (!bitmap || !bitmap->GetBits())
        return false;
    for (int y = 0; y < bitmap->GetHeight(); ++y) {
        const RasterPixel* row = bitmap->Row(y);
        for (int x = 0; x < bitmap->GetWidth(); ++x)
            if (RasterAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

RasterBitmap* BitmapStorage::Find(int id, bool* opaque)
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        const BitmapKey* key = mKeys.Get(i);
        if (key->id == id && key->bitmap) {
            if (opaque)
                *opaque = key->opaque;
            return key->bitmap;
        }
    }
    return nullptr;
}

bool BitmapStorage::Add(int id, RasterBitmap* bitmap)
{
    const bool opaque = IsOpaque(bitmap);
    RecMutex::Guard lock(mMutex);
    mKeys.Add(new BitmapKey{id, bitmap, opaque});
    return opaque;
}

void BitmapStorage::Clear()
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        delete mKeys.Get(i)->bitmap;
        mKeys.Get(i)->bitmap = nullptr;
    }
    mKeys.DeleteAll();
}

int BitmapStorage::Count()
{
    RecMutex::Guard lock(mMutex);
    return mKeys.GetSize();
}
