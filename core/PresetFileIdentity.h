// The identity texts and file names of this plug-in's preset documents and preset files.
#pragma once

constexpr const char kPresetVendor[] = "Velmorande";
constexpr const char kPresetProduct[] = "Ostrel";
// The product's version, the build's one number (OSTREL_VERSION, from CMake's project version).
constexpr const char kPresetVersion[] = OSTREL_VERSION;
// Preset files end in this extension; it includes the dot.
constexpr const char kPresetExtension[] = ".vlp";
// The default preset file in the host folder, loaded at start-up and written by "Save as Default".
constexpr const char kDefaultPresetFileName[] = "default";
