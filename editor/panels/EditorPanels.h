// The stretches of the editor build, in build order; each adds its controls through the builder.
#pragma once

class EditorBuilder;
struct IPresetSlot;

// Theme backgrounds, header strip, volume faders and their switches, routing column, the equaliser
// display switch. userFolder: where the preset browser opens and lists user presets.
void AddHeaderControls(EditorBuilder& b, const char* userFolder, IPresetSlot* defaultPreset);
// Both equalisers' panels, the analog-noise switch and the module display chooser.
void AddEqualiserPanel(EditorBuilder& b);
// The compressor and gate pairs.
void AddCompressorGatePanels(EditorBuilder& b);
// The de-esser and limiter pairs and the saturation.
void AddDeesserLimiterSatPanels(EditorBuilder& b);
// Meter display buttons, calibration knobs, both VU meters, monitor, clip.
void AddMeterControls(EditorBuilder& b);
