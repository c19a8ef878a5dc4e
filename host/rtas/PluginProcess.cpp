// Process object: host controls, control values, state chunk and the process services of the plug-in.
#include "host/rtas/PluginProcess.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "platform/CPluginControl_Linear.h"
#include "platform/CPluginControl_OnOff.h"

namespace {
// A parameter's host control, by the parameter's type.
std::unique_ptr<CPluginControl> MakeParamControl(const IParam& param, FourCC code)
{
    const bool automatable = param.CanAutomate();
    switch (param.Type()) {
    case IParam::kTypeBool:
    case IParam::kTypeEnum: {
        // Entry k is the text of value k, so that the list index is the plain value.
        std::vector<std::string> entries;
        for (int k = 0; k < param.DisplayTextCount(); ++k) {
            entries.emplace_back(param.DisplayTextFor(k));
        }
        return std::make_unique<CPluginControl_List>(code, param.ParamName(), std::move(entries),
                                                     int(param.Default()), automatable);
    }
    case IParam::kTypeInt:
        return std::make_unique<CPluginControl_Discrete>(code, param.ParamName(), int(param.Min()),
                                                         int(param.Max()), int(param.Value()), automatable);
    case IParam::kTypeDouble:
        return std::make_unique<CPluginControl_Linear>(code, param.ParamName(), param.Min(), param.Max(),
                                                       param.Step(), param.Value(), automatable,
                                                       MetricPrefix::None, MetricPrefix::Exa);
    default:
        // An undefined parameter still takes its place, so that every later index stays i + 2.
        return std::make_unique<CPluginControl_Discrete>(code, param.ParamName(), 0, 0, 0, false);
    }
}

void PutInt32(unsigned char* at, std::int32_t value)
{
    std::memcpy(at, &value, sizeof value);
}
} // namespace

PluginProcess::PluginProcess(FourCC plugInId, PluginFactory factory)
    : mPlugIn(factory ? factory() : nullptr), mPlugInId(plugInId)
{
}

PluginProcess::~PluginProcess() = default;

IGraphics* PluginProcess::GetPlugInGraphics() const
{
    return mPlugIn ? mPlugIn->GetGUI() : nullptr;
}

void PluginProcess::PublishHostControls()
{
    if (!mPlugIn) {
        return;
    }
    AddControl(std::make_unique<CPluginControl_OnOff>(kBypassCode, kBypassName, false, true));
    SetMasterBypassIndex(kMasterBypassIndex);
    for (int i = 0; i < mPlugIn->NParams(); ++i) {
        AddControl(MakeParamControl(*mPlugIn->GetParam(i), kFirstParamCode + FourCC(i)));
    }
    mPlugIn->ConnectHostChannels(MainInputCount(), OutputCount());
    mPlugIn->StoreSampleRate(double(HostSampleRate()));
    mPlugIn->ResetProcessing();
}

void PluginProcess::ApplyHostControlChange(int index)
{
    if (mPlugIn && IsValidControlIndex(index) && index != MasterBypassIndex()) {
        mPlugIn->ApplyHostControlValue(index);
    }
}

void PluginProcess::SideChainConnected()
{
    CEffectProcess::SideChainConnected();
    if (mPlugIn) {
        mPlugIn->MarkSideChainConnection(true);
    }
}

void PluginProcess::SideChainDisconnected()
{
    CEffectProcess::SideChainDisconnected();
    if (mPlugIn) {
        mPlugIn->MarkSideChainConnection(false);
    }
}

void PluginProcess::IdleTick()
{
    CEffectProcess::IdleTick();
    if (mPlugIn) {
        mPlugIn->HostIdle();
    }
}

int PluginProcess::ReportAutomationClickControl(int, int, int* index)
{
    IGraphics* graphics = GetPlugInGraphics();
    const int param = graphics ? graphics->TakeAutomationClickParam() : -1;
    *index = param >= 0 ? param + PluginRTAS::kFirstParamControl : 0;
    return kStatusOK;
}

int PluginProcess::SendControlValueToHost(int controlIndex, int controlValue)
{
    return SetControlValue(controlIndex, controlValue);
}

int PluginProcess::ReadControlValue(int controlIndex, int* value)
{
    std::int32_t stored = 0;
    const int status = CEffectProcess::ReadControlValue(controlIndex, &stored);
    *value = stored;
    return status;
}

int PluginProcess::ReadControlDefault(int controlIndex, int* value)
{
    std::int32_t stored = 0;
    const int status = CEffectProcess::ReadControlDefault(controlIndex, &stored);
    *value = stored;
    return status;
}

int PluginProcess::BeginControlGesture(int controlIndex)
{
    return TouchControl(controlIndex);
}

int PluginProcess::EndControlGesture(int controlIndex)
{
    return ReleaseControl(controlIndex);
}

int PluginProcess::EncodeDiscreteValue(int controlIndex, int value)
{
    const CPluginControl* control = GetControl(controlIndex);
    return control ? control->FromPlain(double(value)) : 0;
}

int PluginProcess::EncodeContinuousValue(int controlIndex, double value)
{
    const CPluginControl* control = GetControl(controlIndex);
    return control ? control->FromPlain(value) : 0;
}

int PluginProcess::DecodeDiscreteValue(int controlIndex, int encoded)
{
    const CPluginControl* control = GetControl(controlIndex);
    return control ? int(control->ToPlain(encoded)) : 0;
}

double PluginProcess::DecodeContinuousValue(int controlIndex, int encoded)
{
    const CPluginControl* control = GetControl(controlIndex);
    return control ? control->ToPlain(encoded) : std::nan("");
}

int PluginProcess::HostVersion()
{
    const int word = EngineVersion();
    const int high = (word >> 8) & 0xFF;
    const int low = word & 0xFF;
    return ((high * 10) << 12) | (low << 4);
}

void PluginProcess::ResizeEditor(int, int, int mode)
{
    if (mPlugIn) {
        mPlugIn->RebuildEditor(mode);
    }
    // Message id, "SETV", "WNRS", "DGDN", "Proc", message id, 0, 0, 0, then the length (16 bits).
    unsigned char message[kResizeMessageLength] = {};
    const std::int32_t words[] = {MessageId(),
                                  std::int32_t(MakeFourCC("SETV")),
                                  std::int32_t(MakeFourCC("WNRS")),
                                  std::int32_t(MakeFourCC("DGDN")),
                                  std::int32_t(MakeFourCC("Proc")),
                                  MessageId()};
    for (std::size_t w = 0; w < std::size(words); ++w) {
        PutInt32(message + 4 * w, words[w]);
    }
    const std::int16_t length = kResizeMessageLength;
    std::memcpy(message + 36, &length, sizeof length);
    SendMessageToHost(message, kResizeMessageLength);
}
