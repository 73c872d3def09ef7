/*
 * Builds the verdicts of the conflict check by hand, so the texts depend on no table of the
 * computer running the test. BaseAddressStatus and IrqStatus turn each verdict into a whole and a
 * short wording, which are then painted in the status bar of the real option window. What comes
 * back is the short wording of each text the bar still elided, so an empty list means that
 * everything fitted.
 */
#pragma once

// The conflict check's status texts at their longest, each shown in the
// status bar of its window at the window's first size: the texts whose
// shorter wording is still cut there. Shared by the tests at scale 1 and 2.

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "platform/comctrls.h"

#include <optional>
#include <string>
#include <vector>

namespace app_test {

inline std::vector<std::string> CutStatusTexts(TMainForm& form)
{
    using enum TSourceState;
    const auto source = [](const char* path, TSourceState state, bool cut = false) {
        return TSourceSight { path, state, cut };
    };
    // Clashes and the nearest base are taken as given, not worked out from the range, so a case
    // must keep them consistent with bits120 itself.
    const auto ports = [&](bool bits120, std::vector<TPortClaim> clashes, std::optional<int32_t> nearest,
                           TSourceSight table, bool sysfs = true) {
        TCardVerdict verdict;
        // The widest range: every digit wide.
        verdict.Range = DecodedPorts(0x3E0, bits120);
        verdict.Bits120 = bits120;
        verdict.PortClashes = std::move(clashes);
        verdict.NearestFreeBase = nearest;
        // A second source can stand in for the table: with NeedsRoot and the default sysfs the
        // ports count as seen but not complete. Only the Unreadable case passes false and has
        // neither.
        verdict.PortsSeen = table.State == Seen || sysfs;
        verdict.PortsComplete = table.State == Seen && !table.Cut;
        verdict.Sources = { std::move(table) };
        return verdict;
    };
    // Interrupt lines have no second source, so NeedsRoot and Unreadable both leave LinesSeen
    // false. A table that is Seen but cut gives seen without complete.
    const auto line = [&](int irq, std::vector<std::string> users, std::vector<int> free, TSourceSight table) {
        TCardVerdict verdict;
        verdict.Irq = irq;
        verdict.IrqUsers = std::move(users);
        verdict.FreeIrqs = std::move(free);
        verdict.LinesSeen = table.State == Seen;
        verdict.LinesComplete = table.State == Seen && !table.Cut;
        verdict.Sources = { std::move(table) };
        return verdict;
    };
    const TSourceSight ioports = source("/proc/ioports", Seen);
    const TSourceSight hidden = source("/proc/ioports", NeedsRoot);
    const TPortClaim serial { 0x3F8, 0x3FF, "serial", {} };
    const TPortClaim reservation { 0x3E0, 0x3EF, "pnp 00:0c motherboard reservation", { { 0x3E6, 0x3E7, "it87" } } };
    // The moment that is widest on a clock.
    const std::time_t late = [] {
        std::tm moment {};
        moment.tm_year = 126;
        moment.tm_mday = 28;
        moment.tm_hour = 20;
        moment.tm_min = 28;
        // Lets mktime decide about daylight saving, so the clock reads 20:28 in the local zone; a
        // fixed value could shift the hour.
        moment.tm_isdst = -1;
        return std::mktime(&moment);
    }();

    // The third case has 16 ports, 3E0 to 3EF, so it lists the reservation alone: serial starts at
    // 3F8, which only the 32 ports of 120 bits reach.
    const std::vector<TStatusText> base {
        BaseAddressStatus(ports(true, { serial }, 0x3C0, ioports), late, false),
        BaseAddressStatus(ports(true, { reservation, serial }, 0x300, ioports), late, false),
        BaseAddressStatus(ports(false, { reservation }, std::nullopt, ioports), late, false),
        BaseAddressStatus(ports(true, { serial }, 0x3C0, hidden), late, false),
        BaseAddressStatus(ports(true, {}, std::nullopt, hidden), late, false),
        BaseAddressStatus(ports(true, {}, std::nullopt, source("/proc/ioports", Seen, true)), late, false),
        BaseAddressStatus(ports(true, {}, std::nullopt, source("/proc/ioports", Unreadable), false), late, false),
        BaseAddressStatus(ports(true, {}, std::nullopt, ioports), late, false),
        BaseAddressStatus(ports(true, {}, std::nullopt, ioports), late, true),
    };
    const TSourceSight interrupts = source("/proc/interrupts", Seen);
    const std::vector<TStatusText> irq {
        IrqStatus(line(15, { "ehci_hcd:usb1, ehci_hcd:usb2", "ata_piix" }, { 3, 5, 7, 10, 11, 14 }, interrupts)),
        IrqStatus(line(15, { "ehci_hcd:usb1, ehci_hcd:usb2" }, {}, interrupts)),
        IrqStatus(line(14, { "ata_piix" }, { 10, 11, 12, 15 }, source("/proc/interrupts", Seen, true))),
        IrqStatus(line(15, {}, {}, source("/proc/interrupts", NeedsRoot))),
        IrqStatus(line(15, {}, {}, source("/proc/interrupts", Unreadable))),
        IrqStatus(line(15, {}, { 3, 5 }, interrupts)),
    };

    std::vector<std::string> cut;
    const auto check = [&](TBoardHighlight* option, const std::vector<TStatusText>& texts) {
        // The window is opened before its bar is fetched. Nothing here hides it again or restores
        // the bar's earlier panels.
        option->ShowPopup();
        TStatusBar* bar = option->Popup()->PopupStatus();
        for (const TStatusText& text : texts) {
            bar->SetPanels({ { text.Whole, 50, false, text.Short } });
            // Painting comes between setting the panel and asking Elided, so that the answer is
            // about this text and not the one before.
            bar->PaintBuffer(bar->ClientRect());
            if (bar->Elided())
                cut.push_back(option->CaptionText() + ": " + text.Short);
        }
    };
    check(form.Base, base);
    check(form.IRQA, irq);
    return cut;
}

} // namespace app_test
