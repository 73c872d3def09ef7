// The command line's jobs. Printing the switches and the check need no
// toolkit at all; the settings sheet is left to the writer given.

#include "cli/command_line.h"

#include "cli/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

std::string ProgramName(const char* path)
{
    const std::string name = path ? path : "dpx508-settings";
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void Print(std::FILE* stream, const std::string& text)
{
    static const bool utf8 = LocaleWritesUtf8();
    const std::string shown = TerminalText(text, utf8);
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

// Output that never arrived (a full disk, a closed descriptor) is a failure
// of its own, whatever the job came to; only a clash that was seen keeps its
// status, as it matters more to a script than the lost text.
int Finish(const std::string& program, int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror((program + ": standard output").c_str());
        return status == kExitClash ? status : kExitNotSaved;
    }
    return status;
}

} // namespace

void Complain(const std::string& program, const std::string& text) { Print(stderr, program + ": " + text + "\n"); }

int RunCommandLine(int argc, char** argv, const TSheetWriter& writeSheet)
{
    const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
    const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!line.Error.empty()) {
        Complain(program, line.Error);
        Print(stderr, "Try '" + program + " --help' for more information.\n");
        return kExitUsage;
    }
    if (line.Help) {
        Print(stdout, UsageText(program));
        return Finish(program, kExitSuccess);
    }
    if (line.Version) {
        Print(stdout, VersionText());
        return Finish(program, kExitSuccess);
    }

    int status = kExitSuccess;
    if (!line.SheetFile.empty())
        status = writeSheet(line, program);
    if (line.Switches)
        Print(stdout, SwitchesReport(line.Settings));
    if (line.Check || line.Free) {
        const TCardVerdict verdict = JudgeCard(ReadSystemClaims(), line.Settings);
        const TCheckReport report = CheckReport(line.Settings, verdict, line.Check, line.Free, line.Json);
        Print(stdout, report.Output);
        std::string messages = report.Messages;
        for (std::size_t start = 0; start < messages.size();) {
            const std::size_t end = messages.find('\n', start);
            Print(stderr, program + ": " + messages.substr(start, end - start + 1));
            start = end + 1;
        }
        if (status == kExitSuccess)
            status = report.ExitStatus;
    }
    return Finish(program, status);
}
