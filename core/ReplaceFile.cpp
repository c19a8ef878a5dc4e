// Writes a file so that a failed write never damages the file it replaces, and only where a file belongs.
#include "core/ReplaceFile.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the system itself follows before it gives up on a path.
constexpr int kMaxLinks = 40;
// The longest name of a folder entry, in bytes.
constexpr std::size_t kMaxNameLength = NAME_MAX;

// The temporary files not finished yet, for RemoveUnfinishedFiles, which may run in a signal
// handler: a fixed table of atomics, so that neither recording nor removing allocates or locks. Each
// slot's word holds its state in the low bits and a generation above them, so that a slot freed and
// filled again in between is never taken for the one a writer recorded.
constexpr int kUnfinishedSlots = 32;
enum SlotState : unsigned { kFree = 0, kFilling = 1, kRecorded = 2, kRemoving = 3 };
constexpr unsigned kStateBits = 2;
constexpr unsigned kStateMask = (1u << kStateBits) - 1;

struct UnfinishedFile {
    std::atomic<unsigned> word{0};
    std::atomic<pid_t> owner{0};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

UnfinishedFile gUnfinished[kUnfinishedSlots];

unsigned NextFree(unsigned word)
{
    return ((word >> kStateBits) + 1) << kStateBits | kFree;
}

// Records a temporary file's path before the file is made; false (errno set) when it cannot be.
bool RecordUnfinished(const std::string& path)
{
    if (path.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (UnfinishedFile& slot : gUnfinished) {
        unsigned word = slot.word.load();
        if ((word & kStateMask) != kFree ||
            !slot.word.compare_exchange_strong(word, (word & ~kStateMask) | kFilling)) {
            continue;
        }
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.owner.store(getpid(), std::memory_order_relaxed);
        slot.word.store((word & ~kStateMask) | kRecorded, std::memory_order_release);
        return true;
    }
    // More files unfinished at once than the table holds.
    errno = EMFILE;
    return false;
}

// Forgets the temporary file at path once it has been renamed or removed.
void ForgetUnfinished(const std::string& path)
{
    const pid_t self = getpid();
    for (UnfinishedFile& slot : gUnfinished) {
        unsigned word = slot.word.load(std::memory_order_acquire);
        if ((word & kStateMask) == kRecorded && slot.owner.load(std::memory_order_relaxed) == self &&
            path == slot.path) {
            slot.word.compare_exchange_strong(word, NextFree(word));
            return;
        }
    }
}

// Calls f with errno as it was before, whatever f does to it.
template <typename F> void KeepingErrno(F f)
{
    const int error = errno;
    f();
    errno = error;
}

OutputKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return OutputKind::kRegular;
    if (S_ISDIR(mode))
        return OutputKind::kDirectory;
    if (S_ISCHR(mode))
        return OutputKind::kCharDevice;
    if (S_ISBLK(mode))
        return OutputKind::kBlockDevice;
    if (S_ISFIFO(mode))
        return OutputKind::kFifo;
    return OutputKind::kSocket;
}

// Whether this process may give a file to another user, as the change of owner asks: the
// capability itself is read, since root may lack it and another user may hold it.
bool MayGiveFilesAway()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_CHOWN)].effective & CAP_TO_MASK(CAP_CHOWN)) != 0;
}

// What an existing entry that is no link is as an output: a file this process may write, or the
// refused kind with its reason.
OutputTarget ExistingTarget(const std::string& path, const struct stat& st)
{
    OutputTarget target{KindOfMode(st.st_mode), path, 0};
    if (target.kind == OutputKind::kRegular) {
        // As the shell's ">" decides: by the effective ids, ACL and read-only mounts included.
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            target = {OutputKind::kReadOnly, path, errno};
        } else if (st.st_uid != geteuid() && !MayGiveFilesAway()) {
            // Only the user's own file, or one this process can give back, keeps its owner.
            target = {OutputKind::kForeignOwner, path, EPERM, st.st_uid};
        }
    } else {
        target.error = target.kind == OutputKind::kDirectory ? EISDIR : EINVAL;
    }
    return target;
}

// Whether the system's link protection would follow the link (its lstat in link): everywhere but
// in a sticky, world-writable folder, and there only a link of this process's effective user or of
// the folder's owner, so that no other user can send a write elsewhere through a name they planted.
bool MayFollowLink(const std::string& path, const struct stat& link)
{
    if (link.st_uid == geteuid())
        return true;
    struct stat folder {};
    // The folder itself, through any link in the path's folder part.
    if (stat(FolderOf(path).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || folder.st_uid == link.st_uid;
}

// Why nothing may be put in place of what path names now, as an errno value; 0 when a file may.
int RefusalNow(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    return S_ISLNK(st.st_mode) ? EINVAL : ExistingTarget(path, st).error;
}

// The text of a symbolic link; false when it cannot be read.
bool ReadLinkText(const std::string& path, std::string* text)
{
    std::string buffer(256, '\0');
    while (true) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (std::size_t(n) < buffer.size()) {
            text->assign(buffer.data(), std::size_t(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The file's access ACL when it holds more than its permission bits say; null when it holds no more
// or its file system keeps no ACLs. False (errno set) when it cannot be read.
bool ReadExtendedAcl(const std::string& path, acl_t* extended)
{
    *extended = nullptr;
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return errno == EOPNOTSUPP;
    if (acl_equiv_mode(acl, nullptr) == 0) {
        acl_free(acl);
        return true;
    }
    *extended = acl;
    return true;
}

// Gives fd the owner of the old file, and its group where this process may give it (otherwise the
// process's own stays, as other tools that replace a file leave it). False (errno set, EPERM where
// the owner cannot be given) when the owner is not the old file's: the old owner would lose the file.
bool TakeOwnerOf(const struct stat& old, int fd)
{
    struct stat made {};
    if (fstat(fd, &made) != 0)
        return false;
    if (made.st_uid != old.st_uid && fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0)
        return false;
    if (made.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        return false;
    return true;
}

// Gives fd the old file's access ACL (null: none beyond its mode), or takes away an ACL it has
// inherited from its folder's default where the old file had none.
bool TakeAclOf(const struct stat& old, acl_t extended, int fd)
{
    if (extended)
        return acl_set_fd(fd, extended) == 0;
    acl_t inherited = acl_get_fd(fd);
    if (!inherited)
        return errno == EOPNOTSUPP;
    const bool plain = acl_equiv_mode(inherited, nullptr) == 0;
    acl_free(inherited);
    if (plain)
        return true;
    acl_t fromMode = acl_from_mode(old.st_mode);
    const bool set = fromMode && acl_set_fd(fd, fromMode) == 0;
    KeepingErrno([&] { acl_free(fromMode); });
    return set;
}

// Gives the new file fd, made open to its owner alone, what the file it replaces had: owner and
// group first (a change of either clears the set-ID bits), then the ACL, then the permission bits,
// which set the set-ID bits again. No one the old file kept out may open fd at any step.
bool TakeAccessOf(const std::string& path, const struct stat& old, int fd)
{
    acl_t extended = nullptr;
    if (!ReadExtendedAcl(path, &extended))
        return false;
    const bool ok =
        TakeOwnerOf(old, fd) && TakeAclOf(old, extended, fd) && fchmod(fd, old.st_mode & 07777) == 0;
    KeepingErrno([&] {
        if (extended)
            acl_free(extended);
    });
    return ok;
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

OutputTarget ResolveOutputPath(const std::string& path)
{
    OutputTarget target{OutputKind::kNew, path, 0};
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        // Nothing there, or nothing this process may look at: the write itself will tell.
        if (lstat(target.path.c_str(), &st) != 0)
            return target;
        if (!S_ISLNK(st.st_mode))
            return ExistingTarget(target.path, st);
        if (!MayFollowLink(target.path, st))
            return {OutputKind::kForeignLink, target.path, EACCES, st.st_uid};
        std::string link;
        if (!ReadLinkText(target.path, &link))
            return target;
        if (link.empty() || link.front() != '/') {
            const std::size_t slash = target.path.rfind('/');
            link.insert(0, slash == std::string::npos ? std::string() : target.path.substr(0, slash + 1));
        }
        target.path = link;
    }
    return {OutputKind::kLinkLoop, path, ELOOP};
}

bool MayWriteOutput(OutputKind kind)
{
    return kind == OutputKind::kNew || kind == OutputKind::kRegular;
}

const char* DescribeOutputKind(OutputKind kind)
{
    switch (kind) {
    case OutputKind::kReadOnly:
        return "read-only";
    case OutputKind::kDirectory:
        return "a directory";
    case OutputKind::kCharDevice:
        return "a character device";
    case OutputKind::kBlockDevice:
        return "a block device";
    case OutputKind::kFifo:
        return "a FIFO";
    case OutputKind::kSocket:
        return "a socket";
    case OutputKind::kLinkLoop:
        return "a loop of symbolic links";
    case OutputKind::kForeignLink:
        return "a symbolic link of another user's in a shared sticky folder";
    case OutputKind::kForeignOwner:
        return "another user's";
    case OutputKind::kNew:
    case OutputKind::kRegular:
        break;
    }
    return "";
}

namespace {

// The user's name, or "user N" for a number that has none.
std::string UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && *found->pw_name)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// What a refused target is, with the owner and folder that explain it.
std::string DescribeTarget(const OutputTarget& target)
{
    if (target.kind == OutputKind::kForeignOwner)
        return "owned by " + UserName(target.owner) + ", and a replacement could not keep that owner";
    if (target.kind == OutputKind::kForeignLink) {
        const std::string folder = FolderOf(target.path);
        const std::string where = folder == "." ? "in the current folder, which is shared and sticky"
                                                : "in the shared sticky folder " + folder;
        return "a symbolic link owned by another user (" + UserName(target.owner) + ") " + where +
               "; it is not followed";
    }
    return DescribeOutputKind(target.kind);
}

} // namespace

std::string OutputRefusal(const std::string& path)
{
    return OutputRefusal(path, ResolveOutputPath(path));
}

std::string OutputRefusal(const std::string& path, const OutputTarget& target)
{
    if (MayWriteOutput(target.kind))
        return {};
    if (target.path == path)
        return path + " is " + DescribeTarget(target);
    // What describes a file says "which is"; what names a kind of entry stands beside the path.
    const bool ofAFile = target.kind == OutputKind::kReadOnly || target.kind == OutputKind::kForeignOwner;
    return path + " leads to " + target.path + (ofAFile ? ", which is " : ", ") + DescribeTarget(target);
}

int CreateFileBeside(const std::string& path, std::string* tempPath)
{
    // Followed, so that a link that appeared there since gives its target's mode, not its own. A
    // file that replaces another is open to its owner alone until it has the old file's access, so
    // that no one the old file kept out can open it in between and read what is written later.
    struct stat old {};
    const bool replaces = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Looked at again here: the file may have been made read-only since it was resolved.
    if (replaces && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return -1;
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp%ld_%u", static_cast<long>(getpid()), counter++);
        // The name is shortened where the suffix would make it longer than a folder entry may be,
        // so that a file whose own name is close to that length can still be replaced.
        const std::size_t nameRoom = kMaxNameLength - std::strlen(suffix);
        *tempPath = path.substr(0, nameStart + std::min(path.size() - nameStart, nameRoom)) + suffix;
        // Recorded before it exists, so that no moment leaves a made file unrecorded.
        if (!RecordUnfinished(*tempPath))
            return -1;
        const int fd =
            open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
        if (fd < 0) {
            KeepingErrno([&] { ForgetUnfinished(*tempPath); });
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (replaces && !TakeAccessOf(path, old, fd)) {
            KeepingErrno([&] {
                close(fd);
                unlink(tempPath->c_str());
                ForgetUnfinished(*tempPath);
            });
            return -1;
        }
        return fd;
    }
    return -1;
}

bool CommitFileBeside(int fd, const std::string& tempPath, const std::string& path, bool written)
{
    int error = 0;
    if (!written) {
        KeepingErrno([&] { close(fd); });
    } else if (fsync(fd) != 0) {
        error = errno;
        close(fd);
    } else if (close(fd) != 0) {
        error = errno;
    } else {
        // Looked at again just before the rename, which would put the file in place of a device or
        // FIFO that appeared there meanwhile, or of a file made read-only meanwhile.
        error = RefusalNow(path);
        if (error == 0 && rename(tempPath.c_str(), path.c_str()) != 0)
            error = errno;
    }
    const bool ok = written && error == 0;
    if (!ok) {
        KeepingErrno([&] { unlink(tempPath.c_str()); });
    }
    KeepingErrno([&] { ForgetUnfinished(tempPath); });
    if (error != 0)
        errno = error;
    return ok;
}

bool ReplaceFileContents(const std::string& path, const std::string& text)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const OutputTarget target = ResolveOutputPath(path);
    if (!MayWriteOutput(target.kind)) {
        errno = target.error;
        return false;
    }
    std::string tempPath;
    const int fd = CreateFileBeside(target.path, &tempPath);
    return fd >= 0 && CommitFileBeside(fd, tempPath, target.path, WriteAll(fd, text));
}

void RemoveUnfinishedFiles()
{
    const pid_t self = getpid();
    for (UnfinishedFile& slot : gUnfinished) {
        unsigned word = slot.word.load(std::memory_order_acquire);
        if ((word & kStateMask) != kRecorded ||
            !slot.word.compare_exchange_strong(word, (word & ~kStateMask) | kRemoving)) {
            continue;
        }
        // A child forked from the process holds a copy of the table: never the parent's files.
        if (slot.owner.load(std::memory_order_relaxed) == self) {
            unlink(slot.path);
        }
        slot.word.store(NextFree(word), std::memory_order_release);
    }
}
