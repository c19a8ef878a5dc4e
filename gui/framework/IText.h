// A text style: face, size, colours, alignment and the font the GUI's font cache made for it.
#pragma once

#include "gui/framework/IColor.h"

class RasterFont;

struct IText {
    enum Style { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
    enum Align { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
    enum VAlign { kVAlignTop = 0, kVAlignBottom = 2, kVAlignMiddle = 3 };
    enum Quality { kQualityDefault = 0, kQualityAntiAliased = 3 };
    static constexpr int kFaceLength = 32;

    char mFont[kFaceLength] = "Verdana";
    int mSize = 12;
    IColor mColor{255, 0, 0, 0};
    IColor mTextEntryBGColor{255, 255, 255, 255};
    IColor mTextEntryFGColor{255, 0, 0, 0};
    int mStyle = kStyleNormal;
    int mAlign = kAlignCenter;
    int mVAlign = kVAlignTop;
    int mOrientation = 0;
    int mQuality = kQualityDefault;
    // Filled by IGraphics::GetCachedFont; owned by the GUI's font cache. Only valid while the
    // fields it was made for are unchanged: FontFits tells, and the GUI drops a font that no
    // longer fits before it draws.
    RasterFont* mCached = nullptr;

    IText() = default;
    // face: copied, cut to kFaceLength - 1 characters; null keeps "Verdana".
    explicit IText(int size, const IColor& color = IColor(255, 0, 0, 0), const char* face = nullptr,
                   int style = kStyleNormal, int align = kAlignCenter, int orientation = 0,
                   int quality = kQualityDefault);

    // Copies the face name bounded and terminated (null or "" gives an empty face).
    void SetFace(const char* face);
    // Stores the font and the fields it was made for.
    void SetCachedFont(RasterFont* font);
    // The cached font, or null when there is none or a field it was made for has changed since.
    RasterFont* CachedFont() const;

private:
    struct FontFields {
        char face[kFaceLength] = {};
        int size = 0;
        int style = 0;
        int orientation = 0;
        int quality = 0;
    };
    FontFields Fields() const;
    FontFields mCachedFor;
};
