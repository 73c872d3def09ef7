#pragma once

// The maker's driver library, loaded by file name at run time; nothing links
// against it. The program only asks it how many cards are installed; the
// other entry points are looked up so that DriverLoaded tells whether the
// library on this machine is complete.

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view kDriverLibraryName = "QXLWDM.dll";

// Every entry point a complete library provides, in the order they are
// looked up.
inline constexpr std::array<std::string_view, 33> kDriverEntryPointNames {
    "GetNumCards", "QueryCardInfo", "QueryBARBase", "WaitForIRQ", "COSWaitForIRQ", "WDGHandleIRQ",
    "AbortRequest", "CloseCard", "WDGInit", "WDGSetTimeout", "WDGSetResetDuration", "WDGPet",
    "WDGReadTemp", "WDGReadStatus", "WDGStart", "WDGStop", "EmergencyReboot", "InPortB", "OutPortB",
    "InPort", "OutPort", "InPortL", "OutPortL", "InPortDWord", "OutPortDWord", "RelInPortB",
    "RelOutPortB", "RelInPort", "RelOutPort", "RelInPortL", "RelOutPortL", "RelInPortDWord",
    "RelOutPortDWord",
};

// Loads the library and looks up every entry point, unless a complete library
// has been loaded already. A missing library or entry point is not an error:
// its address stays empty. The library is never unloaded.
void LoadDriverLibrary();

// True once a library with all entry points has been loaded.
bool DriverLoaded();

// The address found for an entry point of kDriverEntryPointNames; null when
// it was not found or the library is not loaded.
void* DriverEntryPoint(std::string_view name);

// The number of the maker's cards installed; zero or less means none. Zero
// when the library or its GetNumCards entry point is missing.
int32_t GetNumCards();
