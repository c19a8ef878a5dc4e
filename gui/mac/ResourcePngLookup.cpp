// Image names reduced to their resource name and looked up in the two folders that may hold them.
#include "gui/mac/ResourcePngLookup.h"

#include <cstring>
#include <filesystem>
#include <strings.h>

#include "core/TraceCall.h"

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

std::string ResourcePngLookup::Find(const std::string& resourceFolder, const char* name)
{
    std::string component;
    if (resourceFolder.empty() || !ResourceNameOf(name, &component))
        return {};
    const std::filesystem::path folder(resourceFolder);
    for (const std::filesystem::path& candidate : {folder / component, folder / "img" / component}) {
        if (IsFile(candidate))
            return candidate.string();
    }
    TraceCall("ResourcePngLookup", __LINE__, "%s not found", component.c_str());
    return {};
}
