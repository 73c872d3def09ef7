#pragma once

#include "cli/command_line.h"

// Writes the settings sheet for the command line: the page File, Save
// Settings Sheet writes for the same settings, made by a main window that is
// never shown, on no display.
int WriteSheetWithoutDisplay(const TCommandLine& line, const std::string& program);
