#include "sysinfo/card_verdict.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace {

// The ports the card can decode at all: its bases run to 3F0, its ranges to
// 3FF.
constexpr uint32_t kCardSpace = 0x400;

std::string RangeText(uint32_t first, uint32_t last)
{
    return first == last ? HexText(int32_t(first)) : HexText(int32_t(first)) + "\u2013" + HexText(int32_t(last));
}

std::string RangeText(const TDecodedPorts& range) { return RangeText(uint32_t(range.First), uint32_t(range.Last())); }

// A status bar shows a handful of names; a table listing thousands is
// counted, not spelled out.
constexpr std::size_t kNamesShown = 8;

template <typename Word>
std::string Listed(std::size_t count, Word word, std::size_t shown = kNamesShown)
{
    std::string text;
    shown = std::min(count, shown);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i > 0 ? ", " : "") + word(i);
    if (count > shown)
        text += " and " + std::to_string(count - shown) + " more";
    return text;
}

// The longest name a short status text spells out.
constexpr std::size_t kShortNameLength = 10;

// A name cut to fit a status bar, at a character's start.
std::string Clipped(const std::string& name, std::size_t most = 24)
{
    if (name.size() <= most)
        return name;
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end) + "\u2026";
}

std::string ClaimRange(const TPortClaim& claim)
{
    std::string text = RangeText(claim.First, claim.Last);
    if (!claim.Inside.empty()) {
        text += ", with " + Listed(claim.Inside.size(), [&](std::size_t i) {
            return claim.Inside[i].Name + " at " + RangeText(claim.Inside[i].First, claim.Inside[i].Last);
        });
    }
    return text;
}

// "floppy (3F2, 3F4–3F5), ttyS0 (3F8–3FF)": each device once, with all of
// its ranges that clash.
std::string ClashesText(const std::vector<TPortClaim>& clashes)
{
    std::vector<std::pair<std::string, std::string>> named;
    for (const TPortClaim& claim : clashes) {
        if (!named.empty() && named.back().first == claim.Name)
            named.back().second += ", " + ClaimRange(claim);
        else
            named.emplace_back(claim.Name, ClaimRange(claim));
    }
    return Listed(named.size(), [&](std::size_t i) { return named[i].first + " (" + named[i].second + ")"; });
}

const TSourceSight* FindSource(const TCardVerdict& verdict, const char* path)
{
    for (const TSourceSight& source : verdict.Sources)
        if (source.Path == path)
            return &source;
    return nullptr;
}

// Why one of the kernel's tables is not wholly seen, or nothing.
TStatusText TableReason(const TSourceSight* source, const char* path, bool ports)
{
    if (!source || source->State == TSourceState::Unreadable)
        return { "not all read", std::string(path) + " could not be read" };
    if (source->State == TSourceState::NeedsRoot) {
        if (ports)
            return { "root sees more", std::string(path) + " shows its addresses to root only, so ISA cards set by "
                                                           "hand and the kernel's own ports are unseen" };
        return { "root sees more", std::string(path) + " is readable by root only" };
    }
    if (source->Cut)
        return { "table cut", std::string(path) + " was too long to read whole" };
    return {};
}

TStatusText PortReason(const TCardVerdict& verdict)
{
    return verdict.PortsComplete ? TStatusText {} : TableReason(FindSource(verdict, kIoPortsPath), kIoPortsPath, true);
}

TStatusText LineReason(const TCardVerdict& verdict)
{
    return verdict.LinesComplete ? TStatusText {}
                                 : TableReason(FindSource(verdict, kInterruptsPath), kInterruptsPath, false);
}

std::string IrqName(int line) { return "IRQ" + std::to_string(line); }

} // namespace

std::vector<int32_t> SettableBases(bool bits120)
{
    std::vector<int32_t> bases;
    const int32_t step = bits120 ? 0x20 : 0x10;
    for (int32_t base = kLowestAddress; base <= kHighestAddress; base += step)
        bases.push_back(base);
    return bases;
}

TCardVerdict JudgeCard(const TSystemClaims& claims, const TCardSettings& settings)
{
    TCardVerdict verdict;
    verdict.Range = DecodedPorts(settings);
    verdict.Bits120 = settings.BitWidth == bw120Bits;
    verdict.Sources = claims.Sources;
    verdict.PortsComplete = claims.PortsComplete;
    verdict.LinesComplete = claims.LinesComplete;
    for (const TSourceSight& source : claims.Sources) {
        if (source.State != TSourceState::Seen)
            continue;
        if (source.Path == kInterruptsPath)
            verdict.LinesSeen = true;
        else if (source.Path == kIoPortsPath)
            verdict.PortsSeen = true;
        else
            verdict.PortsSeen = verdict.LinesSeen = true;
    }

    // Which of the ports the card can decode are taken, once for all bases:
    // each claim marks where it starts and ends, a running sum counts the
    // claims over each port.
    std::vector<int> edges(kCardSpace + 1, 0);
    const uint32_t first = uint32_t(verdict.Range.First), last = uint32_t(verdict.Range.Last());
    for (const TPortClaim& claim : claims.Ports) {
        if (claim.First <= last && first <= claim.Last)
            verdict.PortClashes.push_back(claim);
        if (claim.First < kCardSpace) {
            ++edges[claim.First];
            --edges[std::min(claim.Last, kCardSpace - 1) + 1];
        }
    }
    std::bitset<kCardSpace> taken;
    for (uint32_t port = 0, over = 0; port < kCardSpace; ++port) {
        over += uint32_t(edges[port]);
        taken.set(port, over > 0);
    }
    // A setting is offered as free only where something was seen.
    const int32_t count = verdict.Range.Count;
    for (const int32_t base : verdict.PortsSeen ? SettableBases(verdict.Bits120) : std::vector<int32_t> {}) {
        bool free = true;
        for (int32_t port = base; port < base + count && free; ++port)
            free = !taken.test(std::size_t(port));
        if (free)
            verdict.FreeBases.push_back(base);
    }
    for (const int32_t base : verdict.FreeBases)
        if (!verdict.NearestFreeBase
            || std::abs(base - verdict.Range.First) < std::abs(*verdict.NearestFreeBase - verdict.Range.First))
            verdict.NearestFreeBase = base;

    // Line 2's users, and line 9's: the bus's IRQ2 arrives there on AT-class
    // computers.
    const auto usersOf = [&](int line) -> const std::vector<std::string>& { return claims.Lines[std::size_t(line)]; };
    verdict.Irq = settings.Irq > 0 && settings.Irq < kLegacyLines ? settings.Irq : 0;
    if (verdict.Irq > 0) {
        verdict.IrqUsers = usersOf(verdict.Irq);
        if (verdict.Irq == 2)
            verdict.ViaIrq9 = usersOf(9);
    }
    for (const int line : kIrqLines)
        if (line > 0 && verdict.LinesSeen && usersOf(line).empty() && (line != 2 || usersOf(9).empty()))
            verdict.FreeIrqs.push_back(line);
    return verdict;
}

std::string BaseRunsText(const std::vector<int32_t>& bases, bool bits120)
{
    const int32_t step = bits120 ? 0x20 : 0x10;
    std::string text;
    for (std::size_t i = 0; i < bases.size();) {
        std::size_t end = i;
        while (end + 1 < bases.size() && bases[end + 1] == bases[end] + step)
            ++end;
        text += (text.empty() ? "" : ", ") + (end == i ? HexText(bases[i]) : HexText(bases[i]) + "\u2013" + HexText(bases[end]));
        i = end + 1;
    }
    return text;
}

std::string IrqListText(const std::vector<int>& lines)
{
    std::string text;
    for (const int line : lines)
        text += (text.empty() ? "" : ", ") + IrqName(line);
    return text;
}

TStatusText PortSight(const TCardVerdict& verdict) { return PortReason(verdict); }
TStatusText LineSight(const TCardVerdict& verdict) { return LineReason(verdict); }

namespace {

// A finding in both lengths, the reason for what was unseen left out.
TStatusText PortFindings(const TCardVerdict& verdict)
{
    const std::string range = RangeText(verdict.Range);
    if (!verdict.PortsSeen)
        return { range + " not checked", "The I/O range " + range + " could not be checked" };
    if (verdict.PortClash()) {
        const auto& clashes = verdict.PortClashes;
        std::string whole = range + " overlaps " + ClashesText(clashes);
        // The Base Address window is narrow: a short name of the one user, and
        // the free base, which is what to do next; where not all could be
        // seen, a base is only seen free.
        const bool named = verdict.PortsComplete && clashes.size() == 1 && clashes.front().Name.size() <= kShortNameLength;
        std::string shortText = range + " in use" + (named ? " by " + clashes.front().Name : "");
        const char* free = verdict.PortsComplete ? "; free: " : "; seen free: ";
        if (verdict.NearestFreeBase) {
            whole += "; the nearest free base address is " + HexText(*verdict.NearestFreeBase);
            shortText += free + HexText(*verdict.NearestFreeBase);
        } else {
            whole += std::string("; no base address is free at ") + (verdict.Bits120 ? "120" : "96") + " bits";
            shortText += verdict.PortsComplete ? "; none free" : "; none seen free";
        }
        return { shortText, whole };
    }
    if (!verdict.PortsComplete)
        return { range + " seen free; " + PortReason(verdict).Short, "No clash seen for the I/O range " + range };
    return { range + " is free", "The I/O range " + range + " is free on this computer" };
}

TStatusText IrqFindings(const TCardVerdict& verdict)
{
    if (verdict.Irq == 0)
        return {};
    const std::string irq = IrqName(verdict.Irq);
    if (!verdict.LinesSeen)
        return { irq + " not checked", irq + " could not be checked" };
    if (verdict.IrqClash()) {
        const std::size_t count = verdict.IrqUsers.size() + verdict.ViaIrq9.size();
        const auto user = [&](std::size_t i) {
            return i < verdict.IrqUsers.size() ? verdict.IrqUsers[i] : verdict.ViaIrq9[i - verdict.IrqUsers.size()];
        };
        const std::string line = irq + (verdict.ViaIrq9.empty() ? "" : " (IRQ9 on AT computers)");
        std::string whole = line + " is in use by " + Listed(count, user);
        std::string shortText = irq + " in use by " + Clipped(user(0), kShortNameLength)
            + (count > 1 ? " +" + std::to_string(count - 1) : "");
        const char* free = verdict.LinesComplete ? "; free: " : "; seen free: ";
        if (verdict.FreeIrqs.empty()) {
            whole += "; none of the card's lines is free";
            shortText += verdict.LinesComplete ? "; none free" : "; none seen free";
        } else {
            whole += "; free lines: " + IrqListText(verdict.FreeIrqs);
            std::string numbers;
            for (std::size_t i = 0; i < std::min<std::size_t>(verdict.FreeIrqs.size(), 3); ++i)
                numbers += (i > 0 ? ", " : "") + std::to_string(verdict.FreeIrqs[i]);
            shortText += free + numbers + (verdict.FreeIrqs.size() > 3 ? ", \u2026" : "");
        }
        return { shortText, whole };
    }
    if (!verdict.LinesComplete)
        return { irq + ": no user seen; " + LineReason(verdict).Short, "No user of " + irq + " seen" };
    return { irq + " is free", irq + " is free on this computer" };
}

// The finding, and after it why not all could be seen; the short finding
// says that in its own words. The reason explains a "no clash seen"; after a
// clash it is a remark of its own.
TStatusText WithReason(TStatusText finding, const TStatusText& why, bool clash)
{
    if (why.Whole.empty())
        return finding;
    return { finding.Short, finding.Whole + (clash ? "; not all could be seen: " : ": ") + why.Whole };
}

} // namespace

std::string PortFinding(const TCardVerdict& verdict) { return PortFindings(verdict).Whole; }
std::string IrqFinding(const TCardVerdict& verdict) { return IrqFindings(verdict).Whole; }

TStatusText PortStatus(const TCardVerdict& verdict) { return WithReason(PortFindings(verdict), PortReason(verdict), verdict.PortClash()); }

TStatusText IrqStatus(const TCardVerdict& verdict)
{
    return verdict.Irq == 0 ? TStatusText {} : WithReason(IrqFindings(verdict), LineReason(verdict), verdict.IrqClash());
}
