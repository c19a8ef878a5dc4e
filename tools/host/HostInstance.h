// One plug-in instance in a loaded bundle, driven only through the bundle's dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtas/FourCharCode.h"
#include "tools/host/HostBundle.h"

struct HostControl {
    int index = 0;
    std::uint32_t code = 0;
    std::string name;    // the full name
    std::string display; // the name's first line (the longest form)
    int kind = 0;
    double min = 0, max = 0, step = 0, defaultValue = 0;
    // A switch's or list's entries, or the texts of a discrete control's values from min on; empty
    // for none.
    std::vector<std::string> entries;
    bool automatable = false;
    std::string unit; // of a number's plain value ("dB"); "" for none
    // The plug-in's own default of the parameter, whatever default the user saved (defaultValue
    // is the control's, which may be the user's).
    double parameterDefault = 0;
};

class HostInstance {
public:
    // The state chunk id of the bundle's plug-in.
    static constexpr FourCC kStateChunkId = MakeFourCC("VMQ7");

    explicit HostInstance(const HostBundle& bundle) : mBundle(bundle) {}
    ~HostInstance();
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;

    // Makes the instance of the effect type and reads its controls; false with a message otherwise.
    bool Create(int typeIndex, int sampleRate, int maxBlock, std::string* error);

    const std::vector<HostControl>& Controls() const { return mControls; }
    // The control whose display name is the name, null when none.
    const HostControl* FindControl(const std::string& name) const;
    // Sets a control from a plain number (the control limits it); false on a refused call.
    bool SetPlain(int index, double plain);
    // The control's current encoded value, plain number and text.
    bool Get(int index, std::int32_t* value, double* plain, std::string* text) const;
    // The plug-in's own plain value of the parameter of that name, read from the state it hands
    // the host, so that a change that never reached the host control (one from the editor's Info
    // menu) shows as well. False when the state cannot be read or holds no parameter of the name.
    bool ParamValue(const std::string& name, double* plain);
    int Latency() const;
    // The file of the user's saved default that the instance started from, while it is still in
    // effect (no state or preset has set every parameter since); "" for none.
    std::string SavedDefault() const;
    // The rate the instance was made at.
    int SampleRate() const { return mSampleRate; }
    int MaxBlock() const;
    bool SetSideChain(bool connected);
    // inputs: main inputs then the side-chain when connected.
    bool Render(float** inputs, float** outputs, int frames);
    // The whole host chunk (header and data); false with a message on a refused call.
    bool SaveState(std::vector<unsigned char>* chunk, std::string* error);
    // The id in a whole host chunk's header (0 when it has no header).
    static FourCC ChunkIdOf(const std::vector<unsigned char>& chunk);
    // Restores a whole host chunk under its own id; answers the bundle's status (0 success).
    int LoadState(std::vector<unsigned char>& chunk);

    // The plug-in's presets by name, in its order; empty when it has none.
    std::vector<std::string> PresetNames() const;
    // Selects the preset at the index; answers the bundle's status (0 success).
    int SelectPreset(int index);
    // Loads a preset file of the plug-in's own format; answers the bundle's status (0 success,
    // nothing changed otherwise) and the preset's name.
    int LoadPresetFile(const std::string& path, std::string* name);

    // The plug-in's messages to the host (its resize message among them); set before Create.
    std::function<void(const void* bytes, int length)> onMessage;
    void* Process() const { return mProcess; }
    const HostBundle& Bundle() const { return mBundle; }

private:
    const HostBundle& mBundle;
    void* mProcess = nullptr;
    int mSampleRate = 0;
    std::vector<HostControl> mControls;
};
