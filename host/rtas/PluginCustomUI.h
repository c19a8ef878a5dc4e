// The editor glue: opens the plug-in's GUI in the host's window, closes it, refreshes it and
// answers its bounds. Owned by the process.
#pragma once

#include "host/rtas/EditorInterface.h"

class IGraphics;
class PluginProcess;
class PluginRTAS;

class PluginCustomUI : public EditorInterface {
public:
    PluginCustomUI(PluginProcess* process, PluginRTAS* plugIn, IGraphics* gui);
    ~PluginCustomUI() override;

    // Opens the GUI in the window (a HostWindow*), marks every control for drawing and tells the
    // plug-in; false when no window part could be made (nothing is stored then).
    bool OpenEditor(void* window, std::int16_t x, std::int16_t y) override;
    // Closes an open window; the GUI and its controls stay. Answers true.
    bool CloseEditor() override;
    void RefreshEditor(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) override;
    void EditorBounds(std::int16_t* left, std::int16_t* top, std::int16_t* right,
                      std::int16_t* bottom) override;

    bool IsOpen() const { return mWindow != nullptr; }
    IGraphics* GetGUI() const { return mGUI; }

private:
    PluginProcess* mProcess;
    void* mWindow = nullptr;
    PluginRTAS* mPlugIn;
    IGraphics* mGUI;
};

// A new editor glue for the process: its plug-in and the plug-in's GUI.
PluginCustomUI* CreateCustomUI(PluginProcess* process);
