// Feeds arbitrary text to the readers of /proc/ioports and /proc/interrupts
// and asks the port table about the card's whole address space. Run with
// -max_len of a megabyte or more: the slow cases are long lines and many
// devices.

#include "sysinfo/conflict_check.h"
#include "sysinfo/system_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// Names reach status bars, terminals and JSON text.
void CheckName(const std::string& name)
{
    if (std::any_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        }))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TPortTable ports = ParseIoPorts(text);
    if (ports.Hidden && !ports.Devices.empty())
        std::abort();
    for (const TPortRange& device : ports.Devices) {
        if (device.First > device.Last)
            std::abort();
        CheckName(device.Name);
    }
    for (uint32_t base = 0x100; base <= 0x3F0; base += 8)
        (void)PortText({ base, base + 31, OverlappingDevices(ports, base, base + 31), TTableSight::Seen, false });

    const TInterruptTable interrupts = ParseInterrupts(text);
    for (int line = 0; line < TInterruptTable::kLegacyLines; ++line) {
        const auto& users = interrupts.Users[static_cast<std::size_t>(line)];
        if (std::unordered_set<std::string>(users.begin(), users.end()).size() != users.size())
            std::abort();
        for (const std::string& user : users)
            CheckName(user);
        (void)IrqText({ line, users, line == 2 ? interrupts.Users[9] : std::vector<std::string> {}, TTableSight::Seen, true });
    }
    return 0;
}
