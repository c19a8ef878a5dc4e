// GUI object core: construction, the control list, parameter-to-control value paths, the caches and
// the background thread.
#include "gui/framework/IGraphics.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "core/PluginBase.h"
#include "core/StrBuf.h"
#include "core/TraceCall.h"
#include "gui/framework/IPanelControl.h"
#include "gui/framework/SharedImageCache.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterBlit.h"
#include "platform/raster/RasterCachedFont.h"
#include "platform/raster/RasterSystemFont.h"

namespace {
// Scheduling priority asked for the background thread, clamped to the policy's range.
constexpr int kIdleThreadPriority = 32;
// Row alignment of memory bitmaps, in pixels.
constexpr int kMemRowAlignment = 4;
// The smallest font height asked of the font layer.
constexpr int kMinFontHeight = 2;
// Font escapement and orientation are in tenths of a degree.
constexpr int kTenthsPerDegree = 10;

// Style quality (0 default, 2 or 3 antialiased, else not) to the font layer's quality code.
int FontQualityOf(int styleQuality)
{
    if (styleQuality == 0)
        return kRasterFontQualityDefault;
    if (styleQuality == 2 || styleQuality == IText::kQualityAntiAliased)
        return kRasterFontQualityAntialiased;
    return kRasterFontQualityNonAntialiased;
}

RasterSystemFont* CreateFontOfHeight(const IText& text, int height)
{
    // The style's face field may be full to the last byte; the font layer gets a terminated copy.
    char face[IText::kFaceLength + 1] = {};
    std::memcpy(face, text.mFont, IText::kFaceLength);
    // An orientation of 90 degrees becomes 900. Escapement and orientation get the same angle, so
    // the letters turn together with their baseline.
    const int angle = text.mOrientation * kTenthsPerDegree;
    return RasterCreateSystemFont(
        height, 0, angle, angle,
        text.mStyle == IText::kStyleBold ? kRasterFontWeightBold : kRasterFontWeightNormal,
        text.mStyle == IText::kStyleItalic, false, false, 0, 0, 0, FontQualityOf(text.mQuality), 0, face);
}

} // namespace

IGraphics::IGraphics(PluginBase* plug, int width, int height, int fps)
    : mFPS(fps < 1 ? kDefaultFPS : fps), mPlug(plug), mWidth(width), mHeight(height),
      mGuiThread(std::this_thread::get_id())
{
    // Started in the body, when every member is initialised, because the new thread uses
    // mWakeLock, mWake and mStopSignalled straight away.
    StartIdleThread();
}

IGraphics::~IGraphics()
{
    // The thread ends before the controls go, so a tick on it does not run beside their deletion.
    // A std::thread still joinable when it is destroyed would also end the process.
    StopIdleThread();
    // Controls go while the caches still exist: LoadBitmap and GetCachedFont hand out plain
    // pointers into them.
    DeleteAllControls();
    DeleteDrawSurfaces();
    // The caches go with the members: scaled images, fonts, images.
}

void IGraphics::DeleteDrawSurfaces()
{
    delete mDrawBitmap;
    mDrawBitmap = nullptr;
    delete mTmpBitmap;
    mTmpBitmap = nullptr;
}

void IGraphics::CreateDrawSurfaces()
{
    DeleteDrawSurfaces();
    // Negative sizes count as 0. The old bitmap is already deleted here, so a pointer taken from
    // GetBackBuffer before this call must not be used after it.
    mDrawBitmap = new RasterSysBitmap(std::max(mWidth, 0), std::max(mHeight, 0));
    mTmpBitmap = new RasterMemBitmap(0, 0, kMemRowAlignment);
}

int IGraphics::AddControl(IControl* control)
{
    return mControls.Add(control);
}

void IGraphics::AddBackgroundPanel(const IColor* color)
{
    if (!color)
        return;
    // Controls are drawn back to front, so index 0 puts the panel behind the others.
    mControls.Insert(0, new IPanelControl(mPlug, IRECT(0, 0, mWidth, mHeight), *color));
}

void IGraphics::DeleteAllControls()
{
    mControls.DeleteAll();
}

void IGraphics::ClearControls()
{
    // The capture and mMouseOver are indices into mControls. Left as they were, they would name
    // unrelated controls once the list is filled again.
    ResetMouseState();
    mMouseOver = -1;
    DeleteAllControls();
    CreateDrawSurfaces();
    // Told last, so the plug-in finds an empty list and fresh surfaces and can add new controls
    // from this call.
    if (mPlug)
        mPlug->EditorControlsCleared();
}

bool IGraphics::ToControlValue(int paramIdx, double value, bool normalized, double* out) const
{
    // A normalized value passes without a parameter lookup, so true does not prove that paramIdx
    // is in the list. On false, *out is left untouched.
    if (normalized) {
        *out = value;
        return true;
    }
    const IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param)
        return false;
    *out = param->ToNormalized(value);
    return true;
}

bool IGraphics::IsEchoOfPosition(const IControl& control, double normalized) const
{
    const IParam* param = mPlug ? mPlug->GetParam(control.ParamIdx()) : nullptr;
    // The position goes to the plain value, which rounds it to the step, and back. For a linear
    // parameter from 0 to 10 in steps of 1, position 0.34 gives 3 and then 0.3, so an incoming 0.3
    // is the echo and 0.4 is a real change. The comparison is exact.
    return param && normalized == param->ToNormalized(param->ToPlain(control.GetValue()));
}

void IGraphics::UpdateParamControls(int paramIdx, double value, bool normalized)
{
    if (!ToControlValue(paramIdx, value, normalized, &value))
        return;
    // Read once, so the whole pass works with one answer even if event dispatch changes it
    // meanwhile.
    const int turned = mTurnedControl.load();
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        // Without the exception, slow turning would get stuck: 0.30 plus 0.04 is 0.34, the echo
        // would put it back to 0.30, and the next 0.04 would start from there again. Other
        // controls bound to the parameter still take the value, and so do auxiliary bindings, even
        // those of the turned control.
        if (control->ParamIdx() == paramIdx && !(i == turned && IsEchoOfPosition(*control, value)))
            control->ApplyParamValue(value);
        const int aux = control->FindAuxParam(paramIdx);
        if (aux >= 0)
            control->ApplyAuxParamValue(aux, value);
    }
}

void IGraphics::SetParamAsUser(int paramIdx, double value, bool normalized)
{
    if (!ToControlValue(paramIdx, value, normalized, &value))
        return;
    bool bound = false;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->ParamIdx() == paramIdx) {
            bound = true;
            control->ApplyUserValue(value);
        }
    }
    // The parameter is looked up again because ToControlValue lets normalized values through for
    // an index outside the list.
    if (!bound && mPlug && mPlug->GetParam(paramIdx))
        mPlug->SetParameterFromGUI(paramIdx, value);
}

void IGraphics::HideParamControls(int paramIdx, bool hide)
{
    // Only the main binding counts here; a control that has the parameter just as an auxiliary one
    // is left alone.
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx)
            mControls.Get(i)->Hide(hide);
}

void IGraphics::GreyOutParamControls(int paramIdx, bool grey)
{
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx)
            mControls.Get(i)->GreyOut(grey);
}

void IGraphics::MarkAllControlsDirty(bool push)
{
    for (int i = 0; i < mControls.GetSize(); ++i)
        mControls.Get(i)->MarkDirty(push);
}

void IGraphics::ChooseFile(StrBuf* file, int, StrBuf*, const char*)
{
    if (file)
        file->Clear();
}

RasterFont* IGraphics::GetCachedFont(IText* text)
{
    if (!text)
        return nullptr;
    // The lookup goes from the pointer kept in the text to the cache entry for its style and then
    // to a new font. The later two store their result in the text, so its next call can end here.
    if (RasterFont* font = text->CachedFont())
        return font;
    if (RasterFont* font = mFontCache.Find(*text)) {
        text->SetCachedFont(font);
        return font;
    }
    int height = std::max(text->mSize, kMinFontHeight);
    RasterSystemFont* systemFont = CreateFontOfHeight(*text, height);
    // A failure is not cached, so the next call for this style tries again.
    if (!systemFont) {
        TraceCall("GetCachedFont", __LINE__, "no font for %s %d", text->mFont, text->mSize);
        return nullptr;
    }
    RasterCachedFont* font = new RasterCachedFont();
    font->SetFromSystemFont(systemFont, kRasterFontOwnsSystemFont | kRasterFontNativeRendering);
    // One correction brings the line height close to the asked size; there is no third attempt.
    const int lineHeight = font->GetLineHeight();
    if (lineHeight > 0 && lineHeight != height) {
        // Scales the asked height by asked over measured, rounded: 20 asked and 24 measured gives
        // 20 * 20 / 24 + 0.5 = 17.17, so 17. If no font can be made at that height, the first one
        // stays in use.
        height = std::max(1, static_cast<int>(static_cast<double>(height) * height / lineHeight + 0.5));
        if (RasterSystemFont* corrected = CreateFontOfHeight(*text, height))
            font->SetFromSystemFont(corrected, kRasterFontOwnsSystemFont | kRasterFontNativeRendering);
    }
    // Filed under the style with its asked size, not the corrected height, so an equal style finds
    // it.
    mFontCache.Add(*text, font);
    text->SetCachedFont(font);
    return font;
}

IBitmapRef IGraphics::LoadBitmap(int id, const char* name, int nFrames, bool framesAreHorizontal)
{
    BitmapStorage::BitmapKey key;
    if (!mBitmapCache.Find(id, &key)) {
        const std::string path = FindBundleImageFile(id, name);
        SharedImage* file = nullptr;
        // A path settles the source: if Open answers null, LoadBundleImage is not tried as a
        // second choice.
        if (!path.empty()) {
            file = SharedImageCache::Process().Open(path);
            key.image = file;
            if (key.image)
                mBitmapCache.Add(id, key.image);
        } else {
            key.bitmap = LoadBundleImage(id, name);
            // The raster belongs to this method until the cache takes it, so an empty one is
            // deleted here and leaves no entry behind.
            if (key.bitmap && key.bitmap->GetWidth() > 0 && key.bitmap->GetHeight() > 0) {
                key.opaque = mBitmapCache.Add(id, key.bitmap);
            } else {
                delete key.bitmap;
                key.bitmap = nullptr;
            }
        }
        if (!key.bitmap && !key.image)
            TraceCall("LoadBitmap", __LINE__, "image %d \"%s\" not loaded", id, name ? name : "");
        // Reached only when the cache had no entry. A raster passes a null file, which keeps it
        // out of the names whose pixels need a decode to check.
        NoteImageLoad(name, key.bitmap || key.image, file);
    }
    // Frame count, direction and image scale come from this call and not from the cache, so one
    // cached image can be referred to with different frame layouts. W and H are those of the whole
    // image, not of one frame.
    IBitmapRef bitmap(key.bitmap, 0, 0, nFrames, framesAreHorizontal, id, mImageScaleX, mImageScaleY);
    if (key.bitmap) {
        bitmap.W = key.bitmap->GetWidth();
        bitmap.H = key.bitmap->GetHeight();
        bitmap.mOpaque = key.opaque;
    } else if (key.image) {
        bitmap.mImage = key.image;
        bitmap.W = key.image->Width();
        bitmap.H = key.image->Height();
    }
    return bitmap;
}

void IGraphics::NoteImageLoad(const char* name, bool loaded, SharedImage* file)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> hold(mImageLoadLock);
    // The name is made a string once, for every set it is looked up in.
    const std::string& asked = *mImagesAsked.insert(name).first;
    // The latest load decides: each call moves the name into or out of both collections, so an
    // earlier failure is forgotten once the image loads.
    if (file && !file->Banded())
        mImagesDecodedWhole[asked] = file;
    else
        mImagesDecodedWhole.erase(asked);
    if (loaded)
        mImagesNotLoaded.erase(asked);
    else
        mImagesNotLoaded.insert(asked);
}

IGraphics::ImageLoads IGraphics::ImageLoadsSoFar() const
{
    ImageLoads loads;
    std::vector<std::pair<std::string, SharedImage*>> wholeFiles;
    {
        std::lock_guard<std::mutex> hold(mImageLoadLock);
        loads.asked = mImagesAsked.size();
        loads.notDrawn.assign(mImagesNotLoaded.begin(), mImagesNotLoaded.end());
        // Copied out so that Drawable runs after the lock is released; otherwise a long decode
        // would hold up a LoadBitmap waiting in NoteImageLoad.
        wholeFiles.assign(mImagesDecodedWhole.begin(), mImagesDecodedWhole.end());
    }
    // A decode, where one is needed, waits for no lock.
    for (const auto& [name, file] : wholeFiles) {
        // These files did load, so their names are not in mImagesNotLoaded and no name is listed
        // twice.
        if (!file->Drawable())
            loads.notDrawn.push_back(name);
    }
    if (!wholeFiles.empty())
        std::sort(loads.notDrawn.begin(), loads.notDrawn.end());
    return loads;
}

IBitmapRef IGraphics::GetScaledBitmap(const IBitmapRef* source, int w, int h)
{
    if (!source)
        return IBitmapRef();
    IBitmapRef scaled(nullptr, 0, 0, source->N, source->mFramesAreHorizontal, source->ID, mImageScaleX,
                      mImageScaleY);
    if (w <= 0 || h <= 0 || source->Empty())
        return scaled;
    BitmapStorage::BitmapKey key;
    if (!mScaledBitmapCache.Find(source->ID, &key)) {
        if (!ScaleImage(*source, w, h, &key))
            return scaled;
    }
    scaled.mData = key.bitmap;
    scaled.mImage = key.image;
    scaled.mOpaque = key.opaque;
    // The size is read from the copy, since a hit may differ from the request: an id kept at 100 x
    // 50 and asked for at 200 x 100 answers 100 x 50.
    scaled.W = key.bitmap ? key.bitmap->GetWidth() : key.image->Width();
    scaled.H = key.bitmap ? key.bitmap->GetHeight() : key.image->Height();
    return scaled;
}

bool IGraphics::ScaleImage(const IBitmapRef& source, int w, int h, BitmapStorage::BitmapKey* key)
{
    // An image file's copy is the process's, shared with every GUI object that shows the file at
    // that size; nothing is scaled until a frame of it is drawn.
    if (auto* file = dynamic_cast<SharedImage*>(source.mImage)) {
        // Frames side by side share the same rows, so such an image is passed as one frame.
        std::shared_ptr<BandedImage> copy =
            file->Scaled(w, h, source.mFramesAreHorizontal ? 1 : source.Frames());
        // The plain pointer must be taken before the move empties copy; from then on the cache's
        // share keeps the image alive.
        key->image = copy.get();
        mScaledBitmapCache.Add(source.ID, std::move(copy));
        return true;
    }
    if (!source.mData)
        return false;
    RasterMemBitmap* copy = new RasterMemBitmap(w, h, kMemRowAlignment);
    // A bitmap that did not get the asked size is dropped before anything is cached, so a later
    // call can try again.
    if (copy->GetWidth() != w || copy->GetHeight() != h) {
        delete copy;
        return false;
    }
    RasterScaledBlit(copy, source.mData, 0, 0, w, h, 0.0f, 0.0f, static_cast<float>(source.W),
                     static_cast<float>(source.H), 1.0f, kRasterBlendCopy | kRasterBlendFilterBilinear);
    key->opaque = mScaledBitmapCache.Add(source.ID, copy);
    key->bitmap = copy;
    return true;
}

IBitmapRef IGraphics::GetRescaledBitmap(const IBitmapRef* unscaled, double sx, double sy)
{
    if (!unscaled)
        return IBitmapRef();
    return GetScaledBitmap(unscaled, unscaled->ScaledWidth(sx), unscaled->ScaledHeight(sy));
}

void IGraphics::ClearScaledBitmapCache()
{
    mScaledBitmapCache.Clear(&mRetiredScaled);
}

bool IGraphics::StartIdleThread()
{
    if (!mIdleRunning.load()) {
        {
            // A flag left from an earlier stop would make the new thread leave at its first wait.
            std::lock_guard<std::mutex> lock(mWakeLock);
            mStopSignalled = false;
        }
        // Set before the thread exists, because IdleThreadMain tests it first and would return at
        // once on false.
        mIdleRunning = true;
        mIdleThread = std::thread(&IGraphics::IdleThreadMain, this);
        int policy = 0;
        sched_param param{};
        if (pthread_getschedparam(mIdleThread.native_handle(), &policy, &param) == 0) {
            // A policy with the range 1 to 20 gives 20, one with 15 to 47 gives 32. If the system
            // refuses the change, the thread simply keeps the priority it has.
            param.sched_priority = std::clamp(kIdleThreadPriority, sched_get_priority_min(policy),
                                              sched_get_priority_max(policy));
            pthread_setschedparam(mIdleThread.native_handle(), policy, &param);
        }
    }
    return mIdleRunning.load();
}

void IGraphics::StopIdleThread()
{
    if (mIdleRunning.exchange(false)) {
        // With the flag set under the lock, the thread either sees it before it sleeps or is
        // already waiting when notify_all comes, so the wake-up cannot be lost.
        std::lock_guard<std::mutex> lock(mWakeLock);
        mStopSignalled = true;
    }
    mWake.notify_all();
    // A repeated stop, or one with no thread started, ends here.
    if (!mIdleThread.joinable())
        return;
    if (mIdleThread.get_id() == std::this_thread::get_id())
        mIdleThread.detach(); // stopped from its own tick: it ends when the tick returns
    else
        mIdleThread.join();
}

void IGraphics::IdleThreadMain()
{
    std::unique_lock<std::mutex> lock(mWakeLock);
    while (mIdleRunning.load()) {
        // A stop wakes the thread at once instead of after the rest of the period.
        if (mWake.wait_for(lock, std::chrono::milliseconds(kIdleThreadPeriodMs),
                           [this] { return mStopSignalled; }))
            break;
        // Released during the tick so that StopIdleThread can set its flag without waiting for it,
        // even when called from the tick itself. The wait starts anew after each tick, so a tick
        // of 4 ms puts about 14 ms between starts.
        lock.unlock();
        if (mPlug)
            mPlug->BackgroundTick();
        lock.lock();
    }
}
