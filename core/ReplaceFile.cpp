// Writes a file so that a failed write never damages the file it replaces, and only where a file belongs.
#include "core/ReplaceFile.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/futex.h>
#include <linux/magic.h>
#include <optional>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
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
// kMaking: the file is being made and may exist already; the clean-up waits for the state to change.
enum SlotState : unsigned { kFree = 0, kMaking = 1, kRecorded = 2, kRemoving = 3 };
constexpr unsigned kStateBits = 2;
constexpr unsigned kStateMask = (1u << kStateBits) - 1;
// The longest path a message names a file that was left by; a longer one is cut.
constexpr std::size_t kMaxShownPath = PATH_MAX;

struct UnfinishedFile {
    std::atomic<unsigned> word{0};
    std::atomic<pid_t> owner{0};
    // The folder the file was made in, a descriptor of the slot's own, and the file's name there.
    int folder = -1;
    char name[kMaxNameLength + 1] = {};
    // The path CreateFileBeside gave for it, for the clean-up to say which file it could not remove.
    char path[kMaxShownPath + 1] = {};
    // The set-ID bits the file is given once it is written (CommitFileBeside), which any write but
    // root's would clear.
    std::atomic<mode_t> setIds{0};
};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<mode_t>::is_always_lock_free);
// The word is waited on with futex, which reads it as a plain 32-bit value.
static_assert(sizeof(std::atomic<unsigned>) == sizeof(std::uint32_t));

UnfinishedFile gUnfinished[kUnfinishedSlots];
// Set once the process's end has begun (EndUnfinishedFiles): no file is made from then on.
std::atomic<bool> gEnded{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Calls f with errno as it was before, whatever f does to it.
template <typename F> void KeepingErrno(F f)
{
    const int error = errno;
    f();
    errno = error;
}

unsigned NextFree(unsigned word)
{
    return ((word >> kStateBits) + 1) << kStateBits | kFree;
}

unsigned WithState(unsigned word, SlotState state)
{
    return (word & ~kStateMask) | state;
}

// Sets the slot's word and wakes a clean-up that waits for it to change.
void SetWord(UnfinishedFile& slot, unsigned word)
{
    slot.word.store(word, std::memory_order_release);
    syscall(SYS_futex, &slot.word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// The word of a slot that no file of this process is being made in any more: waits while one is.
unsigned SettledWord(UnfinishedFile& slot, pid_t self)
{
    // Sequentially consistent, as is the store of gEnded before it and the claim of a slot before the
    // maker reads gEnded: either the maker sees the end and makes nothing, or this sees it making.
    unsigned word = slot.word.load();
    while ((word & kStateMask) == kMaking && slot.owner.load(std::memory_order_relaxed) == self) {
        syscall(SYS_futex, &slot.word, FUTEX_WAIT_PRIVATE, word, nullptr, nullptr, 0);
        word = slot.word.load(std::memory_order_acquire);
    }
    return word;
}

// Takes a free slot for a file this process is about to make; null (errno EMFILE) when there is none.
// *word is the slot's word as taken.
UnfinishedFile* ClaimSlot(unsigned* word)
{
    const pid_t self = getpid();
    for (UnfinishedFile& slot : gUnfinished) {
        unsigned seen = slot.word.load();
        if ((seen & kStateMask) != kFree) {
            continue;
        }
        // Set before the slot is taken, so that a clean-up that sees it taken sees its owner: any
        // other thread that sets it too is of this process and sets the same.
        slot.owner.store(self, std::memory_order_relaxed);
        if (slot.word.compare_exchange_strong(seen, WithState(seen, kMaking))) {
            *word = WithState(seen, kMaking);
            return &slot;
        }
    }
    // More files unfinished at once than the table holds.
    errno = EMFILE;
    return nullptr;
}

// Makes the file name in folder (path for messages) in the slot taken, and records it there; the
// slot is freed again when the file cannot be made. The descriptor, or -1 with errno set.
int MakeInSlot(UnfinishedFile& slot, unsigned word, int folder, const std::string& name,
               const std::string& path, mode_t mode)
{
    // The slot's own descriptor, so that the signal handler never meets one its writer closed.
    slot.folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    slot.setIds.store(0, std::memory_order_relaxed);
    int fd = -1;
    if (slot.folder >= 0) {
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        const std::size_t shown = std::min(path.size(), kMaxShownPath);
        std::memcpy(slot.path, path.data(), shown);
        slot.path[shown] = '\0';
        fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    }
    if (fd >= 0) {
        SetWord(slot, WithState(word, kRecorded));
        return fd;
    }
    KeepingErrno([&] {
        if (slot.folder >= 0) {
            close(slot.folder);
            slot.folder = -1;
        }
        SetWord(slot, NextFree(word));
    });
    return -1;
}

// Makes a new file name in folder and records it, as one step for any signal on any thread: none
// is taken on this thread in between, and RemoveUnfinishedFiles on another waits for the step to end,
// so that no clean-up finds the file made but not recorded, or recorded and made after it. The
// descriptor, or -1 with errno set (EEXIST when the name is taken); nothing is left recorded then.
int MakeRecordedFile(int folder, const std::string& name, const std::string& path, mode_t mode)
{
    if (name.size() > kMaxNameLength) {
        errno = ENAMETOOLONG;
        return -1;
    }
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    unsigned word = 0;
    UnfinishedFile* slot = ClaimSlot(&word);
    if (slot && gEnded.load()) {
        SetWord(*slot, NextFree(word));
        slot = nullptr;
        errno = ECANCELED;
    }
    const int fd = slot ? MakeInSlot(*slot, word, folder, name, path, mode) : -1;
    KeepingErrno([&] { pthread_sigmask(SIG_SETMASK, &saved, nullptr); });
    return fd;
}

// Whether the slot records the file of that name in the folder.
bool RecordsFile(const UnfinishedFile& slot, int folder, const std::string& name)
{
    struct stat recorded {};
    struct stat given {};
    return name == slot.name && fstat(slot.folder, &recorded) == 0 && fstat(folder, &given) == 0 &&
           recorded.st_dev == given.st_dev && recorded.st_ino == given.st_ino;
}

// The slot that records this process's temporary file of that name in the folder, and its word as
// read; null when none does (a clean-up has removed the file meanwhile, say).
UnfinishedFile* RecordedSlot(int folder, const std::string& name, unsigned* word)
{
    const pid_t self = getpid();
    for (UnfinishedFile& slot : gUnfinished) {
        *word = slot.word.load(std::memory_order_acquire);
        if ((*word & kStateMask) == kRecorded && slot.owner.load(std::memory_order_relaxed) == self &&
            RecordsFile(slot, folder, name)) {
            return &slot;
        }
    }
    return nullptr;
}

// Forgets the temporary file of that name in the folder once it has been renamed or removed.
void ForgetUnfinished(int folder, const std::string& name)
{
    unsigned word = 0;
    UnfinishedFile* slot = RecordedSlot(folder, name, &word);
    if (slot && slot->word.compare_exchange_strong(word, WithState(word, kRemoving))) {
        close(slot->folder);
        slot->folder = -1;
        slot->word.store(NextFree(word), std::memory_order_release);
    }
}

// Keeps the set-ID bits that the temporary file of that name in the folder is given once written.
void KeepSetIdBits(int folder, const std::string& name, mode_t setIds)
{
    unsigned word = 0;
    if (UnfinishedFile* slot = RecordedSlot(folder, name, &word))
        slot->setIds.store(setIds, std::memory_order_relaxed);
}

// Gives the written temporary file fd, name in the folder, the set-ID bits kept for it; answers those
// it is left without, and why.
LostSetIds GiveSetIdBits(int folder, const std::string& name, int fd)
{
    unsigned word = 0;
    const UnfinishedFile* slot = RecordedSlot(folder, name, &word);
    const mode_t setIds = slot ? slot->setIds.load(std::memory_order_relaxed) : 0;
    if (setIds == 0)
        return {};
    struct stat written {};
    int error = 0;
    if (fstat(fd, &written) != 0 ||
        ((written.st_mode & setIds) != setIds && fchmod(fd, (written.st_mode & 07777) | setIds) != 0))
        error = errno;
    // The system leaves a set-group-ID bit off without a failure where this process is no member of
    // the file's group: only the file's mode tells.
    if (fstat(fd, &written) != 0)
        return {setIds, errno};
    const mode_t missing = setIds & ~written.st_mode;
    return {missing, missing == 0 ? 0 : error != 0 ? error : EPERM};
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

// An answer about a path that holds no folder.
OutputTarget Answer(OutputKind kind, const std::string& path, int error, uid_t owner = 0)
{
    OutputTarget target;
    target.kind = kind;
    target.path = path;
    target.error = error;
    target.owner = owner;
    return target;
}

// What an existing entry that is no link, name in folder, is as an output: a file this process may
// write, or the refused kind with its reason.
OutputTarget ExistingTarget(int folder, const std::string& name, const std::string& path,
                            const struct stat& st)
{
    OutputTarget target = Answer(KindOfMode(st.st_mode), path, 0);
    if (target.kind == OutputKind::kRegular) {
        // As the shell's ">" decides: by the effective ids, ACL and read-only mounts included.
        if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            target.kind = OutputKind::kReadOnly;
            target.error = errno;
        } else if (st.st_uid != geteuid() && !MayGiveFilesAway()) {
            // Only the user's own file, or one this process can give back, keeps its owner.
            target.kind = OutputKind::kForeignOwner;
            target.error = EPERM;
            target.owner = st.st_uid;
        }
    } else {
        target.error = target.kind == OutputKind::kDirectory ? EISDIR : EINVAL;
    }
    return target;
}

// Whether the system's link protection would follow the link (its lstat in link) that the folder
// holds: everywhere but in a sticky, world-writable folder, and there only a link of this process's
// effective user or of the folder's owner, so that no other user can send a write elsewhere through
// a name they planted.
bool MayFollowLink(int folder, const struct stat& link)
{
    if (link.st_uid == geteuid())
        return true;
    struct stat held {};
    if (fstat(folder, &held) != 0)
        return false;
    const bool shared = (held.st_mode & S_ISVTX) != 0 && (held.st_mode & S_IWOTH) != 0;
    return !shared || held.st_uid == link.st_uid;
}

// Why nothing may be put in place of the entry name in folder now, as an errno value; 0 when a file
// may.
int RefusalNow(int folder, const std::string& name)
{
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    return S_ISLNK(st.st_mode) ? EINVAL : ExistingTarget(folder, name, name, st).error;
}

// The text of the symbolic link name in folder; false when it cannot be read.
bool ReadLinkText(int folder, const std::string& name, std::string* text)
{
    std::string buffer(256, '\0');
    while (true) {
        const ssize_t n = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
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

// The access ACL of the open file when it holds more than its permission bits say; null when it
// holds no more or its file system keeps no ACLs. False (errno set) when it cannot be read.
bool ReadExtendedAcl(int file, acl_t* extended)
{
    *extended = nullptr;
    acl_t acl = acl_get_fd(file);
    if (!acl)
        return errno == EOPNOTSUPP;
    if (acl_equiv_mode(acl, nullptr) == 0) {
        acl_free(acl);
        return true;
    }
    *extended = acl;
    return true;
}

// The file a replacement takes its access from, opened in the folder so that no path, and no
// /proc, is needed to read its ACL: for reading, or for writing where the user may write it but not
// read it (mode 0200), without truncating it and without waiting on something that is no file.
UniqueDescriptor OpenReplacedFile(int folder, const std::string& name)
{
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(folder, name.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES)
        fd = openat(folder, name.c_str(), O_WRONLY | kFlags);
    return UniqueDescriptor(fd);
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

// The permission bits the new file fd takes from the old one: all of them, but the set-group-ID bit
// only where fd has the old group too, so that it never runs with a group the old file did not give.
// False (errno set) when fd cannot be looked at.
bool ModeToTake(const struct stat& old, int fd, mode_t* mode)
{
    struct stat made {};
    if (fstat(fd, &made) != 0)
        return false;
    *mode = old.st_mode & 07777;
    if (made.st_gid != old.st_gid)
        *mode &= ~mode_t(S_ISGID);
    return true;
}

// Gives the new file fd, made open to its owner alone, what the file name in folder that it replaces
// has, all of it read from that file as opened once: owner and group first, then the ACL, then the
// permission bits (ModeToTake) but its set-ID bits, which *setIds answers: any write to fd but root's
// would take them away again, so that CommitFileBeside gives them once it is written. No one the old
// file kept out may open fd at any step.
bool TakeAccessOf(int folder, const std::string& name, int fd, mode_t* setIds)
{
    const UniqueDescriptor replaced = OpenReplacedFile(folder, name);
    struct stat old {};
    if (!replaced.IsOpen() || fstat(replaced.Get(), &old) != 0)
        return false;
    if (!S_ISREG(old.st_mode)) {
        // Something else was put there since: nothing is put in its place.
        errno = EINVAL;
        return false;
    }
    acl_t extended = nullptr;
    if (!ReadExtendedAcl(replaced.Get(), &extended))
        return false;
    mode_t mode = 0;
    constexpr mode_t kSetIds = S_ISUID | S_ISGID;
    const bool ok = TakeOwnerOf(old, fd) && TakeAclOf(old, extended, fd) && ModeToTake(old, fd, &mode) &&
                    fchmod(fd, mode & ~kSetIds) == 0;
    *setIds = ok ? mode & kSetIds : 0;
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

namespace {

// A path followed one part at a time from an open folder, as the system follows it.
struct PathWalk {
    std::string text;        // the path as written, each link followed so far put in its place
    std::size_t at = 0;      // where the parts still to follow begin
    UniqueDescriptor folder; // the folder reached so far
    int links = 0;           // followed so far
    // What the first link of /proc's own met at the path's end opens, and the path up to that link:
    // the walk must end at that very file (Settled).
    std::optional<struct stat> opened = std::nullopt;
    std::string openedBy = {};
};

// The next part of the walk's path and where it ends; last when nothing but slashes follows it.
struct PathPart {
    std::string name;
    std::size_t begin = 0, end = 0;
    bool last = false;
    bool folderOnly = false; // a slash follows the last part: it can only be a folder
};

PathPart NextPart(const PathWalk& walk)
{
    const std::size_t begin = walk.text.find_first_not_of('/', walk.at);
    if (begin == std::string::npos) {
        // Nothing but slashes: the folder reached is the end ("/").
        return {".", walk.text.size(), walk.text.size(), true, false};
    }
    const std::size_t slash = walk.text.find('/', begin);
    const std::size_t end = slash == std::string::npos ? walk.text.size() : slash;
    const bool last = walk.text.find_first_not_of('/', end) == std::string::npos;
    return {walk.text.substr(begin, end - begin), begin, end, last, last && end < walk.text.size()};
}

// A folder of the walk, opened to be walked from, never through a link.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

UniqueDescriptor OpenFolder(int at, const char* name)
{
    return UniqueDescriptor(openat(at, name, kFolderFlags));
}

// Whether the open folder is one of /proc's, whose own links (a process's descriptors and working
// folder, "self") the system follows to what they open, whatever their text says.
bool InProc(int folder)
{
    struct statfs fs {};
    return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The answer for a path whose folder could not be reached: a new file that cannot be made, and why.
OutputTarget Unreachable(const std::string& path, int error)
{
    return Answer(OutputKind::kNew, path, error);
}

// The end of the walk: the entry named by the last part, in the folder reached.
OutputTarget Reached(PathWalk& walk, const PathPart& part, OutputTarget target)
{
    target.folder = std::move(walk.folder);
    target.name = part.name;
    return target;
}

// Puts the text of the link that part names in its place; false (the walk's folder then gone) when
// the link cannot be read or its text is empty.
bool FollowLink(PathWalk& walk, const PathPart& part)
{
    std::string link;
    if (!ReadLinkText(walk.folder.Get(), part.name, &link))
        return false;
    if (link.empty()) {
        errno = ENOENT;
        return false;
    }
    if (link.front() == '/') {
        walk.folder = OpenFolder(AT_FDCWD, "/");
        walk.text = link + walk.text.substr(part.end);
        walk.at = 0;
    } else {
        walk.text = walk.text.substr(0, part.begin) + link + walk.text.substr(part.end);
        walk.at = part.begin;
    }
    return walk.folder.IsOpen();
}

// Goes on from the folder part names, now open as folder (-1, errno set, when it could not be
// opened).
std::optional<OutputTarget> Enter(PathWalk& walk, const PathPart& part, int folder)
{
    walk.folder = UniqueDescriptor(folder);
    walk.at = part.end;
    return walk.folder.IsOpen() ? std::nullopt : std::optional(Unreachable(walk.text, errno));
}

// Follows a link of /proc's own as the system does, by what it opens: a folder is entered as the
// link opens it; for anything else the text is followed, which names the thing only where it has a
// name ("/d/x.wav", but "pipe:[12]" or "/d/x.wav (deleted)"), so that Settled holds the walk to it.
std::optional<OutputTarget> FollowProcLink(PathWalk& walk, const PathPart& part)
{
    struct stat opened {};
    if (fstatat(walk.folder.Get(), part.name.c_str(), &opened, 0) != 0)
        return Unreachable(walk.text, errno);
    if (S_ISDIR(opened.st_mode))
        return Enter(walk, part,
                     openat(walk.folder.Get(), part.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!part.last || part.folderOnly)
        return Unreachable(walk.text, ENOTDIR);
    if (!walk.opened) {
        walk.opened = opened;
        walk.openedBy = walk.text.substr(0, part.end);
    }
    if (!FollowLink(walk, part))
        return Unreachable(walk.text, errno);
    return std::nullopt;
}

// The walk's answer, held to what a link of /proc's own at the path's end opens: where the link's
// text does not lead to that very file, the output is what the link opens (a pipe a FIFO, a deleted
// file one without a name), so that nothing is made under the text's name.
OutputTarget Settled(const PathWalk& walk, OutputTarget target)
{
    if (!walk.opened)
        return target;
    struct stat reached {};
    if (target.folder.IsOpen() &&
        fstatat(target.folder.Get(), target.name.c_str(), &reached, AT_SYMLINK_NOFOLLOW) == 0 &&
        reached.st_dev == walk.opened->st_dev && reached.st_ino == walk.opened->st_ino)
        return target;
    if (S_ISREG(walk.opened->st_mode))
        return Answer(OutputKind::kNameless, walk.openedBy, ENOENT);
    return Answer(KindOfMode(walk.opened->st_mode), walk.openedBy, EINVAL);
}

// Takes one step of the walk: into a folder, or along a link. Answers the target once the walk has
// ended (at the path's end, at a link refused, or where the path cannot be followed); null otherwise.
std::optional<OutputTarget> Step(PathWalk& walk, const std::string& path)
{
    const PathPart part = NextPart(walk);
    if (part.name == "." || part.name == "..") {
        if (part.last)
            return Answer(OutputKind::kDirectory, walk.text, EISDIR);
        return Enter(walk, part, openat(walk.folder.Get(), part.name.c_str(), kFolderFlags));
    }
    struct stat st {};
    if (fstatat(walk.folder.Get(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Nothing there, or nothing this process may look at: the write itself will tell. A name
        // that must be a folder is none, and a name longer than the folder's file system takes can
        // never be made there.
        if (part.last && !part.folderOnly && errno != ENAMETOOLONG)
            return Reached(walk, part, Answer(OutputKind::kNew, walk.text, 0));
        return Unreachable(walk.text, part.last && errno == ENOENT ? EISDIR : errno);
    }
    if (S_ISLNK(st.st_mode)) {
        if (!MayFollowLink(walk.folder.Get(), st)) {
            OutputTarget refused =
                Answer(OutputKind::kForeignLink, walk.text.substr(0, part.end), EACCES, st.st_uid);
            refused.throughFolder = !part.last;
            return refused;
        }
        if (++walk.links > kMaxLinks)
            return Answer(OutputKind::kLinkLoop, path, ELOOP);
        if (InProc(walk.folder.Get()))
            return FollowProcLink(walk, part);
        if (!FollowLink(walk, part))
            return Unreachable(walk.text, errno);
        return std::nullopt;
    }
    if (part.last && !(part.folderOnly && !S_ISDIR(st.st_mode)))
        return Reached(walk, part, ExistingTarget(walk.folder.Get(), part.name, walk.text, st));
    if (!S_ISDIR(st.st_mode))
        return Unreachable(walk.text, ENOTDIR);
    return Enter(walk, part, openat(walk.folder.Get(), part.name.c_str(), kFolderFlags));
}

} // namespace

namespace {

// Follows path from the folder at (AT_FDCWD: the working folder), or from the root for an absolute
// path.
OutputTarget Walk(int at, const std::string& path)
{
    if (path.empty())
        return Unreachable(path, ENOENT);
    PathWalk walk{path, 0, OpenFolder(at, path.front() == '/' ? "/" : ".")};
    if (!walk.folder.IsOpen())
        return Unreachable(path, errno);
    while (true) {
        if (std::optional<OutputTarget> target = Step(walk, path))
            return Settled(walk, std::move(*target));
    }
}

} // namespace

OutputTarget ResolveOutputPath(const std::string& path)
{
    return Walk(AT_FDCWD, path);
}

OutputTarget ResolveOutputPathIn(int folder, const std::string& path)
{
    return Walk(folder, path);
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
    case OutputKind::kNameless:
        return "an open file that no name leads to (deleted, or outside this process's view)";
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
    if (target.throughFolder)
        return path + " goes through " + target.path + ", " + DescribeTarget(target);
    // What describes a file says "which is"; what names a kind of entry stands beside the path.
    const bool ofAFile = target.kind == OutputKind::kReadOnly || target.kind == OutputKind::kForeignOwner;
    return path + " leads to " + target.path + (ofAFile ? ", which is " : ", ") + DescribeTarget(target);
}

namespace {

// The name of the entry at the end of path.
std::string LastPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for a temporary file beside name that no other writer picks. It is shortened where the
// suffix would make it longer than a folder entry may be, so that a file whose own name is close to
// that length can still be replaced.
std::string TemporaryName(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld_%u", static_cast<long>(getpid()), counter++);
    return name.substr(0, std::min(name.size(), kMaxNameLength - std::strlen(suffix))) + suffix;
}

} // namespace

namespace {

// Removes the temporary file that a failed write made; where it cannot be, *left (when given) says
// which file stays and why. errno stays as it was.
void RemoveFailedFile(int folder, const std::string& tempPath, LeftBehind* left)
{
    KeepingErrno([&] {
        if (unlinkat(folder, LastPart(tempPath).c_str(), 0) != 0 && errno != ENOENT && left) {
            *left = {tempPath, errno};
        }
    });
}

} // namespace

int CreateFileBeside(const OutputTarget& target, std::string* tempPath, LeftBehind* left)
{
    const int folder = target.folder.Get();
    if (folder < 0) {
        errno = target.error != 0 ? target.error : ENOENT;
        return -1;
    }
    const char* name = target.name.c_str();
    // Followed, so that a link that appeared there since gives its target's mode, not its own. A
    // file that replaces another is open to its owner alone until it has the old file's access, so
    // that no one the old file kept out can open it in between and read what is written later.
    struct stat old {};
    const bool replaces = fstatat(folder, name, &old, 0) == 0 && S_ISREG(old.st_mode);
    // Looked at again here: the file may have been made read-only since it was resolved.
    if (replaces && faccessat(folder, name, W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return -1;
    const std::string pathFolder = target.path.substr(0, target.path.size() - LastPart(target.path).size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tempName = TemporaryName(target.name);
        *tempPath = pathFolder + tempName;
        const int fd = MakeRecordedFile(folder, tempName, *tempPath, replaces ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        mode_t setIds = 0;
        if (replaces && !TakeAccessOf(folder, target.name, fd, &setIds)) {
            KeepingErrno([&] { close(fd); });
            RemoveFailedFile(folder, *tempPath, left);
            KeepingErrno([&] { ForgetUnfinished(folder, tempName); });
            return -1;
        }
        KeepSetIdBits(folder, tempName, setIds);
        return fd;
    }
    return -1;
}

bool CommitFileBeside(int fd, const std::string& tempPath, const OutputTarget& target, bool written,
                      LeftBehind* left, LostSetIds* lost)
{
    const int folder = target.folder.Get();
    const std::string tempName = LastPart(tempPath);
    const LostSetIds missing = written ? GiveSetIdBits(folder, tempName, fd) : LostSetIds{};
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
        error = RefusalNow(folder, target.name);
        if (error == 0 && renameat(folder, tempName.c_str(), folder, target.name.c_str()) != 0)
            error = errno;
    }
    const bool ok = written && error == 0;
    if (!ok) {
        RemoveFailedFile(folder, tempPath, left);
    }
    KeepingErrno([&] { ForgetUnfinished(folder, tempName); });
    if (lost)
        *lost = ok ? missing : LostSetIds{};
    if (error != 0)
        errno = error;
    return ok;
}

bool ReplaceFileContents(const std::string& path, const std::string& text, LeftBehind* left, LostSetIds* lost)
{
    return ReplaceFileContents(ResolveOutputPath(path), text, left, lost);
}

bool ReplaceFileContents(const OutputTarget& target, const std::string& text, LeftBehind* left,
                         LostSetIds* lost)
{
    if (lost)
        *lost = {};
    if (!MayWriteOutput(target.kind)) {
        errno = target.error;
        return false;
    }
    std::string tempPath;
    const int fd = CreateFileBeside(target, &tempPath, left);
    return fd >= 0 && CommitFileBeside(fd, tempPath, target, WriteAll(fd, text), left, lost);
}

void RemoveUnfinishedFiles(void (*left)(const char* path, int error))
{
    const pid_t self = getpid();
    for (UnfinishedFile& slot : gUnfinished) {
        unsigned word = SettledWord(slot, self);
        if ((word & kStateMask) != kRecorded ||
            !slot.word.compare_exchange_strong(word, WithState(word, kRemoving))) {
            continue;
        }
        // A child forked from the process holds a copy of the table: never the parent's files.
        if (slot.owner.load(std::memory_order_relaxed) == self && unlinkat(slot.folder, slot.name, 0) != 0 &&
            errno != ENOENT && left) {
            left(slot.path, errno);
        }
        close(slot.folder);
        slot.folder = -1;
        slot.word.store(NextFree(word), std::memory_order_release);
    }
}

void EndUnfinishedFiles(void (*left)(const char* path, int error))
{
    gEnded.store(true);
    RemoveUnfinishedFiles(left);
}
