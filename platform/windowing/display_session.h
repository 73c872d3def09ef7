#pragma once

// Which display server the program talks to. Popups stand at screen
// coordinates and follow the global pointer, which only an X server offers;
// in a Wayland session the program therefore goes through XWayland unless
// the user chose a platform.

#include <string>

struct TDisplayEnvironment {
    std::string QtPlatform;     // QT_QPA_PLATFORM
    std::string WaylandDisplay; // WAYLAND_DISPLAY
    std::string XDisplay;       // DISPLAY
    std::string SessionType;    // XDG_SESSION_TYPE
};

struct TDisplayChoice {
    // The toolkit platform to set, or empty to leave the choice alone.
    std::string Platform;
    // Said on standard error before the program goes on.
    std::string Warning;
    // The program cannot run usefully: said on standard error and, where a
    // display exists at all, in a message box; then the program ends.
    std::string Error;
    // Whether a message box can be shown for the error.
    bool CanShowError { false };
};

TDisplayChoice ChooseDisplay(const TDisplayEnvironment& env);
TDisplayEnvironment DisplayEnvironmentFromProcess();
