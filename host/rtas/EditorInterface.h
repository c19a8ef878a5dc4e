// The editor as the host binding sees it: open in a host window, close, refresh, bounds.
#pragma once

#include <cstdint>

class EditorInterface {
public:
    virtual ~EditorInterface() = default;
    // Opens the editor in the host's window at (x, y); false when no window could be made.
    virtual bool OpenEditor(void* window, std::int16_t x, std::int16_t y) = 0;
    virtual bool CloseEditor() = 0;
    virtual void RefreshEditor(std::int16_t left, std::int16_t top, std::int16_t right,
                               std::int16_t bottom) = 0;
    // The editor's bounds; the outputs stay as they are without a GUI.
    virtual void EditorBounds(std::int16_t* left, std::int16_t* top, std::int16_t* right,
                              std::int16_t* bottom) = 0;
    virtual void NoOpA() {}
    virtual void NoOpB() {}
    // Answers 0; *index is left alone.
    virtual int ControlAtPoint(int /*x*/, int /*y*/, int* /*index*/) { return 0; }
};
