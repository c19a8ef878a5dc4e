// Process object: host controls, control values, state chunk and the process services of the plug-in.
#include "host/rtas/PluginProcess.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "core/ReplaceFile.h"
#include "gui/framework/IControl.h"
#include "host/rtas/HostPort.h"
#include "host/rtas/PluginCustomUI.h"
#include "host/rtas/PluginDigiView.h"
#include "platform/rtas/CNoResourceView.h"
#include "platform/rtas/LocaleFreeNumber.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "platform/rtas/CPluginControl_Linear.h"
#include "platform/rtas/CPluginControl_OnOff.h"

namespace {
// The display texts of the values first, first + 1, ... in value order, as many as the parameter has.
std::vector<std::string> TextsFrom(const IParam& param, int first)
{
    std::vector<std::string> texts;
    // Starting at first matters for ranges that do not begin at 0: with three texts and first = 1,
    // values 1, 2 and 3 are asked for.
    for (int k = 0; k < param.DisplayTextCount(); ++k) {
        texts.emplace_back(param.DisplayTextFor(first + k));
    }
    return texts;
}

// A parameter's host control, by the parameter's type.
std::unique_ptr<CPluginControl> MakeParamControl(const IParam& param, FourCC code)
{
    const bool automatable = param.CanAutomate();
    switch (param.Type()) {
    case IParam::kTypeBool:
    case IParam::kTypeEnum:
        // Entry k is the text of value k, so that the list index is the plain value.
        return std::make_unique<CPluginControl_List>(code, param.ParamName(), TextsFrom(param, 0),
                                                     int(param.Default()), automatable);
    case IParam::kTypeInt: {
        // The control is built with the current value; the default is set separately below.
        auto control = std::make_unique<CPluginControl_Discrete>(
            code, param.ParamName(), int(param.Min()), int(param.Max()), int(param.Value()), automatable);
        // Texts that name every value of the range go with the control, so that the host shows them.
        std::vector<std::string> texts = TextsFrom(param, control->Min());
        // One empty text keeps the whole list out, so the host never gets entries with gaps.
        if (std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); })) {
            control->SetEntries(std::move(texts));
        }
        control->SetUnit(param.Label());
        // Cut toward zero to a whole number: 2.7 becomes 2 and -2.7 becomes -2.
        control->SetParameterDefault(std::trunc(param.Default()));
        return control;
    }
    case IParam::kTypeDouble: {
        auto control = std::make_unique<CPluginControl_Linear>(
            code, param.ParamName(), param.Min(), param.Max(), param.Step(), param.Value(), automatable,
            MetricPrefix::None, MetricPrefix::Exa);
        control->SetUnit(param.Label());
        control->SetParameterDefault(param.Default());
        return control;
    }
    default:
        // An undefined parameter still takes its place, so that every later index stays i + 2.
        return std::make_unique<CPluginControl_Discrete>(code, param.ParamName(), 0, 0, 0, false);
    }
}

void PutInt32(unsigned char* at, std::int32_t value)
{
    // Copied bytewise in the machine's own byte order, since the target need not be aligned for a
    // 32-bit access.
    std::memcpy(at, &value, sizeof value);
}
} // namespace

// Without a factory, or when it returns null, the process exists without a plug-in. The methods
// below test mPlugIn for that reason.
PluginProcess::PluginProcess(FourCC plugInId, PluginFactory factory)
    : mPlugIn(factory ? factory() : nullptr), mPlugInId(plugInId)
{
}

PluginProcess::~PluginProcess()
{
    // The host's view may outlive the process, so it first loses both its glue pointer and its
    // callback into this object.
    if (mEmbeddedView) {
        mEmbeddedView->SetCustomUI(nullptr);
        mEmbeddedView->SetGoneCallback(nullptr, nullptr);
    }
    if (mCustomUI) {
        // The window closes before the glue is deleted, and while the ports and the plug-in still
        // exist, because members are destroyed only after this body.
        mCustomUI->CloseEditor();
        delete mCustomUI;
    }
}

namespace {

// A plain function, as the view's callback takes no member function; context is the process given
// to SetGoneCallback.
void ForgetView(void* context, PluginDigiView* view)
{
    auto* process = static_cast<PluginProcess*>(context);
    process->ViewGone(view);
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string JsonText(const char* text)
{
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not negative and do not
        // count as control characters. They pass through unchanged.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

} // namespace

void PluginProcess::ViewGone(PluginDigiView* view)
{
    // Compared first, because a newer view may already have taken the place of the one that goes.
    if (mEmbeddedView == view) {
        mEmbeddedView = nullptr;
    }
}

int PluginProcess::QueryEditorRect(HostRect* rect)
{
    // Without a plug-in the status is still OK and *rect keeps what the caller put there.
    if (!mPlugIn) {
        return kStatusOK;
    }
    if (!mCustomUI) {
        mCustomUI = CreateCustomUI(this);
    }
    // With no GUI, EditorBounds writes nothing and mEditorRect keeps its earlier values.
    mCustomUI->EditorBounds(&mEditorRect.left, &mEditorRect.top, &mEditorRect.right, &mEditorRect.bottom);
    *rect = mEditorRect;
    return kStatusOK;
}

CView* PluginProcess::CreateHostView()
{
    if (!mPlugIn) {
        return nullptr;
    }
    // Declared outside the try block, so on a failure the container is destroyed only after the
    // catch block has run.
    std::unique_ptr<CNoResourceView> container;
    try {
        // The bounds are read only when the glue is new; otherwise mEditorRect holds what an
        // earlier call stored.
        if (!mCustomUI) {
            mCustomUI = CreateCustomUI(this);
            mCustomUI->EditorBounds(&mEditorRect.left, &mEditorRect.top, &mEditorRect.right,
                                    &mEditorRect.bottom);
        }
        container = std::make_unique<CNoResourceView>();
        container->SetSize(mEditorRect.right, mEditorRect.bottom);
        HostRect rect;
        rect.bottom = mEditorRect.bottom;
        rect.right = mEditorRect.right;
        // The cast gives null when the description yields no view of this class. The container is
        // then still returned, without an editor in it.
        auto* view = dynamic_cast<PluginDigiView*>(
            container->AddChildFromDescription("!PluginDigiView[('NoID')]", rect));
        // The earlier view must not report to this process any more, as only the newest one is
        // tracked.
        if (mEmbeddedView) {
            mEmbeddedView->SetGoneCallback(nullptr, nullptr);
        }
        mEmbeddedView = view;
        if (view) {
            view->SetCustomUI(mCustomUI);
            view->SetGoneCallback(&ForgetView, this);
        }
        // Ownership passes to the caller; mEmbeddedView is only a borrowed pointer to the child.
        return container.release();
    } catch (...) {
        // The glue is deleted and its pointer cleared, so the next call makes a new one, and a
        // view still tracked must not keep the old pointer.
        delete mCustomUI;
        mCustomUI = nullptr;
        if (mEmbeddedView) {
            mEmbeddedView->SetCustomUI(nullptr);
        }
        return nullptr;
    }
}

void PluginProcess::AttachViewPort(void* port)
{
    CEffectProcess::AttachViewPort(port);
    // A port that arrives before any glue exists goes to the base class only and opens no window.
    if (port && mCustomUI) {
        // A window still open from an earlier port closes first.
        mCustomUI->CloseEditor();
        // The editor's window pointer leads into this HostPort, so the port has to outlive the
        // open window. Earlier ports stay in the list too.
        mPorts.push_back(std::make_unique<HostPort>(*static_cast<const OstrelEditorPort*>(port)));
        mCustomUI->OpenEditor(mPorts.back()->Window(), 0, 0);
    } else if (!port) {
        if (mCustomUI) {
            mCustomUI->CloseEditor();
        }
        if (mEmbeddedView) {
            mEmbeddedView->ClearFlag(CView::kFlagShown);
        }
    }
}

std::string PluginProcess::SavedDefaultFile()
{
    return mPlugIn ? mPlugIn->SavedDefaultInEffect() : std::string();
}

int PluginProcess::DumpEditor(const char* path, int folder, const char* name, std::string* leftBehind,
                              int* leftBehindError)
{
    IGraphics* gui = GetPlugInGraphics();
    if (!gui || !path) {
        return kStatusFailed;
    }
    std::string json = "[\n";
    for (int i = 0; i < gui->NControls(); ++i) {
        const IControl* c = gui->GetControl(i);
        const IRECT& r = c->GetRECT();
        int status = 0;
        // The demangled name is allocated with malloc and belongs to the caller, hence the free
        // below. On failure the raw type name is used.
        char* demangled = abi::__cxa_demangle(typeid(*c).name(), nullptr, nullptr, &status);
        const std::string className = status == 0 && demangled ? demangled : typeid(*c).name();
        std::free(demangled);
        // Only short, bounded pieces go through this buffer. The class name, texts and tooltip can
        // have any length and are appended to the string directly.
        char head[256];
        std::snprintf(head, sizeof head, "  {\"index\": %d, \"class\": ", i);
        json += head + JsonText(className.c_str());
        std::snprintf(
            head, sizeof head,
            ", \"rect\": [%d, %d, %d, %d], \"param\": %d, \"hidden\": %s, \"greyed\": %s, \"value\": %s", r.L,
            r.T, r.R, r.B, c->ParamIdx(), c->IsHidden() ? "true" : "false", c->IsGreyed() ? "true" : "false",
            LocaleFreeNumber(c->GetValue(), 6).c_str());
        json += head;
        const int image = c->DisplayedImageId();
        if (image > 0) {
            json += ", \"image\": " + std::to_string(image);
        }
        const int frame = c->DisplayedFrame();
        if (frame > 0) {
            json += ", \"frame\": " + std::to_string(frame);
        }
        const char* text = c->DisplayedText();
        if (text) {
            json += ", \"text\": " + JsonText(text);
        }
        json += ", \"tooltip\": " + JsonText(c->GetTooltip());
        // JSON allows no comma after the last element. A GUI without controls gives just the two
        // brackets.
        json += i + 1 < gui->NControls() ? "},\n" : "}\n";
    }
    json += "]\n";
    // With a folder descriptor and a name, the file is resolved in that folder, and path then
    // serves only the null test above.
    const OutputTarget target =
        folder >= 0 && name ? ResolveOutputPathIn(folder, name) : ResolveOutputPath(path);
    LeftBehind left;
    if (ReplaceFileContents(target, json, &left)) {
        return kStatusOK;
    }
    // The two outputs are written only when the failed replacement left a file behind; otherwise
    // they keep the caller's values.
    if (left.error != 0) {
        *leftBehind = left.path;
        *leftBehindError = left.error;
    }
    return kStatusFailed;
}

IGraphics* PluginProcess::GetPlugInGraphics() const
{
    return mPlugIn ? mPlugIn->GetGUI() : nullptr;
}

void PluginProcess::PublishHostControls()
{
    if (!mPlugIn) {
        return;
    }
    // The bypass is added first and the parameters follow in order, so parameter i has control
    // index i + 2 and code kFirstParamCode + i. Changing the order would break the mapping between
    // indices and parameters.
    AddControl(std::make_unique<CPluginControl_OnOff>(kBypassCode, kBypassName, false, true));
    SetMasterBypassIndex(kMasterBypassIndex);
    for (int i = 0; i < mPlugIn->NParams(); ++i) {
        AddControl(MakeParamControl(*mPlugIn->GetParam(i), kFirstParamCode + FourCC(i)));
    }
    // Channels and sample rate are handed over before the reset, so that processing restarts with
    // both in place.
    mPlugIn->ConnectHostChannels(MainInputCount(), OutputCount());
    mPlugIn->StoreSampleRate(double(HostSampleRate()));
    mPlugIn->ResetProcessing();
}

void PluginProcess::ApplyHostControlChange(int index)
{
    // The master bypass has no plug-in parameter behind it, so its changes stop here.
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
    // -1 stands for no clicked parameter and is reported as index 0. Parameter 0 is a real answer
    // and gives kFirstParamControl.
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
    // Starts at 0, so *value is defined even when the base class fails without storing anything.
    // The status tells the cases apart.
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
    // An unknown index gives 0, which is also a possible encoded value, so callers cannot detect
    // the error from it.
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
    // The cast drops the fraction, so 2.9 would become 2.
    return control ? int(control->ToPlain(encoded)) : 0;
}

double PluginProcess::DecodeContinuousValue(int controlIndex, int encoded)
{
    const CPluginControl* control = GetControl(controlIndex);
    // NaN marks an unknown index here, which no ordinary value can be confused with.
    return control ? control->ToPlain(encoded) : std::nan("");
}

int PluginProcess::HostVersion()
{
    const int word = EngineVersion();
    const int high = (word >> 8) & 0xFF;
    const int low = word & 0xFF;
    // The high byte times ten goes above bit 12 and the low byte into bits 4 to 11, so the two
    // never overlap. For 0x0703 this is 70 << 12 | 3 << 4, or 0x46030.
    return ((high * 10) << 12) | (low << 4);
}

void PluginProcess::ResizeEditor(int, int, int mode)
{
    // The window closes before the editor is laid out again.
    if (mCustomUI) {
        // Nothing here opens the window again; that happens when a port is attached through
        // AttachViewPort.
        mCustomUI->CloseEditor();
    }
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
        // Six words fill bytes 0 to 23. Bytes 24 to 35 keep the zeros from the initialiser, and
        // the length follows at 36.
        PutInt32(message + 4 * w, words[w]);
    }
    const std::int16_t length = kResizeMessageLength;
    std::memcpy(message + 36, &length, sizeof length);
    SendMessageToHost(message, kResizeMessageLength);
}
