// Feeds arbitrary text to the readers of the system's tables, merges what
// they find and judges every base and line of the card against it. Run with
// -max_len of a megabyte or more: the slow cases are long lines and many
// devices.

#include "sysinfo/card_verdict.h"
#include "sysinfo/sysfs_tables.h"
#include "sysinfo/system_claims.h"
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
    const TIoPortsTable ports = ParseIoPorts(text);
    if (ports.Hidden && !ports.Devices.empty())
        std::abort();
    for (const TClaimedDevice& device : ports.Devices) {
        CheckName(device.Name);
        for (const TPortSpan& span : device.Ports)
            if (span.First > span.Last)
                std::abort();
    }
    const TInterruptTable interrupts = ParseInterrupts(text);
    for (const auto& users : interrupts.Users) {
        if (std::unordered_set<std::string>(users.begin(), users.end()).size() != users.size())
            std::abort();
        for (const std::string& user : users)
            CheckName(user);
    }

    // The sysfs attribute files, each given the same text, as one source.
    TSourceClaims sysfs { { "/sys", TSourceState::Seen, false }, {}, {}, {}, true };
    const auto keep = [&](auto device) {
        if (device)
            sysfs.Devices.push_back(std::move(*device));
    };
    keep(PnpDevice(text, text, text));
    keep(SerialPort(text, text, text, text));
    keep(ParallelPort(text, text, text));
    for (TClaimedDevice& device : PciDevice(text, text, text, text, text, text))
        sysfs.Devices.push_back(std::move(device));
    for (const TClaimedDevice& device : sysfs.Devices)
        CheckName(device.Name);

    const TSystemClaims claims = MergeClaims({ IoPortsClaims(text, true), InterruptsClaims(text, true), sysfs });
    for (const TPortClaim& claim : claims.Ports)
        if (claim.First > claim.Last)
            std::abort();
    for (const int irq : kIrqLines) {
        for (const bool bits120 : { false, true }) {
            const TCardVerdict verdict = JudgeCard(claims, { .Address = 0x300, .BitWidth = bits120 ? bw120Bits : bw96Bits, .Irq = irq });
            // Every base offered is free, and the nearest is one of them.
            for (const int32_t base : verdict.FreeBases)
                for (const TPortClaim& claim : claims.Ports)
                    if (claim.First <= uint32_t(base + verdict.Range.Count - 1) && uint32_t(base) <= claim.Last)
                        std::abort();
            if (verdict.NearestFreeBase.has_value() == verdict.FreeBases.empty())
                std::abort();
            (void)PortStatus(verdict);
            (void)IrqStatus(verdict);
        }
    }
    return 0;
}
