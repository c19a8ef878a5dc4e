// The build's programs, bundles and resources where a test's part run as nobody reaches them, copied
// once a process where it cannot reach the build folder.
#include "support/UnprivilegedBuild.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/CopyFiles.h"
#include "support/Unprivileged.h"

namespace ostrel::test {

namespace fs = std::filesystem;

namespace {

// What a copy holds: the whole bundle for a path in one, else the path itself.
fs::path CopiedWhole(const fs::path& inBuild)
{
    // Grows the path name by name and stops after the first one ending in .bundle:
    // lib/A.bundle/Contents/x.so gives lib/A.bundle, while bin/tool comes out unchanged.
    fs::path whole;
    for (const fs::path& name : inBuild) {
        whole /= name;
        if (name.extension() == ".bundle") {
            break;
        }
    }
    return whole;
}

// Compares whole path names, not characters: bin/foo holds bin/foo/x and itself, but not
// bin/foobar.
bool Holds(const fs::path& outer, const fs::path& inner)
{
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// Folders 0755, a file any user may run 0755, other files 0644, whatever the modes of what was copied
// (the umask it was built under); links stay as they are.
std::string OpenToEveryone(const fs::path& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return "cannot read " + path.string() + ": " + std::strerror(errno);
    }
    // chmod follows links, so going on with a link would change the mode of whatever it leads to,
    // perhaps outside the copy.
    if (S_ISLNK(st.st_mode)) {
        return "";
    }
    // One execute bit of the three is enough: a program left 0700 becomes 0755, a data file left
    // 0600 becomes 0644.
    const mode_t mode = S_ISDIR(st.st_mode) || (st.st_mode & 0111) != 0 ? 0755 : 0644;
    if (chmod(path.c_str(), mode) != 0) {
        return "cannot set the mode of " + path.string() + ": " + std::strerror(errno);
    }
    // Stays clear for a plain file. Where a folder cannot be opened, the iterator starts at its
    // end, the loop does nothing and the last line reports the error.
    std::error_code error;
    if (S_ISDIR(st.st_mode)) {
        for (const auto& entry : fs::directory_iterator(path, error)) {
            if (const std::string failed = OpenToEveryone(entry.path()); !failed.empty()) {
                return failed;
            }
        }
    }
    return error ? "cannot read the folder " + path.string() + ": " + error.message() : "";
}

// The one holder that ProcessBuild fills and ForUnprivileged looks into; it may still be null.
// Being static, it removes the copy at process exit through the TempDir it owns.
std::unique_ptr<UnprivilegedBuild>& TheProcessBuild()
{
    static std::unique_ptr<UnprivilegedBuild> build;
    return build;
}

} // namespace

UnprivilegedBuild::UnprivilegedBuild(std::string buildFolder, std::string base)
    : mBuild(std::move(buildFolder)), mBase(std::move(base))
{
}

std::string UnprivilegedBuild::Reach(const std::vector<std::string>& parts)
{
    // An unset optional means not asked yet, while "" means asked and open; as root, each asking
    // starts a child process.
    if (!mBuildClosed) {
        mBuildClosed = WhyUnprivilegedCannotReach(mBuild);
    }
    if (mBuildClosed->empty()) {
        return "";
    }
    // The start of a sentence that each failure below finishes, so what is appended begins with a
    // comma.
    const std::string closed =
        "nobody, as whom the test runs a part of itself, cannot pass through the build folder " + mBuild +
        " (" + *mBuildClosed + ")";
    if (const std::string failed = MakeCopyFolder(); !failed.empty()) {
        return WithRequiredNote(closed + failed);
    }
    for (const std::string& part : parts) {
        const fs::path inBuild = InBuild(part);
        if (inBuild.empty()) {
            return WithRequiredNote(closed + ", and " + part + ", which it uses, lies outside it");
        }
        if (const std::string failed = CopyPart(CopiedWhole(inBuild)); !failed.empty()) {
            return WithRequiredNote(closed + ", and what it uses could not be copied for it: " + failed);
        }
    }
    return "";
}

std::string UnprivilegedBuild::Path(const std::string& built) const
{
    const fs::path inBuild = InBuild(built);
    // mCopied gains entries only after MakeCopyFolder has set mCopy, so a match means that mCopy
    // can be dereferenced.
    const bool copied =
        !inBuild.empty() && std::any_of(mCopied.begin(), mCopied.end(),
                                        [&](const fs::path& part) { return Holds(part, inBuild); });
    return copied ? (fs::path(mCopy->Path()) / inBuild).string() : built;
}

fs::path UnprivilegedBuild::InBuild(const std::string& built) const
{
    // Works on the text of the paths alone and resolves no links. With the build folder /b,
    // /b/x/../y gives y, /c/y gives ../c/y and so counts as outside, and /b itself gives "." and
    // is refused too.
    const fs::path relative =
        fs::path(built).lexically_normal().lexically_relative(fs::path(mBuild).lexically_normal());
    return relative.empty() || *relative.begin() == ".." || relative == "." ? fs::path() : relative;
}

// The copy's folder, once, and whether nobody may reach it: "" where it may; else the rest of the
// sentence that says nobody cannot reach the build folder.
std::string UnprivilegedBuild::MakeCopyFolder()
{
    // Where making the folder throws, mCopy stays null and the next call tries again; once it is
    // made, the answer in mCopyClosed is kept.
    if (!mCopy) {
        try {
            mCopy = std::make_unique<TempDir>("unprivileged-build", mBase);
        } catch (const std::runtime_error& failed) {
            return ", and no folder could be made for a copy of what it uses: " + std::string(failed.what());
        }
        // mkdtemp makes the folder 0700, so it must be opened before asking whether nobody can
        // pass through it.
        mCopyClosed = chmod(mCopy->Path().c_str(), 0755) == 0 ? WhyUnprivilegedCannotReach(mCopy->Path())
                                                              : std::strerror(errno);
    }
    if (mCopyClosed.empty()) {
        return "";
    }
    return ", nor through the tests' temporary folder " + fs::path(mCopy->Path()).parent_path().string() +
           ", where the test would copy what it uses (" + mCopyClosed +
           "): as root, build in a folder, or give the tests a TMPDIR (scripts/test: TEST_TMPDIR), " +
           kFolderEveryUserMayPass;
}

std::string UnprivilegedBuild::CopyPart(const fs::path& part)
{
    if (std::any_of(mCopied.begin(), mCopied.end(),
                    [&](const fs::path& copied) { return Holds(copied, part); })) {
        return "";
    }
    const fs::path to = fs::path(mCopy->Path()) / part;
    // Each step runs only while failed is empty, and the modes come last because they are set on
    // what was copied.
    std::string failed = MakeOpenFolders(mCopy->Path(), part.parent_path());
    failed = failed.empty() ? CopyFiles(fs::path(mBuild) / part, to) : failed;
    failed = failed.empty() ? OpenToEveryone(to) : failed;
    if (failed.empty()) {
        // Recorded only after every step succeeded, so Path never leads into a part whose copy
        // failed, and a later Reach tries it again.
        mCopied.push_back(part);
    }
    return failed;
}

UnprivilegedBuild& ProcessBuild(const std::string& buildFolder)
{
    std::unique_ptr<UnprivilegedBuild>& build = TheProcessBuild();
    // After the first call buildFolder is ignored, and callers share the copies already made.
    if (!build) {
        build = std::make_unique<UnprivilegedBuild>(buildFolder);
    }
    return *build;
}

std::string ForUnprivileged(const std::string& built)
{
    // Only looks and never creates a build, so a process that never called ProcessBuild gets its
    // path back as given.
    const std::unique_ptr<UnprivilegedBuild>& build = TheProcessBuild();
    return build ? build->Path(built) : built;
}

} // namespace ostrel::test
