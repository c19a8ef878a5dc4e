// The editor's host view.
#include "host/rtas/PluginDigiView.h"

#include "host/rtas/EditorInterface.h"

// Forwards host draws to the editor glue and reports its own end, so the process can drop its
// pointer to the view.
PluginDigiView::~PluginDigiView()
{
    if (mGone) {
        mGone(mGoneContext, this);
    }
}

void PluginDigiView::OnHostDraw(const HostRect& area)
{
    if (mCustomUI) {
        mCustomUI->RefreshEditor(area.left, area.top, area.right, area.bottom);
    }
}

CCustomView* CreatePluginDigiView()
{
    return new PluginDigiView;
}
