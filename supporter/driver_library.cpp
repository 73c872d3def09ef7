/*
 * Loads the driver library, keeps the addresses found in a table parallel to
 * kDriverEntryPointNames, and answers look-ups by name from it.
 */
#include "supporter/driver_library.h"

#include "platform/dynlib.h"

#include <algorithm>
#include <string>

namespace {

std::array<void*, kDriverEntryPointNames.size()> g_entryPoints {};
bool g_driverLoaded { false };

using TGetNumCardsEntry = int32_t (*)();

} // namespace

void LoadDriverLibrary()
{
    // An incomplete load leaves the flag false, so a later call repeats the whole look-up.
    if (g_driverLoaded)
        return;
    TLibHandle library = LoadLibraryByName(std::string(kDriverLibraryName));
    if (!library)
        return;
    // The loop goes on after a miss, so an incomplete library still serves the entry points it
    // has, while DriverLoaded stays false.
    bool complete = true;
    for (std::size_t i = 0; i < kDriverEntryPointNames.size(); ++i) {
        g_entryPoints[i] = GetProcAddress(library, std::string(kDriverEntryPointNames[i]));
        complete = complete && g_entryPoints[i];
    }
    g_driverLoaded = complete;
}

bool DriverLoaded() { return g_driverLoaded; }

void* DriverEntryPoint(std::string_view name)
{
    const auto it = std::find(kDriverEntryPointNames.begin(), kDriverEntryPointNames.end(), name);
    if (it == kDriverEntryPointNames.end())
        return nullptr;
    return g_entryPoints[static_cast<std::size_t>(it - kDriverEntryPointNames.begin())];
}

int32_t GetNumCards()
{
    auto* entry = reinterpret_cast<TGetNumCardsEntry>(DriverEntryPoint("GetNumCards"));
    return entry ? entry() : 0;
}
