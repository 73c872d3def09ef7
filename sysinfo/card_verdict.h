#pragma once

// The card's settings judged against what this computer claims: the clashes,
// the free settings nearest to them, and the words for them. This is what
// the option windows' status bars, the settings sheet and the command line
// show; all of it is a pure function of the merged claims.

#include "card/card_settings.h"
#include "sysinfo/system_claims.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TCardVerdict {
    // The range the card decodes for its switches and bit width.
    TDecodedPorts Range;
    bool Bits120 { false };
    // The reservations that share at least one port with the range.
    std::vector<TPortClaim> PortClashes;
    // The card's line, 0 for none; its users, and for IRQ2 line 9's, where
    // AT-class computers deliver the bus's IRQ2.
    int Irq { 0 };
    std::vector<std::string> IrqUsers;
    std::vector<std::string> ViaIrq9;
    // Every base the switches can set for the bit width whose whole decoded
    // range is free, in order; the one nearest to the range set (the lower
    // on a tie), none when no base is free. Neither is offered when no
    // source of ports could be read, nor free lines without a source of lines.
    std::vector<int32_t> FreeBases;
    std::optional<int32_t> NearestFreeBase;
    // The lines of the card's IRQ list that nothing uses.
    std::vector<int> FreeIrqs;
    // Whether any source of ports or lines could be read, and whether the
    // kernel's own tables were read whole.
    bool PortsSeen { false };
    bool PortsComplete { false };
    bool LinesSeen { false };
    bool LinesComplete { false };
    // The sources as read, for the reasons below and the JSON.
    std::vector<TSourceSight> Sources;

    bool PortClash() const { return !PortClashes.empty(); }
    bool IrqClash() const { return !IrqUsers.empty() || !ViaIrq9.empty(); }
    bool Clash() const { return PortClash() || IrqClash(); }
    // Nothing that was unseen could change the verdict.
    bool Complete() const { return PortsComplete && (Irq == 0 || LinesComplete); }
};

TCardVerdict JudgeCard(const TSystemClaims& claims, const TCardSettings& settings);

// The bases the switches can set for a bit width: 100 to 3F0 in steps of 16,
// or of 32 at 120 bits, where switch A4 counts as 0.
std::vector<int32_t> SettableBases(bool bits120);

// A status text in two lengths: Short fits a status bar at the window's size
// at any scale; Whole says all, for the tooltip, a screen reader and the
// terminal.
struct TStatusText {
    std::string Short;
    std::string Whole;
    bool operator==(const TStatusText&) const = default;
};

// The Base Address window's: the range and the verdict; on a clash the
// nearest free base; with no clash seen, whether all could be seen.
TStatusText PortStatus(const TCardVerdict& verdict);
// The IRQ Level window's: the line's users and, on a clash, the free lines.
// Empty for no line.
TStatusText IrqStatus(const TCardVerdict& verdict);
// Why the check could not see all of the ports, or all of the interrupt
// lines; empty when it could.
TStatusText PortSight(const TCardVerdict& verdict);
TStatusText LineSight(const TCardVerdict& verdict);
// The findings alone, without the reason for what was unseen, for the
// command line, which gives the reason on standard error.
std::string PortFinding(const TCardVerdict& verdict);
std::string IrqFinding(const TCardVerdict& verdict);

// "100–1F0, 300–3E0": the bases as runs of settable neighbours.
std::string BaseRunsText(const std::vector<int32_t>& bases, bool bits120);
// "IRQ3, IRQ10, IRQ11".
std::string IrqListText(const std::vector<int>& lines);
