// The bundle's C entry points: no exception ever crosses into the host.
#include "platform/bundle/PluginEntryPoints.h"

#include <string>

#include "platform/bundle/BundleLocation.h"
#include "platform/bundle/HostDispatcher.h"
#include "platform/rtas/CProcess.h"
#include "platform/rtas/LibraryError.h"

// The protocol the descriptor reports: this build's, unless the build asks for another (the tests
// build such a bundle to see a host refuse it).
#ifndef OSTREL_REPORTED_HOST_PROTOCOL
#define OSTREL_REPORTED_HOST_PROTOCOL OSTREL_HOST_PROTOCOL_VERSION
#endif

namespace {
template <typename Call> int32_t Guarded(Call call)
{
    try {
        return call();
    } catch (const LibraryError& error) {
        return error.Code();
    } catch (...) {
        return kStatusFailed;
    }
}
} // namespace

extern "C" {

int32_t NewMachOPlugIn(void)
{
    return Guarded([] { return HostDispatcher::LoadGroup(); });
}

int32_t CloseMachOPlugIn(void)
{
    return Guarded([] { return HostDispatcher::UnloadGroup(); });
}

const char* CProcessGroupGetBundleRef(void)
{
    static std::string folder;
    try {
        folder = BundleLocation::BundleFolder();
    } catch (...) {
        folder.clear();
    }
    return folder.c_str();
}

int32_t CProcessGroupUseResourceFile(void)
{
    return CProcess::UseResourceFile();
}

void CProcessGroupRestoreResourceFile(int32_t previous)
{
    CProcess::RestoreResourceFile(previous);
}

int32_t CDSPDoHostCommand(void*)
{
    return kStatusFailed;
}

int32_t CDSPGetLoLong(void*)
{
    return kStatusFailed;
}

int32_t CDSPSendLoLong(void*)
{
    return kStatusFailed;
}

int32_t Dispatcher(int32_t selector, void* record)
{
    return Guarded([&] { return HostDispatcher::Dispatch(selector, record); });
}

const OstrelRoutineDescriptor _PI_GetRoutineDescriptor = {OSTREL_REPORTED_HOST_PROTOCOL, &Dispatcher};
}
