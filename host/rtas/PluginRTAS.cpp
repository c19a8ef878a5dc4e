// RTAS plug-in base: host controls, gestures, host identity and editor resize through the process.
#include "host/rtas/PluginRTAS.h"

#include <cmath>

#include "core/TraceCall.h"
#include "gui/framework/IGraphics.h"
#include "host/rtas/ProcessInterface.h"

// Bridges the plug-in's parameters and the host's controls, with values crossing in encoded form
// in both directions. AttachHostProcess supplies the process that the other methods forward to;
// until then gestures and sends do nothing, and the transport and host queries fall back to fixed
// answers or leave their outputs alone. Changes from the host enter through ApplyHostControlValue,
// changes from the plug-in leave through SendParamToHost, and both rely on EncodeParamValue.
PluginRTAS::PluginRTAS(int paramCountKept, int nParams, const char* channelIOStr, int nPresets,
                       const char* effectName, const char* productName, const char* mfrName,
                       int vendorVersion, int uniqueId, int mfrId, int latency, bool flag1, bool flag2,
                       bool flag3, int sideChain)
    : PluginBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueId,
                 mfrId, latency, flag1, flag2, flag3, kApiRTAS),
      mParamCountKept(paramCountKept), mSideChainPresent(sideChain > 0)
{
    TraceCall("PluginRTAS", __LINE__, "%s", effectName ? effectName : "");
    if (NInChannels() > 0)
        AdoptLatencyDelayLine(new LatencyDelayLine(NInChannels(), NOutChannels(), latency));
    MarkInputsConnected(0, NInChannels(), true);
    MarkOutputsConnected(0, NOutChannels(), true);
    ResizeBlockBuffers(kInitialBlockSize);
}

PluginRTAS::~PluginRTAS()
{
    // The thread is stopped while this class's members and overrides still exist; they are gone
    // once the base destructor runs.
    StopGraphicsThread();
}

void PluginRTAS::AttachHostProcess(ProcessInterface* process)
{
    // The process is stored first and HostConnected runs last, so that handler finds both the
    // process and the resized buffers in place.
    mProcess = process;
    DropUnusedPresets();
    const int hostBlock = process ? process->HostBlockSize() : 0;
    ResizeBlockBuffers(hostBlock > 0 ? hostBlock : kFallbackBlockSize);
    HostConnected();
}

int PluginRTAS::ParamControl(int index) const
{
    if (!mProcess || !GetParam(index))
        return -1;
    const int control = index + kFirstParamControl;
    // Parameter 5 maps to control 7; a control the process does not know becomes -1, which callers
    // take as nothing to do.
    return mProcess->IsValidControl(control) ? control : -1;
}

void PluginRTAS::ApplyHostControlValue(int controlIndex)
{
    const int index = controlIndex - kFirstParamControl;
    IParam* param = GetParam(index);
    if (!mProcess || !param || param->Type() == IParam::kTypeNone)
        return;
    int encoded = 0;
    mProcess->ReadControlValue(controlIndex, &encoded);
    // A control value holds less than a double: decoding the echo of the value the plug-in sent would
    // move the parameter off its exact value (30 to 30.000003), so the echo keeps it.
    int current = 0;
    // The comparison is made on encoded values, so there is no need to remember what was last
    // sent.
    const bool echo = EncodeParamValue(controlIndex, *param, &current) && current == encoded;
    const double value =
        echo ? param->Value()
             : (param->Type() == IParam::kTypeDouble
                    ? mProcess->DecodeContinuousValue(controlIndex, encoded)
                    : static_cast<double>(mProcess->DecodeDiscreteValue(controlIndex, encoded)));
    // NaN is the decoder's answer for an index without a control, and it must not reach the
    // controls or the parameter.
    if (std::isnan(value))
        return;
    RecMutex::Guard lock(mMutex);
    // The bound controls get the value before SetClamped limits it.
    if (mGraphics)
        mGraphics->UpdateParamControls(index, value, false);
    param->SetClamped(value);
    // The handler runs last so that it reads the new value from the parameter.
    ParamChanged(index);
}

void PluginRTAS::BeginParamGesture(int index)
{
    const int control = ParamControl(index);
    // A control of 0 or more also proves that mProcess is set, since ParamControl answers -1
    // without one.
    if (control >= 0)
        mProcess->BeginControlGesture(control);
}

void PluginRTAS::EndParamGesture(int index)
{
    const int control = ParamControl(index);
    if (control >= 0)
        mProcess->EndControlGesture(control);
}

// Uses mProcess untested, so callers must make sure of it first: ApplyHostControlValue tests it
// directly, SendParamToHost through ParamControl.
bool PluginRTAS::EncodeParamValue(int control, const IParam& param, int* encoded) const
{
    const double value = param.Value();
    switch (param.Type()) {
    case IParam::kTypeBool:
    case IParam::kTypeInt:
    // The cast drops any fraction, so 2.7 would be encoded as 2.
    case IParam::kTypeEnum:
        *encoded = mProcess->EncodeDiscreteValue(control, static_cast<int>(value));
        return true;
    case IParam::kTypeDouble:
        *encoded = mProcess->EncodeContinuousValue(control, value);
        return true;
    default:
        return false;
    }
}

// The value argument is ignored and the stored value is sent, so the parameter has to be set
// before this call.
void PluginRTAS::SendParamToHost(int index, double)
{
    const int control = ParamControl(index);
    const IParam* param = GetParam(index);
    int encoded = 0;
    if (control < 0 || !param || !EncodeParamValue(control, *param, &encoded))
        return;
    mProcess->SendControlValueToHost(control, encoded);
}

void PluginRTAS::SendAllParamGestures()
{
    for (int i = 0; i < mParamCountKept; ++i) {
        // Each value gets a gesture of its own, and a parameter without a control is skipped by
        // all three calls.
        BeginParamGesture(i);
        SendParamToHost(i, 0.0);
        EndParamGesture(i);
    }
}

int PluginRTAS::TransportSamplePosition()
{
    return mProcess ? mProcess->TransportSamplePosition() : 0;
}

double PluginRTAS::TransportTempo()
{
    // A caller that divides by the tempo has to allow for the 0.0 given without a process.
    return mProcess ? mProcess->TransportTempo() : 0.0;
}

void PluginRTAS::TransportTimeSignature(int* numerator, int* denominator)
{
    if (mProcess)
        mProcess->TransportTimeSignature(numerator, denominator);
}

void PluginRTAS::TransportInfo(ITimeInfo* info)
{
    if (mProcess)
        mProcess->TransportTimeInfo(info);
}

int PluginRTAS::HostId()
{
    // An id of -1 means not identified yet. Once it is set the version is not asked for again, so
    // a call before attachment can settle on the detached version.
    if (mHostId == -1)
        SetHost(kHostName, mProcess ? mProcess->HostVersion() : kDetachedHostVersion);
    return mHostId;
}

bool PluginRTAS::RequestEditorResize(int width, int height, int mode)
{
    if (!mProcess)
        return false;
    mProcess->ResizeEditor(width, height, mode);
    // True means the process was asked; ResizeEditor reports no result.
    return true;
}

void PluginRTAS::NotifyHostStateChanged()
{
    if (mProcess)
        mProcess->BumpControlChangeCounter();
}
