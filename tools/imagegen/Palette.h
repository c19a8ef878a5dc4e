// The colours of the editor's artwork: control families, lit states and the four window themes.
#pragma once

#include "tools/imagegen/Canvas.h"

namespace Palette {

// Lit states, one colour per meaning across every control.
inline constexpr Colour kPowerOn = Colour::Rgb(92, 214, 106);
inline constexpr Colour kSolo = Colour::Rgb(245, 197, 66);
inline constexpr Colour kSelect = Colour::Rgb(255, 159, 46);
inline constexpr Colour kAlert = Colour::Rgb(255, 75, 62);
inline constexpr Colour kLink = Colour::Rgb(90, 176, 255);
inline constexpr Colour kExpand = Colour::Rgb(70, 160, 255);

// Button and display faces, the same in every theme.
inline constexpr Colour kButtonFace = Colour::Rgb(58, 62, 68);
inline constexpr Colour kButtonFaceLow = Colour::Rgb(40, 43, 48);
inline constexpr Colour kButtonEdge = Colour::Rgb(16, 17, 19);
inline constexpr Colour kButtonText = Colour::Rgb(176, 182, 190);
inline constexpr Colour kDisplayFace = Colour::Rgb(18, 20, 23);
inline constexpr Colour kDisplayEdge = Colour::Rgb(78, 84, 92);
inline constexpr Colour kDisplayText = Colour::Rgb(226, 232, 238);
inline constexpr Colour kShadow = Colour::Rgb(0, 0, 0, 0.45f);

// A knob family: body shading, pointer and the value arc.
struct KnobColours {
    Colour bodyLight;
    Colour bodyDark;
    Colour rim;
    Colour pointer;
    Colour arc;
};

inline constexpr KnobColours kKnobRed{Colour::Rgb(226, 82, 70), Colour::Rgb(140, 30, 26),
                                      Colour::Rgb(60, 14, 12), Colour::Rgb(255, 240, 236),
                                      Colour::Rgb(255, 96, 78)};
inline constexpr KnobColours kKnobBlue{Colour::Rgb(86, 146, 232), Colour::Rgb(28, 74, 150),
                                       Colour::Rgb(12, 30, 64), Colour::Rgb(236, 244, 255),
                                       Colour::Rgb(84, 170, 255)};
inline constexpr KnobColours kKnobBlack{Colour::Rgb(70, 72, 76), Colour::Rgb(20, 21, 23),
                                        Colour::Rgb(6, 6, 7), Colour::Rgb(240, 240, 240),
                                        Colour::Rgb(214, 218, 224)};
inline constexpr KnobColours kKnobGrey{Colour::Rgb(196, 200, 206), Colour::Rgb(110, 115, 122),
                                       Colour::Rgb(46, 48, 52), Colour::Rgb(24, 24, 26),
                                       Colour::Rgb(236, 240, 246)};
inline constexpr KnobColours kKnobWhite{Colour::Rgb(252, 252, 250), Colour::Rgb(196, 196, 190),
                                        Colour::Rgb(90, 90, 86), Colour::Rgb(20, 20, 22),
                                        Colour::Rgb(250, 250, 244)};
inline constexpr KnobColours kKnobStage{Colour::Rgb(70, 72, 76), Colour::Rgb(20, 21, 23),
                                        Colour::Rgb(6, 6, 7), Colour::Rgb(255, 200, 120),
                                        Colour::Rgb(255, 159, 46)};
inline constexpr Colour kKnobTrack = Colour::Rgb(86, 92, 100, 0.55f);

// A window theme: the backgrounds differ in these colours only.
struct Theme {
    const char* file;
    Colour base;    // the window behind everything
    Colour baseLow; // the bottom of its vertical shade
    Colour section; // the inside of a section outline
    Colour outline; // section outlines and separators
    Colour label;   // control labels
    Colour title;   // section titles and the product name
    Colour accent;  // thin accent lines, slot numbers
};

inline constexpr Theme kThemes[] = {
    {"BG_default.png", Colour::Rgb(44, 47, 53), Colour::Rgb(30, 32, 36), Colour::Rgb(36, 39, 44),
     Colour::Rgb(78, 85, 95), Colour::Rgb(190, 197, 206), Colour::Rgb(236, 240, 245),
     Colour::Rgb(255, 159, 46)},
    {"BG_amber.png", Colour::Rgb(52, 42, 28), Colour::Rgb(34, 27, 18), Colour::Rgb(42, 34, 23),
     Colour::Rgb(116, 90, 52), Colour::Rgb(236, 208, 158), Colour::Rgb(255, 214, 140),
     Colour::Rgb(255, 176, 64)},
    {"BG_black.png", Colour::Rgb(20, 20, 21), Colour::Rgb(8, 8, 9), Colour::Rgb(14, 14, 15),
     Colour::Rgb(62, 62, 66), Colour::Rgb(186, 186, 190), Colour::Rgb(232, 232, 236),
     Colour::Rgb(200, 200, 206)},
    {"BG_red.png", Colour::Rgb(54, 24, 27), Colour::Rgb(34, 14, 16), Colour::Rgb(44, 19, 22),
     Colour::Rgb(122, 56, 62), Colour::Rgb(240, 200, 200), Colour::Rgb(255, 226, 224),
     Colour::Rgb(255, 98, 86)},
};

// Module panels draw over every theme: translucent, with labels that read on all four.
inline constexpr Colour kPanelShade = Colour::Rgb(0, 0, 0, 0.22f);
inline constexpr Colour kPanelOutline = Colour::Rgb(255, 255, 255, 0.16f);
inline constexpr Colour kPanelLabel = Colour::Rgb(214, 220, 228);
inline constexpr Colour kPanelTitle = Colour::Rgb(244, 246, 250);

} // namespace Palette
