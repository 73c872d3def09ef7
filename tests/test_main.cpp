// Starts the application object once for a test program, on the headless
// platform unless a display was asked for.

#include "platform/dialogs.h"
#include "platform/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    // Nobody is there to answer a real message box: one that a test did not
    // expect fails the test instead of waiting forever.
    SetMessageBoxAnswerer([](const TMessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message box \"" << request.Caption << "\": " << request.Text;
        return IDCANCEL;
    });
    return RUN_ALL_TESTS();
}
