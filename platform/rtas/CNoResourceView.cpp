// Container view and the description strings of its children.
#include "platform/rtas/CNoResourceView.h"

#include <algorithm>
#include <memory>

#include "platform/rtas/ViewClassRegistry.h"

void CNoResourceView::SetSize(int width, int height)
{
    HostRect rect;
    // The rectangle's edges are stored as 16-bit numbers, so a width of 40000 is held at 32767
    // instead of turning negative.
    rect.right = std::int16_t(std::clamp(width, 0, 0x7FFF));
    rect.bottom = std::int16_t(std::clamp(height, 0, 0x7FFF));
    SetRect(rect);
}

std::string CNoResourceView::DescribedClassName(const std::string& description)
{
    if (description.empty() || description[0] != '!') {
        return {};
    }
    const auto end = description.find('[');
    if (end == std::string::npos) {
        return {};
    }
    // In "!Meter[(1)]" the bracket is at position 6, so 5 characters from position 1 give "Meter".
    return description.substr(1, end - 1);
}

CView* CNoResourceView::AddChildFromDescription(const std::string& description, const HostRect& rect)
{
    const CCustomView::Creator creator = ViewClassRegistry::Find(DescribedClassName(description));
    if (!creator) {
        return nullptr;
    }
    // The pointer owns the new view until AddChild takes it over, so an early exit cannot leak it.
    std::unique_ptr<CView> child(creator());
    if (!child) {
        return nullptr;
    }
    child->SetRect(rect);
    return AddChild(std::move(child));
}
