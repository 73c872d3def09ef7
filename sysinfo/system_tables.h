#pragma once

// The I/O port and interrupt tables of the running machine, read from the
// text of /proc/ioports and /proc/interrupts. Pure functions: they take the
// files' text and touch nothing else.

#include "sysinfo/system_claims.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Names go to status bars, terminals and JSON: valid UTF-8 without control
// characters, and no longer than a real driver's name could be.
std::string ReadableName(std::string_view raw);

struct TIoPortsTable {
    // Every range of the table but the bus windows, each a device: a
    // reservation and the drivers inside it alike. A root bus window inside
    // the VGA ports, or the VGA console's claim, stands for the graphics
    // card's VGA ports.
    std::vector<TClaimedDevice> Devices;
    // The kernel shows every range as 0000-0000 to a user without
    // administrator rights.
    bool Hidden { false };
    // The text went on past the last port the card can decode: the kernel
    // lists its outermost ranges in address order, so what follows cannot
    // matter.
    bool PastCard { false };
};

TIoPortsTable ParseIoPorts(std::string_view text);

// The users of the legacy (ISA) interrupt lines 0 to 15, each name once per
// line; names are valid UTF-8 without control characters.
struct TInterruptTable {
    std::array<std::vector<std::string>, kLegacyLines> Users;
    // Each row's interrupt number and the legacy line it is filed under.
    std::vector<std::pair<int, int>> LineOfIrq;
    // The rows below 16 are numbered as the ISA lines.
    bool NumberedAsIsa { true };
    // The text went on past the rows that can be legacy lines.
    bool PastLegacy { false };
};

// Read as a whole: where any row is numbered below 16, the numbers are the
// kernel's ISA numbers, and higher ones (later IO-APICs' pins included) are
// no ISA line. Only a table with no row below 16, as some virtual machines
// write, files its IO-APIC pins below 16 as those ISA lines, the timer's pin
// 2 as line 0. Message-signalled interrupts and per-CPU counters reach no
// line; line 2's cascade is the controllers' own link, no user.
TInterruptTable ParseInterrupts(std::string_view text);

// The tables as sources of claims, from their text as read; cut tells that
// the file went on past the text, which counts only where what was cut
// away could matter.
TSourceClaims IoPortsClaims(std::string_view text, bool cut);
TSourceClaims InterruptsClaims(std::string_view text, bool cut);
