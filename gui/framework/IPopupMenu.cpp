// Popup menu model: placing, ticking and naming items.
#include "gui/framework/IPopupMenu.h"

#include <cstdio>

IPopupMenu::~IPopupMenu()
{
    mItems.DeleteAll();
}

IPopupMenuItem* IPopupMenu::InsertItem(IPopupMenuItem* item, int index)
{
    if (!item)
        return nullptr;
    // Insert limits its index to 0 and up, so a -1 that reached it would put the item first
    // instead of last.
    if (index == -1)
        mItems.Add(item);
    else
        mItems.Insert(index, item); // limited to 0 … count
    return item;
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, int flags)
{
    return InsertItem(new IPopupMenuItem(text, flags), index);
}

IPopupMenuItem* IPopupMenu::AddSubmenu(const char* text, IPopupMenu* submenu)
{
    // The item stores the bare pointer, so the caller has to keep the submenu alive as long as
    // this entry can still open it.
    return InsertItem(new IPopupMenuItem(text, IPopupMenuItem::kNoFlags, submenu), -1);
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index)
{
    return InsertItem(new IPopupMenuItem("", IPopupMenuItem::kSeparator), index);
}

const char* IPopupMenu::GetItemText(int index) const
{
    const IPopupMenuItem* item = mItems.Get(index);
    return item ? item->GetText() : "";
}

bool IPopupMenu::SetItemChecked(int index, bool checked)
{
    IPopupMenuItem* item = mItems.Get(index);
    if (!item)
        return false;
    item->SetChecked(checked);
    return true;
}

int IPopupMenu::CheckOnlyItem(int index)
{
    for (int i = 0; i < mItems.GetSize(); ++i)
        mItems.Get(i)->SetChecked(i == index);
    return mItems.GetSize();
}

void IPopupMenu::PrefixText(int index, char* out, int size) const
{
    if (!out || size <= 0)
        return;
    static const char* const kFormats[] = {"%1d: ", "%02d: ", "%03d: "};
    // SetPrefix stores any int, so this range test keeps the table index within 0 to 2. With
    // kPrefix2 and index 4 the text is "05: "; snprintf cuts it to size and still terminates it.
    if (mPrefix >= kPrefix1 && mPrefix <= kPrefix3)
        std::snprintf(out, static_cast<size_t>(size), kFormats[mPrefix - 1], index + 1);
    else
        out[0] = '\0';
}
