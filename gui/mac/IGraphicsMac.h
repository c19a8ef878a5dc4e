// The GUI object the plug-in creates: the window engine with the services that need the operating
// system, starting with the plug-in bundle's identity and folder.
#pragma once

#include <string>

#include "core/StrBuf.h"
#include "gui/framework/IGraphics.h"

class IGraphicsMac : public IGraphics {
public:
    // The identifier the plug-in bundle is installed under.
    static constexpr const char* kBundleIdentifier = "com.velmorande.ostrel.rtas";

    // The window engine for the plug-in, without a bundle identifier until the plug-in sets it.
    IGraphicsMac(PluginBase* plug, int width, int height, int fps);
    ~IGraphicsMac() override;

    void SetBundleID(const char* bundleIdentifier) { mBundleID.Set(bundleIdentifier); }
    const StrBuf& BundleID() const { return mBundleID; }

    // The folder that holds the loaded plug-in bundle, followed by "/". Without a bundle identifier,
    // or when this code was not loaded from a bundle, folder is left unchanged.
    void GetPluginFolder(StrBuf* folder) override;

    // The same for a given bundle folder: false, folder unchanged, when bundleFolder is empty.
    static bool PluginFolderOf(const std::string& bundleFolder, StrBuf* folder);

private:
    StrBuf mBundleID;
};
