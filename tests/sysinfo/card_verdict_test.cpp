// The card's settings judged against claims made up for the purpose: which
// bases and lines are offered as free, which is the nearest, and the short
// texts a status bar shows.

#include "sysinfo/card_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TSystemClaims Claims(std::vector<TPortClaim> ports, std::vector<std::pair<int, std::string>> users = {})
{
    TSystemClaims claims;
    claims.Ports = std::move(ports);
    for (auto& [line, user] : users)
        claims.Lines[std::size_t(line)].push_back(user);
    claims.Sources = { { kIoPortsPath, TSourceState::Seen, false }, { kInterruptsPath, TSourceState::Seen, false } };
    claims.PortsComplete = claims.LinesComplete = true;
    return claims;
}

TEST(CardVerdict, NearestFreeBaseForTheBitWidth)
{
    const TSystemClaims claims = Claims({ { 0x100, 0x10F, "low", {} }, { 0x2F8, 0x2FF, "ttyS1", {} },
        { 0x318, 0x318, "one port", {} }, { 0x3C0, 0x3FF, "top", {} } });
    const struct {
        int32_t address;
        bool bits120;
        std::optional<int32_t> nearest;
        const char* free;
    } cases[] = {
        // Nothing below the lowest base: the next one up.
        { 0x100, false, 0x110, "110\u20132E0, 300, 320\u20133B0" },
        // 2E0 and 300 lie as near; the lower wins.
        { 0x2F0, false, 0x2E0, "110\u20132E0, 300, 320\u20133B0" },
        // A single port takes the whole range it falls in.
        { 0x310, false, 0x300, "110\u20132E0, 300, 320\u20133B0" },
        { 0x3F0, false, 0x3B0, "110\u20132E0, 300, 320\u20133B0" },
        // At 120 bits the bases step by 32, and a base with A4 set decodes
        // as the one below it.
        { 0x2F0, true, 0x2C0, "120\u20132C0, 320\u20133A0" },
        { 0x110, true, 0x120, "120\u20132C0, 320\u20133A0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(HexText(c.address) + (c.bits120 ? " at 120 bits" : ""));
        const TCardVerdict verdict
            = JudgeCard(claims, { .Address = c.address, .BitWidth = c.bits120 ? bw120Bits : bw96Bits });
        EXPECT_EQ(verdict.NearestFreeBase, c.nearest);
        EXPECT_EQ(BaseRunsText(verdict.FreeBases, c.bits120), c.free);
    }

    // Every base taken: none is offered.
    const TCardVerdict full = JudgeCard(Claims({ { 0, 0xFFFF, "everything", {} } }), { .Address = 0x300 });
    EXPECT_TRUE(full.FreeBases.empty());
    EXPECT_EQ(PortStatus(full).Short, "300\u201330F in use by everything; none free");
}

TEST(CardVerdict, FreeLinesAndIrq2)
{
    const TSystemClaims claims = Claims({}, { { 3, "ttyS1" }, { 5, "snd" }, { 9, "acpi" }, { 10, "eth0" } });
    const TCardVerdict verdict = JudgeCard(claims, { .Irq = 5 });
    // IRQ2 reaches the bus as IRQ9, which ACPI holds.
    EXPECT_EQ(verdict.FreeIrqs, (std::vector<int> { 4, 6, 7, 11, 12, 14, 15 }));
    EXPECT_EQ(IrqStatus(verdict),
        (TStatusText { "IRQ5 in use by snd; free: 4, 6, 7, \u2026",
            "IRQ5 is in use by snd; free lines: IRQ4, IRQ6, IRQ7, IRQ11, IRQ12, IRQ14, IRQ15" }));
    EXPECT_EQ(IrqStatus(JudgeCard(claims, { .Irq = 2 })).Whole.substr(0, 45), "IRQ2 (IRQ9 on AT computers) is in use by acpi");
    EXPECT_EQ(IrqStatus(JudgeCard(claims, { .Irq = 0 })), TStatusText {});
}

// What cannot be seen is said, and nothing is offered as free from it.
TEST(CardVerdict, WithoutSightNothingIsOffered)
{
    TSystemClaims blind;
    blind.Sources = { { kIoPortsPath, TSourceState::NeedsRoot, false }, { kInterruptsPath, TSourceState::Unreadable, false } };
    const TCardVerdict verdict = JudgeCard(blind, { .Address = 0x300, .Irq = 5 });
    EXPECT_TRUE(verdict.FreeBases.empty());
    EXPECT_TRUE(verdict.FreeIrqs.empty());
    EXPECT_FALSE(verdict.Complete());
    EXPECT_EQ(PortStatus(verdict).Short, "300\u201330F not checked");
    EXPECT_EQ(IrqStatus(verdict).Short, "IRQ5 not checked");
    EXPECT_EQ(IrqStatus(verdict).Whole, "IRQ5 could not be checked: /proc/interrupts could not be read");

    // Sysfs seen, /proc/ioports hidden: a clash seen is a clash, and no clash
    // seen is no promise.
    TSystemClaims user = blind;
    user.Sources.push_back({ "/sys/bus/pnp/devices", TSourceState::Seen, false });
    user.Ports = { { 0x2F8, 0x2FF, "ttyS1", {} } };
    EXPECT_EQ(PortStatus(JudgeCard(user, { .Address = 0x2F0 })).Short, "2F0\u20132FF in use; seen free: 2E0");
    EXPECT_EQ(PortStatus(JudgeCard(user, { .Address = 0x2F0 })).Whole,
        "2F0\u20132FF overlaps ttyS1 (2F8\u20132FF); the nearest free base address is 2E0; not all could be seen: "
        "/proc/ioports shows its addresses to root only, so ISA cards set by hand and the kernel's own ports are unseen");
    EXPECT_EQ(PortStatus(JudgeCard(user, { .Address = 0x300 })).Whole,
        "No clash seen for the I/O range 300\u201330F: /proc/ioports shows its addresses to root only, so ISA cards set "
        "by hand and the kernel's own ports are unseen");
}

} // namespace
