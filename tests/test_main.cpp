// Starts the application object once for a test program, on the headless
// platform unless a display was asked for.

#include "platform/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
