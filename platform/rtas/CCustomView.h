// A view whose drawing the plug-in provides; made by a creator registered under a class name.
#pragma once

#include "platform/rtas/CView.h"

class CCustomView : public CView {
public:
    using Creator = CCustomView* (*)();
};
