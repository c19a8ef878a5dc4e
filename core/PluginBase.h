// Base of the plug-in object: parameters, preset slots, channel records and block buffers, latency
// delay line, host and API identity, the GUI object and the plug-in lock. Its virtual operations are
// the contract between the host binding, the GUI and the plug-in class.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

#include "core/HostInputChannel.h"
#include "core/HostOutputChannel.h"
#include "core/IParam.h"
#include "core/IPresetSlot.h"
#include "core/ITimeInfo.h"
#include "core/LatencyDelayLine.h"
#include "core/PresetParamValue.h"
#include "core/PtrList.h"
#include "core/RecMutex.h"
#include "core/StrBuf.h"
#include "core/TypedBuf.h"

class IEditorLink;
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
    virtual void ConnectGraphics(IEditorLink* graphics);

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
    // Called on the render thread after a block whose output was not finite (and went to the host
    // as silence): the processing forgets its history so that the next block starts clean. Must
    // allocate nothing.
    virtual void ClearProcessingHistory() {}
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
    // The host's rate, limited to the 8 kHz-768 kHz the processing is built for (a host that
    // hands 2 Hz would otherwise get NaN back); a rate that is not a number keeps the previous one.
    void StoreSampleRate(double rate);
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;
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
    // Any thread may ask: the host asks on its own threads while the render thread updates it.
    int Latency() const { return mLatency.load(std::memory_order_relaxed); }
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

    // ---- State document ("PresetXMLTree"). A record is a 32-bit length in host byte order and the
    // printed document. Writers append one record; on failure (null chunk, chunk cannot grow) they
    // answer false and the chunk keeps exactly its earlier bytes. Readers answer the position after
    // the record, or 0 on failure; a failed read changes no parameter, runs no handler and renames
    // no slot.
    void SetPresetFileIdentity(const StrBuf& vendor, const StrBuf& product, const StrBuf& version);
    // The whole current state under the plug-in lock.
    virtual bool WriteState(IStateChunk* chunk);
    bool SerializeParams(IStateChunk* chunk);
    // All parameters with their current values, named by preset slot 0 (caller holds the lock).
    virtual bool SerializeParams2XMLString(IStateChunk* chunk);
    // One record from one value per parameter (also false when values has another length); reads
    // no parameter value. A null name writes an empty one.
    virtual bool SerializePresetParam2XMLString(std::span<const double> values, IStateChunk* chunk,
                                                const char* presetName);
    // Applies the record at start under the plug-in lock: named parameters take their values
    // clamped to their range (only preset parameters when asked), slot 0 takes the preset name,
    // then the change handler runs for every parameter index.
    virtual int ReadState(const IStateChunk* chunk, int start);
    virtual int ReadStateFiltered(const IStateChunk* chunk, int start, bool presetParamsOnly);
    int UnserializeParams(const IStateChunk* chunk, int start, bool presetParamsOnly);
    virtual int UnSerializeXMLString2Params(const IStateChunk* chunk, int start, bool presetParamsOnly);
    // Always false: the state is stored as a document and is never reported equal.
    virtual bool StateEquals(const unsigned char* data, int start);

    // ---- Preset slots. Builders fill a slot (mark it initialized, name it, store one record) and
    // store values unchanged; recall clamps them. Pairs with an index outside the parameter list are
    // ignored. A pair whose value is exactly 9.999e-8 stands for the parameter's current value.
    // values: one per parameter, in index order (another length fills nothing).
    virtual void MakePresetFromValues(const char* name, std::span<const double> values);
    // Fills the first slot that is not initialized; nothing when there is none.
    virtual void MakePresetFromNamedParams(const char* name, std::span<const PresetParamValue> pairs);
    void MakePresetFromNamedParams(const char* name, std::initializer_list<PresetParamValue> pairs)
    {
        MakePresetFromNamedParams(name, std::span<const PresetParamValue>(pairs.begin(), pairs.size()));
    }
    // Appends a new slot, marked appended at run time.
    virtual void AppendPresetFromNamedParams(const char* name, std::span<const PresetParamValue> pairs);
    void AppendPresetFromNamedParams(const char* name, std::initializer_list<PresetParamValue> pairs)
    {
        AppendPresetFromNamedParams(name, std::span<const PresetParamValue>(pairs.begin(), pairs.size()));
    }
    // Nothing for an index outside the slot list.
    virtual void SetPresetFromNamedParams(int slotIndex, const char* name,
                                          std::span<const PresetParamValue> pairs);
    void SetPresetFromNamedParams(int slotIndex, const char* name,
                                  std::initializer_list<PresetParamValue> pairs)
    {
        SetPresetFromNamedParams(slotIndex, name,
                                 std::span<const PresetParamValue>(pairs.begin(), pairs.size()));
    }
    // Nothing for a null slot.
    virtual void FillPresetFromNamedParams(IPresetSlot* slot, const char* name,
                                           std::span<const PresetParamValue> pairs);
    void FillPresetFromNamedParams(IPresetSlot* slot, const char* name,
                                   std::initializer_list<PresetParamValue> pairs)
    {
        FillPresetFromNamedParams(slot, name, std::span<const PresetParamValue>(pairs.begin(), pairs.size()));
    }
    virtual void MakePresetFromDefaults(const char* name);
    virtual void FillPresetWithDefaults(IPresetSlot* slot, const char* name);
    // Applies an initialized slot (false when its document is refused) or fills a new one with the
    // live state as "user preset N"; on success the slot becomes the current preset and the
    // controls show the values. False, nothing changed, for an index outside the list.
    bool RecallPreset(int index, bool presetParamsOnly);
    // A copy of the slot's name ("" outside the list), taken under the plug-in lock because a host
    // thread reading a state renames slot 0.
    StrBuf PresetName(int index);
    // Names are cut to 255 characters; nothing for an index outside the list.
    void RenamePreset(int index, const char* name);
    // Stores the live state into the current slot and, for a non-empty name, renames it. When the
    // state cannot be written the slot keeps its document.
    void ModifyCurrentPreset(const char* name = nullptr);
    virtual void PresetRecalled() {}

    // ---- Preset files: folder + fileName + extension. The identity texts are written and compared
    // instead of the members. Save replaces the file only after a complete write (false: nothing
    // written, an older file stays); on return folder holds the full path and an empty presetName
    // the current preset's name. Loads are all-or-nothing: false leaves parameters, outputs and the
    // slot unchanged.
    virtual bool SavePresetXMLFile(const StrBuf& vendor, const StrBuf& product, const StrBuf& version,
                                   StrBuf* folder, const StrBuf& fileName, const StrBuf& extension,
                                   StrBuf* presetName, bool presetParamsOnly, bool writeData,
                                   const StrBuf* data);
    // Whether the file exists and is well-formed XML.
    virtual bool CheckPresetXMLFile(const StrBuf& vendor, const StrBuf& product, const StrBuf& version,
                                    const StrBuf& folder, const StrBuf& fileName, const StrBuf& extension);
    // Sets the named parameters (clamped; only preset parameters when asked) under the plug-in
    // lock; runs no handler and touches no slot. presetName and (with readData, when the file has
    // "Data") data receive the file's texts.
    virtual bool LoadPresetXMLFile(const StrBuf& vendor, const StrBuf& product, const StrBuf& version,
                                   const StrBuf& folder, const StrBuf& fileName, const StrBuf& extension,
                                   StrBuf* presetName, bool presetParamsOnly, bool readData, StrBuf* data);
    // Fills the slot from the file: unnamed or filtered parameters carry their defaults, values are
    // stored unclamped. The parameters do not change.
    virtual bool LoadPresetXMLFileIntoPreset(const StrBuf& vendor, const StrBuf& product,
                                             const StrBuf& version, IPresetSlot* slot, const StrBuf& folder,
                                             const StrBuf& fileName, const StrBuf& extension,
                                             bool presetParamsOnly);
    // The parameters now hold the user's saved default, read from the file at path.
    void NoteSavedDefault(const std::string& path);
    // The file of the saved default the parameters started from while it is still in effect: until
    // a state or preset document gives every parameter a value. Empty when none is.
    std::string SavedDefaultInEffect();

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
    std::atomic<int> mLatency;
    LatencyDelayLine* mDelayLine = nullptr;
    IEditorLink* mEditor = nullptr;
    // The same object as mEditor, as its own type.
    IGraphics* mGraphics = nullptr;
    PtrList<IParam> mParams;
    PtrList<IPresetSlot> mPresets;
    TypedBuf<double*> mInputPtrs;
    TypedBuf<double*> mOutputPtrs;
    PtrList<HostInputChannel> mInChannels;
    PtrList<HostOutputChannel> mOutChannels;

private:
    std::string mSavedDefaultFile; // under the plug-in lock
    int ClampFrames(int frames) const;
    void ConvertOutputs(int frames, int hostFrames);
};
