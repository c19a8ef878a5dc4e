// The GUI object's operating-system services: bundle identity, images, folders, the window part's
// opening and closing, choosers, links and the pointer.
#include "gui/mac/IGraphicsMac.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/PluginBase.h"
#include "gui/framework/IControl.h"
#include "gui/mac/BundleImageReport.h"
#include "gui/mac/IGraphicsCarbon.h"
#include "gui/mac/ResourcePngLookup.h"
#include "gui/mac/UserFolders.h"
#include "platform/bundle/BundleLocation.h"
#include "platform/raster/RasterPng.h"
#include "platform/x11/AlertDialog.h"
#include "platform/x11/DesktopServices.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/ProcessSpawner.h"

namespace {

// The alert with the buttons "Yes" and "No".
constexpr int kAlertYesNo = 4;
constexpr const char* kColorPrompt = "Select Color";
// The values SetCursorShape compares its argument with; a number outside this list leaves the
// pointer as it is.
enum CursorShape { kArrowCursor = 0, kResizeCursorShape = 1 };

} // namespace

// clang-format off
const std::uint8_t IGraphicsMac::kResizeCursor[256] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xf8, 0xf8, 0xf8, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xf8, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xff, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xf8, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0x00, 0xf8, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0xff, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xff, 0xf8, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0x0f, 0xf8, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0xff, 0xf8, 0xf8, 0xf8, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};
// clang-format on

IGraphicsMac::IGraphicsMac(PluginBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps)
{
}

IGraphicsMac::~IGraphicsMac()
{
    // The part goes without a last gesture: the plug-in is on its way out.
    if (IGraphicsCarbon* part = Part()) {
        // Both pointers are cleared before Close, so anything that asks Part() while the part goes
        // down gets null instead of a part that is being destroyed.
        mCarbon = nullptr;
        mView = nullptr;
        part->Close();
    }
}

RasterBitmap* IGraphicsMac::LoadResourcePNG(const std::string& resourceFolder, const char* name)
{
    // An empty path means no file was found, and that becomes a null bitmap without the decoder
    // being called.
    const std::string path = ResourcePngLookup::Find(resourceFolder, name);
    return path.empty() ? nullptr : RasterLoadPNG(path.c_str());
}

RasterBitmap* IGraphicsMac::LoadBundlePNG(const char* bundleIdentifier, const char* name)
{
    // The identifier only decides whether a lookup happens at all. The folder searched is that of
    // the loaded bundle, whatever the identifier says.
    if (!bundleIdentifier || !bundleIdentifier[0])
        return nullptr;
    return LoadResourcePNG(BundleLocation::ResourceFolder(), name);
}

RasterBitmap* IGraphicsMac::LoadBundleImage(int, const char* name)
{
    return LoadBundlePNG(mBundleID.Get(), name);
}

std::string IGraphicsMac::FindBundleImageFile(int, const char* name)
{
    // Keeps the same rule as LoadBundlePNG, no identifier and no image, and searches the same
    // folder, so both methods agree on the file for a name. Change them together.
    if (mBundleID.Empty())
        return {};
    return ResourcePngLookup::Find(BundleLocation::ResourceFolder(), name);
}

void IGraphicsMac::GetExecutablePath(StrBuf* path)
{
    if (!path || mBundleID.Empty() || BundleLocation::BundleFolder().empty())
        return;
    Dl_info info{};
    // dladdr names the shared object that contains the given address. A function linked into this
    // library therefore yields the library's own file, not the host's executable.
    if (dladdr(reinterpret_cast<void*>(&BundleLocation::BundleFolder), &info) && info.dli_fname)
        path->Set(info.dli_fname);
}

void IGraphicsMac::GetPluginFolder(StrBuf* folder)
{
    // An empty identifier names no bundle.
    if (folder == nullptr || mBundleID.Empty())
        return;
    PluginFolderOf(BundleLocation::BundleFolder(), folder);
}

void IGraphicsMac::GetDesktopFolder(StrBuf* folder)
{
    const char* home = std::getenv("HOME");
    // A relative HOME would make the result depend on the host's working directory, so only a
    // value starting with a slash is used.
    if (!folder || !home || home[0] != '/')
        return;
    std::string desktop(home);
    // Adds the separator only when it is missing: "/home/u" and "/home/u/" both give
    // "/home/u/Desktop".
    if (desktop.back() != '/')
        desktop += '/';
    desktop += "Desktop";
    folder->Set(desktop.c_str());
}

void IGraphicsMac::GetAppSupportFolder(StrBuf* folder)
{
    if (!folder)
        return;
    // The lookup fills a local buffer, so the caller's folder keeps its text when nothing is
    // found.
    StrBuf found;
    GetUserAppSupportFolder(&found);
    if (!found.Empty())
        folder->Set(found.Get());
}

bool IGraphicsMac::PluginFolderOf(const std::string& bundleFolder, StrBuf* folder)
{
    if (folder == nullptr || bundleFolder.empty())
        return false;
    // For "/plugins/X.bundle" the parent is "/plugins", which becomes "/plugins/" below. A bundle
    // directly under the root has the parent "/", which already ends in a slash and stays as it
    // is.
    std::string parent = std::filesystem::path(bundleFolder).parent_path().string();
    if (parent.empty() || parent.back() != '/')
        parent += '/';
    folder->Set(parent.c_str());
    return true;
}

// ---- The window part.

IGraphicsCarbon* IGraphicsMac::Part() const
{
    // At most one of the two pointers is set: OpenPart closes any open part, which clears both,
    // before it stores the new one in the pointer of its path.
    return mCarbon ? mCarbon : mView;
}

void* IGraphicsMac::OpenPart(void* window, int form, short x, short y, bool viewPath)
{
    // Runs before the window is checked, so a call with a null window still closes the editor that
    // was open.
    CloseEditorWindow();
    const auto* host = static_cast<const HostWindow*>(window);
    if (!host) {
        return nullptr;
    }
    BindGuiThread();
    // The back buffer is made before the part opens, because the part's window shows areas of it.
    // One that exists already is kept, so reopening the editor does not create it again.
    if (!GetBackBuffer()) {
        CreateDrawSurfaces();
    }
    IGraphicsCarbon* part = IGraphicsCarbon::Open(this, *host, IGraphicsCarbon::Form(form), x, y, viewPath);
    (viewPath ? mView : mCarbon) = part;
    // The report about images waits for a part that really opened; a failed opening says nothing
    // about them.
    if (part) {
        TellMissingImages();
    }
    return part;
}

void IGraphicsMac::TellMissingImages() const
{
    if (mBundleID.Empty()) {
        return;
    }
    // Only images that could not be drawn lead to a report; the count of those asked for goes
    // along to help explain the cause.
    const ImageLoads loads = ImageLoadsSoFar();
    if (loads.notDrawn.empty()) {
        return;
    }
    BundleImageReport::TellOnce(BundleImageReport::Explain(BundleLocation::LibraryPath(),
                                                           BundleLocation::ResourceFolder(), loads.notDrawn,
                                                           loads.asked),
                                stderr);
}

void* IGraphicsMac::OpenInCarbonWindow(void* window, void*, short x, short y)
{
    return OpenPart(window, int(IGraphicsCarbon::Form::Child), x, y, false);
}

void* IGraphicsMac::OpenInView(void* parentView)
{
    const auto* host = static_cast<const HostWindow*>(parentView);
    // A HostWindow whose window is 0 selects a top-level window. A null pointer also lands here,
    // but OpenPart then returns null before the form is used.
    const auto form = host && host->window ? IGraphicsCarbon::Form::Child : IGraphicsCarbon::Form::TopLevel;
    void* view = OpenPart(parentView, int(form), 0, 0, true);
    // Has to follow OpenPart, which sets mView; when the opening failed, mView is null and the
    // call does nothing.
    RefreshTooltipRects();
    return view;
}

void IGraphicsMac::OpenAsChildWindow(void* window)
{
    OpenPart(window, int(IGraphicsCarbon::Form::Transient), 0, 0, true);
}

void IGraphicsMac::CloseChildWindow()
{
    if (mView && mView->WindowForm() == IGraphicsCarbon::Form::Transient) {
        // The parent is hidden through the part, so this must come before the closing, after which
        // the part may no longer exist.
        mView->HideParentWindow();
        CloseEditorWindow();
    }
}

void IGraphicsMac::CloseEditorWindow()
{
    IGraphicsCarbon* part = Part();
    if (!part) {
        return;
    }
    // Cleared before the gesture ends, since that calls into the plug-in: if it comes back to
    // CloseEditorWindow, Part() is null and the nested call returns at once. The local pointer
    // keeps the part reachable for the Close at the end.
    mCarbon = nullptr;
    mView = nullptr;
    // A drag cut short by the closing still ends its host gesture.
    IControl* captured = GetControl(MouseCapture());
    // The captured control is looked up before the mouse state is reset below. A negative
    // parameter index marks a control without a parameter, which has no gesture to end.
    if (captured && captured->ParamIdx() >= 0 && mPlug) {
        mPlug->EndParamGesture(captured->ParamIdx());
    }
    mMouseIsDown.store(false);
    ResetMouseState();
    part->Close();
}

void* IGraphicsMac::GetNativeView()
{
    return mView;
}

const char* IGraphicsMac::GetWindowSystemName()
{
    return mCarbon ? "Carbon Composited GUI" : "Cocoa GUI";
}

bool IGraphicsMac::BlitToScreen(IRECT* r)
{
    IGraphicsCarbon* part = Part();
    return part && part->ShowBackBuffer(r);
}

void IGraphicsMac::EndTextEntry()
{
    if (IGraphicsCarbon* part = Part()) {
        // The running entry is dropped, not committed: false means the typed text is not taken
        // over.
        part->EndTextEntry(false);
    }
}

int IGraphicsMac::ShowAlert(const char* text, const char* caption, int type)
{
    IGraphicsCarbon* part = Part();
    return part ? part->ShowAlert(text, caption, type) : 0;
}

IPopupMenu* IGraphicsMac::CreateIPopupMenu(IPopupMenu* menu, IRECT* area)
{
    // Happens before the checks, so the mouse state is reset even when no menu can be shown.
    ResetMouseState();
    IGraphicsCarbon* part = Part();
    if (!part || !area) {
        return nullptr;
    }
    // Blocks until the menu is done. The part is not touched after this line, which matters
    // because the editor can be closed while the menu runs.
    IPopupMenu* chosen = part->ShowPopupMenu(menu, area);
    const IMouseMod none(false);
    // Sent whether or not an item was chosen, so a cancelled menu also ends the press that opened
    // it.
    OnMouseUp(area->L, area->T, &none);
    return chosen;
}

void IGraphicsMac::CreateTextEntry(IControl* control, IText* text, IRECT* area, const char* str,
                                   IParam* param)
{
    if (IGraphicsCarbon* part = Part()) {
        part->CreateTextEntry(control, text, area, str, param);
    }
}

void IGraphicsMac::ChooseFile(StrBuf* file, int action, StrBuf* folder, const char* extensions)
{
    IGraphicsCarbon* part = Part();
    if (!part || !file || !folder) {
        // Without a part or a folder the caller still sees an empty file, the same result as a
        // cancel.
        if (file) {
            file->Set("");
        }
        return;
    }
    FileRequest request;
    request.save = action == kFileSave;
    // The proposed name is read here because file is emptied a few lines below; from then on each
    // early return leaves it empty, which tells the caller that nothing was chosen.
    request.name = file->Get();
    if (folder->GetLength() == 0) {
        folder->Set("~/Desktop");
    }
    request.folder = folder->Get();
    file->Set("");
    // Types are separated by single spaces.
    const std::string types = extensions ? extensions : "";
    // For "wav aif" the first pass takes "wav" (0 to 3) and moves to 4; the second finds no space,
    // so the end is 7, takes "aif" and moves to 8, past the size. Doubled spaces and an empty
    // string give empty pieces, which are skipped.
    for (std::size_t start = 0; start <= types.size();) {
        const std::size_t end = std::min(types.find(' ', start), types.size());
        if (end > start) {
            request.extensions.push_back(types.substr(start, end - start));
        }
        start = end + 1;
    }
    std::string path;
    if (!part->ChooseFile(request, &path)) {
        return;
    }
    if (request.save && !request.extensions.empty()) {
        // The file is saved under the extension, so the overwrite question is about that name.
        const std::string dotted = "." + request.extensions.front();
        // The length is tested first, as the subtraction would wrap for a path shorter than the
        // extension. With "wav" first in the list, "/a/take.wav" stays, while "/a/take" becomes
        // "/a/take.wav" and "/a/take.aif" becomes "/a/take.aif.wav".
        if (path.size() < dotted.size() ||
            path.compare(path.size() - dotted.size(), dotted.size(), dotted) != 0) {
            path += dotted;
        }
        struct stat info;
        if (stat(path.c_str(), &info) == 0) {
            const std::string question = "\"" + path + "\" already exists. Do you want to replace it?";
            // Any answer but the default button ends the call with file empty and the folder not
            // moved to the refused place.
            if (part->ShowAlert(question.c_str(), "Save", kAlertYesNo) != kAlertDefault) {
                return;
            }
        }
    }
    file->Set(path.c_str());
    const std::size_t slash = path.rfind('/');
    // The folder keeps its closing slash: "/a/take.wav" gives "/a/". The temporary string from
    // substr lives until the end of this statement, so its pointer is valid during Set.
    folder->Set(slash == std::string::npos ? "" : path.substr(0, slash + 1).c_str());
}

bool IGraphicsMac::OpenLink(const char* url)
{
    if (!url) {
        return false;
    }
    // Web addresses and absolute paths go to the desktop's opener as they are; any other link names
    // a page among the bundle's resources, opened as a file:// URL.
    const std::string link(url);
    // The search with rfind at position 0 tests only the first character. "help.html" matches
    // neither test and is turned into a resource URL; an empty result from that is refused below.
    const bool asItIs = link.find("://") != std::string::npos || link.rfind('/', 0) == 0;
    const std::string opened = asItIs ? link : BundleLocation::ResourceUrl(link);
    return !opened.empty() && OpenLinkWith(DefaultSpawner(), opened);
}

bool IGraphicsMac::ChooseColor(IColor* color)
{
    IGraphicsCarbon* part = Part();
    if (!part || !color) {
        return false;
    }
    // Works on a copy, so a cancel leaves the caller's colour alone; alpha is neither passed nor
    // changed.
    RgbColor chosen{color->R, color->G, color->B};
    if (!part->ChooseColor(kColorPrompt, &chosen)) {
        return false;
    }
    color->R = chosen.red;
    color->G = chosen.green;
    color->B = chosen.blue;
    return true;
}

bool IGraphicsMac::ResizeGUI(int width, int height, bool keepControls)
{
    IGraphics::ResizeGUI(width, height, keepControls);
    // The plug-in may have closed the part meanwhile (a host that reopens the editor at the new size).
    if (IGraphicsCarbon* part = Part()) {
        part->Resize(width, height);
    }
    return false;
}

void IGraphicsMac::UpdateFPS(int fps)
{
    IGraphicsCarbon* view = ViewOnly();
    // An unchanged rate is ignored so that the timer is not set again. The rate is stored only
    // together with a running view, which keeps mFPS equal to what the timer was given.
    if (view && fps >= 1 && fps != mFPS) {
        view->SetFrameRate(fps);
        mFPS = fps;
    }
}

void IGraphicsMac::SetCursorShape(int shape)
{
    IGraphicsCarbon* view = ViewOnly();
    if (!view) {
        return;
    }
    if (shape == kArrowCursor) {
        view->SetArrowCursor();
    } else if (shape == kResizeCursorShape) {
        view->SetImageCursor(kResizeCursor, kResizeCursorHotX, kResizeCursorHotY);
    }
}

void IGraphicsMac::SetWindowTransparency(int alpha)
{
    if (IGraphicsCarbon* view = ViewOnly()) {
        view->SetOpacity(alpha);
    }
}

void IGraphicsMac::RefreshTooltipRects()
{
    if (!mView || !TooltipsOn()) {
        return;
    }
    std::vector<IRECT> areas;
    for (int i = 0; i < NControls(); ++i) {
        const IControl* control = GetControl(i);
        // Hidden controls and those with an empty hit area add nothing. The list is built anew and
        // replaces the old one, so this must be called again after controls move, hide or show.
        if (!control->IsHidden() && !control->GetTargetRECT().Empty()) {
            areas.push_back(control->GetTargetRECT());
        }
    }
    mView->SetTooltipAreas(std::move(areas));
}

void IGraphicsMac::HideCursor()
{
    // A second call while hidden must not overwrite the position that ShowCursor will return to.
    if (mCursorHidden) {
        return;
    }
    IGraphicsCarbon* part = Part();
    mCursorHidden = part && part->HidePointer();
    int x = 0, y = 0;
    // When the position cannot be read, the earlier saved one stays.
    if (part && part->PointerPosition(&x, &y)) {
        mSavedCursorX = x;
        mSavedCursorY = y;
    }
}

void IGraphicsMac::ShowCursor()
{
    IGraphicsCarbon* part = Part();
    if (!mCursorHidden || !part) {
        return;
    }
    // The pointer is moved while still hidden, so it reappears at the saved position without being
    // seen to jump.
    part->MovePointer(mSavedCursorX, mSavedCursorY);
    // If showing fails, the flag stays set and a later call tries again.
    if (part->ShowPointer()) {
        mCursorHidden = false;
    }
}
