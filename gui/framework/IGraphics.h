// The GUI object of one plug-in instance: owns the controls and draws them into its back buffer,
// carries values between parameters and controls, dispatches mouse, wheel and key events, keeps the
// mouse state the parameter-change handler reads, rescales the controls, caches images and fonts,
// and runs the background thread for the plug-in's whole life. Everything that needs a window is a
// virtual operation whose base answers as if no window were open; the window layer overrides them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/IEditorLink.h"
#include "core/PtrList.h"
#include "gui/framework/BitmapStorage.h"
#include "gui/framework/FontStorage.h"
#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IChannelBlend.h"
#include "gui/framework/IColor.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IMouseMod.h"
#include "gui/framework/IPopupMenu.h"
#include "gui/framework/IText.h"

class IParam;
class PluginBase;
class RasterBitmap;
class RasterFont;
class RasterMemBitmap;
class RasterSysBitmap;
class SharedImage;
class StrBuf;

class IGraphics : public IEditorLink {
public:
    // Period of the background thread's calls to PluginBase::BackgroundTick.
    static constexpr int kIdleThreadPeriodMs = 10;
    // Frame rate used when the constructor is given none.
    static constexpr int kDefaultFPS = 25;
    // Quiet dirty checks after which the next one gives every control its idle call.
    static constexpr int kIdleTicks = 20;
    // ChooseFile actions.
    enum FileAction { kFileOpen = 0, kFileSave = 1 };

    // Starts the background thread. The back buffer is made by CreateDrawSurfaces.
    IGraphics(PluginBase* plug, int width, int height, int fps);
    // Stops and joins the background thread, deletes the controls last first, then the surfaces
    // and the caches.
    ~IGraphics() override;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // A new back buffer of the current size and an empty scratch bitmap, replacing the old ones.
    void CreateDrawSurfaces() override;
    // Null until CreateDrawSurfaces has run (or when the size could not be had).
    RasterSysBitmap* GetBackBuffer() const { return mDrawBitmap; }

    // ---- Controls. Indices are stable: nothing removes single controls.
    // Takes ownership; answers the control's index.
    int AddControl(IControl* control);
    // A panel of the colour covering the whole window, inserted at index 0: every other control
    // moves one index up. A null colour does nothing.
    void AddBackgroundPanel(const IColor* color);
    // Deletes every control (last first), remakes the surfaces and tells the plug-in.
    virtual void ClearControls();
    // Null for an index outside the list.
    IControl* GetControl(int index) const { return mControls.Get(index); }
    int NControls() const { return mControls.GetSize(); }

    // ---- Values between parameters and controls.
    // A value the plug-in side already holds (plain values converted with the parameter): bound
    // controls and auxiliary bindings take it; nothing goes back to the plug-in. A plain value for
    // an index outside the parameter list is ignored. The control the user is turning keeps its own
    // position against the echo of what it sent (the value its position rounds to): a stepped
    // parameter's fractions add up over a slow drag or several wheel steps.
    void UpdateParamControls(int paramIdx, double value, bool normalized) override;
    // A value set as if the user had set it: bound controls pass it on to SetParameterFromGUI. A
    // parameter that no control is bound to is set with SetParameterFromGUI once, so parameter,
    // host and state follow all the same.
    void SetParamAsUser(int paramIdx, double value, bool normalized);
    void HideParamControls(int paramIdx, bool hide);
    void GreyOutParamControls(int paramIdx, bool grey);
    void MarkAllControlsDirty(bool push);

    // ---- Redraw (main thread).
    // Unites the draw rectangles of the dirty, visible, drawable controls into *r (which the
    // caller zeroes); answers whether there was one. With nothing dirty for kIdleTicks checks in a
    // row, the next check gives every control OnIdle and starts counting again.
    bool CollectDirtyRect(IRECT* r);
    // Draws every visible, drawable control that meets *r into the back buffer, back to front,
    // then shows it (BlitToScreen). Without controls: true, nothing drawn or shown.
    bool DrawControls(IRECT* r);
    // The dirty region as rectangles that do not overlap: the draw rectangles of the controls
    // CollectDirtyRect would unite, merged where they overlap or lie so close that one rectangle
    // draws for less. Empty when nothing is dirty.
    void CollectDirtyRegions(std::vector<IRECT>* regions) const;
    // DrawControls for each region in turn, without showing anything: every pixel of a region is
    // drawn as DrawControls of the regions' union would draw it, and none outside them. A control
    // drawn for several regions is cleared once.
    void DrawRegions(const std::vector<IRECT>& regions);

    // ---- Drawing primitives: into the back buffer, clipped to it; nothing without one, with an
    // empty image or with an empty or negative size. A null blend is an alpha copy at weight 1.
    // Draws the image's area at (srcX, srcY) into dest, clipped to the region being redrawn.
    bool BlitBitmap(const IBitmapRef* bitmap, const IRECT* dest, int srcX, int srcY,
                    const IChannelBlend* blend);
    // Frames count from 1; frame 1, 0, a frame above the count or a single-frame image select the
    // first frame's offset for frames below 2, and the source is clipped to the image.
    bool BlitBitmapFrame(const IBitmapRef* bitmap, const IRECT* dest, int frame, const IChannelBlend* blend);
    // The part of region that BlitBitmapFrame with these arguments would fill with opaque pixels
    // while region is redrawn: the whole area it draws when every pixel there is opaque and the blend
    // copies them at full weight, else empty. Makes the image's pixels there if nothing drew them yet.
    IRECT OpaqueFrameArea(const IBitmapRef* bitmap, const IRECT* dest, int frame, const IChannelBlend* blend,
                          const IRECT& region);
    // Fills clip to the region being redrawn while DrawControls runs, else to the back buffer.
    bool FillRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend);
    // A rectangle with corners of the radius; every pixel is covered once, so a translucent colour
    // comes out even.
    bool FillRoundedRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend, int cornerRadius,
                         bool antialias);
    // Draws (or, with measure, measures into *rect) the text in the style, clipped as fills are. A
    // null or empty text answers true with nothing done; false when no font can be made for the style.
    bool DrawTextInRect(IText* text, const char* str, IRECT* rect, bool measure = false);
    // The region being redrawn; BlitBitmap clips to it.
    const IRECT& GetDrawRECT() const { return mDrawRECT; }

    // ---- Caches (the returned pointers are owned by the caches).
    // The font for the style, made on first use and kept; null when none can be made.
    RasterFont* GetCachedFont(IText* text);
    // The image of the resource id, found on first use and kept. An image file
    // (FindBundleImageFile) is taken from the process's SharedImageCache with the size of its PNG
    // header and no pixels decoded: they are decoded once per process, a frame at a time for files
    // written in bands, when first drawn unscaled, and a file that cannot be decoded then draws
    // nothing. Without a file, LoadBundleImage makes the raster at once. An image that cannot be
    // found or has no valid header gives an empty reference (0 x 0, no pixels) and is tried again
    // next time.
    IBitmapRef LoadBitmap(int id, const char* name, int nFrames = 1, bool framesAreHorizontal = false);
    // The image names LoadBitmap was asked for so far, each counted once, and those of them the
    // editor is drawn without, in name order: what its last try could not load, and image files
    // whose pixels cannot be drawn. Only a file decoded whole is asked (SharedImage::Drawable, which
    // decodes it here, once for the process): a file in bands told at its load that all its data is
    // there, so the editor's own images cost no more here than a list of names. What the window
    // layer says the editor is drawn without.
    struct ImageLoads {
        std::size_t asked = 0;
        std::vector<std::string> notDrawn;
    };
    ImageLoads ImageLoadsSoFar() const;
    // A w x h copy of the source, bilinear, kept under the source's id: a later request for the id
    // answers the kept copy whatever size it asks for, until ClearScaledBitmapCache. The copy of an
    // image file is the process's, shared by every GUI object that asks for that file at that size
    // in as many frames, and held while one holds it; each of its frames is scaled when first drawn
    // (from the file's rows it needs, decoded then), so nothing is decoded or scaled here. A raster
    // is scaled at once. A size of 0 or less or an empty source gives an empty reference.
    IBitmapRef GetScaledBitmap(const IBitmapRef* source, int w, int h);
    // The copy of an unscaled image that a control shows at GUI scale factors (sx, sy).
    IBitmapRef GetRescaledBitmap(const IBitmapRef* unscaled, double sx, double sy);
    // Empties the scaled cache. The shared copies it held stay alive until the next RescaleControls
    // has run: the copies that rescale asks for again keep the frames already made.
    void ClearScaledBitmapCache();

    // ---- Event dispatch (main thread). Coordinates are window pixels; mod may be null.
    void OnMouseDown(int x, int y, const IMouseMod* mod);
    void OnMouseUp(int x, int y, const IMouseMod* mod);
    void OnMouseDrag(int x, int y, const IMouseMod* mod);
    // Answers true when the control took the double-click as a mouse down.
    bool OnMouseDoubleClick(int x, int y, const IMouseMod* mod);
    void OnMouseWheel(int x, int y, const IMouseMod* mod, int delta);
    // Answers whether mouse-over handling is on.
    bool OnMouseHover(int x, int y, const IMouseMod* mod);
    // key: a GuiKeyCode. Answers whether a control handled it (never the background).
    bool OnKeyDown(int x, int y, int key);
    void OnFileDrop(const char* path, int x, int y);
    // Ends the mouse capture and forgets the last position.
    void ResetMouseState();
    // The parameter of the control under (x, y) (the captured one first), -1 for the background or
    // none; remembered until TakeAutomationClickParam.
    int FindParamForAutomationClick(int x, int y);
    // Answers the remembered automation-click parameter and forgets it.
    int TakeAutomationClickParam();
    // A menu of the parameter's display texts (boolean ones with texts, enumerations) or a text
    // entry with its value; the choice reaches the control through ApplyUserValue.
    void OpenValueEditor(IControl* control, IParam* param, IRECT* rect);
    // The committed text of a text entry, applied as one user gesture on the control's parameter.
    // Text that matches no display text and is no number changes nothing.
    void ApplyEnteredText(IControl* control, IParam* param, const char* text);
    // A number in the C locale where the first "k" (else "K") stands for the decimal point and
    // multiplies by 1000 ("2k5" 2500, "-2k" -2000). false, *value untouched, when the text holds no
    // number.
    static bool ParseValueText(const char* text, double* value);
    // The same with 0 for a text without a number.
    static double ParseValueText(const char* text);

    // Whether the calling thread is the GUI thread: the one that made the GUI object or, from then
    // on, the one that last dispatched an event. The parameter-change handler trusts the mouse
    // flags only there.
    bool OnGuiThread() const { return mGuiThread.load() == std::this_thread::get_id(); }
    // Makes the calling thread the GUI thread (the window layer, when a window opens).
    void BindGuiThread() { mGuiThread.store(std::this_thread::get_id()); }

    // ---- Scaling and ticks (main thread).
    // Stores the size; without keepControls resets the mouse state and deletes every control; then
    // remakes the surfaces and answers the plug-in's RequestEditorResize.
    virtual bool ResizeGUI(int width, int height, bool keepControls);
    // Each control that takes part gets the reference offsets and factors, Rescale, the bounds of
    // its layout and MarkDirty(false). A call from inside a rescale does nothing.
    void RescaleControls(int refX, int refY, double scaleX, double scaleY);
    // The plug-in's per-tick hook (PluginBase::EditorIdle).
    void CallPluginGUITick();
    void SetGUIScale(double sx, double sy)
    {
        mGUIScaleX = sx;
        mGUIScaleY = sy;
    }
    double GUIScaleX() const { return mGUIScaleX; }
    double GUIScaleY() const { return mGUIScaleY; }
    // Pixels per design unit of the images loaded from now on.
    void SetImageScale(double sx, double sy)
    {
        mImageScaleX = sx;
        mImageScaleY = sy;
    }
    double ImageScaleX() const { return mImageScaleX; }
    double ImageScaleY() const { return mImageScaleY; }

    // ---- Background thread: BackgroundTick every kIdleThreadPeriodMs until stopped. Stop is
    // idempotent and returns once the thread has ended.
    bool StartIdleThread();
    void StopIdleThread() override;
    bool IdleThreadRunning() const { return mIdleRunning.load(); }

    // ---- Operations of the window layer. The bases answer as if no window were open.
    // Shows the back buffer; false when there is nowhere to show it.
    virtual bool BlitToScreen(IRECT* /*r*/) { return false; }
    virtual bool MeasureText(IText* text, const char* str, IRECT* rect)
    {
        return DrawTextInRect(text, str, rect, true);
    }
    // Ends a running text entry without committing.
    virtual void EndTextEntry() {}
    virtual bool IsWindowOpen() { return GetNativeView() != nullptr; }
    virtual const char* GetWindowSystemName() { return ""; }
    // Answers the pressed button: 1 OK or Yes, 7 No, 2 Cancel, 0 none.
    virtual int ShowAlert(const char* /*text*/, const char* /*caption*/, int /*type*/) { return 0; }
    // Shows the menu modally; answers the menu (top or submenu) whose chosen index was set, or null.
    virtual IPopupMenu* CreateIPopupMenu(IPopupMenu* /*menu*/, IRECT* /*area*/) { return nullptr; }
    // Opens a text entry whose commit reaches ApplyEnteredText (or the control's OnTextEntryDone
    // without a parameter).
    virtual void CreateTextEntry(IControl* /*control*/, IText* /*text*/, IRECT* /*area*/, const char* /*str*/,
                                 IParam* /*param*/)
    {
    }
    // Folder queries leave the output unchanged when they find nothing.
    virtual void GetExecutablePath(StrBuf* /*path*/) {}
    // The folder that holds the plug-in bundle, followed by "/".
    virtual void GetPluginFolder(StrBuf* /*folder*/) {}
    virtual void GetDesktopFolder(StrBuf* /*folder*/) {}
    virtual void GetAppSupportFolder(StrBuf* /*folder*/) {}
    // Without a window the file is emptied: nothing was chosen.
    virtual void ChooseFile(StrBuf* file, int action, StrBuf* folder, const char* extensions);
    virtual bool ChooseColor(IColor* /*color*/) { return false; }
    virtual bool OpenLink(const char* /*url*/) { return false; }
    virtual void* OpenInView(void* /*parentView*/) { return nullptr; }
    virtual void* OpenInCarbonWindow(void* /*window*/, void* /*parentControl*/, short /*x*/, short /*y*/)
    {
        return nullptr;
    }
    virtual void OpenAsChildWindow(void* /*window*/) {}
    virtual void CloseChildWindow() {}
    virtual void CloseEditorWindow() {}
    virtual void* GetNativeView() { return nullptr; }
    virtual void UpdateFPS(int /*fps*/) {}
    virtual void SetCursorShape(int /*shape*/) {}
    virtual void SetWindowTransparency(int /*alpha*/) {}
    virtual void HideCursor() {}
    virtual void ShowCursor() {}
    virtual void RefreshTooltipRects() {}
    // A new raster of the named image, or null; the caller owns it.
    virtual RasterBitmap* LoadBundleImage(int /*id*/, const char* /*name*/) { return nullptr; }
    // The path of the named image's PNG file, for LoadBitmap to share and decode lazily; empty when
    // it is not a file this layer finds (LoadBitmap then asks LoadBundleImage).
    virtual std::string FindBundleImageFile(int /*id*/, const char* /*name*/) { return {}; }

    IGraphics* Graphics() override { return this; }
    PluginBase* GetPlug() const { return mPlug; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int FPS() const { return mFPS; }
    int MouseCapture() const { return mMouseCapture; }
    // The control the user is turning, -1 for none: the pressed control from its press to the mouse
    // up, or the control under consecutive wheel steps until the mouse moves over another control or
    // a button is pressed.
    int TurnedControl() const { return mTurnedControl.load(); }
    int MouseOverIndex() const { return mMouseOver; }

    // Mouse-over calls reach the controls only while mouse-over handling is on; tooltips show only
    // while they are on. Both start off; the editor build and the plug-in's tooltip setting switch
    // them from other threads than the one that reads them.
    void SetMouseOverHandling(bool on) { mHandleMouseOver.store(on); }
    bool MouseOverHandling() const { return mHandleMouseOver.load(); }
    void SetTooltips(bool on) { mShowTooltips.store(on); }
    bool TooltipsOn() const { return mShowTooltips.load(); }
    // Whether windows take dropped files for OnFileDrop (off: nothing here switches it on).
    bool FileDropsOn() const { return mEnableFileDrops; }

    // Read by the parameter-change handler on any thread to tell user gestures from other changes.
    std::atomic<bool> mMouseIsDown{false};
    std::atomic<IMouseMod> mLastMouseMod{IMouseMod()};

protected:
    // Topmost control that is visible, not greyed (unless it takes mouse-over while greyed and
    // forMouseOver is set) and hit at (x, y); -1 when none.
    int FindHitControl(int x, int y, bool forMouseOver = false) const;
    // The captured control's index when it is still in the list, else -1.
    int CaptureIndex() const;
    // A control that takes events: present, not hidden, not greyed.
    IControl* EventTarget(int index) const;
    void DeleteAllControls();
    void DeleteDrawSurfaces();
    // Makes the source's w x h copy and appends it to the scaled cache under the source's id: the
    // process's shared copy of an image file (no pixels yet), or a scaled raster. False when the
    // source has neither.
    bool ScaleImage(const IBitmapRef& source, int w, int h, BitmapStorage::BitmapKey* key);
    // Blits the raster's area (RasterBlit's arguments) with the blend's mode and weight, as a plain
    // copy where the pixels are opaque.
    void BlitPixels(const RasterBitmap* pixels, bool opaque, int x, int y, int srcX, int srcY, int w, int h,
                    const IChannelBlend* blend);
    // BlitBitmap with the source area ending at (srcR, srcB): the image, or one frame of it.
    bool BlitBitmapArea(const IBitmapRef* bitmap, const IRECT* dest, int srcX, int srcY, int srcR, int srcB,
                        const IChannelBlend* blend);
    // Where the controls that meet a region are seen: for each region, the areas later controls fill
    // opaquely (OpaqueArea), and the pieces of the region no control after index covers.
    struct Cover {
        int index;
        IRECT area;
    };
    void CollectCovers(const IRECT& region, std::vector<Cover>* covers);
    void VisiblePieces(const IRECT& region, const std::vector<Cover>& covers, int index,
                       std::vector<IRECT>* pieces) const;
    // Whether the normalized value is what the control's own position gives its parameter (rounded
    // to the step): the host's echo of the value the control sent.
    bool IsEchoOfPosition(const IControl& control, double normalized) const;
    // A plain value becomes the parameter's normalized position; false for an index outside the list.
    bool ToControlValue(int paramIdx, double value, bool normalized, double* out) const;
    // A press on the control at index: it takes the capture and the last position, and the host
    // gesture of a bound control begins. Null, nothing changed, outside the list.
    IControl* BeginPress(int index, int x, int y);
    // Copies the modifiers into mLastMouseMod and makes the caller the GUI thread.
    void BeginMouseCall(const IMouseMod* mod, bool wheel = false);

    bool mRescaling = false;
    double mGUIScaleX = 1.0;
    double mGUIScaleY = 1.0;
    double mImageScaleX = 1.0;
    double mImageScaleY = 1.0;
    int mFPS;
    PtrList<IControl> mControls;
    PluginBase* mPlug;
    IRECT mDrawRECT;
    // Set while DrawControls draws: fills and text then clip to mDrawRECT as blits do.
    bool mDrawingControls = false;
    // DrawRegions' working lists, kept so that a tick allocates nothing once they have grown.
    std::vector<std::vector<Cover>> mCovers;
    std::vector<IRECT> mPieces;
    RasterSysBitmap* mDrawBitmap = nullptr;
    RasterMemBitmap* mTmpBitmap = nullptr;
    int mWidth;
    int mHeight;
    int mIdleTicks = 0;
    int mMouseCapture = -1;
    int mMouseOver = -1;
    int mMouseX = 0;
    int mMouseY = 0;
    int mAutomationClickParam = -1;
    // Written by dispatch on the GUI thread, read where host values arrive.
    std::atomic<int> mTurnedControl{-1};
    bool mEnableFileDrops = false;
    BitmapStorage mBitmapCache;
    FontStorage mFontCache;
    BitmapStorage mScaledBitmapCache;
    // The shared copies the scaled cache held before it was last cleared, until the rescale after it.
    std::vector<std::shared_ptr<BandedImage>> mRetiredScaled;

private:
    void IdleThreadMain();
    // The pixels fills and text may change: the region being redrawn while DrawControls runs, else
    // the whole back buffer.
    IRECT DrawClip() const;

    // Notes LoadBitmap's answer for the image name: loaded or not, and the image file it loaded.
    void NoteImageLoad(const char* name, bool loaded, SharedImage* file);

    mutable std::mutex mImageLoadLock;
    std::set<std::string> mImagesAsked;
    std::set<std::string> mImagesNotLoaded;
    // The names whose image file is decoded whole, with that file: only a decode tells whether its
    // pixels can be drawn.
    std::map<std::string, SharedImage*> mImagesDecodedWhole;
    std::atomic<std::thread::id> mGuiThread;
    std::thread mIdleThread;
    std::atomic<bool> mIdleRunning{false};
    std::atomic<bool> mHandleMouseOver{false};
    std::atomic<bool> mShowTooltips{false};
    std::mutex mWakeLock;
    std::condition_variable mWake;
    bool mStopSignalled = false;
};
