#include "sysinfo/conflict_check.h"

#include "sysinfo/system_files.h"

#include <cstdio>

const char* const kNeedsAdministratorRights = "The conflict check needs administrator rights";

namespace {

std::string Hex(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string RangeText(uint32_t first, uint32_t last)
{
    return first == last ? Hex(first) : Hex(first) + "\u2013" + Hex(last);
}

} // namespace

std::string PortConflictText(uint32_t first, uint32_t last, const std::vector<TPortRange>& overlapping)
{
    if (overlapping.empty())
        return {};
    std::string text = RangeText(first, last) + " overlaps ";
    for (const TPortRange& device : overlapping) {
        if (&device != &overlapping.front())
            text += ", ";
        text += device.Name + " (" + RangeText(device.First, device.Last) + ")";
    }
    return text;
}

std::string IrqConflictText(int line, const std::vector<std::string>& users)
{
    if (users.empty())
        return {};
    std::string text = "IRQ" + std::to_string(line) + " is in use by ";
    for (const std::string& user : users) {
        if (&user != &users.front())
            text += ", ";
        text += user;
    }
    return text;
}

std::string TConflictCheck::RightsText(bool& told)
{
    if (told)
        return {};
    told = true;
    return kNeedsAdministratorRights;
}

std::string TConflictCheck::PortText(uint32_t first, uint32_t last)
{
    const TSystemFile file = ReadSystemFile("ioports");
    if (file.State == TFileState::Missing)
        return {};
    if (file.State == TFileState::Denied)
        return RightsText(m_portRightsTold);
    const TPortTable table = ParseIoPorts(file.Text);
    if (table.Hidden)
        return RightsText(m_portRightsTold);
    return PortConflictText(first, last, OverlappingDevices(table, first, last));
}

std::string TConflictCheck::IrqText(int line)
{
    const TSystemFile file = ReadSystemFile("interrupts");
    if (file.State == TFileState::Missing)
        return {};
    if (file.State == TFileState::Denied)
        return RightsText(m_irqRightsTold);
    if (line < 0 || line >= TInterruptTable::kLegacyLines)
        return {};
    return IrqConflictText(line, ParseInterrupts(file.Text).Users[static_cast<std::size_t>(line)]);
}
