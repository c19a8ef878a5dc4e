// A popup menu as the window layer shows it: item texts (already numbered, never formats), flags
// and nested submenus; the GUI's own menu objects are described in this form.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct MenuModel {
    struct Item {
        std::string text;
        bool disabled = false;
        bool title = false;
        bool checked = false;
        bool separator = false;
        std::unique_ptr<MenuModel> submenu;
    };
    std::vector<Item> items;
    // The caller's own object this menu stands for.
    void* owner = nullptr;
};

// The chosen item: the menu (top or submenu) that holds it and its index there; menu null when the
// menu was dismissed.
struct MenuChoice {
    const MenuModel* menu = nullptr;
    int index = -1;
};

// Item flags in the scriptable description of an open menu window.
enum MenuItemFlag : unsigned {
    kMenuItemDisabled = 1,
    kMenuItemTitle = 2,
    kMenuItemChecked = 4,
    kMenuItemSeparator = 8,
    kMenuItemSubmenu = 16,
};
