// Settings: shows how to set the option jumpers and the base-address switches
// of the DPX-508 digital I/O card.

#include "app/main_form.h"
#include "cli/command_line.h"

int main(int argc, char** argv)
{
    // With options, the program does its work without a window.
    if (argc > 1)
        return RunCommandLine(argc, argv);
    TApplication application(argc, argv);
    application.Initialize();
    application.SetDesktopId(SETTINGS_APP_ID);
    application.CreateForm<TMainForm>();
    application.Run();
    return 0;
}
