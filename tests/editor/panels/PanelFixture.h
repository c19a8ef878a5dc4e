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
        Layout(1); // rectangles at the current scale, 100 %
        Show();
    }

    // The editor rescaled to 150 %.
    void RescaleTo150()
    {
        Layout(1, 1.5);
        Show();
    }
};

} // namespace editortest
