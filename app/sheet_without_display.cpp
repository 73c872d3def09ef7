#include "app/sheet_without_display.h"

#include "app/main_form.h"
#include "platform/printers.h"
#include "sheet/settings_sheet.h"

#include <exception>

#include <malloc.h>

int WriteSheetWithoutDisplay(const TCommandLine& line, const std::string& program)
{
    // The page's pictures come and go in large blocks. A process that lives
    // for one page keeps what it frees and reuses it, rather than handing it
    // back to the system and taking it fresh again, page fault by page fault.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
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
