// What the plug-in base asks of its GUI object. The GUI layer implements it, so the base calls its
// editor without depending on the layer above it.
#pragma once

class IGraphics;

class IEditorLink {
public:
    virtual ~IEditorLink() = default;

    // The GUI object itself, handed to the code above the base that knows its type.
    virtual IGraphics* Graphics() = 0;
    // The window-sized back buffer and the scratch bitmap.
    virtual void CreateDrawSurfaces() = 0;
    // A value the plug-in side already holds goes to the controls bound to the parameter.
    virtual void UpdateParamControls(int paramIdx, double value, bool normalized) = 0;
    // Stops the GUI's background thread; idempotent.
    virtual void StopIdleThread() = 0;
};
