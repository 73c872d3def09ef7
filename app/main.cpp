// Settings: shows how to set the option jumpers and the base-address switches
// of the DPX-508 digital I/O card.

#include "app/main_form.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.SetDesktopId(SETTINGS_APP_ID);
    application.CreateForm<TMainForm>();
    application.Run();
    return 0;
}
