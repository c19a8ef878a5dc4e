// Host view tree.
#include "platform/rtas/CView.h"

// Keeps a tree of owned views, where drawing passes the same area to each child in the order of
// adding.
CView* CView::AddChild(std::unique_ptr<CView> child)
{
    mChildren.push_back(std::move(child));
    return mChildren.back().get();
}

void CView::Draw(const HostRect& area)
{
    for (auto& child : mChildren) {
        child->Draw(area);
    }
}
