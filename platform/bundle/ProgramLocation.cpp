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

// The kernel maps a program's interpreter (the dynamic loader) and gives its place as AT_BASE; it
// gives none where it started the loader itself, which then loaded this program as a file it was
// asked to run.
bool StartedThroughLoader()
{
    return getauxval(AT_BASE) == 0;
}

// The file of the name the program was started by, which the kernel keeps and which a loader started
// as a command sets to the program's name.
std::string FileOfOwnStartName()
{
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!name || !*name) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path folder =
        name[0] == '/' ? std::filesystem::path() : std::filesystem::current_path(error);
    return error ? std::string() : ProgramLocation::FileOfStartName(name, folder.string());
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
    if (std::string file = RegularFile("/proc/self/exe"); !file.empty() && !StartedThroughLoader()) {
        return file;
    }
    return FileOfOwnStartName();
}

std::string ProgramLocation::LoaderFile()
{
    return StartedThroughLoader() ? RegularFile("/proc/self/exe") : std::string();
}
