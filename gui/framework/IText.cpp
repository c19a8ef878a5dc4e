// Text styles: bounded face names and the check that keeps a cached font to the style it was made for.
#include "gui/framework/IText.h"

#include <cstring>

IText::IText(int size, const IColor& color, const char* face, int style, int align, int orientation,
             int quality)
    : mSize(size), mColor(color), mStyle(style), mAlign(align), mOrientation(orientation), mQuality(quality)
{
    // SetFace blanks the array on null, so the call is skipped to keep the default "Verdana".
    if (face)
        SetFace(face);
}

void IText::SetFace(const char* face)
{
    // Zeroing first supplies the terminator, as at most 31 of the 32 bytes are copied.
    std::memset(mFont, 0, sizeof mFont);
    if (face)
        std::memcpy(mFont, face, strnlen(face, sizeof mFont - 1));
}

IText::FontFields IText::Fields() const
{
    FontFields fields;
    std::memcpy(fields.face, mFont, sizeof fields.face);
    fields.face[sizeof fields.face - 1] = '\0';
    fields.size = mSize;
    fields.style = mStyle;
    fields.orientation = mOrientation;
    fields.quality = mQuality;
    return fields;
}

void IText::SetCachedFont(RasterFont* font)
{
    mCached = font;
    // The style fields are public and can change without a call, so a snapshot is kept to compare
    // against later.
    mCachedFor = Fields();
}

RasterFont* IText::CachedFont() const
{
    if (!mCached)
        return nullptr;
    const FontFields now = Fields();
    // Colours and alignment are left out: changing them keeps the font, while mSize going from 12
    // to 14 answers null.
    const bool same = std::strncmp(now.face, mCachedFor.face, kFaceLength) == 0 &&
                      now.size == mCachedFor.size && now.style == mCachedFor.style &&
                      now.orientation == mCachedFor.orientation && now.quality == mCachedFor.quality;
    return same ? mCached : nullptr;
}
