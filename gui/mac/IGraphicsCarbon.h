// The window part of an open editor: an X window inside the host's window (or, on the view path,
// in a given parent, an own top-level window or a transient one), fed by the host loop. Translates
// its events into the GUI object's dispatch, runs the GUI timer and tick, tooltips, popup menus and
// the text entry field. Lives from the editor's opening to its closing; a part closed inside one of
// its own callbacks is destroyed when that callback returns.
#pragma once

#include <memory>
#include <string>

#include "gui/mac/HostWindow.h"
#include "platform/x11/WindowEvent.h"
#include "platform/x11/X11Window.h"

class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
class TextField;
class TooltipWindow;
struct FileRequest;
struct IRECT;
struct IText;

class IGraphicsCarbon {
public:
    using Form = X11Window::Form;

    // Opens the part for gui, sized to it, at (x, y) of the host's window. Null, with nothing left
    // behind, without a loop, when the display cannot be reached, or when the window is refused.
    static IGraphicsCarbon* Open(IGraphicsMac* gui, const HostWindow& host, Form form, short x, short y);
    // Closes the part: destroyed now, or when the callback that is running returns. The caller
    // forgets the pointer.
    void Close();
    bool Closing() const { return mClosing; }

    // The window's new size in GUI pixels; false when it cannot change.
    bool Resize(int width, int height);
    // Shows the GUI object's back buffer in the window.
    bool ShowBackBuffer();
    // The menu modally below the rectangle; the menu (top or submenu) that holds the choice, or null.
    IPopupMenu* ShowPopupMenu(IPopupMenu* menu, const IRECT* rect);
    void CreateTextEntry(IControl* control, const IText* text, const IRECT* rect, const char* str,
                         IParam* param);
    void EndTextEntry(bool commit);
    bool TextEntryRunning() const { return mTextField != nullptr; }
    int ShowAlert(const char* text, const char* caption, int type);
    // A file through the host's chooser, or the interactive one; false, path empty, on cancel.
    bool ChooseFile(const FileRequest& request, std::string* path);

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
    IGraphicsCarbon(IGraphicsMac* gui, const HostWindow& host);
    ~IGraphicsCarbon();
    IGraphicsCarbon(const IGraphicsCarbon&) = delete;
    IGraphicsCarbon& operator=(const IGraphicsCarbon&) = delete;

    // Every entry from the loop runs between Enter and Leave, which destroys a part closed meanwhile.
    void Enter() { ++mDepth; }
    void Leave();
    void OnReadable();
    void OnTimerTick();
    void HandleEvent(const WindowEvent& event);
    void HandleMouseDown(const WindowEvent& event);
    void HandleTextFieldKey(const WindowEvent& event);
    void TooltipStep();
    void TooltipTick();
    void HideTag();
    // Runs fn as a modal stretch: the tick leaves the plug-in's idle call out meanwhile.
    template <typename Fn> auto Modal(Fn fn);

    IGraphicsMac* mGui;
    HostWindow mHost;
    std::unique_ptr<X11Connection> mConnection;
    std::unique_ptr<X11Window> mWindow;
    std::unique_ptr<TooltipWindow> mTag;
    std::unique_ptr<TextField> mTextField;
    IControl* mEdControl = nullptr;
    IParam* mEdParam = nullptr;
    int mWatch = -1;
    int mTimer = -1;
    int mDepth = 0;
    int mModalDepth = 0;
    bool mClosing = false;
    bool mPressForwarded = false;
    int mMouseMovedX = 0;
    int mMouseMovedY = 0;
    int mTooltipControl = -1;
    int mTooltipCountdown = 0;
};
