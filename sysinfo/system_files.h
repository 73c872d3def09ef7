#pragma once

// Reads the kernel's tables: /proc (or the folder SETTINGS_PROC_DIR names)
// and /sys (or SETTINGS_SYS_DIR). Tests and users point them at copies. A
// copy of /proc given alone goes without this computer's /sys, so that two
// machines are never mixed.
//
// Only regular files are read (the kernel's own files are such), opened
// without blocking and read with bounds of size and time: a FIFO or a device
// put in a table's place is a table that cannot be seen, never a wait.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
// A table not read in this time counts as unreadable.
constexpr std::chrono::milliseconds kSystemFileTime { 500 };

// The folders, without a slash at the end; SysFolder is empty when no /sys
// is to be read.
std::string ProcFolder();
std::string SysFolder();

// path is a whole path.
TSystemFile ReadTableFile(const std::string& path, std::size_t limit = kSystemFileLimit);
// name is a file name inside the /proc folder, such as "ioports".
TSystemFile ReadSystemFile(std::string_view name, std::size_t limit = kSystemFileLimit);

// The names in a folder, sorted, at most `most`; none for a folder that is
// missing or unreadable. Links to folders count, as sysfs lists devices so.
std::vector<std::string> FolderEntries(const std::string& path, std::size_t most = 4096);
// The last part of the path a symbolic link points to, or empty.
std::string LinkName(const std::string& path);
