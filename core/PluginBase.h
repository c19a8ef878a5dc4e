// Base of the plug-in object: parameters, preset slots, channel records and block buffers, latency
// delay line, host and API identity, the GUI object and the plug-in lock. Its virtual operations are
// the contract between the host binding, the GUI and the plug-in class.
#pragma once

#include <cstddef>

#include "core/HostInputChannel.h"
#include "core/HostOutputChannel.h"
#include "core/IParam.h"
#include "core/IPresetSlot.h"
#include "core/ITimeInfo.h"
#include "core/LatencyDelayLine.h"
#include "core/PtrList.h"
#include "core/RecMutex.h"
#include "core/StrBuf.h"
#include "core/TypedBuf.h"

class IGraphics;

class PluginBase {
public:
    // Plug-in interfaces an instance can run under.
    enum ApiId { kApiVST2 = 0, kApiVST3 = 1, kApiAU = 2, kApiRTAS = 3, kApiAAX = 4, kApiApp = 5 };
    static constexpr double kDefaultSampleRate = 44100.0;

    // channelIOStr: blank-separated "inputs-outputs" entries; the largest counts give the channel
    // records ("2-1 3-2": three inputs, the side-chain last, and two outputs). The names, version,
    // codes and the three flags are accepted for the host binding and not used here.
    PluginBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
               const char* productName, const char* mfrName, int vendorVersion, int uniqueId, int mfrId,
               int latency, bool flag1, bool flag2, bool flag3, int apiId);
    virtual ~PluginBase();
    PluginBase(const PluginBase&) = delete;
    PluginBase& operator=(const PluginBase&) = delete;

    // ---- Hooks. Base bodies do nothing, answer a neutral value or only take the plug-in lock.
    virtual void ResetProcessing();
    // index 0 … NParams() - 1 is a parameter; larger values are GUI commands.
    virtual void ParamChanged(int index);
    // The plug-in's processing; the base copies input k to output k and silences the other outputs.
    virtual void ProcessBlock(double** inputs, double** outputs, int frames);
    virtual void EditorOpened() {}
    virtual void EditorClosed() {}
    virtual void HostIdle() {}
    // Every GUI timer tick, on the main thread.
    virtual void EditorIdle() {}
    // Every 10 ms from the GUI's background thread, without any lock.
    virtual void BackgroundTick() {}
    virtual void RebuildEditor(int /*mode*/) {}
    virtual void EditorControlsCleared() {}
    virtual void HostConnected() {}
    virtual double GainReductionDb() { return 0.0; }

    // ---- Value paths.
    // A bound control changed by the user: under the plug-in lock the parameter takes the position,
    // the host hears the position as received and the change handler runs. Nothing is echoed back to
    // the controls. An index outside the list or a NaN position is ignored.
    virtual void SetParameterFromGUI(int index, double normalized);
    // Every current value to the host, in index order, under the plug-in lock; no handler runs.
    void SendAllParamsToHost();
    // Every current value to the controls (no lock, no host, no handler); nothing without a GUI.
    virtual void PushParamsToEditor();
    // Takes ownership of the GUI object and hands it the current values; null does nothing.
    virtual void ConnectGraphics(IGraphics* graphics);

    // ---- What the host binding provides.
    virtual void BeginParamGesture(int index) = 0;
    // The binding sends the parameter's current value; normalized is informational.
    virtual void SendParamToHost(int index, double normalized) = 0;
    virtual void EndParamGesture(int index) = 0;
    virtual void SendAllParamGestures() = 0;
    virtual int TransportSamplePosition() = 0;
    virtual double TransportTempo() = 0;
    virtual void TransportTimeSignature(int* numerator, int* denominator) = 0;
    virtual void TransportInfo(ITimeInfo* info) = 0;
    // -1 until SetHost has run.
    virtual int HostId() { return mHostId; }
    virtual int ApiId() const { return mApiId; }
    // Answers whether the host took the request.
    virtual bool RequestEditorResize(int width, int height, int mode) = 0;
    virtual void NotifyHostStateChanged() {}

    // ---- Audio I/O. Render calls run on the render thread with the plug-in lock held.
    // Latency in samples; resizes, zeroes and restarts the delay line (allocates when it grows).
    virtual void UpdateLatency(int samples);
    // Sizes every channel buffer to frames zeroed doubles; the same size changes nothing. Not for
    // the render thread. Answers the block size.
    virtual int ResizeBlockBuffers(int frames);
    void MarkInputsConnected(int first, int count, bool connected);
    void MarkOutputsConnected(int first, int count, bool connected);
    bool InputIsConnected(int channel) const;
    bool OutputIsConnected(int channel) const;
    // Connected channels take the host's buffers in order. At most BlockSize() frames are used.
    void ImportHostInputs(int first, int count, float** hostInputs, int frames);
    void BindHostOutputs(int first, int count, float** hostOutputs);
    // Feeds the delay line, processes and converts the connected outputs to float. Frames beyond
    // the block size are not processed: those host output samples are set to 0.
    void RenderProcessed(int frames);
    // Outputs are the inputs delayed by the latency; the processing is not called.
    void RenderBypassed(int frames);
    void RunProcessBlock(int frames);
    void RunBypassBlock(int frames);
    void RunLatencyDelay(LatencyDelayLine& line, double** inputs, double** outputs, int frames);
    void ClearChannelBuffers();

    // ---- Identity.
    void StoreSampleRate(double rate) { mSampleRate = rate; }
    void SetHost(const char* hostName, int hostVersion);
    // Host id by the ordered substring table (case-insensitive); 0 when nothing matches.
    static int HostIdFromName(const char* hostName);
    // Display name of a host id into out (cut to size - 1); "Unknown" for ids without one.
    static void HostDisplayName(int hostId, char* out, size_t outSize);
    StrBuf HostNameText();
    const char* ApiNameText() const;
    const char* ArchNameText() const { return "x32"; }

    // ---- Access.
    IParam* GetParam(int index) const { return mParams.Get(index); }
    int NParams() const { return mParams.GetSize(); }
    IGraphics* GetGUI() const { return mGraphics; }
    RecMutex& PluginLock() { return mMutex; }
    double SampleRate() const { return mSampleRate; }
    int BlockSize() const { return mBlockSize; }
    int Latency() const { return mLatency; }
    int HostVersion() const { return mHostVersion; }
    bool IsHostBypassed() const { return mHostBypassed; }
    void SetHostBypassed(bool bypassed) { mHostBypassed = bypassed; }
    int NInChannels() const { return mInChannels.GetSize(); }
    int NOutChannels() const { return mOutChannels.GetSize(); }
    LatencyDelayLine* GetLatencyDelayLine() const { return mDelayLine; }
    int NPresets() const { return mPresets.GetSize(); }
    IPresetSlot* GetPresetSlot(int index) const { return mPresets.Get(index); }
    int CurrentPresetIndex() const { return mCurrentPresetIdx; }
    // Removes and deletes every preset slot that was never filled; the others keep their order.
    void DropUnusedPresets();

    // Stops the GUI's background thread. The most derived destructor calls it first, so the thread
    // never calls into an object whose derived parts are already gone.
    void StopGraphicsThread();

protected:
    // Takes ownership of the host binding's delay line (replacing any earlier one).
    void AdoptLatencyDelayLine(LatencyDelayLine* line);

    RecMutex mMutex;
    int mApiId;
    int mHostId = -1;
    int mHostVersion = 0;
    StrBuf mPresetVendor;
    StrBuf mPresetProduct;
    StrBuf mPresetVersion;
    bool mHostBypassed = false;
    int mCurrentPresetIdx = 0;
    double mSampleRate = kDefaultSampleRate;
    int mBlockSize = 0;
    int mLatency;
    LatencyDelayLine* mDelayLine = nullptr;
    IGraphics* mGraphics = nullptr;
    PtrList<IParam> mParams;
    PtrList<IPresetSlot> mPresets;
    TypedBuf<double*> mInputPtrs;
    TypedBuf<double*> mOutputPtrs;
    PtrList<HostInputChannel> mInChannels;
    PtrList<HostOutputChannel> mOutChannels;

private:
    int ClampFrames(int frames) const;
    void ConvertOutputs(int frames, int hostFrames);
};
