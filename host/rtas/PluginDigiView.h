// The host view that carries the editor: draws by refreshing the editor through its glue, and tells
// its process when it goes, so that no draw reaches it afterwards.
#pragma once

#include "platform/rtas/CCustomView.h"

class EditorInterface;

class PluginDigiView : public CCustomView {
public:
    static constexpr const char* kClassName = "PluginDigiView";

    ~PluginDigiView() override;

    // Not owned; null forgets it.
    void SetCustomUI(EditorInterface* customUI) { mCustomUI = customUI; }
    EditorInterface* CustomUI() const { return mCustomUI; }
    // Called when the view goes away; null for none.
    void SetGoneCallback(void (*gone)(void* context, PluginDigiView* view), void* context)
    {
        mGone = gone;
        mGoneContext = context;
    }
    void Draw(const HostRect& area) override { OnHostDraw(area); }
    // Refreshes the editor when the view has its glue; nothing otherwise.
    void OnHostDraw(const HostRect& area);

private:
    EditorInterface* mCustomUI = nullptr;
    void (*mGone)(void* context, PluginDigiView* view) = nullptr;
    void* mGoneContext = nullptr;
};

// The creator registered under "PluginDigiView".
CCustomView* CreatePluginDigiView();
