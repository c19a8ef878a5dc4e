// What the plug-in side reaches of its host process object: host control values, gestures, idle,
// bundle resources, and the process answers the plug-in base relies on (block size, host version,
// control encodings, editor resize). The host binding's process object implements it.
#pragma once

class PluginCustomUI;
struct ITimeInfo;

class ProcessInterface {
public:
    virtual ~ProcessInterface() {}

    // Stores the encoded value in the host's control at controlIndex and informs the host; the
    // host may answer on this very thread with a control change. Answers a host status (0 = ok).
    virtual int SendControlValueToHost(int controlIndex, int controlValue) = 0;
    // The host's stored (encoded) value, 0 for an invalid index. Status 0.
    virtual int ReadControlValue(int controlIndex, int* value) = 0;
    virtual int ReadControlDefault(int controlIndex, int* value) = 0;
    virtual void AttachCustomUI(PluginCustomUI* customUI) = 0;
    // Touch and release of a host control around a user gesture.
    virtual int BeginControlGesture(int controlIndex) = 0;
    virtual int EndControlGesture(int controlIndex) = 0;
    virtual void RunIdlePass() = 0;
    virtual void* GetSpareHandle() = 0;
    // Makes the bundle's resource file current; answers the one current before.
    virtual int UseBundleResources() = 0;
    virtual void RestoreBundleResources(int previousResourceFile) = 0;

    // Whether the host has a control at that index.
    virtual bool IsValidControl(int controlIndex) = 0;
    // The host control's encodings: stepped kinds travel as integers, doubles as continuous values.
    virtual int EncodeDiscreteValue(int controlIndex, int value) = 0;
    virtual int EncodeContinuousValue(int controlIndex, double value) = 0;
    virtual int DecodeDiscreteValue(int controlIndex, int encoded) = 0;
    virtual double DecodeContinuousValue(int controlIndex, int encoded) = 0;
    // The host's largest block, 0 when it gives none.
    virtual int HostBlockSize() = 0;
    // The host version in the plug-in base's form.
    virtual int HostVersion() = 0;
    // Closes the editor, rebuilds it in the given mode and asks the host for the new view size.
    virtual void ResizeEditor(int width, int height, int mode) = 0;
    // Advances the host's control-change counter.
    virtual void BumpControlChangeCounter() = 0;

    // Transport: without a transport source every answer is empty.
    virtual int TransportSamplePosition() { return 0; }
    virtual double TransportTempo() { return 0.0; }
    virtual void TransportTimeSignature(int* /*numerator*/, int* /*denominator*/) {}
    virtual void TransportTimeInfo(ITimeInfo* /*info*/) {}
};
