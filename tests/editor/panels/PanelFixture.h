// The editor built at 100 % and a check of its controls against rows written in the form of the
// panels' layout tables: a row builds one control, or a twin pair at one place.
#pragma once

#include <string>
#include <vector>

#include "tests/editor/EditorFixture.h"

namespace editortest {

// One layout row. second: the twin's index, or -1 for a single control; param2 and tooltip2 are the
// twin's. A tooltip of null means none. The image is given as the table gives it: file, frames, id.
struct PanelRow {
    int first, second;
    const char* cls;
    int x, y;
    int param1, param2;
    const char* file;
    int frames, image;
    const char* tooltip1;
    const char* tooltip2;
    // A knob's value-box text size (13 KnobValueText, 12 SmallKnobValueText); 0 for other controls.
    int textSize;
};

class PanelTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        plug->RebuildEditor(1); // rectangles at the current scale, 100 %
    }

    // Every control of the rows: class, rectangle (position and one frame of the image), parameter,
    // image id and tooltip.
    template <int N> void ExpectRows(const PanelRow (&rows)[N])
    {
        for (const PanelRow& row : rows) {
            ExpectControl(row, row.first, row.param1, row.tooltip1);
            if (row.second >= 0)
                ExpectControl(row, row.second, row.param2, row.tooltip2);
        }
    }

    // The indices a panel group holds, in order.
    std::vector<int> Group(int panel) const
    {
        const TypedBuf<int>& group = Map().ModuleControlGroup[panel];
        std::vector<int> indices;
        for (int i = 0; i < group.GetSize(); ++i)
            indices.push_back(group[i]);
        return indices;
    }
    // The GUI scale set to 150 % and the editor rescaled.
    void RescaleTo150()
    {
        plug->GetParam(kGUI_scale)->SetValue(4); // "150%"
        plug->ParamChanged(kGUI_scale);
        plug->RebuildEditor(1);
    }

    static std::string Corners(const IRECT& r)
    {
        return "(" + std::to_string(r.L) + ", " + std::to_string(r.T) + ")-(" + std::to_string(r.R) + ", " +
               std::to_string(r.B) + ")";
    }

    void ExpectControl(const PanelRow& row, int index, int param, const char* tooltip)
    {
        SCOPED_TRACE("control " + std::to_string(index));
        ASSERT_LT(index, gui->NControls());
        IControl* c = Control(index);
        EXPECT_EQ(ClassOf(index), row.cls);
        const std::string path = std::string("resources/img/") + row.file;
        const IBitmapRef image = gui->LoadBitmap(row.image, path.c_str(), row.frames);
        ASSERT_FALSE(image.Empty());
        EXPECT_EQ(Corners(c->GetRECT()),
                  Corners(IRECT(row.x, row.y, row.x + image.FrameWidth(), row.y + image.FrameHeight())));
        EXPECT_EQ(c->ParamIdx(), param);
        EXPECT_EQ(ImageId(index), row.image);
        EXPECT_STREQ(c->GetTooltip(), tooltip ? tooltip : "");
        if (row.textSize > 0) {
            EXPECT_EQ(c->GetText().mSize, row.textSize);
        }
    }
};

} // namespace editortest
