// Bundle folder from the loaded library's own path (dladdr).
#include "platform/bundle/BundleLocation.h"

#include <dlfcn.h>

#include <cctype>

#include <filesystem>

// Works on the text of the path alone and does not look at the disk. From
// "/p/Ostrel.bundle/Contents/x86_64/lib.so" it goes up to "x86_64", then "Contents", and returns
// "/p/Ostrel.bundle". Only the name "Contents" is checked, not that of the architecture folder.
std::string BundleLocation::BundleFolderOf(const std::string& libraryPath)
{
    namespace fs = std::filesystem;
    const fs::path archFolder = fs::path(libraryPath).parent_path();
    const fs::path contents = archFolder.parent_path();
    if (libraryPath.empty() || contents.filename() != "Contents") {
        return {};
    }
    return contents.parent_path().string();
}

std::string BundleLocation::BundleFolder()
{
    return BundleFolderOf(LibraryPath());
}

std::string BundleLocation::LibraryPath()
{
    Dl_info info{};
    // The address of a function of this class makes dladdr name the library holding this code, not
    // the host program that loaded it.
    if (!dladdr(reinterpret_cast<void*>(&BundleLocation::BundleFolder), &info) || !info.dli_fname) {
        return {};
    }
    std::error_code error;
    // With the error argument a path that cannot be resolved does not throw; the loader's own name
    // for the file is returned instead.
    const auto path = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string(info.dli_fname) : path.string();
}

const char* BundleLocation::ArchFolder()
{
    return OSTREL_BUNDLE_ARCH;
}

std::string BundleLocation::ResourceFolder()
{
    const std::string bundle = BundleFolder();
    return bundle.empty() ? std::string() : bundle + "/Contents/Resources";
}

std::string BundleLocation::ResourceUrl(const std::string& name)
{
    const std::string folder = ResourceFolder();
    return folder.empty() ? std::string() : FileUrl(folder + "/" + name);
}

std::string BundleLocation::FileUrl(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            url += c;
        } else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}
