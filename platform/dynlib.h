#pragma once

// Loading a shared library by file name with the system's usual search
// order. Libraries are never unloaded.

#include <string>

using TLibHandle = void*;

// Null when the library cannot be loaded.
TLibHandle LoadLibraryByName(const std::string& fileName);
// Null when the entry point is not there.
void* GetProcAddress(TLibHandle library, const std::string& name);
