// A popup menu as data: ordered items with texts, flags and submenus. The window layer shows it
// (IGraphics::CreateIPopupMenu) and writes the chosen index into the menu that holds the choice.
#pragma once

#include "core/PtrList.h"
#include "gui/framework/IPopupMenuItem.h"

class IPopupMenu {
public:
    // Number prefixes before item texts: none, "%1d: ", "%02d: " or "%03d: " (counted from 1).
    enum Prefix { kNoPrefix = 0, kPrefix1 = 1, kPrefix2 = 2, kPrefix3 = 3 };

    IPopupMenu() = default;
    // Deletes the items, last first; submenus are not deleted.
    ~IPopupMenu();
    IPopupMenu(const IPopupMenu&) = delete;
    IPopupMenu& operator=(const IPopupMenu&) = delete;

    // A new item with a copy of the text. index -1 appends; any other index is limited to
    // 0 … item count and the item is inserted there.
    IPopupMenuItem* AddItem(const char* text, int index = -1, int flags = IPopupMenuItem::kNoFlags);
    // Places an existing item the same way and takes ownership; a null item does nothing and
    // answers null.
    IPopupMenuItem* InsertItem(IPopupMenuItem* item, int index = -1);
    // Appends an item that opens the submenu (which stays owned by the caller).
    IPopupMenuItem* AddSubmenu(const char* text, IPopupMenu* submenu);
    IPopupMenuItem* AddSeparator(int index = -1);
    // Deletes every item.
    void Clear() { mItems.DeleteAll(); }

    // Null outside 0 … item count - 1.
    IPopupMenuItem* GetItem(int index) const { return mItems.Get(index); }
    // "" outside the list.
    const char* GetItemText(int index) const;
    // false, nothing changed, outside the list.
    bool SetItemChecked(int index, bool checked);
    // Ticks the item at index and clears every other tick (an index outside the list clears all);
    // answers the item count.
    int CheckOnlyItem(int index);
    int GetNItems() const { return mItems.GetSize(); }

    int GetPrefix() const { return mPrefix; }
    void SetPrefix(int prefix) { mPrefix = prefix; }
    // The prefix text for the item at index, into out (empty for kNoPrefix).
    void PrefixText(int index, char* out, int size) const;
    // Written by the menu shower: the chosen position in this menu, separators counted; -1 none.
    int GetChosenItemIdx() const { return mChosenItemIdx; }
    void SetChosenItemIdx(int index) { mChosenItemIdx = index; }

private:
    int mPrefix = kNoPrefix;
    int mChosenItemIdx = -1;
    PtrList<IPopupMenuItem> mItems;
};
