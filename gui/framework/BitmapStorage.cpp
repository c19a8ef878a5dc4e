// Image cache: lookups and additions under the lock; loading and scaling happen outside it.
#include "gui/framework/BitmapStorage.h"

#include "gui/framework/BandedImage.h"
#include "platform/raster/RasterBitmap.h"

bool BitmapStorage::Find(int id, BitmapKey* found)
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        const BitmapKey* key = mKeys.Get(i);
        // A key added with a null raster or image is passed over, so a later key with the same id
        // can still be found.
        if (key->id == id && (key->bitmap || key->image)) {
            *found = *key;
            return true;
        }
    }
    return false;
}

bool BitmapStorage::Add(int id, RasterBitmap* bitmap)
{
    const bool opaque = bitmap && bitmap->IsOpaque();
    RecMutex::Guard lock(mMutex);
    mKeys.Add(new BitmapKey{id, bitmap, nullptr, nullptr, opaque});
    return opaque;
}

void BitmapStorage::Add(int id, BandedImage* image)
{
    RecMutex::Guard lock(mMutex);
    mKeys.Add(new BitmapKey{id, nullptr, image, nullptr, false});
}

void BitmapStorage::Add(int id, std::shared_ptr<BandedImage> image)
{
    RecMutex::Guard lock(mMutex);
    // Read before the move below empties image. The key's plain pointer and its shared one then
    // name the same object.
    BandedImage* shown = image.get();
    mKeys.Add(new BitmapKey{id, nullptr, shown, std::move(image), false});
}

void BitmapStorage::Clear()
{
    Clear(nullptr);
}

// Appends to *held without emptying it first. Shared copies moved there outlive this call, so the
// caller decides when its references go; with a null held, the keys let go of theirs while the
// lock is still taken.
void BitmapStorage::Clear(std::vector<std::shared_ptr<BandedImage>>* held)
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        // A key holds its raster by plain pointer and does not free it, so this has to come before
        // the keys are deleted.
        delete mKeys.Get(i)->bitmap;
        mKeys.Get(i)->bitmap = nullptr;
        if (held && mKeys.Get(i)->held)
            held->push_back(std::move(mKeys.Get(i)->held));
    }
    mKeys.DeleteAll();
}

int BitmapStorage::Count()
{
    RecMutex::Guard lock(mMutex);
    return mKeys.GetSize();
}
