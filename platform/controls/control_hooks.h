#pragma once

// Platform-internal: what a control tells the rooms above the controls. The
// application fills these in at its start; an empty one is skipped.

#include <functional>

class TControl;
class TWinControl;

struct TControlHooks {
    // What the control says (its name, value or state) may have changed.
    std::function<void(TControl*)> Changed;
    // A windowless control has taken the keyboard focus in its window.
    std::function<void(TControl*)> WindowlessFocused;
    // A windowed control holds the keyboard focus now.
    std::function<void(TWinControl*)> Focused;
    // The control is being destroyed.
    std::function<void(TControl*)> Gone;
};

TControlHooks& ControlHooks();

// Calls a hook when it is filled in.
template <typename Hook, typename... Args>
void Tell(const Hook& hook, Args... args)
{
    if (hook)
        hook(args...);
}
