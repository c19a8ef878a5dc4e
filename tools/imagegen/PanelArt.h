// The window backgrounds of the four themes and the module panels' overlays, with every static label.
#pragma once

#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/Palette.h"

namespace PanelArt {

// The whole window: sections, outlines, the fader tracks and scales, and the labels of the header, the
// equaliser, the meters, the output stage and the routing column, in the theme's colours.
void Background(Canvas& canvas, const Palette::Theme& theme);

enum class Overlay {
    SideChain,
    NoSideChain,
    Compressor,
    Gate,
    DeEsser,
    DeEsserExpander,
    Limiter,
    Saturation
};
// One module panel's overlay; its top left lies where the editor places it.
void ModuleOverlay(Canvas& canvas, Overlay overlay);

} // namespace PanelArt
