// Image cache: lookups and additions under the lock; loading and scaling happen outside it.
#include "gui/framework/BitmapStorage.h"

#include "platform/raster/RasterBitmap.h"

RasterBitmap* BitmapStorage::Find(int id)
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        const BitmapKey* key = mKeys.Get(i);
        if (key->id == id && key->bitmap)
            return key->bitmap;
    }
    return nullptr;
}

void BitmapStorage::Add(int id, RasterBitmap* bitmap)
{
    RecMutex::Guard lock(mMutex);
    mKeys.Add(new BitmapKey{id, bitmap});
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
