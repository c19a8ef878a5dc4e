// One entry of a popup menu: its text, its flags and an optional submenu.
#pragma once

#include "core/StrBuf.h"

class IPopupMenu;

class IPopupMenuItem {
public:
    enum Flags { kNoFlags = 0, kDisabled = 1, kTitle = 2, kChecked = 4, kSeparator = 8 };

    // A null text gives an empty one. The submenu is not owned: the menu's builder keeps it.
    IPopupMenuItem(const char* text, int flags = kNoFlags, IPopupMenu* submenu = nullptr)
        : mText(text), mSubmenu(submenu), mFlags(flags)
    {
    }
    IPopupMenuItem(const IPopupMenuItem&) = delete;
    IPopupMenuItem& operator=(const IPopupMenuItem&) = delete;

    const char* GetText() const { return mText.Get(); }
    void SetText(const char* text) { mText.Set(text); }
    IPopupMenu* GetSubmenu() const { return mSubmenu; }
    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool IsTitle() const { return (mFlags & kTitle) != 0; }
    bool IsSeparator() const { return (mFlags & kSeparator) != 0; }
    // Sets or clears the tick; the other flags stay.
    void SetChecked(bool checked) { mFlags = checked ? (mFlags | kChecked) : (mFlags & ~kChecked); }

private:
    StrBuf mText;
    IPopupMenu* mSubmenu;
    int mFlags;
};
