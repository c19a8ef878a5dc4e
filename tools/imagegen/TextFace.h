// The label typeface of the images: the system face fontconfig finds for the editor's font, rendered with
// FreeType into coverage masks, so the artwork's text is the same on every run.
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
    // "Verdana" is what the editor's own texts ask for; fontconfig finds the nearest system face.
    explicit TextFace(bool bold, const char* family = "Verdana");
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // False when no face could be found or opened; every text then renders empty.
    bool Ok() const { return mFace != nullptr; }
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
};

// The faces every image draws its texts with, made on first use in each thread.
const TextFace& BoldFace();
const TextFace& RegularFace();
