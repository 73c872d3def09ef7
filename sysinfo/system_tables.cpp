#include "sysinfo/system_tables.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Calls f for each line of text, without its line end.
template <typename F>
void ForEachLine(std::string_view text, F&& f)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        f(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

template <typename T>
std::optional<T> ParseNumber(std::string_view s, int base)
{
    T value {};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (error != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

std::string_view NextWord(std::string_view& rest)
{
    rest = Trim(rest);
    const auto end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TPortTable ParseIoPorts(std::string_view text)
{
    struct Entry {
        std::size_t Indent;
        TPortRange Range;
    };
    std::vector<Entry> entries;
    // "  03f8-03ff : serial": two spaces of indent for each level of nesting.
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos)
            return;
        line.remove_prefix(indent);
        const auto dash = line.find('-');
        const auto colon = line.find(" : ");
        if (dash == std::string_view::npos || colon == std::string_view::npos || dash > colon)
            return;
        const auto first = ParseNumber<uint32_t>(line.substr(0, dash), 16);
        const auto last = ParseNumber<uint32_t>(Trim(line.substr(dash + 1, colon - dash - 1)), 16);
        if (!first || !last || *last < *first)
            return;
        entries.push_back({ indent, { *first, *last, std::string(Trim(line.substr(colon + 3))) } });
    });

    TPortTable table;
    table.Hidden = !entries.empty()
        && std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.Range.First == 0 && e.Range.Last == 0; });
    if (table.Hidden)
        return table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool hasChildren = i + 1 < entries.size() && entries[i + 1].Indent > entries[i].Indent;
        if (!hasChildren)
            table.Devices.push_back(std::move(entries[i].Range));
    }
    return table;
}

std::vector<TPortRange> OverlappingDevices(const TPortTable& table, uint32_t first, uint32_t last)
{
    std::vector<TPortRange> overlapping;
    for (const TPortRange& device : table.Devices)
        if (device.First <= last && first <= device.Last)
            overlapping.push_back(device);
    return overlapping;
}

TInterruptTable ParseInterrupts(std::string_view text)
{
    TInterruptTable table;
    ForEachLine(text, [&](std::string_view line) {
        std::string_view rest = line;
        std::string_view number = NextWord(rest);
        if (number.size() < 2 || number.back() != ':')
            return;
        const auto irq = ParseNumber<int>(number.substr(0, number.size() - 1), 10);
        if (!irq)
            return; // NMI, LOC and the other per-CPU counters
        // One count for each processor, then the controller.
        std::string_view chip = NextWord(rest);
        while (AllDigits(chip))
            chip = NextWord(rest);

        std::optional<int> legacyLine;
        if (chip.starts_with("XT-PIC")) {
            legacyLine = irq;
        } else if (chip.ends_with("IO-APIC")) {
            // "IO-APIC   4-edge": the pin, then the trigger.
            std::string_view pinAndTrigger = NextWord(rest);
            legacyLine = ParseNumber<int>(pinAndTrigger.substr(0, pinAndTrigger.find('-')), 10);
        } else if (chip.find("IO-APIC-") != std::string_view::npos) {
            // Older kernels name the trigger with the controller and give
            // no pin; their legacy interrupts sit on the pin of that number.
            legacyLine = irq;
        }
        if (!legacyLine || *legacyLine < 0 || *legacyLine >= TInterruptTable::kLegacyLines)
            return;

        std::vector<std::string>& users = table.Users[static_cast<std::size_t>(*legacyLine)];
        rest = Trim(rest);
        while (!rest.empty()) {
            const auto comma = std::min(rest.find(','), rest.size());
            const std::string name(Trim(rest.substr(0, comma)));
            rest.remove_prefix(std::min(comma + 1, rest.size()));
            if (!name.empty() && std::find(users.begin(), users.end(), name) == users.end())
                users.push_back(name);
        }
    });
    return table;
}
