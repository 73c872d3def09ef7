#include "platform/core/file_writer.h"

#include <cerrno>
#include <deque>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one name.
constexpr int kMostLinks = 40;

class TFolder {
public:
    TFolder() = default;
    explicit TFolder(int fd)
        : m_fd(fd)
    {
    }
    TFolder(TFolder&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    TFolder& operator=(TFolder&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~TFolder()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Fd() const { return m_fd; }

private:
    int m_fd { -1 };
};

[[noreturn]] void Fail(const std::string& reason) { throw EFileWriteError(reason); }
[[noreturn]] void FailWith(int error) { Fail(std::system_category().message(error)); }

// The names of a path, in order; "." and empty names are no step.
std::deque<std::string> Names(std::string_view path)
{
    std::deque<std::string> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".")
            names.emplace_back(name);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return names;
}

// A folder held open as a place to name files from, without the right to
// read its list: a folder that may only be searched and written is enough.
TFolder OpenFolder(int at, const char* path)
{
    const int fd = openat(at, path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FailWith(errno);
    return TFolder(fd);
}

std::string ReadLink(const TFolder& folder, const std::string& name)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlinkat(folder.Fd(), name.c_str(), target.data(), target.size());
        if (length < 0)
            FailWith(errno);
        if (std::size_t(length) < target.size()) {
            target.resize(std::size_t(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The kernel's rule for links in shared folders: in a folder that is sticky
// and writable by everyone, a link is followed only for its owner, or when
// it belongs to the folder's owner. Kept here whether or not the kernel is
// set to keep it, for a link is otherwise the way another user makes a
// program of root's replace a file of root's choosing.
bool MayFollow(const struct stat& folder, const struct stat& link)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "an unknown kind of file";
}

// The entry the new file replaces: in which folder, under which name, and
// what stands there now (nothing, or a regular file).
struct TTarget {
    TFolder Folder;
    std::string Name;
    std::optional<struct stat> Existing;
};

// Walks the name one step at a time, following each link itself, so that
// the rule for shared folders holds for every link on the way, whatever
// the kernel is set to.
TTarget FindTarget(const std::string& fileName)
{
    if (fileName.empty())
        FailWith(ENOENT);
    // A name ending in a slash names a folder.
    if (fileName.ends_with('/'))
        FailWith(EISDIR);
    TFolder folder = OpenFolder(AT_FDCWD, fileName.starts_with('/') ? "/" : ".");
    std::deque<std::string> names = Names(fileName);
    int links = 0;
    bool throughLink = false;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        const bool last = names.empty();
        struct stat entry {};
        if (fstatat(folder.Fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last)
                FailWith(errno);
            return { std::move(folder), name, std::nullopt };
        }
        if (S_ISLNK(entry.st_mode)) {
            struct stat folderState {};
            if (fstat(folder.Fd(), &folderState) != 0)
                FailWith(errno);
            if (!MayFollow(folderState, entry))
                Fail(std::string(last ? "It is " : "Its path holds ")
                    + "a link that another user made in a shared folder (sticky and writable by everyone); "
                      "such a link is not followed");
            if (++links > kMostLinks)
                FailWith(ELOOP);
            const std::string target = ReadLink(folder, name);
            if (target.ends_with('/') && last)
                FailWith(EISDIR);
            if (target.starts_with('/'))
                folder = OpenFolder(AT_FDCWD, "/");
            std::deque<std::string> targetNames = Names(target);
            names.insert(names.begin(), targetNames.begin(), targetNames.end());
            throughLink = last || throughLink;
            if (names.empty())
                FailWith(EISDIR);
            continue;
        }
        if (!last) {
            if (!S_ISDIR(entry.st_mode))
                FailWith(ENOTDIR);
            folder = OpenFolder(folder.Fd(), name.c_str());
            continue;
        }
        if (!S_ISREG(entry.st_mode))
            Fail(std::string(throughLink ? "It is a link to " : "It is ") + KindOf(entry.st_mode)
                + ", not a regular file, and is left as it is");
        return { std::move(folder), name, entry };
    }
    // The name ends in "." or "..", or a link leads to "/".
    FailWith(EISDIR);
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            FailWith(errno);
        if (written == 0)
            FailWith(EIO);
        bytes.remove_prefix(std::size_t(written));
    }
}

// A new file beside the target, hidden, under a name no one else holds.
std::pair<int, std::string> CreateBeside(const TTarget& target, mode_t mode)
{
    std::random_device seed;
    std::mt19937 random(seed());
    // Within the longest name a folder takes.
    const std::string stem = "." + target.Name.substr(0, 200) + ".";
    for (int tries = 0; tries < 100; ++tries) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        const std::string name = stem + suffix;
        const int fd = openat(target.Folder.Fd(), name.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return { fd, name };
        if (errno != EEXIST)
            FailWith(errno);
    }
    FailWith(EEXIST);
}

// Writes the bytes into a new file beside the target, with the target's
// permissions and owner where it has them, and returns the new file's name.
std::string WriteBeside(const TTarget& target, std::string_view bytes)
{
    // A new file gets what the user's file creation mask leaves of 0666.
    auto [fd, name] = CreateBeside(target, 0666);
    try {
        if (target.Existing) {
            const struct stat& old = *target.Existing;
            // Root saving over a user's file leaves it the user's; a user
            // may give it only a group of their own, and keeps it otherwise.
            if (fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)!fchown(fd, uid_t(-1), old.st_gid);
            if (fchmod(fd, old.st_mode & 0777) != 0)
                FailWith(errno);
        }
        WriteAll(fd, bytes);
        if (fsync(fd) != 0)
            FailWith(errno);
        const int closed = close(fd);
        fd = -1;
        if (closed != 0)
            FailWith(errno);
    } catch (...) {
        if (fd >= 0)
            close(fd);
        unlinkat(target.Folder.Fd(), name.c_str(), 0);
        throw;
    }
    return name;
}

} // namespace

void WriteWholeFile(const std::string& fileName, std::string_view bytes)
{
    // Something may take the name while the file is written; then it is
    // looked at again, as if it had been there from the start.
    for (int attempt = 0;; ++attempt) {
        const TTarget target = FindTarget(fileName);
        // A file the user may not write is not replaced, though the folder
        // would let it be; a read-only file system says so here.
        if (target.Existing && faccessat(target.Folder.Fd(), target.Name.c_str(), W_OK, AT_EACCESS) != 0)
            FailWith(errno);
        const std::string written = WriteBeside(target, bytes);
        const int folder = target.Folder.Fd();
        int renamed = renameat2(folder, written.c_str(), folder, target.Name.c_str(),
            target.Existing ? 0 : RENAME_NOREPLACE);
        // A file system that cannot promise not to replace.
        if (renamed != 0 && errno == EINVAL && !target.Existing)
            renamed = renameat(folder, written.c_str(), folder, target.Name.c_str());
        if (renamed == 0) {
            // The new name reaches the disk too; a folder that cannot be
            // opened or synchronised (some file systems) still holds it.
            if (const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); listing >= 0) {
                fsync(listing);
                close(listing);
            }
            return;
        }
        const int error = errno;
        unlinkat(folder, written.c_str(), 0);
        if (error != EEXIST || attempt == 3)
            FailWith(error);
    }
}
