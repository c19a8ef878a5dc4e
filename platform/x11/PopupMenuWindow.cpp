// Override-redirect popup menus with submenus, run in a nested loop of the host.
#include "platform/x11/PopupMenuWindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/x11/HostLoop.h"
#include "platform/x11/SigpipeGuard.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Painter.h"

namespace {

// Turns a tree of menu items into a stack of windows, one per open level, and pointer and key
// events into one choice. RunPopupMenu builds a MenuSession, whose Run opens the first level,
// grabs the input and turns the host's loop. Events then move the highlight, which opens and
// closes deeper levels, until a choice or a dismissal is recorded and the loop's condition ends
// the wait. The session's destructor gives back the input and removes the windows. On opening, a
// level also writes its items' places to a window property, which OpenMenuWindows and
// ParseMenuDescription read back.
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckWidth = 22;
constexpr int kArrowWidth = 22;
constexpr int kMinWidth = 60;
constexpr std::uint32_t kBackground = 0xeeeeee, kText = 0x101010, kDisabledText = 0x9a9a9a;
constexpr std::uint32_t kHighlight = 0x3b6fd1, kHighlightText = 0xffffff, kTitleBackground = 0xd8d8d8,
                        kBorder = 0x808080;
// Exposure reaches a window only through this selection; the pointer grab in Run names its own
// mask.
constexpr long kMenuEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;

// Whether choosing the item ends the menu. An item with a submenu does not: highlighting it opens
// the next level instead.
bool Selectable(const MenuModel::Item& item)
{
    return !item.disabled && !item.title && !item.separator && !item.submenu;
}

// Packs the item's state for Describe; a disabled and checked item gives 1 + 4 = 5.
unsigned FlagsOf(const MenuModel::Item& item)
{
    return (item.disabled ? unsigned(kMenuItemDisabled) : 0u) | (item.title ? unsigned(kMenuItemTitle) : 0u) |
           (item.checked ? unsigned(kMenuItemChecked) : 0u) |
           (item.separator ? unsigned(kMenuItemSeparator) : 0u) |
           (item.submenu ? unsigned(kMenuItemSubmenu) : 0u);
}

// One open menu window. Its place is in screen pixels, as events are matched by root coordinates.
struct Level {
    // Points into the caller's tree, which must stay unchanged while the session runs.
    const MenuModel* menu = nullptr;
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<int> tops; // item tops inside the window, one more for the bottom
    // -1 for none. The pointer may also set it to a title, separator or disabled item, so users of
    // it check the item's kind.
    int highlight = -1;
};

// One showing of a menu, from the first window to the last. The destructor does the clean-up, so
// it happens however Run returns.
class MenuSession : public XEventSink {
public:
    MenuSession(X11Connection& connection, HostLoop& loop)
        : mConnection(connection), mLoop(loop), mPainter(connection)
    {
    }

    ~MenuSession() override
    {
        if (mTookInput) {
            mConnection.TakeInput(mInputBefore);
        }
        CloseFrom(0);
        // Either grab sets mGrabbed, so both are released here; releasing one that is not held
        // does nothing.
        if (mGrabbed && !mConnection.Broken()) {
            Display* d = static_cast<Display*>(mConnection.XDisplay());
            XUngrabPointer(d, CurrentTime);
            XUngrabKeyboard(d, CurrentTime);
        }
        // The menu is gone for every client once the call returns.
        mConnection.Sync();
    }

    MenuChoice Run(const MenuModel& menu, int x, int y)
    {
        // Nothing is grabbed or taken over yet, so a menu that could not open leaves the input
        // where it was.
        if (!Open(menu, x, y)) {
            return {};
        }
        Display* d = static_cast<Display*>(mConnection.XDisplay());
        mConnection.Sync();
        // Every pointer and key event comes to the first menu, also over this client's own windows
        // (the editor's among them): a click outside dismisses and reaches nothing else, and keys act
        // on the menu wherever the pointer is. Items are found by root coordinates.
        const int pointer =
            XGrabPointer(d, mLevels[0].window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        const int keyboard =
            XGrabKeyboard(d, mLevels[0].window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        mGrabbed = pointer == GrabSuccess || keyboard == GrabSuccess;
        // The input the server sent this client's windows before the grab began (the rest of a
        // double click, a drag's moves, a key) is the menu's too, as it would be a moment later.
        mInputBefore = mConnection.TakeInput(this);
        mTookInput = true;
        mConnection.Flush();
        // Handles what was already queued before the loop starts to wait, now that this session is
        // the one to receive it.
        mConnection.DispatchPending();
        const SigpipeGuard::Lift hostsOwn;
        // A broken connection ends the wait as well; mChoice then still has its null menu unless a
        // choice came first.
        mLoop.RunModal([this] { return mDone || mConnection.Broken(); });
        return mChoice;
    }

    void OnXEvent(const XEvent& e) override
    {
        switch (e.type) {
        case Expose:
            for (std::size_t i = 0; i < mLevels.size(); ++i) {
                // A count above 0 announces more exposures of the same window. Draw repaints the
                // whole window, so the last one is enough.
                if (mLevels[i].window == e.xexpose.window && e.xexpose.count == 0) {
                    Draw(i);
                }
            }
            break;
        case MotionNotify:
            Hover(e.xmotion.x_root, e.xmotion.y_root);
            break;
        case ButtonPress:
            if (e.xbutton.button > 3) {
                break; // the wheel neither chooses nor dismisses
            }
            if (!Hover(e.xbutton.x_root, e.xbutton.y_root)) {
                Finish({});
            } else {
                mPressedInside = true;
            }
            break;
        case ButtonRelease: {
            // Without a press inside the menu first, the release of the click that opened it would
            // choose whatever item lies under the pointer.
            if (e.xbutton.button > 3 || !mPressedInside) {
                break;
            }
            int level = -1, item = -1;
            if (HitTest(e.xbutton.x_root, e.xbutton.y_root, &level, &item) && item >= 0) {
                const MenuModel* menu = mLevels[std::size_t(level)].menu;
                // A release on a title, separator, disabled item or submenu entry leaves the menu
                // open.
                if (Selectable(menu->items[std::size_t(item)])) {
                    Finish({menu, item});
                }
            }
            break;
        }
        case KeyPress:
            // Index 0 takes the key's unshifted symbol, so Shift or Caps Lock does not change what
            // a key does here.
            Key(XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0));
            break;
        default:
            break;
        }
    }

private:
    // Adds one level on top of the stack. False, with the stack unchanged, when the menu is empty
    // or no window could be made.
    bool Open(const MenuModel& menu, int x, int y)
    {
        if (menu.items.empty()) {
            return false;
        }
        Level level;
        level.menu = &menu;
        // The first item starts at 1, below the border line. An item, a separator and an item get
        // the tops 1, 21 and 30, the closing entry 50 and the height 51, which leaves the last row
        // for the border.
        int width = kMinWidth, top = 1;
        for (const auto& item : menu.items) {
            level.tops.push_back(top);
            top += item.separator ? kSeparatorHeight : kItemHeight;
            width = std::max(width, kCheckWidth + mPainter.TextWidth(item.text) + kArrowWidth);
        }
        level.tops.push_back(top);
        level.width = width;
        level.height = top + 1;
        // Kept on screen: a menu that would leave it moves back in.
        level.x = std::clamp(x, 0, std::max(0, mConnection.ScreenWidth() - level.width));
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow; a menu taller than the screen starts at its top edge. A height of 300 on a screen
        // of 768 moves y from 700 to 468.
        level.y = std::clamp(y, 0, std::max(0, mConnection.ScreenHeight() - level.height));
        level.window =
            CreatePopupWindow(mConnection, level.x, level.y, level.width, level.height, kMenuEvents);
        if (!level.window) {
            return false;
        }
        mConnection.Route(level.window, this);
        // Describe and Draw look the level up by index, so it must be on the stack before them.
        mLevels.push_back(level);
        // Written before the window is mapped, so a client that sees the menu on screen finds its
        // description there.
        Describe(mLevels.size() - 1);
        XMapRaised(static_cast<Display*>(mConnection.XDisplay()), level.window);
        Draw(mLevels.size() - 1);
        return true;
    }

    // Closes the deepest level first, down to and including index first; does nothing when no
    // level is that deep.
    void CloseFrom(std::size_t first)
    {
        Display* d = static_cast<Display*>(mConnection.XDisplay());
        while (mLevels.size() > first) {
            const unsigned long window = mLevels.back().window;
            mConnection.Unroute(window);
            if (!mConnection.Broken()) {
                XDestroyWindow(d, window);
            }
            mLevels.pop_back();
        }
    }

    void Describe(std::size_t index)
    {
        const Level& level = mLevels[index];
        std::string text;
        for (std::size_t i = 0; i < level.menu->items.size(); ++i) {
            const auto& item = level.menu->items[i];
            char head[96];
            // Right and bottom lie just outside the item. In a menu at (100, 200) that is 144
            // wide, a plain first item gives "100 201 244 221 0 ". Four signed numbers, one
            // unsigned, five blanks and the end take at most 60 bytes.
            std::snprintf(head, sizeof head, "%d %d %d %d %u ", level.x, level.y + level.tops[i],
                          level.x + level.width, level.y + level.tops[i + 1], FlagsOf(item));
            text += head;
            text += item.text;
            text += '\n';
        }
        SetTextProperty(mConnection, level.window, kMenuProperty, text);
    }

    void Draw(std::size_t index)
    {
        const Level& level = mLevels[index];
        const unsigned long w = level.window;
        mPainter.Fill(w, 0, 0, level.width, level.height, kBackground);
        mPainter.Frame(w, 0, 0, level.width, level.height, kBorder);
        for (std::size_t i = 0; i < level.menu->items.size(); ++i) {
            const auto& item = level.menu->items[i];
            const int top = level.tops[i], height = level.tops[i + 1] - top;
            if (item.separator) {
                mPainter.Line(w, 4, top + height / 2, level.width - 5, top + height / 2, kBorder);
                continue;
            }
            // An entry with a submenu is lit although it is not Selectable, so this test differs
            // from that one.
            const bool lit = int(i) == level.highlight && !item.disabled && !item.title;
            std::uint32_t colour = item.disabled ? kDisabledText : kText;
            if (item.title) {
                mPainter.Fill(w, 1, top, level.width - 2, height, kTitleBackground);
            }
            if (lit) {
                mPainter.Fill(w, 1, top, level.width - 2, height, kHighlight);
                colour = kHighlightText;
            }
            // Centres the ascent in the row: with top 1, height 20 and ascent 10 the baseline is 1
            // + 15 - 1 = 15.
            const int baseline = top + (height + mPainter.Ascent()) / 2 - 1;
            mPainter.Text(w, item.title ? 8 : kCheckWidth, baseline, item.text, colour);
            if (item.checked) {
                const int cy = top + height / 2;
                // The tick is two strokes, drawn again one pixel lower to thicken them; it stays
                // left of kCheckWidth, where the text begins.
                mPainter.Line(w, 6, cy, 9, cy + 3, colour);
                mPainter.Line(w, 9, cy + 3, 15, cy - 4, colour);
                mPainter.Line(w, 6, cy + 1, 9, cy + 4, colour);
                mPainter.Line(w, 9, cy + 4, 15, cy - 3, colour);
            }
            if (item.submenu) {
                const int ax = level.width - 14, cy = top + height / 2;
                for (int k = 0; k < 5; ++k) {
                    // Five upright lines, from 9 pixels long down to 1, form a triangle that
                    // points right.
                    mPainter.Line(w, ax + k, cy - 4 + k, ax + k, cy + 4 - k, colour);
                }
            }
        }
        mConnection.Flush();
    }

    // The deepest open level and item under a screen point; item -1 between items.
    bool HitTest(int x, int y, int* level, int* item) const
    {
        // Levels overlap, and a submenu moved back on screen may cover its parent, so the deepest
        // one, which lies on top, is asked first.
        for (int l = int(mLevels.size()) - 1; l >= 0; --l) {
            const Level& lv = mLevels[std::size_t(l)];
            if (x < lv.x || x >= lv.x + lv.width || y < lv.y || y >= lv.y + lv.height) {
                continue;
            }
            *level = l;
            *item = -1;
            for (std::size_t i = 0; i < lv.menu->items.size(); ++i) {
                if (y - lv.y >= lv.tops[i] && y - lv.y < lv.tops[i + 1]) {
                    *item = int(i);
                }
            }
            // The border belongs to the menu though it has no item, so a press on it does not
            // dismiss.
            return true;
        }
        return false;
    }

    // Highlights the item under the pointer and opens its submenu; false when the point is outside
    // every menu.
    bool Hover(int x, int y)
    {
        int level = -1, item = -1;
        if (!HitTest(x, y, &level, &item)) {
            return false;
        }
        // With item -1 this clears the level's highlight and closes the levels below it. Outside
        // the menus nothing changes, so an open submenu survives the pointer leaving.
        SetHighlight(std::size_t(level), item);
        return true;
    }

    void SetHighlight(std::size_t level, int item)
    {
        Level& lv = mLevels[level];
        const MenuModel::Item* entry = item >= 0 ? &lv.menu->items[std::size_t(item)] : nullptr;
        // Moving within an entry whose submenu is already open must not close and reopen it.
        const bool sameSubmenu = entry && entry->submenu && mLevels.size() > level + 1 &&
                                 mLevels[level + 1].menu == entry->submenu.get();
        if (!sameSubmenu) {
            // Only deeper levels are removed, so lv stays valid.
            CloseFrom(level + 1);
        }
        if (lv.highlight != item) {
            lv.highlight = item;
            Draw(level);
        }
        if (entry && entry->submenu && !entry->disabled && !sameSubmenu) {
            // Overlaps the parent by two pixels, so the pointer meets no gap on its way across,
            // and starts one pixel higher, so the submenu's first item lines up with the entry.
            // Opening may move mLevels' storage, so lv must not be used after this.
            Open(*entry->submenu, lv.x + lv.width - 2, lv.y + lv.tops[std::size_t(item)] - 1);
        }
    }

    void Key(KeySym sym)
    {
        if (sym == XK_Escape) {
            Finish({});
            return;
        }
        if (mLevels.empty()) {
            return;
        }
        // Keys act on the deepest level. Once an arrow key lands on a submenu entry, the new level
        // takes the next keys until Left closes it.
        const std::size_t deepest = mLevels.size() - 1;
        Level& lv = mLevels[deepest];
        const int count = int(lv.menu->items.size());
        if (sym == XK_Return || sym == XK_KP_Enter) {
            if (lv.highlight >= 0 && Selectable(lv.menu->items[std::size_t(lv.highlight)])) {
                Finish({lv.menu, lv.highlight});
            }
        } else if (sym == XK_Down || sym == XK_Up) {
            const int step = sym == XK_Down ? 1 : -1;
            int next = lv.highlight;
            for (int n = 0; n < count; ++n) {
                // Adding count keeps the sum from going negative at the first item: among 5 items,
                // Up from 0 gives (0 - 1 + 5) % 5 = 4, and Down from 4 gives 0. The loop bound
                // ends the search when no item can be highlighted.
                next = (next + step + count) % count;
                const auto& item = lv.menu->items[std::size_t(next)];
                if (!item.separator && !item.title && !item.disabled) {
                    SetHighlight(deepest, next);
                    break;
                }
            }
        } else if (sym == XK_Left && deepest > 0) {
            CloseFrom(deepest);
        }
    }

    // Only records the result. The windows stay until the destructor, so an event handler never
    // loses the levels it is working on.
    void Finish(MenuChoice choice)
    {
        mChoice = choice;
        mDone = true;
    }

    X11Connection& mConnection;
    HostLoop& mLoop;
    X11Painter mPainter;
    // The first menu, whose window holds the grabs, then each open submenu after its parent.
    std::vector<Level> mLevels;
    MenuChoice mChoice;
    bool mDone = false;
    bool mGrabbed = false;
    // Kept apart from mInputBefore, so that a null there is not mistaken for input never taken.
    bool mTookInput = false;
    XEventSink* mInputBefore = nullptr;
    bool mPressedInside = false;
};

} // namespace

MenuChoice RunPopupMenu(X11Connection& connection, HostLoop& loop, const MenuModel& menu, int x, int y)
{
    if (menu.items.empty() || connection.Broken()) {
        return {};
    }
    MenuSession session(connection, loop);
    return session.Run(menu, x, y);
}

// The inverse of Describe, one item per line.
std::vector<MenuWindowItem> ParseMenuDescription(const std::string& text)
{
    std::vector<MenuWindowItem> items;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        MenuWindowItem item;
        int used = 0;
        // %n is not counted in the result, so 5 means that all the numbers were read; used is then
        // where the text begins.
        if (std::sscanf(line.c_str(), "%d %d %d %d %u %n", &item.left, &item.top, &item.right, &item.bottom,
                        &item.flags, &used) < 5) {
            continue;
        }
        item.text = line.substr(std::size_t(used));
        items.push_back(item);
    }
    return items;
}

std::vector<std::vector<MenuWindowItem>> OpenMenuWindows(X11Connection& connection)
{
    const SigpipeGuard guard;
    std::vector<std::vector<MenuWindowItem>> menus;
    // Stacking order is opening order: each submenu is raised above its parent.
    for (const unsigned long window : WindowsWithProperty(connection, kMenuProperty)) {
        // A window whose text has no valid line still adds an empty list, so positions keep
        // matching the windows.
        menus.push_back(ParseMenuDescription(TextProperty(connection, window, kMenuProperty)));
    }
    return menus;
}
