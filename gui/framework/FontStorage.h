// The GUI's font cache: fonts by size, orientation, style, quality and face, behind a recursive lock.
#pragma once

#include "core/PtrList.h"
#include "core/RecMutex.h"

class RasterFont;
struct IText;

class FontStorage {
public:
    static constexpr int kFaceLength = 32;
    struct FontKey {
        int size = 0;
        int orientation = 0;
        int style = 0;
        int quality = 0;
        char face[kFaceLength] = {};
        RasterFont* font = nullptr;
    };

    FontStorage() = default;
    // Deletes every font, then every key.
    ~FontStorage() { Clear(); }
    FontStorage(const FontStorage&) = delete;
    FontStorage& operator=(const FontStorage&) = delete;

    // The font of the first key that matches the style's fields; null when none.
    RasterFont* Find(const IText& text);
    // Appends a key with the style's fields; the storage owns the font from now on.
    void Add(const IText& text, RasterFont* font);
    void Clear();
    int Count();

private:
    RecMutex mMutex;
    PtrList<FontKey> mKeys;
};
