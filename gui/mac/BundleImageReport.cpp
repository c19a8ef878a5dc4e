// The editor's missing images explained from the bundle as it is when the editor opens: where they
// were looked for, and the system's reason they were not found there.
#include "gui/mac/BundleImageReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "core/CLocaleText.h"
#include "gui/framework/SharedImageCache.h"
#include "gui/mac/ResourcePngLookup.h"
#include "platform/bundle/BundleLocation.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDrawnWithout = "the editor is drawn without its images";

// Why one image is missing.
enum class Why { kNoFolder, kClosedFolder, kMissing, kUnreadable, kNotPng };

struct Finding {
    Why why;
    std::string folder;
    int error = 0;
    bool operator<(const Finding& other) const
    {
        return std::tie(why, folder, error) < std::tie(other.why, other.folder, other.error);
    }
};

// Why files cannot be looked up in the folder: 0 where they can, else the system's error (ENOTDIR
// for a file in its place).
int FolderError(const std::string& folder)
{
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Why the image of that name is not drawn from the resource folder, into *found; false, *found
// unchanged, where it is found and can be drawn now.
bool FindWhy(const std::string& resources, const std::string& name, Finding* found)
{
    const std::string file = ResourcePngLookup::Find(resources, name.c_str());
    if (file.empty()) {
        const std::string images = (fs::path(resources) / "img").string();
        for (const std::string& folder : {resources, images}) {
            if (const int error = FolderError(folder)) {
                const bool none = error == ENOENT || error == ENOTDIR;
                *found = {none ? Why::kNoFolder : Why::kClosedFolder, folder, none ? 0 : error};
                return true;
            }
        }
        *found = {Why::kMissing, images};
        return true;
    }
    // The image the editor drew from: a file decoded whole was decoded once, its failure kept.
    SharedImage* image = SharedImageCache::Process().Open(file);
    if (image && image->Drawable())
        return false;
    const std::string folder = fs::path(file).parent_path().string();
    const int opened = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int error = opened < 0 ? errno : 0;
    if (opened >= 0)
        close(opened);
    *found = {error ? Why::kUnreadable : Why::kNotPng, folder, error};
    return true;
}

// "a.png, b.png and 3 more", of names in order.
std::string NamesText(const std::vector<std::string>& names)
{
    std::string text;
    const std::size_t shown = std::min(names.size(), BundleImageReport::kNamesShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i ? ", " : "") + names[i];
    if (shown < names.size())
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// The line of a cause for the images it covers (file names, in order), of asked in all.
std::string LineOf(const Finding& finding, const std::vector<std::string>& names, std::size_t asked)
{
    const std::string prefix = "Ostrel: ";
    if (finding.why == Why::kNoFolder)
        return prefix + "the plug-in bundle has no folder " + finding.folder + ": " + kDrawnWithout;
    if (finding.why == Why::kClosedFolder)
        return prefix + "the plug-in bundle's folder " + finding.folder +
               " cannot be read: " + SystemErrorText(finding.error) + ": " + kDrawnWithout;
    const bool one = names.size() == 1;
    const std::string count =
        prefix + std::to_string(names.size()) + " of the editor's " + std::to_string(asked) + " images ";
    const std::string list = " (" + NamesText(names) + ")";
    const std::string without = std::string(": the editor is drawn without ") + (one ? "it" : "them");
    if (finding.why == Why::kMissing)
        return count + (one ? "is" : "are") + " missing from " + finding.folder + list + without;
    if (finding.why == Why::kUnreadable)
        return count + "in " + finding.folder + " cannot be read" + list + ": " +
               SystemErrorText(finding.error) + without;
    return count + "in " + finding.folder + (one ? " is not a PNG image" : " are not PNG images") +
           " the editor can read" + list + without;
}

// The line for a library that lies in no bundle, with the layout the images are looked for in.
std::string OutsideLine(const std::string& library)
{
    const std::string name = library.empty() ? "Ostrel.so" : fs::path(library).filename().string();
    return "Ostrel: the plug-in library " + (library.empty() ? std::string("(its path unknown)") : library) +
           " is not inside a bundle (BUNDLE/Contents/" + BundleLocation::ArchFolder() + "/" + name +
           ", with the images in BUNDLE/Contents/Resources/img): " + kDrawnWithout;
}

} // namespace

std::vector<BundleImageReport::Cause> BundleImageReport::Explain(const std::string& library,
                                                                 const std::string& resourceFolder,
                                                                 const std::vector<std::string>& notDrawn,
                                                                 std::size_t asked)
{
    if (notDrawn.empty())
        return {};
    if (resourceFolder.empty())
        return {{"outside " + library, OutsideLine(library)}};
    std::map<Finding, std::vector<std::string>> found;
    for (const std::string& name : notDrawn) {
        Finding finding{};
        if (FindWhy(resourceFolder, name, &finding))
            found[finding].push_back(fs::path(name).filename().string());
    }
    std::vector<Cause> causes;
    for (auto& [finding, names] : found) {
        std::sort(names.begin(), names.end());
        const std::string key =
            std::to_string(int(finding.why)) + " " + std::to_string(finding.error) + " " + finding.folder;
        causes.push_back({key, LineOf(finding, names, asked)});
    }
    return causes;
}

void BundleImageReport::TellOnce(const std::vector<Cause>& causes, std::FILE* stream)
{
    static std::mutex lock;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> hold(lock);
    for (const Cause& cause : causes) {
        if (told.insert(cause.key).second)
            std::fprintf(stream, "%s\n", cause.line.c_str());
    }
}
