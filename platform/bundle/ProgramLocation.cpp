// The running program's file from the kernel's link, else from the name it was started by.
#include "platform/bundle/ProgramLocation.h"

#include <sys/auxv.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {
// The path with every link resolved, when it leads to a regular file; "" otherwise.
std::string RegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    struct stat info {};
    if (error || stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return resolved.string();
}
} // namespace

std::string ProgramLocation::FileOfStartName(const std::string& name, const std::string& folder)
{
    if (name.empty()) {
        return {};
    }
    return RegularFile(name.front() == '/' ? std::filesystem::path(name)
                                           : std::filesystem::path(folder) / name);
}

std::string ProgramLocation::ProgramFile()
{
    // A deleted program's link ends in " (deleted)" and leads to no file.
    if (std::string file = RegularFile("/proc/self/exe"); !file.empty()) {
        return file;
    }
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return name && !error ? FileOfStartName(name, folder.string()) : std::string();
}
