// The preset strip of the editor's header: a presets button and a name box that open the preset
// menu (files, reset, save, save as default, randomize, factory and user presets), and previous and
// next buttons that step through the factory presets.
#pragma once

#include <string>

#include "core/StrBuf.h"
#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IPopupMenu.h"
#include "gui/framework/IText.h"

struct IPresetSlot;

class IExtPresetMenuNew1 : public IControl {
public:
    // Longest path the browser takes from a file chooser or builds for a user preset.
    static constexpr int kMaxPathLength = 1023;
    // Items past this many in the User submenu are left out (one more file than this is listed).
    static constexpr int kUserPresetLimit = 20;

    // Buttons at (x1, y1), (x2, y2), (x3, y3) in design units, each one frame of its image in size;
    // folder: where the file choosers open and the user presets are listed; extension without the
    // dot. A negative randomize command leaves its entry out.
    IExtPresetMenuNew1(PluginBase* plug, const IRECTResize& layout, int x1, int y1, IBitmapRef* presetsImage,
                       IRECT nameBox, IText nameStyle, int x2, int y2, IBitmapRef* previousImage, int x3,
                       int y3, IBitmapRef* nextImage, int saveAsDefaultCmd, int randomizeCmd,
                       const char* folder, const char* extension, int maxNameLength,
                       IPresetSlot* defaultPreset, int blendMode);

    void Rescale(double scaleX, double scaleY) override;
    // Any button.
    void OnMouseDown(int x, int y, IMouseMod*) override { HandleClick(x, y); }
    void OnMouseUp(int x, int y, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override;
    int DisplayedImageId() const override { return mUnscaledBitmaps[0].ID; }

    void HandleClick(int x, int y);
    // Builds the menu anew, shows it and performs the choice.
    void ShowPresetMenu();
    // Appends the names (without their last extension) of the folder's regular files whose names
    // contain dottedExtension, in alphasort order, while at most limit were appended. Answers the
    // number appended; 0 for a folder that cannot be read.
    static int ListUserPresets(IPopupMenu* menu, const char* folder, const char* dottedExtension, int limit);
    // Empties slot to and copies slot from's document into it, and with copyName a non-empty name.
    // Both must be valid slot indices.
    static void CopyPreset(PluginBase* plug, int from, int to, bool copyName);
    // A name of maximum code points or more becomes its first maximum / 2 - 2 code points, " ... "
    // and its last ones, maximum in all; shorter names, or a maximum below 7, leave it whole.
    static StrBuf ShortenName(const StrBuf* name, int maximum);

    // The alert text of a preset file that could not be saved, the reason from errno error (a
    // general one for 0).
    static std::string SaveFailureText(const std::string& path, int error);

    int BrowsePosition() const { return mBrowsePos; }
    const StrBuf& LastChosenPath() const { return mLastPath; }

private:
    enum Button { kPresets, kPrevious, kNext, kNumButtons };
    enum Rect { kPresetsRect, kNameRect, kPreviousRect, kNextRect, kNumRects };

    // Previous and next: the factory slot to go to, or -1 for none.
    int PreviousTarget() const;
    int NextTarget() const;
    // Recalls factory slot k through the working slot and tells the host.
    void RecallFactory(int k);
    // Recalls the working slot, keeps its name and sends the host every parameter.
    void RecallWorkingSlot(bool sendValues);
    // Loads a chosen or listed preset file, when its path has a folder, a name and the extension.
    // A file that is refused changes nothing and is named in an alert with the reason.
    void LoadFile(const std::string& path);
    // Saves to a chosen path, when it has a folder and a name; a failure is named in an alert.
    void SaveFile(const std::string& path);
    // Sends "Save as Default"; when the plug-in reports (SaveAsDefaultReport) that it failed, the
    // alert names the file and the reason.
    void SaveAsDefault();
    // The user's choice of a file; empty for none or for a path too long to take (alerted).
    std::string ChoosePath(int action);
    void Alert(const std::string& text);

    IBitmapRef mBitmaps[kNumButtons];
    IBitmapRef mUnscaledBitmaps[kNumButtons];
    IRECT mRects[kNumRects];
    IRECT mDesignRects[kNumRects];
    bool mPressed[kNumButtons] = {};
    int mSaveAsDefaultCmd;
    int mRandomizeCmd;
    StrBuf mFolder;
    StrBuf mLastPath;
    StrBuf mExtension;
    StrBuf mDottedExtension;
    StrBuf mNameBuf;
    IText mNameStyle;
    IText mUnscaledNameStyle;
    int mMaxNameLength;
    IPresetSlot* mDefaultPreset;
    int mBrowsePos = -1;
};
