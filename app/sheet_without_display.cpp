#include "app/sheet_without_display.h"

#include "app/main_form.h"
#include "platform/printers.h"
#include "sheet/settings_sheet.h"

#include <exception>

int WriteSheetWithoutDisplay(const TCommandLine& line, const std::string& program)
{
    int argc = 1;
    char* argv[] = { const_cast<char*>(program.c_str()), nullptr };
    TApplication application(argc, argv, duNone);
    TMainForm form(nullptr);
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
