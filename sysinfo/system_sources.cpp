#include "sysinfo/system_sources.h"

#include "sysinfo/sysfs_tables.h"
#include "sysinfo/system_files.h"
#include "sysinfo/system_tables.h"

#include <chrono>

#include <sys/stat.h>

namespace {

TSourceState StateOf(TFileState state)
{
    switch (state) {
    case TFileState::Read:
        return TSourceState::Seen;
    case TFileState::Denied:
        return TSourceState::NeedsRoot;
    case TFileState::Unreadable:
        break;
    }
    return TSourceState::Unreadable;
}

// One of the kernel's tables, or what stands for it when it cannot be read.
template <typename Parse>
TSourceClaims ReadTable(const char* name, const char* path, Parse parse)
{
    const TSystemFile file = ReadSystemFile(name);
    if (file.State != TFileState::Read)
        return { { path, StateOf(file.State), false }, {}, {}, {}, true };
    return parse(file.Text, file.Cut);
}

// An attribute file's text; empty when it is missing or cannot be read.
// The kernel's are a line or a few; a page is plenty.
constexpr std::size_t kAttributeLimit = 4 << 10;

std::string Attribute(const std::string& folder, const char* name)
{
    TSystemFile file = ReadTableFile(folder + "/" + name, kAttributeLimit);
    return file.State == TFileState::Read ? std::move(file.Text) : std::string();
}

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder of devices, each a folder read by readDevice; none when the
// folder is missing. shown is the path the user knows.
template <typename Read>
void ReadDevices(std::vector<TSourceClaims>& sources, const std::string& root, const std::string& folder,
    const char* shown, Read readDevice)
{
    if (root.empty())
        return;
    const std::string path = root + folder;
    if (!IsFolder(path))
        return;
    // A folder of devices is read in bounded time, as each file is: what
    // is left when the time is up is a cut.
    const auto deadline = std::chrono::steady_clock::now() + kSystemFileTime;
    constexpr std::size_t kMostDevices = 4096;
    const std::vector<std::string> names = FolderEntries(path, kMostDevices + 1);
    TSourceClaims source { { shown, TSourceState::Seen, names.size() > kMostDevices }, {}, {}, {}, true };
    for (const std::string& name : names) {
        if (source.Devices.size() >= kMostDevices || std::chrono::steady_clock::now() > deadline) {
            source.Sight.Cut = true;
            break;
        }
        readDevice(source.Devices, name, path + "/" + name);
    }
    sources.push_back(std::move(source));
}

template <typename T>
void Keep(std::vector<TClaimedDevice>& devices, std::optional<T> device)
{
    if (device)
        devices.push_back(std::move(*device));
}

} // namespace

std::vector<TSourceClaims> ReadSystemSources()
{
    std::vector<TSourceClaims> sources;
    sources.push_back(ReadTable("ioports", kIoPortsPath, &IoPortsClaims));
    sources.push_back(ReadTable("interrupts", kInterruptsPath, &InterruptsClaims));

    const std::string sys = SysFolder();
    ReadDevices(sources, sys, "/bus/pnp/devices", "/sys/bus/pnp/devices",
        [](std::vector<TClaimedDevice>& devices, const std::string& name, const std::string& folder) {
            Keep(devices, PnpDevice(name, Attribute(folder, "id"), Attribute(folder, "resources")));
        });
    ReadDevices(sources, sys, "/bus/pci/devices", "/sys/bus/pci/devices",
        [](std::vector<TClaimedDevice>& devices, const std::string& name, const std::string& folder) {
            for (TClaimedDevice& device : PciDevice(name, Attribute(folder, "resource"), Attribute(folder, "class"),
                     Attribute(folder, "irq"), Attribute(folder, "boot_vga"), LinkName(folder + "/driver")))
                devices.push_back(std::move(device));
        });
    ReadDevices(sources, sys, "/class/tty", "/sys/class/tty",
        [](std::vector<TClaimedDevice>& devices, const std::string& name, const std::string& folder) {
            if (name.starts_with("ttyS"))
                Keep(devices, SerialPort(name, Attribute(folder, "port"), Attribute(folder, "irq"), Attribute(folder, "type")));
        });
    ReadDevices(sources, ProcFolder(), "/sys/dev/parport", "/proc/sys/dev/parport",
        [](std::vector<TClaimedDevice>& devices, const std::string& name, const std::string& folder) {
            if (name != "default")
                Keep(devices, ParallelPort(name, Attribute(folder, "base-addr"), Attribute(folder, "irq")));
        });
    return sources;
}
