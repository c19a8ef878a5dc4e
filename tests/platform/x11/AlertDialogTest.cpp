// The modal alert: buttons and results by type, answered by clicks and keys, texts shown as given.
#include <gtest/gtest.h>

#include "platform/x11/AlertDialog.h"
#include "tests/platform/x11/X11Fixture.h"

namespace {

// Runs real modal alerts on the fixture's display and answers them with simulated input. RunAlert
// returns only once the dialog is answered, so each test first gives Script a step that reports
// false until the buttons can be found, then clicks or presses a key and reports true. The buttons
// are looked up over the host's connection, apart from the one the alert runs on. Button sets and
// text wrapping are tested as plain functions, without a window.
class AlertDialogTest : public X11Fixture {
protected:
    std::vector<AlertWindowButton> OpenButtons() { return OpenAlertButtons(*hostConnection); }

    // Clicks the button with this result once the dialog is up.
    std::function<bool()> ClickResult(int result)
    {
        // The result is captured by value because the step runs after ClickResult has returned.
        return [this, result] {
            for (const auto& b : OpenButtons()) {
                if (b.result == result) {
                    input->Click((b.left + b.right) / 2, (b.top + b.bottom) / 2, 1, {});
                    return true;
                }
            }
            return false;
        };
    }
};

TEST(AlertButtonsTest, TypesGiveTheirButtonsAndResults)
{
    // Types 2 and -1 fall back to a single OK. Results belong to the type rather than the label:
    // Cancel is 7 in type 1 but 2 in type 3.
    const struct {
        int type;
        std::vector<std::pair<std::string, int>> buttons;
    } cases[] = {
        {0, {{"OK", 1}}},
        {1, {{"OK", 1}, {"Cancel", 7}}},
        {3, {{"Yes", 1}, {"No", 7}, {"Cancel", 2}}},
        {4, {{"Yes", 1}, {"No", 7}}},
        {2, {{"OK", 1}}},
        {-1, {{"OK", 1}}},
    };
    for (const auto& c : cases) {
        const auto buttons = AlertButtons(c.type);
        // A fatal check, because the loop below indexes both lists by the same position.
        ASSERT_EQ(buttons.size(), c.buttons.size()) << c.type;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].label, c.buttons[i].first) << c.type;
            EXPECT_EQ(buttons[i].result, c.buttons[i].second) << c.type;
        }
    }
}

TEST(AlertButtonsTest, TextsWrapAtSpacesAndTheirOwnLineBreaks)
{
    // "one two" fills the width of 7 exactly, and the space at the break is dropped.
    EXPECT_EQ(WrapText("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(WrapText("a\nb", 10), (std::vector<std::string>{"a", "b"}));
    // A word longer than the width is cut into pieces of that width.
    EXPECT_EQ(WrapText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(WrapText("", 4), (std::vector<std::string>{""}));
}

TEST_F(AlertDialogTest, TypeZeroAnswersOneWhenDismissedWithItsButton)
{
    Script({ClickResult(kAlertDefault)});
    // The percent signs must not be taken as a format: "%n" would make printf-style code write to
    // memory.
    EXPECT_EQ(RunAlert(*connection, loop, 0, "Version %s %n\nsecond line", "About", 0), 1);
    EXPECT_TRUE(OpenButtons().empty());
}

TEST_F(AlertDialogTest, YesNoCancelAnswersByButton)
{
    Script({ClickResult(kAlertThird)});
    EXPECT_EQ(RunAlert(*connection, loop, 0, "Save?", "Question", 3), 2);
    Script({ClickResult(kAlertAlternate)});
    EXPECT_EQ(RunAlert(*connection, loop, 0, "Save?", "Question", 4), 7);
}

TEST_F(AlertDialogTest, ReturnPressesTheDefaultButtonAndEscapeAnswersNone)
{
    Script({[&] {
        if (OpenButtons().empty()) {
            return false;
        }
        input->Key("Return", {});
        return true;
    }});
    EXPECT_EQ(RunAlert(*connection, loop, 0, "text", "caption", 1), 1);
    Script({[&] {
        if (OpenButtons().empty()) {
            return false;
        }
        input->Key("Escape", {});
        return true;
    }});
    // Escape gives 0, which differs from the 7 of this type's Cancel button.
    EXPECT_EQ(RunAlert(*connection, loop, 0, "text", "caption", 1), 0);
}

} // namespace
