// The indices of the editor's controls that the plug-in must reach after the editor is built.
#pragma once

struct EditorControlMap {};
