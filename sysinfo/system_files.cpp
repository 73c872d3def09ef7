/*
 * Finds the folders that stand for /proc and /sys and turns what lies in them into plain values: a
 * file's text, a folder's names, a link's last part. Failures come back as a state or an empty
 * result. ReadSystemFile only builds a path and hands it to ReadTableFile, which does the opening,
 * type check, bounded reading and trimming. Nothing is cached: the environment is looked up at
 * each call.
 */
#include "sysinfo/system_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderFrom(const char* variable, const char* fallback)
{
    const char* folder = std::getenv(variable);
    // An empty variable counts as unset. Slashes at the end go, but a lone "/" stays:
    // "/tmp/proc//" becomes "/tmp/proc".
    std::string path = folder && *folder ? folder : fallback;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

TFileState FailureState(int error) { return error == EACCES || error == EPERM ? TFileState::Denied : TFileState::Unreadable; }

class TDescriptor {
public:
    explicit TDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~TDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string ProcFolder() { return FolderFrom("SETTINGS_PROC_DIR", "/proc"); }

std::string SysFolder()
{
    const char* proc = std::getenv("SETTINGS_PROC_DIR");
    const char* sys = std::getenv("SETTINGS_SYS_DIR");
    if ((!sys || !*sys) && proc && *proc)
        return {};
    return FolderFrom("SETTINGS_SYS_DIR", "/sys");
}

TSystemFile ReadTableFile(const std::string& path, std::size_t limit)
{
    const auto deadline = std::chrono::steady_clock::now() + kSystemFileTime;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is then checked
    // on the open descriptor, so it is that of the very file being read.
    const TDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return { FailureState(errno), {}, false };
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    // The kernel's files report no size; they are read to their end or to
    // the limit.
    TSystemFile result { TFileState::Read, {}, false };
    char buffer[16384];
    while (result.Text.size() <= limit) {
        // Asks for up to one byte past the limit, to tell a file that ends there from one that
        // goes on. The loop's condition keeps the count at 1 or more, so a result of 0 means the
        // end.
        const ssize_t got = ::read(file.Get(), buffer, std::min(sizeof buffer, limit + 1 - result.Text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return { FailureState(errno), {}, false };
        if (got == 0)
            break;
        result.Text.append(buffer, std::size_t(got));
        if (std::chrono::steady_clock::now() > deadline)
            return {};
    }
    if (result.Text.size() > limit) {
        result.Cut = true;
        result.Text.resize(limit);
        // A line cut in two would read as a different device.
        const std::size_t end = result.Text.rfind('\n');
        result.Text.resize(end == std::string::npos ? 0 : end + 1);
    }
    return result;
}

TSystemFile ReadSystemFile(std::string_view name, std::size_t limit)
{
    return ReadTableFile(ProcFolder() + "/" + std::string(name), limit);
}

std::vector<std::string> FolderEntries(const std::string& path, std::size_t most)
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The bound applies before the sort, so a fuller folder keeps the names readdir gives
        // first, not the first in sorted order.
        if (names.size() >= most)
            break;
        names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string LinkName(const std::string& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // readlink cuts a long target silently and adds no null; a full buffer may hold such a cut, so
    // it counts as a failure.
    if (length <= 0 || std::size_t(length) >= sizeof target)
        return {};
    const std::string text(target, std::size_t(length));
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}
