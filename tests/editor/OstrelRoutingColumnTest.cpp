// The routing column lit from the view: each slot's buttons show the module the order puts there, the
// input meter and the noise have no solo, and a module the order cannot hold leaves its slot's
// buttons as they are.
#include "model/ModuleId.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

class RoutingColumnTest : public EditorTest {
protected:
    IControl* OnOff(int slot) const { return Control(Map().RoutingOnOffButtons[slot]); }
    IControl* Solo(int slot) const { return Control(Map().RoutingSoloButtons[slot]); }
    static bool Lit(const IControl* button) { return button->GetValue() == 1.0; }
};

TEST_F(RoutingColumnTest, EachSlotShowsTheModuleTheOrderPutsThere)
{
    // The order reversed; every module soloed in the view, every third one on.
    for (int slot = 0; slot < OstrelEditor::kNumRoutingSlots; ++slot)
        view.processingOrder[slot] = kNumModuleIds - 1 - slot;
    for (int m = 0; m < kNumModuleIds; ++m) {
        view.moduleOn[m] = m % 3 == 1;
        view.moduleSolo[m] = true;
    }
    Show();
    for (int slot = 0; slot < OstrelEditor::kNumRoutingSlots; ++slot) {
        const int m = kNumModuleIds - 1 - slot;
        SCOPED_TRACE(m);
        const bool soloable = m != kModInputMeter && m != kModNoise;
        EXPECT_EQ(Lit(OnOff(slot)), m % 3 == 1);
        EXPECT_EQ(Lit(Solo(slot)), soloable);
        EXPECT_EQ(Solo(slot)->IsGreyed(), !soloable);
    }

    // Back to the order of the modules: the greyed solos move with the input meter and the noise.
    for (int slot = 0; slot < OstrelEditor::kNumRoutingSlots; ++slot)
        view.processingOrder[slot] = slot;
    view.moduleSolo[kModComp1] = false;
    editor.RefreshRoutingIndicators(gui, view);
    for (int slot = 0; slot < OstrelEditor::kNumRoutingSlots; ++slot) {
        SCOPED_TRACE(slot);
        const bool soloable = slot != kModInputMeter && slot != kModNoise;
        EXPECT_EQ(Lit(OnOff(slot)), slot % 3 == 1);
        EXPECT_EQ(Lit(Solo(slot)), soloable && slot != kModComp1);
        EXPECT_EQ(Solo(slot)->IsGreyed(), !soloable);
    }
}

TEST_F(RoutingColumnTest, AModuleTheOrderCannotHoldLeavesItsButtonsAsTheyAre)
{
    view.moduleOn[kModEQ2] = true;
    view.moduleSolo[kModEQ2] = true;
    Show();
    ASSERT_TRUE(Lit(OnOff(kModEQ2)));
    for (const int invalid : {13, -1}) {
        SCOPED_TRACE(invalid);
        view.processingOrder[kModEQ2] = invalid;
        view.moduleOn[kModEQ2] = false;
        view.moduleSolo[kModEQ2] = false;
        Show();
        EXPECT_TRUE(Lit(OnOff(kModEQ2)));
        EXPECT_TRUE(Lit(Solo(kModEQ2)));
        view.moduleOn[kModEQ2] = true;
        view.moduleSolo[kModEQ2] = true;
        Show();
    }
}

} // namespace
} // namespace editortest
