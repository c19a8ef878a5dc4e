// The GUI object the plug-in creates: the window engine with the services that need the operating
// system: the plug-in bundle's identity, images and folders, the window part (IGraphicsCarbon) with
// its drawing, menus, text entry, alerts and pointer, and the desktop's file and colour choosers and
// link opener.
#pragma once

#include <cstdint>
#include <string>

#include "core/StrBuf.h"
#include "gui/framework/IGraphics.h"

class IGraphicsCarbon;

class IGraphicsMac : public IGraphics {
public:
    // The identifier the plug-in bundle is installed under.
    static constexpr const char* kBundleIdentifier = "com.velmorande.ostrel.rtas";

    // The window engine for the plug-in, without a bundle identifier until the plug-in sets it.
    IGraphicsMac(PluginBase* plug, int width, int height, int fps);
    ~IGraphicsMac() override;

    void SetBundleID(const char* bundleIdentifier) { mBundleID.Set(bundleIdentifier); }
    const StrBuf& BundleID() const { return mBundleID; }

    // A PNG image of the bundle with that identifier (the loaded plug-in bundle; an empty or null
    // identifier finds none), looked up in the bundle's Contents/Resources as ResourcePngLookup
    // does. A new raster the caller owns, or null when anything fails.
    static RasterBitmap* LoadBundlePNG(const char* bundleIdentifier, const char* name);
    // The same lookup in a given resource folder.
    static RasterBitmap* LoadResourcePNG(const std::string& resourceFolder, const char* name);

    // LoadBundlePNG with this object's bundle identifier; the id is not used.
    RasterBitmap* LoadBundleImage(int id, const char* name) override;
    // The file LoadBundleImage would decode, so that LoadBitmap shares it across the process and
    // decodes it only when it is drawn; empty without a bundle or a file. The id is not used.
    std::string FindBundleImageFile(int id, const char* name) override;
    // The bundle's executable (the loaded library); unchanged without a bundle.
    void GetExecutablePath(StrBuf* path) override;
    // The folder that holds the loaded plug-in bundle, followed by "/". Without a bundle identifier,
    // or when this code was not loaded from a bundle, folder is left unchanged.
    void GetPluginFolder(StrBuf* folder) override;
    // $HOME/Desktop (no trailing "/"); unchanged without a usable HOME.
    void GetDesktopFolder(StrBuf* folder) override;
    // The user's Application Support folder (GetUserAppSupportFolder).
    void GetAppSupportFolder(StrBuf* folder) override;

    // The same for a given bundle folder: false, folder unchanged, when bundleFolder is empty.
    static bool PluginFolderOf(const std::string& bundleFolder, StrBuf* folder);

    // ---- The window part. Windows are given as HostWindow* (platform/x11/HostWindow.h).
    // Closes any open part, then opens the GUI inside the host's window at (x, y); answers the part,
    // or null when none could be made. parentControl is not used.
    void* OpenInCarbonWindow(void* window, void* parentControl, short x, short y) override;
    // The view path: inside the given window, or in an own top-level window when it names none.
    void* OpenInView(void* parentView) override;
    // The view path in a top-level window kept above the given one.
    void OpenAsChildWindow(void* window) override;
    // Closes the view path's transient window, and hides the window it stayed above.
    void CloseChildWindow() override;
    // Closes the open part. A gesture the mouse began ends, and the mouse state is reset.
    void CloseEditorWindow() override;
    void* GetNativeView() override;
    bool IsWindowOpen() override { return Part() != nullptr; }
    // "Carbon Composited GUI" with a part on the Carbon path, else "Cocoa GUI".
    const char* GetWindowSystemName() override;
    // Shows the region r of the back buffer (all of it for null): what DrawControls has just
    // redrawn, nothing else. False without an open part.
    bool BlitToScreen(IRECT* r) override;
    void EndTextEntry() override;
    // Answers 1 (OK, Yes), 7 (No or the alternate Cancel), 2 (the third button, Cancel) or 0; 0
    // without an open part.
    int ShowAlert(const char* text, const char* caption, int type) override;
    // Resets the mouse state, shows the menu below the area, then gives the control at the area's
    // top left its mouse up (so the gesture the press began ends). Null without a part or choice.
    IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* area) override;
    void CreateTextEntry(IControl* control, IText* text, IRECT* area, const char* str,
                         IParam* param) override;
    // With an open part: the folder defaults to "~/Desktop" (written back), the chosen file's path
    // goes to file and its folder with a "/" to folder; a cancel leaves file empty.
    void ChooseFile(StrBuf* file, int action, StrBuf* folder, const char* extensions) override;
    // Opens the text with the desktop's opener; false for an empty text, one starting with "-", or
    // when the opener cannot start.
    bool OpenLink(const char* url) override;
    // The desktop's colour chooser with the prompt "Select Color", starting from the colour; with an
    // open part only. True with red, green and blue chosen (alpha kept); false, colour unchanged,
    // on cancel, without a chooser or without a part.
    bool ChooseColor(IColor* color) override;

    // The base's resize, then the open part's window takes the new size. Always false.
    bool ResizeGUI(int width, int height, bool keepControls) override;

    // ---- Operations of the view path only (nothing on the host's path or without a part).
    // The GUI timer at fps ticks a second (1 or more), stored as the frame rate.
    void UpdateFPS(int fps) override;
    // 0 the standard arrow; 1 the resize cursor (kResizeCursor); other shapes change nothing.
    void SetCursorShape(int shape) override;
    // The window the view is in shown at opacity alpha / 255.
    void SetWindowTransparency(int alpha) override;
    // With tooltips on: tooltips show over the hit areas of the controls that are not hidden.
    void RefreshTooltipRects() override;

    // Hides the pointer over the window (the hidden flag is set only when that works) and saves its
    // screen position (even when hiding does not work); nothing while hidden.
    void HideCursor() override;
    // While hidden: moves the pointer back to the saved position and shows it (the flag clears only
    // when that works).
    void ShowCursor() override;
    bool CursorHidden() const { return mCursorHidden; }
    int SavedCursorX() const { return mSavedCursorX; }
    int SavedCursorY() const { return mSavedCursorY; }

    // The resize cursor: 16 x 16 bytes, rows from the top, grey in the high nibble and alpha in the
    // low; a diagonal double arrow, black with a white edge, hot spot in the middle.
    static const std::uint8_t kResizeCursor[256];
    static constexpr int kResizeCursorHotX = 8;
    static constexpr int kResizeCursorHotY = 8;

    // The open part (either path), or null.
    IGraphicsCarbon* Part() const;
    // The GUI object's last mouse position, or the given fallback where it has none.
    int LastMouseX(int fallback) const { return mMouseX >= 0 ? mMouseX : fallback; }
    int LastMouseY(int fallback) const { return mMouseY >= 0 ? mMouseY : fallback; }

private:
    void* OpenPart(void* window, int form, short x, short y, bool viewPath);
    // Says on standard error what the plug-in bundle's editor lacks of its images and why, each cause
    // once in the process (BundleImageReport); nothing without a bundle identifier.
    void TellMissingImages() const;
    // The view path's part, when it is the one open.
    IGraphicsCarbon* ViewOnly() const { return mCarbon ? nullptr : mView; }

    StrBuf mBundleID;
    IGraphicsCarbon* mCarbon = nullptr; // the Carbon path's part
    IGraphicsCarbon* mView = nullptr;   // the view path's part
    bool mCursorHidden = false;
    int mSavedCursorX = -1;
    int mSavedCursorY = -1;
};
