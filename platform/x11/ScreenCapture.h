// Reads back an area of the screen as A,R,G,B pixels (alpha 255), so that what the server shows,
// override-redirect menus and tooltips included, can be checked and saved. Both calls hold SIGPIPE
// for their length, as the connection's operations do.
#pragma once

#include <cstdint>
#include <vector>

class X11Connection;

// The screen area (x, y, width, height), clipped to the screen; false, pixels untouched, when the
// area lies outside the screen or the server refuses.
bool CaptureScreen(X11Connection& connection, int x, int y, int width, int height,
                   std::vector<std::uint8_t>* argb, int* outWidth, int* outHeight);
// The screen position and size of a window; false when it is not a window.
bool WindowScreenRect(X11Connection& connection, unsigned long window, int* x, int* y, int* width,
                      int* height);
