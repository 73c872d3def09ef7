#pragma once

// What the option windows' status bars say about the card's resources on this
// computer. Each check reads the kernel's table when it runs; nothing polls.
// Where nothing can be known, nothing is claimed: without the files, the
// texts are empty; without the rights to see them, the first check says so.

#include "sysinfo/system_tables.h"

#include <cstdint>
#include <string>
#include <vector>

// "3F0–3FF overlaps serial (3F8–3FF)", or empty when nothing overlaps.
std::string PortConflictText(uint32_t first, uint32_t last, const std::vector<TPortRange>& overlapping);
// "IRQ4 is in use by ttyS0", or empty when no device uses the line.
std::string IrqConflictText(int line, const std::vector<std::string>& users);

extern const char* const kNeedsAdministratorRights;

class TConflictCheck {
public:
    // The card's I/O range first..last against /proc/ioports.
    std::string PortText(uint32_t first, uint32_t last);
    // Interrupt line 0 to 15 against /proc/interrupts.
    std::string IrqText(int line);

private:
    std::string RightsText(bool& told);

    bool m_portRightsTold { false };
    bool m_irqRightsTold { false };
};
