// The editor's controls checked against rows written out by hand, one row for a control or for a twin
// pair at one place.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "editor/EditorImageTable.h"
#include "gui/controls/IKnobMultiControlText_New.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {

// A value for a control and for its twin; -1 for none (no twin, no parameter, group not checked).
struct Pair {
    int first = -1;
    int twin = -1;
};

// Where a control lies: its top-left corner and, where the row gives one, its size; a width of 0 means
// one frame of the control's image.
struct Place {
    int x = 0, y = 0;
    int w = 0, h = 0;
};

// One row. The image is given as the panels' tables give it: file, frames, id; a row without a file
// takes one frame's size from the editor's image table. Optional checks are skipped at 0 or -1.
struct ExpectedControl {
    Pair index = {};
    const char* cls = "";
    Place at = {};
    Pair param = {};
    const char* file = nullptr;
    int frames = 0;
    int image = 0;                // the resource id shown; 0 for none
    std::string tooltip = {};     // "" for none
    int textSize = 0;             // a knob's value-box text size (13 KnobValueText, 12 SmallKnobValueText)
    double gearing = 0;           // knobs
    Pair group = {};              // the panel group a control joins; the rows list each group whole, in order
    std::string twinTooltip = {}; // "" when the twin's is the first's
};

// Big-endian 32-bit value.
inline int ReadBE32(const unsigned char* p)
{
    return int((unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]));
}

// One frame of a bundle image in design units (frames stacked), read from the file's header; 0 x 0
// when the file cannot be read.
inline std::array<int, 2> FrameSize(const char* file, int frames)
{
    const std::string path = std::string(OSTREL_BUNDLE_RESOURCES) + "/img/" + file;
    unsigned char header[24] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {0, 0};
    const size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header || frames <= 0)
        return {0, 0};
    const int unit = EditorImageTable::kPixelsPerUnit;
    return {ReadBE32(header + 16) / unit, ReadBE32(header + 20) / unit / frames};
}

inline std::string Corners(const IRECT& r)
{
    char corners[64];
    std::snprintf(corners, sizeof corners, "(%d, %d)-(%d, %d)", r.L, r.T, r.R, r.B);
    return corners;
}

class ControlTableTest : public EditorTest {
protected:
    // Every control of the rows, numbered from offset: class, rectangle, parameter, image id and
    // tooltip, and where a row gives them its knob's text size and gearing and its panel group.
    void ExpectRows(std::span<const ExpectedControl> rows, int offset = 0)
    {
        std::map<int, std::vector<int>> groups;
        for (const ExpectedControl& row : rows) {
            ExpectControl(row, row.index.first, offset, row.param.first, row.tooltip);
            if (row.group.first >= 0)
                groups[row.group.first].push_back(row.index.first + offset);
            if (row.index.twin < 0)
                continue;
            ExpectControl(row, row.index.twin, offset, row.param.twin,
                          row.twinTooltip.empty() ? row.tooltip : row.twinTooltip);
            if (row.group.twin >= 0)
                groups[row.group.twin].push_back(row.index.twin + offset);
        }
        for (const auto& [panel, indices] : groups)
            EXPECT_EQ(Group(panel), indices) << "panel group " << panel;
    }

    // The indices a panel group holds, in order.
    std::vector<int> Group(int panel) const
    {
        const TypedBuf<int>& group = Map().Modules[panel].ModuleControlGroup;
        std::vector<int> indices;
        for (int i = 0; i < group.GetSize(); ++i)
            indices.push_back(group[i]);
        return indices;
    }

private:
    void ExpectControl(const ExpectedControl& row, int number, int offset, int param,
                       const std::string& tooltip)
    {
        const int index = number + offset;
        SCOPED_TRACE(testing::Message() << "control " << number << " at " << index);
        ASSERT_LT(index, gui->NControls());
        const IControl* c = Control(index);
        EXPECT_EQ(ClassOf(index), row.cls);
        EXPECT_EQ(Corners(c->GetRECT()), Corners(ExpectedRect(row)));
        EXPECT_EQ(c->ParamIdx(), param);
        EXPECT_EQ(ImageId(index), row.image);
        EXPECT_STREQ(c->GetTooltip(), tooltip.c_str());
        if (row.textSize > 0) {
            EXPECT_EQ(c->GetText().mSize, row.textSize);
        }
        if (row.gearing > 0) {
            const auto* knob = dynamic_cast<const IKnobMultiControlText_New*>(c);
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(knob->Gearing(), row.gearing);
        }
    }

    // The row's size; else one frame of the file it names, read from the file and as the GUI loads
    // the row's id; else one frame of the id's entry in the image table.
    IRECT ExpectedRect(const ExpectedControl& row)
    {
        const Place& at = row.at;
        if (at.w > 0)
            return IRECT(at.x, at.y, at.x + at.w, at.y + at.h);
        if (row.file) {
            const std::array<int, 2> frame = FrameSize(row.file, row.frames);
            EXPECT_GT(frame[0], 0) << row.file;
            const std::string path = std::string(EditorImageTable::kLoadPrefix) + row.file;
            const IBitmapRef image = gui->LoadBitmap(row.image, path.c_str(), row.frames);
            EXPECT_FALSE(image.Empty()) << row.file;
            EXPECT_EQ(image.FrameWidth(), frame[0]) << row.file;
            EXPECT_EQ(image.FrameHeight(), frame[1]) << row.file;
            return IRECT(at.x, at.y, at.x + frame[0], at.y + frame[1]);
        }
        for (const auto& entry : EditorImageTable::kEntries)
            if (entry.id == row.image)
                return IRECT(at.x, at.y, at.x + entry.frameWidth, at.y + entry.frameHeight);
        ADD_FAILURE() << "no size for the row";
        return IRECT();
    }
};

} // namespace editortest
