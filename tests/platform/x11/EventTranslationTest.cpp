// Modifier, wheel, key-code and click-count rules.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/x11/EventTranslation.h"
#include "platform/x11/X11Connection.h"
#include "support/CommaLocale.h"

using namespace x11rules;

namespace {

// Table-driven checks of the rules that turn raw X input into the program's own terms: button and
// state masks into modifiers, wheel buttons into steps, keysyms into key codes, press times and
// places into click counts, and settings strings into a device scale. The functions are called
// with plain values, so no display is opened. Only the click counter keeps state, which makes the
// order of its calls matter.
struct ModsCase {
    const char* name;
    unsigned button;
    unsigned state;
    bool right, shift, control, option, command;
};

TEST(EventTranslationTest, MouseModifiersFollowTheButtonAndKeyRules)
{
    // Button 0 stands for motion, where the held buttons are known only from the state mask. Super
    // turns button 1 into a right click, pressed or held, but without a button it sets command
    // alone.
    const ModsCase cases[] = {
        {"plain left", 1, 0, false, false, false, false, false},
        {"right button", 3, 0, true, false, false, false, false},
        {"super with left counts as right", 1, kMod4, true, false, false, false, true},
        {"control with right", 3, kControl, true, false, true, false, false},
        {"alt is option", 1, kMod1, false, false, false, true, false},
        {"shift", 1, kShift, false, true, false, false, false},
        {"drag with button 3 held", 0, kButton3, true, false, false, false, false},
        {"drag with button 1 and super", 0, kButton1 | kMod4, true, false, false, false, true},
        {"move with super only", 0, kMod4, false, false, false, false, true},
        {"middle button is not right", 2, 0, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const WindowMods mods = MouseMods(c.button, c.state);
        // Left is expected in every case, even for the right and middle buttons, so it cannot be
        // used to tell buttons apart.
        EXPECT_TRUE(mods.left) << c.name;
        EXPECT_EQ(mods.right, c.right) << c.name;
        EXPECT_EQ(mods.shift, c.shift) << c.name;
        EXPECT_EQ(mods.control, c.control) << c.name;
        EXPECT_EQ(mods.option, c.option) << c.name;
        EXPECT_EQ(mods.command, c.command) << c.name;
    }
}

TEST(EventTranslationTest, WheelButtonsStepOnTheirOwnAxis)
{
    // button, vertical step, horizontal step
    const int cases[][3] = {{1, 0, 0}, {2, 0, 0},  {3, 0, 0}, {4, 1, 0}, {5, -1, 0},
                            {6, 0, 1}, {7, 0, -1}, {8, 0, 0}, {9, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(WheelStep(unsigned(c[0])), c[1]) << c[0];
        EXPECT_EQ(HorizontalWheelStep(unsigned(c[0])), c[2]) << c[0];
    }
}

TEST(EventTranslationTest, KeyCodesCoverSpaceArrowsDigitsAndLetters)
{
    // Digits start at 5 and letters at 15, so 9 gives 5 + 9 = 14 and z gives 15 + 25 = 40. Keypad
    // digits share the codes of the main row, and both letter cases share one code. Keys outside
    // the set give -1.
    const std::pair<std::uint32_t, int> cases[] = {
        {XK_space, 0},   {XK_Up, 1},      {XK_Down, 2},    {XK_Left, 3}, {XK_Right, 4},      {XK_0, 5},
        {XK_9, 14},      {XK_KP_3, 8},    {XK_a, 15},      {XK_A, 15},   {XK_z, 40},         {XK_Z, 40},
        {XK_Return, -1}, {XK_Escape, -1}, {XK_period, -1}, {XK_F1, -1},  {XK_adiaeresis, -1}};
    for (const auto& [sym, code] : cases) {
        EXPECT_EQ(GuiKeyOf(sym), code) << std::hex << sym;
    }
}

TEST(EventTranslationTest, ClicksCountWithinTimeAndDistance)
{
    ClickCounter counter(400);
    EXPECT_EQ(counter.Press(1, 1000, 10, 10), 1);
    // Moving 4 on both axes still counts, while 5 on one axis does not, so the limit applies to
    // each axis and not to the straight distance.
    EXPECT_EQ(counter.Press(1, 1400, 14, 6), 2); // at the limits of time and distance
    // Time runs from the previous press, not from the first: this one is 500 after the first but
    // only 100 after the second.
    EXPECT_EQ(counter.Press(1, 1500, 14, 6), 3);
    EXPECT_EQ(counter.Press(1, 1901, 14, 6), 1); // too late
    EXPECT_EQ(counter.Press(1, 1950, 19, 6), 1); // too far
    EXPECT_EQ(counter.Press(3, 2000, 19, 6), 1); // another button
    EXPECT_EQ(counter.Press(3, 2100, 19, 6), 2);
}

TEST(EventTranslationTest, ClickTimesSurviveTheServerClockWrapping)
{
    ClickCounter counter;
    EXPECT_EQ(counter.Press(1, 0xffffff00u, 0, 0), 1);
    // Server times are 32-bit, so the unsigned difference across the wrap is 0x110, or 272
    // milliseconds. A signed or wider subtraction would see a huge gap and start again at 1.
    EXPECT_EQ(counter.Press(1, 0x00000010u, 0, 0), 2);
}

TEST(EventTranslationTest, DeviceScaleComesFromTheDpiResourceThenGdkScale)
{
    EXPECT_DOUBLE_EQ(DeviceScaleFrom("96", nullptr), 1.0);
    // The DPI is divided by 96, giving 2.0, and it wins over the second argument. That one counts
    // only when no usable DPI is given, and 1.0 is the last resort.
    EXPECT_DOUBLE_EQ(DeviceScaleFrom("192", "1"), 2.0);
    EXPECT_DOUBLE_EQ(DeviceScaleFrom(nullptr, "2"), 2.0);
    EXPECT_DOUBLE_EQ(DeviceScaleFrom("", "x"), 1.0);
    EXPECT_DOUBLE_EQ(DeviceScaleFrom("-5", nullptr), 1.0);
}

TEST(EventTranslationTest, DeviceScaleReadsAFractionalDpiWhateverTheLocale)
{
    CommaLocale comma;
    OSTREL_NEED_COMMA_LOCALE(comma);
    // 100.8 / 96 = 1.05. A parser that follows a comma locale would stop at the point and read
    // 100, or 1 for the scale below.
    EXPECT_DOUBLE_EQ(DeviceScaleFrom("100.8", nullptr), 1.05);
    EXPECT_DOUBLE_EQ(DeviceScaleFrom(nullptr, "1.5"), 1.5);
}

} // namespace
