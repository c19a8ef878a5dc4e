// Where the loaded plug-in bundle lies, found from the library this code was loaded from.
#pragma once

#include <string>

class BundleLocation {
public:
    // The bundle folder ("…/Ostrel.bundle") when this code runs from "<bundle>/Contents/<arch>/<lib>",
    // empty otherwise (for example in a test program).
    static std::string BundleFolder();
    // The bundle's resource folder ("<bundle>/Contents/Resources"), empty without a bundle.
    static std::string ResourceFolder();
    // The bundle folder of a library path, by the same rule.
    static std::string BundleFolderOf(const std::string& libraryPath);
};
