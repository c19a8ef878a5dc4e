// The tooltip tag: a small override-redirect window with one line of plain text, shown at a screen
// point and hidden again; it lives as long as its owner.
#pragma once

#include <memory>
#include <string>

class X11Connection;
class X11Painter;

class TooltipWindow {
public:
    explicit TooltipWindow(X11Connection& connection);
    ~TooltipWindow();
    TooltipWindow(const TooltipWindow&) = delete;
    TooltipWindow& operator=(const TooltipWindow&) = delete;

    // Shows text with the tag's top left at screen (x, y), kept on screen. An empty text hides it.
    void Show(int x, int y, const std::string& text);
    void Hide();
    bool Shown() const { return mShown; }
    const std::string& Text() const { return mText; }
    unsigned long Window() const { return mWindow; }

private:
    X11Connection& mConnection;
    std::unique_ptr<X11Painter> mPainter;
    unsigned long mWindow = 0;
    bool mShown = false;
    std::string mText;
};
