#pragma once

// Reads the kernel's tables from the system folder, /proc, or from the folder
// that SETTINGS_PROC_DIR names (tests put fixture files there).

#include <string>
#include <string_view>

enum class TFileState { Read, Missing, Denied };

struct TSystemFile {
    TFileState State { TFileState::Missing };
    std::string Text;
};

// name is a file name inside the system folder, such as "ioports".
TSystemFile ReadSystemFile(std::string_view name);
