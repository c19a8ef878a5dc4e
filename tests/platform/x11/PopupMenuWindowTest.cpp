// Popup menus: placement on screen, item description, choices in submenus, and the ways a menu is
// dismissed without a choice.
#include <gtest/gtest.h>

#include <functional>

#include "platform/x11/PopupMenuWindow.h"
#include "tests/platform/x11/X11Fixture.h"

namespace {

MenuModel::Item Item(const char* text)
{
    MenuModel::Item item;
    item.text = text;
    return item;
}

// "Title" (title), "One", separator, "Two" (checked), "Off" (disabled), "More" with "100%", "150%".
MenuModel TestMenu()
{
    MenuModel menu;
    auto title = Item("Title");
    title.title = true;
    menu.items.push_back(std::move(title));
    menu.items.push_back(Item("One"));
    auto separator = Item("");
    separator.separator = true;
    menu.items.push_back(std::move(separator));
    auto two = Item("Two");
    two.checked = true;
    menu.items.push_back(std::move(two));
    auto off = Item("Off");
    off.disabled = true;
    menu.items.push_back(std::move(off));
    auto more = Item("More");
    more.submenu = std::make_unique<MenuModel>();
    more.submenu->items.push_back(Item("100%"));
    more.submenu->items.push_back(Item("150%"));
    menu.items.push_back(std::move(more));
    return menu;
}

class PopupMenuWindowTest : public X11Fixture {
protected:
    // Clicks the centre of the item with this text in the deepest open menu; false while no open
    // menu has it.
    bool ClickItem(const std::string& text)
    {
        const auto menus = OpenMenuWindows(*hostConnection);
        if (menus.empty()) {
            return false;
        }
        for (const auto& item : menus.back()) {
            if (item.text == text) {
                input->Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, {});
                return true;
            }
        }
        return false;
    }

    bool MenuOpen() { return !OpenMenuWindows(*hostConnection).empty(); }
};

TEST_F(PopupMenuWindowTest, DescribesItsItemsAtThePointItWasGiven)
{
    const MenuModel menu = TestMenu();
    std::vector<std::vector<MenuWindowItem>> seen;
    Script({[&] {
                seen = OpenMenuWindows(*hostConnection);
                return !seen.empty();
            },
            [&] {
                input->Key("Escape", {});
                return true;
            }});
    const MenuChoice choice = RunPopupMenu(*connection, loop, menu, 200, 150);
    EXPECT_EQ(choice.menu, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 6u);
    EXPECT_EQ(seen[0][0].left, 200);
    EXPECT_EQ(seen[0][0].top, 151); // inside the one-pixel border
    EXPECT_EQ(seen[0][0].flags, unsigned(kMenuItemTitle));
    EXPECT_EQ(seen[0][2].flags, unsigned(kMenuItemSeparator));
    EXPECT_EQ(seen[0][3].flags, unsigned(kMenuItemChecked));
    EXPECT_EQ(seen[0][3].text, "Two");
    EXPECT_EQ(seen[0][4].flags, unsigned(kMenuItemDisabled));
    EXPECT_EQ(seen[0][5].flags, unsigned(kMenuItemSubmenu));
    EXPECT_FALSE(MenuOpen());
}

TEST_F(PopupMenuWindowTest, AMenuNearTheScreenEdgeIsMovedBackOnScreen)
{
    const MenuModel menu = TestMenu();
    std::vector<std::vector<MenuWindowItem>> seen;
    Script({[&] {
                seen = OpenMenuWindows(*hostConnection);
                return !seen.empty();
            },
            [&] {
                input->Key("Escape", {});
                return true;
            }});
    RunPopupMenu(*connection, loop, menu, connection->ScreenWidth() - 5, connection->ScreenHeight() - 5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_LE(seen[0].front().right + 1, connection->ScreenWidth() + 1);
    EXPECT_LE(seen[0].back().bottom, connection->ScreenHeight());
    EXPECT_GT(seen[0].front().left, connection->ScreenWidth() - 300);
}

TEST_F(PopupMenuWindowTest, AnItemOfASubmenuIsChosenThroughItsParent)
{
    const MenuModel menu = TestMenu();
    Script({[&] { return ClickItem("More"); }, [&] { return ClickItem("150%"); }});
    const MenuChoice choice = RunPopupMenu(*connection, loop, menu, 300, 200);
    ASSERT_NE(choice.menu, nullptr);
    EXPECT_EQ(choice.menu, menu.items[5].submenu.get());
    EXPECT_EQ(choice.index, 1);
    EXPECT_FALSE(MenuOpen());
}

TEST_F(PopupMenuWindowTest, ATopItemIsChosenAndDisabledOrTitleItemsAreNot)
{
    const MenuModel menu = TestMenu();
    Script({[&] { return ClickItem("Off"); }, [&] { return ClickItem("Title"); },
            [&] { return ClickItem("Two"); }});
    const MenuChoice choice = RunPopupMenu(*connection, loop, menu, 300, 200);
    EXPECT_EQ(choice.menu, &menu);
    EXPECT_EQ(choice.index, 3);
}

TEST_F(PopupMenuWindowTest, AClickOutsideDismisses)
{
    const MenuModel menu = TestMenu();
    Script({[&] {
        if (!MenuOpen()) {
            return false;
        }
        input->Click(20, 20, 1, {});
        return true;
    }});
    EXPECT_EQ(RunPopupMenu(*connection, loop, menu, 300, 200).menu, nullptr);
    EXPECT_TRUE(ScriptDone());
}

// The menu's client has a focused window of its own under the pointer (as the editor's window is):
// the key or click that dismisses the menu never reaches that window.
TEST_F(PopupMenuWindowTest, EscapeOrAClickOverTheClientsOwnWindowDismissesAndReachesOnlyTheMenu)
{
    const struct {
        const char* name;
        std::function<void(XTestInput&)> dismiss;
    } cases[] = {
        {"Escape", [](XTestInput& in) { in.Key("Escape", {}); }},
        {"click", [](XTestInput& in) { in.Click(kHostX + 40, kHostY + 30, 1, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WindowEvent> reached;
        auto own = MakeHostWindow(200, 100, [&](const WindowEvent& e) {
            if (e.kind == WindowEvent::Kind::MouseDown || e.kind == WindowEvent::Kind::MouseUp ||
                e.kind == WindowEvent::Kind::Key) {
                reached.push_back(e);
            }
        });
        ASSERT_TRUE(own);
        own->Focus();
        input->MoveTo(kHostX + 40, kHostY + 30);
        Settle();
        const MenuModel menu = TestMenu();
        int waited = 0;
        Script({[&] {
                    if (!MenuOpen()) {
                        return false;
                    }
                    c.dismiss(*input);
                    return true;
                },
                // A menu that stays open ends the test's loop instead of holding it forever.
                [&] { return !MenuOpen() || (++waited > 100 && (loop.Quit(), true)); }});
        EXPECT_EQ(RunPopupMenu(*connection, loop, menu, 400, 300).menu, nullptr);
        Settle();
        ASSERT_FALSE(loop.Quitting()) << "the menu stayed open";
        EXPECT_TRUE(ScriptDone());
        EXPECT_TRUE(reached.empty()) << reached.size() << " events reached the window";
    }
}

// A press in the client's own window opens the menu, as a press on a popup control does, while the
// rest of the input is already on its way: the server sent it to that window before the grab began.
// It is the menu's as it would be a moment later: a second click dismisses, a key acts in the menu,
// and a drag's moves highlight; no press reaches the window to open a second menu.
TEST_F(PopupMenuWindowTest, InputSentBeforeTheGrabBeganIsTheMenus)
{
    constexpr int kMenuX = 400, kMenuY = 300;
    // The centre of "One": the second row, 20 pixels high below the one-pixel border.
    constexpr int kOneX = kMenuX + 30, kOneY = kMenuY + 31;
    constexpr int kPressX = kHostX + 40, kPressY = kHostY + 30;
    const struct {
        const char* name;
        std::function<void(XTestInput&)> rest; // after the press that opens the menu
        int chosen;                            // the item chosen; -1 none
    } cases[] = {
        {"a double click",
         [](XTestInput& in) {
             in.Release(1, {});
             in.Click(kPressX, kPressY, 1, {});
         },
         -1},
        {"Escape",
         [](XTestInput& in) {
             in.Release(1, {});
             in.Key("Escape", {});
         },
         -1},
        {"a drag onto an item, then Return",
         [](XTestInput& in) {
             in.MoveTo(kOneX, kOneY);
             in.Release(1, {});
             in.Key("Return", {});
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuModel menu = TestMenu();
        int presses = 0;
        MenuChoice choice;
        auto own = MakeHostWindow(200, 100, [&](const WindowEvent& e) {
            if (e.kind == WindowEvent::Kind::MouseDown) {
                ++presses;
                choice = RunPopupMenu(*connection, loop, menu, kMenuX, kMenuY);
            }
        });
        ASSERT_TRUE(own);
        own->Focus();
        input->MoveTo(kPressX, kPressY);
        Settle();
        // Every event is at the client before the press that opens the menu is handled.
        input->Press(1, {});
        c.rest(*input);
        int waited = 0;
        // A menu that stays open ends the loop instead of holding it forever.
        Script({[&] { return (presses > 0 && !MenuOpen()) || (++waited > 100 && (loop.Quit(), true)); }});
        while (!ScriptDone()) {
            loop.Turn(20);
        }
        ASSERT_FALSE(loop.Quitting()) << "a menu stayed open";
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(choice.menu, c.chosen < 0 ? nullptr : &menu);
        EXPECT_EQ(choice.index, c.chosen);
        loop.SetTurnHook({});
        own.reset();
        Settle();
    }
}

TEST_F(PopupMenuWindowTest, KeysMoveThroughEnabledItemsAndReturnChooses)
{
    const MenuModel menu = TestMenu();
    Script({[&] {
        if (!MenuOpen()) {
            return false;
        }
        input->Key("Down", {}); // One
        input->Key("Down", {}); // Two (the separator, the title and Off are passed over)
        input->Key("Return", {});
        return true;
    }});
    const MenuChoice choice = RunPopupMenu(*connection, loop, menu, 300, 200);
    EXPECT_EQ(choice.menu, &menu);
    EXPECT_EQ(choice.index, 3);
}

TEST_F(PopupMenuWindowTest, AnEmptyMenuShowsNothing)
{
    MenuModel empty;
    EXPECT_EQ(RunPopupMenu(*connection, loop, empty, 10, 10).menu, nullptr);
    EXPECT_FALSE(MenuOpen());
}

TEST(MenuDescriptionTest, ParsesLinesAndKeepsTextsWithSpacesAndPercentSigns)
{
    const auto items = ParseMenuDescription("1 2 3 4 16 GUI Scale\n5 6 7 8 0 %s 100%\nbroken\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "GUI Scale");
    EXPECT_EQ(items[0].flags, 16u);
    EXPECT_EQ(items[1].text, "%s 100%");
    EXPECT_EQ(items[1].bottom, 8);
}

} // namespace
