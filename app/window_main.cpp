// The program that shows the main window, and writes the settings sheet for
// the command line; dpx508-settings starts it for those two jobs only, so
// that its other jobs never load the toolkit.

#include "app/main_form.h"
#include "app/sheet_without_display.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // The run has flushed its output and reported a failure to write it, so
    // nothing is left to do: what the settings sheet left standing is not
    // taken down.
    if (argc > 1)
        std::_Exit(RunCommandLine(argc, argv, WriteSheetWithoutDisplay));
    TApplication application(argc, argv);
    application.Initialize();
    application.SetDesktopId(SETTINGS_APP_ID);
    application.CreateForm<TMainForm>();
    application.Run();
    return 0;
}
