// The preset strip: buttons, name box and preset menu.
#include "gui/controls/IExtPresetMenuNew1.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/IPresetSlot.h"
#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"
#include "gui/controls/SaveAsDefaultReport.h"
#include "gui/framework/IGraphics.h"

namespace {

// Draws the preset buttons and the current name, opens the preset menu, and loads, saves and steps
// through presets. Slot 0 is the working slot and the factory presets start at slot 1: recalling
// one copies it into slot 0 and recalls that, so edits never touch the original. A click enters
// through HandleClick, which either runs the whole menu before it returns or steps to a
// neighbouring factory preset. mBrowsePos remembers the factory slot last recalled and is -1 once
// a file or another menu command has taken over.
constexpr int kReleasedFrame = 1;
constexpr int kPressedFrame = 2;
constexpr int kAlertOneButton = 0;
// The smallest maximum that leaves text on both sides of the dots: 7 gives one character before
// and one after, while 6 would leave none after.
constexpr int kShortenedMinimum = 7;
constexpr char kEllipsis[] = " ... ";
// Must equal the length of kEllipsis, because ShortenName subtracts it to find the room for the
// tail.
constexpr int kEllipsisLength = 5;

// Main menu positions.
enum MenuItem { kLoad = 0, kReset = 1, kSave = 3, kSaveAsDefault = 4, kRandomize = 6 };

// The folder keeps its final "/" and the extension its ".", so joining the three parts gives the
// original path again.
struct PathParts {
    std::string folder;
    std::string name;
    std::string extension;
};

// Folder up to and including the last "/", name up to the last "." after it, extension from there.
PathParts SplitPath(const std::string& path)
{
    PathParts parts;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.folder = path.substr(0, nameStart);
    const size_t dot = path.rfind('.');
    // A dot inside a folder name does not count: "/a.b/c" gives the name "c" and no extension.
    const size_t nameEnd = dot != std::string::npos && dot >= nameStart ? dot : path.size();
    parts.name = path.substr(nameStart, nameEnd - nameStart);
    parts.extension = path.substr(nameEnd);
    return parts;
}

// Byte offsets of the code points of a UTF-8 text (a continuation byte never starts one).
std::vector<size_t> CodePointStarts(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

// A missing image gives a rectangle of no size at the same point.
IRECT ButtonRect(int x, int y, const IBitmapRef* image)
{
    return image ? IRECT(x, y, x + image->FrameWidth(), y + image->FrameHeight()) : IRECT(x, y, x, y);
}

// Scales and truncates each edge by itself, so two rectangles that share an edge in the design
// still share it afterwards.
IRECT Scaled(const IRECT& r, double sx, double sy)
{
    return IRECT(static_cast<int>(r.L * sx), static_cast<int>(r.T * sy), static_cast<int>(r.R * sx),
                 static_cast<int>(r.B * sy));
}

// Tests the box around both rectangles, so the gap between them counts as a hit too. An empty
// rectangle is left out, as it would stretch the box to its position.
bool InUnion(const IRECT& a, const IRECT& b, int x, int y)
{
    if (a.Empty())
        return b.Contains(x, y);
    if (b.Empty())
        return a.Contains(x, y);
    const IRECT u(std::min(a.L, b.L), std::min(a.T, b.T), std::max(a.R, b.R), std::max(a.B, b.B));
    return u.Contains(x, y);
}

} // namespace

IExtPresetMenuNew1::IExtPresetMenuNew1(PluginBase* plug, const IRECTResize& layout, int x1, int y1,
                                       IBitmapRef* presetsImage, IRECT nameBox, IText nameStyle, int x2,
                                       int y2, IBitmapRef* previousImage, int x3, int y3,
                                       IBitmapRef* nextImage, int saveAsDefaultCmd, int randomizeCmd,
                                       const char* folder, const char* extension, int maxNameLength,
                                       IPresetSlot* defaultPreset, int blendMode)
    : IControl(plug, layout, -1, IChannelBlend(blendMode, 1.0f)), mSaveAsDefaultCmd(saveAsDefaultCmd),
      mRandomizeCmd(randomizeCmd), mFolder(folder ? folder : ""), mExtension(extension ? extension : ""),
      mNameStyle(nameStyle), mUnscaledNameStyle(nameStyle), mMaxNameLength(maxNameLength),
      mDefaultPreset(defaultPreset)
{
    // Same order as the button indices, which Draw also follows when it pairs each bitmap with its
    // rectangle.
    IBitmapRef* images[kNumButtons] = {presetsImage, previousImage, nextImage};
    for (int b = 0; b < kNumButtons; ++b)
        mBitmaps[b] = mUnscaledBitmaps[b] = images[b] ? *images[b] : IBitmapRef();
    mDesignRects[kPresetsRect] = ButtonRect(x1, y1, presetsImage);
    mDesignRects[kNameRect] = nameBox;
    mDesignRects[kPreviousRect] = ButtonRect(x2, y2, previousImage);
    mDesignRects[kNextRect] = ButtonRect(x3, y3, nextImage);
    // The working rectangles start at design size and hold until Rescale replaces them.
    std::copy(std::begin(mDesignRects), std::end(mDesignRects), std::begin(mRects));
    // The extension is passed in without its dot; comparing, listing and joining paths need it
    // with one.
    mDottedExtension.Set(".");
    mDottedExtension.Append(mExtension.Get());
}

// Bitmaps, rectangles and text size are all derived from their unscaled originals, so rounding
// does not build up over several changes of size.
void IExtPresetMenuNew1::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    IGraphics* gui = GetGUI();
    if (!gui)
        return;
    for (int b = 0; b < kNumButtons; ++b)
        if (!mUnscaledBitmaps[b].Empty())
            mBitmaps[b] = gui->GetRescaledBitmap(&mUnscaledBitmaps[b], scaleX, scaleY);
    for (int r = 0; r < kNumRects; ++r)
        mRects[r] = Scaled(mDesignRects[r], gui->GUIScaleX(), gui->GUIScaleY());
    mNameStyle = mUnscaledNameStyle;
    mNameStyle.mSize = static_cast<int>(mUnscaledNameStyle.mSize * scaleY);
}

// Releases only the step buttons; HandleClick releases the presets button itself when the menu
// closes.
void IExtPresetMenuNew1::OnMouseUp(int, int, IMouseMod*)
{
    mPressed[kPrevious] = mPressed[kNext] = false;
    MarkDirty(false);
}

bool IExtPresetMenuNew1::Draw(IGraphics* graphics)
{
    const IChannelBlend blend = GetBlend();
    const Rect rects[kNumButtons] = {kPresetsRect, kPreviousRect, kNextRect};
    for (int b = 0; b < kNumButtons; ++b)
        graphics->BlitBitmapFrame(&mBitmaps[b], &mRects[rects[b]],
                                  mPressed[b] ? kPressedFrame : kReleasedFrame, &blend);
    // The name is fetched again at each paint, so a rename needs no message to this control, only
    // a repaint.
    const StrBuf name = mPlug->PresetName(mPlug->CurrentPresetIndex());
    mNameBuf.Set(name.Get(), IPresetSlot::kMaxNameLength);
    const StrBuf shown = ShortenName(&mNameBuf, mMaxNameLength);
    graphics->DrawTextInRect(&mNameStyle, shown.Get(), &mRects[kNameRect]);
    // The tooltip carries the full name, since the box may show a shortened one.
    SetTooltip(name.Get());
    return true;
}

// Replaces the middle of a long name with dots. For a maximum of 20 the head is 8 and the tail 20
// - 8 - 5 = 7 characters, which makes 20 with the dots. It counts and cuts at code points, so a
// multi-byte character is never split.
StrBuf IExtPresetMenuNew1::ShortenName(const StrBuf* name, int maximum)
{
    const std::string text = name->Get();
    const std::vector<size_t> starts = CodePointStarts(text);
    const int length = static_cast<int>(starts.size());
    // A name exactly as long as the maximum is shortened too; only shorter ones pass unchanged.
    if (maximum < kShortenedMinimum || length < maximum)
        return *name;
    const int half = maximum / 2;
    const int head = half - 2;
    const int tail = maximum - head - kEllipsisLength;
    std::string shown = text.substr(0, starts[head]);
    shown += kEllipsis;
    shown += text.substr(starts[length - tail]);
    return StrBuf(shown.c_str());
}

// Returns the factory slot before the current one, or -1 if there is nowhere to go. From slot 5 it
// gives 4; from slot 1 the lower limit gives 1 again, which counts as no move. Without a browse
// position there is no previous preset.
int IExtPresetMenuNew1::PreviousTarget() const
{
    const int n = mPlug->NPresets();
    if (n == 1 || mBrowsePos <= 0)
        return -1;
    const int target = std::max(std::min(mBrowsePos, n) - 1, 1);
    return target == mBrowsePos ? -1 : target;
}

// The counterpart for the next slot: with 10 slots, 4 leads to 5, and 9 stays at 9 and so gives
// -1. With no browse position it starts at the first factory preset.
int IExtPresetMenuNew1::NextTarget() const
{
    const int n = mPlug->NPresets();
    // Only the working slot exists, so there is no factory preset to go to.
    if (n == 1)
        return -1;
    const int target = mBrowsePos == -1 ? 1 : std::max(std::min(mBrowsePos + 1, n - 1), 1);
    return target == mBrowsePos ? -1 : target;
}

void IExtPresetMenuNew1::HandleClick(int x, int y)
{
    if (IGraphics* gui = GetGUI())
        gui->mMouseIsDown.store(false);
    if (InUnion(mRects[kPresetsRect], mRects[kNameRect], x, y)) {
        mPressed[kPresets] = true;
        MarkDirty(true);
        // Does not return until the menu has been closed and its choice carried out, so the button
        // looks pressed for exactly that time.
        ShowPresetMenu();
        mPressed[kPresets] = false;
        MarkDirty(true);
    }
    const Button steps[] = {kPrevious, kNext};
    for (Button step : steps) {
        const IRECT& rect = mRects[step == kPrevious ? kPreviousRect : kNextRect];
        // A step button stays pressed until OnMouseUp, so another click arriving before that is
        // ignored.
        if (!rect.Contains(x, y) || mPressed[step])
            continue;
        const int target = step == kPrevious ? PreviousTarget() : NextTarget();
        // At the end of the list the button does not even look pressed.
        if (target < 0)
            continue;
        mPressed[step] = true;
        MarkDirty(false);
        RecallFactory(target);
        mBrowsePos = target;
    }
}

// Copies a preset's data, and its name if wanted, under the plug-in lock. An empty source name
// leaves the target's name alone.
void IExtPresetMenuNew1::CopyPreset(PluginBase* plug, int from, int to, bool copyName)
{
    IPresetSlot* source = plug->GetPresetSlot(from);
    IPresetSlot* target = plug->GetPresetSlot(to);
    // Copying a slot onto itself has to stop here, because the target's chunk is cleared before
    // the source is read.
    if (!source || !target || source == target)
        return;
    RecMutex::Guard lock(plug->PluginLock());
    target->mChunk.Clear();
    target->mChunk.AppendChunk(source->mChunk);
    if (copyName && source->mName[0] != '\0')
        target->SetName(source->mName);
}

// Makes the contents of slot 0 the current sound. The slot's name is read before the recall and
// put back after it, so it survives whatever the recall does to it.
void IExtPresetMenuNew1::RecallWorkingSlot(bool sendValues)
{
    const StrBuf name = mPlug->PresetName(0);
    mPlug->RecallPreset(0, true);
    mPlug->RenamePreset(0, name.Get());
    mPlug->SendAllParamGestures();
    if (sendValues)
        mPlug->SendAllParamsToHost();
}

void IExtPresetMenuNew1::RecallFactory(int k)
{
    // The factory name goes along with the data, so the name box shows which preset was recalled.
    CopyPreset(mPlug, k, 0, true);
    RecallWorkingSlot(true);
}

void IExtPresetMenuNew1::Alert(const std::string& text)
{
    if (IGraphics* gui = GetGUI())
        gui->ShowAlert(text.c_str(), "Presets", kAlertOneButton);
}

// Returns the chosen path, or an empty text when nothing was chosen or the path is too long;
// callers then do nothing. It needs a GUI, which ShowPresetMenu has checked by the time it calls
// this.
std::string IExtPresetMenuNew1::ChoosePath(int action)
{
    IGraphics* gui = GetGUI();
    StrBuf file;
    // A copy: the chooser may write the folder it ended in, and the User list stays in ours.
    StrBuf folder = mFolder;
    gui->ChooseFile(&file, action, &folder, mExtension.Get());
    mLastPath = file;
    if (file.GetLength() > kMaxPathLength) {
        Alert(std::string("The path is too long: ") + file.Get());
        return std::string();
    }
    return file.Get();
}

// Loads a preset file in two passes: first into a spare slot as a trial, then for real. A path
// with another extension, or without a folder or name, is ignored without a message.
void IExtPresetMenuNew1::LoadFile(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    if (parts.extension != mDottedExtension.Get() || parts.folder.empty() || parts.name.empty())
        return;
    const StrBuf vendor(kPresetVendor), product(kPresetProduct), version(kPresetVersion);
    const StrBuf folder(parts.folder.c_str()), name(parts.name.c_str()), extension(mDottedExtension);
    // Read and check the whole file before anything changes: a refused file keeps the user's edits.
    IPresetSlot probe;
    if (!mPlug->LoadPresetXMLFileIntoPreset(vendor, product, version, &probe, folder, name, extension,
                                            true)) {
        std::string reason;
        // The load itself gives only yes or no, so the cause is found afterwards: first whether
        // the file can be read at all, then whether it is well formed.
        if (access(path.c_str(), R_OK) != 0)
            reason = std::strerror(errno);
        else if (!mPlug->CheckPresetXMLFile(vendor, product, version, folder, name, extension))
            reason = "it is not a well-formed preset file";
        else
            reason = "it is not a preset of this plug-in, or it holds values that cannot be read";
        Alert("Could not load the preset file \"" + path + "\": " + reason + ".");
        return;
    }
    mPlug->RecallPreset(0, true);
    StrBuf presetName;
    // The trial succeeded, but this reads the file a second time, and it may have been changed or
    // removed in between.
    if (!mPlug->LoadPresetXMLFile(vendor, product, version, folder, name, extension, &presetName, true, false,
                                  nullptr)) {
        Alert("Could not load the preset file \"" + path + "\": it changed while it was being read.");
        return;
    }
    {
        // The guard covers only the change of the current preset and is released before the recall
        // below.
        RecMutex::Guard lock(mPlug->PluginLock());
        mPlug->ModifyCurrentPreset(presetName.Get());
    }
    // Keeps slot 0's name across the recall, just as RecallWorkingSlot does.
    const StrBuf kept = mPlug->PresetName(0);
    mPlug->RecallPreset(mPlug->CurrentPresetIndex(), true);
    mPlug->RenamePreset(0, kept.Get());
    mPlug->SendAllParamGestures();
}

// An error of 0 means that the system gave no reason, so a general text stands in for it.
std::string IExtPresetMenuNew1::SaveFailureText(const std::string& path, int error)
{
    const std::string reason = error != 0 ? std::strerror(error) : "the file could not be written";
    return "Could not save the preset file \"" + path + "\": " + reason + ".";
}

// Whatever extension the path has is replaced by the strip's own, so "/p/Lead.txt" is saved as
// "Lead" with the preset extension. The file name also becomes the preset's name.
void IExtPresetMenuNew1::SaveFile(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    if (parts.folder.empty() || parts.name.empty())
        return;
    StrBuf folder(parts.folder.c_str());
    StrBuf presetName(parts.name.c_str());
    // A successful call does not clear errno, so an old value could otherwise be reported as the
    // reason for this failure.
    errno = 0;
    if (mPlug->SavePresetXMLFile(StrBuf(kPresetVendor), StrBuf(kPresetProduct), StrBuf(kPresetVersion),
                                 &folder, StrBuf(parts.name.c_str()), mDottedExtension, &presetName, false,
                                 false, nullptr))
        return;
    // Taken at once, because building the message may change errno.
    const int error = errno;
    Alert(SaveFailureText(parts.folder + parts.name + mDottedExtension.Get(), error));
}

void IExtPresetMenuNew1::SaveAsDefault()
{
    if (mSaveAsDefaultCmd < 0)
        return;
    mPlug->ParamChanged(mSaveAsDefaultCmd);
    // Reporting a failure is optional for the plug-in: if it does not implement the interface, the
    // cast gives null and no message appears.
    auto* report = dynamic_cast<SaveAsDefaultReport*>(mPlug);
    std::string path;
    int error = 0;
    if (report && report->TakeSaveAsDefaultFailure(&path, &error))
        Alert(SaveFailureText(path, error));
}

// Adds the preset files of a folder to the menu in alphabetical order, without their extensions,
// and returns how many it added.
int IExtPresetMenuNew1::ListUserPresets(IPopupMenu* menu, const char* folder, const char* dottedExtension,
                                        int limit)
{
    dirent** entries = nullptr;
    const int count = scandir(folder, &entries, nullptr, alphasort);
    // A folder that is missing or cannot be read counts as empty, and the caller then leaves out
    // the User submenu.
    if (count < 0)
        return 0;
    int appended = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i]->d_name;
        bool regular = entries[i]->d_type == DT_REG;
        // Some file systems do not report the type with the entry, so it is looked up. lstat does
        // not follow links, which treats them as the first test does: they are not listed.
        if (entries[i]->d_type == DT_UNKNOWN) {
            struct stat info;
            const std::string path = std::string(folder) + "/" + name;
            regular = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (regular && std::strstr(name, dottedExtension) && appended <= limit) {
            const char* dot = std::strrchr(name, '.');
            const std::string text(name, dot ? size_t(dot - name) : std::strlen(name));
            menu->AddItem(text.substr(0, kMaxPathLength).c_str());
            ++appended;
        }
        // scandir allocates each entry separately, so the skipped ones must be freed as well, and
        // the array after them.
        std::free(entries[i]);
    }
    std::free(entries);
    return appended;
}

void IExtPresetMenuNew1::ShowPresetMenu()
{
    IGraphics* gui = GetGUI();
    if (!gui)
        return;
    IPopupMenu menu;
    // The submenus are held by address and the choice is recognised by comparing addresses, so all
    // three menus must live until the end of this method.
    IPopupMenu factory;
    IPopupMenu user;
    menu.AddItem("Load Preset...");
    menu.AddItem("Reset to Default");
    menu.AddSeparator();
    menu.AddItem("Save Preset...");
    menu.AddItem("Save as Default");
    // Without this entry position 6 belongs to the Factory submenu, which is why the command is
    // tested again in the switch below.
    if (mRandomizeCmd >= 0) {
        menu.AddSeparator();
        menu.AddItem("Randomize Parameter");
    }
    // Starts after the working slot, so item 0 of the submenu is slot 1; the handling below adds
    // the 1 back.
    for (int slot = 1; slot < mPlug->NPresets(); ++slot) {
        const StrBuf name = mPlug->PresetName(slot);
        factory.AddItem(name.Get(), -1,
                        slot == mBrowsePos ? IPopupMenuItem::kChecked : IPopupMenuItem::kNoFlags);
    }
    menu.AddSeparator();
    menu.AddSubmenu("Factory", &factory);
    if (ListUserPresets(&user, mFolder.Get(), mDottedExtension.Get(), kUserPresetLimit) > 0) {
        menu.AddSeparator();
        menu.AddSubmenu("User", &user);
    }

    IRECT area = mRECT;
    const IPopupMenu* chosen = gui->CreateIPopupMenu(&menu, &area);
    // Null means that the menu was closed without a choice; the browse position stays as it was.
    if (!chosen)
        return;
    if (chosen == &factory) {
        const int index = factory.GetChosenItemIdx();
        if (index >= 0 && index + 1 < mPlug->NPresets()) {
            RecallFactory(index + 1);
            mBrowsePos = index + 1;
        }
        return;
    }
    if (chosen == &user) {
        // No "/" is added between folder and name, so mFolder has to end with one.
        const std::string path =
            std::string(mFolder.Get()) + user.GetItemText(user.GetChosenItemIdx()) + mDottedExtension.Get();
        mLastPath.Set(path.c_str());
        LoadFile(path);
        mBrowsePos = -1;
        return;
    }
    if (chosen != &menu)
        return;
    // Separators take up positions as well, which is why 2 and 5 have no case.
    switch (menu.GetChosenItemIdx()) {
    case kLoad: {
        const std::string path = ChoosePath(IGraphics::kFileOpen);
        if (!path.empty())
            LoadFile(path);
        break;
    }
    case kReset:
        // Without a default preset the working slot is simply recalled again as it stands.
        if (mDefaultPreset) {
            // Held only while slot 0 is rewritten; the scope ends before the recall.
            RecMutex::Guard lock(mPlug->PluginLock());
            IPresetSlot* working = mPlug->GetPresetSlot(0);
            working->mChunk.Clear();
            working->mChunk.AppendChunk(mDefaultPreset->mChunk);
            if (mDefaultPreset->mName[0] != '\0')
                working->SetName(mDefaultPreset->mName);
        }
        RecallWorkingSlot(true);
        break;
    case kSave: {
        const std::string path = ChoosePath(IGraphics::kFileSave);
        if (!path.empty())
            SaveFile(path);
        break;
    }
    case kSaveAsDefault:
        SaveAsDefault();
        break;
    case kRandomize:
        if (mRandomizeCmd >= 0)
            mPlug->ParamChanged(mRandomizeCmd);
        break;
    default:
        return;
    }
    // The sound no longer stands for a factory slot: none is ticked in the menu, the next button
    // starts again at slot 1 and the previous button does nothing.
    mBrowsePos = -1;
}
