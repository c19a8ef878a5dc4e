// The library's view classes by name, so that a view description can make its view.
#pragma once

#include <string>

#include "platform/rtas/CCustomView.h"

class ViewClassRegistry {
public:
    // Registering a name again replaces its creator; a null creator removes the name.
    static void Register(const std::string& name, CCustomView::Creator creator);
    // The creator of a name, or null when none is registered.
    static CCustomView::Creator Find(const std::string& name);
};
