// The per-instance process object: owns the plug-in, publishes its host controls, carries control
// values both ways, answers the state chunk questions and is what the plug-in reaches as its process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/rtas/PluginRTAS.h"
#include "host/rtas/ProcessInterface.h"
#include "platform/rtas/CEffectProcess.h"

class HostPort;
class IGraphics;
class PluginDigiView;

// Made by the plug-in class: the new plug-in object (never null; failures are exceptions).
PluginRTAS* CreatePluginInstance();

class PluginProcess : public virtual CEffectProcess, public ProcessInterface {
public:
    using PluginFactory = PluginRTAS* (*)();

    // The master bypass control: its index, code and name (full name, then shorter forms).
    static constexpr int kMasterBypassIndex = 1;
    static constexpr FourCC kBypassCode = MakeFourCC("bypa");
    static constexpr const char* kBypassName = "Master Bypass\nMastrByp\nMByp\nByp";
    // Code of parameter i's control: this + i (the last byte counts up from a blank).
    static constexpr FourCC kFirstParamCode = 0x206C6420;

    ~PluginProcess() override;

    PluginRTAS* GetPlugIn() const { return mPlugIn.get(); }
    IGraphics* GetPlugInGraphics() const;
    FourCC PlugInId() const { return mPlugInId; }

    // --- The library's calls. ---
    void PublishHostControls() override;
    // Passes a host change of a parameter's control to the plug-in; the master bypass and indices
    // that are not valid controls stop here.
    void ApplyHostControlChange(int index) override;
    void SideChainConnected() override;
    void SideChainDisconnected() override;
    void IdleTick() override;
    int ReportAutomationClickControl(int x, int y, int* index) override;
    // State chunk, one chunk whose id is the plug-in id. Every call answers kStatusBadChunk (-7157),
    // changing nothing, for another id. Size and get answer it too when the state cannot be written;
    // get also when the state does not fit the host's buffer (the chunk is left untouched); set when
    // the total size is below the header or beyond the host's buffer, or when the document does not
    // read (the parameters keep their values and nothing is sent to the host).
    int StateChunkCount(int* count) override;
    int StateChunkId(int index, FourCC* id) override;
    int StateChunkSize(FourCC id, int* size) override;
    int WriteStateChunk(FourCC id, HostStateChunk* chunk) override;
    int ReadStateChunk(FourCC id, HostStateChunk* chunk) override;
    int CompareStateChunk(HostStateChunk* chunk, bool* equal) override;

    // The plug-in's presets as the host sees them (PluginRTAS's host presets). A successful select
    // or file load sends every parameter to its control and bumps the state-change counter, as a
    // chunk set does.
    int PresetCount(int* count) override;
    int PresetName(int index, std::string* name) override;
    int SelectPreset(int index) override;
    int LoadPresetFile(const char* path, std::string* name) override;

    // --- What the plug-in reaches of its process. ---
    int SendControlValueToHost(int controlIndex, int controlValue) override;
    int ReadControlValue(int controlIndex, int* value) override;
    int ReadControlDefault(int controlIndex, int* value) override;
    void AttachCustomUI(PluginCustomUI* customUI) override { mCustomUI = customUI; }
    int BeginControlGesture(int controlIndex) override;
    int EndControlGesture(int controlIndex) override;
    void RunIdlePass() override { IdleTick(); }
    void* GetSpareHandle() override { return nullptr; }
    int UseBundleResources() override { return CProcess::UseResourceFile(); }
    void RestoreBundleResources(int previous) override { CProcess::RestoreResourceFile(previous); }
    bool IsValidControl(int controlIndex) override { return IsValidControlIndex(controlIndex); }
    // Encodings of the control at the index; 0 (encode) or NaN (decode) for an index without one.
    int EncodeDiscreteValue(int controlIndex, int value) override;
    int EncodeContinuousValue(int controlIndex, double value) override;
    int DecodeDiscreteValue(int controlIndex, int encoded) override;
    double DecodeContinuousValue(int controlIndex, int encoded) override;
    // The host engine's 16-bit version word (high byte h, low byte l) as (h * 10) << 12 | l << 4.
    int HostVersion() override;
    // Rebuilds the editor in the mode and asks the host to resize its view (the message carries
    // no size: the host asks for the editor rectangle again).
    void ResizeEditor(int width, int height, int mode) override;

    // --- The editor's embedding. ---
    // The editor's rectangle: the glue is made when missing and its bounds are stored and answered.
    // Without a plug-in nothing happens.
    int QueryEditorRect(HostRect* rect) override;
    // A container of the stored rectangle's size holding one PluginDigiView with the glue; null,
    // with the glue forgotten, when anything fails.
    CView* CreateHostView() override;
    // A port opens the editor in the port's window, an empty port closes it.
    void AttachViewPort(void* port) override;
    int DumpEditor(const char* path, int folder, const char* name, std::string* leftBehind,
                   int* leftBehindError) override;
    // The plug-in's saved default in effect (PluginBase::SavedDefaultInEffect); "" without a plug-in.
    std::string SavedDefaultFile() override;
    PluginCustomUI* CustomUI() const { return mCustomUI; }
    PluginDigiView* EmbeddedView() const { return mEmbeddedView; }
    const HostRect& EditorRect() const { return mEditorRect; }
    // The embedded view tells its process when it goes.
    void ViewGone(PluginDigiView* view);
    void BumpControlChangeCounter() override { BumpStateChangeCounter(); }

    // The window-resize message's length in bytes.
    static constexpr int kResizeMessageLength = 38;

protected:
    // Makes the plug-in with the factory; the plug-in constructor runs here, before any process is
    // attached to it.
    PluginProcess(FourCC plugInId, PluginFactory factory);

private:
    // The controls take the parameters' values after the plug-in changed many of them at once.
    void SendAllParamsAfterRestore();

    std::unique_ptr<PluginRTAS> mPlugIn;
    PluginCustomUI* mCustomUI = nullptr; // the editor glue (owned), once the host asked for the editor
    PluginDigiView* mEmbeddedView = nullptr;
    HostRect mEditorRect;
    // Every port handed over stays until the process goes: a window part closing late still
    // reaches the loop of the port it was opened with.
    std::vector<std::unique_ptr<HostPort>> mPorts;
    FourCC mPlugInId;
};
