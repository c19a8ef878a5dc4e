// Where the loaded plug-in bundle lies, found from the library this code was loaded from.
#pragma once

#include <string>

class BundleLocation {
public:
    // The bundle folder ("…/Ostrel.bundle") when this code runs from "<bundle>/Contents/<arch>/<lib>",
    // empty otherwise (for example in a test program).
    static std::string BundleFolder();
    // The file this code was loaded from (the library, or a test program), links resolved where the
    // path can be followed; empty when the system cannot tell.
    static std::string LibraryPath();
    // The folder below Contents/ that holds a bundle's library on this machine ("x86_64").
    static const char* ArchFolder();
    // The bundle's resource folder ("<bundle>/Contents/Resources"), empty without a bundle.
    static std::string ResourceFolder();
    // The bundle folder of a library path, by the same rule.
    static std::string BundleFolderOf(const std::string& libraryPath);
    // The file:// URL of a file in the bundle's resource folder; empty without a bundle.
    static std::string ResourceUrl(const std::string& name);
    // The file:// URL of an absolute path: every byte but letters, digits, "-", ".", "_", "~" and
    // "/" written as "%" and two upper-case hexadecimal digits.
    static std::string FileUrl(const std::string& path);
};
