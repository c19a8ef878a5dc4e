// The editor built at 100 % for the panel tests, whose rows are written in the form of the panels'
// layout tables: a row builds one control, or a twin pair at one place.
#pragma once

#include "tests/editor/ExpectedControl.h"

namespace editortest {

class PanelTest : public ControlTableTest {
protected:
    void SetUp() override
    {
        ControlTableTest::SetUp();
        plug->RebuildEditor(1); // rectangles at the current scale, 100 %
    }

    // The GUI scale set to 150 % and the editor rescaled.
    void RescaleTo150()
    {
        plug->GetParam(kGUI_scale)->SetValue(4); // "150%"
        plug->ParamChanged(kGUI_scale);
        plug->RebuildEditor(1);
    }
};

} // namespace editortest
