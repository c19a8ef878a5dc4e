// Process object, state side: the host's chunk around the plug-in's serialized state.
#include <cstring>

#include "core/IStateChunk.h"
#include "host/rtas/PluginProcess.h"

int PluginProcess::StateChunkCount(int* count)
{
    *count = 1;
    return kStatusOK;
}

int PluginProcess::StateChunkId(int index, FourCC* id)
{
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
    if (state.Size() > 0) {
        std::memcpy(chunk->Data(), state.GetBytes(), std::size_t(state.Size()));
    }
    return kStatusOK;
}

int PluginProcess::ReadStateChunk(FourCC id, HostStateChunk* chunk)
{
    if (id != mPlugInId || !mPlugIn || !chunk->HasValidSize()) {
        return kStatusBadChunk;
    }
    IStateChunk state;
    if (!state.AppendBytes(chunk->Data(), chunk->TotalSize() - HostStateChunk::kHeaderSize) ||
        mPlugIn->ReadState(&state, 0) <= 0) {
        return kStatusBadChunk;
    }
    for (int i = 0; i < mPlugIn->NParams(); ++i) {
        mPlugIn->SendParamToHost(i, 0.0);
    }
    BumpStateChangeCounter();
    return kStatusOK;
}

int PluginProcess::CompareStateChunk(HostStateChunk* chunk, bool* equal)
{
    if (chunk->ChunkId() != mPlugInId || !mPlugIn) {
        return kStatusBadChunk;
    }
    *equal = mPlugIn->StateEquals(chunk->Data(), 0);
    return kStatusOK;
}
