// The library's plain container view of a given size, holding child views made from descriptions.
#pragma once

#include <string>

#include "platform/rtas/CView.h"

class CNoResourceView : public CView {
public:
    CNoResourceView() = default;

    void SetSize(int width, int height);

    // Makes a child from a description "!ClassName[(...)]" through the creator registered for
    // ClassName and places it at the rectangle. Answers the child, or null (and adds nothing) when
    // the description names no registered class or the creator makes no view.
    CView* AddChildFromDescription(const std::string& description, const HostRect& rect);

    // The class name of a description, empty when the description has none.
    static std::string DescribedClassName(const std::string& description);
};
