// The popup menu model: placing, ticking, naming and owning items.
#include <gtest/gtest.h>

#include <string>

#include "gui/framework/IPopupMenu.h"

namespace {

// Joins the item texts with commas, so one string checks both the order and the number of items. A
// separator shows up as an empty text between two commas.
std::string Texts(const IPopupMenu& menu)
{
    std::string texts;
    for (int i = 0; i < menu.GetNItems(); ++i)
        texts += std::string(i ? "," : "") + menu.GetItemText(i);
    return texts;
}

} // namespace

TEST(IPopupMenu, ItemsArePlacedByIndexLimitedToTheList)
{
    IPopupMenu menu;
    menu.AddItem("first");
    menu.AddItem("second");
    menu.AddItem("third");
    menu.AddItem("fourth", 1);
    EXPECT_EQ(Texts(menu), "first,fourth,second,third");
    // An index past the end appends, and -5 is limited to the front. The default -1 used further
    // down appends instead.
    menu.AddItem("end", 99);
    menu.AddItem("front", -5);
    menu.AddSeparator(2);
    EXPECT_EQ(Texts(menu), "front,first,,fourth,second,third,end");
    EXPECT_TRUE(menu.GetItem(2)->IsSeparator());
    // Inserting null returns null and adds nothing: the count stays at four plain items, "end",
    // "front" and the separator.
    EXPECT_EQ(menu.InsertItem(nullptr, 0), nullptr);
    EXPECT_EQ(menu.GetNItems(), 7);
}

TEST(IPopupMenu, OutsideTheListNothingIsFoundOrChanged)
{
    IPopupMenu menu;
    // A null text still makes an item, which reads back as "". Index 1 is therefore the first one
    // outside the list.
    menu.AddItem(nullptr);
    EXPECT_STREQ(menu.GetItemText(0), "");
    EXPECT_STREQ(menu.GetItemText(1), "");
    EXPECT_STREQ(menu.GetItemText(-1), "");
    EXPECT_EQ(menu.GetItem(1), nullptr);
    EXPECT_FALSE(menu.SetItemChecked(1, true));
    EXPECT_FALSE(menu.SetItemChecked(-1, true));
    EXPECT_TRUE(menu.SetItemChecked(0, true));
    EXPECT_TRUE(menu.GetItem(0)->GetChecked());
    EXPECT_EQ(menu.GetChosenItemIdx(), -1);
}

TEST(IPopupMenu, CheckOnlyItemKeepsTheOtherFlags)
{
    IPopupMenu menu;
    menu.AddItem("a", -1, IPopupMenuItem::kChecked | IPopupMenuItem::kDisabled);
    menu.AddItem("b");
    menu.AddItem("c", -1, IPopupMenuItem::kChecked);
    EXPECT_EQ(menu.CheckOnlyItem(2), 3);
    // Only the tick is taken away: kChecked | kDisabled becomes kDisabled.
    EXPECT_EQ(menu.GetItem(0)->GetFlags(), IPopupMenuItem::kDisabled);
    EXPECT_EQ(menu.GetItem(2)->GetFlags(), IPopupMenuItem::kChecked);
    // An index outside the list ticks nothing but still clears the others, so item 2 loses its
    // tick.
    menu.CheckOnlyItem(7);
    EXPECT_FALSE(menu.GetItem(2)->GetChecked());
}

TEST(IPopupMenu, SubmenusOutliveTheMenuThatShowsThem)
{
    // The submenu lives on the stack of the outer scope, so the menu must not delete it when the
    // inner scope ends.
    IPopupMenu sub;
    sub.AddItem("inner");
    {
        IPopupMenu menu;
        IPopupMenuItem* item = menu.AddSubmenu("outer", &sub);
        EXPECT_EQ(item->GetSubmenu(), &sub);
        EXPECT_EQ(item->GetFlags(), 0);
    }
    EXPECT_STREQ(sub.GetItemText(0), "inner");
}

TEST(IPopupMenu, PrefixesCountFromOne)
{
    IPopupMenu menu;
    char text[16];
    menu.PrefixText(4, text, sizeof text);
    EXPECT_STREQ(text, "");
    // The index 4 counts from zero and is shown as 5. The lookup by prefix - 1 needs the prefix
    // constants to run from 1 without gaps.
    const char* const expected[] = {"5: ", "05: ", "005: "};
    for (int prefix = IPopupMenu::kPrefix1; prefix <= IPopupMenu::kPrefix3; ++prefix) {
        menu.SetPrefix(prefix);
        menu.PrefixText(4, text, sizeof text);
        EXPECT_STREQ(text, expected[prefix - 1]);
    }
}
