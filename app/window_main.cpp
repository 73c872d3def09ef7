// The program that shows the main window, and writes the settings sheet for
// the command line; dpx508-settings starts it for those two jobs only, so
// that its other jobs never load the toolkit.

#include "app/main_form.h"
#include "app/sheet_without_display.h"

int main(int argc, char** argv)
{
    if (argc > 1)
        return RunCommandLine(argc, argv, WriteSheetWithoutDisplay);
    TApplication application(argc, argv);
    application.Initialize();
    application.SetDesktopId(SETTINGS_APP_ID);
    application.CreateForm<TMainForm>();
    application.Run();
    return 0;
}
