// Where an image the editor names lies among the plug-in bundle's resources: the one lookup by which
// the window layer loads its images and the report of missing images explains them.
#pragma once

#include <string>

class ResourcePngLookup {
public:
    // The path of the named image in the resource folder: the name's last path component, whose
    // extension must be "png" in any case, looked up in resourceFolder/ and then resourceFolder/img/.
    // The file is neither decoded nor opened. Empty when the folder is empty, the name is not such a
    // name, or neither folder holds a file of that name.
    static std::string Find(const std::string& resourceFolder, const char* name);
};
