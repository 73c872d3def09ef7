// Feeds arbitrary text to the readers of /proc/ioports and /proc/interrupts
// and asks the port table about the card's whole address space.

#include "sysinfo/conflict_check.h"
#include "sysinfo/system_tables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TPortTable ports = ParseIoPorts(text);
    if (ports.Hidden && !ports.Devices.empty())
        std::abort();
    for (const TPortRange& device : ports.Devices)
        if (device.First > device.Last)
            std::abort();
    for (uint32_t base = 0x100; base <= 0x3F0; base += 8)
        (void)PortText({ base, base + 31, OverlappingDevices(ports, base, base + 31), TTableSight::Seen, false });

    const TInterruptTable interrupts = ParseInterrupts(text);
    for (int line = 0; line < TInterruptTable::kLegacyLines; ++line)
        (void)IrqText({ line, interrupts.Users[static_cast<std::size_t>(line)], {}, TTableSight::Seen, false });
    return 0;
}
