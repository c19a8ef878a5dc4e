// Host calls by selector: group and type descriptions, instances, controls, render and state chunks.
#include "platform/bundle/HostDispatcher.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/CEffectGroup.h"
#include "platform/rtas/CEffectProcessRTAS.h"
#include "platform/rtas/CPluginControl_List.h"
#include "platform/rtas/LibraryError.h"

namespace {

std::unique_ptr<CEffectGroup> gGroup;

// A process handle is its slot number + 1, so that the render path looks it up without a lock
// and a stale or made-up handle is refused instead of followed.
struct ProcessSlot {
    std::atomic<CEffectProcessRTAS*> process{nullptr};
};
std::array<ProcessSlot, HostDispatcher::kMaxProcesses> gSlots;

void* HandleOf(int slot)
{
    return reinterpret_cast<void*>(std::intptr_t(slot) + 1);
}

CEffectProcessRTAS* ProcessOf(void* handle)
{
    const std::intptr_t slot = reinterpret_cast<std::intptr_t>(handle) - 1;
    if (slot < 0 || slot >= HostDispatcher::kMaxProcesses) {
        return nullptr;
    }
    return gSlots[slot].process.load(std::memory_order_acquire);
}

void CopyText(char (&out)[OSTREL_HOST_TEXT], const std::string& text)
{
    std::strncpy(out, text.c_str(), sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

template <typename Record> Record& RecordOf(void* record)
{
    if (!record) {
        throw LibraryError(kStatusBadArgument, "no record");
    }
    return *static_cast<Record*>(record);
}

template <typename Record> CEffectProcessRTAS& ProcessOfRecord(const Record& record)
{
    CEffectProcessRTAS* process = ProcessOf(record.process);
    if (!process) {
        throw LibraryError(kStatusBadArgument, "unknown process");
    }
    return *process;
}

const CPluginControl& ControlOf(const CEffectProcessRTAS& process, int index)
{
    const CPluginControl* control = process.GetControl(index);
    if (!control) {
        throw LibraryError(kStatusBadArgument, "no such control");
    }
    return *control;
}

const CEffectGroup& Group()
{
    if (!gGroup) {
        throw LibraryError(kStatusNoGroup, "no plug-in group loaded");
    }
    return *gGroup;
}

int GroupInfo(OstrelGroupInfo& info)
{
    const CEffectGroup& group = Group();
    CopyText(info.makerName, group.MakerName());
    info.makerCode = group.MakerCode();
    CopyText(info.productName, group.ProductName());
    info.productVersion = group.ProductVersion();
    info.typeCount = group.EffectTypeCount();
    return kStatusOK;
}

int TypeInfo(OstrelTypeInfo& info)
{
    const CEffectTypeRTAS* type = Group().EffectType(info.index);
    if (!type) {
        return kStatusBadArgument;
    }
    info.typeCode = type->TypeCode();
    info.pluginCode = type->PluginCode();
    info.category = type->CategoryCode();
    CopyText(info.name, type->Name());
    info.inputs = ChannelsOfStemFormat(type->InputStem());
    info.outputs = ChannelsOfStemFormat(type->OutputStem());
    info.sideChain = type->HasFeature(kFeatureSideChainInput) ? 1 : 0;
    return kStatusOK;
}

int NewProcess(OstrelNewProcess& request)
{
    const CEffectTypeRTAS* type = Group().EffectType(request.typeIndex);
    if (!type || !type->GetCreator() || request.sampleRate <= 0 || request.maxBlock < 0 ||
        request.engineVersion < 0 || request.engineVersion > 0xFFFF) {
        return kStatusBadArgument;
    }
    CEffectProcess::Environment environment;
    environment.sampleRate = request.sampleRate;
    environment.maxBlock = request.maxBlock;
    environment.mainInputs = ChannelsOfStemFormat(type->InputStem());
    environment.outputs = ChannelsOfStemFormat(type->OutputStem());
    environment.engineVersion = std::uint16_t(request.engineVersion);
    environment.callbacks = request.callbacks;
    CEffectProcess::SetNextEnvironment(environment);
    std::unique_ptr<CEffectProcess> made(type->GetCreator()());
    auto* process = dynamic_cast<CEffectProcessRTAS*>(made.get());
    if (!process) {
        return kStatusFailed;
    }
    for (int slot = 0; slot < HostDispatcher::kMaxProcesses; ++slot) {
        CEffectProcessRTAS* expected = nullptr;
        if (gSlots[slot].process.compare_exchange_strong(expected, process)) {
            made.release();
            try {
                process->PublishHostControls();
            } catch (...) {
                gSlots[slot].process.store(nullptr);
                delete process;
                throw;
            }
            request.process = HandleOf(slot);
            return kStatusOK;
        }
    }
    return kStatusFailed;
}

int DeleteProcess(OstrelProcessRef& ref)
{
    const std::intptr_t slot = reinterpret_cast<std::intptr_t>(ref.process) - 1;
    if (slot < 0 || slot >= HostDispatcher::kMaxProcesses) {
        return kStatusBadArgument;
    }
    CEffectProcessRTAS* process = gSlots[slot].process.exchange(nullptr);
    if (!process) {
        return kStatusBadArgument;
    }
    delete process;
    return kStatusOK;
}

int ProcessInfo(OstrelProcessInfo& info)
{
    CEffectProcessRTAS& process = ProcessOfRecord(info);
    info.controlCount = process.ControlCount();
    info.masterBypassIndex = process.MasterBypassIndex();
    int latency = 0;
    process.HostLatency(&latency);
    info.latency = latency;
    info.maxBlock = process.MaxBlockSize();
    info.stateChangeCounter = process.StateChangeCounter();
    return kStatusOK;
}

int ControlInfo(OstrelControlInfo& info)
{
    CEffectProcessRTAS& process = ProcessOfRecord(info);
    const CPluginControl& control = ControlOf(process, info.index);
    info.code = control.Code();
    CopyText(info.name, control.Name());
    constexpr int32_t kKinds[] = {kOstrelOnOff, kOstrelList, kOstrelDiscrete, kOstrelLinear};
    info.kind = kKinds[int(control.Kind())];
    info.min = control.PlainMin();
    info.max = control.PlainMax();
    info.step = control.PlainStep();
    info.defaultValue = control.PlainDefault();
    const auto* list = dynamic_cast<const CPluginControl_List*>(&control);
    info.entryCount = list ? int32_t(list->Entries().size()) : 0;
    info.automatable = control.IsAutomatable() ? 1 : 0;
    CopyText(info.unit, control.Unit());
    info.parameterDefault = control.ParameterDefault();
    return kStatusOK;
}

int ControlEntry(OstrelControlEntry& entry)
{
    CEffectProcessRTAS& process = ProcessOfRecord(entry);
    const auto* list = dynamic_cast<const CPluginControl_List*>(&ControlOf(process, entry.index));
    if (!list || entry.entry < 0 || entry.entry >= int(list->Entries().size())) {
        return kStatusBadArgument;
    }
    CopyText(entry.text, list->Entries()[entry.entry]);
    return kStatusOK;
}

int GetControl(OstrelControlValue& value)
{
    CEffectProcessRTAS& process = ProcessOfRecord(value);
    const CPluginControl& control = ControlOf(process, value.index);
    value.value = control.Value();
    value.plain = control.ToPlain(value.value);
    CopyText(value.text, control.ValueText(value.value));
    return kStatusOK;
}

int SetControl(OstrelControlValue& value)
{
    CEffectProcessRTAS& process = ProcessOfRecord(value);
    const CPluginControl& control = ControlOf(process, value.index);
    if (value.usePlain && std::isnan(value.plain)) {
        return kStatusBadArgument;
    }
    const std::int32_t encoded = value.usePlain ? control.FromPlain(value.plain) : value.value;
    return process.HostSetControlValue(value.index, encoded);
}

int SideChain(OstrelSideChain& request)
{
    ProcessOfRecord(request).HostChangesSideChain(request.connected != 0);
    return kStatusOK;
}

int Render(OstrelRender& request)
{
    return ProcessOfRecord(request).RenderAudio(request.inputs, request.outputs, request.frames);
}

int Chunk(OstrelChunk& request)
{
    CEffectProcessRTAS& process = ProcessOfRecord(request);
    if (request.op == kOstrelChunkSize) {
        int size = 0;
        const int status = process.StateChunkSize(request.chunkId, &size);
        if (status == kStatusOK) {
            request.size = size;
        }
        return status;
    }
    if (!request.buffer || request.capacity < HostStateChunk::kHeaderSize) {
        return kStatusBadArgument;
    }
    HostStateChunk chunk(request.buffer, request.capacity);
    switch (request.op) {
    case kOstrelChunkGet: {
        const int status = process.WriteStateChunk(request.chunkId, &chunk);
        if (status == kStatusOK) {
            chunk.SetChunkId(request.chunkId);
            request.size = chunk.TotalSize();
        }
        return status;
    }
    case kOstrelChunkSet:
        return process.ReadStateChunk(request.chunkId, &chunk);
    case kOstrelChunkCompare: {
        bool equal = false;
        const int status = process.CompareStateChunk(&chunk, &equal);
        if (status == kStatusOK) {
            request.equal = equal ? 1 : 0;
        }
        return status;
    }
    default:
        return kStatusBadArgument;
    }
}

int Preset(OstrelPreset& request)
{
    CEffectProcessRTAS& process = ProcessOfRecord(request);
    std::string name;
    int status = kStatusBadArgument;
    switch (request.op) {
    case kOstrelPresetCount: {
        int count = 0;
        status = process.PresetCount(&count);
        if (status == kStatusOK) {
            request.count = count;
        }
        return status;
    }
    case kOstrelPresetName:
        status = process.PresetName(request.index, &name);
        break;
    case kOstrelPresetSelect:
        return process.SelectPreset(request.index);
    case kOstrelPresetLoadFile:
        if (!request.path) {
            return kStatusBadArgument;
        }
        status = process.LoadPresetFile(request.path, &name);
        break;
    default:
        return kStatusBadArgument;
    }
    if (status == kStatusOK) {
        CopyText(request.name, name);
    }
    return status;
}

int EditorRect(OstrelEditorRect& request)
{
    HostRect rect;
    const int status = ProcessOfRecord(request).QueryEditorRect(&rect);
    if (status == kStatusOK) {
        request.top = rect.top;
        request.left = rect.left;
        request.bottom = rect.bottom;
        request.right = rect.right;
    }
    return status;
}

int EditorView(OstrelProcessRef& ref)
{
    return ProcessOfRecord(ref).LibraryCreateView();
}

int EditorPort(OstrelEditorAttach& request)
{
    ProcessOfRecord(request).AttachViewPort(const_cast<OstrelEditorPort*>(request.port));
    return kStatusOK;
}

int EditorDraw(OstrelEditorRect& request)
{
    HostRect rect;
    rect.top = request.top;
    rect.left = request.left;
    rect.bottom = request.bottom;
    rect.right = request.right;
    ProcessOfRecord(request).LibraryDrawView(rect);
    return kStatusOK;
}

int EditorDump(OstrelEditorDump& request)
{
    if (!request.path) {
        return kStatusBadArgument;
    }
    return ProcessOfRecord(request).DumpEditor(request.path);
}

int Idle(OstrelProcessRef& ref)
{
    ProcessOfRecord(ref).IdleTick();
    if (gGroup) {
        gGroup->ProcessPendingEvents();
    }
    return kStatusOK;
}

} // namespace

int HostDispatcher::LoadGroup()
{
    if (gGroup) {
        return kStatusOK;
    }
    std::unique_ptr<CEffectGroup> group(CreatePlugInGroup());
    if (!group) {
        return kStatusNoGroup;
    }
    group->InitPlugInGroup();
    gGroup = std::move(group);
    return kStatusOK;
}

int HostDispatcher::UnloadGroup()
{
    for (auto& slot : gSlots) {
        delete slot.process.exchange(nullptr);
    }
    gGroup.reset();
    return kStatusOK;
}

int HostDispatcher::Dispatch(std::int32_t selector, void* record)
{
    switch (selector) {
    case kOstrelGroupInfo:
        return GroupInfo(RecordOf<OstrelGroupInfo>(record));
    case kOstrelTypeInfo:
        return TypeInfo(RecordOf<OstrelTypeInfo>(record));
    case kOstrelNewProcess:
        return NewProcess(RecordOf<OstrelNewProcess>(record));
    case kOstrelDeleteProcess:
        return DeleteProcess(RecordOf<OstrelProcessRef>(record));
    case kOstrelProcessInfo:
        return ProcessInfo(RecordOf<OstrelProcessInfo>(record));
    case kOstrelControlInfo:
        return ControlInfo(RecordOf<OstrelControlInfo>(record));
    case kOstrelControlEntry:
        return ControlEntry(RecordOf<OstrelControlEntry>(record));
    case kOstrelGetControl:
        return GetControl(RecordOf<OstrelControlValue>(record));
    case kOstrelSetControl:
        return SetControl(RecordOf<OstrelControlValue>(record));
    case kOstrelSideChain:
        return SideChain(RecordOf<OstrelSideChain>(record));
    case kOstrelRender:
        return Render(RecordOf<OstrelRender>(record));
    case kOstrelChunk:
        return Chunk(RecordOf<OstrelChunk>(record));
    case kOstrelIdle:
        return Idle(RecordOf<OstrelProcessRef>(record));
    case kOstrelPreset:
        return Preset(RecordOf<OstrelPreset>(record));
    case kOstrelEditorRect:
        return EditorRect(RecordOf<OstrelEditorRect>(record));
    case kOstrelEditorView:
        return EditorView(RecordOf<OstrelProcessRef>(record));
    case kOstrelEditorPort:
        return EditorPort(RecordOf<OstrelEditorAttach>(record));
    case kOstrelEditorDraw:
        return EditorDraw(RecordOf<OstrelEditorRect>(record));
    case kOstrelEditorDump:
        return EditorDump(RecordOf<OstrelEditorDump>(record));
    case kOstrelHostEnding:
        EndBundleWorkAtOnce();
        return kStatusOK;
    default:
        return kStatusBadArgument;
    }
}
