// The window part's X window in its three forms: a child of a given window (the host's), an own
// top-level window, or a top-level window transient for a given one. Translates its events into
// plain window events and shows A,R,G,B buffers in it. A host keeps windows of its own, so every
// operation that talks to the server holds SIGPIPE for its length, as the connection's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/x11/DropTarget.h"
#include "platform/x11/EventTranslation.h"
#include "platform/x11/ImagePresenter.h"
#include "platform/x11/WindowEvent.h"
#include "platform/x11/X11Connection.h"

class X11Window : public XEventSink {
public:
    enum class Form { Child, TopLevel, Transient };
    using Handler = std::function<void(const WindowEvent&)>;

    // A window of width x height GUI pixels (times the connection's pixel factor on screen). Child:
    // inside other at (x, y); TopLevel: other unused; Transient: a top-level window kept above other.
    // Null, creating nothing, when the server refuses the window (other not a window, say).
    static std::unique_ptr<X11Window> Create(X11Connection& connection, Form form, unsigned long other, int x,
                                             int y, int width, int height, Handler handler);
    ~X11Window() override;

    unsigned long Id() const { return mWindow; }
    Form WindowForm() const { return mForm; }
    X11Connection& Connection() { return mConnection; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int PixelFactor() const { return mFactor; }

    // Makes the window visible (and a top-level window's size fixed for the window manager); the server
    // has mapped it when this returns.
    void Map();
    void SetTitle(const std::string& title);
    // New size in GUI pixels; false for a size below 1 or a lost connection.
    bool Resize(int width, int height);
    // Shows the whole buffer at the top left; see ImagePresenter::Show.
    bool Show(const std::uint8_t* argb, int width, int height, std::size_t rowBytes);
    // Shows the area of the buffer alone, at its place; or count areas that do not overlap.
    bool Show(const std::uint8_t* argb, int width, int height, std::size_t rowBytes, const PresentArea& area);
    bool Show(const std::uint8_t* argb, int width, int height, std::size_t rowBytes, const PresentArea* areas,
              int count);
    bool UsedShm() const { return mPresenter.UsedShm(); }
    // GUI pixels of this window to screen pixels.
    void ToScreen(int x, int y, int* screenX, int* screenY);
    // Takes the keyboard focus (for text entry). This and the operations below on the pointer
    // shape, opacity, frame and stacking return once the server has applied them, so that input and
    // other clients that follow see them.
    void Focus();
    // Sends the last button press on to the window this one lives in (or stays above), as if it had
    // been made there: the host's own handling of it runs. False without a press or such a window.
    bool ForwardLastPress();
    // For another window that grabs the pointer from now on: the next press here starts a new click
    // sequence, and the buttons pressed here so far count as pressed elsewhere (their drags arrive
    // as plain moves, their releases are dropped), as does a button pressed during the grab.
    void ForgetPresses();
    // The window the desktop manages for this one: itself when top-level, else the one it lives in.
    unsigned long TopLevel() const { return mForm == Form::Child ? mOther : mWindow; }
    // The window given at creation (the one this lives in or stays above); 0 for an own top-level.
    unsigned long Other() const { return mForm == Form::TopLevel ? 0 : mOther; }
    // The pointer shape over the window (an X11Cursors cursor; 0 the one of the window beneath).
    void SetCursor(unsigned long cursor);
    // Asks the desktop to show the top-level window at opacity alpha / 255 (0 to 255, clamped).
    void SetOpacity(int alpha);
    // Keeps the top-level window free of the desktop's frame and shadow.
    void SetBorderless();
    // Brings the window, or the window given at creation, to the front.
    void Raise();
    void RaiseOther();
    // Hides the window given at creation.
    void HideOther();
    // From now on, files dropped on the window arrive as FileDrop events.
    void AcceptFileDrops();

    // While a modal wait runs (ModalWait), pointer, wheel and key input is dropped, and presses as
    // with ForgetPresses; the window still draws, resizes and hears its close request.
    void OnXEvent(const _XEvent& event) override;

private:
    X11Window(X11Connection& connection, Form form, unsigned long window, unsigned long other, int width,
              int height, Handler handler);

    struct Press {
        bool valid = false;
        int x = 0, y = 0, rootX = 0, rootY = 0;
        unsigned button = 0, state = 0;
        unsigned long time = 0;
    };

    X11Connection& mConnection;
    Form mForm;
    unsigned long mWindow;
    unsigned long mOther;
    Press mLastPress;
    int mWidth;
    int mHeight;
    int mFactor;
    Handler mHandler;
    ImagePresenter mPresenter;
    x11rules::ClickCounter mClicks;
    // The state bits (Button1Mask ...) of the buttons whose press this window received.
    unsigned mHeldButtons = 0;
    unsigned long mDeleteAtom = 0;
    std::unique_ptr<DropTarget> mDrop;
};
