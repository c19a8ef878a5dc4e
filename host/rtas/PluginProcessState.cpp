// Process object, state side: the host's chunk around the plug-in's serialized state, and presets.
#include <sys/stat.h>

#include <cstring>

#include "core/IStateChunk.h"
#include "host/rtas/PluginProcess.h"

// Wraps the plug-in's serialized state in the host's single chunk and gives the host access to the
// presets. The size and write calls each serialize the state anew instead of sharing a stored
// copy. A successful chunk read, preset selection or file load ends in SendAllParamsAfterRestore,
// so the controls follow the restored parameters.
int PluginProcess::StateChunkCount(int* count)
{
    *count = 1;
    return kStatusOK;
}

int PluginProcess::StateChunkId(int index, FourCC* id)
{
    // Chunk indices count from 1, so 0 is refused as well.
    if (index != 1) {
        return kStatusBadChunk;
    }
    *id = mPlugInId;
    return kStatusOK;
}

int PluginProcess::StateChunkSize(FourCC id, int* size)
{
    IStateChunk state;
    if (id != mPlugInId || !mPlugIn || !mPlugIn->WriteState(&state)) {
        return kStatusBadChunk;
    }
    *size = state.Size() + HostStateChunk::kHeaderSize;
    return kStatusOK;
}

int PluginProcess::WriteStateChunk(FourCC id, HostStateChunk* chunk)
{
    IStateChunk state;
    if (id != mPlugInId || !mPlugIn || !mPlugIn->WriteState(&state)) {
        return kStatusBadChunk;
    }
    // A state that grew since the size answer must not run past the host's buffer.
    if (state.Size() > chunk->DataCapacity()) {
        return kStatusBadChunk;
    }
    chunk->SetTotalSize(state.Size() + HostStateChunk::kHeaderSize);
    // An empty state leaves just the header; memcpy needs valid pointers even for zero bytes.
    if (state.Size() > 0) {
        std::memcpy(chunk->Data(), state.GetBytes(), std::size_t(state.Size()));
    }
    return kStatusOK;
}

int PluginProcess::ReadStateChunk(FourCC id, HostStateChunk* chunk)
{
    // The size test has to come before the subtraction below, which would give a negative length
    // for a total shorter than the header.
    if (id != mPlugInId || !mPlugIn || !chunk->HasValidSize()) {
        return kStatusBadChunk;
    }
    IStateChunk state;
    if (!state.AppendBytes(chunk->Data(), chunk->TotalSize() - HostStateChunk::kHeaderSize) ||
        mPlugIn->ReadState(&state, 0) <= 0) {
        return kStatusBadChunk;
    }
    SendAllParamsAfterRestore();
    return kStatusOK;
}

void PluginProcess::SendAllParamsAfterRestore()
{
    for (int i = 0; i < mPlugIn->NParams(); ++i) {
        // PluginRTAS ignores the 0.0 and encodes the parameter's current value.
        mPlugIn->SendParamToHost(i, 0.0);
    }
    BumpStateChangeCounter();
}

int PluginProcess::CompareStateChunk(HostStateChunk* chunk, bool* equal)
{
    if (chunk->ChunkId() != mPlugInId || !mPlugIn) {
        return kStatusBadChunk;
    }
    *equal = mPlugIn->StateEquals(chunk->Data(), 0);
    return kStatusOK;
}

int PluginProcess::PresetCount(int* count)
{
    *count = mPlugIn ? mPlugIn->HostPresetCount() : 0;
    return kStatusOK;
}

int PluginProcess::PresetName(int index, std::string* name)
{
    if (!mPlugIn || index < 0 || index >= mPlugIn->HostPresetCount()) {
        return kStatusBadArgument;
    }
    *name = mPlugIn->HostPresetName(index).Get();
    return kStatusOK;
}

int PluginProcess::SelectPreset(int index)
{
    if (!mPlugIn || index < 0 || index >= mPlugIn->HostPresetCount()) {
        return kStatusBadArgument;
    }
    // A failed recall returns before the send, so the controls stay as they were.
    if (!mPlugIn->SelectHostPreset(index)) {
        return kStatusFailed;
    }
    SendAllParamsAfterRestore();
    return kStatusOK;
}

int PluginProcess::LoadPresetFile(const char* path, std::string* name)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file passes while a directory is
    // refused.
    if (!mPlugIn || !path || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return kStatusBadArgument;
    }
    // The name goes through a local, so the caller's string changes only on success.
    StrBuf presetName;
    if (!mPlugIn->LoadHostPresetFile(path, &presetName)) {
        return kStatusFailed;
    }
    *name = presetName.Get();
    SendAllParamsAfterRestore();
    return kStatusOK;
}
