// Plug-in base for the RTAS host: links the plug-in to its host process and implements the base's
// host operations (gestures, values, host identity, editor resize).
#pragma once

#include <atomic>

#include "core/PluginBase.h"

class ProcessInterface;

class PluginRTAS : public PluginBase {
public:
    // The host identity before a process is attached.
    static constexpr const char* kHostName = "ProTools";
    static constexpr int kDetachedHostVersion = 10;
    // Block size from construction until the host tells its own; the size used when it gives none.
    static constexpr int kInitialBlockSize = 1024;
    static constexpr int kFallbackBlockSize = 32;
    // Host control index of parameter 0; control 1 is the master bypass.
    static constexpr int kFirstParamControl = 2;

    // paramCountKept is the number of parameters SendAllParamGestures walks; the next arguments go
    // to the plug-in base (API id RTAS). Creates the latency delay line when there are inputs,
    // marks every channel connected and sizes the block buffers to kInitialBlockSize.
    PluginRTAS(int paramCountKept, int nParams, const char* channelIOStr, int nPresets,
               const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
               int uniqueId, int mfrId, int latency, bool flag1, bool flag2, bool flag3, int sideChain);
    ~PluginRTAS() override;

    // Links the plug-in to its process: drops preset slots that were never filled, sizes the block
    // buffers to the host's block (kFallbackBlockSize when it gives none) and runs HostConnected.
    void AttachHostProcess(ProcessInterface* process);
    ProcessInterface* HostProcess() const { return mProcess; }

    // The host set control controlIndex: under the plug-in lock the bound controls see the host's
    // value, the parameter stores it clamped and the change handler runs. Nothing is sent back.
    // A host value that encodes the parameter's current value (the echo of what the plug-in sent)
    // leaves the parameter's exact value in place. Indices without a parameter, a missing process
    // and NaN values change nothing.
    void ApplyHostControlValue(int controlIndex);

    void BeginParamGesture(int index) override;
    void SendParamToHost(int index, double normalized) override;
    void EndParamGesture(int index) override;
    void SendAllParamGestures() override;
    int TransportSamplePosition() override;
    double TransportTempo() override;
    void TransportTimeSignature(int* numerator, int* denominator) override;
    void TransportInfo(ITimeInfo* info) override;
    // Identifies the host as kHostName on first use (version from the process, or
    // kDetachedHostVersion without one).
    int HostId() override;
    // Asks the process to resize the editor; false without a process.
    bool RequestEditorResize(int width, int height, int mode) override;
    void NotifyHostStateChanged() override;

    // Render entry: marks the host's connected channels (main inputs, plus the side-chain while it is
    // connected; outputs), then renders one block of at most the block size under the plug-in lock,
    // processed or bypassed through the latency delay.
    void ConnectHostChannels(int mainInputs, int outputs);
    void ProcessHostBlock(float** inputs, float** outputs, int frames);
    void ProcessHostBlockBypassed(float** inputs, float** outputs, int frames);
    // The host's presets: the preset slots after the working slot (slot 0), in slot order.
    int HostPresetCount() const;
    // The preset's name, "" outside 0 .. HostPresetCount() - 1.
    StrBuf HostPresetName(int index);
    // As the preset browser recalls a factory preset: its document and name go into the working
    // slot, which is recalled with the preset parameters only and becomes the current preset. False,
    // nothing changed, outside 0 .. HostPresetCount() - 1 or when the document does not read.
    bool SelectHostPreset(int index);
    // Loads the preset parameters from a regular file in this plug-in's preset file format, stores
    // the result in the working slot under the file's preset name and recalls it; presetName gets
    // that name. False, nothing changed, for another kind of file, an unreadable file or a document
    // of another plug-in or in another form.
    bool LoadHostPresetFile(const char* path, StrBuf* presetName);

    // A change of the side-chain connection zeroes the channel buffers under the plug-in lock.
    void MarkSideChainConnection(bool connected);

    bool SideChainPresent() const { return mSideChainPresent; }
    bool SideChainConnected() const { return mSideChainConnected; }

protected:
    // The process's control for a parameter when there is one; -1 otherwise.
    int ParamControl(int index) const;
    // The control value that stands for the parameter's current value; false for a parameter type
    // that has no control value (nothing is written then).
    bool EncodeParamValue(int control, const IParam& param, int* encoded) const;

    ProcessInterface* mProcess = nullptr;
    int mParamCountKept;
    bool mSideChainPresent;
    std::atomic<bool> mSideChainConnected{false};
};
