// The editor's images: resource id, file, frame count and frame size, shared by the editor and the image
// generator.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "editor/EditorImageId.h"

namespace EditorImageTable {

// Every image holds this many pixels per design unit in each direction.
inline constexpr int kPixelsPerUnit = 2;
// Frames are stacked top to bottom in every image; none lies side by side.
inline constexpr bool kFramesHorizontal = false;
// Where the bundle keeps the images, below Contents/Resources/, and the prefix the editor loads them with.
inline constexpr std::string_view kFolder = "img";
inline constexpr std::string_view kLoadPrefix = "resources/img/";

struct Entry {
    int id;
    const char* file;
    int frames;
    // One frame in design units; the file is kPixelsPerUnit times this, times frames in height.
    int frameWidth;
    int frameHeight;

    constexpr int PixelWidth() const { return frameWidth * kPixelsPerUnit; }
    constexpr int PixelHeight() const { return frameHeight * kPixelsPerUnit * frames; }
};

// In id order. "drop_slopes.png" is loaded under two ids (kImgSideChainSlopes, kImgEqSlopes); ids 115, 124,
// 154, 171 and 172 are unused.
inline constexpr Entry kEntries[] = {
    {kImgParloud, "drop_parloud.png", 3, 86, 20},
    {kImgAutoRelease, "button_autorelease.png", 2, 40, 16},
    {kImgDefaultBg, "BG_default.png", 1, 836, 740},
    {kImgHfType, "button_HF.png", 2, 26, 16},
    {kImgLfType, "button_LF.png", 2, 26, 16},
    {kImgOnOff, "button_onoff.png", 2, 24, 16},
    {kImgMeterButton, "button_meter.png", 2, 36, 20},
    {kImgBypass, "button_bypass.png", 2, 50, 24},
    {kImgChannelMode, "drop_chmode.png", 5, 60, 20},
    {kImgClipLamp, "lamp_clip.png", 2, 16, 16},
    {kImgCompType, "drop_comp_type.png", 3, 60, 20},
    {kImgDeesserEqType, "drop_deesser_eq_type.png", 3, 60, 20},
    {kImgEqDisplay, "drop_EQ_12.png", 2, 50, 20},
    {kImgFader, "fader.png", 1, 40, 60},
    {kImgGrMeter, "gr_meter.png", 31, 40, 128},
    {kImgGateBar, "gr_meter1.png", 31, 40, 128},
    {kImgLargeGreyKnob, "knob_large_grey.png", 101, 70, 84},
    {kImgMedBlackKnob, "knob_med_black.png", 101, 46, 64},
    {kImgMedBlueKnob, "knob_med_blue.png", 101, 46, 64},
    {kImgMedRedKnob, "knob_med_red.png", 101, 46, 64},
    {kImgMiniKnob, "knob_mini_black.png", 101, 30, 40},
    {kImgSmallBlackKnob, "knob_small_black.png", 101, 40, 52},
    {kImgSmallRedKnob, "knob_small_red.png", 101, 40, 52},
    {kImgSmallWhiteKnob, "knob_small_white.png", 101, 40, 52},
    {kImgLink, "button_link.png", 2, 24, 12},
    {kImgModuleDisplay, "drop_multi.png", 9, 68, 20},
    {kImgMonitorMode, "button_mon_mode.png", 2, 20, 20},
    {kImgMonitorInPlace, "button_mon_stereomono.png", 2, 36, 20},
    {kImgOversampling2x, "button_2xOS.png", 2, 52, 32},
    {kImgCompOverlay, "overlay_compressor.png", 1, 232, 371},
    {kImgDeesserOverlay, "overlay_deesser.png", 1, 232, 371},
    {kImgGateOverlay, "overlay_gate_exp.png", 1, 232, 371},
    {kImgLimiterOverlay, "overlay_limiter.png", 1, 232, 371},
    {kImgSideChainOverlay, "overlay_SC.png", 1, 232, 64},
    {kImgPlainOverlay, "overlay_SC1.png", 1, 232, 64},
    {kImgSaturationOverlay, "overlay_saturation.png", 1, 232, 371},
    {kImgPolarity, "button_pol.png", 2, 30, 16},
    {kImgPresets, "button_presets.png", 2, 27, 20},
    {kImgNext, "button_next.png", 2, 25, 20},
    {kImgPrevious, "button_previous.png", 2, 26, 20},
    {kImgRoute, "drop_route.png", 13, 50, 32},
    {kImgRouteOnOff, "button_routeoffon.png", 2, 14, 28},
    {kImgSatMode, "drop_sat_tube.png", 4, 60, 20},
    {kImgSideChainHc, "button_SC_HC.png", 2, 26, 12},
    {kImgSideChainSlopes, "drop_slopes.png", 6, 28, 16},
    {kImgSideChainLc, "button_SC_LC.png", 2, 26, 12},
    {kImgSideChainMode, "button_SC_INT_EXT.png", 2, 40, 16},
    {kImgSideChainMonitor, "button_SC_mon.png", 2, 40, 16},
    {kImgEqSlopes, "drop_slopes.png", 6, 28, 16},
    {kImgSolo, "button_solo.png", 2, 32, 16},
    {kImgSwitch, "button_switch.png", 2, 40, 16},
    {kImgVuBase, "VUbase.png", 1, 210, 124},
    {kImgVuGlass, "VUglass.png", 1, 210, 124},
    {kImgVuLamp, "lamp_vu.png", 2, 16, 16},
    {kImgVuNeedle, "VUneedle.png", 101, 210, 124},
    {kImgVuHeldNeedle, "VUneedle1.png", 101, 210, 124},
    {kImgVuOff, "VU_off.png", 1, 210, 124},
    {kImgAmberBg, "BG_amber.png", 1, 836, 740},
    {kImgBlackBg, "BG_black.png", 1, 836, 740},
    {kImgRedBg, "BG_red.png", 1, 836, 740},
    {kImgThemes, "button_themes.png", 2, 60, 20},
    {kImgRouteSolo, "button_routesolo.png", 2, 24, 28},
    {kImgBandSolo, "button_solo_EQ.png", 2, 12, 12},
    {kImgDeesserExpOverlay, "overlay_deesser1.png", 1, 232, 371},
    {kImgGrMeterExp, "gr_meter2.png", 31, 40, 128},
    {kImgSatStagesKnob, "knob_sat_stage.png", 5, 46, 64},
    {kImgListenMode, "drop_deesser_listenmode.png", 3, 60, 20},
    {kImgGrMeterBase, "gr_meter_base.png", 1, 40, 128},
    {kImgOversampling4x, "button_2xOS1.png", 2, 52, 32},
};

inline constexpr std::size_t kIdCount = std::size(kEntries);
// One file serves two ids.
inline constexpr std::size_t kFileCount = kIdCount - 1;

// The entry of a resource id, or nullptr for an id the editor does not use.
constexpr const Entry* Find(int id)
{
    for (const Entry& entry : kEntries) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// The entry of a file name (the first id that names it), or nullptr for a file the editor does not use.
constexpr const Entry* FindFile(std::string_view file)
{
    for (const Entry& entry : kEntries) {
        if (file == entry.file) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace EditorImageTable
