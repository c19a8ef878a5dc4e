// The editor's images: resource id, file, frame count and frame size, shared by the editor and the image
// generator.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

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

// In id order. "drop_slopes.png" is loaded under two ids (147 side chain, 151 equaliser); ids 115, 124, 154,
// 171 and 172 are unused.
inline constexpr Entry kEntries[] = {
    {101, "drop_parloud.png", 3, 86, 20},
    {102, "button_autorelease.png", 2, 40, 16},
    {103, "BG_default.png", 1, 836, 740},
    {104, "button_HF.png", 2, 26, 16},
    {105, "button_LF.png", 2, 26, 16},
    {106, "button_onoff.png", 2, 24, 16},
    {107, "button_meter.png", 2, 36, 20},
    {108, "button_bypass.png", 2, 50, 24},
    {109, "drop_chmode.png", 5, 60, 20},
    {110, "lamp_clip.png", 2, 16, 16},
    {111, "drop_comp_type.png", 3, 60, 20},
    {112, "drop_deesser_eq_type.png", 3, 60, 20},
    {113, "drop_EQ_12.png", 2, 50, 20},
    {114, "fader.png", 1, 40, 60},
    {116, "gr_meter.png", 31, 40, 128},
    {117, "gr_meter1.png", 31, 40, 128},
    {118, "knob_large_grey.png", 101, 70, 84},
    {119, "knob_med_black.png", 101, 46, 64},
    {120, "knob_med_blue.png", 101, 46, 64},
    {121, "knob_med_red.png", 101, 46, 64},
    {122, "knob_mini_black.png", 101, 30, 40},
    {123, "knob_small_black.png", 101, 40, 52},
    {125, "knob_small_red.png", 101, 40, 52},
    {126, "knob_small_white.png", 101, 40, 52},
    {127, "button_link.png", 2, 24, 12},
    {128, "drop_multi.png", 9, 68, 20},
    {129, "button_mon_mode.png", 2, 20, 20},
    {130, "button_mon_stereomono.png", 2, 36, 20},
    {131, "button_2xOS.png", 2, 52, 32},
    {132, "overlay_compressor.png", 1, 232, 371},
    {133, "overlay_deesser.png", 1, 232, 371},
    {134, "overlay_gate_exp.png", 1, 232, 371},
    {135, "overlay_limiter.png", 1, 232, 371},
    {136, "overlay_SC.png", 1, 232, 64},
    {137, "overlay_SC1.png", 1, 232, 64},
    {138, "overlay_saturation.png", 1, 232, 371},
    {139, "button_pol.png", 2, 30, 16},
    {140, "button_presets.png", 2, 27, 20},
    {141, "button_next.png", 2, 25, 20},
    {142, "button_previous.png", 2, 26, 20},
    {143, "drop_route.png", 13, 50, 32},
    {144, "button_routeoffon.png", 2, 14, 28},
    {145, "drop_sat_tube.png", 4, 60, 20},
    {146, "button_SC_HC.png", 2, 26, 12},
    {147, "drop_slopes.png", 6, 28, 16},
    {148, "button_SC_LC.png", 2, 26, 12},
    {149, "button_SC_INT_EXT.png", 2, 40, 16},
    {150, "button_SC_mon.png", 2, 40, 16},
    {151, "drop_slopes.png", 6, 28, 16},
    {152, "button_solo.png", 2, 32, 16},
    {153, "button_switch.png", 2, 40, 16},
    {155, "VUbase.png", 1, 210, 124},
    {156, "VUglass.png", 1, 210, 124},
    {157, "lamp_vu.png", 2, 16, 16},
    {158, "VUneedle.png", 101, 210, 124},
    {159, "VUneedle1.png", 101, 210, 124},
    {160, "VU_off.png", 1, 210, 124},
    {161, "BG_amber.png", 1, 836, 740},
    {162, "BG_black.png", 1, 836, 740},
    {163, "BG_red.png", 1, 836, 740},
    {164, "button_themes.png", 2, 60, 20},
    {165, "button_routesolo.png", 2, 24, 28},
    {166, "button_solo_EQ.png", 2, 12, 12},
    {167, "overlay_deesser1.png", 1, 232, 371},
    {168, "gr_meter2.png", 31, 40, 128},
    {169, "knob_sat_stage.png", 5, 46, 64},
    {170, "drop_deesser_listenmode.png", 3, 60, 20},
    {173, "gr_meter_base.png", 1, 40, 128},
    {174, "button_2xOS1.png", 2, 52, 32},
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
