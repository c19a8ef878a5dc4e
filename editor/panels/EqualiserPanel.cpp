// The editor's rows for both equalisers' panels, the analog-noise switch and the module display chooser.
#include "editor/EditorBuilder.h"
#include "editor/panels/EditorPanels.h"

void AddEqualiserPanel(EditorBuilder& /*b*/) {}
