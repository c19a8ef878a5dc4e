// The editor build as a whole: the list it makes, the images it loads, the version label and
// rescaling.
#include <iterator>
#include <set>
#include <vector>

#include "editor/EditorImageTable.h"
#include "gui/controls/ITextControlExt.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

// Checks the editor's built control list by position: control indices, the index map, loaded image
// ids, the version label and the rectangles after a scale change. The fixture has already built
// the editor once when a test body starts, so each test reads that list first and then calls
// Layout to build again or rescale. Indices are fixed numbers, so a control added early in the
// build moves the ones after it.
TEST_F(EditorTest, BuildMakesThePanelAndEveryControlAndRecordsTheirIndices)
{
    ASSERT_EQ(gui->NControls(), 362);
    EXPECT_EQ(ClassOf(0), "IPanelControl");
    const EditorControlMap& map = Map();
    EXPECT_EQ(map.RoutingOnOffButtons.GetSize(), 13);
    EXPECT_EQ(map.RoutingSoloButtons.GetSize(), 13);
    EXPECT_EQ(map.ThemeBackgrounds[0], 1);
    EXPECT_EQ(map.ThemeBackgrounds[3], 4);
    EXPECT_EQ(map.RoutingOnOffButtons[0], 33);
    EXPECT_EQ(map.RoutingSoloButtons[12], 58);
    EXPECT_EQ(map.ClipLed, 360);
    const int sizes[kNumModuleIds] = {0, 23, 23, 0, 36, 36, 31, 31, 25, 25, 10, 12, 12};
    for (int module = 0; module < kNumModuleIds; ++module) {
        const EditorControlMap::ModuleControls& controls = map.Modules[module];
        EXPECT_EQ(controls.ModuleControlGroup.GetSize(), sizes[module]) << module;
        // A control index that was not recorded is negative, and index 0 is the panel, so a bar at
        // 0 or above and a link switch above 0 both mean "recorded". The two must occur in the
        // same modules.
        const bool dynamics = map.Modules[module].GRMeterControl >= 0;
        EXPECT_EQ(controls.ModuleLinkSwitch > 0, dynamics) << module;
        const bool deesser = module == kModDeesser1 || module == kModDeesser2;
        EXPECT_EQ(controls.CompressionOverlay > 0, deesser) << module;
        EXPECT_EQ(controls.ExpansionOverlay > 0, deesser) << module;
        EXPECT_EQ(controls.GRMeterControl2 > 0, deesser) << module;
    }
    // Every id of the image table is loaded: 69 ids, 68 files.
    std::set<int> table;
    for (const auto& entry : EditorImageTable::kEntries)
        table.insert(entry.id);
    // Comparing whole sets fails both on a table id that was not loaded and on a loaded id that
    // the table does not list.
    EXPECT_EQ(gui->loadedIds, table);
}

TEST_F(EditorTest, VersionLabelIsTheLastControlAndReadsTheFixedBuild)
{
    const auto* label = dynamic_cast<const ITextControlExt*>(Control(gui->NControls() - 1));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->Text(), "V1.4.13 Build: Dec 28 2020 RTASx32");
    EXPECT_STREQ(editor.VersionLabel(), "V1.4.13 Build: Dec 28 2020 RTASx32");
    EXPECT_EQ(label->GetRECT(), IRECT(571, 726, 831, 740));
}

TEST_F(EditorTest, SecondBuildDoesNotDoubleTheListsOrTheLabel)
{
    // Lists that were appended to without being emptied first would hold 26 entries here instead
    // of 13.
    Layout(0);
    EXPECT_EQ(Map().RoutingOnOffButtons.GetSize(), 13);
    EXPECT_STREQ(editor.VersionLabel(), "V1.4.13 Build: Dec 28 2020 RTASx32");
}

TEST_F(EditorTest, RescaleMovesEachCoordinateTruncatedAndTwiceEqualsOnce)
{
    // The first routing chooser at (740, 167).
    ASSERT_EQ(Control(20)->GetRECT().L, 740);
    ASSERT_EQ(Control(20)->GetRECT().T, 167);
    Layout(1);
    const IRECT at100 = Control(20)->GetRECT();
    EXPECT_EQ(at100.L, 740);

    Layout(1, 1.5);
    std::vector<IRECT> once;
    for (int i = 0; i < gui->NControls(); ++i)
        once.push_back(Control(i)->GetRECT());
    EXPECT_EQ(Control(20)->GetRECT().L, 1110);
    // 167 * 1.5 is 250.5, so 250 shows truncation where rounding up would give 251.
    EXPECT_EQ(Control(20)->GetRECT().T, 250);
    // Scaling the current rectangle instead of the design place would move the left edge from 1110
    // to 1665.
    Layout(1, 1.5);
    for (int i = 0; i < gui->NControls(); ++i)
        EXPECT_EQ(Control(i)->GetRECT(), once[i]) << i;
}

// Every GUI scale lays the controls out from their design places: the scales visited before leave
// no trace, and 100 % gives the build's places back.
TEST_F(EditorTest, EachScaleLaysOutTheSameWhicheverScaleCameBefore)
{
    const auto places = [this] {
        std::vector<IRECT> rects;
        for (int i = 0; i < gui->NControls(); ++i)
            rects.push_back(Control(i)->GetRECT());
        return rects;
    };
    const std::vector<IRECT> built = places();
    const double scales[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
    std::vector<std::vector<IRECT>> upwards;
    for (const double scale : scales) {
        Layout(1, scale);
        upwards.push_back(places());
    }
    // Going down reaches each scale from a larger one, where the first pass came from a smaller
    // one. The index is signed so that the loop can end below 0.
    for (int k = int(std::size(scales)) - 1; k >= 0; --k) {
        SCOPED_TRACE(scales[k]);
        Layout(1, scales[k]);
        EXPECT_EQ(places(), upwards[k]);
    }
    // Entry 2 is the scale 1.0. Had places been scaled from the previous ones, a top of 167 would
    // become 83 at 50 % and could not return to 167.
    EXPECT_EQ(upwards[2], built);
    // At 75 % the first routing chooser's corner (740, 167) truncates to (555, 125).
    EXPECT_EQ(upwards[1][20].L, 555);
    EXPECT_EQ(upwards[1][20].T, 125);
}

} // namespace
} // namespace editortest
