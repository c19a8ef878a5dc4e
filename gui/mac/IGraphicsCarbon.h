// The window part of an open editor: an X window inside the host's window (or, on the view path,
// in a given parent, an own top-level window or a transient one), fed by the host loop. Translates
// its events into the GUI object's dispatch, runs the GUI timer and tick, tooltips, popup menus, the
// text entry field, the pointer's shape and dropped files. Lives from the editor's opening to its
// closing; a part closed inside one of its own callbacks is destroyed when that callback returns.
// The view path differs from the host's path in a few rules: the horizontal wheel, the text entry's
// look and filter, tooltip areas, file drops, the timer rate, opacity and the pointer's shape.
// Wherever the host hands the part control (its loop's callbacks, the opening and the closing), a
// lost server cannot raise SIGPIPE in the host (SigpipeGuard); the host's own work that the part
// runs (nested loops, the host's choosers) runs without that guard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/framework/IRECT.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/WindowEvent.h"
#include "platform/x11/X11Cursors.h"
#include "platform/x11/X11Window.h"

class EntryCanvas;
class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
class TextField;
class TooltipWindow;
struct FileRequest;
struct IText;
struct RgbColor;

class IGraphicsCarbon {
public:
    using Form = X11Window::Form;

    // Opens the part for gui, sized to it, at (x, y) of the host's window; a transient window is
    // placed over the host's window instead (ChildWindowOrigin). Null, with nothing left behind,
    // without a loop, when the display cannot be reached, or when the window is refused.
    static IGraphicsCarbon* Open(IGraphicsMac* gui, const HostWindow& host, Form form, short x, short y,
                                 bool viewPath);
    // Where a child window of width w goes over a parent window at (px, py) of pw x ph screen
    // pixels: centred horizontally when the parent is wider (half the difference, rounded down),
    // else at the parent's left; its bottom on the parent's bottom, so that over a parent with a
    // title strip it covers the parent's content.
    static void ChildWindowOrigin(int px, int py, int pw, int ph, int w, int h, int* x, int* y);
    // Closes the part: destroyed now, or when the callback that is running returns. The caller
    // forgets the pointer.
    void Close();
    bool Closing() const { return mClosing; }

    // The window's new size in GUI pixels; false when it cannot change.
    bool Resize(int width, int height);
    // Shows the area of the GUI object's back buffer in the window (all of it for null).
    bool ShowBackBuffer(const IRECT* area);
    // Shows these areas of the back buffer, which do not overlap.
    bool ShowBackBuffer(const std::vector<IRECT>& areas);
    // The menu modally below the rectangle; the menu (top or submenu) that holds the choice, or null.
    IPopupMenu* ShowPopupMenu(IPopupMenu* menu, const IRECT* rect);
    void CreateTextEntry(IControl* control, const IText* text, const IRECT* rect, const char* str,
                         IParam* param);
    void EndTextEntry(bool commit);
    bool TextEntryRunning() const { return mTextField != nullptr; }
    // The modal alert, over the top-level window the editor is in (see RunAlert).
    int ShowAlert(const char* text, const char* caption, int type);
    // A file through the host's chooser, or the interactive one; false, path empty, on cancel.
    bool ChooseFile(const FileRequest& request, std::string* path);

    // A colour through the host's chooser, or the interactive one; false, *color unchanged, on
    // cancel or when no chooser could be offered.
    bool ChooseColor(const std::string& prompt, RgbColor* color);

    // The pointer over the window: the standard arrow, or a 16 x 16 grey/alpha image (see
    // X11Cursors::FromGreyAlpha). A hidden pointer takes the new shape when shown again.
    void SetArrowCursor();
    void SetImageCursor(const std::uint8_t* pixels, int hotX, int hotY);
    // Hides the pointer over the window, or shows it again; false when that could not be done.
    bool HidePointer();
    bool ShowPointer();
    // The pointer's screen position; false when it cannot be read.
    bool PointerPosition(int* x, int* y);
    void MovePointer(int x, int y);

    // The view path's services.
    // The GUI timer ticks fps times a second from now on (fps 1 or more).
    void SetFrameRate(int fps);
    // The opacity of the window the view is in, 0 (transparent) to 255.
    void SetOpacity(int alpha);
    // Tooltips show only over these areas (GUI pixels).
    void SetTooltipAreas(std::vector<IRECT> areas) { mTooltipAreas = std::move(areas); }
    const std::vector<IRECT>& TooltipAreas() const { return mTooltipAreas; }
    // Hides the window the transient part stays above.
    void HideParentWindow();

    bool ViewPath() const { return mViewPath; }
    unsigned long WindowId() const { return mWindow->Id(); }
    Form WindowForm() const { return mWindow->WindowForm(); }
    // Tooltip state, for those who check it.
    bool TagShown() const;
    std::string TagText() const;
    int TooltipCountdown() const { return mTooltipCountdown; }

    // Ticks per second of the GUI timer.
    static long TimerPeriodUs(int fps);

private:
    friend struct std::default_delete<IGraphicsCarbon>;
    IGraphicsCarbon(IGraphicsMac* gui, const HostWindow& host, bool viewPath);
    ~IGraphicsCarbon();
    IGraphicsCarbon(const IGraphicsCarbon&) = delete;
    IGraphicsCarbon& operator=(const IGraphicsCarbon&) = delete;

    // Every entry from the loop runs between Enter and Leave, which destroys a part closed meanwhile.
    void Enter() { ++mDepth; }
    void Leave();
    void OnReadable();
    // After the connection's events are read: when it was lost, the part closes as if the desktop
    // had closed its window (no request reaches the server any more); the GUI object stays.
    void CheckConnection();
    void OnTimerTick();
    void HandleEvent(const WindowEvent& event);
    void HandleMouseDown(const WindowEvent& event);
    void HandleWheel(const WindowEvent& event);
    void HandleTextFieldKey(const WindowEvent& event);
    // Whether the view path's field takes the typed text (its filter and length).
    bool ViewFieldTakes(const char* typed) const;
    bool InTooltipArea(int x, int y) const;
    // Brings a transient window to the front a moment after the parent.
    void RaiseSoon();
    // The pointer shape from now on (shown unless the pointer is hidden); 0 changes nothing.
    void UseShape(unsigned long cursor);
    void TooltipStep();
    void TooltipTick();
    void HideTag();
    // Runs fn as a modal stretch: the tick leaves the plug-in's idle call out meanwhile.
    template <typename Fn> auto ModalStretch(Fn fn);
    // A modal stretch that is modal to the application (alerts, choosers): the editor's windows take
    // no pointer, wheel or key input while it runs.
    template <typename Fn> auto Modal(Fn fn);
    // Whether a running file or colour chooser ends as cancelled: the part is closing, or its
    // connection is gone.
    bool ChooserCancelled() const;

    IGraphicsMac* mGui;
    HostWindow mHost;
    bool mViewPath;
    std::unique_ptr<X11Connection> mConnection;
    std::unique_ptr<X11Window> mWindow;
    std::unique_ptr<X11Cursors> mCursors;
    std::unique_ptr<TooltipWindow> mTag;
    std::unique_ptr<EntryCanvas> mEntryCanvas;
    std::unique_ptr<TextField> mTextField;
    IControl* mEdControl = nullptr;
    IParam* mEdParam = nullptr;
    int mWatch = -1;
    int mTimer = -1;
    int mRaiseTimer = -1;
    int mDepth = 0;
    int mModalDepth = 0;
    bool mClosing = false;
    bool mPressForwarded = false;
    int mMouseMovedX = 0;
    int mMouseMovedY = 0;
    int mTooltipControl = -1;
    int mTooltipCountdown = 0;
    std::vector<IRECT> mTooltipAreas;
    // The regions a tick redraws, and the same as areas of the window; kept to spare allocations.
    std::vector<IRECT> mDirtyRegions;
    std::vector<PresentArea> mShownAreas;
    // The shape's cursor (0: the window beneath's) and whether the blank one stands in for it.
    unsigned long mShapeCursor = 0;
    bool mPointerHidden = false;
};
