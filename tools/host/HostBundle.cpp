// Bundle loading through dlopen and the exported entry points.
#include "tools/host/HostBundle.h"
#include "core/CLocaleText.h"

#include <dlfcn.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"
#include "tools/host/ElfExtent.h"

// The bundle's font layer runs fontconfig, which loses a few hundred bytes for good while it parses
// its configuration; the bundle is kept loaded (RTLD_NODELETE) so LeakSanitizer can name the library
// at exit, and this list lets it pass.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// What the tool says on standard error is part of its interface: the count of suppressed leaks stays
// out of it.
extern "C" __attribute__((weak)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

namespace {
// The dispatcher of the bundle whose group is open, for EndAtOnce.
std::atomic<OstrelDispatcherProc> gOpenDispatcher{nullptr};
} // namespace

HostBundle::~HostBundle()
{
    if (mClose) {
        mClose();
        gOpenDispatcher.store(nullptr);
    }
    if (mLibrary) {
        dlclose(mLibrary);
    }
}

namespace {
// The library a bundle argument names (HostBundle::LibraryPath), before it is opened; "" with *error
// set for a folder that holds none.
std::string NamedLibrary(const std::string& given, const std::string& inside, std::string* error)
{
    std::string library = given.find('/') == std::string::npos ? "./" + given : given;
    struct stat info {};
    if (stat(library.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        library += "/" + inside;
        // A library there that cannot be reached is named with its reason when it is opened.
        const bool reached = stat(library.c_str(), &info) == 0;
        if (reached ? !S_ISREG(info.st_mode) : errno == ENOENT || errno == ENOTDIR) {
            *error = PrintableText(given) + " is a folder without " + inside +
                     ": give the library, PATH/Ostrel.so, or the bundle folder that holds it";
            return {};
        }
    }
    return library;
}

// The loader's reason for its last failure, in the C locale's English as every other word of the tool's
// messages, whatever the user's locale: dlerror translates it in the thread's locale when asked.
std::string LoaderErrorText()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = c ? uselocale(c) : locale_t(0);
    const char* reason = dlerror();
    std::string text = reason ? reason : "unknown reason";
    if (c) {
        uselocale(previous);
    }
    return text;
}

// Whether the library is a regular file that can be read and holds every byte the loader maps from
// it; false with *error set otherwise. Opened without blocking and looked at before the loader sees it.
bool IsWholeLibrary(const std::string& library, std::string* error)
{
    int fd = -1;
    const OutsideDocument::FileStatus status = OutsideDocument::Open(library.c_str(), &fd);
    if (status != OutsideDocument::FileStatus::kRead) {
        const bool unreadable = status == OutsideDocument::FileStatus::kUnreadable;
        *error = "the bundle " + PrintableText(library) + " " + OutsideDocument::Describe(status) +
                 (unreadable ? ": " + SystemErrorText(errno) : std::string());
        return false;
    }
    // The loader maps the segments the headers name without looking at the file's length, and a
    // page of them past its end kills the process (SIGBUS) once touched.
    const ElfExtent extent = ElfExtent::Of(fd);
    close(fd);
    if (extent.CutShort()) {
        *error = "the bundle " + PrintableText(library) +
                 " is cut short (an interrupted copy or install, or a full disk): it is " +
                 std::to_string(extent.length) + " bytes long, where its ELF headers need at least " +
                 std::to_string(extent.needed);
        return false;
    }
    return true;
}
} // namespace

std::string HostBundle::LibraryPath(const std::string& given, const std::string& inside, std::string* error)
{
    std::string library = NamedLibrary(given, inside, error);
    return !library.empty() && IsWholeLibrary(library, error) ? library : std::string();
}

std::string HostBundle::DefaultBundle(const std::string& program, const std::string& fromProgram,
                                      std::string* error)
{
    const char* const give = "give one with --bundle or OSTREL_BUNDLE";
    if (program.empty()) {
        *error =
            std::string("cannot find ostrel-host's own file (there is no /proc/self/exe and the name it was "
                        "started by leads to none), beside which it looks for its bundle: ") +
            give;
        return {};
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(program).parent_path();
    const fs::path looked = (folder / fromProgram).lexically_normal();
    const std::string where = "where ostrel-host looks for the one built or installed with it (" +
                              fromProgram + " from its own folder, " + PrintableText(folder.string()) + ")";
    std::error_code failed;
    const fs::path found = fs::canonical(looked, failed);
    const bool missing =
        failed == std::errc::no_such_file_or_directory || failed == std::errc::not_a_directory;
    if (failed && !missing) {
        // There, but not for this user: an install whose folders kept a narrow umask, say.
        *error = "the bundle at " + PrintableText(looked.string()) + ", " + where +
                 ", cannot be reached: " + SystemErrorText(failed.value());
        return {};
    }
    if (failed || !fs::is_directory(found, failed)) {
        *error = "no bundle at " + PrintableText(looked.string()) + ", " + where + ": " + give;
        return {};
    }
    return found.string();
}

HostBundle::LoadResult HostBundle::CheckProtocol(const std::string& libraryPath)
{
    const auto* descriptor =
        static_cast<const OstrelRoutineDescriptor*>(dlsym(mLibrary, "_PI_GetRoutineDescriptor"));
    if (descriptor && descriptor->protocolVersion == OSTREL_HOST_PROTOCOL_VERSION) {
        return LoadResult::kLoaded;
    }
    const std::string own = std::to_string(OSTREL_HOST_PROTOCOL_VERSION);
    if (!descriptor) {
        mError = PrintableText(libraryPath) +
                 " reports no host protocol (it has no _PI_GetRoutineDescriptor); " +
                 "this ostrel-host speaks " + own + ": give it a bundle built with it";
    } else {
        mError = "the bundle " + PrintableText(libraryPath) + " speaks host protocol " +
                 std::to_string(descriptor->protocolVersion) + "; this ostrel-host speaks " + own +
                 ": use the ostrel-host built with that bundle";
    }
    return LoadResult::kOtherProtocol;
}

HostBundle::LoadResult HostBundle::Load(const std::string& libraryPath)
{
    mLibrary = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!mLibrary) {
        mError =
            "cannot load the bundle " + PrintableText(libraryPath) + ": " + PrintableText(LoaderErrorText());
        return LoadResult::kFailed;
    }
    if (const LoadResult refused = CheckProtocol(libraryPath); refused != LoadResult::kLoaded) {
        return refused;
    }
    auto open = reinterpret_cast<int (*)()>(dlsym(mLibrary, "NewMachOPlugIn"));
    auto close = reinterpret_cast<int (*)()>(dlsym(mLibrary, "CloseMachOPlugIn"));
    mDispatcher = reinterpret_cast<OstrelDispatcherProc>(dlsym(mLibrary, "Dispatcher"));
    if (!open || !close || !mDispatcher) {
        mError = PrintableText(libraryPath) + " is not a plug-in bundle (entry points missing)";
        mDispatcher = nullptr;
        return LoadResult::kFailed;
    }
    const int status = open();
    if (status != 0) {
        mError = "the bundle made no plug-in group (status " + std::to_string(status) + ")";
        mDispatcher = nullptr;
        return LoadResult::kFailed;
    }
    mClose = close;
    gOpenDispatcher.store(mDispatcher);
    return LoadResult::kLoaded;
}

void HostBundle::EndAtOnce()
{
    if (const OstrelDispatcherProc dispatcher = gOpenDispatcher.load()) {
        dispatcher(kOstrelHostEnding, nullptr);
    }
}
