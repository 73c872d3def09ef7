// Starts the application object once for a test program, on the headless
// platform unless a display was asked for.

#include "platform/dialogs.h"
#include "platform/forms.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The headless platform cannot raise windows and says so at every showing;
// everything else the toolkit says still reaches the log.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support raise()")))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_defaultHandler = qInstallMessageHandler(QuietHandler);
    TApplication application(argc, argv);
    // Nobody is there to answer a real message box: one that a test did not
    // expect fails the test instead of waiting forever.
    SetMessageBoxAnswerer([](const TMessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message box \"" << request.Caption << "\": " << request.Text;
        return IDCANCEL;
    });
    return RUN_ALL_TESTS();
}
