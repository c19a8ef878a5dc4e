// The label typeface of the images: the named font the font layer draws the editor's family with, and no
// substitute, rendered with FreeType into coverage masks, so the artwork's text is the same on every run
// and every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A line of text as glyph coverage, 0..255 per pixel, row after row.
struct TextMask {
    int width = 0;
    int height = 0;
    int ascent = 0; // rows from the top to the baseline
    std::vector<std::uint8_t> coverage;
};

class TextFace {
public:
    explicit TextFace(bool bold);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // False when the font is missing or could not be opened; every text then renders empty, and
    // Error() says why, naming the font and its package.
    bool Ok() const { return mFace != nullptr; }
    const std::string& Error() const { return mError; }
    // The text (UTF-8) with an em of pixels; empty for an empty text or without a face.
    TextMask Render(int pixels, const char* text) const;
    // The width Render would give, in pixels.
    int Measure(int pixels, const char* text) const;
    // Height of the capitals as a share of the em, for centring labels on their capitals.
    static constexpr float kCapHeight = 0.73f;

private:
    // Lays the text out; with mask set, draws its glyphs into it. Answers the width in pixels.
    int Layout(int pixels, const char* text, TextMask* mask) const;

    struct FT_LibraryRec_* mLibrary = nullptr;
    struct FT_FaceRec_* mFace = nullptr;
    std::string mError;
};

// The faces every image draws its texts with, made on first use in each thread.
const TextFace& BoldFace();
const TextFace& RegularFace();
