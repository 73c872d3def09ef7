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

    // The group's best name, and every name it goes by.
    std::vector<std::size_t> best(devices.size());
    std::iota(best.begin(), best.end(), std::size_t { 0 });
    std::map<std::size_t, std::set<std::string, std::less<>>> names;
    for (const TNamed& named : devices) {
        const std::size_t group = groups.Find(named.Index);
        if (Better(*named.Device, *devices[best[group]].Device))
            best[group] = named.Index;
        auto& known = names[group];
        known.insert(named.Device->Name);
        known.insert(named.Device->Aliases.begin(), named.Device->Aliases.end());
    }
    const auto nameOf = [&](std::size_t device) -> const std::string& {
        return devices[best[groups.Find(device)]].Device->Name;
    };

    // Ranges in address order, the outer before the inner: a range inside
    // the reservation before it is what sits in that reservation.
    for (const auto& [span, holders] : ranges) {
        const std::size_t holder = *std::min_element(holders.begin(), holders.end(),
            [&](std::size_t a, std::size_t b) { return Better(*devices[a].Device, *devices[b].Device); });
        const std::string& name = devices[holder].Device->Name;
        if (!merged.Ports.empty() && span.Last <= merged.Ports.back().Last) {
            TPortClaim& around = merged.Ports.back();
            // A device's own blocks inside its reservation are not named again.
            const bool known = name == around.Name
                || (!around.Inside.empty() && around.Inside.back().Name == name
                    && span.Last <= around.Inside.back().Last);
            if (!known)
                around.Inside.push_back({ span.First, span.Last, name });
            continue;
        }
        merged.Ports.push_back({ span.First, span.Last, name, {} });
    }
    // A line's users: the names the interrupt table gives, each as its
    // device's best name, then the devices no table names on the line.
    for (int line = 0; line < kLegacyLines; ++line) {
        std::vector<std::string>& users = merged.Lines[std::size_t(line)];
        std::vector<std::size_t> onLine;
        std::unordered_map<std::string_view, std::size_t> byName;
        for (const TNamed& named : devices) {
            if (std::find(named.Device->Lines.begin(), named.Device->Lines.end(), line) == named.Device->Lines.end())
                continue;
            onLine.push_back(named.Index);
            for (const std::string& name : names[groups.Find(named.Index)])
                byName.emplace(name, named.Index);
        }
        std::unordered_set<std::string_view> added;
        const auto add = [&](const std::string& name) {
            if (added.insert(name).second)
                users.push_back(name);
        };
        for (const TSourceClaims& source : sources) {
            for (const std::string& user : source.LineUsers[std::size_t(line)]) {
                const auto device = byName.find(user);
                add(device == byName.end() ? user : nameOf(device->second));
            }
        }
        for (const std::size_t device : onLine)
            add(nameOf(device));
    }
    return merged;
}
