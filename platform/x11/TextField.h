// A one-line text entry field: a child window over a rectangle of the GUI window that shows its
// text with a caret. The owner feeds it keys (after its own filtering) and reads the text back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/x11/X11Connection.h"

class X11Painter;

class TextField : public XEventSink {
public:
    enum class Align { Left, Center, Right };

    // A field at (x, y, width, height) window pixels of parent, with text selected whole. Null when the
    // window cannot be made.
    static std::unique_ptr<TextField> Open(X11Connection& connection, unsigned long parent, int x, int y,
                                           int width, int height, const std::string& text, Align align);
    ~TextField() override;

    const std::string& Text() const { return mText; }
    bool AllSelected() const { return mAllSelected; }
    unsigned long Window() const { return mWindow; }
    // Caret keys (Left, Right, Home, End) and deleting keys (BackSpace, Delete): true when keysym is
    // one of them and was applied.
    bool Edit(std::uint32_t keysym);
    // Inserts text at the caret; a whole selection is replaced.
    void Insert(const std::string& text);

    void OnXEvent(const _XEvent& event) override;

private:
    TextField(X11Connection& connection, unsigned long window, int width, int height, const std::string& text,
              Align align);
    void Draw();

    X11Connection& mConnection;
    std::unique_ptr<X11Painter> mPainter;
    unsigned long mWindow;
    int mWidth;
    int mHeight;
    std::string mText;
    std::size_t mCaret;
    bool mAllSelected;
    Align mAlign;
};
