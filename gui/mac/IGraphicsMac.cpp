// The GUI object's operating-system services: bundle identity, images and folders.
#include "gui/mac/IGraphicsMac.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>

#include "core/TraceCall.h"
#include "gui/mac/UserFolders.h"
#include "platform/BundleLocation.h"
#include "platform/raster/RasterPng.h"

namespace {

// The resource name of an image: its last path component, when its extension is "png" in any case.
bool ResourceNameOf(const char* name, std::string* out)
{
    if (!name || !name[0])
        return false;
    const char* dot = std::strrchr(name, '.');
    const char* extension = dot ? dot + 1 : name;
    if (strcasecmp(extension, "png") != 0)
        return false;
    const char* slash = std::strrchr(name, '/');
    const std::string component(slash ? slash + 1 : name);
    const size_t stem = component.rfind('.');
    if (stem == 0 || stem == std::string::npos)
        return false; // ".png" alone names nothing
    // Resources are found by their base name with the type "png".
    *out = component.substr(0, stem) + ".png";
    return true;
}

bool IsFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

IGraphicsMac::IGraphicsMac(PluginBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps)
{
}

IGraphicsMac::~IGraphicsMac() = default;

RasterBitmap* IGraphicsMac::LoadResourcePNG(const std::string& resourceFolder, const char* name)
{
    std::string component;
    if (resourceFolder.empty() || !ResourceNameOf(name, &component))
        return nullptr;
    const std::filesystem::path folder(resourceFolder);
    for (const std::filesystem::path& candidate : {folder / component, folder / "img" / component}) {
        if (IsFile(candidate))
            return RasterLoadPNG(candidate.c_str());
    }
    TraceCall("LoadResourcePNG", __LINE__, "%s not found", component.c_str());
    return nullptr;
}

RasterBitmap* IGraphicsMac::LoadBundlePNG(const char* bundleIdentifier, const char* name)
{
    if (!bundleIdentifier || !bundleIdentifier[0])
        return nullptr;
    return LoadResourcePNG(BundleLocation::ResourceFolder(), name);
}

RasterBitmap* IGraphicsMac::LoadBundleImage(int, const char* name)
{
    return LoadBundlePNG(mBundleID.Get(), name);
}

void IGraphicsMac::GetExecutablePath(StrBuf* path)
{
    if (!path || mBundleID.Empty() || BundleLocation::BundleFolder().empty())
        return;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&BundleLocation::BundleFolder), &info) && info.dli_fname)
        path->Set(info.dli_fname);
}

void IGraphicsMac::GetPluginFolder(StrBuf* folder)
{
    // An empty identifier names no bundle.
    if (folder == nullptr || mBundleID.Empty())
        return;
    PluginFolderOf(BundleLocation::BundleFolder(), folder);
}

void IGraphicsMac::GetDesktopFolder(StrBuf* folder)
{
    const char* home = std::getenv("HOME");
    if (!folder || !home || home[0] != '/')
        return;
    std::string desktop(home);
    if (desktop.back() != '/')
        desktop += '/';
    desktop += "Desktop";
    folder->Set(desktop.c_str());
}

void IGraphicsMac::GetAppSupportFolder(StrBuf* folder)
{
    if (!folder)
        return;
    StrBuf found;
    GetUserAppSupportFolder(&found);
    if (!found.Empty())
        folder->Set(found.Get());
}

bool IGraphicsMac::PluginFolderOf(const std::string& bundleFolder, StrBuf* folder)
{
    if (folder == nullptr || bundleFolder.empty())
        return false;
    std::string parent = std::filesystem::path(bundleFolder).parent_path().string();
    if (parent.empty() || parent.back() != '/')
        parent += '/';
    folder->Set(parent.c_str());
    return true;
}
