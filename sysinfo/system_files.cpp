#include "sysinfo/system_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::string SystemFolder()
{
    const char* folder = std::getenv("SETTINGS_PROC_DIR");
    return folder && *folder ? folder : "/proc";
}

TFileState FailureState() { return errno == EACCES || errno == EPERM ? TFileState::Denied : TFileState::Unreadable; }

} // namespace

TSystemFile ReadSystemFile(std::string_view name, std::size_t limit)
{
    const std::string path = SystemFolder() + "/" + std::string(name);
    // The kernel's files report no size; they are read to their end or to
    // the limit.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return { FailureState(), {}, false };
    TSystemFile result { TFileState::Read, {}, false };
    char buffer[16384];
    std::size_t got = 0;
    while (result.Text.size() < limit
        && (got = std::fread(buffer, 1, std::min(sizeof buffer, limit - result.Text.size()), file.get())) > 0)
        result.Text.append(buffer, got);
    if (std::ferror(file.get()))
        return { FailureState(), {}, false };
    if (result.Text.size() >= limit && std::fgetc(file.get()) != EOF) {
        result.Cut = true;
        // A line cut in two would read as a different device.
        const std::size_t end = result.Text.rfind('\n');
        result.Text.resize(end == std::string::npos ? 0 : end + 1);
    }
    return result;
}
