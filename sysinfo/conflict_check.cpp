#include "sysinfo/conflict_check.h"

#include "sysinfo/system_files.h"

#include <algorithm>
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

// A status bar shows a handful of names; a table listing thousands on one
// line is counted, not spelled out.
constexpr std::size_t kNamesShown = 8;

// word(i) gives the words for item i of count.
template <typename Word>
std::string Listed(std::size_t count, Word word)
{
    std::string text;
    const std::size_t shown = std::min(count, kNamesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += ", ";
        text += word(i);
    }
    if (count > shown)
        text += " and " + std::to_string(count - shown) + " more";
    return text;
}

} // namespace

std::string PortText(const TPortCheck& check)
{
    if (check.Sight != TTableSight::Seen)
        return BlindText(check.Sight, kPortsFile);
    std::string clash;
    if (!check.Clashes.empty()) {
        clash = RangeText(check.First, check.Last) + " overlaps " + Listed(check.Clashes.size(), [&](std::size_t i) {
            const TPortRange& device = check.Clashes[i];
            return device.Name + " (" + RangeText(device.First, device.Last) + ")";
        });
    }
    return WithCutNotice(std::move(clash), check.Cut, kPortsFile);
}

std::string IrqText(const TIrqCheck& check)
{
    if (check.Sight != TTableSight::Seen)
        return BlindText(check.Sight, kInterruptsFile);
    std::string clash;
    if (!check.Users.empty() || !check.ViaIrq9.empty()) {
        // Line 2's users, then line 9's.
        const auto user = [&](std::size_t i) {
            return i < check.Users.size() ? check.Users[i] : check.ViaIrq9[i - check.Users.size()];
        };
        clash = "IRQ" + std::to_string(check.Irq) + (check.ViaIrq9.empty() ? "" : " (IRQ9 on AT computers)")
            + " is in use by " + Listed(check.Users.size() + check.ViaIrq9.size(), user);
    }
    return WithCutNotice(std::move(clash), check.Cut, kInterruptsFile);
}

TConflictCheck::TConflictCheck(TClock clock)
    : m_clock(std::move(clock))
{
}

template <typename Table, typename Parse>
const TConflictCheck::TCached<Table>& TConflictCheck::Refresh(TCached<Table>& cache, const char* name, Parse parse)
{
    const auto now = m_clock();
    if (cache.Filled && now - cache.ReadAt < kTableLifetime && now >= cache.ReadAt)
        return cache;
    TSystemFile file = ReadSystemFile(name);
    const TTableSight sight = SightOf(file.State);
    const bool same = cache.Filled && sight == cache.Sight && file.Cut == cache.Cut && file.Text == cache.Text;
    cache.Filled = true;
    cache.ReadAt = now;
    if (same)
        return cache;
    cache.Sight = sight;
    cache.Cut = file.Cut;
    cache.Parsed = sight == TTableSight::Seen ? parse(file.Text) : Table {};
    cache.Text = std::move(file.Text);
    return cache;
}

TPortCheck TConflictCheck::CheckPorts(uint32_t first, uint32_t last)
{
    TPortCheck check { first, last, {}, TTableSight::Unreadable, false };
    const TCached<TPortTable>& table = Refresh(m_ports, "ioports", &ParseIoPorts);
    check.Sight = table.Sight;
    if (check.Sight != TTableSight::Seen)
        return check;
    if (table.Parsed.Hidden) {
        check.Sight = TTableSight::NeedsRoot;
        return check;
    }
    check.Clashes = OverlappingDevices(table.Parsed, first, last);
    check.Cut = table.Cut;
    return check;
}

TIrqCheck TConflictCheck::CheckIrq(int irq)
{
    TIrqCheck check { irq, {}, {}, TTableSight::Unreadable, false };
    const TCached<TInterruptTable>& table = Refresh(m_interrupts, "interrupts", &ParseInterrupts);
    check.Sight = table.Sight;
    if (check.Sight != TTableSight::Seen)
        return check;
    check.Cut = table.Cut;
    if (irq < 0 || irq >= TInterruptTable::kLegacyLines)
        return check;
    check.Users = table.Parsed.Users[static_cast<std::size_t>(irq)];
    if (irq == 2) {
        // On a pair of interrupt controllers line 2 is their own link, the very
        // path by which the card's IRQ2 reaches line 9: not a user of the line.
        std::erase(check.Users, std::string("cascade"));
        check.ViaIrq9 = table.Parsed.Users[9];
    }
    return check;
}
