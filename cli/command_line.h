#pragma once

// The program run from a terminal or a script: options name the settings and
// what to do with them (print the switch positions, write the settings
// sheet, check this computer), the results go to standard output, messages
// to standard error, and the exit status tells the outcome. Parsing and the
// texts are pure; nothing here needs a display.

#include "card/card_settings.h"
#include "sysinfo/conflict_check.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum TPaperChoice : uint8_t { pcLocale, pcA4, pcLetter };

struct TCommandLine {
    TCardSettings Settings;
    bool Help { false };
    bool Version { false };
    bool Switches { false };
    bool Check { false };
    bool Free { false };
    bool Json { false };
    // Where to write the settings sheet; empty for none.
    std::string SheetFile;
    TPaperChoice Paper { pcLocale };
    // Why the options cannot be followed, in one line that names what is
    // accepted; empty when they can.
    std::string Error;
};

// The exit statuses, stable for scripts.
constexpr int kExitSuccess = 0;
constexpr int kExitClash = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCannotSee = 3;
constexpr int kExitNotSaved = 4;

// The arguments after the program's name, GNU style: "--name value" or
// "--name=value", "-h", and "--" before arguments that are no options (of
// which the program takes none). A later option overrides an earlier one.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// An address as the address box takes it ("2F8", "0x2f8", "2F8h"), from 100
// to 3F0, made a multiple of 8 as the box makes it. None for any other text.
std::optional<int32_t> ParseAddress(std::string_view text);

std::string UsageText(std::string_view program);
std::string VersionText();

// The decoded I/O range, the switch positions in the settings sheet's words
// and a drawing of the switch bank in characters.
std::string SwitchesReport(const TCardSettings& settings);

// What --check and --free print, and their exit status.
struct TCheckReport {
    // One line per clash and per finding not wholly seen, the free settings,
    // or the JSON object.
    std::string Output;
    // Why the check could not see, one line per table.
    std::string Messages;
    int ExitStatus { kExitSuccess };
};
// The verdict for the settings; with check the clashes (and on a clash the
// nearest free settings), with free every free base and line.
TCheckReport CheckReport(const TCardSettings& settings, const TCardVerdict& verdict, bool check, bool free, bool json);

// Writes the settings sheet the command line asks for and returns the exit
// status; told the program's name for its messages.
using TSheetWriter = std::function<int(const TCommandLine& line, const std::string& program)>;

// Runs the program for its arguments (the program's name first) and returns
// the exit status. Nothing but the sheet writer may start the toolkit.
int RunCommandLine(int argc, char** argv, const TSheetWriter& writeSheet);

// Writes to standard error as "program: text", in the characters the
// locale shows.
void Complain(const std::string& program, const std::string& text);
