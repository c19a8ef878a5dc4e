// A host view: a rectangle, library flags and owned child views.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The host's rectangle: top, left, bottom, right.
struct HostRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};

class CView {
public:
    // The flag the library sets on every view it shows; cleared when the view is hidden.
    static constexpr std::uint32_t kFlagShown = 1;

    CView() = default;
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    const HostRect& Rect() const { return mRect; }
    void SetRect(const HostRect& rect) { mRect = rect; }
    std::uint32_t Flags() const { return mFlags; }
    void SetFlag(std::uint32_t flag) { mFlags |= flag; }
    void ClearFlag(std::uint32_t flag) { mFlags &= ~flag; }

    // The view takes ownership of the child; answers the child.
    CView* AddChild(std::unique_ptr<CView> child);
    const std::vector<std::unique_ptr<CView>>& Children() const { return mChildren; }

    // The host asks the view to draw the rectangle; views draw their children.
    virtual void Draw(const HostRect& area);

private:
    HostRect mRect;
    std::uint32_t mFlags = 0;
    std::vector<std::unique_ptr<CView>> mChildren;
};
