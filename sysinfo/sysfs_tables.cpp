#include "sysinfo/sysfs_tables.h"

#include "sysinfo/system_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace {

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

// A number in C notation: "0x3F8", "888", "-1".
std::optional<int64_t> Number(std::string_view word)
{
    int base = 10;
    bool negative = false;
    if (word.starts_with("-")) {
        negative = true;
        word.remove_prefix(1);
    }
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value > (uint64_t(1) << 40))
        return std::nullopt;
    return negative ? -int64_t(value) : int64_t(value);
}

// The first number of the text, as an attribute file holds it.
std::optional<int64_t> FirstNumber(std::string_view text)
{
    const auto words = Words(text);
    return words.empty() ? std::nullopt : Number(words.front());
}

// An interrupt number worth filing: the kernel's 0 and -1 are none.
void AddIrq(TClaimedDevice& device, std::optional<int64_t> irq)
{
    if (irq && *irq > 0 && *irq < (int64_t(1) << 24))
        device.Irqs.push_back(int(*irq));
}

constexpr uint32_t kPortSpace = 0xFFFF;

void AddPorts(TClaimedDevice& device, int64_t first, int64_t last)
{
    if (first >= 0 && first <= last && last <= kPortSpace)
        device.Ports.push_back({ uint32_t(first), uint32_t(last) });
}

struct TPnpKind {
    const char* Id;
    const char* Words;
    const char* Alias;
    bool Reservation;
};

// What the IDs the check meets stand for, and the names their drivers give
// the ports and lines in the kernel's own tables.
constexpr std::array<TPnpKind, 16> kPnpKinds { {
    { "PNP0501", "serial port", "serial", false },
    { "PNP0500", "serial port", "serial", false },
    { "PNP0400", "parallel port", "parport0", false },
    { "PNP0401", "parallel port", "parport0", false },
    { "PNP0700", "floppy controller", "floppy", false },
    { "PNP0303", "keyboard", "i8042", false },
    { "PNP030B", "keyboard", "i8042", false },
    { "PNP0F13", "mouse", "i8042", false },
    { "PNP0F03", "mouse", "i8042", false },
    { "PNP0B00", "clock", "rtc0", false },
    { "PNP0000", "interrupt controller", "pic1", false },
    { "PNP0100", "timer", "timer", false },
    { "PNP0200", "DMA controller", "dma1", false },
    { "PNP0800", "speaker", "speaker", false },
    { "PNP0C01", "motherboard", "", true },
    { "PNP0C02", "motherboard", "", true },
} };

bool SameId(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

} // namespace

std::optional<TClaimedDevice> PnpDevice(std::string_view name, std::string_view id, std::string_view resources)
{
    TClaimedDevice device { "pnp " + ReadableName(name), {}, {}, {}, kRankReservation };
    // The ids, the most telling first; the first that the check knows says
    // what the device is.
    for (const std::string_view word : Words(id)) {
        const auto kind = std::find_if(kPnpKinds.begin(), kPnpKinds.end(), [&](const TPnpKind& k) { return SameId(k.Id, word); });
        if (kind == kPnpKinds.end())
            continue;
        if (!kind->Reservation) {
            device.Name = kind->Words + (" " + device.Name);
            device.Aliases.push_back(kind->Alias);
            device.Rank = kRankBusDevice;
        }
        break;
    }
    // "state = active", then "io 0x3f8-0x3ff", "irq 4", "io disabled".
    std::size_t at = 0;
    while (at < resources.size()) {
        const std::size_t end = std::min(resources.find('\n', at), resources.size());
        const auto words = Words(resources.substr(at, end - at));
        at = end + 1;
        // A device the firmware has switched off decodes nothing.
        if (words.size() == 3 && words[0] == "state" && words[2] == "disabled")
            return std::nullopt;
        if (words.size() < 2)
            continue;
        if (words[0] == "io") {
            const std::size_t dash = words[1].find('-');
            const auto first = Number(words[1].substr(0, dash));
            const auto last = dash == std::string_view::npos ? first : Number(words[1].substr(dash + 1));
            if (first && last)
                AddPorts(device, *first, *last);
        } else if (words[0] == "irq") {
            AddIrq(device, Number(words[1]));
        }
    }
    if (device.Ports.empty() && device.Irqs.empty())
        return std::nullopt;
    return device;
}

std::vector<TClaimedDevice> PciDevice(std::string_view name, std::string_view resource, std::string_view pciClass,
    std::string_view irq, std::string_view bootVga, std::string_view driver)
{
    const std::string address = ReadableName(name);
    TClaimedDevice device { driver.empty() ? "PCI " + address : ReadableName(driver) + " " + address, { address }, {}, {},
        kRankBusDevice };
    if (!driver.empty()) {
        // Drivers name their interrupts by themselves or with the address.
        device.Aliases.push_back(ReadableName(driver));
        device.Aliases.push_back(ReadableName(driver) + "[" + address + "]");
    }
    // One line per region, "start end flags"; the first six are the
    // function's own (a bridge's windows and the ROM follow). I/O regions
    // have flag 0x100, and a legacy IDE controller's ports are among them.
    constexpr int64_t kIoRegion = 0x100;
    std::size_t at = 0;
    for (int region = 0; region < 6 && at < resource.size(); ++region) {
        const std::size_t end = std::min(resource.find('\n', at), resource.size());
        const auto words = Words(resource.substr(at, end - at));
        at = end + 1;
        if (words.size() < 3)
            continue;
        const auto first = Number(words[0]), last = Number(words[1]), flags = Number(words[2]);
        if (first && last && flags && (*flags & kIoRegion) && *last > 0)
            AddPorts(device, *first, *last);
    }
    AddIrq(device, FirstNumber(irq));

    std::vector<TClaimedDevice> devices;
    // A VGA-compatible controller decodes the VGA ports, unless another
    // card is the one the firmware started on.
    const auto cls = FirstNumber(pciClass);
    const auto boot = FirstNumber(bootVga);
    const bool vgaCompatible = cls && (*cls >> 8) == 0x0300;
    if ((boot && *boot == 1) || (vgaCompatible && !boot)) {
        TClaimedDevice vga { "VGA ports of the graphics card " + address, { "vga+" }, {}, {}, kRankPort };
        for (const TPortSpan& ports : kVgaPorts)
            vga.Ports.push_back(ports);
        devices.push_back(std::move(vga));
    }
    if (!device.Ports.empty() || !device.Irqs.empty())
        devices.insert(devices.begin(), std::move(device));
    return devices;
}

std::optional<TClaimedDevice> SerialPort(std::string_view name, std::string_view port, std::string_view irq,
    std::string_view type)
{
    const auto uart = FirstNumber(type);
    const auto base = FirstNumber(port);
    if (!uart || *uart == 0 || !base || *base <= 0)
        return std::nullopt;
    TClaimedDevice device { ReadableName(name), { "serial", ReadableName(name) }, {}, {}, kRankPort };
    AddPorts(device, *base, *base + 7);
    AddIrq(device, FirstNumber(irq));
    return device;
}

std::optional<TClaimedDevice> ParallelPort(std::string_view name, std::string_view baseAddr, std::string_view irq)
{
    TClaimedDevice device { ReadableName(name), { ReadableName(name) }, {}, {}, kRankPort };
    // "888\t1912": the port's registers and, for ECP, its second block.
    for (const std::string_view word : Words(baseAddr)) {
        const auto base = Number(word);
        if (base && *base > 0)
            AddPorts(device, *base, *base + 2);
    }
    AddIrq(device, FirstNumber(irq));
    if (device.Ports.empty())
        return std::nullopt;
    return device;
}
