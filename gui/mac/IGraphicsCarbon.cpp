// The editor's window part on X: events into the GUI's dispatch, the GUI timer and tick, tooltips,
// popup menus, text entry, pointer shapes and dropped files.
#include "gui/mac/IGraphicsCarbon.h"

#include <cstring>
#include <utility>

#include "core/IParam.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IPopupMenu.h"
#include "gui/framework/IText.h"
#include "gui/mac/EntryCanvas.h"
#include "gui/mac/IGraphicsMac.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/x11/AlertDialog.h"
#include "platform/x11/DesktopServices.h"
#include "platform/x11/HostLoop.h"
#include "platform/x11/ModalWait.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/ProcessSpawner.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/SigpipeGuard.h"
#include "platform/x11/TextField.h"
#include "platform/x11/TooltipWindow.h"

namespace {

// The tag appears this far below the pointer.
constexpr int kTagOffsetY = 23;
// The menu opens this far below the rectangle.
constexpr int kMenuOffsetY = 5;
// Committed texts longer than this are refused (the entry is cancelled).
constexpr std::size_t kEntryBufferBytes = 512;
// The view path's field text is this much smaller than the style's.
constexpr double kViewEntryTextScale = 0.9;
// The characters the view path's field takes for double parameters, and for the integer kinds.
constexpr const char* kViewDoubleChars = "0123456789.-+kK";
constexpr const char* kViewIntegerChars = "0123456789-+";
// A transient window comes to the front this long after its parent.
constexpr long kRaiseDelayUs = 50000;

IMouseMod ToMouseMod(const WindowMods& mods)
{
    return IMouseMod(mods.left, mods.right, mods.shift, mods.control, mods.option, false);
}

void Describe(const IPopupMenu& menu, MenuModel* model)
{
    model->owner = const_cast<IPopupMenu*>(&menu);
    for (int i = 0; i < menu.GetNItems(); ++i) {
        const IPopupMenuItem* item = menu.GetItem(i);
        MenuModel::Item entry;
        if (item->IsSeparator()) {
            entry.separator = true;
        } else {
            char prefix[16] = {};
            menu.PrefixText(i, prefix, sizeof prefix);
            entry.text = std::string(prefix) + (item->GetText() ? item->GetText() : "");
            entry.disabled = !item->GetEnabled();
            entry.title = item->IsTitle();
            entry.checked = item->GetChecked();
            if (item->GetSubmenu()) {
                entry.submenu = std::make_unique<MenuModel>();
                Describe(*item->GetSubmenu(), entry.submenu.get());
            }
        }
        model->items.push_back(std::move(entry));
    }
}

std::uint32_t Rgb(const IColor& color)
{
    return std::uint32_t(color.R & 0xff) << 16 | std::uint32_t(color.G & 0xff) << 8 |
           std::uint32_t(color.B & 0xff);
}

bool PassesFilter(int paramType, char c)
{
    const bool digit = c >= '0' && c <= '9';
    if (paramType == IParam::kTypeDouble) {
        return digit || c == '+' || c == '-' || c == '.';
    }
    if (paramType >= IParam::kTypeBool && paramType <= IParam::kTypeEnum) {
        return digit || c == '+' || c == '-';
    }
    return true;
}

} // namespace

long IGraphicsCarbon::TimerPeriodUs(int fps)
{
    return 1000000L / (fps > 0 ? fps : 60);
}

void IGraphicsCarbon::ChildWindowOrigin(int px, int py, int pw, int ph, int w, int h, int* x, int* y)
{
    *x = pw > w ? px + (pw - w) / 2 : px;
    *y = py + ph - h;
}

IGraphicsCarbon* IGraphicsCarbon::Open(IGraphicsMac* gui, const HostWindow& host, Form form, short x, short y,
                                       bool viewPath)
{
    if (!gui || !host.loop || (form != Form::TopLevel && host.window == 0)) {
        return nullptr;
    }
    const SigpipeGuard guard;
    std::unique_ptr<IGraphicsCarbon> part(new IGraphicsCarbon(gui, host, viewPath));
    part->mConnection = X11Connection::Reuse(host.display.c_str());
    if (!part->mConnection) {
        return nullptr;
    }
    X11Connection& connection = *part->mConnection;
    int wx = x, wy = y;
    if (form == Form::Transient) {
        int px = 0, py = 0, pw = 0, ph = 0;
        if (!WindowScreenRect(connection, host.window, &px, &py, &pw, &ph)) {
            return nullptr;
        }
        const int f = connection.PixelFactor();
        ChildWindowOrigin(px, py, pw, ph, gui->Width() * f, gui->Height() * f, &wx, &wy);
    }
    IGraphicsCarbon* self = part.get();
    part->mWindow = X11Window::Create(connection, form, host.window, wx, wy, gui->Width(), gui->Height(),
                                      [self](const WindowEvent& e) { self->HandleEvent(e); });
    if (!part->mWindow) {
        return nullptr;
    }
    part->mCursors = std::make_unique<X11Cursors>(connection);
    part->mTag = std::make_unique<TooltipWindow>(connection);
    if (viewPath && gui->FileDropsOn()) {
        part->mWindow->AcceptFileDrops();
    }
    if (form == Form::Transient) {
        part->mWindow->SetBorderless();
    }
    part->mWatch = host.loop->WatchFd(connection.Fd(), [self] { self->OnReadable(); });
    part->mTimer = host.loop->AddTimer(TimerPeriodUs(gui->FPS()), [self] { self->OnTimerTick(); });
    part->mWindow->Map();
    if (form == Form::Transient) {
        part->mWindow->RaiseOther();
        part->RaiseSoon();
    }
    return part.release();
}

IGraphicsCarbon::IGraphicsCarbon(IGraphicsMac* gui, const HostWindow& host, bool viewPath)
    : mGui(gui), mHost(host), mViewPath(viewPath)
{
}

void IGraphicsCarbon::RaiseSoon()
{
    mRaiseTimer = mHost.loop->AddTimer(kRaiseDelayUs, [this] {
        const SigpipeGuard guard;
        mHost.loop->RemoveTimer(mRaiseTimer);
        mRaiseTimer = -1;
        if (!mClosing) {
            mWindow->Raise();
        }
    });
}

IGraphicsCarbon::~IGraphicsCarbon()
{
    // Nothing here reaches the GUI object: a part closed by the GUI object's destructor outlives it.
    if (mTimer >= 0) {
        mHost.loop->RemoveTimer(mTimer);
    }
    if (mRaiseTimer >= 0) {
        mHost.loop->RemoveTimer(mRaiseTimer);
    }
    if (mWatch >= 0) {
        mHost.loop->UnwatchFd(mWatch);
    }
    mTextField.reset();
    mTag.reset();
    mWindow.reset();
    mCursors.reset();
    // The next part to this display takes the connection over, with its image memory.
    X11Connection::Park(std::move(mConnection));
}

void IGraphicsCarbon::Close()
{
    if (mClosing) {
        return;
    }
    const SigpipeGuard guard;
    mClosing = true;
    // The entry is dropped, not committed; the tag goes with the window.
    mTextField.reset();
    mEntryCanvas.reset();
    mEdControl = nullptr;
    mEdParam = nullptr;
    if (mDepth == 0) {
        delete this;
    }
}

void IGraphicsCarbon::Leave()
{
    if (--mDepth == 0 && mClosing) {
        delete this;
    }
}

void IGraphicsCarbon::OnReadable()
{
    const SigpipeGuard guard;
    Enter();
    mConnection->DispatchPending();
    CheckConnection();
    Leave();
}

void IGraphicsCarbon::CheckConnection()
{
    // Left open, the part would keep the hung-up descriptor watched, readable on every turn of the
    // host's loop. Menus and alerts open meanwhile end on the lost connection; the closing waits
    // for them.
    if (mConnection->Broken() && !mClosing) {
        mGui->CloseEditorWindow();
    }
}

template <typename Fn> auto IGraphicsCarbon::ModalStretch(Fn fn)
{
    ++mModalDepth;
    auto result = fn();
    --mModalDepth;
    return result;
}

template <typename Fn> auto IGraphicsCarbon::Modal(Fn fn)
{
    const ModalWait wait;
    return ModalStretch(fn);
}

void IGraphicsCarbon::OnTimerTick()
{
    const SigpipeGuard guard;
    Enter();
    // Nested modal loops run the host's timers, not the plug-in's idle work.
    if (mModalDepth == 0 && !mClosing) {
        mGui->CallPluginGUITick();
    }
    if (!mClosing) {
        IRECT dirty;
        if (mGui->CollectDirtyRect(&dirty)) {
            // The dirty controls' own rectangles, not their union: far apart meters redraw and
            // send only themselves.
            mGui->CollectDirtyRegions(&mDirtyRegions);
            mGui->DrawRegions(mDirtyRegions);
            ShowBackBuffer(mDirtyRegions);
        }
    }
    if (!mClosing) {
        TooltipTick();
        // Round trips of this tick may have queued events that no readable descriptor announces.
        mConnection->DispatchPending();
        DefaultSpawner().ReapFinished();
    }
    Leave();
}

bool IGraphicsCarbon::Resize(int width, int height)
{
    return !mClosing && mWindow->Resize(width, height);
}

bool IGraphicsCarbon::ShowBackBuffer(const IRECT* area)
{
    const RasterSysBitmap* buffer = mGui->GetBackBuffer();
    if (mClosing || !buffer || !buffer->GetBits()) {
        return false;
    }
    const PresentArea shown = area ? PresentArea{area->L, area->T, area->W(), area->H()}
                                   : PresentArea{0, 0, buffer->GetWidth(), buffer->GetHeight()};
    return mWindow->Show(reinterpret_cast<const std::uint8_t*>(buffer->GetBits()), buffer->GetWidth(),
                         buffer->GetHeight(), std::size_t(buffer->GetRowSpan()) * sizeof(RasterPixel), shown);
}

bool IGraphicsCarbon::ShowBackBuffer(const std::vector<IRECT>& areas)
{
    const RasterSysBitmap* buffer = mGui->GetBackBuffer();
    if (mClosing || !buffer || !buffer->GetBits()) {
        return false;
    }
    mShownAreas.clear();
    for (const IRECT& area : areas) {
        mShownAreas.push_back(PresentArea{area.L, area.T, area.W(), area.H()});
    }
    return mWindow->Show(reinterpret_cast<const std::uint8_t*>(buffer->GetBits()), buffer->GetWidth(),
                         buffer->GetHeight(), std::size_t(buffer->GetRowSpan()) * sizeof(RasterPixel),
                         mShownAreas.data(), int(mShownAreas.size()));
}

void IGraphicsCarbon::HandleEvent(const WindowEvent& e)
{
    if (mClosing) {
        return;
    }
    IMouseMod mod = ToMouseMod(e.mods);
    switch (e.kind) {
    case WindowEvent::Kind::Exposed: {
        IRECT all(0, 0, mGui->Width(), mGui->Height());
        mGui->DrawControls(&all);
        break;
    }
    case WindowEvent::Kind::MouseDown:
        HandleMouseDown(e);
        break;
    case WindowEvent::Kind::MouseUp:
        // The release of a press the host took is the host's too.
        if (mPressForwarded) {
            mPressForwarded = false;
        } else {
            mGui->OnMouseUp(e.x, e.y, &mod);
        }
        break;
    case WindowEvent::Kind::MouseMove:
        mMouseMovedX = e.x;
        mMouseMovedY = e.y;
        mGui->OnMouseHover(e.x, e.y, &mod);
        TooltipStep();
        break;
    case WindowEvent::Kind::MouseDrag:
        if (!mTextField) {
            mGui->OnMouseDrag(e.x, e.y, &mod);
        }
        break;
    case WindowEvent::Kind::Wheel:
        HandleWheel(e);
        break;
    case WindowEvent::Kind::Key:
        if (mTextField) {
            HandleTextFieldKey(e);
        } else if (e.guiKey >= 0) {
            mGui->OnKeyDown(mMouseMovedX, mMouseMovedY, e.guiKey);
        }
        break;
    case WindowEvent::Kind::FocusLost:
        if (mTextField) {
            EndTextEntry(false);
        }
        break;
    case WindowEvent::Kind::Close:
        mGui->CloseEditorWindow();
        break;
    case WindowEvent::Kind::FileDrop:
        mGui->OnFileDrop(e.path.c_str(), e.x, e.y);
        break;
    default:
        break;
    }
}

void IGraphicsCarbon::HandleWheel(const WindowEvent& e)
{
    // The host's path turns the vertical wheel only; the view path takes the horizontal one when the
    // vertical one stands still, and any turn ends a running entry there.
    if (!mViewPath && e.wheel == 0) {
        return;
    }
    if (mTextField) {
        EndTextEntry(false);
    }
    const int delta = e.wheel != 0 ? e.wheel : e.wheelX;
    if (delta != 0 && !mClosing) {
        IMouseMod mod = ToMouseMod(e.mods);
        mGui->OnMouseWheel(e.x, e.y, &mod, delta);
    }
}

void IGraphicsCarbon::HandleMouseDown(const WindowEvent& e)
{
    mTooltipCountdown = 0;
    HideTag();
    // The field's own window takes clicks inside it; any other click commits the entry.
    if (mTextField) {
        EndTextEntry(true);
        if (mClosing) {
            return;
        }
    }
    IMouseMod mod = ToMouseMod(e.mods);
    if (e.mods.right && e.mods.control && mGui->FindParamForAutomationClick(e.x, e.y) >= 0) {
        // The host's automation click: the press goes on to the host's window, not to the control.
        mPressForwarded = mWindow->ForwardLastPress();
        return;
    }
    if (e.clicks < 2) {
        mGui->OnMouseDown(e.x, e.y, &mod);
    } else {
        mGui->OnMouseDoubleClick(e.x, e.y, &mod);
    }
}

void IGraphicsCarbon::TooltipStep()
{
    if (!mGui->TooltipsOn()) {
        return;
    }
    const int over = mGui->MouseOverIndex();
    if (over == mTooltipControl) {
        return;
    }
    mTooltipControl = over;
    mTooltipCountdown = 0;
    HideTag();
    const IControl* control = mGui->GetControl(over);
    if (control && control->GetTooltip() && control->GetTooltip()[0] &&
        (!mViewPath || InTooltipArea(mMouseMovedX, mMouseMovedY))) {
        mTooltipCountdown = mGui->FPS() * 3 / 2;
    }
}

bool IGraphicsCarbon::InTooltipArea(int x, int y) const
{
    for (const IRECT& area : mTooltipAreas) {
        if (area.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

void IGraphicsCarbon::TooltipTick()
{
    if (!mGui->TooltipsOn()) {
        HideTag();
        return;
    }
    if (mTooltipCountdown == 0 || --mTooltipCountdown > 0) {
        return;
    }
    if (mTag->Shown()) {
        HideTag(); // stays hidden until the pointer moves onto another control
        return;
    }
    // The text is read now: the control may have changed it since the pointer arrived.
    const IControl* control = mGui->GetControl(mTooltipControl);
    const char* text = control ? control->GetTooltip() : nullptr;
    if (!text || !text[0]) {
        return;
    }
    int sx = 0, sy = 0;
    mWindow->ToScreen(mGui->LastMouseX(mMouseMovedX), mGui->LastMouseY(mMouseMovedY) + kTagOffsetY, &sx, &sy);
    mTag->Show(sx, sy, text);
    mTooltipCountdown = mGui->FPS() * 10;
}

void IGraphicsCarbon::HideTag()
{
    if (mTag && mTag->Shown()) {
        mTag->Hide();
    }
}

bool IGraphicsCarbon::TagShown() const
{
    return mTag && mTag->Shown();
}

std::string IGraphicsCarbon::TagText() const
{
    return mTag ? mTag->Text() : std::string();
}

IPopupMenu* IGraphicsCarbon::ShowPopupMenu(IPopupMenu* menu, const IRECT* rect)
{
    if (mClosing || !menu || !rect || menu->GetNItems() == 0) {
        return nullptr;
    }
    MenuModel model;
    Describe(*menu, &model);
    int sx = 0, sy = 0;
    mWindow->ToScreen(rect->L, rect->B + kMenuOffsetY, &sx, &sy);
    HideTag();
    // The menu grabs the pointer and keyboard and takes every press until it closes (no window of
    // the editor hears input meanwhile): the release of the press that opened it and the click that
    // dismisses it end there, never in a control, and the next press in the window starts a new click.
    mWindow->ForgetPresses();
    Enter();
    const MenuChoice choice =
        ModalStretch([&] { return RunPopupMenu(*mConnection, *mHost.loop, model, sx, sy); });
    IPopupMenu* chosen = nullptr;
    if (choice.menu) {
        chosen = static_cast<IPopupMenu*>(choice.menu->owner);
        chosen->SetChosenItemIdx(choice.index);
    }
    // The part may have been closed meanwhile; the caller's GUI object still holds the menu.
    Leave();
    return chosen;
}

void IGraphicsCarbon::CreateTextEntry(IControl* control, const IText* text, const IRECT* rect,
                                      const char* str, IParam* param)
{
    if (mClosing || !control || !rect || mTextField) {
        return;
    }
    TextField::Align align = TextField::Align::Left;
    if (text && text->mAlign == IText::kAlignCenter) {
        align = TextField::Align::Center;
    } else if (text && text->mAlign == IText::kAlignFar) {
        align = TextField::Align::Right;
    }
    const int f = mWindow->PixelFactor();
    TextField::Look look;
    if (mViewPath) {
        // The view path's field: the style's entry colours, no border, its face a little smaller.
        IText face = text ? *text : IText();
        face.mSize = int(face.mSize * kViewEntryTextScale) * f;
        mEntryCanvas = std::make_unique<EntryCanvas>(mGui->GetCachedFont(&face));
        look.text = Rgb(face.mTextEntryFGColor);
        look.background = Rgb(face.mTextEntryBGColor);
        look.border = false;
        look.canvas = mEntryCanvas.get();
    }
    mTextField = TextField::Open(*mConnection, mWindow->Id(), rect->L * f, rect->T * f, rect->W() * f,
                                 rect->H() * f, str ? str : "", align, look);
    if (!mTextField) {
        mEntryCanvas.reset();
        return;
    }
    mWindow->Focus();
    mEdControl = control;
    mEdParam = param;
}

void IGraphicsCarbon::HandleTextFieldKey(const WindowEvent& e)
{
    if (e.named == NamedKey::Return) {
        EndTextEntry(true);
        return;
    }
    if (mTextField->Edit(e.keysym) || e.text[0] == '\0' || static_cast<unsigned char>(e.text[0]) < 0x20) {
        return;
    }
    if (mViewPath) {
        if (ViewFieldTakes(e.text)) {
            mTextField->Insert(e.text);
        }
        return;
    }
    if (mEdParam && !PassesFilter(mEdParam->Type(), e.text[0])) {
        return;
    }
    if (mTextField->Text().size() >= std::size_t(mEdControl->TextEntryLength())) {
        return;
    }
    mTextField->Insert(e.text);
}

bool IGraphicsCarbon::ViewFieldTakes(const char* typed) const
{
    // Only an entry for a parameter is limited: to its kind's characters (doubles and the integer
    // kinds; any character for other kinds) and to the control's length.
    if (!mEdParam) {
        return true;
    }
    const std::string text(typed);
    const int type = mEdParam->Type();
    const char* allowed = type == IParam::kTypeDouble                              ? kViewDoubleChars
                          : type >= IParam::kTypeBool && type <= IParam::kTypeEnum ? kViewIntegerChars
                                                                                   : nullptr;
    if (allowed && text.find_first_not_of(allowed) != std::string::npos) {
        return false;
    }
    // The length the text would have: typing replaces a whole selection.
    const std::size_t kept = mTextField->AllSelected() ? 0 : mTextField->Text().size();
    return kept + text.size() <= std::size_t(mEdControl->TextEntryLength());
}

void IGraphicsCarbon::EndTextEntry(bool commit)
{
    if (!mTextField) {
        return;
    }
    const std::string text = mTextField->Text();
    IControl* control = mEdControl;
    IParam* param = mEdParam;
    mTextField.reset();
    mEntryCanvas.reset();
    mEdControl = nullptr;
    mEdParam = nullptr;
    if (commit && text.size() < kEntryBufferBytes) {
        if (param) {
            mGui->ApplyEnteredText(control, param, text.c_str());
        } else {
            control->OnTextEntryDone(text.c_str());
        }
    }
    if (!mClosing) {
        mGui->MarkAllControlsDirty(false);
    }
}

int IGraphicsCarbon::ShowAlert(const char* text, const char* caption, int type)
{
    if (mClosing) {
        return kAlertNone;
    }
    Enter();
    const int result = Modal([&] {
        return RunAlert(*mConnection, *mHost.loop, mWindow->Id(), text ? text : "", caption ? caption : "",
                        type);
    });
    Leave();
    return result;
}

bool IGraphicsCarbon::ChooserCancelled() const
{
    return mClosing || mConnection->Broken();
}

bool IGraphicsCarbon::ChooseFile(const FileRequest& request, std::string* path)
{
    path->clear();
    if (mClosing) {
        return false;
    }
    Enter();
    const bool chosen = Modal([&] {
        if (mHost.chooser) {
            const SigpipeGuard::Lift hostsOwn;
            return mHost.chooser->Choose(request, path);
        }
        ZenityFileChooser zenity(
            *mHost.loop, DefaultSpawner(),
            [this](const std::string& why) { ShowAlert(why.c_str(), "File", 0); },
            [this] { return ChooserCancelled(); });
        return zenity.Choose(request, path);
    });
    Leave();
    return chosen;
}

bool IGraphicsCarbon::ChooseColor(const std::string& prompt, RgbColor* color)
{
    if (mClosing) {
        return false;
    }
    Enter();
    const bool chosen = Modal([&] {
        if (mHost.colorChooser) {
            const SigpipeGuard::Lift hostsOwn;
            return mHost.colorChooser->Choose(prompt, color);
        }
        ZenityColorChooser zenity(*mHost.loop, DefaultSpawner(), [this] { return ChooserCancelled(); });
        return zenity.Choose(prompt, color);
    });
    Leave();
    return chosen;
}

void IGraphicsCarbon::UseShape(unsigned long cursor)
{
    if (cursor == 0 || mClosing) {
        return;
    }
    mShapeCursor = cursor;
    if (!mPointerHidden) {
        mWindow->SetCursor(mShapeCursor);
    }
}

void IGraphicsCarbon::SetArrowCursor()
{
    UseShape(mCursors->Arrow());
}

void IGraphicsCarbon::SetImageCursor(const std::uint8_t* pixels, int hotX, int hotY)
{
    UseShape(mCursors->FromGreyAlpha(pixels, hotX, hotY));
}

bool IGraphicsCarbon::HidePointer()
{
    const unsigned long blank = mClosing ? 0 : mCursors->Blank();
    if (!blank) {
        return false;
    }
    mWindow->SetCursor(blank);
    mPointerHidden = true;
    return true;
}

bool IGraphicsCarbon::ShowPointer()
{
    if (mClosing || mConnection->Broken()) {
        return false;
    }
    mWindow->SetCursor(mShapeCursor);
    mPointerHidden = false;
    return true;
}

bool IGraphicsCarbon::PointerPosition(int* x, int* y)
{
    return !mClosing && mConnection->PointerPosition(x, y);
}

void IGraphicsCarbon::MovePointer(int x, int y)
{
    if (!mClosing) {
        mConnection->WarpPointer(x, y);
    }
}

void IGraphicsCarbon::SetFrameRate(int fps)
{
    if (mClosing || fps < 1) {
        return;
    }
    mHost.loop->RemoveTimer(mTimer);
    mTimer = mHost.loop->AddTimer(TimerPeriodUs(fps), [this] { OnTimerTick(); });
}

void IGraphicsCarbon::SetOpacity(int alpha)
{
    if (!mClosing) {
        mWindow->SetOpacity(alpha);
    }
}

void IGraphicsCarbon::HideParentWindow()
{
    if (!mClosing) {
        mWindow->HideOther();
    }
}
