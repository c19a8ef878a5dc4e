// Where a text field draws when its owner gives it a face of its own: a frame of A,R,G,B pixels
// that the owner fills and writes text into, and that the field then shows in its window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FieldCanvas {
public:
    virtual ~FieldCanvas() = default;

    // Pixels from one line's top to the next.
    virtual int LineHeight() = 0;
    virtual int TextWidth(const std::string& text) = 0;
    // Starts a frame of width x height pixels, all of the colour (0xRRGGBB).
    virtual void Begin(int width, int height, std::uint32_t rgb) = 0;
    // Colours are 0xRRGGBB; both draw clipped to the frame.
    virtual void Fill(int x, int y, int width, int height, std::uint32_t rgb) = 0;
    // Text with its line's top left at (x, y).
    virtual void Text(int x, int y, const std::string& text, std::uint32_t rgb) = 0;
    // The frame: A,R,G,B bytes per pixel, rows *rowBytes apart; null before the first Begin.
    virtual const std::uint8_t* Pixels(std::size_t* rowBytes) = 0;
};
