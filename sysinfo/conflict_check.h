#pragma once

// What this computer already does with the card's I/O range and interrupt
// line, as data for the option windows' status bars and for the command
// line alike. A check that cannot see the kernel's table says why, every
// time; an empty text means the table was read and nothing clashes.

#include "sysinfo/system_tables.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TTableSight {
    Seen,
    // The file is there, but only root may read it, or (/proc/ioports) it
    // shows every address as zero to other users.
    NeedsRoot,
    // The file is missing or reading it failed.
    Unreadable,
};

struct TPortCheck {
    uint32_t First { 0 };
    uint32_t Last { 0 };
    // The devices that share at least one port with First..Last, in file order.
    std::vector<TPortRange> Clashes;
    TTableSight Sight { TTableSight::Unreadable };
    // The table was longer than a check reads; devices past the cut are unseen.
    bool Cut { false };
};

struct TIrqCheck {
    // The card's line on the bus, 2 to 15.
    int Irq { 0 };
    // The users of that line.
    std::vector<std::string> Users;
    // For IRQ2 only: the users of line 9, where AT-class computers deliver
    // the bus's IRQ2.
    std::vector<std::string> ViaIrq9;
    TTableSight Sight { TTableSight::Unreadable };
    bool Cut { false };
};

// "3F0–3FF overlaps serial (3F8–3FF)"; empty when the table was read whole
// and nothing overlaps.
std::string PortText(const TPortCheck& check);
// "IRQ4 is in use by ttyS0", "IRQ2 (IRQ9 on AT computers) is in use by acpi";
// empty when the table was read whole and the line is free.
std::string IrqText(const TIrqCheck& check);

// Checks against the kernel's tables. A table read is kept for a moment, so
// that a run of choices (arrow keys held in a list) reads and parses it once;
// after that it is read again, and a device that appeared meanwhile is seen.
class TConflictCheck {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kTableLifetime { 1000 };

    explicit TConflictCheck(TClock clock = &std::chrono::steady_clock::now);

    // The card's I/O range first..last against /proc/ioports.
    TPortCheck CheckPorts(uint32_t first, uint32_t last);
    // The card's interrupt line against /proc/interrupts.
    TIrqCheck CheckIrq(int irq);

private:
    template <typename Table>
    struct TCached {
        bool Filled { false };
        std::chrono::steady_clock::time_point ReadAt {};
        TTableSight Sight { TTableSight::Unreadable };
        bool Cut { false };
        // Kept to tell a re-read table that has not changed from one that
        // must be parsed again.
        std::string Text;
        Table Parsed;
    };

    template <typename Table, typename Parse>
    const TCached<Table>& Refresh(TCached<Table>& cache, const char* name, Parse parse);

    TClock m_clock;
    TCached<TPortTable> m_ports;
    TCached<TInterruptTable> m_interrupts;
};
