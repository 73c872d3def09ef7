/*
 * Turns a focus move within a form into exit and enter events by comparing the parent chains of
 * the old and new control; a parent found in both gets neither.
 */
#include "platform/input/focus_entry.h"

#include "platform/forms.h"

#include <algorithm>
#include <vector>

namespace {

// Outermost parent first, the control itself last, forms left out; null gives an empty chain.
std::vector<TWeak<TWinControl>> Chain(TWinControl* control)
{
    std::vector<TWeak<TWinControl>> chain;
    for (TControl* c = control; c; c = c->Parent())
        if (auto* win = dynamic_cast<TWinControl*>(c); win && !dynamic_cast<TForm*>(win))
            chain.insert(chain.begin(), win);
    return chain;
}

} // namespace

FocusEntry& FocusEntry::The()
{
    static FocusEntry entry;
    return entry;
}

void FocusEntry::MovedTo(TWinControl* control)
{
    TForm* form = FormOf(control);
    if (!control || !form)
        return;
    TWeak<TWinControl>& last = m_lastFocused[form];
    TWinControl* previous = last.Get();
    if (previous == control)
        return;
    // Stored before any handler runs, so a handler that moves the focus again starts from this
    // control.
    last = control;
    auto oldChain = Chain(previous);
    auto newChain = Chain(control);
    auto contains = [](const std::vector<TWeak<TWinControl>>& chain, TWinControl* c) {
        return std::any_of(chain.begin(), chain.end(), [c](const TWeak<TWinControl>& w) { return w.Get() == c; });
    };
    // Innermost first. Handlers may destroy controls, so each weak reference is tested just before
    // its call.
    for (auto it = oldChain.rbegin(); it != oldChain.rend(); ++it)
        if (*it && !contains(newChain, it->Get()))
            SafeInvoke([&] { (*it)->DoExit(); });
    for (auto& c : newChain)
        if (c && !contains(oldChain, c.Get()))
            SafeInvoke([&] { c->DoEnter(); });
}
