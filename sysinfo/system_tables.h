#pragma once

// The I/O port and interrupt tables of the running machine, read from the
// text of /proc/ioports and /proc/interrupts. Pure functions: they take the
// files' text and touch nothing else.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPortRange {
    uint32_t First { 0 };
    uint32_t Last { 0 };
    std::string Name;
    bool operator==(const TPortRange&) const = default;
};

struct TPortTable {
    // Only the innermost ranges, the devices; the bus windows that hold them
    // are left out.
    std::vector<TPortRange> Devices;
    // The kernel shows every range as 0000-0000 to a user without
    // administrator rights.
    bool Hidden { false };
};

TPortTable ParseIoPorts(std::string_view text);

// The devices that share at least one port with first..last, in file order.
std::vector<TPortRange> OverlappingDevices(const TPortTable& table, uint32_t first, uint32_t last);

// The users of the legacy (ISA) interrupt lines 0 to 15, each name once per
// line; names are valid UTF-8 without control characters.
struct TInterruptTable {
    static constexpr int kLegacyLines = 16;
    std::array<std::vector<std::string>, kLegacyLines> Users;
};

// A line numbered 0 to 15 is that ISA line, whatever controller carries it.
// A higher number counts only on an IO-APIC pin below 16, as that pin's ISA
// line, the timer's pin 2 as line 0. Other interrupts (message-signalled,
// per-CPU counters, lines that are no number) do not reach the card's lines.
TInterruptTable ParseInterrupts(std::string_view text);
