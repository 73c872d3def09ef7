#include "app/sheet_without_display.h"

#include "app/main_form.h"
#include "platform/printers.h"
#include "sheet/settings_sheet.h"

#include <cstdlib>
#include <exception>

namespace {

// The toolkit and the main window that draws the page.
struct TPageMaker {
    explicit TPageMaker(const std::string& program)
        : Program(program)
    {
    }
    // The toolkit keeps the arguments for its lifetime.
    std::string Program;
    int Argc = 1;
    char* Argv[2] = { Program.data(), nullptr };
    TApplication Application { Argc, Argv, duNone };
    TMainForm Form { nullptr };
};

} // namespace

int WriteSheetWithoutDisplay(const TCommandLine& line, const std::string& program)
{
    // Left standing to the end of the process, which the command line ends
    // at once when its output is out (see the window program's main): the
    // system takes back in one go what a teardown of the toolkit, its fonts
    // and its plugins would give back piece by piece.
    TMainForm& form = (new TPageMaker(program))->Form;
    form.SetCardSettings(line.Settings);
    const TPaperSize paper = line.Paper == pcA4 ? paA4 : line.Paper == pcLetter ? paLetter : LocalePaperSize();
    try {
        WriteSheetFile(form.SettingsSheet(), line.SheetFile, paper);
    } catch (const std::exception& error) {
        Complain(program, std::string(kSheetNotSaved) + " " + line.SheetFile + ": " + error.what());
        return kExitNotSaved;
    }
    return kExitSuccess;
}
