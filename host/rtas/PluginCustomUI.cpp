// Editor glue between the host binding and the GUI object.
#include "host/rtas/PluginCustomUI.h"

#include "gui/framework/IGraphics.h"
#include "host/rtas/PluginProcess.h"
#include "platform/x11/HostWindow.h"

// Joins the host's editor calls to the plug-in's GUI object, which is borrowed and may be null.
// Opening stores the window only after the GUI has accepted it, and that stored pointer is what
// marks the editor as open. Closing clears it again, so repeated closes are harmless.
PluginCustomUI* CreateCustomUI(PluginProcess* process)
{
    return new PluginCustomUI(process, process->GetPlugIn(), process->GetPlugInGraphics());
}

PluginCustomUI::PluginCustomUI(PluginProcess* process, PluginRTAS* plugIn, IGraphics* gui)
    : mProcess(process), mPlugIn(plugIn), mGUI(gui)
{
}

PluginCustomUI::~PluginCustomUI()
{
    mGUI = nullptr;
}

bool PluginCustomUI::OpenEditor(void* window, std::int16_t x, std::int16_t y)
{
    if (!mGUI || !window) {
        return false;
    }
    // A port without a host window asks for the editor's own top-level window (the view path).
    const bool own = static_cast<const HostWindow*>(window)->window == 0;
    if (!(own ? mGUI->OpenInView(window) : mGUI->OpenInCarbonWindow(window, nullptr, x, y))) {
        return false;
    }
    mWindow = window;
    // Every control is marked because a new window has nothing drawn in it yet.
    mGUI->MarkAllControlsDirty(false);
    if (mPlugIn) {
        mPlugIn->EditorOpened();
    }
    return true;
}

bool PluginCustomUI::CloseEditor()
{
    // The GUI is told only when a window is really open; the answer is true either way.
    if (mWindow && mGUI) {
        mGUI->CloseEditorWindow();
    }
    mWindow = nullptr;
    return true;
}

void PluginCustomUI::RefreshEditor(std::int16_t, std::int16_t, std::int16_t, std::int16_t)
{
    if (mGUI) {
        mGUI->MarkAllControlsDirty(false);
    }
}

void PluginCustomUI::EditorBounds(std::int16_t* left, std::int16_t* top, std::int16_t* right,
                                  std::int16_t* bottom)
{
    if (!mGUI) {
        return;
    }
    *left = 0;
    *top = 0;
    *right = std::int16_t(mGUI->Width());
    *bottom = std::int16_t(mGUI->Height());
}
