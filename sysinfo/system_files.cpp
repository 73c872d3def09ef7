#include "sysinfo/system_files.h"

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

} // namespace

TSystemFile ReadSystemFile(std::string_view name)
{
    const std::string path = SystemFolder() + "/" + std::string(name);
    // The kernel's files report no size; they are read to their end.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return { errno == EACCES || errno == EPERM ? TFileState::Denied : TFileState::Missing, {} };
    TSystemFile result { TFileState::Read, {} };
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        result.Text.append(buffer, got);
    if (std::ferror(file.get()))
        return { errno == EACCES || errno == EPERM ? TFileState::Denied : TFileState::Missing, {} };
    return result;
}
