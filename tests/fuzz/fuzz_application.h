#pragma once

// The application object that a fuzzer reaching Qt needs, on the headless
// platform unless the environment names another. Made once, kept to the end.

#include <QByteArray>
#include <QtGlobal>

template <typename TApplication>
void StartFuzzApplication(const char* name)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fuzzer's own options are not Qt's; the application gets none.
    static int argc = 1;
    static char* argv[] = { const_cast<char*>(name), nullptr };
    // Never destroyed: at exit Qt's own thread storage is gone before a
    // static application object would be.
    static auto* application = new TApplication(argc, argv);
    (void)application;
}
