// The host library's effect process: host environment, control values, bypass, side-chain and the
// operations the library calls on the plug-in's process (each with a neutral base body).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtas/CProcess.h"
#include "platform/rtas/CView.h"
#include "platform/rtas/HostStateChunk.h"
#include "platform/rtas/LibraryError.h"

class CEffectProcess : public virtual CProcess {
public:
    // What the host tells the library about a new instance before the instance is made.
    struct Environment {
        int sampleRate = 44100;
        int maxBlock = 0; // 0: the host reports none
        int mainInputs = 2;
        int outputs = 2;
        std::uint16_t engineVersion = 0x0A00;
        OstrelHostCallbacks callbacks{};
    };
    // The largest block when the host reports none.
    static constexpr int kDefaultMaxBlock = 32;

    // The environment the next process constructed on this thread takes (then the defaults again).
    static void SetNextEnvironment(const Environment& environment);

    CEffectProcess();
    ~CEffectProcess() override;

    int MainInputCount() const { return mEnvironment.mainInputs; }
    int OutputCount() const { return mEnvironment.outputs; }
    int HostSampleRate() const { return mEnvironment.sampleRate; }
    // The largest block the host renders (kDefaultMaxBlock when the host reports none).
    int MaxBlockSize() const;
    std::uint16_t EngineVersion() const { return mEnvironment.engineVersion; }

    // Control values in the controls' encodings. Each answers kStatusBadArgument, changing nothing,
    // for an index that is not a valid control.
    // Stores the value without telling anyone.
    int StoreControlValue(int index, std::int32_t value);
    // The plug-in sets a control: the host is told and, as no message link defers the host's
    // answer, the value comes straight back through ApplyHostControlChange on this thread.
    int SetControlValue(int index, std::int32_t value);
    // The host (automation, the user at the host) sets a control: stored, then ApplyHostControlChange.
    int HostSetControlValue(int index, std::int32_t value);
    // Reads answer 0 for an index that is not valid.
    int ReadControlValue(int index, std::int32_t* value) const;
    int ReadControlDefault(int index, std::int32_t* value) const;
    int TouchControl(int index);
    int ReleaseControl(int index);
    bool IsControlTouched(int index) const;

    // True while the master-bypass control's value is above 0.
    bool IsBypassed() const;

    bool IsSideChainConnected() const { return mSideChain.load(std::memory_order_acquire); }
    void SetSideChainFlag(bool connected) { mSideChain.store(connected, std::memory_order_release); }
    // The host connects or disconnects the side-chain: the matching notice runs.
    void HostChangesSideChain(bool connected);

    // --- Operations the library calls; the plug-in's process overrides them. ---
    virtual void PublishHostControls() {}
    virtual void ApplyHostControlChange(int /*index*/) {}
    virtual void SideChainConnected() { SetSideChainFlag(true); }
    virtual void SideChainDisconnected() { SetSideChainFlag(false); }
    virtual int StateChunkCount(int* count);
    virtual int StateChunkId(int index, FourCC* id);
    virtual int StateChunkSize(FourCC id, int* size);
    virtual int WriteStateChunk(FourCC id, HostStateChunk* chunk);
    virtual int ReadStateChunk(FourCC id, HostStateChunk* chunk);
    virtual int CompareStateChunk(HostStateChunk* chunk, bool* equal);
    // The plug-in's own presets, numbered from 0; the base has none. Name and select answer
    // kStatusBadArgument for an index outside 0 .. count - 1. Loading a file answers
    // kStatusBadArgument unless the path names a regular file and kStatusFailed when the plug-in
    // refuses its content; either way nothing changes.
    virtual int PresetCount(int* count);
    virtual int PresetName(int index, std::string* name);
    virtual int SelectPreset(int index);
    virtual int LoadPresetFile(const char* path, std::string* name);
    virtual int QueryEditorRect(HostRect* rect);
    // The process's host view, which the library then owns; null for none.
    virtual CView* CreateHostView() { return nullptr; }
    // The library's port handling: the port is kept and the host view's children are marked shown
    // (a port) or hidden (null). Overrides run it first.
    virtual void AttachViewPort(void* port);
    // The editor's controls as JSON into the file: at path, or where the host resolved it, name in the
    // open folder (folder -1 or no name: path alone). kStatusFailed without an editor or a writable
    // file; a temporary file the failed write could not remove is then named in *leftBehind, with
    // the errno value of the failure in *leftBehindError (both unchanged when none was left).
    virtual int DumpEditor(const char* /*path*/, int /*folder*/, const char* /*name*/,
                           std::string* /*leftBehind*/, int* /*leftBehindError*/)
    {
        return kStatusFailed;
    }
    // The file of the user's saved default that the plug-in's parameters started from, while it is
    // still in effect; "" for none (the base has none).
    virtual std::string SavedDefaultFile() { return {}; }

    // --- The library's side of the editor calls. ---
    // Makes the host view (replacing an older one): kStatusOK, or kStatusFailed when none is made.
    int LibraryCreateView();
    // The host asks its view to draw; nothing without a view.
    void LibraryDrawView(const HostRect& area);
    CView* HostView() const { return mHostView.get(); }
    void* Port() const { return mPort; }
    virtual int IgnoreControlHighlight(int /*index*/, int /*isHighlighted*/, int /*color*/)
    {
        return kStatusOK;
    }
    virtual int ReportAutomationClickControl(int x, int y, int* index);

private:
    void NotifyTouched(int index, bool touched);

    Environment mEnvironment;
    std::unique_ptr<CView> mHostView;
    void* mPort = nullptr;
    std::atomic<bool> mSideChain{false};
};
