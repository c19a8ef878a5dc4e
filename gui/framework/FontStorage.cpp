// Font cache: lookups and additions under the lock; fonts are made outside it.
#include "gui/framework/FontStorage.h"

#include <cstring>

#include "gui/framework/IText.h"
#include "platform/raster/RasterFont.h"

namespace {

// All five fields must agree exactly; a face name that differs only in case is another font.
bool Matches(const FontStorage::FontKey& key, const IText& text)
{
    return key.size == text.mSize && key.orientation == text.mOrientation && key.style == text.mStyle &&
           key.quality == text.mQuality && std::strncmp(key.face, text.mFont, FontStorage::kFaceLength) == 0;
}

} // namespace

RasterFont* FontStorage::Find(const IText& text)
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        const FontKey* key = mKeys.Get(i);
        // Keys without a font are skipped. When several keys match, the one added first wins.
        if (key->font && Matches(*key, text))
            return key->font;
    }
    return nullptr;
}

void FontStorage::Add(const IText& text, RasterFont* font)
{
    // The key is filled before the lock is taken, so the lock covers only the append. Equal keys
    // are not looked for: a second font for the same style stays owned until Clear, but Find keeps
    // answering the first.
    FontKey* key = new FontKey;
    key->size = text.mSize;
    key->orientation = text.mOrientation;
    key->style = text.mStyle;
    key->quality = text.mQuality;
    // Copies at most 31 characters into the zero-filled array, so the name stays terminated.
    std::memcpy(key->face, text.mFont, strnlen(text.mFont, kFaceLength - 1));
    key->font = font;
    RecMutex::Guard lock(mMutex);
    mKeys.Add(key);
}

void FontStorage::Clear()
{
    RecMutex::Guard lock(mMutex);
    for (int i = 0; i < mKeys.GetSize(); ++i) {
        // The keys do not free their fonts, so the fonts go first.
        delete mKeys.Get(i)->font;
        mKeys.Get(i)->font = nullptr;
    }
    mKeys.DeleteAll();
}

int FontStorage::Count()
{
    RecMutex::Guard lock(mMutex);
    return mKeys.GetSize();
}
