// The GUI object's operating-system services: bundle identity and folders.
#include "gui/mac/IGraphicsMac.h"

#include <filesystem>

#include "platform/BundleLocation.h"

IGraphicsMac::IGraphicsMac(PluginBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps)
{
}

IGraphicsMac::~IGraphicsMac() = default;

void IGraphicsMac::GetPluginFolder(StrBuf* folder)
{
    // An empty identifier names no bundle.
    if (folder == nullptr || mBundleID.Empty())
        return;
    PluginFolderOf(BundleLocation::BundleFolder(), folder);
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
