// The editor build and the visibility of its control groups.
#include "plugin/Ostrel.h"

void Ostrel::LayoutEditor(IGraphics* /*graphics*/, int /*mode*/) {}

void Ostrel::UpdateControlVisibility() {}
