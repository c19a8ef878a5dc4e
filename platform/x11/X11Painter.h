// Plain drawing for the window layer's own small windows (menus, tooltips, text field, alerts):
// filled rectangles, lines and text in the server's built-in fixed font. Text is drawn as given,
// never interpreted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class X11Connection;

class X11Painter {
public:
    explicit X11Painter(X11Connection& connection);
    ~X11Painter();
    X11Painter(const X11Painter&) = delete;
    X11Painter& operator=(const X11Painter&) = delete;

    // Colours are 0xRRGGBB.
    void Fill(unsigned long window, int x, int y, int width, int height, std::uint32_t rgb);
    void Frame(unsigned long window, int x, int y, int width, int height, std::uint32_t rgb);
    void Line(unsigned long window, int x1, int y1, int x2, int y2, std::uint32_t rgb);
    // Text with its baseline at y.
    void Text(unsigned long window, int x, int y, const std::string& text, std::uint32_t rgb);
    int TextWidth(const std::string& text) const;
    int Ascent() const { return mAscent; }
    int LineHeight() const { return mAscent + mDescent; }

private:
    std::uint32_t Pixel(std::uint32_t rgb) const;
    void Use(unsigned long window, std::uint32_t rgb);

    X11Connection& mConnection;
    void* mFont = nullptr; // XFontStruct*
    void* mGC = nullptr;
    unsigned long mGCWindow = 0;
    int mAscent = 10;
    int mDescent = 3;
};

// Creates an override-redirect window (no window manager frame; menus, tooltips) at screen (x, y)
// that reports the given X event mask; 0 on failure.
unsigned long CreatePopupWindow(X11Connection& connection, int x, int y, int width, int height,
                                long eventMask);
// Sets a text property of a window (the scriptable description of a menu or an alert).
void SetTextProperty(X11Connection& connection, unsigned long window, const char* name,
                     const std::string& text);
// Reads it back; empty when the window has none.
std::string TextProperty(X11Connection& connection, unsigned long window, const char* name);
// The mapped children of the root window that carry the named property, bottom first.
std::vector<unsigned long> WindowsWithProperty(X11Connection& connection, const char* name);
