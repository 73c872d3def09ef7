#include "sysinfo/conflict_check.h"

#include "sysinfo/system_files.h"

#include <cstdio>

namespace {

constexpr const char* kPortsFile = "/proc/ioports";
constexpr const char* kInterruptsFile = "/proc/interrupts";

std::string Hex(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string RangeText(uint32_t first, uint32_t last)
{
    return first == last ? Hex(first) : Hex(first) + "\u2013" + Hex(last);
}

TTableSight SightOf(TFileState state)
{
    switch (state) {
    case TFileState::Read:
        return TTableSight::Seen;
    case TFileState::Denied:
        return TTableSight::NeedsRoot;
    case TFileState::Unreadable:
        break;
    }
    return TTableSight::Unreadable;
}

// The notice of a check that could not look, or an empty text once it did.
std::string BlindText(TTableSight sight, const char* file)
{
    switch (sight) {
    case TTableSight::Seen:
        break;
    case TTableSight::NeedsRoot:
        return std::string("The conflict check needs root rights to read ") + file;
    case TTableSight::Unreadable:
        return std::string("The conflict check cannot read ") + file;
    }
    return {};
}

// A clash found before the cut stands; the devices after it were never seen.
std::string WithCutNotice(std::string clash, bool cut, const char* file)
{
    if (!cut)
        return clash;
    const std::string part = "the first " + std::to_string(kSystemFileLimit >> 20) + " MB of " + file;
    if (clash.empty())
        return "No clash in " + part + "; the rest was not checked";
    return clash + " (only " + part + " checked)";
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

} // namespace

std::string PortText(const TPortCheck& check)
{
    if (check.Sight != TTableSight::Seen)
        return BlindText(check.Sight, kPortsFile);
    std::string clash;
    if (!check.Clashes.empty()) {
        clash = RangeText(check.First, check.Last) + " overlaps ";
        for (const TPortRange& device : check.Clashes) {
            if (&device != &check.Clashes.front())
                clash += ", ";
            clash += device.Name + " (" + RangeText(device.First, device.Last) + ")";
        }
    }
    return WithCutNotice(std::move(clash), check.Cut, kPortsFile);
}

std::string IrqText(const TIrqCheck& check)
{
    if (check.Sight != TTableSight::Seen)
        return BlindText(check.Sight, kInterruptsFile);
    std::string clash;
    if (!check.Users.empty() || !check.ViaIrq9.empty()) {
        std::vector<std::string> users = check.Users;
        users.insert(users.end(), check.ViaIrq9.begin(), check.ViaIrq9.end());
        clash = "IRQ" + std::to_string(check.Irq) + (check.ViaIrq9.empty() ? "" : " (IRQ9 on AT computers)")
            + " is in use by " + Joined(users);
    }
    return WithCutNotice(std::move(clash), check.Cut, kInterruptsFile);
}

TPortCheck TConflictCheck::CheckPorts(uint32_t first, uint32_t last)
{
    TPortCheck check { first, last, {}, TTableSight::Unreadable, false };
    const TSystemFile file = ReadSystemFile("ioports");
    check.Sight = SightOf(file.State);
    if (check.Sight != TTableSight::Seen)
        return check;
    const TPortTable table = ParseIoPorts(file.Text);
    if (table.Hidden) {
        check.Sight = TTableSight::NeedsRoot;
        return check;
    }
    check.Clashes = OverlappingDevices(table, first, last);
    check.Cut = file.Cut;
    return check;
}

TIrqCheck TConflictCheck::CheckIrq(int irq)
{
    TIrqCheck check { irq, {}, {}, TTableSight::Unreadable, false };
    const TSystemFile file = ReadSystemFile("interrupts");
    check.Sight = SightOf(file.State);
    if (check.Sight != TTableSight::Seen)
        return check;
    check.Cut = file.Cut;
    if (irq < 0 || irq >= TInterruptTable::kLegacyLines)
        return check;
    const TInterruptTable table = ParseInterrupts(file.Text);
    check.Users = table.Users[static_cast<std::size_t>(irq)];
    if (irq == 2)
        check.ViaIrq9 = table.Users[9];
    return check;
}
