// Instance calls: creation, controls, render and the state chunk through the dispatcher.
#include "tools/host/HostInstance.h"

#include <cstring>

#include "core/PresetDocument.h"

#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"

// Drives one plug-in instance through the bundle's dispatcher: a method fills a zeroed record,
// usually with the process handle in it, sends it under a selector with HostBundle::Call, and
// reads the answers out of the same record, where status 0 is success. Create has to come first,
// as it obtains the handle the other calls send and the list FindControl searches. State travels
// as one chunk of bytes, which SaveState fetches, LoadState hands back and ParamValue parses. The
// destructor gives the handle back through the bundle, so the bundle must outlive the instance.
HostInstance::~HostInstance()
{
    if (mProcess) {
        OstrelProcessRef ref{};
        ref.process = mProcess;
        mBundle.Call(kOstrelDeleteProcess, &ref);
    }
}

// Meant to run once per instance: a second run would replace the handle and append to the controls
// already listed. On a false answer the instance may still hold a handle and the controls read so
// far.
bool HostInstance::Create(int typeIndex, int sampleRate, int maxBlock, std::string* error)
{
    OstrelNewProcess request{};
    request.typeIndex = typeIndex;
    request.sampleRate = sampleRate;
    request.maxBlock = maxBlock;
    request.engineVersion = 0x0A00;
    // The lambda captures nothing, so it can serve as a plain function pointer; the instance
    // reaches it through context. That address stays good because the class cannot be copied.
    request.callbacks.context = this;
    request.callbacks.message = [](void* context, const void* bytes, int32_t length) {
        auto* self = static_cast<HostInstance*>(context);
        if (self->onMessage) {
            self->onMessage(bytes, length);
        }
    };
    const int status = mBundle.Call(kOstrelNewProcess, &request);
    if (status != 0) {
        *error = "the plug-in could not be made (status " + std::to_string(status) + ")";
        return false;
    }
    // Kept before the controls are read, so that the destructor still deletes the process when a
    // control below fails.
    mProcess = request.process;
    mSampleRate = sampleRate;
    OstrelProcessInfo info{};
    info.process = mProcess;
    mBundle.Call(kOstrelProcessInfo, &info);
    // Controls are numbered from 1 up to and including the count, while a control's entries are
    // numbered from 0.
    for (int index = 1; index <= info.controlCount; ++index) {
        OstrelControlInfo control{};
        control.process = mProcess;
        control.index = index;
        if (mBundle.Call(kOstrelControlInfo, &control) != 0) {
            *error = "control " + std::to_string(index) + " cannot be read";
            return false;
        }
        HostControl c;
        c.index = index;
        c.code = control.code;
        c.name = control.name;
        // A name "Output\nOut" gives "Output"; without a newline find answers npos and substr
        // takes the whole name.
        c.display = c.name.substr(0, c.name.find('\n'));
        c.kind = control.kind;
        c.min = control.min;
        c.max = control.max;
        c.step = control.step;
        c.defaultValue = control.defaultValue;
        c.automatable = control.automatable != 0;
        c.unit = control.unit;
        c.parameterDefault = control.parameterDefault;
        for (int e = 0; e < control.entryCount; ++e) {
            OstrelControlEntry entry{};
            entry.process = mProcess;
            entry.index = index;
            entry.entry = e;
            mBundle.Call(kOstrelControlEntry, &entry);
            // One text goes in per entry number, so entries[e] belongs to entry e.
            c.entries.emplace_back(entry.text);
        }
        mControls.push_back(std::move(c));
    }
    return true;
}

// The first match wins when display names repeat. The pointer leads into mControls, which only
// Create changes.
const HostControl* HostInstance::FindControl(const std::string& name) const
{
    for (const auto& control : mControls) {
        if (control.display == name) {
            return &control;
        }
    }
    return nullptr;
}

bool HostInstance::SetPlain(int index, double plain)
{
    OstrelControlValue value{};
    value.process = mProcess;
    value.index = index;
    value.usePlain = 1;
    value.plain = plain;
    return mBundle.Call(kOstrelSetControl, &value) == 0;
}

// The three results are written only on success; a refused call leaves the caller's values as they
// were.
bool HostInstance::Get(int index, std::int32_t* encoded, double* plain, std::string* text) const
{
    OstrelControlValue value{};
    value.process = mProcess;
    value.index = index;
    if (mBundle.Call(kOstrelGetControl, &value) != 0) {
        return false;
    }
    *encoded = value.value;
    *plain = value.plain;
    *text = value.text;
    return true;
}

bool HostInstance::ParamValue(const std::string& name, double* plain)
{
    std::vector<unsigned char> chunk;
    std::string error;
    // The data: the document's length, then the document.
    constexpr std::size_t kDocumentAt = HostStateChunk::kHeaderSize + sizeof(std::int32_t);
    // A chunk of exactly kDocumentAt bytes has a header and a length but no document, hence <=.
    // The check also keeps the iterator below within the chunk.
    if (!SaveState(&chunk, &error) || chunk.size() <= kDocumentAt) {
        return false;
    }
    OstrelGroupInfo group{};
    mBundle.Call(kOstrelGroupInfo, &group);
    // The copy ends in a null, which the raw chunk need not have and c_str() needs.
    const std::string text(chunk.begin() + std::ptrdiff_t(kDocumentAt), chunk.end());
    PresetDocument document;
    if (!PresetDocument::Read(text.c_str(), group.makerName, group.productName, &document)) {
        return false;
    }
    for (const PresetDocument::Param& param : document.params) {
        if (param.name == name) {
            *plain = param.value;
            return true;
        }
    }
    return false;
}

// Asked afresh on each call rather than kept from Create, so a latency that changes during the run
// shows.
int HostInstance::Latency() const
{
    OstrelProcessInfo info{};
    info.process = mProcess;
    mBundle.Call(kOstrelProcessInfo, &info);
    return info.latency;
}

std::string HostInstance::SavedDefault() const
{
    OstrelProcessInfo info{};
    info.process = mProcess;
    return mBundle.Call(kOstrelProcessInfo, &info) == 0 ? info.savedDefault : "";
}

int HostInstance::MaxBlock() const
{
    OstrelProcessInfo info{};
    info.process = mProcess;
    mBundle.Call(kOstrelProcessInfo, &info);
    return info.maxBlock;
}

bool HostInstance::SetSideChain(bool connected)
{
    OstrelSideChain request{};
    request.process = mProcess;
    request.connected = connected ? 1 : 0;
    return mBundle.Call(kOstrelSideChain, &request) == 0;
}

// The channel pointers are passed on without a channel count, so the arrays must match the
// instance's type and side-chain setting.
bool HostInstance::Render(float** inputs, float** outputs, int frames)
{
    OstrelRender request{};
    request.process = mProcess;
    request.inputs = inputs;
    request.outputs = outputs;
    request.frames = frames;
    return mBundle.Call(kOstrelRender, &request) == 0;
}

// Works in two calls on one record: the first answers the size, the second fills a buffer of that
// size. If the second fails, the chunk has already been resized and its old content is gone.
bool HostInstance::SaveState(std::vector<unsigned char>* chunk, std::string* error)
{
    OstrelChunk request{};
    request.process = mProcess;
    request.op = kOstrelChunkSize;
    request.chunkId = kStateChunkId;
    int status = mBundle.Call(kOstrelChunk, &request);
    if (status == 0) {
        chunk->assign(static_cast<std::size_t>(request.chunkSize), 0);
        request.op = kOstrelChunkGet;
        request.buffer = chunk->data();
        request.capacity = request.chunkSize;
        status = mBundle.Call(kOstrelChunk, &request);
    }
    if (status != 0) {
        *error = "the plug-in's state cannot be written (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

FourCC HostInstance::ChunkIdOf(const std::vector<unsigned char>& chunk)
{
    FourCC id = 0;
    if (chunk.size() >= std::size_t(HostStateChunk::kHeaderSize)) {
        // Copied bytewise, since the id's place in the byte buffer need not be aligned for a
        // FourCC.
        std::memcpy(&id, chunk.data() + HostStateChunk::kChunkIdOffset, sizeof id);
    }
    return id;
}

// The chunk is not const because the record's buffer pointer also serves SaveState, where the
// bundle writes through it. A chunk too short for a header is still sent, under id 0.
int HostInstance::LoadState(std::vector<unsigned char>& chunk)
{
    OstrelChunk request{};
    request.process = mProcess;
    request.op = kOstrelChunkSet;
    // The chunk's own id, so that the plug-in refuses another plug-in's state.
    request.chunkId = ChunkIdOf(chunk);
    request.buffer = chunk.data();
    request.capacity = static_cast<int32_t>(chunk.size());
    return mBundle.Call(kOstrelChunk, &request);
}

std::vector<std::string> HostInstance::PresetNames() const
{
    OstrelPreset request{};
    request.process = mProcess;
    request.op = kOstrelPresetCount;
    std::vector<std::string> names;
    if (mBundle.Call(kOstrelPreset, &request) != 0) {
        return names;
    }
    // Taken out of the record before the loop sends the same record again for each name.
    const int count = request.count;
    for (int index = 0; index < count; ++index) {
        request.op = kOstrelPresetName;
        request.index = index;
        // A refused name becomes an empty string rather than being skipped, so a position in the
        // list stays the index SelectPreset takes.
        names.emplace_back(mBundle.Call(kOstrelPreset, &request) == 0 ? request.name : "");
    }
    return names;
}

int HostInstance::SelectPreset(int index)
{
    OstrelPreset request{};
    request.process = mProcess;
    request.op = kOstrelPresetSelect;
    request.index = index;
    return mBundle.Call(kOstrelPreset, &request);
}

// The record only borrows the path's characters, which live as long as the call. On a failure the
// name is left untouched.
int HostInstance::LoadPresetFile(const std::string& path, std::string* name)
{
    OstrelPreset request{};
    request.process = mProcess;
    request.op = kOstrelPresetLoadFile;
    request.path = path.c_str();
    const int status = mBundle.Call(kOstrelPreset, &request);
    if (status == 0) {
        *name = request.name;
    }
    return status;
}
