/*
 * Picks the toolkit platform from four environment variables, together with a warning or an error
 * for the user. A platform the user set wins, then an X display, then Wayland. The choice depends
 * only on the values passed in, not on the process itself.
 */
#include "platform/windowing/display_session.h"

#include <cstdlib>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    // A std::string must not be built from null, so an unset variable becomes the same as an empty
    // one.
    return value ? value : "";
}

} // namespace

TDisplayEnvironment DisplayEnvironmentFromProcess()
{
    return { Env("QT_QPA_PLATFORM"), Env("WAYLAND_DISPLAY"), Env("DISPLAY"), Env("XDG_SESSION_TYPE") };
}

TDisplayChoice ChooseDisplay(const TDisplayEnvironment& env)
{
    TDisplayChoice choice;
    if (!env.QtPlatform.empty()) {
        // rfind at position 0 tests the prefix, so wayland-egl warns as wayland does.
        if (env.QtPlatform.rfind("wayland", 0) == 0)
            choice.Warning = "Settings: running as a native Wayland client because QT_QPA_PLATFORM says so. "
                             "Wayland lets no program place its windows or follow the pointer outside them, so "
                             "option windows may open away from their circles and close late. Unset "
                             "QT_QPA_PLATFORM to run through XWayland.";
        return choice;
    }
    const bool wayland = !env.WaylandDisplay.empty() || env.SessionType == "wayland";
    if (!env.XDisplay.empty()) {
        // With DISPLAY set too, a Wayland session is sent to X11; elsewhere Platform stays empty.
        if (wayland)
            choice.Platform = "xcb";
        return choice;
    }
    if (wayland) {
        choice.Error = "Settings needs an X display: it places its option windows beside the circles of the "
                       "board picture and follows the pointer, which Wayland does not allow. This Wayland "
                       "session offers no XWayland (DISPLAY is not set). Turn on XWayland (X11 programs) in "
                       "your desktop and start Settings again.";
        // With only XDG_SESSION_TYPE to go by there is no display to name, so CanShowError stays
        // false.
        if (!env.WaylandDisplay.empty()) {
            choice.Platform = "wayland";
            choice.CanShowError = true;
        }
        return choice;
    }
    choice.Error = "Settings needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set. "
                   "Without one it still gives switch settings, settings sheets and the conflict check "
                   "from the command line: see dpx508-settings --help.";
    return choice;
}
