// The editor's rows for the compressor and gate panels.
#include "editor/EditorBuilder.h"
#include "editor/panels/EditorPanels.h"

void AddCompressorGatePanels(EditorBuilder& /*b*/) {}
