// The text entry field: initial selection, insertion, caret and deleting keys.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/x11/ScreenCapture.h"
#include "platform/x11/TextField.h"
#include "tests/platform/x11/X11Fixture.h"

namespace {

// Calls Insert and Edit directly, with no key events sent through the server, and checks the
// result through Text and AllSelected; colours are read back from captured screen pixels. SetUp
// makes the host window whose id most tests pass to Open as the parent.
class TextFieldTest : public X11Fixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        host = MakeHostWindow(300, 200);
        ASSERT_TRUE(host);
    }
    std::unique_ptr<X11Window> host;
};

TEST_F(TextFieldTest, TypingReplacesTheWholeSelectionThenInsertsAtTheCaret)
{
    auto field = TextField::Open(*connection, host->Id(), 10, 10, 80, 20, "0.50", TextField::Align::Center);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->AllSelected());
    field->Insert("1");
    // The first insert replaced the selected "0.50" and ended the selection, so this one adds at
    // the caret and gives "12".
    field->Insert("2");
    EXPECT_EQ(field->Text(), "12");
    EXPECT_TRUE(field->Edit(XK_Left));
    field->Insert("x");
    EXPECT_EQ(field->Text(), "1x2");
    // The caret stands after the x in "1x2": BackSpace takes the x before it, Delete the 2 after
    // it.
    EXPECT_TRUE(field->Edit(XK_BackSpace));
    EXPECT_TRUE(field->Edit(XK_Delete));
    EXPECT_EQ(field->Text(), "1");
    EXPECT_FALSE(field->Edit(XK_a));
}

TEST_F(TextFieldTest, DeletingKeysOnAWholeSelectionEmptyTheField)
{
    auto field = TextField::Open(*connection, host->Id(), 10, 10, 80, 20, "abc", TextField::Align::Left);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->Edit(XK_BackSpace));
    EXPECT_EQ(field->Text(), "");
    // A field already empty still answers true to BackSpace and stays empty.
    EXPECT_TRUE(field->Edit(XK_BackSpace));
    EXPECT_EQ(field->Text(), "");
}

TEST_F(TextFieldTest, CaretStepsOverWholeCharacters)
{
    auto field = TextField::Open(*connection, host->Id(), 0, 0, 80, 20, "", TextField::Align::Right);
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->AllSelected());
    // The bytes c3 a9 are one UTF-8 character, so a single BackSpace must remove both; taking one
    // byte would leave broken text.
    field->Insert("a\xc3\xa9");
    EXPECT_TRUE(field->Edit(XK_BackSpace));
    EXPECT_EQ(field->Text(), "a");
}

TEST_F(TextFieldTest, AFieldShowsItsLooksColoursWithOrWithoutABorder)
{
    TextField::Look look;
    look.background = 0x0a141e;
    look.text = 0xf0e0d0;
    look.border = false;
    auto plain = TextField::Open(*connection, host->Id(), 10, 10, 80, 20, "", TextField::Align::Left, look);
    auto framed = TextField::Open(*connection, host->Id(), 10, 40, 80, 20, "", TextField::Align::Left);
    ASSERT_TRUE(plain && framed);
    Settle();
    std::vector<std::uint8_t> corner;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureScreen(*hostConnection, kHostX + 10, kHostY + 10, 1, 1, &corner, &w, &h));
    // The first byte of a captured pixel is alpha and is skipped; 0x0a141e is 10, 20, 30, so
    // without a border the background reaches the corner.
    EXPECT_EQ(std::vector<std::uint8_t>(corner.begin() + 1, corner.end()),
              (std::vector<std::uint8_t>{10, 20, 30}));
    ASSERT_TRUE(CaptureScreen(*hostConnection, kHostX + 10, kHostY + 40, 1, 1, &corner, &w, &h));
    EXPECT_EQ(std::vector<std::uint8_t>(corner.begin() + 1, corner.end()),
              (std::vector<std::uint8_t>{0x3b, 0x6f, 0xd1}));
}

TEST_F(TextFieldTest, AFieldInAMissingWindowIsNotMade)
{
    EXPECT_EQ(TextField::Open(*connection, 0x7ffff00, 0, 0, 10, 10, "", TextField::Align::Left), nullptr);
}

} // namespace
