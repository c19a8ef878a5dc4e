// Popup menus as override-redirect windows: shown at a screen point (kept on screen), modal in a
// nested loop of the host, with submenus, titles, disabled items, separators and check marks.
// Escape or a click outside dismisses. Each open menu window describes its items in the property
// kMenuProperty ("left top right bottom flags text" per line, screen pixels) for scripted input.
#pragma once

#include <string>
#include <vector>

#include "platform/x11/MenuModel.h"

class HostLoop;
class X11Connection;

constexpr const char* kMenuProperty = "_OSTREL_MENU";

// Shows menu with its top left at screen (x, y) and runs the host's loop until an item is chosen or
// the menu is dismissed. An empty menu shows nothing and answers no choice. The host's loop turns
// with the thread's own signal mask (a SigpipeGuard held by the caller is lifted meanwhile).
MenuChoice RunPopupMenu(X11Connection& connection, HostLoop& loop, const MenuModel& menu, int x, int y);

// One line of an open menu window's description.
struct MenuWindowItem {
    int left = 0, top = 0, right = 0, bottom = 0;
    unsigned flags = 0;
    std::string text;
};
// The items of the open menu windows, from the first menu to the deepest submenu. Holds SIGPIPE for
// its length, as the connection's operations do.
std::vector<std::vector<MenuWindowItem>> OpenMenuWindows(X11Connection& connection);
// Parses one window's description; malformed lines are skipped.
std::vector<MenuWindowItem> ParseMenuDescription(const std::string& text);
