#include "sysinfo/system_claims.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// Devices of all sources, joined where they share a range: one group is one
// device of the machine.
class TDeviceGroups {
public:
    explicit TDeviceGroups(std::size_t count)
        : m_parent(count)
    {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t { 0 });
    }

    std::size_t Find(std::size_t i)
    {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }

    void Join(std::size_t a, std::size_t b) { m_parent[Find(a)] = Find(b); }

private:
    std::vector<std::size_t> m_parent;
};

struct TNamed {
    const TClaimedDevice* Device;
    std::size_t Index;
};

bool Better(const TClaimedDevice& a, const TClaimedDevice& b) { return a.Rank < b.Rank; }

// Address order, and of two ranges that start together the longer first: a
// reservation comes before what sits in it.
struct TOuterFirst {
    bool operator()(const TPortSpan& a, const TPortSpan& b) const
    {
        return a.First != b.First ? a.First < b.First : a.Last > b.Last;
    }
};

} // namespace

TSystemClaims MergeClaims(const std::vector<TSourceClaims>& sources)
{
    TSystemClaims merged;
    std::vector<TNamed> devices;
    for (const TSourceClaims& source : sources) {
        merged.Sources.push_back(source.Sight);
        const bool whole = source.Sight.State == TSourceState::Seen && !source.Sight.Cut;
        if (source.Sight.Path == kIoPortsPath)
            merged.PortsComplete = whole;
        else if (source.Sight.Path == kInterruptsPath)
            merged.LinesComplete = whole;
        for (const TClaimedDevice& device : source.Devices)
            devices.push_back({ &device, devices.size() });
    }

    // Each distinct range with the devices that give it; a device whose range
    // another source gives too is the same device.
    std::map<TPortSpan, std::vector<std::size_t>, TOuterFirst> ranges;
    for (const TNamed& named : devices)
        for (const TPortSpan& span : named.Device->Ports)
            if (span.First <= span.Last)
                ranges[span].push_back(named.Index);
    TDeviceGroups groups(devices.size());
    for (const auto& [span, holders] : ranges)
        for (std::size_t i = 1; i < holders.size(); ++i)
            groups.Join(holders[i], holders[0]);

    // The devices that take an interrupt, and every name their groups go by.
    std::vector<std::size_t> withIrqs;
    std::unordered_map<std::size_t, std::set<std::string, std::less<>>> names;
    for (const TNamed& named : devices)
        if (!named.Device->Irqs.empty()) {
            withIrqs.push_back(named.Index);
            names[groups.Find(named.Index)];
        }
    for (const TNamed& named : devices) {
        const auto group = names.find(groups.Find(named.Index));
        if (group == names.end())
            continue;
        auto& known = group->second;
        known.insert(named.Device->Name);
        known.insert(named.Device->Aliases.begin(), named.Device->Aliases.end());
    }

    // On a line, the best name among the group's devices that take an
    // interrupt: a floppy controller's, not that of its register's driver.
    std::vector<std::size_t> bestOnLine(devices.size(), devices.size());
    for (const std::size_t index : withIrqs) {
        const TNamed& named = devices[index];
        std::size_t& chosen = bestOnLine[groups.Find(named.Index)];
        if (chosen == devices.size() || Better(*named.Device, *devices[chosen].Device))
            chosen = named.Index;
    }
    const auto nameOf = [&](std::size_t device) -> const std::string& {
        return devices[bestOnLine[groups.Find(device)]].Device->Name;
    };

    // Ranges in address order, the outer before the inner: a range inside
    // the reservation before it is what sits in that reservation.
    for (const auto& entry : ranges) {
        const TPortSpan& span = entry.first;
        const std::vector<std::size_t>& holders = entry.second;
        const std::size_t holder = *std::min_element(holders.begin(), holders.end(),
            [&](std::size_t a, std::size_t b) { return Better(*devices[a].Device, *devices[b].Device); });
        const std::string& name = devices[holder].Device->Name;
        // A device's next block where its last one ends is the same block.
        const auto joins = [&](const std::string& last, uint32_t lastEnd) {
            return last == name && span.First <= lastEnd + 1;
        };
        if (!merged.Ports.empty() && joins(merged.Ports.back().Name, merged.Ports.back().Last)) {
            merged.Ports.back().Last = std::max(merged.Ports.back().Last, span.Last);
            continue;
        }
        if (!merged.Ports.empty() && span.Last <= merged.Ports.back().Last) {
            TPortClaim& around = merged.Ports.back();
            if (name == around.Name)
                continue;
            if (!around.Inside.empty() && joins(around.Inside.back().Name, around.Inside.back().Last))
                around.Inside.back().Last = std::max(around.Inside.back().Last, span.Last);
            else
                around.Inside.push_back({ span.First, span.Last, name });
            continue;
        }
        merged.Ports.push_back({ span.First, span.Last, name, {} });
    }
    // The legacy line of a kernel interrupt number: as the interrupt table
    // maps it; without one, a number below 16 is the line.
    std::map<int, int> lineOfIrq;
    bool irqsAreLines = true;
    for (const TSourceClaims& source : sources) {
        if (source.Sight.Path != kInterruptsPath || source.Sight.State != TSourceState::Seen)
            continue;
        lineOfIrq.insert(source.LineOfIrq.begin(), source.LineOfIrq.end());
        irqsAreLines = source.IrqsAreLines;
    }
    const auto onLine = [&](const TClaimedDevice& device, int line) {
        return std::any_of(device.Irqs.begin(), device.Irqs.end(), [&](int irq) {
            const auto mapped = lineOfIrq.find(irq);
            if (mapped != lineOfIrq.end())
                return mapped->second == line;
            return irqsAreLines && irq == line && irq > 0;
        });
    };

    // A line's users: the names the interrupt table gives, each as its
    // device's best name, then the devices no table names on the line.
    for (int line = 0; line < kLegacyLines; ++line) {
        std::vector<std::string>& users = merged.Lines[std::size_t(line)];
        std::vector<std::size_t> claimants;
        std::unordered_map<std::string_view, std::size_t> byName;
        for (const std::size_t index : withIrqs) {
            if (!onLine(*devices[index].Device, line))
                continue;
            claimants.push_back(index);
            for (const std::string& name : names[groups.Find(index)])
                byName.emplace(name, index);
        }
        // Only the interrupt table names the line: its names, each once
        // already, as they are.
        const auto naming = std::count_if(sources.begin(), sources.end(),
            [line](const TSourceClaims& source) { return !source.LineUsers[std::size_t(line)].empty(); });
        if (claimants.empty() && naming <= 1) {
            for (const TSourceClaims& source : sources)
                if (!source.LineUsers[std::size_t(line)].empty())
                    users = source.LineUsers[std::size_t(line)];
            continue;
        }
        std::unordered_set<std::string_view> added;
        // Devices the interrupt table has named by their drivers' names.
        std::unordered_set<std::size_t> named;
        const auto add = [&](const std::string& name) {
            if (added.insert(name).second)
                users.push_back(name);
        };
        for (const TSourceClaims& source : sources) {
            for (const std::string& user : source.LineUsers[std::size_t(line)]) {
                // A driver's name says more than a bus address or a number.
                const auto device = byName.find(user);
                if (device == byName.end() || devices[bestOnLine[groups.Find(device->second)]].Device->Rank > kRankDriver) {
                    add(user);
                    if (device != byName.end())
                        named.insert(groups.Find(device->second));
                } else {
                    add(nameOf(device->second));
                }
            }
        }
        for (const std::size_t device : claimants)
            if (!named.contains(groups.Find(device)))
                add(nameOf(device));
    }
    return merged;
}
