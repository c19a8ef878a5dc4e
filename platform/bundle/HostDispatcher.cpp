// Host calls by selector: group and type descriptions, instances, controls, render and state chunks.
#include "platform/bundle/HostDispatcher.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <string>

#include "platform/bundle/HostProtocol.h"
#include "platform/bundle/HostRecord.h"
#include "platform/rtas/CEffectGroup.h"
#include "platform/rtas/CEffectProcessRTAS.h"
#include "platform/rtas/CPluginControl_Discrete.h"
#include "platform/rtas/LibraryError.h"

namespace {

// Answers a host's numbered calls for one loaded plug-in group and the processes made from its
// types. Dispatch wraps the raw record in a HostRecord of the selector's type and hands it to one
// handler, which reads its inputs, finds the process through the slot table, calls it and writes
// back the fields the record has room for. A handler fails by returning a status or by throwing
// LibraryError, which the C entry points turn into its code. The calls share gGroup, which must be
// loaded before a process can be made, and gSlots, which owns the live processes.
std::unique_ptr<CEffectGroup> gGroup;

// A process handle is its slot number + 1, so that the render path looks it up without a lock
// and a stale or made-up handle is refused instead of followed.
struct ProcessSlot {
    // Null marks a free slot. NewProcess claims a slot by compare-exchange, and DeleteProcess and
    // UnloadGroup empty it by exchange, so a process has one owner at each step.
    std::atomic<CEffectProcessRTAS*> process{nullptr};
};
std::array<ProcessSlot, HostDispatcher::kMaxProcesses> gSlots;

void* HandleOf(int slot)
{
    // Slot 0 becomes handle 1 and slot 255 becomes handle 256, so a null handle never names a
    // process.
    return reinterpret_cast<void*>(std::intptr_t(slot) + 1);
}

// Returns a borrowed pointer, or null for a handle outside 1 to 256 or an empty slot. A null
// handle gives slot -1 and fails the range check before the table is touched. The acquire load
// pairs with the store in NewProcess, so a thread that sees the pointer also sees the constructed
// process.
CEffectProcessRTAS* ProcessOf(void* handle)
{
    const std::intptr_t slot = reinterpret_cast<std::intptr_t>(handle) - 1;
    if (slot < 0 || slot >= HostDispatcher::kMaxProcesses) {
        return nullptr;
    }
    return gSlots[slot].process.load(std::memory_order_acquire);
}

// Turns a failed lookup into an exception, so the handlers can use the result without a null check
// of their own.
CEffectProcessRTAS& ProcessNamed(void* handle)
{
    CEffectProcessRTAS* process = ProcessOf(handle);
    if (!process) {
        throw LibraryError(kStatusBadArgument, "unknown process");
    }
    return *process;
}

// The process the record names (every record but the group's and the type's begins with it).
template <typename Record> CEffectProcessRTAS& ProcessOfRecord(const HostRecord<Record>& record)
{
    return ProcessNamed(record.In(&Record::process));
}

// The index goes to GetControl as the host gave it; a null answer is what marks it as bad. The
// control is reached through the process, so the reference must not outlive it.
const CPluginControl& ControlOf(const CEffectProcessRTAS& process, int index)
{
    const CPluginControl* control = process.GetControl(index);
    if (!control) {
        throw LibraryError(kStatusBadArgument, "no such control");
    }
    return *control;
}

// Throws rather than returning null, so a call that needs the group ends with kStatusNoGroup
// before it has written to the record.
const CEffectGroup& Group()
{
    if (!gGroup) {
        throw LibraryError(kStatusNoGroup, "no plug-in group loaded");
    }
    return *gGroup;
}

// Each Out stands alone: a shorter record gets the fields it holds, and the call still succeeds.
int GroupInfo(HostRecord<OstrelGroupInfo> info)
{
    using R = OstrelGroupInfo;
    const CEffectGroup& group = Group();
    info.Out(&R::makerName, group.MakerName());
    info.Out(&R::makerCode, group.MakerCode());
    info.Out(&R::productName, group.ProductName());
    info.Out(&R::productVersion, group.ProductVersion());
    info.Out(&R::typeCount, group.EffectTypeCount());
    return kStatusOK;
}

int TypeInfo(HostRecord<OstrelTypeInfo> info)
{
    using R = OstrelTypeInfo;
    // The index is not checked here; EffectType answers null for one it does not have.
    const CEffectTypeRTAS* type = Group().EffectType(info.In(&R::index));
    if (!type) {
        return kStatusBadArgument;
    }
    info.Out(&R::typeCode, type->TypeCode());
    info.Out(&R::pluginCode, type->PluginCode());
    info.Out(&R::category, type->CategoryCode());
    info.Out(&R::name, type->Name());
    info.Out(&R::inputs, ChannelsOfStemFormat(type->InputStem()));
    info.Out(&R::outputs, ChannelsOfStemFormat(type->OutputStem()));
    info.Out(&R::sideChain, type->HasFeature(kFeatureSideChainInput) ? 1 : 0);
    return kStatusOK;
}

// The new process's handle is the answer: a record without room for it makes none.
int NewProcess(HostRecord<OstrelNewProcess> request)
{
    using R = OstrelNewProcess;
    // Checked before anything is made: without the handle the host could not name the process,
    // which would hold its slot until UnloadGroup.
    request.Need(&R::process);
    const std::int32_t sampleRate = request.In(&R::sampleRate);
    const std::int32_t maxBlock = request.In(&R::maxBlock);
    const std::int32_t engineVersion = request.In(&R::engineVersion);
    const CEffectTypeRTAS* type = Group().EffectType(request.In(&R::typeIndex));
    // A maxBlock of 0 passes, since it means the host reports none. The upper limit on
    // engineVersion keeps the 16-bit cast below exact: 65535 survives it, while 65536 would become
    // 0.
    if (!type || !type->GetCreator() || sampleRate <= 0 || maxBlock < 0 || engineVersion < 0 ||
        engineVersion > 0xFFFF) {
        return kStatusBadArgument;
    }
    CEffectProcess::Environment environment;
    environment.sampleRate = sampleRate;
    environment.maxBlock = maxBlock;
    environment.mainInputs = ChannelsOfStemFormat(type->InputStem());
    environment.outputs = ChannelsOfStemFormat(type->OutputStem());
    environment.engineVersion = std::uint16_t(engineVersion);
    environment.callbacks = request.In(&R::callbacks);
    // The creator takes no arguments, so the environment has to be handed over before it is
    // called.
    CEffectProcess::SetNextEnvironment(environment);
    std::unique_ptr<CEffectProcess> made(type->GetCreator()());
    // made keeps ownership while process is a second pointer to the same object. If the cast
    // fails, returning destroys what the creator built.
    auto* process = dynamic_cast<CEffectProcessRTAS*>(made.get());
    if (!process) {
        return kStatusFailed;
    }
    for (int slot = 0; slot < HostDispatcher::kMaxProcesses; ++slot) {
        // Reset on every turn, because a failed compare-exchange overwrites expected with the
        // pointer it found; a stale value there could match an occupied slot.
        CEffectProcessRTAS* expected = nullptr;
        if (gSlots[slot].process.compare_exchange_strong(expected, process)) {
            // The slot owns the process from here on, so made must let go or it would delete a
            // process the table still lists.
            made.release();
            try {
                process->PublishHostControls();
            } catch (...) {
                // The slot is emptied before the delete, so no later lookup can return the dead
                // process. The rethrow then lets the entry point report the failure.
                gSlots[slot].process.store(nullptr);
                delete process;
                throw;
            }
            request.Out(&R::process, HandleOf(slot));
            return kStatusOK;
        }
    }
    // Reached when all 256 slots are taken; made still owns the new process and destroys it.
    return kStatusFailed;
}

int DeleteProcess(HostRecord<OstrelProcessRef> ref)
{
    const std::intptr_t slot = reinterpret_cast<std::intptr_t>(ref.In(&OstrelProcessRef::process)) - 1;
    if (slot < 0 || slot >= HostDispatcher::kMaxProcesses) {
        return kStatusBadArgument;
    }
    // Taking the pointer and emptying the slot is one atomic step, so of two deletes of the same
    // handle only one gets the process; the other finds null and is refused.
    CEffectProcessRTAS* process = gSlots[slot].process.exchange(nullptr);
    if (!process) {
        return kStatusBadArgument;
    }
    delete process;
    return kStatusOK;
}

int ProcessInfo(HostRecord<OstrelProcessInfo> info)
{
    using R = OstrelProcessInfo;
    CEffectProcessRTAS& process = ProcessOfRecord(info);
    info.Out(&R::controlCount, process.ControlCount());
    info.Out(&R::masterBypassIndex, process.MasterBypassIndex());
    // Starts at 0, which is the answer if HostLatency leaves it untouched.
    int latency = 0;
    process.HostLatency(&latency);
    info.Out(&R::latency, latency);
    info.Out(&R::maxBlock, process.MaxBlockSize());
    info.Out(&R::stateChangeCounter, process.StateChangeCounter());
    // A protocol 7 record ends before this field, so Out skips it and the call still succeeds. A
    // longer path is cut to 4095 bytes plus the terminator.
    info.Out(&R::savedDefault, process.SavedDefaultFile());
    return kStatusOK;
}

int ControlInfo(HostRecord<OstrelControlInfo> info)
{
    using R = OstrelControlInfo;
    CEffectProcessRTAS& process = ProcessOfRecord(info);
    const CPluginControl& control = ControlOf(process, info.In(&R::index));
    info.Out(&R::code, control.Code());
    info.Out(&R::name, control.Name());
    // Indexed by the control's own kind, so the order must follow that enumeration: kind 2 is
    // reported as kOstrelDiscrete. A kind added there needs an entry here.
    constexpr std::int32_t kKinds[] = {kOstrelOnOff, kOstrelList, kOstrelDiscrete, kOstrelLinear};
    info.Out(&R::kind, kKinds[int(control.Kind())]);
    info.Out(&R::min, control.PlainMin());
    info.Out(&R::max, control.PlainMax());
    info.Out(&R::step, control.PlainStep());
    info.Out(&R::defaultValue, control.PlainDefault());
    // A list's entries, or the texts of a discrete control's values.
    const auto* discrete = dynamic_cast<const CPluginControl_Discrete*>(&control);
    // A control that is not a CPluginControl_Discrete reports 0, and ControlEntry then refuses
    // every entry asked of it.
    info.Out(&R::entryCount, discrete ? discrete->Entries().size() : 0);
    info.Out(&R::automatable, control.IsAutomatable() ? 1 : 0);
    info.Out(&R::unit, control.Unit());
    info.Out(&R::parameterDefault, control.ParameterDefault());
    return kStatusOK;
}

int ControlEntry(HostRecord<OstrelControlEntry> entry)
{
    using R = OstrelControlEntry;
    CEffectProcessRTAS& process = ProcessOfRecord(entry);
    const auto* discrete =
        dynamic_cast<const CPluginControl_Discrete*>(&ControlOf(process, entry.In(&R::index)));
    const std::int32_t which = entry.In(&R::entry);
    // With three entries, 0 to 2 are accepted and 3 is refused. The null test comes first because
    // the size is read through discrete.
    if (!discrete || which < 0 || which >= int(discrete->Entries().size())) {
        return kStatusBadArgument;
    }
    entry.Out(&R::text, discrete->Entries()[which]);
    return kStatusOK;
}

int GetControl(HostRecord<OstrelControlValue> value)
{
    using R = OstrelControlValue;
    CEffectProcessRTAS& process = ProcessOfRecord(value);
    const CPluginControl& control = ControlOf(process, value.In(&R::index));
    // Read once, so that value, plain and text all describe the same setting even if the control
    // moves meanwhile.
    const std::int32_t encoded = control.Value();
    value.Out(&R::value, encoded);
    value.Out(&R::plain, control.ToPlain(encoded));
    value.Out(&R::text, control.ValueText(encoded));
    return kStatusOK;
}

int SetControl(HostRecord<OstrelControlValue> value)
{
    using R = OstrelControlValue;
    CEffectProcessRTAS& process = ProcessOfRecord(value);
    const std::int32_t index = value.In(&R::index);
    const CPluginControl& control = ControlOf(process, index);
    const bool usePlain = value.In(&R::usePlain) != 0;
    // plain is read only when it is asked for. It lies after value in the record, so a record that
    // ends before plain can still set a control by its encoded value.
    const double plain = usePlain ? value.In(&R::plain) : 0.0;
    // NaN is refused before the control converts it; infinities go on to FromPlain.
    if (usePlain && std::isnan(plain)) {
        return kStatusBadArgument;
    }
    const std::int32_t encoded = usePlain ? control.FromPlain(plain) : value.In(&R::value);
    // The change goes through the process, not the control, which is only held as const here; the
    // process's status is the answer.
    return process.HostSetControlValue(index, encoded);
}

int SideChain(HostRecord<OstrelSideChain> request)
{
    // Any non-zero value counts as connected.
    const bool connected = request.In(&OstrelSideChain::connected) != 0;
    ProcessOfRecord(request).HostChangesSideChain(connected);
    return kStatusOK;
}

int Render(HostRecord<OstrelRender> request)
{
    using R = OstrelRender;
    float** inputs = request.In(&R::inputs);
    float** outputs = request.In(&R::outputs);
    const std::int32_t frames = request.In(&R::frames);
    // The buffers and frame count pass through unchecked, and frames may exceed maxBlock, so
    // RenderAudio has to cope with both. Finding the process costs one atomic load and no lock.
    return ProcessOfRecord(request).RenderAudio(inputs, outputs, frames);
}

int Chunk(HostRecord<OstrelChunk> request)
{
    using R = OstrelChunk;
    CEffectProcessRTAS& process = ProcessOfRecord(request);
    const std::int32_t op = request.In(&R::op);
    const std::uint32_t chunkId = request.In(&R::chunkId);
    // Answered before buffer and capacity are read, so a host can ask for the size first with a
    // record that ends after chunkId, then allocate and call again.
    if (op == kOstrelChunkSize) {
        int size = 0;
        const int status = process.StateChunkSize(chunkId, &size);
        if (status == kStatusOK) {
            request.Out(&R::chunkSize, size);
        }
        return status;
    }
    unsigned char* buffer = request.In(&R::buffer);
    const std::int32_t capacity = request.In(&R::capacity);
    // The chunk is laid over the host's buffer, so there must be room for at least its header, for
    // set and compare as well as for get.
    if (!buffer || capacity < HostStateChunk::kHeaderSize) {
        return kStatusBadArgument;
    }
    HostStateChunk chunk(buffer, capacity);
    switch (op) {
    case kOstrelChunkGet: {
        const int status = process.WriteStateChunk(chunkId, &chunk);
        if (status == kStatusOK) {
            // The id is stamped only once the write has succeeded; on failure chunkSize is left as
            // the host passed it.
            chunk.SetChunkId(chunkId);
            request.Out(&R::chunkSize, chunk.TotalSize());
        }
        return status;
    }
    case kOstrelChunkSet:
        return process.ReadStateChunk(chunkId, &chunk);
    case kOstrelChunkCompare: {
        bool equal = false;
        const int status = process.CompareStateChunk(&chunk, &equal);
        if (status == kStatusOK) {
            request.Out(&R::equal, equal ? 1 : 0);
        }
        return status;
    }
    default:
        return kStatusBadArgument;
    }
}

int Preset(HostRecord<OstrelPreset> request)
{
    using R = OstrelPreset;
    CEffectProcessRTAS& process = ProcessOfRecord(request);
    std::string name;
    int status = kStatusBadArgument;
    // Count and select return directly because they have no name to give; name and load file break
    // out to the shared end, which writes the name only on success.
    switch (request.In(&R::op)) {
    case kOstrelPresetCount: {
        int count = 0;
        status = process.PresetCount(&count);
        if (status == kStatusOK) {
            request.Out(&R::count, count);
        }
        return status;
    }
    case kOstrelPresetName:
        status = process.PresetName(request.In(&R::index), &name);
        break;
    case kOstrelPresetSelect:
        return process.SelectPreset(request.In(&R::index));
    case kOstrelPresetLoadFile: {
        const char* path = request.In(&R::path);
        if (!path) {
            return kStatusBadArgument;
        }
        status = process.LoadPresetFile(path, &name);
        break;
    }
    default:
        return kStatusBadArgument;
    }
    if (status == kStatusOK) {
        request.Out(&R::name, name);
    }
    return status;
}

int EditorRect(HostRecord<OstrelEditorRect> request)
{
    using R = OstrelEditorRect;
    HostRect rect;
    // The rectangle goes into a local first, so a failed query leaves the host's four fields
    // unchanged.
    const int status = ProcessOfRecord(request).QueryEditorRect(&rect);
    if (status == kStatusOK) {
        request.Out(&R::top, rect.top);
        request.Out(&R::left, rect.left);
        request.Out(&R::bottom, rect.bottom);
        request.Out(&R::right, rect.right);
    }
    return status;
}

int EditorView(HostRecord<OstrelProcessRef> ref)
{
    return ProcessOfRecord(ref).LibraryCreateView();
}

// The view keeps the port and reads all of it as this build knows it, so the host's port must hold
// all of that.
int EditorPort(HostRecord<OstrelEditorAttach> request)
{
    const OstrelEditorPort* port = request.In(&OstrelEditorAttach::port);
    CEffectProcessRTAS& process = ProcessOfRecord(request);
    if (port) {
        // loop is the last field of the port, so a port that holds it holds everything before it.
        // The check comes before the attach, so a refused port never reaches the view; a null port
        // skips it and detaches.
        HostRecord<OstrelEditorPort>(const_cast<OstrelEditorPort*>(port)).Need(&OstrelEditorPort::loop);
    }
    process.AttachViewPort(const_cast<OstrelEditorPort*>(port));
    return kStatusOK;
}

int EditorDraw(HostRecord<OstrelEditorRect> request)
{
    using R = OstrelEditorRect;
    HostRect rect;
    rect.top = request.In(&R::top);
    rect.left = request.In(&R::left);
    rect.bottom = request.In(&R::bottom);
    rect.right = request.In(&R::right);
    ProcessOfRecord(request).LibraryDrawView(rect);
    return kStatusOK;
}

int EditorDump(HostRecord<OstrelEditorDump> request)
{
    const char* path = request.In(&OstrelEditorDump::path);
    if (!path) {
        return kStatusBadArgument;
    }
    // Holds is asked first because In would throw for a protocol 7 record, which ends after path;
    // such a host gets a dump by path alone.
    const char* name = request.Holds(&OstrelEditorDump::name) ? request.In(&OstrelEditorDump::name) : nullptr;
    // The folder counts only together with a name. It lies before name in the record, so a record
    // that holds name holds folder too.
    const int folder = name ? request.In(&OstrelEditorDump::folder) : -1;
    std::string leftBehind;
    int leftBehindError = 0;
    const int status = ProcessOfRecord(request).DumpEditor(path, folder, name, &leftBehind, &leftBehindError);
    // The write's reason stays in errno for the host, whatever the answer's copying does to it.
    const int reason = errno;
    // Written whatever the status, since a failed write is the case in which a file may be left
    // behind.
    request.Out(&OstrelEditorDump::leftBehind, leftBehind);
    request.Out(&OstrelEditorDump::leftBehindError, leftBehindError);
    errno = reason;
    return status;
}

int Idle(HostRecord<OstrelProcessRef> ref)
{
    ProcessOfRecord(ref).IdleTick();
    // Pending group events are handled on every process's idle call, after that process's own
    // tick; if the tick throws, they wait for the next one.
    if (gGroup) {
        gGroup->ProcessPendingEvents();
    }
    return kStatusOK;
}

} // namespace

int HostDispatcher::LoadGroup()
{
    // Loading again is a success that keeps the existing group and its processes.
    if (gGroup) {
        return kStatusOK;
    }
    std::unique_ptr<CEffectGroup> group(CreatePlugInGroup());
    if (!group) {
        return kStatusNoGroup;
    }
    // Initialised while still held locally: if this throws, the group is destroyed, gGroup stays
    // null and a later load starts afresh.
    group->InitPlugInGroup();
    gGroup = std::move(group);
    return kStatusOK;
}

int HostDispatcher::UnloadGroup()
{
    for (auto& slot : gSlots) {
        // Processes go before the group whose types created them. Empty slots yield null, which
        // delete ignores, so unloading with nothing loaded also succeeds.
        delete slot.process.exchange(nullptr);
    }
    gGroup.reset();
    return kStatusOK;
}

// Building the HostRecord already throws for a null record or a size below 4, so no handler starts
// with one. An unknown selector is refused without touching the record.
int HostDispatcher::Dispatch(std::int32_t selector, void* record)
{
    switch (selector) {
    case kOstrelGroupInfo:
        return GroupInfo(HostRecord<OstrelGroupInfo>(record));
    case kOstrelTypeInfo:
        return TypeInfo(HostRecord<OstrelTypeInfo>(record));
    case kOstrelNewProcess:
        return NewProcess(HostRecord<OstrelNewProcess>(record));
    case kOstrelDeleteProcess:
        return DeleteProcess(HostRecord<OstrelProcessRef>(record));
    case kOstrelProcessInfo:
        return ProcessInfo(HostRecord<OstrelProcessInfo>(record));
    case kOstrelControlInfo:
        return ControlInfo(HostRecord<OstrelControlInfo>(record));
    case kOstrelControlEntry:
        return ControlEntry(HostRecord<OstrelControlEntry>(record));
    case kOstrelGetControl:
        return GetControl(HostRecord<OstrelControlValue>(record));
    case kOstrelSetControl:
        return SetControl(HostRecord<OstrelControlValue>(record));
    case kOstrelSideChain:
        return SideChain(HostRecord<OstrelSideChain>(record));
    case kOstrelRender:
        return Render(HostRecord<OstrelRender>(record));
    case kOstrelChunk:
        return Chunk(HostRecord<OstrelChunk>(record));
    case kOstrelIdle:
        return Idle(HostRecord<OstrelProcessRef>(record));
    case kOstrelPreset:
        return Preset(HostRecord<OstrelPreset>(record));
    case kOstrelEditorRect:
        return EditorRect(HostRecord<OstrelEditorRect>(record));
    case kOstrelEditorView:
        return EditorView(HostRecord<OstrelProcessRef>(record));
    case kOstrelEditorPort:
        return EditorPort(HostRecord<OstrelEditorAttach>(record));
    case kOstrelEditorDraw:
        return EditorDraw(HostRecord<OstrelEditorRect>(record));
    case kOstrelEditorDump:
        return EditorDump(HostRecord<OstrelEditorDump>(record));
    case kOstrelHostEnding:
        // No HostRecord is built, because this selector comes with a null record, and neither the
        // group nor the slots are consulted, so it works without a loaded group.
        EndBundleWorkAtOnce();
        return kStatusOK;
    default:
        return kStatusBadArgument;
    }
}
