#pragma once

// Reads the kernel's tables from the system folder, /proc, or from the folder
// that SETTINGS_PROC_DIR names (tests put fixture files there).

#include <cstddef>
#include <string>
#include <string_view>

enum class TFileState { Read, Unreadable, Denied };

struct TSystemFile {
    TFileState State { TFileState::Unreadable };
    std::string Text;
    // The file went on past the limit; Text ends with the last whole line
    // before it.
    bool Cut { false };
};

// Real tables are a few kilobytes; a file far larger is no table a check can
// use, and reading it whole would stall the window at every choice.
constexpr std::size_t kSystemFileLimit = std::size_t { 4 } << 20;

// name is a file name inside the system folder, such as "ioports".
TSystemFile ReadSystemFile(std::string_view name, std::size_t limit = kSystemFileLimit);
