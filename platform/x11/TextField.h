// A one-line text entry field: a child window over a rectangle of the GUI window that shows its
// text with a caret, in the server's fixed font or a face of the owner's. The owner feeds it keys
// (after its own filtering) and reads the text back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/x11/ImagePresenter.h"
#include "platform/x11/X11Connection.h"

class FieldCanvas;
class X11Painter;

// How a field shows its text.
struct TextFieldLook {
    // 0xRRGGBB.
    std::uint32_t text = 0x000000;
    std::uint32_t background = 0xffffff;
    bool border = true;
    // The owner's face, which must outlive the field; null: the server's fixed font.
    FieldCanvas* canvas = nullptr;
};

class TextField : public XEventSink {
public:
    enum class Align { Left, Center, Right };
    using Look = TextFieldLook;

    // A field at (x, y, width, height) window pixels of parent, with text selected whole. Null when the
    // window cannot be made.
    static std::unique_ptr<TextField> Open(X11Connection& connection, unsigned long parent, int x, int y,
                                           int width, int height, const std::string& text, Align align,
                                           const Look& look = Look());
    ~TextField() override;

    const std::string& Text() const { return mText; }
    std::size_t Caret() const { return mCaret; }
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
              Align align, const Look& look);
    void Draw();
    // Drawing through the canvas when there is one, else straight into the window.
    int LineHeight() const;
    int TextWidth(const std::string& text) const;
    void Fill(int x, int y, int width, int height, std::uint32_t rgb);
    void DrawText(int x, int top, const std::string& text, std::uint32_t rgb);

    X11Connection& mConnection;
    std::unique_ptr<X11Painter> mPainter;
    Look mLook;
    ImagePresenter mPresenter;
    unsigned long mWindow;
    int mWidth;
    int mHeight;
    std::string mText;
    std::size_t mCaret;
    bool mAllSelected;
    Align mAlign;
};
