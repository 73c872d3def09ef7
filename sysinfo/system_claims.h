#pragma once

// What this computer claims of the I/O space and of the legacy interrupt
// lines, as one list gathered from every table the program can read. Each
// table is parsed by a pure function into a TSourceClaims; MergeClaims joins
// them once, so that a device several tables show is named once.

#include <array>
#include <compare>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPortRange {
    uint32_t First { 0 };
    uint32_t Last { 0 };
    std::string Name;
    bool operator==(const TPortRange&) const = default;
};

struct TPortSpan {
    uint32_t First { 0 };
    uint32_t Last { 0 };
    bool operator==(const TPortSpan&) const = default;
    auto operator<=>(const TPortSpan&) const = default;
};

// The VGA ports a graphics card decodes: the monochrome and the colour
// registers, without the printer port at 3BC.
inline constexpr std::array<TPortSpan, 2> kVgaPorts { { { 0x3B0, 0x3BB }, { 0x3C0, 0x3DF } } };

// A reservation of I/O ports and the named ranges that sit inside it (a
// driver inside a motherboard reservation). Inside is empty when the
// reservation's name is its user's.
struct TPortClaim {
    uint32_t First { 0 };
    uint32_t Last { 0 };
    std::string Name;
    std::vector<TPortRange> Inside;
    bool operator==(const TPortClaim&) const = default;
};

constexpr int kLegacyLines = 16;

// How far a table could be read.
enum class TSourceState : uint8_t {
    Seen,
    // Only root may read it, or (/proc/ioports) it shows other users zeros.
    NeedsRoot,
    // Missing, no regular file, or not read in time.
    Unreadable,
};

struct TSourceSight {
    // As the user knows it: "/proc/ioports", "/sys/bus/pnp/devices".
    std::string Path;
    TSourceState State { TSourceState::Unreadable };
    // Read only in part, and what could matter lay past the cut.
    bool Cut { false };
    bool operator==(const TSourceSight&) const = default;
};

// One source's findings. A device is one entry of a table (a PNP device, a
// serial port, one line of /proc/ioports); its port ranges and its lines
// belong together, and Aliases are the names other tables give it.
struct TClaimedDevice {
    std::string Name;
    std::vector<std::string> Aliases;
    // Several for a device that decodes more than one block.
    std::vector<TPortSpan> Ports;
    // The kernel's numbers of its interrupts, which the interrupt table maps
    // to legacy lines.
    std::vector<int> Irqs;
    // Of the names that several sources give one range, the lowest rank's
    // is shown: a driver's or a port's name before a motherboard
    // reservation's number.
    int Rank { 0 };
};

// Ranks of names, best first.
enum : int {
    // A port's own name (ttyS0, parport0), the graphics card's VGA ports.
    kRankPort,
    // The VGA ports that a root bus routes to the graphics card.
    kRankVgaWindow,
    kRankDriver,
    // A PCI function's address, a PNP device's number with what it is.
    kRankBusDevice,
    // A motherboard reservation's number.
    kRankReservation,
};

struct TSourceClaims {
    TSourceSight Sight;
    std::vector<TClaimedDevice> Devices;
    // Users of the legacy lines by name only, as /proc/interrupts lists them.
    std::array<std::vector<std::string>, kLegacyLines> LineUsers;
    // From the interrupt table: the legacy line of each interrupt it lists
    // on one, and whether the kernel's numbers below 16 are the ISA lines.
    std::vector<std::pair<int, int>> LineOfIrq;
    bool IrqsAreLines { true };
};

// Everything the check saw, merged.
struct TSystemClaims {
    // Outermost reservations in address order; bus windows are never here.
    std::vector<TPortClaim> Ports;
    // The users of each legacy line, each device named once.
    std::array<std::vector<std::string>, kLegacyLines> Lines;
    // Every source read, in the order read.
    std::vector<TSourceSight> Sources;
    // The kernel's own tables were read whole: /proc/ioports for the ports,
    // /proc/interrupts for the lines. Without them hand-set cards and the
    // kernel's own claims are unseen.
    bool PortsComplete { false };
    bool LinesComplete { false };
    // The computer's name and when the sources were read, for the sheet.
    std::string Machine;
    std::chrono::system_clock::time_point SeenAt {};
};

// The paths of the kernel's own tables in TSourceSight::Path.
inline constexpr const char* kIoPortsPath = "/proc/ioports";
inline constexpr const char* kInterruptsPath = "/proc/interrupts";

// Joins the sources: ranges that several sources give for one device, and
// devices that share a range, become one claim named by its best name; a
// range inside another becomes part of that reservation; bus windows drop
// out. A line's users are named once, by the device's best name.
TSystemClaims MergeClaims(const std::vector<TSourceClaims>& sources);
