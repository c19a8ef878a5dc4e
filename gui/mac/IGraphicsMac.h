// The GUI object the plug-in creates: the window engine with the services that need the operating
// system. Here: the plug-in bundle's identity, images and folders; the window part comes with the
// window layer.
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

    // A PNG image of the bundle with that identifier (the loaded plug-in bundle; an empty or null
    // identifier finds none): the name's last path component, whose extension must be "png" in
    // any case, looked up in the bundle's Contents/Resources/ and then Contents/Resources/img/. A
    // new raster the caller owns, or null when anything fails.
    static RasterBitmap* LoadBundlePNG(const char* bundleIdentifier, const char* name);
    // The same lookup in a given resource folder.
    static RasterBitmap* LoadResourcePNG(const std::string& resourceFolder, const char* name);

    // LoadBundlePNG with this object's bundle identifier; the id is not used.
    RasterBitmap* LoadBundleImage(int id, const char* name) override;
    // The bundle's executable (the loaded library); unchanged without a bundle.
    void GetExecutablePath(StrBuf* path) override;
    // The folder that holds the loaded plug-in bundle, followed by "/". Without a bundle identifier,
    // or when this code was not loaded from a bundle, folder is left unchanged.
    void GetPluginFolder(StrBuf* folder) override;
    // $HOME/Desktop (no trailing "/"); unchanged without a usable HOME.
    void GetDesktopFolder(StrBuf* folder) override;
    // The user's Application Support folder (GetUserAppSupportFolder).
    void GetAppSupportFolder(StrBuf* folder) override;

    // The same for a given bundle folder: false, folder unchanged, when bundleFolder is empty.
    static bool PluginFolderOf(const std::string& bundleFolder, StrBuf* folder);

private:
    StrBuf mBundleID;
};
